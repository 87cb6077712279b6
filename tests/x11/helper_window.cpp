/*
 * Runs a copied program as a child process and reads the window number it prints on its standard
 * output, so one pipe both delivers the id and holds the caller until it is there.
 * stopHelperWindow takes the same pid and window back, ends the child and reaps it.
 */
#include "helper_window.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace bruneld::testing {

HelperWindow startHelperWindow(const std::filesystem::path &folder, const std::string &name, const std::string &title,
                               const std::vector<std::string> &options)
{
    const auto program = folder / name;
    std::filesystem::copy_file(BRUNELD_FOCUS_WINDOW, program, std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> arguments{program.string(), title};
    arguments.insert(arguments.end(), options.begin(), options.end());
    // These pointers refer to the strings in `arguments`, so that vector must be complete before
    // the loop and stay unchanged until execv.
    std::vector<char *> argv;
    for (auto &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's write end closed, a child that exits without printing gives end of file,
    // and fscanf returns instead of blocking.
    close(pipeEnds[1]);
    FILE *out = fdopen(pipeEnds[0], "r");
    unsigned long window = 0;
    if (!out || std::fscanf(out, "%lu", &window) != 1)
        window = 0;
    if (out)
        std::fclose(out);
    return {pid, window};
}

void stopHelperWindow(HelperWindow &helper)
{
    if (helper.pid > 0) {
        kill(helper.pid, SIGTERM);
        waitpid(helper.pid, nullptr, 0);
    }
    helper = {};
}

} // namespace bruneld::testing
