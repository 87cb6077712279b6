/*
 * Derives what a deck tile shows, where its parts sit and what its gestures send, from the preview
 * and the pixel size alone. The tile's role is asked before its paths or links where both matter,
 * so a timer or scraping tile keeps its own content even with an image set. The layout functions
 * floor widths and heights at zero, so a tiny tile gives an empty rectangle and not a negative
 * one. Nothing is remembered between calls.
 */
#include "features/mobile/view_models/action_card_model.h"

#include "domain/json_values.h"
#include "features/mobile/view_models/deck_packing.h"
#include "features/mobile/view_models/deck_tile_role.h"
#include "features/mobile/view_models/phone_accent.h"
#include "shared/payloads/timer_runtime_payload.h"
#include "shared/scraping/icon_site_url.h"

#include <algorithm>

namespace bruneld {

bool isFinishedTimer(const ActionButtonPreview &preview)
{
    // The payload alone is not enough: a tile with another role never counts as a finished timer.
    return deckTileRole(preview) == DeckTileRole::timer && timerIsFinishedPayload(preview.payload);
}

QColor actionCardAccent(const ActionButtonPreview &preview)
{
    // The finished red passes through the harmoniser just like the preview's own colour.
    return phone::harmonizeAccent(QColor::fromRgba(isFinishedTimer(preview) ? finishedTimerAccent : preview.color));
}

double mobileIconBorderRadius(MobileControllerIconShape shape)
{
    return shape == MobileControllerIconShape::circle ? 1000 : 8;
}

ActionCardContent actionCardContent(const ActionButtonPreview &preview)
{
    const DeckTileRole role = deckTileRole(preview);
    if (role == DeckTileRole::timer)
        return ActionCardContent::timer;
    if (role == DeckTileRole::scraping)
        return ActionCardContent::scraping;
    // An animation path wins over an image path, and a present but empty path counts as absent.
    if (preview.rivePath && !preview.rivePath->empty())
        return ActionCardContent::animation;
    if (preview.imagePath && !preview.imagePath->empty())
        return ActionCardContent::image;
    return ActionCardContent::icon;
}

TimerFaceSize timerFaceSize(QSizeF box)
{
    // One short side is enough: 200 x 57 is compact, 90 x 100 is small and 92 x 84 is regular.
    if (box.height() < 58 || box.width() < 72)
        return TimerFaceSize::compact;
    if (box.height() < 84 || box.width() < 92)
        return TimerFaceSize::small;
    return TimerFaceSize::regular;
}

QString timerStatusText(const AppStrings &strings, const Json &payload)
{
    // Finished is tested before running, so a payload that met both tests would read as finished.
    if (timerIsFinishedPayload(payload)) {
        if (timerAwaitsTapResetPayload(payload))
            return strings.t(QStringLiteral("Tap to reset"), QStringLiteral("タップで戻す"));
        return strings.t(QStringLiteral("Finished"), QStringLiteral("完了"));
    }
    if (timerIsRunningPayload(payload))
        return strings.t(QStringLiteral("Counting down"), QStringLiteral("カウントダウン中"));
    return strings.t(QStringLiteral("Ready"), QStringLiteral("待機中"));
}

QString timerFaceTime(const Json &payload)
{
    return QString::fromStdString(formatTimerDisplay(timerRemainingSeconds(payload, timerDurationSeconds(payload))));
}

SyncedImageLayout syncedImageLayout(const ActionButtonPreview &preview, const std::string &path, QSizeF tile)
{
    const bool large = previewRowSpan(preview) >= 4 && previewColumnSpan(preview) >= 4;
    SyncedImageLayout layout;
    if (large) {
        layout.fit = ImageFit::cover;
        layout.box = QRectF(QPointF(0, 0), tile);
        return layout;
    }
    const bool remote = path.starts_with("data:image/") || path.starts_with("http");
    layout.fit = remote ? ImageFit::contain : ImageFit::cover;
    // The strip kept for the label is 22% of the height, at most 24 px: a 100 x 100 tile keeps 22,
    // so its box is 88 x 72 at (6, 6).
    const double bottom = std::min(tile.height() * 0.22, 24.0);
    layout.box = QRectF(6, 6, std::max(0.0, tile.width() - 12), std::max(0.0, tile.height() - 6 - bottom));
    return layout;
}

bool shouldTintActionImage(const std::string &path, const Json &payload)
{
    const std::string mode = readText(payload, "imageTintMode", Trim::yes, "");
    if (mode == "accent")
        return true;
    if (mode == "original")
        return false;
    return isIcooonUrl(path);
}

QRectF actionCardIconBox(QSizeF tile)
{
    const QRectF room(0, 0, std::max(0.0, tile.width()), std::max(0.0, tile.height() - 24));
    // The 48-px floor is for ordinary cells; in a cell too small for it (a 60-px portrait row)
    // the icon shrinks to the room above the label instead of being cut by the tile's edge.
    const double wanted = std::clamp(std::max(36.0, std::min(tile.width(), tile.height() - 24)) * 0.72, 48.0, 136.0);
    // A 100 x 60 tile has 36 px above its label, so the wanted 48 px shrinks to 36.
    const double side = std::min({wanted, room.width(), room.height()});
    return QRectF(room.center().x() - side / 2, room.center().y() - side / 2, side, side);
}

// Tries the wanted number of label lines, then one fewer each time, and returns the first layout
// that fits. Zero lines skips the fit checks, so the search ends there at the latest.
ActionCardFace actionCardFace(QSizeF tile, int wantedLines, double lineHeight, double minimumRoom)
{
    const double width = std::max(0.0, tile.width());
    const double height = std::max(0.0, tile.height());
    // Ordinary cells keep 10 px under the label; a landscape row of 30 px cannot spare them.
    const double margin = height >= 72 ? 10 : 3;
    // A cell of a five-column deck on a small phone cannot spare 10 px on each side of its label.
    const double labelSide = width >= 60 ? 10 : 4;
    ActionCardFace face;
    for (int lines = std::clamp(wantedLines, 0, 2); lines >= 0; --lines) {
        const double labelHeight = lines * lineHeight;
        const double labelTop = height - margin - labelHeight;
        // Without a label the icon gets the whole height, margin included.
        const double room = lines > 0 ? labelTop - 2 : height;
        // With 16-px lines and a minimum room of 18, a 100 x 50 tile has a margin of 3: two lines
        // leave 50 - 3 - 32 - 2 = 13, too little, and one line leaves 29, which fits.
        if (lines > 0 && (room < minimumRoom || labelTop < 0 || width < 24))
            continue;
        face.labelLines = lines;
        face.room = QRectF(0, 0, width, std::max(0.0, room));
        if (lines > 0)
            face.label = QRectF(labelSide, labelTop, std::max(0.0, width - 2 * labelSide), labelHeight);
        const double wanted = std::clamp(std::max(36.0, std::min(width, room)) * 0.72, 48.0, 136.0);
        // The icon also keeps 4 px of the room free: in a room of 29 px the wanted 48 becomes 25.
        const double side = std::max(0.0, std::min({wanted, width - 4, room - 4}));
        face.icon = QRectF(width / 2 - side / 2, std::max(0.0, room / 2 - side / 2), side, side);
        return face;
    }
    return face;
}

std::optional<HapticStep> hapticStepFor(HapticPattern pattern)
{
    switch (pattern) {
    case HapticPattern::none:
        return std::nullopt;
    case HapticPattern::press:
        return HapticStep{.kind = HapticStep::Kind::vibrate, .durationMs = 15, .amplitude = 255};
    case HapticPattern::pull:
        // One intensity for each timing, so the two lists must stay the same length.
        return HapticStep{
            .kind = HapticStep::Kind::pattern, .timings = {0, 30, 50, 60, 80}, .intensities = {0, 64, 128, 192, 255}};
    case HapticPattern::pinch:
        return HapticStep{.kind = HapticStep::Kind::pattern, .timings = {0, 10, 40, 10}};
    case HapticPattern::heavy:
        return HapticStep{.kind = HapticStep::Kind::vibrate, .durationMs = 100, .amplitude = 255};
    }
    return std::nullopt;
}

PrimaryAction primaryActionFor(const ActionButtonPreview &preview)
{
    switch (deckTileRole(preview)) {
    case DeckTileRole::navigation:
        return {PrimaryAction::Kind::send, preview.id};
    case DeckTileRole::pageIndicator:
        return {};
    case DeckTileRole::keyLogic: {
        // A key-logic tile sends the action its payload names, not its own id; without one the tap
        // does nothing.
        const std::string target = readText(preview.payload, "tapActionId", Trim::yes, "");
        if (target.empty())
            return {};
        return {PrimaryAction::Kind::send, target};
    }
    case DeckTileRole::card:
    case DeckTileRole::timer:
    case DeckTileRole::scraping:
    case DeckTileRole::lcdTicker:
    case DeckTileRole::volumeKnob:
        return {PrimaryAction::Kind::tapCallback, preview.id};
    }
    // A role not listed above is treated like an ordinary card.
    return {PrimaryAction::Kind::tapCallback, preview.id};
}

std::string longPressTarget(const ActionButtonPreview &preview)
{
    const std::string link = linkOf(preview.onLongPressActionId);
    if (!link.empty())
        return link;
    return deckTileRole(preview) == DeckTileRole::keyLogic ? std::string() : preview.id;
}

bool waitsForDoubleTap(const ActionButtonPreview &preview)
{
    // An empty link counts as none, so it does not hold the single tap back.
    return !linkOf(preview.onDoubleTapActionId).empty();
}

std::string linkOf(const std::optional<std::string> &link)
{
    // Absent and empty become the same value, which lets callers test with empty() alone. Nothing
    // is trimmed, so a link of spaces still counts as a link.
    return link.value_or(std::string());
}

} // namespace bruneld
