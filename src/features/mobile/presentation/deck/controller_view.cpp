/*
 * Fits the paged deck into the room it has and adds a full-screen button, an offline strip and a
 * pairing hint. State flows one way: refresh() reads the settings and the mobile state afresh,
 * derives the grid, hands both to the deck and then lets refreshNotice() place and word the
 * notices. It runs at construction, on a resize and on the scope's refresh signal. The buttons'
 * clicks leave the widgets here as they are: they go to the settings, the session or a hook.
 */
#include "features/mobile/presentation/deck/controller_view.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/mobile/presentation/deck/controller_deck.h"
#include "features/mobile/view_models/controller_notice.h"
#include "features/mobile/view_models/deck_geometry.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/detached_task.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace bruneld {

namespace {

constexpr std::uint32_t fullscreenIcon = 0xe2cb;
constexpr std::uint32_t fullscreenExitIcon = 0xe2cc;

} // namespace

FullscreenToggleButton::FullscreenToggleButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Called although the flag is false already, because this also gives the button its object
    // name and accessible name.
    setFullscreen(false);
}

// Both names tell what a click will do, not the present state. The object name changes with it, so
// a lookup by name must use the one that fits the state.
void FullscreenToggleButton::setFullscreen(bool on)
{
    m_fullscreen = on;
    setObjectName(on ? QStringLiteral("mobile-fullscreen-exit-button") : QStringLiteral("mobile-fullscreen-button"));
    setAccessibleName(on ? QStringLiteral("Exit full screen") : QStringLiteral("Full screen"));
    update();
}

void FullscreenToggleButton::paintEvent(QPaintEvent *event)
{
    // The pair given to draw() stands for all states the look depends on. A new state that changes
    // the drawing must join it, or an outdated picture would be copied.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc lies on the moving backdrop, whose frames repaint it: a copy of the kept disc.
    m_picture.draw(
        painter, QRectF(rect()), std::pair(m_fullscreen, isDown()),
        [this](QPainter &on) {
            // With a side of 40 the disc is 38 wide and the icon, 9 further in on each side, 20.
            // The inset of 1 keeps the outline and its smoothing from being cut at the widget's
            // edge.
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
    // Copied, since the next line moves the parameter into the deck and the view needs the hooks
    // itself for the toast and the pair button.
    m_hooks = hooks;
    m_deck = new ControllerDeck(scope, std::move(hooks), this);

    m_offlineStrip = new QWidget(this);
    m_offlineStrip->setObjectName(QStringLiteral("mobile-offline-strip"));
    auto *strip = new QHBoxLayout(m_offlineStrip);
    strip->setContentsMargins(12, 0, 4, 0);
    strip->setSpacing(8);
    m_offlineText = new QLabel(m_offlineStrip);
    m_offlineText->setObjectName(QStringLiteral("mobile-offline-text"));
    m_offlineText->setFont(AppTheme::font(TextStyle::bodyMedium));
    m_offlineText->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 190);"));
    strip->addWidget(m_offlineText, 1);
    m_reconnect = new QPushButton(m_offlineStrip);
    m_reconnect->setObjectName(QStringLiteral("mobile-offline-reconnect-button"));
    m_reconnect->setProperty("outlined", true);
    strip->addWidget(m_reconnect);
    m_offlineStrip->setStyleSheet(
        QStringLiteral("#mobile-offline-strip { background: rgba(0, 0, 0, 110); border-radius: 20px; }"));
    // The session is looked up at the click rather than kept, as it may be null; the click then
    // does nothing.
    connect(m_reconnect, &QPushButton::clicked, this, [this] {
        if (MobileSessionControl *session = m_scope.mobileSession())
            startDetached(session->reconnectToLastHost(), "Mobile");
    });

    m_pairHint = new QWidget(this);
    m_pairHint->setObjectName(QStringLiteral("mobile-pair-hint"));
    auto *hint = new QVBoxLayout(m_pairHint);
    hint->setAlignment(Qt::AlignCenter);
    m_pairHintText = new QLabel(m_pairHint);
    m_pairHintText->setObjectName(QStringLiteral("mobile-pair-hint-text"));
    m_pairHintText->setWordWrap(true);
    m_pairHintText->setAlignment(Qt::AlignCenter);
    m_pairHintText->setFont(AppTheme::font(TextStyle::titleMedium));
    m_pairHintText->setStyleSheet(QStringLiteral("color: white;"));
    hint->addWidget(m_pairHintText);
    m_openPairTab = new QPushButton(m_pairHint);
    m_openPairTab->setObjectName(QStringLiteral("mobile-open-pair-tab-button"));
    hint->addWidget(m_openPairTab, 0, Qt::AlignHCenter);
    // The hook is empty unless the home screen sets it, and calling an empty std::function throws.
    connect(m_openPairTab, &QPushButton::clicked, this, [this] {
        if (m_hooks.openPairTab)
            m_hooks.openPairTab();
    });
    // Starts from the count reached so far, so taps that went unsent before this view existed
    // bring no toast in the first refresh().
    if (const MobileReading *mobile = m_scope.mobileReading())
        m_toldUnsent = mobile->unsentActionCount();
    m_fullscreen = new FullscreenToggleButton(this);
    // Flips the setting and nothing more; the icon and the pager change when refresh() reads it
    // back.
    connect(m_fullscreen, &QAbstractButton::clicked, this, [this] {
        if (UiSettingsState *settings = m_scope.settings())
            settings->toggleMobileControllerFullscreen();
    });
    // Connected and called last, because refresh() uses the children without null checks and
    // compares against m_toldUnsent.
    connect(&m_scope, &AppStateScope::refresh, this, &ControllerView::refresh);
    refresh();
}

// Moving the children would not do here: the grid, spacing and cell shape depend on the size too.
void ControllerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}

// Works without settings or mobile state: the deck then gets an empty snapshot, page 0 and default
// layout values. Repeated calls are cheap for the deck, which compares what it is given with what
// it has.
void ControllerView::refresh()
{
    const UiSettingsState *settings = m_scope.settings();
    const MobileReading *mobile = m_scope.mobileReading();
    MobileDashboardSnapshot snapshot = mobile ? mobile->toSnapshot() : MobileDashboardSnapshot{};
    const std::int64_t storedPage =
        mobile && mobile->activeProfile() ? mobile->activeProfile()->currentPageNumber : std::int64_t(0);
    // The frame may turn the grid for a wide room, so the deck gets frame.rows and frame.columns
    // below, not the snapshot's own numbers.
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
        .landscape = frame.landscape,
        .showPager = !fullscreen,
        .language = settings ? settings->language() : AppLanguage::english,
    };
    // The button has a strip of its own above the deck: over the deck it would hide the corner
    // tile's face and take its taps.
    const int buttonStrip = FullscreenToggleButton::side + margin;
    // In a view of 400 by 800 the strip takes 40 + 8 = 48, so the deck starts at (8, 56) and is
    // 384 wide and 736 high.
    const QRect deckRect = rect().adjusted(margin, margin + buttonStrip, -margin, -margin);
    m_deck->setGeometry(deckRect);
    // Gives the snapshot away, so nothing below may read it; refreshNotice() takes one of its own.
    m_deck->setContent(std::move(snapshot), storedPage, inputs);
    m_fullscreen->setFullscreen(fullscreen);
    // QRect::right() is the last column inside, hence the + 1. In a view 400 wide it is 391, which
    // puts the button at 392 - 40 = 352, flush with the deck's right edge.
    m_fullscreen->move(deckRect.right() + 1 - FullscreenToggleButton::side, margin);
    // refreshNotice() may still raise the pairing hint above the button, but the hint covers just
    // the deck's area, which begins below it.
    m_fullscreen->raise();
    refreshNotice(deckRect);
}

// Applies what controllerNotice() decides from the status, the recent host and whether there are
// tiles. No mobile state counts as disconnected, with no host and no tiles. In a view 400 wide the
// strip runs from 8 to 344, which leaves 8 before the button.
void ControllerView::refreshNotice(const QRect &deckRect)
{
    const MobileReading *mobile = m_scope.mobileReading();
    const AppStrings strings = AppStrings::of(m_scope);
    const MobileDashboardSnapshot snapshot = mobile ? mobile->toSnapshot() : MobileDashboardSnapshot{};
    const ControllerNotice notice = controllerNotice({
        .status = mobile ? snapshot.status : std::string("disconnected"),
        .hasRecentHost = mobile && mobile->recentHost().has_value(),
        .hasTiles = !snapshot.actions.empty(),
    });
    // Beside the full-screen button, in the strip above the deck.
    m_offlineStrip->setGeometry(deckRect.left(), margin, deckRect.width() - FullscreenToggleButton::side - margin,
                                FullscreenToggleButton::side);
    m_offlineStrip->setVisible(notice.offlineStrip);
    // The texts are set whether shown or not, so a change of language reaches them with the next
    // refresh. The accessible names are read back from the widgets and so must follow their texts.
    m_offlineText->setText(notConnectedText(strings));
    m_offlineText->setAccessibleName(m_offlineText->text());
    m_reconnect->setVisible(notice.reconnect);
    m_reconnect->setText(strings.t(QStringLiteral("Reconnect"), QStringLiteral("再接続")));
    m_reconnect->setAccessibleName(m_reconnect->text());
    m_pairHint->setGeometry(deckRect);
    m_pairHint->setVisible(notice.pairHint);
    m_pairHintText->setText(pairHintText(strings));
    m_openPairTab->setText(openPairTabText(strings));
    m_openPairTab->setAccessibleName(m_openPairTab->text());
    if (notice.pairHint)
        m_pairHint->raise();
    // Each tap that found no session gets its word, once.
    const std::int64_t unsent = mobile ? mobile->unsentActionCount() : 0;
    // Compares with the count at the last refresh: going from 3 to 4 brings a toast, 4 again
    // brings none.
    if (unsent > m_toldUnsent && m_hooks.showToast)
        m_hooks.showToast(notConnectedText(strings), 180, unsentToastDuration);
    // Stored even without a toast, and also when the count has fallen, so that the next comparison
    // starts from the present count.
    m_toldUnsent = unsent;
}

} // namespace bruneld
