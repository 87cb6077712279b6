// bruneld with one addition for the process tests: once its window is shown, a picture of it
// goes to the file named by the first argument, and a new one replaces it every 300 ms, five in
// all, so a reader that finds the QR code crossed by the scan line can look again. Only the
// tests build this program.

#include "runner/runner_main.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

QString screenshotPath;

// Shown and on the screen: on a display with a window manager, exposed only once the manager has
// placed and sized it.
QWidget *shownWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && !widget->size().isEmpty() && widget->windowHandle()
            && widget->windowHandle()->isExposed())
            return widget;
    return nullptr;
}

void writeScreenshot(QWidget *window)
{
    QSaveFile file(screenshotPath);
    if (!file.open(QIODevice::WriteOnly) || !window->grab().toImage().save(&file, "PNG") || !file.commit()) {
        std::fprintf(stderr, "Could not write %s\n", qPrintable(screenshotPath));
        return;
    }
    std::printf("Screenshot written to %s\n", qPrintable(screenshotPath));
    std::fflush(stdout);
}

// What the picture shows in words, so a test can tell a state without reading pixels.
void writeVisibleTexts(QWidget *window)
{
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && !label->text().isEmpty())
            std::printf("Visible text: %s\n", qPrintable(label->text().simplified()));
    std::fflush(stdout);
}

// Runs from the application's constructor; the checks start once its event loop runs.
void watchForWindow()
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto *poll = new QTimer(QCoreApplication::instance());
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                QWidget *window = shownWindow();
                if (!window)
                    return;
                poll->stop();
                // One more moment for the first coalesced refresh and layout of the screen.
                for (int i = 0; i < 5; ++i)
                    QTimer::singleShot(500 + 300 * i, window, [window, i] {
                        writeScreenshot(window);
                        if (i == 0)
                            writeVisibleTexts(window);
                    });
            });
            poll->start(100);
        },
        Qt::QueuedConnection);
}

Q_COREAPP_STARTUP_FUNCTION(watchForWindow)

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s SCREENSHOT.png [bruneld arguments]\n", argv[0]);
        return 2;
    }
    screenshotPath = QString::fromLocal8Bit(argv[1]);
    std::vector<char *> rest{argv[0]};
    rest.insert(rest.end(), argv + 2, argv + argc);
    rest.push_back(nullptr);
    int restCount = argc - 1;
    return bruneld::runnerMain(restCount, rest.data());
}
