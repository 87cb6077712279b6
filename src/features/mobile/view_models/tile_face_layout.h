#pragma once

// Where a deck tile's control (dial, pad, knob, icon, time, screen) and its texts go for a cell
// size, as pure functions, so that every kind stays legible in every cell the deck can give it.
// A cell too small for all of it first loses the caption, then the label's second line, then
// the label, and only then does the control shrink below its smallest legible side; nothing
// ever lies over the control or leaves the cell. A wide, short cell (a landscape row) puts the
// texts beside the control instead, where that keeps more of them.

#include <QRectF>
#include <QSizeF>

namespace bruneld {

struct TileFaceParts
{
    QSizeF control;            // its natural size; it is scaled as a whole, never stretched
    double minimumControl = 0; // the shortest side it keeps while texts are shown
    int labelLines = 0;        // the label's wanted lines, at most two
    double lineHeight = 0;
    double captionHeight = 0; // 0: no caption
    double labelGap = 14;     // between the control and the label
    double captionGap = 4;    // between the label and the caption
    double inset = 6;         // kept clear at the cell's edges
    double textInset = 12;    // the texts' side margins
    enum class Placement { centred, labelAtBottom } placement = Placement::centred;
    bool captionAboveLabel = false; // the timer's status sits between its time and its label
    bool mayGoSideBySide = true;
    // Drawn over the tile by someone else (the deck's span badge): nothing of the face goes under.
    QRectF keepClear{};
};

struct TileFace
{
    QRectF control;
    double scale = 1; // the control's size over its natural size
    QRectF label;     // empty with no line
    int labelLines = 0;
    QRectF caption; // empty when dropped
    bool sideBySide = false;
};

TileFace tileFaceLayout(QSizeF cell, const TileFaceParts &parts);

// The side below which a stick, wheel or knob is no longer a target for a finger: such a control
// keeps it as long as its cell has room, dropping its texts first.
inline constexpr double kMinimumGestureControl = 44;

// Each gesture tile's parts for its cell, from its texts' line heights (caption 0: none).
TileFaceParts stickFaceParts(QSizeF cell, int labelLines, double lineHeight, double captionHeight);
TileFaceParts wheelFaceParts(QSizeF cell, int labelLines, double lineHeight);
TileFaceParts volumeKnobFaceParts(int labelLines, double lineHeight, double captionHeight);
TileFaceParts trackpadFaceParts(QSizeF cell, int labelLines, double lineHeight, double statusHeight);
// The timer's time (its natural size at its font) with the status line under it and the label
// at the bottom, in the tile's box.
TileFaceParts timerFaceParts(QSizeF box, QSizeF time, double statusHeight, int labelLines, double lineHeight);

// The scraping face inside the room its tile leaves above the label: the refresh pill at the
// top right, the status line at the bottom and the value or card between them. A short room
// drops the status line, then the pill, before the content shrinks below its minimum.
struct ScrapingFaceLayout
{
    QRectF pill; // empty when dropped
    QRectF status;
    QRectF content;
};
inline constexpr double kScrapingMinimumContent = 14;
ScrapingFaceLayout scrapingFaceLayout(QSizeF room, QSizeF pill, double statusHeight);

// The ticker: its screen above its one-line label, the scrolling text inside the screen clear of
// the deck's span badge (badge empty when the tile spans one cell).
struct TickerFaceLayout
{
    QRectF screen;
    QRectF text; // where the marquee scrolls
    QRectF label;
};
inline constexpr double kTickerMinimumText = 12;
TickerFaceLayout tickerFaceLayout(QSizeF cell, double labelHeight, double textHeight, const QRectF &badge);

} // namespace bruneld
