#pragma once

// What the phone's action tile shows and sends, as pure functions of its preview.

#include "app/app_strings.h"
#include "domain/haptic_pattern.h"
#include "shared/payloads/dashboard_records.h"
#include "state/settings/ui_settings_enums.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <string>
#include <vector>

namespace bruneld {

inline constexpr QRgb finishedTimerAccent = 0xFFD75A44;
inline constexpr QRgb finishedTimerBox = 0xFF2A1115;

bool isFinishedTimer(const ActionButtonPreview &preview);
// The tile's accent, harmonised; a finished timer's is red.
QColor actionCardAccent(const ActionButtonPreview &preview);

double mobileIconBorderRadius(MobileControllerIconShape shape);

enum class ActionCardContent { timer, scraping, animation, image, icon };
ActionCardContent actionCardContent(const ActionButtonPreview &preview);

enum class TimerFaceSize { compact, small, regular };
TimerFaceSize timerFaceSize(QSizeF contentBox);
// "Tap to reset", "Finished", "Counting down" or "Ready".
QString timerStatusText(const AppStrings &strings, const Json &payload);
QString timerFaceTime(const Json &payload);

enum class ImageFit { cover, contain };
struct SyncedImageLayout
{
    ImageFit fit = ImageFit::contain;
    QRectF box; // inside the tile
};
// Tiles of at least 4 x 4 cells are filled edge to edge and cropped; others keep margins clear
// of the label, and only local files are cropped.
SyncedImageLayout syncedImageLayout(const ActionButtonPreview &preview, const std::string &path, QSizeF tile);

// "imageTintMode" "accent" or "original"; otherwise tinted when the image comes from the icon site.
bool shouldTintActionImage(const std::string &path, const Json &payload);

// The icon's square, centred above the label's room.
QRectF actionCardIconBox(QSizeF tile);

// Where an icon tile's icon and label go in its box, never over each other nor out of the box:
// the label keeps the lines it needs (at most two) while the icon keeps at least its minimum;
// in a smaller cell it loses its second line, then itself, and the icon shrinks to what is left.
struct ActionCardFace
{
    QRectF icon;
    QRectF label; // empty with no line
    int labelLines = 0;
    QRectF room; // above the label: where a face view (a scraped value) goes
};
inline constexpr double kMinimumFaceIcon = 18;
// A scraped value needs its own line and the face's margins above the label.
inline constexpr double kMinimumScrapingRoom = 24;
ActionCardFace actionCardFace(QSizeF tile, int wantedLines, double lineHeight, double minimumRoom = kMinimumFaceIcon);

struct HapticStep
{
    enum class Kind { vibrate, pattern } kind = Kind::vibrate;
    int durationMs = 0;
    int amplitude = 255;
    std::vector<int> timings{};
    std::vector<int> intensities{};
};
// Nothing for none.
std::optional<HapticStep> hapticStepFor(HapticPattern pattern);

// What a confirmed tap does.
struct PrimaryAction
{
    enum class Kind { nothing, send, tapCallback } kind = Kind::nothing;
    std::string actionId{}; // for send
};
PrimaryAction primaryActionFor(const ActionButtonPreview &preview);

// The long press's action: the link, else the tile itself ("" for key-logic tiles).
std::string longPressTarget(const ActionButtonPreview &preview);

// Whether a tap waits out the double-tap interval before it counts: only while a double tap has
// somewhere to go.
bool waitsForDoubleTap(const ActionButtonPreview &preview);

// The link as the host wrote it; "" when absent.
std::string linkOf(const std::optional<std::string> &link);

} // namespace bruneld
