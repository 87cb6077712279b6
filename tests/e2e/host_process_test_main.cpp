#include <gmock/gmock.h>

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // These programs run many tests under one time limit: when it kills one, the lines written so
    // far name the test that hung (a pipe's buffer would be lost with the process).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
