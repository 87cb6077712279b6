#include "root_view/quillet_app.h"

#include "app/app_theme.h"
#include "features/host/presentation/host_home_screen.h"
#include "features/mobile/presentation/mobile_home_screen.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QLocale>
#include <QVBoxLayout>

namespace bruneld {

QuilletApp::QuilletApp(PlatformRole role, AppStateScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_role(role)
    , m_scope(scope)
{
    setWindowTitle(title);
    // The theme is constant, so it is applied once rather than on every refresh: re-polishing
    // every widget per state change would cost far more than it could show.
    AppTheme::apply(*this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (role == PlatformRole::desktopHost)
        layout->addWidget(new HostHomeScreen(scope, this));
    else
        layout->addWidget(new MobileHomeScreen(scope, this));
    connect(&m_scope, &AppStateScope::refresh, this, &QuilletApp::refresh);
    refresh();
}

void QuilletApp::refresh()
{
    const QString name = m_scope.settings() ? m_scope.settings()->locale() : QStringLiteral("en");
    const QLocale locale(name);
    if (this->locale() != locale) {
        setLocale(locale);
        QLocale::setDefault(locale);
    }
}

} // namespace bruneld
