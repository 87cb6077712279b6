// Another program's clipboard on the X display in $DISPLAY, as a text editor's copy leaves it:
//   x11_clipboard_owner TEXT
// takes the CLIPBOARD selection with TEXT (UTF-8), prints "Owned" once it holds it, answers every
// request for it, and exits when its standard input closes (or a line arrives), taking the text
// with it: a paste afterwards finds no owner, as after the copying program has quit.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void answer(Display *display, const XSelectionRequestEvent &request, const std::string &text)
{
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const std::vector<Atom> textTypes = {
        XInternAtom(display, "UTF8_STRING", False), XInternAtom(display, "text/plain;charset=utf-8", False),
        XInternAtom(display, "text/plain", False), XA_STRING, XInternAtom(display, "TEXT", False)};
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = request.display;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = None;
    const Atom property = request.property == None ? request.target : request.property;
    if (request.target == targets) {
        std::vector<Atom> offered = textTypes;
        offered.push_back(targets);
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(offered.data()), int(offered.size()));
        reply.property = property;
    } else {
        for (const Atom type : textTypes) {
            if (request.target != type)
                continue;
            XChangeProperty(display, request.requestor, property, type, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
            reply.property = property;
            break;
        }
    }
    XSendEvent(display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
    XFlush(display);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11_clipboard_owner TEXT\n");
        return 1;
    }
    const std::string text = argv[1];
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    // A real timestamp: a property change on our own window gives one.
    XChangeProperty(display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>("owner"), 5);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    XSetSelectionOwner(display, clipboard, window, event.xproperty.time);
    if (XGetSelectionOwner(display, clipboard) != window) {
        std::fprintf(stderr, "could not own the clipboard\n");
        return 1;
    }
    std::printf("Owned\n");
    std::fflush(stdout);

    const int xFd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionRequest)
                answer(display, event.xselectionrequest, text);
            else if (event.type == SelectionClear)
                std::fprintf(stderr, "lost the clipboard\n");
        }
        pollfd fds[2] = {{xFd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0)
            break;
        if (fds[1].revents != 0)
            break; // a line or the end of input: the program quits
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
