/*
 * Feeds touch and mouse input to a trackpad state machine and carries out the commands it returns:
 * events for the host, triggers, delayed right clicks and status texts. The card also records
 * whether the host was last told of a pressed button or a running scroll, so that releaseHeld can
 * end just those when the gesture breaks off through hiding, loss of focus, a changed preview or
 * destruction. Each status text starts a pulse and a timer that returns the tile to its resting
 * text. Painting goes through a cached picture keyed by what is visible.
 */
#include "features/mobile/presentation/deck/trackpad_card.h"

#include "app/app_strings.h"
#include "domain/epoch_time.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/mobile/presentation/deck/gesture_tile.h"
#include "features/mobile/presentation/deck/span_badge.h"
#include "features/mobile/view_models/controller_notice.h"
#include "platform/phone/phone_services.h"
#include "shared/gestures/key_logic_trigger_target.h"
#include "shared/payloads/key_logic_payload.h"
#include "shared/runtime/log.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QTouchEvent>

#include <array>
#include <cmath>
#include <exception>
#include <numbers>

namespace bruneld {

namespace {

constexpr MaterialIcon trackpadIcon{0xf453, "touch_app_outlined", "touch_app", MaterialIconStyle::outlined};

constexpr std::chrono::milliseconds pulseDuration{460};

QFont trackpadLabelFont()
{
    return pixelFont(13, QFont::Bold);
}

QFont trackpadStatusFont()
{
    QFont font = pixelFont(10, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    return font;
}

// Qt's timestamp is in milliseconds: 1500 becomes 1,500,000 microseconds. Touch and mouse both
// pass through here, so the recogniser sees one time scale.
MagicTrackpadStateMachine::Time eventTime(const QInputEvent *event)
{
    return std::chrono::microseconds(std::int64_t(event->timestamp()) * 1000);
}

// Having no reading counts as not connected.
bool isConnected(const AppStateScope &scope)
{
    const MobileReading *mobile = scope.mobileReading();
    return mobile && mobile->status() == ConnectionStatus::connected;
}

// A missing key and a value that is no string both give an empty text, which matches none of the
// types compared below.
std::string bodyText(const Json &body, const char *key)
{
    const auto found = body.find(key);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

KeyLogicTrackpadCard::KeyLogicTrackpadCard(const DeckTileContext &context, QWidget *parent)
    : DeckTileView(parent)
    , m_context(context)
    , m_pulse(context.scope.timers(), [this] { update(); })
{
    // Without this attribute Qt sends the widget no touch events, only mouse events made from
    // them.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Made from the still empty preview, because resizeEvent and releaseHeld use m_trackpad
    // without a check and can run before setPreview.
    m_trackpad = createTrackpadStateMachine();
    m_connected = isConnected(context.scope);
    connect(&context.scope, &AppStateScope::refresh, this, [this] {
        // The scope refreshes for other reasons too; only a change of connection alters this
        // tile's text.
        if (const bool connected = isConnected(m_context.scope); connected != m_connected) {
            m_connected = connected;
            update();
        }
    });
}

QString KeyLogicTrackpadCard::status() const
{
    // A passing status wins over the resting text until its timer clears it.
    if (!m_status.isEmpty())
        return m_status;
    const AppStrings strings = AppStrings::of(m_context.scope);
    return m_connected ? strings.t(QStringLiteral("READY"), QStringLiteral("準備完了")) : notConnectedText(strings);
}

KeyLogicTrackpadCard::~KeyLogicTrackpadCard()
{
    // Otherwise the host could be left with a button held or a scroll running after the tile is
    // gone.
    releaseHeld();
}

std::unique_ptr<MagicTrackpadStateMachine> KeyLogicTrackpadCard::createTrackpadStateMachine() const
{
    auto trackpad = std::make_unique<MagicTrackpadStateMachine>(keyLogicTrackpadTapToClick(m_preview.payload),
                                                                keyLogicTrackpadClickPressure(m_preview.payload));
    // A replacement gets no resize event of its own, so the last known size is handed over here.
    trackpad->setSurfaceSize(m_surfaceSize);
    return trackpad;
}

void KeyLogicTrackpadCard::setPreview(const ActionButtonPreview &preview)
{
    // The flag lets the first preview through even when it equals a default one, so accent and
    // accessible name are set.
    if (m_hasPreview && preview == m_preview)
        return;
    // The phone renders a fresh payload for every refresh (timer syncs included): only a change
    // of what the recogniser was made with replaces it, so a gesture survives the rest.
    const bool recogniserChanged = !m_hasPreview
                                   || keyLogicTrackpadTapToClick(preview.payload) != m_trackpad->tapToClick()
                                   || keyLogicTrackpadClickPressure(preview.payload) != m_trackpad->clickPressure();
    const bool turnsDisabled = m_hasPreview && !m_preview.disabled && preview.disabled;
    // Has to run before the recogniser is replaced, since the old one knows the gesture in
    // progress. Turning disabled counts too: sendHostEvent drops everything from then on, so the
    // finger's later release would not reach the host.
    if (m_hasPreview && (recogniserChanged || turnsDisabled))
        releaseHeld();
    m_hasPreview = true;
    m_preview = preview;
    m_accent = gestureTileAccent(m_preview);
    setAccessibleName(QString::fromStdString(m_preview.label));
    if (recogniserChanged)
        m_trackpad = createTrackpadStateMachine();
    update();
}

double KeyLogicTrackpadCard::pulse() const
{
    if (!m_pulse.isRunning())
        return 0;
    // A half sine rises and falls within one run: 0 gives 0, 0.5 gives the peak of 1, and 1 gives
    // 0 again.
    return std::sin(std::numbers::pi * std::clamp(m_pulse.value(), 0.0, 1.0));
}

void KeyLogicTrackpadCard::resizeEvent(QResizeEvent *event)
{
    DeckTileView::resizeEvent(event);
    m_surfaceSize = QSizeF(std::max(0, width()), std::max(0, height()));
    m_trackpad->setSurfaceSize(m_surfaceSize);
}

// --- Input ---

bool KeyLogicTrackpadCard::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        try {
            // An exception must not travel through Qt's event dispatch, so a failing touch is
            // logged and dropped.
            handleTouch(static_cast<QTouchEvent *>(event));
        } catch (const std::exception &error) {
            logLine("Mobile", std::string("Trackpad touch dropped: ") + error.what());
        }
        // Accepted even after a failure: a touch begin that is refused would bring no further
        // updates for that touch.
        event->accept();
        return true;
    case QEvent::UngrabMouse:
        // With the grab lost, no mouse release will follow. After an ordinary release m_mouseDown
        // is already false and this does nothing.
        if (m_mouseDown)
            releaseHeld();
        break;
    default:
        break;
    }
    return DeckTileView::event(event);
}

void KeyLogicTrackpadCard::handleTouch(QTouchEvent *event)
{
    const Time time = eventTime(event);
    // Kept for releaseHeld, which has no event to take a time from.
    m_lastEventTime = time;
    if (event->type() == QEvent::TouchCancel) {
        // Cancels the pointers recorded here, not the event's points. The exchange empties the set
        // before any command runs, so none is cancelled twice.
        for (int pointer : std::exchange(m_touchPointers, {}))
            handleTrackpadCommands(m_trackpad->pointerCancel(pointer, time));
        return;
    }
    // Qt normalises pressure to 0..1; without the capability it reports 1, which must never
    // count as a force press.
    const bool hasPressure =
        event->device() && event->device()->capabilities().testFlag(QInputDevice::Capability::Pressure);
    for (const QEventPoint &point : event->points()) {
        // Maps Qt's range to 0..4: a reading of 0.5 becomes 2 of 4. Without the capability it is a
        // constant 1 of 1.
        const double pressure = hasPressure ? point.pressure() * 4 : 1;
        const double maxPressure = hasPressure ? 4 : 1;
        switch (point.state()) {
        case QEventPoint::Pressed:
            m_touchPointers.insert(point.id());
            m_trackpad->setSurfaceSize(m_surfaceSize);
            handleTrackpadCommands(m_trackpad->pointerDown(point.id(), point.position(), time, pressure, maxPressure));
            break;
        case QEventPoint::Updated:
            handleTrackpadCommands(m_trackpad->pointerMove(point.id(), point.position(), time, pressure, maxPressure));
            break;
        case QEventPoint::Released:
            m_touchPointers.erase(point.id());
            handleTrackpadCommands(m_trackpad->pointerUp(point.id(), point.position(), time));
            break;
        default:
            break;
        }
    }
}

void KeyLogicTrackpadCard::mousePressEvent(QMouseEvent *event)
{
    // Touches come as touch events; the mouse events Qt makes of them would count twice.
    if (event->source() == Qt::MouseEventSynthesizedByQt || event->button() != Qt::LeftButton || m_mouseDown) {
        event->ignore();
        return;
    }
    event->accept();
    // Set until the left button's release; a further press is ignored meanwhile, so there is one
    // mouse pointer at a time.
    m_mouseDown = true;
    m_lastEventTime = eventTime(event);
    m_trackpad->setSurfaceSize(m_surfaceSize);
    // The mouse is pointer 0 with a pressure of 1 of 1, the same as a touch device that reports no
    // pressure.
    handleTrackpadCommands(m_trackpad->pointerDown(0, event->position(), m_lastEventTime, 1, 1));
}

void KeyLogicTrackpadCard::mouseMoveEvent(QMouseEvent *event)
{
    if (event->source() == Qt::MouseEventSynthesizedByQt || !m_mouseDown) {
        event->ignore();
        return;
    }
    event->accept();
    m_lastEventTime = eventTime(event);
    handleTrackpadCommands(m_trackpad->pointerMove(0, event->position(), m_lastEventTime, 1, 1));
}

void KeyLogicTrackpadCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->source() == Qt::MouseEventSynthesizedByQt || event->button() != Qt::LeftButton || !m_mouseDown) {
        event->ignore();
        return;
    }
    event->accept();
    m_mouseDown = false;
    m_lastEventTime = eventTime(event);
    handleTrackpadCommands(m_trackpad->pointerUp(0, event->position(), m_lastEventTime));
}

void KeyLogicTrackpadCard::hideEvent(QHideEvent *event)
{
    DeckTileView::hideEvent(event);
    releaseHeld();
    // Keeps a right click that is still waiting from going out after the tile has disappeared.
    cancelPendingSecondaryClick();
    m_pulse.setPaused(true);
}

void KeyLogicTrackpadCard::changeEvent(QEvent *event)
{
    DeckTileView::changeEvent(event);
    // A window that loses activation may not see the end of the gesture, so it is ended here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        releaseHeld();
}

// Cancels the recogniser's gesture and passes on only the endings the host is waiting for. If
// cancelAll returns both a button event and a scroll_end while only m_hostButtonDown is set, just
// the button event is sent. Safe to call with nothing held, as no event then passes the test.
void KeyLogicTrackpadCard::releaseHeld()
{
    const MagicTrackpadCommands commands = m_trackpad->cancelAll(m_lastEventTime);
    m_touchPointers.clear();
    m_mouseDown = false;
    MobileActionControl *mobile = m_context.scope.mobileActions();
    for (const MagicTrackpadCommand &command : commands) {
        // Triggers, taps and status texts from a cancelled gesture are dropped: breaking off must
        // not run an action.
        if (command.kind != MagicTrackpadCommandKind::hostEvent)
            continue;
        // Sent even when the action has turned disabled: only what the host holds is let go.
        const std::string type = bodyText(command.payload, "type");
        const bool release = (type == "button" && m_hostButtonDown) || (type == "scroll_end" && m_hostScrolling);
        if (!release)
            continue;
        // Cleared before sending, so a second event of the same type in this list is skipped.
        if (type == "button")
            m_hostButtonDown = false;
        else
            m_hostScrolling = false;
        if (mobile)
            mobile->sendTrackpadEvent(command.payload);
    }
    m_hostButtonDown = false;
    m_hostScrolling = false;
}

// --- Commands ---

void KeyLogicTrackpadCard::handleTrackpadCommands(const MagicTrackpadCommands &commands)
{
    for (const MagicTrackpadCommand &command : commands) {
        switch (command.kind) {
        case MagicTrackpadCommandKind::hostEvent:
            sendHostEvent(command.payload, command.label);
            break;
        case MagicTrackpadCommandKind::trigger: {
            if (!command.triggerId)
                break;
            // A two-finger tap waits before it counts as a right click. A smartZoom arriving in
            // that time takes its place; without this the host would get both.
            if (*command.triggerId == "smartZoom")
                cancelPendingSecondaryClick();
            // With no label given, the id itself is shown in capitals: "smartZoom" becomes
            // "SMARTZOOM".
            const QString label = command.label ? QString::fromStdString(*command.label)
                                                : QString::fromStdString(*command.triggerId).toUpper();
            sendTrigger(*command.triggerId, label);
            break;
        }
        case MagicTrackpadCommandKind::twoFingerTap:
            handleTwoFingerTap(command.label);
            break;
        case MagicTrackpadCommandKind::status:
            if (command.label)
                setStatus(QString::fromStdString(*command.label));
            break;
        }
    }
}

// Sends one event and notes what the host now holds. The flags change only past the disabled
// check, so they don't record events that were dropped for that reason.
void KeyLogicTrackpadCard::sendHostEvent(const Json &body, const std::optional<std::string> &label)
{
    if (m_preview.disabled)
        return;
    const std::string type = bodyText(body, "type");
    // Any button action other than "down" counts as let go.
    if (type == "button")
        m_hostButtonDown = bodyText(body, "action") == "down";
    else if (type == "scroll")
        m_hostScrolling = true;
    else if (type == "scroll_end")
        m_hostScrolling = false;
    if (MobileActionControl *mobile = m_context.scope.mobileActions())
        mobile->sendTrackpadEvent(body);
    // Moves and scrolls come in streams; showing them would restart the pulse and the status timer
    // at each event.
    if (label && type != "move" && type != "scroll")
        setStatus(QString::fromStdString(*label));
}

// Tries three routes in turn: an action assigned to this trigger in the payload, then a gesture
// event for the host if the payload is a magic trackpad's, and otherwise just the label on the
// tile. Only the first two give a haptic click.
void KeyLogicTrackpadCard::sendTrigger(const std::string &trigger, const QString &label)
{
    if (m_preview.disabled)
        return;
    Haptics *haptics = phoneHaptics(m_context.scope);
    if (!keyLogicActionIdForTrigger(m_preview.payload, trigger).empty()) {
        if (haptics)
            haptics->selectionClick();
        dispatchKeyLogicTrigger(m_context.scope, m_preview, trigger);
        setStatus(label);
        return;
    }
    if (isMagicTrackpadPayload(m_preview.payload)) {
        const Json body{
            {"type", "gesture"}, {"trigger", trigger}, {"timestamp", toEpochMs(m_context.scope.timers().now())}};
        // This also shows the label, so setStatus is not called again here.
        sendHostEvent(body, label.toStdString());
        if (haptics)
            haptics->selectionClick();
        return;
    }
    setStatus(label);
}

void KeyLogicTrackpadCard::handleTwoFingerTap(const std::optional<std::string> &label)
{
    // A second tap within the delay restarts the wait, so two quick taps end in one right click.
    cancelPendingSecondaryClick();
    // The text appears at once, although the click goes out only after secondaryClickDelay.
    setStatus(label ? QString::fromStdString(*label) : QStringLiteral("RIGHT CLICK"));
    m_pendingSecondaryClickTimer = m_context.scope.timers().singleShot(secondaryClickDelay, [this] {
        m_pendingSecondaryClickTimer.reset();
        // The preview is read when the timer fires: if the tile has turned disabled by then,
        // sendTrigger does nothing.
        sendTrigger("secondaryClick", QStringLiteral("RIGHT CLICK"));
    });
}

void KeyLogicTrackpadCard::cancelPendingSecondaryClick()
{
    m_pendingSecondaryClickTimer.reset();
}

void KeyLogicTrackpadCard::setStatus(const QString &text)
{
    m_status = text;
    // A hidden tile doesn't animate. This also lifts the pause set by hideEvent once the tile is
    // visible again.
    m_pulse.setPaused(!isVisible());
    m_pulse.jumpTo(0);
    m_pulse.animateTo(1, pulseDuration);
    // Replaces the timer of the previous status, so each text gets its full statusHold.
    m_statusResetTimer = m_context.scope.timers().singleShot(statusHold, [this] {
        m_status.clear();
        update();
    });
    update();
}

// --- Drawing ---

void KeyLogicTrackpadCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Read once, so that the cache key and the picture drawn for it agree.
    const double p = pulse();
    // A finger moving on the pad changes nothing drawn: the tile is one blit then.
    m_picture.draw(painter, QRectF(rect()),
                   PictureKey{m_accent.rgba(), p, m_preview.label, status(), m_preview.disabled},
                   [&](QPainter &picture) { paintTile(picture, p); });
}

TileFace KeyLogicTrackpadCard::face() const
{
    const QSizeF cell(size());
    const QFont labelFont = trackpadLabelFont();
    // Counts the label's lines, at most two, at the width left by 16 px on each side; the layout
    // needs the count to place the block.
    const int lines =
        int(wrappedLines(QString::fromStdString(m_preview.label), labelFont, cell.width() - 32, 2).size());
    TileFaceParts parts =
        trackpadFaceParts(cell, lines, QFontMetricsF(labelFont).height(), QFontMetricsF(trackpadStatusFont()).height());
    parts.keepClear = SpanBadge::areaOver(m_preview);
    return tileFaceLayout(cell, parts);
}

void KeyLogicTrackpadCard::paintTile(QPainter &painter, double p) const
{
    const QRectF inner = paintClippedGestureTileFrame(painter, QRectF(rect()),
                                                      {.accent = m_accent,
                                                       .radius = 24,
                                                       .borderOpacity = 0.32 + 0.4 * p,
                                                       .shadowOpacity = 0.12 + 0.25 * p,
                                                       .shadowBlur = 12 + 16 * p,
                                                       .pulse = p});
    paintSurface(painter, inner, p);
    // Ends the frame's clip before the icon and texts are drawn.
    painter.restore();

    // Icon, label and status word, centred as one block.
    const TileFace layout = face();
    paintMaterialIcon(painter, layout.control, trackpadIcon, withAlpha(Qt::white, 0.86));
    GestureTexts texts = gestureTexts(QString::fromStdString(m_preview.label), status());
    texts.labelFont = trackpadLabelFont();
    texts.captionFont = trackpadStatusFont();
    texts.captionOpacity = 0.78 + 0.2 * p;
    paintGestureTexts(painter, layout, texts);
    if (m_preview.disabled)
        painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void KeyLogicTrackpadCard::paintSurface(QPainter &painter, const QRectF &rect, double pulse) const
{
    const QPointF c = rect.center();
    QRadialGradient glow(c, std::max(rect.width(), rect.height()) * 0.6);
    glow.setColorAt(0, withAlpha(m_accent, 0.10 + 0.14 * pulse));
    glow.setColorAt(1, withAlpha(m_accent, 0));
    painter.fillRect(rect, glow);

    // The pad is centred and takes 94% of the width and 78% of the height: an area of 200 by 100
    // holds a pad of 188 by 78.
    const QRectF pad(c.x() - rect.width() * 0.47, c.y() - rect.height() * 0.39, rect.width() * 0.94,
                     rect.height() * 0.78);
    // Follows the shorter side, so a long flat tile keeps small corners: a pad of 188 by 78 gets
    // 5.85.
    const double corner = 0.075 * std::min(pad.width(), pad.height());
    QLinearGradient fill(pad.topLeft(), pad.bottomLeft());
    fill.setColorAt(0, withAlpha(Qt::white, 0.07));
    fill.setColorAt(1, withAlpha(Qt::white, 0.02));
    painter.setBrush(fill);
    painter.setPen(QPen(withAlpha(m_accent, 0.36 + 0.34 * pulse), 1.6));
    painter.drawRoundedRect(pad, corner, corner);

    painter.setPen(QPen(withAlpha(Qt::white, 0.06), 1));
    // Three lines make four columns, and the two below make three rows. They stop 14 and 16 px
    // short of the pad's edges.
    for (int column = 1; column <= 3; ++column) {
        const double x = pad.left() + pad.width() * column / 4;
        painter.drawLine(QPointF(x, pad.top() + 14), QPointF(x, pad.bottom() - 14));
    }
    for (int row = 1; row <= 2; ++row) {
        const double yLine = pad.top() + pad.height() * row / 3;
        painter.drawLine(QPointF(pad.left() + 16, yLine), QPointF(pad.right() - 16, yLine));
    }

    // Offsets from the centre as fractions of the pad. As y grows downwards, the negative values
    // lie above it: in a pad of 200 by 100 the first dot sits 40 left of the centre and 8 above.
    static constexpr std::array<std::pair<double, double>, 4> dots = {std::pair{-0.2, -0.08}, std::pair{-0.06, -0.1},
                                                                      std::pair{0.08, -0.08}, std::pair{0.22, -0.06}};
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(m_accent, 0.42 + 0.4 * pulse));
    // Grows from 2.6 at rest to 4 at the pulse's peak, in step with the brighter colour.
    const double radius = 2.6 + 1.4 * pulse;
    for (const auto &[across, up] : dots)
        painter.drawEllipse(QPointF(c.x() + across * pad.width(), c.y() + up * pad.height()), radius, radius);
}

} // namespace bruneld
