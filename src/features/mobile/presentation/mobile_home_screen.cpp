#include "features/mobile/presentation/mobile_home_screen.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/rich_backdrop.h"
#include "features/mobile/view_models/mobile_home_view_model.h"
#include "state/app_state_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace bruneld {

MobileHomeScreen::MobileHomeScreen(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("mobileHomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new RichBackdrop(this);
    outer->addWidget(backdrop);
    auto *content = new QWidget;
    backdrop->setContent(content);
    auto *layout = new QVBoxLayout(content);
    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("mobileStatus"));
    m_status->setFont(AppTheme::font(TextStyle::headlineMedium));
    m_status->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_status);
    connect(&m_scope, &AppStateScope::refresh, this, &MobileHomeScreen::refresh);
    refresh();
}

void MobileHomeScreen::refresh()
{
    const MobileHomeView view = mobileHomeView(AppStrings::of(m_scope));
    m_status->setText(view.status);
}

} // namespace bruneld
