// Real pointer input on the X display in $DISPLAY, through XTest (libxdo), for the tests and
// benchmarks that touch a program's screen as a user's mouse or finger would. One command per run;
// it prints one line and exits 0, or prints the error on stderr and exits 1:
//   tap X Y                          moves to (X, Y), presses and releases button 1
//                                    ("Released at T": CLOCK_MONOTONIC microseconds once the X
//                                    server has the release)
//   drag X1 Y1 X2 Y2 MS STEPS        presses at (X1, Y1), moves to (X2, Y2) in STEPS even steps over
//                                    MS milliseconds, releases there ("Dragged")
//   where                            the pointer's position ("Pointer X Y")
//   buttons                          the pressed buttons, button 1 as bit 0 up to button 5 as bit 4
//                                    ("Buttons N")

#include <X11/Xlib.h>
extern "C" {
#include <xdo.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A finger rests this long between touching and lifting; a zero-length click is no tap.
constexpr std::chrono::milliseconds kTapHold{20};

struct UsageError
{
    std::string message;
};

struct XdoFree
{
    void operator()(xdo_t *xdo) const { xdo_free(xdo); }
};
using Xdo = std::unique_ptr<xdo_t, XdoFree>;

int number(const std::string &text, int least)
{
    std::size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(text, &used);
    } catch (...) {
        used = 0;
    }
    if (used == 0 || used != text.size() || value < least)
        throw UsageError{(least == std::numeric_limits<int>::min()
                              ? std::string("not a number")
                              : "not a number of at least " + std::to_string(least))
                         + ": \"" + text + "\""};
    return value;
}

long long monotonicMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void check(int status, const char *what)
{
    if (status != 0)
        throw UsageError{std::string(what) + " failed"};
}

// Waits until the X server has taken every request sent so far.
void sync(const Xdo &xdo)
{
    XSync(xdo->xdpy, False);
}

void moveTo(const Xdo &xdo, int x, int y)
{
    check(xdo_move_mouse(xdo.get(), x, y, DefaultScreen(xdo->xdpy)), "moving the pointer");
}

void tap(const Xdo &xdo, int x, int y)
{
    moveTo(xdo, x, y);
    check(xdo_mouse_down(xdo.get(), CURRENTWINDOW, 1), "pressing button 1");
    sync(xdo);
    std::this_thread::sleep_for(kTapHold);
    check(xdo_mouse_up(xdo.get(), CURRENTWINDOW, 1), "releasing button 1");
    sync(xdo);
    std::printf("Released at %lld\n", monotonicMicroseconds());
}

void drag(const Xdo &xdo, int x1, int y1, int x2, int y2, int ms, int steps)
{
    moveTo(xdo, x1, y1);
    check(xdo_mouse_down(xdo.get(), CURRENTWINDOW, 1), "pressing button 1");
    sync(xdo);
    const auto start = std::chrono::steady_clock::now();
    for (int step = 1; step <= steps; ++step) {
        // Each step at its time from the start, so slow moves do not stretch the drag.
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000LL * ms * step / steps));
        const double done = double(step) / steps;
        moveTo(xdo, x1 + int(std::lround((x2 - x1) * done)), y1 + int(std::lround((y2 - y1) * done)));
        sync(xdo);
    }
    check(xdo_mouse_up(xdo.get(), CURRENTWINDOW, 1), "releasing button 1");
    sync(xdo);
    std::printf("Dragged\n");
}

void where(const Xdo &xdo)
{
    int x = 0;
    int y = 0;
    int screen = 0;
    check(xdo_get_mouse_location(xdo.get(), &x, &y, &screen), "reading the pointer");
    std::printf("Pointer %d %d\n", x, y);
}

void buttons(const Xdo &xdo)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(xdo->xdpy, DefaultRootWindow(xdo->xdpy), &root, &child, &rootX, &rootY, &x, &y, &mask))
        throw UsageError{"the pointer is on another screen"};
    std::printf("Buttons %u\n", (mask >> 8) & 0x1fu); // Button1Mask is bit 8
}

void run(const std::vector<std::string> &args)
{
    if (args.empty())
        throw UsageError{"usage: bruneld_xpointer (tap X Y | drag X1 Y1 X2 Y2 MS STEPS | where | buttons)"};
    const std::string &command = args[0];
    const auto expect = [&](std::size_t count) {
        if (args.size() != count + 1)
            throw UsageError{command + " takes " + std::to_string(count) + " values"};
    };
    if (command != "tap" && command != "drag" && command != "where" && command != "buttons")
        throw UsageError{"unknown command \"" + command + "\""};
    expect(command == "tap" ? 2 : command == "drag" ? 6 : 0);
    // Coordinates may lie off the screen (X clamps them); a drag needs a duration and a step.
    std::vector<int> values;
    for (std::size_t i = 1; i < args.size(); ++i)
        values.push_back(number(args[i], command != "drag" || i < 5 ? std::numeric_limits<int>::min()
                                         : i == 5                   ? 0
                                                                    : 1));

    Xdo xdo(xdo_new(nullptr));
    if (!xdo)
        throw UsageError{"cannot open the X display \""
                         + std::string(std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "") + "\""};
    if (command == "tap")
        tap(xdo, values[0], values[1]);
    else if (command == "drag")
        drag(xdo, values[0], values[1], values[2], values[3], values[4], values[5]);
    else if (command == "where")
        where(xdo);
    else
        buttons(xdo);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        run(std::vector<std::string>(argv + 1, argv + argc));
        return 0;
    } catch (const UsageError &error) {
        std::fprintf(stderr, "bruneld_xpointer: %s\n", error.message.c_str());
        return 1;
    }
}
