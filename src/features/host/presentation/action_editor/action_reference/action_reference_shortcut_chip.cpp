/*
 * Draws one action as a rounded chip and turns the mouse into a drag or a double-click callback. A
 * press stores its point, a move far enough from it starts the drag, and a release before that
 * just clears the press. startDrag waits in m_startDrag until the drag ends, and the chip may get
 * new inputs or be deleted in the meantime. applyLook derives the text, tint and tooltip from
 * m_action, so it has to run after each change of it.
 */
#include "features/host/presentation/action_editor/action_reference/action_reference_shortcut_chip.h"

#include "app/app_theme.h"
#include "domain/json_values.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_drag.h"
#include "features/host/presentation/tiles/tile_icon_view.h"
#include "features/host/presentation/tiles/tile_look.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace bruneld {

namespace {

constexpr int maxLabelWidth = 200;

} // namespace

ActionReferenceShortcutChip::StartDrag ActionReferenceShortcutChip::defaultStartDrag()
{
    return [](QWidget *source, QMimeData *data, const QPixmap &image, QPoint hotSpot) {
        // The drag takes ownership of the data, and Qt deletes the drag itself once it is over.
        // exec runs an event loop, so other handlers run before it returns.
        auto *drag = new QDrag(source);
        drag->setMimeData(data);
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot);
        drag->exec(Qt::CopyAction);
    };
}

ActionReferenceShortcutChip::ActionReferenceShortcutChip(const ActionDefinition &action,
                                                         std::function<void(const ActionDefinition &)> onDoubleTap,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_action(action)
    , m_onDoubleTap(std::move(onDoubleTap))
    , m_startDrag(defaultStartDrag())
    , m_icon(new TileIconView(action, accentColor(action.accentValue), 14, this))
    , m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("actionReferenceChip"));
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 12, 6);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignVCenter);
    layout->addWidget(m_label, 0, Qt::AlignVCenter);
    QFont font(AppTheme::fontFamily);
    font.setPixelSize(11);
    font.setBold(true);
    m_label->setFont(font);
    // Lets the mouse through to the chip, so a press on the text can start a drag too.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    applyLook();
}

void ActionReferenceShortcutChip::setInputs(const ActionDefinition &action,
                                            std::function<void(const ActionDefinition &)> onDoubleTap)
{
    // Replaced even when the action is the same: two std::function objects cannot be compared, and
    // the old one may hold outdated captures.
    m_onDoubleTap = std::move(onDoubleTap);
    if (action == m_action)
        return;
    m_action = action;
    m_icon->setAction(action);
    applyLook();
}

namespace {

// What the action holds, in a few characters: two chips of one template ("Hotkey", "Hotkey") are
// told apart by their keys, commands or addresses.
QString heldText(const ActionDefinition &action)
{
    // The order is a priority: the first key with any text wins, so a payload with both "command"
    // and "path" shows the command.
    for (const char *key : {"sequence", "value", "keys", "command", "path", "url", "text", "operation", "mode"}) {
        const std::string text = readText(action.payload, key, Trim::yes, "");
        if (text.empty())
            continue;
        // A path by its last part.
        const QString held = QString::fromStdString(text).simplified();
        // "C:\tools\run.exe" becomes "run.exe". A path that ends in a separator has an empty last
        // part, and applyLook then shows the label alone.
        return std::string_view(key) == "path" ? held.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1) : held;
    }
    return {};
}

} // namespace

void ActionReferenceShortcutChip::applyLook()
{
    const QColor accent = accentColor(m_action.accentValue);
    m_icon->setColor(accent);
    QString label = QString::fromStdString(m_action.label);
    // The label "Copy" with the held text "Ctrl+C" reads "Copy · Ctrl+C". Held text equal to the
    // label is left out, so nothing shows twice.
    if (const QString held = heldText(m_action); !held.isEmpty() && held != label)
        label += QStringLiteral(" · ") + held;
    // A long label is cut so one chip never outgrows the panel.
    m_label->setText(m_label->fontMetrics().elidedText(label, Qt::ElideRight, maxLabelWidth));
    m_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(accent.name(QColor::HexArgb)));
    // The accessible name and the tooltip get the uncut text.
    setAccessibleName(label);
    setToolTip(label);
    update();
}

void ActionReferenceShortcutChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(m_action.accentValue);
    QColor fill = accent;
    fill.setAlphaF(0.10);
    QColor border = accent;
    border.setAlphaF(0.25);
    // Half a pixel of inset keeps the 1-pixel border inside the widget; a radius of half the
    // height rounds the ends fully.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

void ActionReferenceShortcutChip::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void ActionReferenceShortcutChip::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed || m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    // The two axes are added: with a start distance of 10, a move of 6 across and 4 down is
    // enough.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // The release that ends a drag goes to the drag and not to this widget, so the press is
    // cleared here.
    m_pressed = false;
    startDrag(m_pressPoint);
}

void ActionReferenceShortcutChip::mouseReleaseEvent(QMouseEvent *event)
{
    // A single tap does nothing.
    event->accept();
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
}

// Qt sends this in place of the second press, so m_pressed stays false and moving during the
// second click starts no drag.
void ActionReferenceShortcutChip::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_onDoubleTap)
        m_onDoubleTap(m_action);
}

void ActionReferenceShortcutChip::setDragging(bool dragging)
{
    m_dragging = dragging;
    if (dragging) {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0.45);
        setGraphicsEffect(effect);
    } else {
        // The widget owns its effect, so setting null also deletes it.
        setGraphicsEffect(nullptr);
        setCursor(Qt::OpenHandCursor);
    }
}

void ActionReferenceShortcutChip::startDrag(QPoint grab)
{
    // The image under the pointer: the chip as it looks now, nearly opaque.
    const QPixmap chip = this->grab();
    QPixmap image(chip.size());
    // Keeps the picture's size on a scaled screen: 200 by 56 pixels at a ratio of 2 count as 100
    // by 28.
    image.setDevicePixelRatio(chip.devicePixelRatio());
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setOpacity(0.96);
        painter.drawPixmap(0, 0, chip);
    }
    // The chip may be rebuilt by a drop while the drag runs; the action is copied first.
    const ActionDefinition action = m_action;
    // Copied as well, because deleting the chip would destroy m_startDrag while it is still
    // running.
    const StartDrag run = m_startDrag;
    QPointer<ActionReferenceShortcutChip> self(this);
    setDragging(true);
    run(this, actionReferenceMimeData(action), image, grab);
    // Null when the chip was deleted during the drag; there is no fade left to undo then.
    if (self)
        self->setDragging(false);
}

} // namespace bruneld
