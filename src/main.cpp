#include "main.h"

#include "shared/log.h"

#include <QApplication>
#include <QLabel>

namespace bruneld {

int appMain(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bruneld"));
    logLine("App", "Platform role: desktopHost (linux)");
    QLabel window(QStringLiteral("BRUNELD"));
    window.setWindowTitle(QStringLiteral("BRUNELD"));
    window.resize(480, 320);
    window.show();
    return application.exec();
}

} // namespace bruneld
