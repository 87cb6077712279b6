// bruneld with a test hook on its standard input, built only for the process tests. Each line is
// a command; every command answers with one line, a wait giving up after 30 seconds:
//   grab PATH          writes a picture of the program's window to PATH ("Screenshot written to PATH")
//   grab-screen PATH   the same for the whole screen, menus and dialogs included
//   grab-qr PATH       like grab, once a picture holds a readable QR code (the scan line crosses it
//                      now and then), or "No QR code in PATH"
//   click LABEL        clicks the shown, enabled, uncovered button with that text, tooltip,
//                      accessible name or object name, else such another widget (a grid tile, a card), as the
//                      user's mouse would, scrolled into view first ("Clicked LABEL", or
//                      "No button LABEL")
//   double-click LABEL the same with a double click ("Double-clicked LABEL", or "No widget LABEL")
//   menu ENTRY         chooses ENTRY in the open popup menu with the mouse ("Chose ENTRY", or
//                      "No menu entry ENTRY")
//   focus NAME         clicks the field with that accessible name and waits for it to have the
//                      keyboard focus ("Focused NAME", or "No field NAME")
//   type TEXT          types TEXT (UTF-8) into the focused widget ("Typed TEXT", or "Nothing
//                      focused")
//   key KEYS           presses a key with its modifiers, as "Ctrl+A" or "Return" ("Pressed KEYS",
//                      "Bad key KEYS" or "Nothing focused")
//   file-dialog PATH   types PATH into the file-name field of the open file dialog and accepts it,
//                      waiting for the dialog to close ("File dialog accepted PATH", or
//                      "No file dialog for PATH")
//   shows TEXT         waits until a shown label holds TEXT or a shown widget's accessible name does
//                      ("Shown TEXT", or "Not shown TEXT")
//   minimize           minimises the program's window as its title bar's button does ("Minimized")
//   restore            shows it again as it was ("Restored")
//   frames             the frames the window's backdrops have painted so far ("Backdrop frames N")
//   close              closes the program's window as its close button does ("Closing")
//   tray LABEL         chooses LABEL in the notification icon's menu ("Choosing LABEL", or
//                      "No tray item LABEL")
// Every time the program's window is shown or hidden it prints "Window shown" or "Window hidden".
// With BRUNELD_LAUNCHED_AT_MS set (epoch milliseconds when the process was launched) it also
// looks at the shown window every 20 ms until it holds a readable QR code and then prints
// "QR ready after N ms" (N from the launch). File dialogs are Qt's own, whatever the desktop
// offers, so the hook can fill them; nothing else of the host changes.
// Reading the commands, the waits and what both test builds answer alike are in input_hook.cpp.

#include "runner/runner_main.h"

#include "app/rich_backdrop.h"
#include "app/rich_backdrop_parts.h"

#include "e2e/input_hook.h"
#include "support/qr_decode.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <memory>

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
using bruneld::test::writePicture;

// The program's window when shown, else any shown one (a test program may have no runner window).
QWidget *shownWindow()
{
    if (QWidget *window = programWindow(); window && window->isVisible() && !window->size().isEmpty())
        return window;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->size().isEmpty())
            return widget;
    return nullptr;
}

// Shown, enabled and the topmost widget at its own centre: not under a dialog's scrim, not cut
// off by a scroll area.
bool canBeClicked(QWidget *widget)
{
    if (!widget->isVisible() || !widget->isEnabled())
        return false;
    QWidget *window = widget->window();
    const QPoint centre = widget->mapTo(window, widget->rect().center());
    QWidget *hit = window->childAt(centre);
    if (!hit)
        return widget == window;
    return hit == widget || widget->isAncestorOf(hit);
}

// Buttons first (a tab, a dialog's answer), then any other widget by its name (a tile, a card).
QWidget *clickableWidget(const QString &label)
{
    for (const bool buttons : {true, false}) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (!top->isVisible())
                continue;
            for (QWidget *widget : top->findChildren<QWidget *>()) {
                if (bool(qobject_cast<QAbstractButton *>(widget)) != buttons || !widget->isVisible()
                    || !widget->isEnabled() || !isNamed(widget, label, {.toolTip = true, .objectName = true}))
                    continue;
                scrollIntoView(widget);
                if (canBeClicked(widget))
                    return widget;
            }
        }
    }
    return nullptr;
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
            writePicture(picture, path);
            return true;
        },
        [path] { reply(QStringLiteral("No QR code in ") + path); });
}

void click(const QString &label)
{
    retry(
        [label] {
            QWidget *widget = clickableWidget(label);
            if (!widget)
                return false;
            QTest::mouseClick(widget, Qt::LeftButton);
            reply(QStringLiteral("Clicked ") + label);
            return true;
        },
        [label] { reply(QStringLiteral("No button ") + label); });
}

void doubleClick(const QString &label)
{
    retry(
        [label] {
            QWidget *widget = clickableWidget(label);
            if (!widget)
                return false;
            // What a mouse delivers: the first click, then the second press as a double click
            // and its release.
            QTest::mouseClick(widget, Qt::LeftButton);
            QTest::mouseDClick(widget, Qt::LeftButton);
            QTest::mouseRelease(widget, Qt::LeftButton);
            reply(QStringLiteral("Double-clicked ") + label);
            return true;
        },
        [label] { reply(QStringLiteral("No widget ") + label); });
}

QString withoutMnemonics(QString text)
{
    return text.remove(QLatin1Char('&'));
}

void chooseMenuEntry(const QString &entry)
{
    retry(
        [entry] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *menu = qobject_cast<QMenu *>(widget);
                if (!menu || !menu->isVisible())
                    continue;
                for (QAction *action : menu->actions()) {
                    if (action->isSeparator() || !action->isEnabled() || !action->isVisible()
                        || withoutMnemonics(action->text()) != entry)
                        continue;
                    const QPoint centre = menu->actionGeometry(action).center();
                    QTest::mouseMove(menu, centre);
                    QTest::mouseClick(menu, Qt::LeftButton, {}, centre);
                    reply(QStringLiteral("Chose ") + entry);
                    return true;
                }
            }
            return false;
        },
        [entry] { reply(QStringLiteral("No menu entry ") + entry); });
}

QWidget *fieldNamed(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        for (QWidget *widget : top->findChildren<QWidget *>())
            if (widget->accessibleName() == name && widget->focusPolicy() != Qt::NoFocus && widget->isVisible()
                && widget->isEnabled())
                return widget;
    }
    return nullptr;
}

void focusField(const QString &name)
{
    auto clicked = std::make_shared<QPointer<QWidget>>();
    retry(
        [name, clicked] {
            if (*clicked && (*clicked)->hasFocus()) {
                reply(QStringLiteral("Focused ") + name);
                return true;
            }
            QWidget *field = fieldNamed(name);
            if (!field)
                return false;
            scrollIntoView(field);
            if (!canBeClicked(field))
                return false;
            field->window()->activateWindow();
            QTest::mouseClick(field, Qt::LeftButton);
            *clicked = field;
            if (!field->hasFocus())
                return false; // the window manager may hand the window the focus a moment later
            reply(QStringLiteral("Focused ") + name);
            return true;
        },
        [name] { reply(QStringLiteral("No field ") + name); });
}

// Key events go where the keyboard's would: an open popup, else the focused widget.
QWidget *keyboardTarget()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QApplication::focusWidget();
}

void typeText(const QString &text)
{
    QWidget *target = keyboardTarget();
    if (!target) {
        reply(QStringLiteral("Nothing focused"));
        return;
    }
    // One key press per character; one outside ASCII comes as an input method would give it:
    // no key code, only its text.
    QPointer<QWidget> guard = target;
    for (qsizetype at = 0; at < text.size() && guard;) {
        const qsizetype length = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(at, length);
        at += length;
        if (character.at(0).unicode() < 0x80)
            QTest::keyClick(target, character.at(0).toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, character, Qt::NoModifier);
    }
    reply(QStringLiteral("Typed ") + text);
}

void pressKey(const QString &keys)
{
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown) {
        reply(QStringLiteral("Bad key ") + keys);
        return;
    }
    QWidget *target = keyboardTarget();
    if (!target) {
        reply(QStringLiteral("Nothing focused"));
        return;
    }
    QTest::keyClick(target, sequence[0].key(), sequence[0].keyboardModifiers());
    reply(QStringLiteral("Pressed ") + keys);
}

QFileDialog *shownFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QAbstractButton *acceptButton(QFileDialog *dialog)
{
    auto *box = dialog->findChild<QDialogButtonBox *>();
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons())
        if (box->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return button;
    return nullptr;
}

// Types the path into the dialog's file-name field as the user would and presses its Save or
// Open button; done once the dialog has closed. A click that did not close it (a completion list
// took it) is made again after a while.
void fillFileDialog(const QString &path)
{
    struct Fill
    {
        QPointer<QFileDialog> dialog;
        QElapsedTimer sinceClick;
    };
    auto fill = std::make_shared<Fill>();
    retry(
        [path, fill] {
            if (fill->sinceClick.isValid()) {
                if (!fill->dialog || !fill->dialog->isVisible()) {
                    reply(QStringLiteral("File dialog accepted ") + path);
                    return true;
                }
                if (fill->sinceClick.elapsed() < 2000)
                    return false;
            }
            QFileDialog *dialog = shownFileDialog();
            if (!dialog)
                return false;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QAbstractButton *accept = acceptButton(dialog);
            if (!name || !accept)
                return false;
            dialog->activateWindow();
            name->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, path);
            if (QCompleter *completer = name->completer(); completer && completer->popup()->isVisible())
                completer->popup()->hide();
            if (name->text() != path || !accept->isEnabled())
                return false;
            QTest::mouseClick(accept, Qt::LeftButton);
            fill->dialog = dialog;
            fill->sinceClick.start();
            return false;
        },
        [path] { reply(QStringLiteral("No file dialog for ") + path); });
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
            frames += bruneld::RichBackdropParts::paintedFrames(*backdrop);
    reply(QStringLiteral("Backdrop frames %1").arg(frames));
}

void runCommand(const QString &line)
{
    if (line.startsWith(QStringLiteral("grab-qr ")))
        grabQr(line.mid(8));
    else if (line.startsWith(QStringLiteral("grab-screen ")))
        grabScreen(line.mid(12));
    else if (line.startsWith(QStringLiteral("grab ")))
        grabWindow(shownWindow(), line.mid(5));
    else if (line.startsWith(QStringLiteral("click ")))
        click(line.mid(6));
    else if (line.startsWith(QStringLiteral("double-click ")))
        doubleClick(line.mid(13));
    else if (line.startsWith(QStringLiteral("menu ")))
        chooseMenuEntry(line.mid(5));
    else if (line.startsWith(QStringLiteral("focus ")))
        focusField(line.mid(6));
    else if (line.startsWith(QStringLiteral("type ")))
        typeText(line.mid(5));
    else if (line.startsWith(QStringLiteral("key ")))
        pressKey(line.mid(4));
    else if (line.startsWith(QStringLiteral("file-dialog ")))
        fillFileDialog(line.mid(12));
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
    startInputHook(runCommand);
    // Timers need the event loop, which runs once the application's constructor has finished.
    QMetaObject::invokeMethod(QCoreApplication::instance(), watchForQrCode, Qt::QueuedConnection);
}

Q_COREAPP_STARTUP_FUNCTION(startHooks)

} // namespace

int main(int argc, char **argv)
{
    // A desktop's own dialog (GTK, a portal) would be out of the hook's reach.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    return bruneld::runnerMain(argc, argv);
}
