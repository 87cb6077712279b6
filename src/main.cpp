#include "main.h"

#include "app/app_fonts.h"
#include "app/quillet_app.h"
#include "shared/log.h"
#include "state/app_state_scope.h"
#include "state/ui_settings_state.h"

#include <QApplication>
#include <QCoro/QCoroTask>

#include <exception>
#include <string>

namespace bruneld {

int appMain(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bruneld"));
    loadAppFonts();
    const PlatformRole role = platformRoleFromArguments(QApplication::arguments());
    logLine("App", "Platform role: " + std::string(name(role)) + " (linux)");

    UiSettingsState settings;
    try {
        QCoro::waitFor(settings.init());
    } catch (const std::exception &error) {
        logLine("App", std::string("Start-up failed: ") + error.what());
        return 1;
    }
    AppStateScope scope(&settings);
    QuilletApp window(role, scope);
    window.resize(1280, 800);
    window.show();
    return application.exec();
}

} // namespace bruneld
