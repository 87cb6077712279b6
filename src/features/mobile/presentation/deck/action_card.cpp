/*
 * Draws one deck tile and turns pointer input on it into action ids. setPreview is the way in for
 * data: it derives the accent, asks for the image and creates or removes the child view that some
 * contents need. paintEvent keeps the finished tile as a picture and redraws it only when its key
 * changes, while the press scale and the disabled look are applied on top. A press starts the
 * long-press timer, a move may turn it into a drag, and the release sorts what is left into swipe,
 * tap or double tap. Links and direct sends go through send(), which holds back disabled tiles.
 */
#include "features/mobile/presentation/deck/action_card.h"

#include "app/app_strings.h"
#include "app/app_theme.h"
#include "app/paint_helpers.h"
#include "features/common/painters/material_icon_painter.h"
#include "features/common/painters/wrapped_lines.h"
#include "features/mobile/presentation/deck/profile_switch.h"
#include "features/mobile/presentation/tiles/rive_file_preview.h"
#include "features/mobile/presentation/tiles/scraping_tile_content.h"
#include "features/mobile/view_models/action_card_model.h"
#include "features/mobile/view_models/deck_swipe.h"
#include "features/mobile/view_models/deck_tile_role.h"
#include "features/mobile/view_models/tile_face_layout.h"
#include "platform/phone/phone_services.h"
#include "shared/media/material_icons.h"
#include "shared/runtime/timer_source.h"
#include "state/app_state_scope.h"
#include "state/mobile_views.h"
#include "state/settings/ui_settings_state.h"

#include <QCache>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include <algorithm>
#include <chrono>

namespace bruneld {

namespace {

// Upper limit for the icon drawn in place of an image that failed; a small tile gets less.
constexpr double fallbackIconSide = 72;
// The scale only transforms the finished picture when it is painted, whereas the slower decoration
// is part of that picture and has it redrawn at each new step.
constexpr std::chrono::milliseconds pressScaleDuration{140};
constexpr std::chrono::milliseconds pressDecorationDuration{220};
// 220 ms at 16 ms a frame.
constexpr int decorationSteps = 14;

} // namespace

// Both animations only ask for a repaint; paintEvent reads their current values itself.
ActionCard::ActionCard(const DeckTileContext &context, QWidget *parent)
    : DeckTileView(parent)
    , m_context(context)
    , m_pressScale(context.scope.timers(), [this] { update(); })
    , m_pressDecoration(context.scope.timers(), [this] { update(); })
{
    // The area around the rounded box stays partly transparent, so what lies behind the tile must
    // be painted first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

ActionCard::~ActionCard() = default;

// Takes over a new state of the tile. An equal preview is ignored, except the first one, which has
// to be set up even if it equals the default value.
void ActionCard::setPreview(const ActionButtonPreview &preview)
{
    if (m_hasPreview && preview == m_preview)
        return;
    m_hasPreview = true;
    // The payload counts as an image change too, because it decides whether the image is tinted.
    const bool imageChanged = preview.imagePath != m_preview.imagePath || preview.payload != m_preview.payload;
    m_preview = preview;
    // Stands for the whole preview in the render key, so a change of label, icon or payload
    // redraws the tile without comparing them again at each paint.
    ++m_previewVersion;
    m_accent = actionCardAccent(m_preview);
    setAccessibleName(QString::fromStdString(m_preview.label));
    if (m_preview.disabled) {
        m_tapCallback = nullptr;
    } else {
        // The id is captured by value. This callback does not pass through send(), so it is
        // cleared above for a disabled tile.
        m_tapCallback = [this, id = m_preview.id] {
            if (m_context.tapAction)
                m_context.tapAction(id);
        };
    }
    // Without this, refreshImage would find the same key with a result and return early, leaving
    // the old tint in place.
    if (imageChanged)
        m_image.reset();
    refreshImage();
    syncFaceViews();
    update();
}

// Keeps the child views in step with the content: a view is created when its content first
// appears, updated while it stays and deleted when the content changes.
void ActionCard::syncFaceViews()
{
    const ActionCardContent content = actionCardContent(m_preview);
    if (content == ActionCardContent::scraping) {
        if (!m_scrapingContent) {
            m_scrapingContent = new ScrapingTileContent(m_context.scope, m_context.images, this);
            // The view gets its geometry before it is shown, so it does not appear at a default
            // place first.
            placeFaceViews();
            m_scrapingContent->show();
        }
        m_scrapingContent->setInputs(m_preview, m_accent, m_scrapeRefreshTick);
    } else if (m_scrapingContent) {
        delete m_scrapingContent;
        // placeFaceViews and handleTap test this pointer, so it must not outlive the view.
        m_scrapingContent = nullptr;
    }
    if (content == ActionCardContent::animation) {
        // Needs a preview whose rivePath is set whenever its content is an animation.
        const QString path = QString::fromStdString(*m_preview.rivePath);
        if (!m_rivePreview) {
            m_rivePreview = new RiveFilePreview(path, this);
            placeFaceViews();
            m_rivePreview->show();
        }
        m_rivePreview->setPath(path);
    } else if (m_rivePreview) {
        delete m_rivePreview;
        m_rivePreview = nullptr;
    }
}

void ActionCard::placeFaceViews()
{
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    // The lowest part stays free for the label, which this tile draws; a small tile keeps only
    // the label's own line free, or the scraped value would have no room.
    if (m_scrapingContent)
        m_scrapingContent->setGeometry(labelFace(box).room.translated(box.topLeft()).toAlignedRect());
    // On a 100 x 100 tile the box is 94 x 94, which leaves the view 82 x 64 from (9, 9) and a
    // strip of 24 below it for the label.
    if (m_rivePreview)
        m_rivePreview->setGeometry(box.adjusted(6, 6, -6, -24).toAlignedRect());
}

// True only once a load has ended in failure; while the image is still on its way the tile shows
// no icon.
bool ActionCard::showsFallbackIcon() const
{
    return actionCardContent(m_preview) == ActionCardContent::image && m_image && m_image->failed;
}

const QImage &ActionCard::drawnImage() const
{
    return m_drawnImage;
}

// Measured on the whole widget, while paintImage lays out on the box 3 px further in. An image
// that fills a tile of 100 is thus asked for at 100 and centred in 94, losing 3 px on each side.
SyncedImageLayout ActionCard::imageLayout() const
{
    return syncedImageLayout(m_preview, m_preview.imagePath.value_or(std::string()), QSizeF(size()));
}

// The wanted image size depends on the tile's size, so a resize may start a new request.
void ActionCard::resizeEvent(QResizeEvent *event)
{
    DeckTileView::resizeEvent(event);
    refreshImage();
    placeFaceViews();
}

// Brings m_image and m_drawnImage in line with the path, size and fit wanted now. The result comes
// from the cache at once or later through the callback; until then nothing old is shown.
void ActionCard::refreshImage()
{
    if (actionCardContent(m_preview) != ActionCardContent::image || width() <= 0 || height() <= 0) {
        m_drawnImage = QImage();
        return;
    }
    const SyncedImageLayout layout = imageLayout();
    const double ratio = devicePixelRatioF();
    // The size is in device pixels, rounded up so the image is not short of a pixel: 72.5 at a
    // ratio of 1.5 gives 109.
    SyncedImageKey key{*m_preview.imagePath,
                       QSize(int(std::ceil(layout.box.width() * ratio)), int(std::ceil(layout.box.height() * ratio))),
                       layout.fit};
    // A failed result counts as a result too, so a broken image is not requested again at each
    // refresh.
    if (key == m_imageKey && m_image)
        return;
    m_imageKey = std::move(key);
    m_image = m_context.images.cached(m_imageKey);
    if (m_image) {
        refreshTint();
        return;
    }
    m_drawnImage = QImage();
    m_context.images.request(m_imageKey, this, [this, wanted = m_imageKey] {
        // The tile may have been resized or given another image since the request; an answer for
        // an older key is dropped.
        if (!(wanted == m_imageKey))
            return;
        m_image = m_context.images.cached(m_imageKey);
        refreshTint();
        update();
    });
}

// Builds the picture to draw from the cached result, tinted where the path and payload ask for it.
void ActionCard::refreshTint()
{
    if (!m_image || m_image->failed) {
        m_drawnImage = QImage();
        return;
    }
    // The copy shares its pixels until the painter writes to it; the cached image therefore stays
    // untinted for other tiles.
    m_drawnImage = m_image->image;
    if (shouldTintActionImage(m_imageKey.path, m_preview.payload)) {
        QPainter tint(&m_drawnImage);
        // SourceIn keeps the image's transparency and replaces its colours, so the shape comes out
        // in the accent colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(m_drawnImage.rect(), m_accent);
    }
    // Lets the pixels count as logical units: 216 pixels at a ratio of 3 are drawn 72 wide.
    m_drawnImage.setDevicePixelRatio(devicePixelRatioF());
}

// --- Gestures ---

void ActionCard::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored, which lets the event travel on to the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // A double click arrives as a second press without a release between: one press is enough.
    if (m_drag.isDown())
        return;
    m_drag.press(event->position(), event->timestamp());
    // Each press starts with a clean flag; otherwise an earlier long press would swallow the next
    // tap.
    m_longPressFired = false;
    setPressed(true);
    const auto hold = std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    m_longPressTimer = m_context.scope.timers().singleShot(hold, [this] { handleLongPress(); });
}

// Qt sends this event in place of the second press. Without forwarding, the second release would
// find no pointer down and the tap would be lost; double taps are told apart on release.
void ActionCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    mousePressEvent(event);
}

void ActionCard::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const std::optional<PointerDrag::Step> step = m_drag.move(event->position(), event->timestamp());
    if (!step)
        return;
    // Once the pointer drags, the touch can no longer be a long press or a tap, so the timer and
    // the pressed look go.
    if (step->started) {
        m_longPressTimer.reset();
        setPressed(false);
        if (m_drag.axis() == DragAxis::vertical)
            m_verticalDragDistance = 0;
    }
    // The first step counts too, as the sum was reset just before. Horizontal drags need no sum,
    // since they are judged by speed alone.
    if (m_drag.axis() == DragAxis::vertical)
        m_verticalDragDistance += step->delta;
}

// Decides what the finished touch was, in this order: a swipe, a long press that has already
// acted, a second tap, or a first or single tap.
void ActionCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drag.isDown()) {
        event->ignore();
        return;
    }
    event->accept();
    m_longPressTimer.reset();
    // Read before release() ends the drag.
    const std::optional<DragAxis> axis = m_drag.axis();
    const double velocity = m_drag.release(event->position(), event->timestamp());
    if (axis == DragAxis::vertical) {
        handleVerticalDragEnd(velocity);
        return;
    }
    if (axis == DragAxis::horizontal) {
        handleHorizontalDragEnd(velocity);
        return;
    }
    if (m_longPressFired)
        return;
    const bool waits = waitsForDoubleTap(m_preview);
    if (m_tapPending) {
        m_tapPending = false;
        // Stops the waiting first tap, which would otherwise still fire after the double tap.
        m_tapTimer.reset();
        if (waits) {
            handleDoubleTap();
            return;
        }
        // The link went away while the first tap waited: both taps count.
        handleTap();
    }
    // Without a double-tap link there is nothing to wait for: every tap is a press of its own.
    if (!waits) {
        handleTap();
        return;
    }
    // With a double-tap link a single tap acts only after this interval, and the tile keeps its
    // pressed look until then, because handleTap and handleDoubleTap are what release it.
    const auto interval = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    m_tapPending = true;
    m_tapTimer = m_context.scope.timers().singleShot(interval, [this] {
        m_tapPending = false;
        handleTap();
    });
}

// Runs a single tap. A scraping tile also raises its refresh tick, which reaches the view as a
// changed input, and then goes on to its haptics and primary action like other tiles.
void ActionCard::handleTap()
{
    setPressed(false);
    if (deckTileRole(m_preview) == DeckTileRole::scraping) {
        ++m_scrapeRefreshTick;
        if (m_scrapingContent)
            m_scrapingContent->setInputs(m_preview, m_accent, m_scrapeRefreshTick);
    }
    triggerHaptics(m_preview.hapticPattern);
    triggerPrimaryAction();
}

void ActionCard::handleDoubleTap()
{
    setPressed(false);
    // Without a link the gesture ends here, before the haptics.
    const std::string link = linkOf(m_preview.onDoubleTapActionId);
    if (link.empty())
        return;
    triggerHaptics(HapticPattern::pull);
    send(link);
}

void ActionCard::handleLongPress()
{
    // The timer may fire when the pointer is already up or dragging; neither is a long press.
    if (!m_drag.isDown() || m_drag.axis())
        return;
    // Set even when there is no target, so the release after a long hold does not count as a tap.
    m_longPressFired = true;
    setPressed(false);
    triggerHaptics(HapticPattern::heavy);
    const std::string target = longPressTarget(m_preview);
    if (!target.empty())
        send(target);
}

// A vertical swipe is judged by speed and distance together. The tile's own link comes first;
// without one the swipe changes the profile, if the settings allow it.
void ActionCard::handleVerticalDragEnd(double velocity)
{
    const double distance = m_verticalDragDistance;
    // Cleared before the early return, so a drag too weak to count leaves nothing behind for the
    // next one.
    m_verticalDragDistance = 0;
    const SwipeDirection direction = swipeDirection(velocity, distance);
    if (direction == SwipeDirection::none)
        return;
    // Screen y grows downwards, so a negative direction is a swipe up.
    const bool up = direction == SwipeDirection::negative;
    const std::string link = linkOf(up ? m_preview.onSwipeUpActionId : m_preview.onSwipeDownActionId);
    if (!link.empty()) {
        triggerHaptics(HapticPattern::pull);
        send(link);
        return;
    }
    const UiSettingsState *settings = m_context.scope.settings();
    // Up goes one profile forward, down one back. Without settings nothing is switched.
    if (settings && settings->mobileSwipeProfileSwitchEnabled())
        switchRelativeProfileWithToast(m_context.scope, m_context.hooks, up ? +1 : -1);
}

// Only the speed counts here: a slow horizontal drag does nothing however long it is, and there is
// no fallback without a link.
void ActionCard::handleHorizontalDragEnd(double velocity)
{
    const SwipeDirection direction = fastSwipeDirection(velocity);
    if (direction == SwipeDirection::none)
        return;
    const std::string link =
        linkOf(direction == SwipeDirection::negative ? m_preview.onSwipeLeftActionId : m_preview.onSwipeRightActionId);
    if (link.empty())
        return;
    triggerHaptics(HapticPattern::pull);
    send(link);
}

// primaryActionFor picks the kind; the tap callback is null on a disabled tile and is then
// skipped.
void ActionCard::triggerPrimaryAction()
{
    const PrimaryAction action = primaryActionFor(m_preview);
    switch (action.kind) {
    case PrimaryAction::Kind::nothing:
        return;
    case PrimaryAction::Kind::send:
        send(action.actionId);
        return;
    case PrimaryAction::Kind::tapCallback:
        if (m_tapCallback)
            m_tapCallback();
        return;
    }
}

// The common gate for links, long presses and direct sends: a disabled tile or an empty id sends
// nothing, and neither does a scope without mobile actions.
void ActionCard::send(const std::string &actionId)
{
    if (m_preview.disabled || actionId.empty())
        return;
    if (MobileActionControl *mobile = m_context.scope.mobileActions())
        mobile->executeAction(actionId);
}

// Silent when the phone has no haptics service or vibrator, or when the pattern has no step. A
// step is either one vibration or a sequence of timings with intensities.
void ActionCard::triggerHaptics(HapticPattern pattern)
{
    Haptics *haptics = m_context.scope.phoneServices().haptics;
    if (!haptics || !haptics->hasVibrator())
        return;
    const std::optional<HapticStep> step = hapticStepFor(pattern);
    if (!step)
        return;
    if (step->kind == HapticStep::Kind::vibrate)
        haptics->vibrate(std::chrono::milliseconds(step->durationMs), step->amplitude);
    else
        haptics->vibratePattern(step->timings, step->intensities);
}

void ActionCard::setPressed(bool pressed)
{
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    const double target = pressed ? 1.0 : 0.0;
    // A tile out of sight takes its end state at once, so it does not play a leftover animation
    // when it is shown again.
    if (!isVisible()) {
        m_pressScale.jumpTo(target);
        m_pressDecoration.jumpTo(target);
        update();
        return;
    }
    // A reversal mid-way takes only the part of the time that it has to go back.
    m_pressScale.runTowards(target, pressScaleDuration);
    m_pressDecoration.runTowards(target, pressDecorationDuration);
}

// The decoration in steps of one frame's worth of its animation, so a page of tiles caches a
// few pictures per size and colour instead of one per frame.
int ActionCard::decorationStep() const
{
    // Rounds the progress to one of the steps 0 to 14: 0.5 gives 7, and 0.03 still gives 0.
    return int(std::lround(m_pressDecoration.value() * decorationSteps));
}

// --- Painting ---

void ActionCard::paintEvent(QPaintEvent *)
{
    const double ratio = devicePixelRatioF();
    // Holds what changes the finished picture. The translated sample word stands for the language,
    // and the image's cache key for its pixels. The press scale and the disabled opacity are left
    // out because they are applied below without a redraw.
    const RenderKey key{size(),
                        ratio,
                        decorationStep(),
                        AppStrings::of(m_context.scope).t(QStringLiteral("en"), QStringLiteral("ja")),
                        iconShape(),
                        m_drawnImage.cacheKey(),
                        m_image && m_image->failed,
                        m_previewVersion};
    if (!(key == m_renderKey) || m_rendered.isNull()) {
        m_renderKey = key;
        m_rendered = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        m_rendered.setDevicePixelRatio(ratio);
        m_rendered.fill(Qt::transparent);
        QPainter content(&m_rendered);
        content.setRenderHint(QPainter::Antialiasing);
        content.setRenderHint(QPainter::SmoothPixmapTransform);
        renderTile(content);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_preview.disabled)
        painter.setOpacity(0.45);
    // A full press shrinks the tile to 96 %, so 100 px become 96. The translations around the
    // scale keep the centre in place.
    const double scale = 1.0 - 0.04 * m_pressScale.value();
    const QRectF full = QRectF(rect());
    painter.translate(full.center());
    painter.scale(scale, scale);
    painter.translate(-full.center());
    painter.drawImage(QPointF(0, 0), m_rendered);
}

void ActionCard::renderTile(QPainter &painter)
{
    const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
    // Drawn before the clip is set, because the shadow and glow reach past the box.
    paintBox(painter, box);
    // Nothing the content draws reaches past the box.
    painter.setClipRect(box);
    switch (actionCardContent(m_preview)) {
    case ActionCardContent::timer:
        paintTimerFace(painter, box);
        break;
    case ActionCardContent::image:
        paintImage(painter, box);
        break;
    case ActionCardContent::scraping:
    case ActionCardContent::animation:
        // Their face views draw over the box.
        break;
    case ActionCardContent::icon: {
        // The face layout counts from the box's own corner, so its rectangles are moved to where
        // the box lies.
        const QRectF icon = labelFace(box).icon.translated(box.topLeft());
        paintIcon(painter, icon, icon.width());
        break;
    }
    }
    // Comes last so the label stays readable over an image.
    paintLabel(painter, box);
}

// Divides the box between content and label. renderTile, placeFaceViews and paintLabel all take
// their rectangles from here, which keeps the icon or child view clear of the text.
ActionCardFace ActionCard::labelFace(const QRectF &box) const
{
    const QFont font = labelFont();
    // At most two lines, with 20 px taken off the width: a box of 94 wraps at 74. Only the number
    // of lines matters here; paintLabel wraps again for the width it is given.
    const QStringList lines = wrappedLines(QString::fromStdString(m_preview.label), font, box.width() - 20, 2);
    const double lineHeight = QFontMetricsF(font).height();
    switch (actionCardContent(m_preview)) {
    case ActionCardContent::timer: {
        const TimerFaceLayout timer = timerFaceLayout(box.size());
        return {.icon = timer.face.control,
                .label = timer.face.label,
                .labelLines = timer.face.labelLines,
                .room = timer.face.control};
    }
    case ActionCardContent::scraping:
        // Passes a minimum room for the scraped value, which the label has to respect on a small
        // tile.
        return actionCardFace(box.size(), int(lines.size()), lineHeight, kMinimumScrapingRoom);
    default:
        return actionCardFace(box.size(), int(lines.size()), lineHeight);
    }
}

// Picks the fonts by the size class of the box, measures the texts with them and lets
// tileFaceLayout place the parts. labelFace uses the same result, so the label and the time agree
// on their places.
ActionCard::TimerFaceLayout ActionCard::timerFaceLayout(QSizeF box) const
{
    const TimerFaceSize size = timerFaceSize(box);
    TimerFaceLayout layout;
    // Zero means that a compact face has no status line; its height is then passed on as 0.
    const int statusPx = size == TimerFaceSize::compact ? 0
                         : size == TimerFaceSize::small ? 8
                                                        : AppTheme::font(TextStyle::labelMedium).pixelSize();
    layout.timeFont = pixelFont(size == TimerFaceSize::compact ? 12
                                : size == TimerFaceSize::small ? 17
                                                               : AppTheme::font(TextStyle::headlineMedium).pixelSize(),
                                QFont::ExtraBold);
    // A font needs a pixel size of at least 1, even when the status is not shown.
    layout.statusFont = pixelFont(std::max(1, statusPx), QFont::Bold);
    const QFontMetricsF timeMetrics(layout.timeFont);
    const QSizeF time(timeMetrics.horizontalAdvance(timerFaceTime(m_preview.payload)) + 2, timeMetrics.height());
    const QFont font = labelFont();
    const int lines = int(wrappedLines(QString::fromStdString(m_preview.label), font, box.width() - 20, 2).size());
    layout.face =
        tileFaceLayout(box, timerFaceParts(box, time, statusPx ? QFontMetricsF(layout.statusFont).height() : 0, lines,
                                           QFontMetricsF(font).height()));
    return layout;
}

void ActionCard::paintBox(QPainter &painter, const QRectF &box)
{
    // Tiles of one size and colour share their decoration: a page of them draws it once.
    const int step = decorationStep();
    // Taken from the step and not from the running animation, so a cached decoration looks the
    // same whichever tile drew it.
    const double pressed = double(step) / decorationSteps;
    // Never more than half the shorter side: a box of 94 x 60 is rounded by at most 30.
    const double radius = std::min(mobileIconBorderRadius(iconShape()), std::min(box.width(), box.height()) / 2);
    const QColor base = isFinishedTimer(m_preview) ? QColor::fromRgba(finishedTimerBox) : QColor(0x16, 0x1A, 0x1D);
    const double ratio = painter.device()->devicePixelRatioF();
    // Names the inputs of drawDecoration; anything new that alters the drawing has to join the
    // key, or tiles would share a wrong picture.
    const QString key = QStringLiteral("deck-tile:%1x%2@%3:%4:%5:%6:%7")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(m_accent.rgba())
                            .arg(base.rgba())
                            .arg(step)
                            .arg(radius);
    // Kept across all tiles of the run; a few pages' worth of sizes and colours.
    static QCache<QString, QImage> decorations(16 * 1024 * 1024);
    QImage *decoration = decorations.object(key);
    if (!decoration) {
        auto image = std::make_unique<QImage>(size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image->setDevicePixelRatio(ratio);
        image->fill(Qt::transparent);
        QPainter draw(image.get());
        draw.setRenderHint(QPainter::Antialiasing);
        drawDecoration(draw, box, radius, base, pressed);
        draw.end();
        // The cost is the size in bytes, against a limit of 16 MiB: a picture of 300 x 300 pixels
        // costs 360000, so about 46 of them fit. It is read before release() hands the image over.
        const qsizetype cost = image->sizeInBytes();
        decoration = image.get();
        // insert() takes ownership and deletes the image at once when it refuses it, so the
        // pointer must not be used on that path.
        if (!decorations.insert(key, image.release(), cost)) {
            // Larger than the whole cache: drawn straight away instead.
            drawDecoration(painter, box, radius, base, pressed);
            return;
        }
    }
    painter.drawImage(QPointF(0, 0), *decoration);
}

// Paints from back to front: shadow, glow, box, accent bar, gloss and outline. With pressed at 0
// the tile is at rest, with 1 fully pressed.
void ActionCard::drawDecoration(QPainter &painter, const QRectF &box, double radius, const QColor &base, double pressed)
{
    // Each pressed value lies this far between its resting and its pressed form.
    const auto towards = [pressed](double rest, double down) { return rest + (down - rest) * pressed; };
    QPainterPath outline;
    outline.addRoundedRect(box, radius, radius);

    // Drop shadow, then the accent glow, then the box itself.
    painter.fillPath(outline.translated(0, 3), QColor(0, 0, 0, 90));
    // Three rings fade outwards: at rest they lie 1.1, 2.2 and 3.3 px outside the box with an
    // opacity of 0.09, 0.045 and 0.03.
    for (int ring = 3; ring >= 1; --ring) {
        const double spread = ring * towards(1.1, 1.6);
        QPainterPath glow;
        glow.addRoundedRect(box.adjusted(-spread, -spread, spread, spread), radius + spread, radius + spread);
        painter.setPen(QPen(withAlpha(m_accent, towards(0.09, 0.16) / ring), 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(glow);
    }
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, withAlpha(m_accent, towards(0.42, 0.55)).toRgb());
    fill.setColorAt(0.55, base);
    fill.setColorAt(1, base.darker(125));
    // The gradient starts translucent, so a solid coat goes under it; otherwise the shadow would
    // show through.
    painter.fillPath(outline, QColor(base));
    painter.fillPath(outline, fill);

    // The clip is for the bar and the gloss only. It is lifted before the outline is stroked,
    // since half of that pen lies outside the path.
    painter.save();
    painter.setClipPath(outline);
    const double barWidth = towards(5, 7);
    painter.fillRect(QRectF(box.left(), box.top(), barWidth, box.height()), withAlpha(m_accent, 0.85));
    QLinearGradient gloss(box.topLeft(), box.topLeft() + QPointF(box.width() * 0.6, box.height() * 0.6));
    gloss.setColorAt(0, QColor(255, 255, 255, 46));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(box, gloss);
    painter.restore();

    painter.setPen(QPen(withAlpha(m_accent, towards(0.52, 0.75)), towards(2.0, 2.6)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
}

// Draws the time and, where the layout left room for a caption, the status below it, cut with an
// ellipsis when it is too wide.
void ActionCard::paintTimerFace(QPainter &painter, const QRectF &box)
{
    const TimerFaceLayout layout = timerFaceLayout(box.size());
    const QRectF time = layout.face.control.translated(box.topLeft());
    if (time.width() <= 0 || time.height() <= 0)
        return;
    // The time scaled down, never up, to its room.
    painter.save();
    painter.translate(time.center());
    painter.scale(layout.face.scale, layout.face.scale);
    // The text is laid out at its natural size and shrunk by the painter: a room of 40 x 10 at
    // scale 0.5 gives a rectangle of 80 x 20. The lower limit avoids a division by zero.
    const QSizeF natural = time.size() / std::max(layout.face.scale, 1e-6);
    painter.setFont(layout.timeFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(QPointF(-natural.width() / 2, -natural.height() / 2), natural), Qt::AlignCenter,
                     timerFaceTime(m_preview.payload));
    painter.restore();
    if (layout.face.caption.isEmpty())
        return;
    const QRectF status = layout.face.caption.translated(box.topLeft());
    painter.setFont(layout.statusFont);
    painter.setPen(withAlpha(m_accent.lighter(135), 0.95));
    painter.drawText(status, Qt::AlignCenter,
                     QFontMetricsF(layout.statusFont)
                         .elidedText(timerStatusText(AppStrings::of(m_context.scope), m_preview.payload),
                                     Qt::ElideRight, status.width()));
}

void ActionCard::paintImage(QPainter &painter, const QRectF &box)
{
    if (m_image && m_image->failed) {
        const QRectF room = box.adjusted(0, 0, 0, -24);
        // In a box of 94 x 94 the strip of 24 for the label leaves 94 x 70, so the icon becomes 70
        // and not 72.
        const double side = std::min({fallbackIconSide, room.width(), room.height()});
        paintIcon(painter, QRectF(room.center().x() - side / 2, room.center().y() - side / 2, side, side), side);
        return;
    }
    // Still loading: the tile shows its box and label alone.
    if (m_drawnImage.isNull())
        return;
    const SyncedImageLayout layout = syncedImageLayout(m_preview, m_imageKey.path, box.size());
    const QRectF target = layout.box.translated(box.topLeft());
    const QSizeF drawn = m_drawnImage.deviceIndependentSize();
    // The image is centred at its own size and not stretched to the target, which keeps its pixels
    // sharp.
    const QRectF placed(target.center().x() - drawn.width() / 2, target.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    if (layout.box.size() == box.size()) {
        // Edge to edge: the tile's outline crops the corners.
        const double radius = std::min(mobileIconBorderRadius(iconShape()), std::min(box.width(), box.height()) / 2);
        QPainterPath outline;
        outline.addRoundedRect(box, radius, radius);
        QBrush texture(m_drawnImage);
        // A texture starts at the painter's origin, so it is moved to where the image belongs.
        texture.setTransform(QTransform::fromTranslate(placed.left(), placed.top()));
        painter.fillPath(outline, texture);
        return;
    }
    painter.drawImage(placed, m_drawnImage);
}

void ActionCard::paintIcon(QPainter &painter, const QRectF &box, double)
{
    if (box.width() < 1 || box.height() < 1)
        return;
    paintMaterialIcon(painter, box, materialIconForCodePoint(m_preview.icon), m_accent);
}

MobileControllerIconShape ActionCard::iconShape() const
{
    // Without settings the tiles take the circle shape.
    const UiSettingsState *settings = m_context.scope.settings();
    return settings ? settings->mobileControllerIconShape() : MobileControllerIconShape::circle;
}

// Measuring and painting both use this font; with two different ones the line count and the drawn
// lines would no longer match.
QFont ActionCard::labelFont()
{
    return pixelFont(10, QFont::Bold);
}

void ActionCard::paintLabel(QPainter &painter, const QRectF &box)
{
    if (m_preview.label.empty())
        return;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // As many lines as the cell has room for beside its face.
    const ActionCardFace face = labelFace(box);
    const double width = face.label.width();
    // The layout may leave the label no line at all, as it does when the face needs the room.
    if (face.labelLines <= 0 || width <= 0)
        return;
    const QStringList lines = wrappedLines(QString::fromStdString(m_preview.label), font, width, face.labelLines);
    const double lineHeight = metrics.height();
    double y = box.top() + face.label.top();
    painter.setFont(font);
    for (const QString &line : lines) {
        const QRectF row(box.left() + face.label.left(), y, width, lineHeight);
        // A dark copy one pixel lower goes first, so the white text stays legible on bright
        // images.
        painter.setPen(QColor(0, 0, 0, 170));
        painter.drawText(row.translated(0, 1), Qt::AlignHCenter | Qt::AlignVCenter, line);
        painter.setPen(Qt::white);
        painter.drawText(row, Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += lineHeight;
    }
}

} // namespace bruneld
