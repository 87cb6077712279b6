/*
 * Checks how an LCD ticker payload becomes display text, a speed and direction, and the figures
 * that drive a scrolling marquee. The first two tests wrap table rows of payloads in an action and
 * compare the result; the last passes plain numbers to the marquee functions and needs no action.
 */
#include "features/host/view_models/desktop_lcd_ticker.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

// The label "News" is what the rows expect back when the payload yields no text.
ActionDefinition ticker(Json payload)
{
    return {.id = "lcd", .label = "News", .kind = ActionKind::lcdTicker, .payload = std::move(payload)};
}

// A market source reads marketItems and not text, so an empty list falls back to the label even
// though text holds "set". Elsewhere "||" and a line break both split the text, and outer spaces
// are trimmed.
TEST(DesktopLcdTicker, TextComesFromTheSourceWithItsSeparator)
{
    const QString bullet = defaultLcdSeparator;
    const struct
    {
        const char *name;
        Json payload;
        QString text;
    } rows[] = {
        {"custom joined by ||", {{"source", "custom"}, {"text", "A||B"}}, "A" + bullet + "B"},
        {"custom on two lines", {{"source", "custom"}, {"text", "A\nB"}}, "A" + bullet + "B"},
        {"no source is custom", {{"text", "  Hello  "}}, "Hello"},
        {"own separator", {{"text", "A||B"}, {"separator", " | "}}, "A | B"},
        {"rss shows the text", {{"source", "rss"}, {"text", "Feed"}}, "Feed"},
        {"market items",
         {{"source", "market"}, {"marketItems", "AAPL\nMSFT"}, {"text", "x"}},
         "AAPL" + bullet + "MSFT"},
        {"market without items shows the label", {{"source", "market"}, {"marketItems", ""}, {"text", "set"}}, "News"},
        {"nothing shows the label", Json::object(), "News"},
        {"a number as text", {{"text", 42}}, "42"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(desktopLcdDisplayText(ticker(row.payload)), row.text) << row.name;
}

// Speeds are held between 18 and 90, so 200 gives 90 and 5 gives 18, while text that is no number
// gives the default 32. The direction is matched by exact case: "Right" still scrolls left.
TEST(DesktopLcdTicker, SpeedAndDirection)
{
    const struct
    {
        const char *name;
        Json payload;
        double speed;
        bool right;
    } rows[] = {
        {"defaults", Json::object(), 32, false},
        {"too fast", {{"scrollSpeed", 200}}, 90, false},
        {"too slow", {{"scrollSpeed", 5}}, 18, false},
        {"not a number", {{"scrollSpeed", "fast"}}, 32, false},
        {"numeric text", {{"scrollSpeed", "45.5"}}, 45.5, false},
        {"Right with a capital", {{"scrollDirection", "Right"}}, 32, false},
        {"right", {{"scrollDirection", "right"}}, 32, true},
    };
    for (const auto &row : rows) {
        const DesktopLcdTicker lcd = desktopLcdTicker(ticker(row.payload));
        EXPECT_DOUBLE_EQ(lcd.speed, row.speed) << row.name;
        EXPECT_EQ(lcd.scrollsRight, row.right) << row.name;
    }
}

TEST(DesktopLcdTicker, TheMarqueeMovesOneSegmentPerCycleOfAtLeastFourSeconds)
{
    // 50 / 32 is about 1.6 s, so the four second floor applies; 640 / 32 gives the full 20 s.
    EXPECT_EQ(tickerMarqueeCycle(50, 32), 4000ms);
    EXPECT_EQ(tickerMarqueeCycle(640, 32), 20000ms);
    EXPECT_EQ(tickerMarqueeCycle(900, 90), 10000ms);
    EXPECT_EQ(tickerMarqueeCycle(0, 32), 4000ms);
    EXPECT_DOUBLE_EQ(tickerMarqueeShift(100, 0.25, false), -25);
    // Moving right runs the same path backwards: -(1 - 0.25) * 100 = -75, starting from -100 at
    // phase 0.
    EXPECT_DOUBLE_EQ(tickerMarqueeShift(100, 0.25, true), -75);
    EXPECT_DOUBLE_EQ(tickerMarqueeShift(100, 0, true), -100);
    // One copy more than fills the width: 300 / 100 needs 3, plus 1; at 301 the rounding up makes
    // it 4 plus 1.
    EXPECT_EQ(tickerMarqueeCopies(300, 100), 4);
    EXPECT_EQ(tickerMarqueeCopies(301, 100), 5);
    EXPECT_EQ(tickerMarqueeCopies(300, 1000), 2);
    // A tiny segment would ask for a huge number of copies, so the count stops at 4096 plus the
    // extra one.
    EXPECT_EQ(tickerMarqueeCopies(300, 1e-9), 4097) << "bounded";
}

} // namespace
} // namespace bruneld
