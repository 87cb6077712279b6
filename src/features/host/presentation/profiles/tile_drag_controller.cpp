/*
 * Runs a tile drag as state in one controller per window: start() stores the payload, makes the
 * card and puts an event filter on the application. From then on mouse events reach moveTo(),
 * which places the card and updates the hovered target, until a release goes to dropAt() or Escape
 * to cancel(). Both end in finish(), which takes the filter off, clears the state and reports the
 * outcome. A set m_payload is what marks a drag as running, so the other steps test it first.
 */
#include "features/host/presentation/profiles/tile_drag_controller.h"

#include "app/app_theme.h"
#include "features/host/presentation/tiles/tile_icon.h"
#include "features/host/presentation/tiles/tile_look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace bruneld {

namespace {

constexpr int kCardHeight = 44;
constexpr int kCardPadding = 14;
constexpr int kIconSize = 18;
constexpr int kShadow = 6;

// The returned reference points into `payload` and lives only as long as it does.
const ActionDefinition &actionOf(const TileDragPayload &payload)
{
    if (const auto *tile = std::get_if<GridTileDragData>(&payload))
        return tile->action;
    return std::get<ActionDefinition>(payload);
}

} // namespace

// The card under the pointer: icon and label on a dark panel with a teal border.
class TileDragCard final : public QWidget
{
public:
    TileDragCard(QWidget *window, const ActionDefinition &action) : QWidget(window), m_label(action.label.c_str())
    {
        setObjectName(QStringLiteral("tileDragCard"));
        // The card lies under the pointer, so it must not become the receiver of the mouse events.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_icon = TileIcon::shared(action);
        m_accent = harmonizeAccent(accentColor(action.accentValue), QColor::fromRgba(editorTileSurface));
        m_font = AppTheme::font(TextStyle::labelMedium);
        m_font.setPixelSize(11);
        m_font.setWeight(QFont::Bold);
        // Caps the label at 220 pixels. A 300 pixel label gives a card 12 + 28 + 18 + 8 + 220 =
        // 286 wide, and paintEvent() elides the text to the 220 left for it.
        const int labelWidth = std::min(220, QFontMetrics(m_font).horizontalAdvance(m_label));
        resize(2 * kShadow + 2 * kCardPadding + kIconSize + 8 + labelWidth, 2 * kShadow + kCardHeight);
        connect(m_icon.get(), &TileIcon::repaintNeeded, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF panel = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        // Six faint layers, largest first, overlap towards the panel, so the glow is strongest at
        // its edge. The 2 pixel offset shifts it downwards.
        for (int i = kShadow; i > 0; --i) {
            QColor glow(AppColors::primary);
            glow.setAlphaF(0.05);
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawRoundedRect(panel.adjusted(-i, -i + 2, i, i + 2), 18 + i, 18 + i);
        }
        painter.setBrush(QColor::fromRgba(editorTileSurface));
        painter.setPen(QPen(QColor::fromRgba(AppColors::primary), 2));
        // Inset by 1, half the pen width, so the border stays within the panel.
        painter.drawRoundedRect(panel.adjusted(1, 1, -1, -1), 18, 18);
        const QRectF iconBox(panel.left() + kCardPadding, panel.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
        m_icon->paint(painter, iconBox, m_accent);
        painter.setFont(m_font);
        painter.setPen(Qt::white);
        const QRectF text(iconBox.right() + 8, panel.top(), panel.right() - kCardPadding - iconBox.right() - 8,
                          panel.height());
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(m_font).elidedText(m_label, Qt::ElideRight, int(text.width())));
    }

private:
    QString m_label;
    std::shared_ptr<TileIcon> m_icon;
    QColor m_accent;
    QFont m_font;
};

// The window is the controller's parent and so owns it. The search takes direct children only,
// which keeps a controller belonging to a nested window from being found.
TileDragController &TileDragController::of(QWidget *anyWidget)
{
    QWidget *window = anyWidget->window();
    if (auto *existing = window->findChild<TileDragController *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new TileDragController(window);
}

TileDragController::TileDragController(QWidget *window) : QObject(window), m_window(window) {}

// A drag still running here ends without its `finished` callback.
TileDragController::~TileDragController()
{
    if (m_payload)
        qApp->removeEventFilter(this);
}

void TileDragController::addTarget(QWidget *widget, TileDropTarget *target)
{
    // Keeps one entry per widget: adding it again replaces its target and moves it to the end of
    // the search order.
    removeTarget(widget);
    m_targets.push_back({widget, target});
}

void TileDragController::removeTarget(QWidget *widget)
{
    // Also sweeps out entries whose widget has been destroyed.
    std::erase_if(m_targets, [widget](const Entry &entry) { return !entry.widget || entry.widget == widget; });
    // The hover is dropped without a leave call, since the entry that names the target is already
    // gone.
    if (m_hover == widget)
        m_hover = nullptr;
}

QWidget *TileDragController::card() const
{
    return m_card;
}

bool TileDragController::start(QWidget *source, TileDragPayload payload, QPoint globalPosition, QPoint grabOffset,
                               std::function<void(bool dropped)> finished)
{
    if (m_payload || !m_window)
        return false;
    m_source = source;
    m_grabOffset = grabOffset;
    m_finished = std::move(finished);
    // The card reads the action before the payload is moved from on the next line.
    m_card = new TileDragCard(m_window, actionOf(payload));
    m_payload = std::move(payload);
    m_card->show();
    m_card->raise();
    qApp->installEventFilter(this);
    // Places the card and enters a target already under the pointer, without waiting for the first
    // mouse move.
    moveTo(globalPosition);
    return true;
}

void TileDragController::cancel()
{
    if (m_payload)
        finish(false);
}

// Entries are tried in the order they were added, so the first match wins where targets overlap.
QWidget *TileDragController::targetAt(QPoint globalPosition) const
{
    for (const Entry &entry : m_targets) {
        QWidget *widget = entry.widget;
        if (!widget || !widget->isVisible() || widget->window() != m_window)
            continue;
        // The visible region leaves out what a scroll area clips away.
        if (widget->visibleRegion().contains(widget->mapFromGlobal(globalPosition)))
            return widget;
    }
    return nullptr;
}

// Needs a running drag, as it reads m_payload. The old target hears its leave before the new one
// its enter, and a target that stays the same hears nothing.
void TileDragController::setHover(QWidget *target)
{
    if (target == m_hover)
        return;
    // A copy, so the handlers' argument stays valid even if one of them ends the drag.
    const TileDragPayload payload = *m_payload;
    if (QWidget *old = m_hover) {
        m_hover = nullptr;
        for (const Entry &entry : m_targets)
            if (entry.widget == old)
                entry.target->tileDragHover(payload, false);
    }
    m_hover = target;
    if (target)
        for (const Entry &entry : m_targets)
            if (entry.widget == target)
                entry.target->tileDragHover(payload, true);
}

void TileDragController::moveTo(QPoint globalPosition)
{
    if (!m_payload)
        return;
    // Subtracting the shadow lines up the panel, not the card's outer edge, with the grab point.
    // With the pointer at (300, 200) in the window and a grab offset of (20, 10), the card goes to
    // (274, 184) and its panel starts at (280, 190).
    if (m_card && m_window)
        m_card->move(m_window->mapFromGlobal(globalPosition) - m_grabOffset - QPoint(kShadow, kShadow));
    setHover(targetAt(globalPosition));
}

void TileDragController::dropAt(QPoint globalPosition)
{
    if (!m_payload)
        return;
    // Brings the hover up to date with the release point, which may differ from the last move.
    moveTo(globalPosition);
    QWidget *target = m_hover;
    bool dropped = false;
    if (target) {
        for (const Entry &entry : m_targets) {
            if (entry.widget != target || !entry.target->canAcceptTileDrop(*m_payload))
                continue;
            const TileDragPayload payload = *m_payload;
            // The target gets its leave call before the drop, so it can clear its highlight first.
            // A target that refuses the payload gets that call from finish() instead.
            setHover(nullptr);
            entry.target->tileDropped(payload);
            dropped = true;
            break;
        }
    }
    finish(dropped);
}

void TileDragController::finish(bool dropped)
{
    qApp->removeEventFilter(this);
    if (m_payload)
        setHover(nullptr);
    m_payload.reset();
    if (m_card)
        m_card->deleteLater();
    m_card = nullptr;
    // Emptied before the call, so the callback cannot run a second time.
    auto finished = std::exchange(m_finished, {});
    if (finished && m_source)
        finished(dropped);
    m_source = nullptr;
}

bool TileDragController::eventFilter(QObject *watched, QEvent *event)
{
    // At the widget, not at its window: the window still ends its own mouse grab on release.
    if (!m_payload || !watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        moveTo(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease:
        dropAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    // Further presses are swallowed so that they start nothing else during the drag.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress:
        // Other keys pass through to the focused widget.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace bruneld
