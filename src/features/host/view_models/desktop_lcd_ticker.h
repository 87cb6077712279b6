#pragma once

// What the LCD ticker tile of the host's decks scrolls and how: the text stored in the action
// (the host fetches nothing for it), its speed and direction, and the marquee's cycle.

#include "domain/action_definition.h"

#include <QString>

#include <chrono>

namespace bruneld {

inline const QString defaultLcdSeparator = QStringLiteral("   \u2022   ");

struct DesktopLcdTicker
{
    QString text;              // what scrolls, line breaks and "||" turned into the separator
    QString separator;         // also between the copies of the text
    double speed = 32;         // logical px per second, 18..90
    bool scrollsRight = false; // only for "scrollDirection" exactly "right"

    bool operator==(const DesktopLcdTicker &) const = default;
};

// "market" shows "marketItems", any other source "text"; when that is empty, the label.
QString desktopLcdDisplayText(const ActionDefinition &action);
DesktopLcdTicker desktopLcdTicker(const ActionDefinition &action);

// One cycle moves the row by one segment (text and separator) of that width, at the speed, but
// takes no less than 4 s.
std::chrono::milliseconds tickerMarqueeCycle(double segmentWidth, double speed);

// The row's horizontal shift at cycle progress t (0 <= t < 1).
double tickerMarqueeShift(double segmentWidth, double t, bool scrollsRight);

// Copies of the segment laid side by side so the row always covers the width while it moves.
int tickerMarqueeCopies(double availableWidth, double segmentWidth);

} // namespace bruneld
