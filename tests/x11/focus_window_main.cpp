// A small titled top-level window that announces its id on stdout and stays until killed.
// The tests copy this program under different names to have two distinct processes. With
// "--keys" after the title it also prints every key press it receives as one JSON line:
// {"keysym":"z","control":true,"shift":false,"alt":false,"monotonicUs":123} (the keysym without
// modifiers; the CLOCK_MONOTONIC microseconds when the press was read, so a benchmark can time
// input sent from another namespace of the same kernel).
// With "--no-input" the window tells the window manager it never takes the keyboard focus.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 50, 50, 300, 200, 0, 0,
                                              WhitePixel(display, DefaultScreen(display)));
    const char *title = argv[1];
    XStoreName(display, window, title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(title), int(std::strlen(title)));
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    bool printKeys = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keys") == 0)
            printKeys = true;
        if (std::strcmp(argv[i], "--no-input") == 0) {
            XWMHints hints{};
            hints.flags = InputHint;
            hints.input = False;
            XSetWMHints(display, window, &hints);
        }
    }
    XSelectInput(display, window, ExposureMask | (printKeys ? KeyPressMask : 0));
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lu\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long monotonicUs = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
        const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
        const unsigned state = event.xkey.state;
        std::printf("{\"keysym\":\"%s\",\"control\":%s,\"shift\":%s,\"alt\":%s,\"monotonicUs\":%lld}\n",
                    name ? name : "", (state & ControlMask) ? "true" : "false", (state & ShiftMask) ? "true" : "false",
                    (state & Mod1Mask) ? "true" : "false", monotonicUs);
        std::fflush(stdout);
    }
}
