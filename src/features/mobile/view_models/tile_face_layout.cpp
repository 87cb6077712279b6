/*
 * Places a tile's control, label and caption inside a cell, giving up text before the control gets
 * too small. The functions ending in FaceParts describe what a kind of tile asks for, and
 * tileFaceLayout turns that description into rectangles. It tries ever fewer texts, each time
 * stacked first and then side by side, and repeats the work in a smaller band when a covered strip
 * is in the way. Scraping and ticker tiles have layouts of their own, built on the same idea of
 * dropping the less important parts.
 */
#include "features/mobile/view_models/tile_face_layout.h"

#include "shared/gestures/key_logic_stick_drive.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace bruneld {

namespace {

// One combination of texts to try: how many label lines, and whether the caption is shown.
struct FaceTry
{
    int lines = 0;
    bool caption = false;
};

// The largest scale at which the control fits both ways, never above 1, so a control is shrunk but
// not enlarged: 58 x 58 in a room of 80 x 29 gives 0.5. No room or an empty control gives 0, which
// also avoids dividing by zero.
double controlScale(QSizeF natural, double width, double height)
{
    if (natural.width() <= 0 || natural.height() <= 0 || width <= 0 || height <= 0)
        return 0;
    return std::clamp(std::min(width / natural.width(), height / natural.height()), 0.0, 1.0);
}

double shortSide(QSizeF size)
{
    return std::min(size.width(), size.height());
}

// The finger-sized side a gesture control asks for in that cell, as far as the cell has it.
double gestureControlFloor(QSizeF cell)
{
    // A 40 x 90 cell has 32 to offer, so the result is 32 or kMinimumGestureControl, whichever is
    // less. Cells under 8 px offer 0.
    return std::min(kMinimumGestureControl, std::max(0.0, shortSide(cell) - 8));
}

// The stacked face: control above the texts. Nothing when the try does not fit.
std::optional<TileFace> stackedFace(QSizeF cell, const TileFaceParts &parts, FaceTry tried, bool last)
{
    const double w = cell.width();
    const double h = cell.height();
    // A small cell spends less on margins and gaps, so its label can stay.
    const double inset = std::min(parts.inset, std::max(3.0, 0.07 * h));
    // Below 100 px of width the side margins of the texts are held to 8, leaving more of each line
    // for words.
    const double textInset = w >= 100 ? parts.textInset : std::min(parts.textInset, 8.0);
    const double labelHeight = tried.lines * parts.lineHeight;
    const double captionHeight = tried.caption ? parts.captionHeight : 0;
    // The caption gap counts only between two texts. Two lines of 16, a gap of 2 and a caption of
    // 12 make 46; the caption alone makes 12.
    const double textHeight =
        labelHeight + (tried.caption ? (tried.lines > 0 ? parts.captionGap : 0) + captionHeight : 0);
    // Without texts there is no gap either, and the control gets the full height between the
    // insets.
    const double gap = textHeight > 0 ? std::min(parts.labelGap, std::max(3.0, 0.08 * h)) : 0;
    const double textWidth = w - 2 * textInset;
    if (textHeight > 0 && textWidth < 16)
        return std::nullopt;
    // Texts are served first and the control takes the height they leave. When they leave none,
    // the scale is 0 and the try fails unless it is the last.
    const double scale = controlScale(parts.control, w - 2 * inset, h - 2 * inset - textHeight - gap);
    const QSizeF control = parts.control * scale;
    // A control naturally smaller than the minimum is asked only for its own size, since scaling
    // cannot enlarge it.
    const double wanted = std::min(parts.minimumControl, shortSide(parts.control));
    if (!last && (scale <= 0 || shortSide(control) < wanted))
        return std::nullopt;

    TileFace face;
    face.scale = scale;
    face.labelLines = tried.lines;
    double controlTop = 0;
    double textTop = 0;
    // With the label at the bottom, the texts are pinned to the lower inset and the control is
    // centred in the space above, so its size does not move the label. Otherwise control and texts
    // are centred as one block: with h 100, control 40, gap 6 and text 14, the control starts at
    // 20 and the texts at 66.
    if (parts.placement == TileFaceParts::Placement::labelAtBottom) {
        textTop = h - inset - textHeight;
        const double room = textTop - gap - inset;
        controlTop = inset + std::max(0.0, room - control.height()) / 2;
    } else {
        const double block = control.height() + gap + textHeight;
        controlTop = std::max(inset, h / 2 - block / 2);
        textTop = controlTop + control.height() + gap;
    }
    face.control = QRectF(w / 2 - control.width() / 2, controlTop, control.width(), control.height());
    const QRectF label(textInset, 0, std::max(0.0, textWidth), labelHeight);
    const QRectF caption(textInset, 0, std::max(0.0, textWidth), captionHeight);
    // QRectF's bottom is exactly top plus height, unlike QRect's, so the label can be set from the
    // caption's bottom without a correction.
    if (tried.caption && parts.captionAboveLabel) {
        face.caption = caption.translated(0, textTop);
        if (tried.lines > 0)
            face.label = label.translated(0, face.caption.bottom() + parts.captionGap);
    } else {
        if (tried.lines > 0)
            face.label = label.translated(0, textTop);
        if (tried.caption)
            face.caption = caption.translated(0, textTop + labelHeight + (tried.lines > 0 ? parts.captionGap : 0));
    }
    return face;
}

// The control at the left, the texts beside it, for a wide and short cell.
std::optional<TileFace> sideBySideFace(QSizeF cell, const TileFaceParts &parts, FaceTry tried)
{
    // Texts and control each have the full height here, so a label that was too tall to stack may
    // still fit. A try without label lines is refused, since a caption alone does not justify this
    // form.
    const double w = cell.width();
    const double h = cell.height();
    // A landscape row's cell is only a little wider than tall: the texts still fit beside.
    if (!parts.mayGoSideBySide || tried.lines == 0 || w < 1.6 * h)
        return std::nullopt;
    // Clear of a gesture tile's rounded clip, 4 px inside its edge.
    const double inset = std::min(parts.inset, 5.0);
    const double labelHeight = tried.lines * parts.lineHeight;
    const double captionHeight = tried.caption ? parts.captionHeight : 0;
    const double textHeight = labelHeight + (tried.caption ? parts.captionGap + captionHeight : 0);
    if (textHeight > h - 2 * inset)
        return std::nullopt;
    // The control may take a third of the width, or more to reach its minimum, but then at most
    // half. With a minimum of 44, a 200 px cell allows 66.7, a 100 px cell 44 and an 80 px cell
    // 40.
    const double scale =
        controlScale(parts.control, std::max(w / 3, std::min(parts.minimumControl, w / 2)), h - 2 * inset);
    // The test below allows 0.01 of slack, because scaling to exactly the required side can come
    // out a rounding error short.
    const QSizeF control = parts.control * scale;
    // As large as its minimum asks, or as the row's height allows.
    if (shortSide(control) + 0.01
        < std::min({std::max(14.0, parts.minimumControl), shortSide(parts.control), h - 2 * inset}))
        return std::nullopt;
    // The inset + 2 is the control's left edge as set further down; the two must change together
    // or the gap to the texts shifts.
    const double textLeft = inset + 2 + control.width() + std::clamp(parts.labelGap, 8.0, 14.0);
    const double textWidth = w - textLeft - parts.textInset / 2;
    if (textWidth < 36)
        return std::nullopt;

    TileFace face;
    face.sideBySide = true;
    face.scale = scale;
    face.labelLines = tried.lines;
    face.control = QRectF(inset + 2, h / 2 - control.height() / 2, control.width(), control.height());
    // y is the top of the next text. It starts so that the texts are centred as a block, and a
    // caption placed above moves it down before the label is set.
    double y = h / 2 - textHeight / 2;
    const QRectF caption(textLeft, 0, textWidth, captionHeight);
    if (tried.caption && parts.captionAboveLabel) {
        face.caption = caption.translated(0, y);
        y += captionHeight + parts.captionGap;
    }
    face.label = QRectF(textLeft, y, textWidth, labelHeight);
    if (tried.caption && !parts.captionAboveLabel)
        face.caption = caption.translated(0, y + labelHeight + parts.captionGap);
    return face;
}

// Tries the fullest face first. Two label lines with a caption give the order: 2 with caption, 2,
// 1, 0. The caption is thus given up before any label line, and it is not tried again with fewer
// lines.
TileFace freeFaceLayout(QSizeF size, const TileFaceParts &parts)
{
    std::vector<FaceTry> tries;
    const int lines = std::clamp(parts.labelLines, 0, 2);
    if (parts.captionHeight > 0)
        tries.push_back({lines, true});
    for (int shown = lines; shown >= 0; --shown)
        tries.push_back({shown, false});
    for (std::size_t i = 0; i < tries.size(); ++i) {
        // The last try has no texts, so stackedFace skips its text width test and, with last set,
        // accepts even a scale of 0. A face is therefore found for every cell.
        const bool last = i + 1 == tries.size();
        if (std::optional<TileFace> face = stackedFace(size, parts, tries[i], last))
            return *face;
        if (std::optional<TileFace> face = sideBySideFace(size, parts, tries[i]))
            return *face;
    }
    return {};
}

// A missing text is an empty rectangle, which intersects nothing and so does not count as covered.
bool covers(const QRectF &area, const TileFace &face)
{
    return area.intersects(face.control) || area.intersects(face.label) || area.intersects(face.caption);
}

} // namespace

TileFace tileFaceLayout(QSizeF cell, const TileFaceParts &parts)
{
    // Negative sizes become 0 here, so the steps below need not expect them.
    const QSizeF size(std::max(0.0, cell.width()), std::max(0.0, cell.height()));
    TileFace face = freeFaceLayout(size, parts);
    // The full cell is laid out first, and the strip to keep clear matters only if it touches a
    // part of that face.
    if (parts.keepClear.isEmpty() || !covers(parts.keepClear, face))
        return face;
    // The face moves into the band below the covered strip, or beside it.
    const double top = parts.keepClear.bottom() + 2;
    const double left = parts.keepClear.right() + 2;
    const TileFace below = freeFaceLayout(QSizeF(size.width(), std::max(0.0, size.height() - top)), parts);
    const TileFace beside = freeFaceLayout(QSizeF(std::max(0.0, size.width() - left), size.height()), parts);
    // Label lines count before control size: one line with a control of 20 scores 1020 and beats a
    // bare control of 60. This order holds while controls stay under 1000 px.
    const auto kept = [](const TileFace &tried) { return tried.labelLines * 1000 + shortSide(tried.control.size()); };
    // On equal scores the band below wins.
    const bool useBelow = kept(below) >= kept(beside);
    face = useBelow ? below : beside;
    const QPointF shift = useBelow ? QPointF(0, top) : QPointF(left, 0);
    // Both bands were laid out from their own origin, so the chosen face is moved to where its
    // band lies in the cell. Empty parts stay untouched.
    for (QRectF *part : {&face.control, &face.label, &face.caption})
        if (!part->isEmpty())
            part->translate(shift);
    return face;
}

TileFaceParts stickFaceParts(QSizeF cell, int labelLines, double lineHeight, double captionHeight)
{
    // The pad is 3.35 times the stick's radius, and never smaller than a finger while the cell
    // has room for one.
    const double pad = std::max(3.35 * keyLogicPhoneStickRadius(cell), gestureControlFloor(cell));
    // The pad is the control's natural size and so its upper limit: the layout can shrink it to
    // make room for texts, down to the minimum while other tries remain.
    return {.control = QSizeF(pad, pad),
            .minimumControl = kMinimumGestureControl,
            .labelLines = labelLines,
            .lineHeight = lineHeight,
            .captionHeight = captionHeight};
}

TileFaceParts wheelFaceParts(QSizeF cell, int labelLines, double lineHeight)
{
    // The wheel takes 78 % of the cell's shorter side, 78 in a 100 x 120 cell, unless the gesture
    // floor asks for more.
    const double side = std::max(0.78 * std::min(cell.width(), cell.height()), gestureControlFloor(cell));
    return {.control = QSizeF(side, side),
            .minimumControl = kMinimumGestureControl,
            .labelLines = labelLines,
            .lineHeight = lineHeight,
            .textInset = 13};
}

TileFaceParts volumeKnobFaceParts(int labelLines, double lineHeight, double captionHeight)
{
    // The knob's natural size does not depend on the cell; fitting it into a small one is left to
    // the scaling in the layout.
    return {.control = QSizeF(58, 58),
            .minimumControl = kMinimumGestureControl,
            .labelLines = labelLines,
            .lineHeight = lineHeight,
            .captionHeight = captionHeight,
            .labelGap = 10,
            .textInset = 11};
}

TileFaceParts trackpadFaceParts(QSizeF cell, int labelLines, double lineHeight, double statusHeight)
{
    // The icon follows the cell's shorter side within limits: 100 gives 22, while 200 would give
    // 44 and is held at 40. Its minimum of 16 lies below the lower limit, so it can still shrink a
    // little to keep a text.
    const double icon = std::clamp(std::min(cell.width(), cell.height()) * 0.22, 18.0, 40.0);
    return {.control = QSizeF(icon, icon),
            .minimumControl = 16,
            .labelLines = labelLines,
            .lineHeight = lineHeight,
            .captionHeight = statusHeight,
            .labelGap = 6,
            .textInset = 16};
}

TileFaceParts timerFaceParts(QSizeF box, QSizeF time, double statusHeight, int labelLines, double lineHeight)
{
    // The label keeps the place an icon tile's label has.
    return {.control = time,
            .minimumControl = std::min(14.0, time.height()),
            .labelLines = labelLines,
            .lineHeight = lineHeight,
            .captionHeight = statusHeight,
            .labelGap = 2,
            .captionGap = 2,
            .inset = box.height() >= 72 ? 10.0 : 3.0,
            .textInset = 10,
            .placement = TileFaceParts::Placement::labelAtBottom,
            .captionAboveLabel = true};
}

// Gives the content what the pill above and the status below leave over, and drops the status
// first, then the pill, until the content has its minimum height.
ScrapingFaceLayout scrapingFaceLayout(QSizeF room, QSizeF pill, double statusHeight)
{
    const QRectF inner = QRectF(QPointF(0, 0), room).adjusted(8, 6, -8, -2);
    const bool hasPill = !pill.isEmpty();
    struct Try
    {
        bool pill;
        bool status;
    };
    // Without a pill the third entry equals the second, so the loop needs no special case for it.
    const Try tries[] = {{hasPill, true}, {hasPill, false}, {false, false}};
    ScrapingFaceLayout layout;
    for (const Try &tried : tries) {
        // Starts afresh on each turn, so a part given up in this try leaves no rectangle from the
        // one before.
        layout = {};
        QRectF content = inner;
        if (tried.pill) {
            layout.pill = QRectF(inner.right() - pill.width(), inner.top(), pill.width(), pill.height());
            // setTop moves only the upper edge, so the content shrinks and can even get a negative
            // height, which the test below turns down.
            content.setTop(layout.pill.bottom() + 4);
        }
        if (tried.status) {
            layout.status = QRectF(inner.left(), inner.bottom() - statusHeight, inner.width(), statusHeight);
            content.setBottom(layout.status.top() - 2);
        }
        layout.content = content;
        if (content.height() >= kScrapingMinimumContent && content.width() > 0)
            return layout;
    }
    // Whatever room is left, never turned inside out.
    layout.content = QRectF(inner.topLeft(), QSizeF(std::max(0.0, inner.width()), std::max(0.0, inner.height())));
    // The last try has neither pill nor status, so both are empty here and the content has the
    // whole inner area.
    return layout;
}

// Decides first whether the label can stay, then fits the screen, and last the text inside it. The
// order matters, because each step starts from the rectangle before it.
TickerFaceLayout tickerFaceLayout(QSizeF cell, double labelHeight, double textHeight, const QRectF &badge)
{
    const QRectF box = QRectF(QPointF(0, 0), cell).adjusted(3, 3, -3, -3);
    TickerFaceLayout layout;
    // The label only where the screen keeps a whole line of the text above it.
    const double wanted = std::max(kTickerMinimumText, textHeight);
    // A narrow tile (a 1 x 1 cell of a five-column deck) gives its screen the sides it cannot spare.
    const double side = std::clamp(0.06 * box.width(), 3.0, 8.0);
    const double padding = std::clamp(0.045 * box.width(), 2.0, 6.0);
    double inset = 8;
    // Reserves the label's height plus 6 under the screen; the label then starts 4 below the
    // screen's edge.
    QRectF screen = box.adjusted(side, inset, -side, -(inset + labelHeight + 6));
    if (screen.height() >= wanted && labelHeight > 0) {
        layout.label = QRectF(box.left() + 10, screen.bottom() + 4, std::max(0.0, box.width() - 20), labelHeight);
    } else {
        // With the label gone, the screen takes its space, and the height beyond what the text
        // wants is split above and below: a box of 30 with 20 wanted gets 5 each. At least 2
        // remain even when the text does not fit.
        inset = std::clamp((box.height() - wanted) / 2, 2.0, 8.0);
        screen = box.adjusted(side, inset, -side, -inset);
    }
    layout.screen = QRectF(screen.topLeft(), QSizeF(std::max(0.0, screen.width()), std::max(0.0, screen.height())));
    QRectF text = layout.screen.adjusted(padding, 0, -padding, 0);
    // The deck draws the span badge over the tile's top left: the text starts after it.
    if (!badge.isEmpty() && badge.bottom() > text.top() && badge.top() < text.bottom())
        text.setLeft(std::max(text.left(), badge.right() + 4));
    // A wide badge can push the left edge past the right one, since setLeft keeps the right edge
    // in place. The width is then held at 0.
    layout.text = QRectF(text.topLeft(), QSizeF(std::max(0.0, text.width()), std::max(0.0, text.height())));
    return layout;
}

} // namespace bruneld
