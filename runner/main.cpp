/*
 * Passes the command line on and returns runnerMain's result as exit code.
 */
#include "runner/runner_main.h"

int main(int argc, char **argv)
{
    return bruneld::runnerMain(argc, argv);
}
