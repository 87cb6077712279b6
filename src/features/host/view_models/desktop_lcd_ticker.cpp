/*
 * Reads an LCD action's payload into text, speed and direction, and computes the marquee's cycle,
 * shift and number of copies. Those three must be given the same segment width: after a shift of
 * one segment each copy stands where its neighbour stood, so the cycle restarts without a jump.
 */
#include "features/host/view_models/desktop_lcd_ticker.h"

#include "domain/json_values.h"

#include <algorithm>
#include <cmath>

namespace bruneld {

namespace {

constexpr double defaultSpeed = 32;
constexpr double minSpeed = 18;
constexpr double maxSpeed = 90;
constexpr std::chrono::milliseconds minCycle{4000};

QString separatorOf(const Json &payload)
{
    const std::optional<std::string> separator = readText(payload, "separator", Trim::no);
    return separator ? QString::fromStdString(*separator) : defaultLcdSeparator;
}

} // namespace

QString desktopLcdDisplayText(const ActionDefinition &action)
{
    const Json &payload = action.payload;
    const std::string source = readText(payload, "source", Trim::no, "custom");
    const std::string candidate = readText(payload, source == "market" ? "marketItems" : "text", Trim::yes, "");
    // The label is returned as it is, without the separator replacements below.
    if (candidate.empty())
        return QString::fromStdString(action.label);
    const QString separator = separatorOf(payload);
    QString text = QString::fromStdString(candidate);
    text.replace(u'\n', separator);
    text.replace(QStringLiteral("||"), separator);
    return text;
}

DesktopLcdTicker desktopLcdTicker(const ActionDefinition &action)
{
    const Json &payload = action.payload;
    DesktopLcdTicker ticker;
    ticker.text = desktopLcdDisplayText(action);
    ticker.separator = separatorOf(payload);
    std::optional<double> speed;
    if (const std::optional<std::string> text = readText(payload, "scrollSpeed", Trim::no))
        speed = parseDecimalNumber(*text);
    // A missing or unreadable speed becomes 32, while a readable one is only limited: "200" gives
    // 90 and "5" gives 18.
    ticker.speed = std::clamp(speed.value_or(defaultSpeed), minSpeed, maxSpeed);
    ticker.scrollsRight = readText(payload, "scrollDirection", Trim::no, "left") == "right";
    return ticker;
}

std::chrono::milliseconds tickerMarqueeCycle(double segmentWidth, double speed)
{
    if (!(segmentWidth > 0) || !std::isfinite(segmentWidth) || !(speed > 0))
        return minCycle;
    // 640 px at 32 px per second take 20000 ms; 64 px would take 2000 ms and are raised to 4000.
    const auto cycle = std::chrono::milliseconds(std::llround(segmentWidth / speed * 1000));
    return std::max(minCycle, cycle);
}

double tickerMarqueeShift(double segmentWidth, double t, bool scrollsRight)
{
    // Both directions stay between minus one segment and 0, so the row never leaves a gap at its
    // left edge.
    return scrollsRight ? -segmentWidth * (1 - t) : -segmentWidth * t;
}

int tickerMarqueeCopies(double availableWidth, double segmentWidth)
{
    if (!(segmentWidth > 0) || !std::isfinite(availableWidth) || availableWidth <= 0)
        return 1;
    // A segment a sliver wide would make copies without end; the width is at most a screen.
    return int(std::min(4096.0, std::ceil(availableWidth / segmentWidth))) + 1;
}

} // namespace bruneld
