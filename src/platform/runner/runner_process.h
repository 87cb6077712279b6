#pragma once

// Process set-up of the runner that only Windows needs; elsewhere these do nothing. No Qt and
// no Windows header here: the Win32 side is compile-checked on its own.

namespace bruneld {

// A program built for the desktop has no console of its own. Joins the console of the program
// that started it; failing that, under a debugger, opens a new one. Standard output and error
// then reach it.
void attachParentConsole();

// The single-threaded COM apartment the shell's services (notification icon, dialogs) expect,
// entered before the application object and left when this goes.
class ComApartment
{
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;

private:
    [[maybe_unused]] bool m_entered = false; // only the Win32 side reads it
};

} // namespace bruneld
