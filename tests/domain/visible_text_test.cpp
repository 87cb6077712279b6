#include "domain/device.h"
#include "domain/visible_text.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(VisibleTextTest, KeepsWhatShowsAndDropsWhatDrawsNothing)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::string shown;
    };
    // More goes than in singleLineText, which keeps the joiner U+200D; without it, an emoji joined
    // from two pictures falls apart into both. Trimming covers wide spaces such as U+3000 and
    // U+2003, but a no-break space inside the text stays.
    const Row rows[] = {
        {"plain", "Pixel 8", "Pixel 8"},
        {"Japanese", "山田のスマホ", "山田のスマホ"},
        {"zero-width space", "legit\u200B-1", "legit-1"},
        {"zero-width joiners and the word joiner", "a\u200C\u200Db\u2060c", "abc"},
        {"byte order mark and soft hyphen", "\uFEFFa\u00ADb", "ab"},
        {"Hangul fillers", "\u3164\u115F\u1160\uFFA0x", "x"},
        {"braille blank", "\u2800x\u2800", "x"},
        {"variation selector and tag characters", "a\uFE0F\U000E0041\U000E007Fb", "ab"},
        {"bidi and line breaks, as on one line", "\u202Eab\ncd", "abcd"},
        {"spaces at the ends go, inside stay", " \u3000 a b\u00A0c \u2003", "a b\u00A0c"},
        {"nothing but invisible", "\u200B\u200B\u3164", ""},
        {"an emoji with its joiner keeps its pictures", "\U0001F469\u200D\U0001F4BB", "\U0001F469\U0001F4BB"},
        {"invalid UTF-8 is kept as it is",
         "a\xFF"
         "b",
         "a\xFF"
         "b"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(visibleText(row.text), row.shown);
    }
}

TEST(VisibleTextTest, DeviceNamesAndIdsFromAnywhereAreCleanedOrRefused)
{
    struct NameRow
    {
        const char *name;
        std::string given;
        std::string kept;
    };
    // The fallback is chosen after cleaning, so a name made only of spaces or fillers gets it too.
    // The cut also comes after cleaning: the 70 control characters in the last row do not count
    // towards the limit, and "Pixel" survives.
    const NameRow names[] = {
        {"plain", "Tovar iPhone", "Tovar iPhone"},
        {"empty", "", "Unknown device"},
        {"zero-width only", "\u200B\u200C\u200D", "Unknown device"},
        {"Hangul fillers only", "\u3164\u3164", "Unknown device"},
        {"spaces only", "   ", "Unknown device"},
        {"control characters and a bidi override", "\x1B[31mPi\u202Exel\n", "[31mPixel"},
        {"100,000 characters are cut", std::string(100'000, 'n'), std::string(kMaxDeviceNameCharacters, 'n')},
        {"cut after cleaning", std::string(70, '\x01') + "Pixel", "Pixel"},
    };
    for (const NameRow &row : names) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cleanDeviceName(row.given), row.kept);
    }

    struct IdRow
    {
        const char *name;
        std::string id;
        bool kept;
    };
    // The limit includes 128 itself. An ordinary space inside an id is allowed but a no-break
    // space is refused, although visibleText keeps both, so the id rule is stricter than asking
    // whether cleaning would change the text.
    const IdRow ids[] = {
        {"a phone's id", "mob-1734412345678", true},
        {"128 characters", std::string(128, 'i'), true},
        {"a space inside", "my phone", true},
        {"129 characters", std::string(129, 'i'), false},
        {"5,000 bytes", std::string(5000, 'i'), false},
        {"zero-width space", "legit\u200B-1", false},
        {"Hangul filler", "legit\u3164-1", false},
        {"no-break space", "legit\u00A0-1", false},
        {"line break", "legit\n-1", false},
        {"bidi override", "\u202Elegit-1", false},
        {"soft hyphen", "legit\u00AD-1", false},
    };
    for (const IdRow &row : ids) {
        SCOPED_TRACE(row.name);
        if (row.kept)
            EXPECT_EQ(checkedDeviceId(row.id), row.id);
        else
            EXPECT_THROW(checkedDeviceId(row.id), DeviceIdError);
    }
}

} // namespace
} // namespace bruneld
