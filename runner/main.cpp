#include "main.h"

int main(int argc, char **argv)
{
    return bruneld::appMain(argc, argv);
}
