/*
 * Puts a line-based command channel on the program's own Qt event loop. A socket notifier gathers
 * bytes from standard input, cuts them into lines and hands each to the caller's function, and
 * answers leave through reply(). Nothing here blocks while it waits: shows() gives its test to
 * retry(), whose timer asks again between other events, so its answer can come after those of
 * later commands. An application-wide event filter adds the window lines, which can therefore
 * appear between two answers.
 */
#include "e2e/input_hook.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace bruneld::test {

namespace {

constexpr int kGiveUpMs = 30000; // a loaded two-core machine builds a screen slowly

// Reports the program window's Show and Hide events.
class WindowWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    // Installed on the application object, so it sees the events of every object in the GUI
    // thread. Returning false lets each event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Non-widget objects such as QWindow get Show and Hide too, hence the widget check.
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
            && watched->objectName() == QStringLiteral("runnerWindow"))
            reply(event->type() == QEvent::Show ? QStringLiteral("Window shown") : QStringLiteral("Window hidden"));
        return false;
    }
};

void listenOnInput(std::function<void(const QString &)> runCommand)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    // Lives as long as the connection, which ends with the notifier.
    auto pending = std::make_shared<std::string>();
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending, runCommand] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            // At end of input the descriptor stays readable, so an enabled notifier would fire
            // again and again. A last line without a newline is not run.
            notifier->setEnabled(false); // the test closed its end
            return;
        }
        pending->append(buffer, std::size_t(count));
        // One read can hold several lines or part of one: "a\nb\nc" runs a and b and keeps c until
        // its newline arrives.
        for (std::size_t end; (end = pending->find('\n')) != std::string::npos;) {
            const QString line = QString::fromStdString(pending->substr(0, end)).trimmed();
            // Erased before the command runs: if that command spins an event loop and this handler
            // is entered again, the line is not run twice.
            pending->erase(0, end + 1);
            runCommand(line);
        }
    });
}

} // namespace

void reply(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QWidget *programWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("runnerWindow"))
            return widget;
    return nullptr;
}

void retry(std::function<bool()> attempt, std::function<void()> giveUp)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    // The first attempt comes 50 ms after the call, not inside it. The clock is read only after a
    // failed attempt, so a late success still counts.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, attempt, giveUp] {
        if (!attempt()) {
            if (clock->elapsed() < kGiveUpMs)
                return;
            giveUp();
        }
        // Reached after success or after giveUp, never both. The timer is deleted later because
        // its own signal is still being delivered.
        poll->deleteLater();
    });
    poll->start(50);
}

bool isNamed(QWidget *widget, const QString &label, AlsoNamedBy also)
{
    if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->text() == label)
        return true;
    if (auto *text = qobject_cast<QLabel *>(widget); also.labelText && text && text->text() == label)
        return true;
    return widget->accessibleName() == label || (also.toolTip && widget->toolTip() == label)
           || (also.objectName && widget->objectName() == label);
}

void scrollIntoView(QWidget *widget)
{
    // Goes from the inside out, so with nested areas the inner one scrolls first and the outer one
    // then follows the widget's new place.
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(parent);
            area && area->widget() && area->widget()->isAncestorOf(widget))
            area->ensureWidgetVisible(widget, 0, 0);
}

bool showsText(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLabel *label : top->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        // Text is matched as a part, so "Pair" is found in "Pairing". A widget scrolled out of
        // view still counts as visible.
        for (QWidget *widget : top->findChildren<QWidget *>())
            if (widget->isVisible() && widget->accessibleName().contains(text))
                return true;
    }
    return false;
}

void shows(const QString &text)
{
    retry(
        [text] {
            if (!showsText(text))
                return false;
            reply(QStringLiteral("Shown ") + text);
            return true;
        },
        [text] { reply(QStringLiteral("Not shown ") + text); });
}

void writePicture(const QImage &picture, const QString &path)
{
    QSaveFile file(path);
    // A null picture stops the chain before the file is opened. The path gets its new content only
    // at commit, so a failed save leaves an older file there untouched.
    if (picture.isNull() || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        reply(QStringLiteral("Could not write ") + path);
        return;
    }
    reply(QStringLiteral("Screenshot written to ") + path);
}

void grabWindow(QWidget *window, const QString &path)
{
    // grab() renders the widget itself, so windows lying over it do not show in the picture.
    writePicture(window ? window->grab().toImage() : QImage(), path);
}

void grabScreen(const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    writePicture(screen ? screen->grabWindow(0).toImage() : QImage(), path);
}

void startInputHook(std::function<void(const QString &)> runCommand)
{
    QCoreApplication::instance()->installEventFilter(new WindowWatch(QCoreApplication::instance()));
    listenOnInput(std::move(runCommand));
}

} // namespace bruneld::test
