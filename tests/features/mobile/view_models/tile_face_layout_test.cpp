#include "features/mobile/view_models/tile_face_layout.h"

#include "features/mobile/view_models/action_card_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bruneld {
namespace {

// Cells the deck gives a tile: a 4 x 4 deck at 844 x 390 (rows of ~30 px, one and two rows
// high), at 390 x 844, 320 x 568's cells, spans, and a few larger ones.
const QSizeF faceLayoutCells[] = {{24, 24},   {190, 26}, {190, 30}, {400, 30},  {60, 30},
                                  {90, 40},   {54, 70},  {70, 100}, {85, 150},  {95, 90},
                                  {100, 124}, {160, 90}, {380, 62}, {200, 200}, {180, 380}};

std::string faceLayoutTrace(const char *kind, QSizeF cell, int lines, bool caption)
{
    return std::string(kind) + " " + std::to_string(int(cell.width())) + "x" + std::to_string(int(cell.height()))
           + " lines " + std::to_string(lines) + (caption ? " +caption" : "");
}

void expectInside(const QRectF &outer, const QRectF &inner, const char *what)
{
    if (inner.isEmpty())
        return;
    EXPECT_TRUE(outer.adjusted(-0.01, -0.01, 0.01, 0.01).contains(inner))
        << what << " " << inner.x() << "," << inner.y() << " " << inner.width() << "x" << inner.height();
}

void expectApart(const QRectF &a, const QRectF &b, const char *what)
{
    if (a.isEmpty() || b.isEmpty())
        return;
    EXPECT_FALSE(a.intersects(b)) << what;
}

TEST(TileFaceLayout, NoTextLiesOverTheControlNorLeavesTheCellForAnyGestureKindOrCell)
{
    struct Kind
    {
        const char *name;
        std::function<TileFaceParts(QSizeF, int, bool)> parts;
    };
    const double line = 18;
    const double caption = 13;
    const Kind kinds[] = {
        {"stick", [&](QSizeF c, int l, bool cap) { return stickFaceParts(c, l, line, cap ? caption : 0); }},
        {"wheel", [&](QSizeF c, int l, bool) { return wheelFaceParts(c, l, line); }},
        {"knob", [&](QSizeF, int l, bool cap) { return volumeKnobFaceParts(l, line, cap ? caption : 0); }},
        {"trackpad", [&](QSizeF c, int l, bool cap) { return trackpadFaceParts(c, l, line, cap ? caption : 0); }},
        {"timer", [&](QSizeF c, int l, bool cap) { return timerFaceParts(c, QSizeF(62, 38), cap ? 16 : 0, l, 13); }},
    };
    for (const Kind &kind : kinds) {
        for (const QSizeF &cell : faceLayoutCells) {
            for (int lines = 0; lines <= 2; ++lines) {
                for (bool withCaption : {false, true}) {
                    SCOPED_TRACE(faceLayoutTrace(kind.name, cell, lines, withCaption));
                    const TileFaceParts parts = kind.parts(cell, lines, withCaption);
                    const TileFace face = tileFaceLayout(cell, parts);
                    const QRectF whole(QPointF(0, 0), cell);
                    expectInside(whole, face.control, "control");
                    expectInside(whole, face.label, "label");
                    expectInside(whole, face.caption, "caption");
                    expectApart(face.label, face.control, "label over the control");
                    expectApart(face.caption, face.control, "caption over the control");
                    expectApart(face.caption, face.label, "caption over the label");
                    EXPECT_LE(face.labelLines, lines);
                    EXPECT_EQ(face.label.isEmpty(), face.labelLines == 0);
                    // Texts stay only while the control keeps a legible size.
                    if (face.labelLines > 0 || !face.caption.isEmpty()) {
                        const double side = std::min(face.control.width(), face.control.height());
                        const double natural = std::min(parts.control.width(), parts.control.height());
                        EXPECT_GE(side + 0.01, std::min(face.sideBySide ? 14.0 : parts.minimumControl, natural));
                    }
                    // The caption goes before the label's lines do.
                    if (!face.caption.isEmpty()) {
                        EXPECT_EQ(face.labelLines, lines);
                    }
                }
            }
        }
    }
}

TEST(TileFaceLayout, SmallCellsDropTheCaptionThenTheLabelThenShrinkTheControl)
{
    // A roomy portrait cell keeps everything at its natural size.
    const TileFace roomy = tileFaceLayout({180, 380}, stickFaceParts({180, 380}, 2, 18, 13));
    EXPECT_EQ(roomy.labelLines, 2);
    EXPECT_FALSE(roomy.caption.isEmpty());
    EXPECT_DOUBLE_EQ(roomy.scale, 1);

    // A landscape row of 30 px: the label goes beside the dial, which keeps a real size.
    const TileFace row = tileFaceLayout({190, 30}, wheelFaceParts({190, 30}, 1, 18));
    EXPECT_TRUE(row.sideBySide);
    EXPECT_EQ(row.labelLines, 1);
    EXPECT_GE(row.control.height(), 20);
    EXPECT_GT(row.label.width(), 100);

    // A knob tile of 90 x 90 loses its caption first; at 90 x 70 its label too, so that the knob
    // stays a finger's size.
    const TileFace knob = tileFaceLayout({90, 90}, volumeKnobFaceParts(1, 18, 13));
    EXPECT_EQ(knob.labelLines, 1);
    EXPECT_TRUE(knob.caption.isEmpty());
    const TileFace shortKnob = tileFaceLayout({90, 70}, volumeKnobFaceParts(1, 18, 13));
    EXPECT_EQ(shortKnob.labelLines, 0);
    EXPECT_GE(shortKnob.control.height(), kMinimumGestureControl);

    // A landscape cell a little wider than tall keeps the stick at a finger's size with its label
    // beside it; a span badge over the corner pushes the face clear of it.
    const TileFace turned = tileFaceLayout({113, 57}, stickFaceParts({113, 57}, 1, 18, 0));
    EXPECT_TRUE(turned.sideBySide);
    EXPECT_EQ(turned.labelLines, 1);
    EXPECT_GE(turned.control.height(), kMinimumGestureControl);
    // A spanned pad in a short row: its face would start under the badge.
    const QSizeF shortPad(180, 60);
    TileFaceParts badged = trackpadFaceParts(shortPad, 1, 18, 13);
    const QRectF badge(10, 10, 34, 20);
    const TileFace unbadged = tileFaceLayout(shortPad, badged);
    EXPECT_TRUE(badge.intersects(unbadged.control) || badge.intersects(unbadged.label));
    badged.keepClear = badge;
    const TileFace pad = tileFaceLayout(shortPad, badged);
    for (const QRectF &part : {pad.control, pad.label, pad.caption})
        EXPECT_FALSE(part.intersects(badge));
    EXPECT_TRUE(QRectF(QPointF(0, 0), shortPad).contains(pad.control));
    EXPECT_EQ(pad.labelLines, 1);

    // A tiny square keeps only its control, shrunk into the cell.
    const TileFace tiny = tileFaceLayout({24, 24}, stickFaceParts({24, 24}, 2, 18, 13));
    EXPECT_EQ(tiny.labelLines, 0);
    EXPECT_TRUE(tiny.caption.isEmpty());
    EXPECT_GT(tiny.control.width(), 0);
    EXPECT_LE(tiny.control.height(), 18);

    // The timer in a small cell keeps its time and label before its status line.
    const TileFace timer = tileFaceLayout({70, 45}, timerFaceParts({70, 45}, {48, 30}, 14, 1, 13));
    EXPECT_EQ(timer.labelLines, 1);
    EXPECT_TRUE(timer.caption.isEmpty());
    EXPECT_LT(timer.control.bottom(), timer.label.top());
}

TEST(TileFaceLayout, ScrapingAndTickerTextsStayOffTheirValueAndScreen)
{
    const QSizeF pill(30, 16);
    const QRectF badge(10, 10, 32, 19);
    for (const QSizeF &cell : faceLayoutCells) {
        SCOPED_TRACE(faceLayoutTrace("scraping/ticker", cell, 1, true));
        const QSizeF box = cell - QSizeF(6, 6);
        const ActionCardFace card = actionCardFace(box, 2, 13, kMinimumScrapingRoom);
        expectApart(card.room, card.label, "scraping room over the label");
        expectInside(QRectF(QPointF(0, 0), box), card.room, "scraping room");
        const ScrapingFaceLayout scraping = scrapingFaceLayout(card.room.size(), pill, 13);
        const QRectF room(QPointF(0, 0), card.room.size());
        expectInside(room, scraping.content, "value");
        expectInside(room, scraping.pill, "pill");
        expectInside(room, scraping.status, "status");
        expectApart(scraping.pill, scraping.content, "pill over the value");
        expectApart(scraping.status, scraping.content, "status over the value");
        if (card.labelLines > 0 || !scraping.status.isEmpty() || !scraping.pill.isEmpty()) {
            EXPECT_GE(scraping.content.height(), kScrapingMinimumContent);
        }

        for (const QRectF &spanBadge : {QRectF(), badge}) {
            const TickerFaceLayout ticker = tickerFaceLayout(cell, 13, 20, spanBadge);
            const QRectF whole(QPointF(0, 0), cell);
            expectInside(whole, ticker.screen, "screen");
            expectInside(ticker.screen, ticker.text, "ticker text");
            expectInside(whole, ticker.label, "ticker label");
            expectApart(ticker.label, ticker.screen, "ticker label over the screen");
            expectApart(ticker.text, spanBadge, "span badge over the ticker text");
            if (!ticker.label.isEmpty()) {
                EXPECT_GE(ticker.screen.height(), 20);
            }
        }
    }
    // A 30-px landscape row keeps the value, without the status line or the label.
    const ActionCardFace row = actionCardFace({184, 24}, 1, 13, kMinimumScrapingRoom);
    EXPECT_EQ(row.labelLines, 0);
    const ScrapingFaceLayout value = scrapingFaceLayout(row.room.size(), pill, 13);
    EXPECT_TRUE(value.status.isEmpty());
    EXPECT_GE(value.content.height(), 14);
    // A tall enough tile keeps all three.
    const ScrapingFaceLayout full = scrapingFaceLayout({120, 100}, pill, 13);
    EXPECT_FALSE(full.pill.isEmpty());
    EXPECT_FALSE(full.status.isEmpty());
}

} // namespace
} // namespace bruneld
