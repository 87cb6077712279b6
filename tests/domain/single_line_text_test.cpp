/*
 * Checks that singleLineText drops characters that would break a line or reorder its text, and
 * keeps everything else byte for byte, even incomplete UTF-8.
 */
#include "domain/single_line_text.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(SingleLineTextTest, DropsControlLineBreakAndBidiCharactersAndKeepsTheRest)
{
    struct Row
    {
        const char *name;
        std::string text;
        std::string shown;
    };
    // The length 12 keeps the NUL, which would otherwise end the string after "a\tb", and the
    // split literal stops \x7F from taking in the d. Only the escape byte is dropped, so "[31m"
    // stays. The kept neighbours include code points just outside the dropped ranges, such as
    // U+2027 before U+2028 and U+202F after U+202E.
    const Row rows[] = {
        {"plain", "Pixel 8", "Pixel 8"},
        {"right-to-left override",
         "\u202E"
         "enohp eciffo",
         "enohp eciffo"},
        {"newlines add no lines", "Pixel\nApproved by admin\r\n", "PixelApproved by admin"},
        {"tab, NUL, DEL, escape",
         std::string("a\tb\0c\x7F"
                     "d\x1B[31m",
                     12),
         "abcd[31m"},
        {"C1 controls", "a\u0085b\u009Bc", "abc"},
        {"separators", "a\u2028b\u2029c", "abc"},
        {"marks, embeddings, isolates", "\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069x", "x"},
        {"neighbours are kept", "\u00A0\u2027\u202F\u2065\u206A\u200D\u05D0",
         "\u00A0\u2027\u202F\u2065\u206A\u200D\u05D0"},
        {"invalid UTF-8 kept", "\xE2\x80", "\xE2\x80"},
        {"only controls", "\n\n", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(singleLineText(row.text), row.shown);
    }
}

} // namespace
} // namespace bruneld
