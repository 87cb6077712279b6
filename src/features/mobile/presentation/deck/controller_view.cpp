#include "features/mobile/presentation/deck/controller_view.h"

#include "features/common/painters/material_icon_painter.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/view_models/deck_geometry.h"
#include "shared/media/material_icons.h"
#include "state/app_state_scope.h"
#include "state/settings/ui_settings_state.h"
#include "state/state_views.h"

#include <QPaintEvent>
#include <QPainter>

namespace bruneld {

namespace {

constexpr std::uint32_t fullscreenIcon = 0xe2cb;
constexpr std::uint32_t fullscreenExitIcon = 0xe2cc;

} // namespace

FullscreenToggleButton::FullscreenToggleButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setFullscreen(false);
}

void FullscreenToggleButton::setFullscreen(bool on)
{
    m_fullscreen = on;
    setObjectName(on ? QStringLiteral("mobile-fullscreen-exit-button") : QStringLiteral("mobile-fullscreen-button"));
    setAccessibleName(on ? QStringLiteral("Exit full screen") : QStringLiteral("Full screen"));
    update();
}

void FullscreenToggleButton::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc lies on the moving backdrop, whose frames repaint it: a copy of the kept disc.
    m_picture.draw(
        painter, QRectF(rect()), std::pair(m_fullscreen, isDown()),
        [this](QPainter &on) {
            const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
            on.setPen(QPen(QColor(255, 255, 255, 60), 1));
            on.setBrush(QColor(0, 0, 0, isDown() ? 170 : 120));
            on.drawEllipse(disc);
            const QRectF icon = disc.adjusted(9, 9, -9, -9);
            paintMaterialIcon(on, icon, materialIconForCodePoint(m_fullscreen ? fullscreenExitIcon : fullscreenIcon),
                              Qt::white);
        },
        event->region());
}

ControllerView::ControllerView(AppStateScope &scope, ControllerTabHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
{
    setObjectName(QStringLiteral("mobile-controller-view"));
    m_deck = new ControllerDeck(scope, std::move(hooks), this);
    m_fullscreen = new FullscreenToggleButton(this);
    connect(m_fullscreen, &QAbstractButton::clicked, this, [this] {
        if (UiSettingsState *settings = m_scope.settings())
            settings->toggleMobileControllerFullscreen();
    });
    connect(&m_scope, &AppStateScope::refresh, this, &ControllerView::refresh);
    refresh();
}

void ControllerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

void ControllerView::refresh()
{
    const UiSettingsState *settings = m_scope.settings();
    const MobileReading *mobile = m_scope.mobileReading();
    MobileDashboardSnapshot snapshot = mobile ? mobile->toSnapshot() : MobileDashboardSnapshot{};
    const std::int64_t storedPage =
        mobile && mobile->activeProfile() ? mobile->activeProfile()->currentPageNumber : std::int64_t(0);
    const ControllerFrame frame = controllerFrame(QSizeF(size()), snapshot.gridRows, snapshot.gridColumns,
                                                  settings ? settings->mobileControllerIconSpacingScale() : 1.0);
    const bool fullscreen = settings && settings->mobileControllerFullscreen();
    DeckInputs inputs{
        .rows = frame.rows,
        .columns = frame.columns,
        .spacing = frame.spacing,
        .aspectRatio = frame.aspectRatio,
        .heightScale = settings ? settings->mobileControllerIconHeightScale() : 1.0,
        .alignment = settings ? settings->mobileControllerGridAlignment() : MobileControllerGridAlignment::top,
        .fillAvailableSpace = settings && settings->mobileControllerFillAvailableSpace(),
        .showPager = !fullscreen,
        .language = settings ? settings->language() : AppLanguage::english,
    };
    // The button has a strip of its own above the deck: over the deck it would hide the corner
    // tile's face and take its taps.
    const int buttonStrip = FullscreenToggleButton::side + margin;
    const QRect deckRect = rect().adjusted(margin, margin + buttonStrip, -margin, -margin);
    m_deck->setGeometry(deckRect);
    m_deck->setContent(std::move(snapshot), storedPage, inputs);
    m_fullscreen->setFullscreen(fullscreen);
    m_fullscreen->move(deckRect.right() + 1 - FullscreenToggleButton::side, margin);
    m_fullscreen->raise();
}

} // namespace bruneld
