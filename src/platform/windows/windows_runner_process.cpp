#include "platform/runner/runner_process.h"

#include "platform/windows/win32.h"

#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace bruneld {

namespace {

// Started with its output redirected (a pipe or a file), the program keeps that.
bool hasStandardOutput()
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

void reopenOnConsole()
{
    const bool outputOpen = std::freopen("CONOUT$", "w", stdout) != nullptr;
    if (std::freopen("CONOUT$", "w", stderr) == nullptr && outputOpen)
        _dup2(_fileno(stdout), 2);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
}

} // namespace

void attachParentConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        if (!hasStandardOutput())
            reopenOnConsole();
        return;
    }
    if (IsDebuggerPresent() && AllocConsole())
        reopenOnConsole();
}

// S_FALSE (already entered on this thread) also needs its CoUninitialize; a thread already in
// another apartment does not.
ComApartment::ComApartment() : m_entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment()
{
    if (m_entered)
        CoUninitialize();
}

} // namespace bruneld
