// bruneld with a test hook on its standard input, built only for the process tests. Each line is
// a command:
//   grab PATH     writes a picture of the shown window to PATH ("Screenshot written to PATH")
//   grab-qr PATH  the same, once a picture holds a readable QR code (the scan line crosses it
//                 now and then), or "No QR code in PATH" after 15 seconds
//   click LABEL   clicks the shown, enabled button with that text, tooltip or accessible name, as
//                 the user's mouse would
//                 ("Clicked LABEL", or "No button LABEL" after 15 seconds)
//   shows TEXT    waits until a shown label holds TEXT or a shown widget's accessible name does
//                 ("Shown TEXT", or "Not shown TEXT" after 15 seconds)
//   minimize      minimises the program's window as its title bar's button does ("Minimized")
//   restore       shows it again as it was ("Restored")
//   frames        the frames the window's backdrops have painted so far ("Backdrop frames N")
//   close         closes the program's window as its close button does ("Closing")
//   tray LABEL    chooses LABEL in the notification icon's menu ("Choosing LABEL", or
//                 "No tray item LABEL")
// Every time the program's window is shown or hidden it prints "Window shown" or "Window hidden".
// With BRUNELD_LAUNCHED_AT_MS set (epoch milliseconds when the process was launched) it also
// looks at the shown window every 20 ms until it holds a readable QR code and then prints
// "QR ready after N ms" (N from the launch). Nothing else of the host changes.

#include "runner/runner_main.h"

#include "app/rich_backdrop.h"

#include "support/qr_decode.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

void reply(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QWidget *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->size().isEmpty())
            return widget;
    return nullptr;
}

QAbstractButton *shownButton(const QString &label)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QAbstractButton *button : top->findChildren<QAbstractButton *>())
            if ((button->text() == label || button->toolTip() == label || button->accessibleName() == label)
                && button->isVisible() && button->isEnabled())
                return button;
    }
    return nullptr;
}

void grab(const QString &path)
{
    QWidget *window = shownWindow();
    QSaveFile file(path);
    if (!window || !file.open(QIODevice::WriteOnly) || !window->grab().toImage().save(&file, "PNG") || !file.commit()) {
        reply(QStringLiteral("Could not write ") + path);
        return;
    }
    reply(QStringLiteral("Screenshot written to ") + path);
}

bool showsText(const QString &text)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QLabel *label : top->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        for (QWidget *widget : top->findChildren<QWidget *>())
            if (widget->isVisible() && widget->accessibleName().contains(text))
                return true;
    }
    return false;
}

// The screen rebuilds when the host state changes: what is asked for may show up a moment later.
// `attempt` returns true once done; `giveUp` runs after 15 seconds without.
void retry(std::function<bool()> attempt, std::function<void()> giveUp)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, attempt, giveUp] {
        if (!attempt()) {
            if (clock->elapsed() < 15000)
                return;
            giveUp();
        }
        poll->deleteLater();
    });
    poll->start(50);
}

void grabQr(const QString &path)
{
    retry(
        [path] {
            QWidget *window = shownWindow();
            if (!window)
                return false;
            const QImage picture = window->grab().toImage();
            if (!bruneld::test::decodeQrCode(picture))
                return false;
            QSaveFile file(path);
            if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
                reply(QStringLiteral("Could not write ") + path);
            else
                reply(QStringLiteral("Screenshot written to ") + path);
            return true;
        },
        [path] { reply(QStringLiteral("No QR code in ") + path); });
}

void click(const QString &label)
{
    retry(
        [label] {
            QAbstractButton *button = shownButton(label);
            if (!button)
                return false;
            QTest::mouseClick(button, Qt::LeftButton);
            reply(QStringLiteral("Clicked ") + label);
            return true;
        },
        [label] { reply(QStringLiteral("No button ") + label); });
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

QWidget *programWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("runnerWindow"))
            return widget;
    return nullptr;
}

void closeWindow()
{
    QWidget *window = programWindow();
    if (!window) {
        reply(QStringLiteral("No window"));
        return;
    }
    reply(QStringLiteral("Closing"));
    window->close();
}

void chooseTrayItem(const QString &label)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *menu = qobject_cast<QMenu *>(widget);
        if (!menu || menu->objectName() != QStringLiteral("trayMenu"))
            continue;
        for (QAction *action : menu->actions()) {
            if (action->text() == label && action->isEnabled()) {
                reply(QStringLiteral("Choosing ") + label);
                action->trigger();
                return;
            }
        }
    }
    reply(QStringLiteral("No tray item ") + label);
}

// Reports the program window's Show and Hide events.
class WindowWatch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()
            && watched->objectName() == QStringLiteral("runnerWindow"))
            reply(event->type() == QEvent::Show ? QStringLiteral("Window shown") : QStringLiteral("Window hidden"));
        return false;
    }
};

// The program window may hide itself when minimised, so it is found by name, not by being shown.
void setMinimized(bool minimized)
{
    QWidget *window = programWindow();
    if (!window) {
        reply(QStringLiteral("No window"));
        return;
    }
    if (minimized) {
        window->showMinimized();
    } else {
        window->showNormal();
        window->raise();
    }
    reply(minimized ? QStringLiteral("Minimized") : QStringLiteral("Restored"));
}

void countFrames()
{
    quint64 frames = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (const bruneld::RichBackdrop *backdrop : top->findChildren<bruneld::RichBackdrop *>())
            frames += backdrop->paintedFrames();
    reply(QStringLiteral("Backdrop frames %1").arg(frames));
}

void runCommand(const QString &line)
{
    if (line.startsWith(QStringLiteral("grab-qr ")))
        grabQr(line.mid(8));
    else if (line.startsWith(QStringLiteral("grab ")))
        grab(line.mid(5));
    else if (line.startsWith(QStringLiteral("click ")))
        click(line.mid(6));
    else if (line.startsWith(QStringLiteral("shows ")))
        shows(line.mid(6));
    else if (line == QStringLiteral("minimize"))
        setMinimized(true);
    else if (line == QStringLiteral("restore"))
        setMinimized(false);
    else if (line == QStringLiteral("frames"))
        countFrames();
    else if (line == QStringLiteral("close"))
        closeWindow();
    else if (line.startsWith(QStringLiteral("tray ")))
        chooseTrayItem(line.mid(5));
    else if (!line.isEmpty())
        reply(QStringLiteral("Unknown command ") + line);
}

void listenOnInput()
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    auto *pending = new std::string;
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, pending] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            notifier->setEnabled(false); // the test closed its end
            return;
        }
        pending->append(buffer, std::size_t(count));
        for (std::size_t end; (end = pending->find('\n')) != std::string::npos;) {
            const QString line = QString::fromStdString(pending->substr(0, end)).trimmed();
            pending->erase(0, end + 1);
            runCommand(line);
        }
    });
}

void watchForQrCode()
{
    bool valid = false;
    const qint64 launchedAt = qEnvironmentVariable("BRUNELD_LAUNCHED_AT_MS").toLongLong(&valid);
    if (!valid)
        return;
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, launchedAt] {
        QWidget *window = shownWindow();
        if (!window || !bruneld::test::decodeQrCode(window->grab().toImage()))
            return;
        reply(QStringLiteral("QR ready after %1 ms").arg(QDateTime::currentMSecsSinceEpoch() - launchedAt));
        poll->deleteLater();
    });
    poll->start(20);
}

void startHooks()
{
    QCoreApplication::instance()->installEventFilter(new WindowWatch(QCoreApplication::instance()));
    listenOnInput();
    // Timers need the event loop, which runs once the application's constructor has finished.
    QMetaObject::invokeMethod(QCoreApplication::instance(), watchForQrCode, Qt::QueuedConnection);
}

Q_COREAPP_STARTUP_FUNCTION(startHooks)

} // namespace

int main(int argc, char **argv)
{
    return bruneld::runnerMain(argc, argv);
}
