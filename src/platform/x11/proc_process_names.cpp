/*
 * Finds the names of Linux processes in /proc and sends SIGTERM by name. The termination walks the
 * numeric folders, asks the name lookup about each process and compares the results exactly, so
 * its argument must already be normalised.
 */
#include "platform/x11/proc_process_names.h"

#include "platform/host/window_matching.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace bruneld {

std::vector<std::string> processNamesForPid(pid_t pid)
{
    std::vector<std::string> names;
    const auto folder = std::filesystem::path("/proc") / std::to_string(pid);
    std::error_code error;
    // The error code overload keeps an unreadable link from throwing; comm is still tried
    // afterwards.
    const auto exe = std::filesystem::read_symlink(folder / "exe", error);
    if (!error) {
        auto base = exe.filename().string();
        constexpr std::string_view deleted = " (deleted)";
        // Linux adds this suffix once the running executable's file is removed: "foo (deleted)"
        // shrinks from 13 to 3 characters, "foo".
        if (base.ends_with(deleted))
            base.resize(base.size() - deleted.size());
        if (!base.empty())
            names.push_back(normalizeProcessName(base));
    }
    std::ifstream comm(folder / "comm");
    std::string line;
    if (comm && std::getline(comm, line) && !line.empty()) {
        auto name = normalizeProcessName(line);
        // Compared after normalising, so an executable and comm that agree give one entry.
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    return names;
}

int terminateProcessesNamed(const std::string &normalizedName)
{
    if (normalizedName.empty())
        return 0;
    // comm is cut to 15 characters; a longer name can only match by the executable's name.
    int count = 0;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto file = entry.path().filename().string();
        if (file.empty() || !std::all_of(file.begin(), file.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = pid_t(std::stol(file));
        if (pid == getpid())
            continue;
        const auto names = processNamesForPid(pid);
        // Counts accepted signals, not ended processes: one that kill refuses is left out, and one
        // that handles SIGTERM may live on.
        if (std::find(names.begin(), names.end(), normalizedName) != names.end() && ::kill(pid, SIGTERM) == 0)
            ++count;
    }
    return count;
}

} // namespace bruneld
