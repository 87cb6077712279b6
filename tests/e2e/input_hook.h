#pragma once

// The pieces both test builds of bruneld share for their command hook on standard input: one
// command a line, every command answering with one line, a wait giving up after 30 seconds.

#include <QString>

#include <functional>

class QImage;
class QWidget;

namespace bruneld::test {

// One answer line, flushed at once: the test reads it while the program runs on.
void reply(const QString &line);

// The program's main window ("runnerWindow"), shown or not.
QWidget *programWindow();

// The screen rebuilds when the state changes: what a command waits for may come a moment later.
// `attempt` is polled every 50 ms and returns true once done; `giveUp` runs after 30 s without.
void retry(std::function<bool()> attempt, std::function<void()> giveUp);

// A button's text and the accessible name always count as a widget's name; which others do
// depends on the build.
struct AlsoNamedBy
{
    bool toolTip = false;
    bool labelText = false;
    bool objectName = false;
};
bool isNamed(QWidget *widget, const QString &label, AlsoNamedBy also);

// Scrolls every scroll area around `widget` so that it is in view, as the user would.
void scrollIntoView(QWidget *widget);

// True when a shown label holds `text` or a shown widget's accessible name does.
bool showsText(const QString &text);

// Waits until showsText(text) ("Shown TEXT", or "Not shown TEXT").
void shows(const QString &text);

// Writes `picture` as PNG to `path` ("Screenshot written to PATH", or "Could not write PATH",
// also for a null picture).
void writePicture(const QImage &picture, const QString &path);

// A picture of `window`, none when it is null.
void grabWindow(QWidget *window, const QString &path);

// A picture of the whole screen, menus and dialogs included.
void grabScreen(const QString &path);

// Runs every line of standard input, trimmed, through `runCommand`, and prints "Window shown" or
// "Window hidden" whenever the program's window is shown or hidden. Call once the application
// object exists.
void startInputHook(std::function<void(const QString &)> runCommand);

} // namespace bruneld::test
