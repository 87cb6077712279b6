/*
 * Fills the window with a dark background and centres one button that toggles the fullscreen
 * setting. The widget does not listen to the scope, so its owner has to call refreshTexts when the
 * language changes.
 */
#include "features/host/presentation/desktop_fullscreen_view.h"

#include "app/app_strings.h"
#include "features/host/presentation/material_icon_view.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"

#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace bruneld {

DesktopFullscreenView::DesktopFullscreenView(AppStateScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("desktopFullscreenView"));
    auto *layout = new QVBoxLayout(this);
    m_exit = new QPushButton(this);
    m_exit->setObjectName(QStringLiteral("exitFullscreen"));
    m_exit->setIcon(namedIcon("fullscreen_exit", Qt::white));
    layout->addStretch(1);
    layout->addWidget(m_exit, 0, Qt::AlignCenter);
    layout->addStretch(1);
    // Only the setting changes here; the widget neither hides nor deletes itself.
    connect(m_exit, &QPushButton::clicked, this, [this] {
        if (UiSettingsState *settings = m_scope.settings())
            settings->toggleDesktopFullscreen();
    });
    refreshTexts();
}

// The constructor calls this for the first text. Later calls with the same language change
// nothing, as the text is compared first.
void DesktopFullscreenView::refreshTexts()
{
    const QString text = pickText(m_scope, QStringLiteral("Exit Fullscreen"), QStringLiteral("フルスクリーン解除"));
    if (m_exit->text() != text) {
        m_exit->setText(text);
        m_exit->setAccessibleName(text);
        m_exit->setToolTip(text);
    }
}

void DesktopFullscreenView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), QColor(0x0D, 0x11, 0x17));
}

} // namespace bruneld
