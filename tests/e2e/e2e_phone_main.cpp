// bruneld in the phone role (--role=mobile is added when no role is given) with a test hook on its
// standard input, built only for the process tests and benchmarks. Everything else is the program
// as it ships: the same start-up, the real credential store and the folders the environment
// names. Each line is a command; every command answers with one line, a wait giving up after 30
// seconds:
//   rect LABEL         the screen rectangle, in the X display's pixels, of a shown widget whose
//                      text, accessible name or objectName is LABEL, scrolled into view, not
//                      covered at its centre, that centre on the screen, and standing still (the
//                      window manager places and sizes a new window a moment after it is shown),
//                      waiting until there is one ("Rect LABEL X Y W H", or "No widget LABEL").
//                      The window itself is "runnerWindow"; the bottom tabs are "mobile-nav-pair",
//                      "mobile-nav-controller" and "mobile-nav-settings" (or their texts); every
//                      deck tile is "deck-tile-" followed by its action id, and the action,
//                      gesture, trackpad and ticker tiles also carry the action's label as
//                      accessible name (the stick, wheel and knob tiles only the objectName)
//   shows TEXT         waits until a shown label holds TEXT or a shown widget's accessible name does
//                      ("Shown TEXT", or "Not shown TEXT")
//   grab PATH          writes a picture of the phone's window to PATH ("Screenshot written to PATH")
//   grab-screen PATH   the same for the whole screen
//   camera PATH        from now on the camera films the picture in PATH, read afresh ("Camera showing
//                      PATH", or "No picture in PATH" when the file holds none, the old one staying)
//   no-camera          from now on, until the next camera command, the phone has no camera ("Camera
//                      missing")
// Until the first camera command the camera is one that is still starting: it delivers nothing.
// Every time the phone's window is shown or hidden it prints "Window shown" or "Window hidden".
// Reading the commands, the waits and what both test builds answer alike are in input_hook.cpp.

#include "runner/runner_main.h"

#include "e2e/input_hook.h"
#include "e2e/picture_camera_frame_source.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bruneld::test::grabScreen;
using bruneld::test::grabWindow;
using bruneld::test::isNamed;
using bruneld::test::programWindow;
using bruneld::test::reply;
using bruneld::test::retry;
using bruneld::test::scrollIntoView;
using bruneld::test::shows;
using bruneld::test::startInputHook;

// Made by the program once its application object exists; the program owns it.
bruneld::test::PictureCameraFrameSource *camera = nullptr;

// On the screen now: its window mapped, the widget shown and the topmost one at its own centre
// (not under a dialog's scrim, not cut off by a scroll area), so a pointer there reaches it.
bool isOnScreen(QWidget *widget)
{
    if (!widget->isVisible() || widget->size().isEmpty())
        return false;
    QWidget *window = widget->window();
    if (!window->windowHandle() || !window->windowHandle()->isExposed())
        return false;
    if (widget == window)
        return true;
    QWidget *hit = window->childAt(widget->mapTo(window, widget->rect().center()));
    return hit == widget || widget->isAncestorOf(hit);
}

QWidget *widgetOnScreen(const QString &label)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        std::vector<QWidget *> candidates{top};
        for (QWidget *child : top->findChildren<QWidget *>())
            candidates.push_back(child);
        for (QWidget *widget : candidates) {
            if (!widget->isVisible() || !isNamed(widget, label, {.labelText = true, .objectName = true}))
                continue;
            scrollIntoView(widget);
            if (isOnScreen(widget))
                return widget;
        }
    }
    return nullptr;
}

// Qt's global coordinates are device-independent; the X display counts device pixels.
QRect screenRect(QWidget *widget)
{
    const double ratio = widget->window()->devicePixelRatioF();
    const QPoint origin = widget->mapToGlobal(QPoint(0, 0));
    return QRect(int(std::lround(origin.x() * ratio)), int(std::lround(origin.y() * ratio)),
                 int(std::lround(widget->width() * ratio)), int(std::lround(widget->height() * ratio)));
}

bool centreOnScreen(const QRect &area)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const double ratio = screen->devicePixelRatio();
    const QRect geometry = screen->virtualGeometry();
    const QRect pixels(QPoint(int(geometry.x() * ratio), int(geometry.y() * ratio)),
                       QSize(int(geometry.width() * ratio), int(geometry.height() * ratio)));
    return pixels.contains(area.center());
}

// Polls in a row for which a widget's rectangle must stay the same before it counts.
constexpr int kSteadyPolls = 4;

void rect(const QString &label)
{
    struct Steady
    {
        QRect area;
        QRect window;
        int polls = 0;
    };
    auto steady = std::make_shared<Steady>();
    retry(
        [label, steady] {
            QWidget *widget = widgetOnScreen(label);
            if (!widget) {
                steady->polls = 0;
                return false;
            }
            const QRect area = screenRect(widget);
            const QRect window = screenRect(widget->window());
            if (area != steady->area || window != steady->window || !centreOnScreen(area)) {
                *steady = {.area = area, .window = window, .polls = 1};
                return false;
            }
            if (++steady->polls < kSteadyPolls)
                return false;
            reply(QStringLiteral("Rect %1 %2 %3 %4 %5")
                      .arg(label)
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height()));
            return true;
        },
        [label] { reply(QStringLiteral("No widget ") + label); });
}

void grab(const QString &path)
{
    QWidget *window = programWindow();
    grabWindow(window && window->isVisible() ? window : nullptr, path);
}

// The camera is made with the phone's services, after the start-up: a command that comes
// earlier waits for it.
void showOnCamera(const QString &path)
{
    retry(
        [path] {
            if (!camera)
                return false;
            reply(camera->showPicture(path) ? QStringLiteral("Camera showing ") + path
                                            : QStringLiteral("No picture in ") + path);
            return true;
        },
        [path] { reply(QStringLiteral("No camera for ") + path); });
}

void removeCamera()
{
    retry(
        [] {
            if (!camera)
                return false;
            camera->setMissing();
            reply(QStringLiteral("Camera missing"));
            return true;
        },
        [] { reply(QStringLiteral("No camera to remove")); });
}

void runCommand(const QString &line)
{
    if (line.startsWith(QStringLiteral("rect ")))
        rect(line.mid(5));
    else if (line.startsWith(QStringLiteral("shows ")))
        shows(line.mid(6));
    else if (line.startsWith(QStringLiteral("grab-screen ")))
        grabScreen(line.mid(12));
    else if (line.startsWith(QStringLiteral("grab ")))
        grab(line.mid(5));
    else if (line.startsWith(QStringLiteral("camera ")))
        showOnCamera(line.mid(7));
    else if (line == QStringLiteral("no-camera"))
        removeCamera();
    else if (!line.isEmpty())
        reply(QStringLiteral("Unknown command ") + line);
}

void startHooks()
{
    startInputHook(runCommand);
}

Q_COREAPP_STARTUP_FUNCTION(startHooks)

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> arguments(argv, argv + argc);
    bool hasRole = false;
    for (int i = 1; i < argc; ++i)
        hasRole = hasRole || std::string(argv[i]).starts_with("--role=");
    static char mobileRole[] = "--role=mobile";
    if (!hasRole)
        arguments.push_back(mobileRole);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    return bruneld::runnerMain(count, arguments.data(), {.makeCamera = [] {
                                   auto source = std::make_unique<bruneld::test::PictureCameraFrameSource>();
                                   camera = source.get();
                                   return std::unique_ptr<bruneld::CameraFrameSource>(std::move(source));
                               }});
}
