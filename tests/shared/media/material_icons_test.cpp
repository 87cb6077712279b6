/*
 * Checks the built-in icon table in three ways: by single lookups, by its own order and
 * uniqueness, and against outside lists of code points. A lookup with an unknown number answers
 * with the now_widgets_outlined icon instead of failing, and the last test relies on that to
 * notice a missing icon. The comparison with the shared list needs a file outside the checkout and
 * is skipped when that file is not found.
 */
#include "shared/media/material_icons.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

#include <set>

namespace bruneld {
namespace {

TEST(MaterialIconsTest, LooksUpStoredNumbersAndFallsBack)
{
    EXPECT_EQ(materialIconForCodePoint(0xF4A8).name, "volume_up_outlined");
    EXPECT_EQ(materialIconForCodePoint(0xF4A8).ligature, "volume_up");
    // 984560 is 0xF05F0, so the lookup has to take code points that do not fit in 16 bits.
    EXPECT_EQ(materialIconForCodePoint(984560).name, "edit_note_outlined");
    EXPECT_EQ(materialIconForCodePoint(0xF8D9).style, MaterialIconStyle::rounded);
    for (const std::uint32_t unknown : {0u, 0x41u, 0x10FFFFu})
        EXPECT_EQ(materialIconForCodePoint(unknown).name, "now_widgets_outlined") << unknown;
}

TEST(MaterialIconsTest, TableIsSortedUniqueAndAgreesWithTheCodePointList)
{
    const auto table = materialIconTable();
    ASSERT_EQ(table.size(), 231u);
    EXPECT_EQ(table.front().name, "ac_unit");
    std::set<std::uint32_t> seen;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0) {
            // Strictly less, so two rows with the same name fail as well as two in the wrong
            // order.
            EXPECT_LT(table[i - 1].name, table[i].name);
        }
        // insert() reports false in second when the code point was already seen in an earlier row.
        EXPECT_TRUE(seen.insert(table[i].codePoint).second) << table[i].name;
    }

    // Every row of the table must match the shared code-point list exactly.
    // The shared data folder sits beside the checkout (or beside the folder of work trees).
    QFile list;
    // The first folder that has the file wins; the list stays open for the reader below.
    for (const char *up : {"/../..", "/../../.."}) {
        list.setFileName(QStringLiteral(BRUNELD_TEST_DATA_DIR) + QLatin1String(up)
                         + QStringLiteral("/shared/data/material-icon-codepoints.tsv"));
        if (list.open(QIODevice::ReadOnly))
            break;
    }
    if (!list.isOpen())
        GTEST_SKIP() << "code-point list not beside the checkout";
    std::set<std::string> rows;
    QTextStream in(&list);
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split(QLatin1Char('\t'));
        // Lines without exactly five cells are passed over. The first cell is not compared.
        if (cells.size() == 5)
            rows.insert((cells[1] + '|' + cells[2] + '|' + cells[3] + '|' + cells[4]).toStdString());
    }
    // Indexed by the number of the MaterialIconStyle value, so the order here must follow the
    // enum.
    const char *styles[] = {"filled", "outlined", "rounded"};
    for (const auto &icon : table) {
        const std::string row = std::to_string(icon.codePoint) + '|' + std::string(icon.name) + '|'
                                + styles[static_cast<int>(icon.style)] + '|' + std::string(icon.ligature);
        // Checked in one direction: the list may hold rows that the table lacks.
        EXPECT_TRUE(rows.count(row)) << row;
    }
}

TEST(MaterialIconsTest, HoldsEveryIconTheSystemAssigns)
{
    // Seed workspace, action kinds, templates and key-logic presets.
    const std::uint32_t assigned[] = {
        57415,  57490,  57495,  57499,  57504,  57619,  57690,  58195,  58196, 58197, 58198, 58571, 58574,
        58687,  58688,  58917,  59040,  59074,  59077,  59133,  59134,  60981, 61031, 61099, 61143, 61186,
        61200,  61224,  61282,  61311,  61315,  61584,  61633,  61677,  61741, 61764, 61775, 61921, 61937,
        62150,  62197,  62213,  62260,  62283,  62298,  62318,  62376,  62491, 62508, 62538, 62543, 62547,
        62575,  62609,  62619,  62629,  62631,  62632,  62668,  62684,  62686, 63034, 63035, 63705, 983317,
        983415, 983546, 984511, 984512, 984560, 984617, 984659, 984701, 984721};
    // The fallback's name here means that the number is not in the table.
    for (const auto codePoint : assigned)
        EXPECT_NE(materialIconForCodePoint(codePoint).name, "now_widgets_outlined") << codePoint;
}

} // namespace
} // namespace bruneld
