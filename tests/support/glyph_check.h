#pragma once

// Screenshot checks: Japanese text must come out in real glyphs of a Japanese-capable font,
// never as empty boxes.

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

namespace bruneld::test {

inline void expectRealGlyphs(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty()) << text.toStdString();
    for (const QGlyphRun &run : runs) {
        EXPECT_TRUE(run.rawFont().supportedWritingSystems().contains(QFontDatabase::Japanese))
            << run.rawFont().familyName().toStdString();
        for (const auto index : run.glyphIndexes())
            EXPECT_NE(index, 0u) << text.toStdString();
    }
}

inline void expectRealGlyphs(const QLabel &label)
{
    expectRealGlyphs(label.text(), label.font());
}

} // namespace bruneld::test
