/*
 * Checks that a file name's ending, in any letter case, decides between image, video and file, and
 * that dialog patterns carry both cases.
 */
#include "shared/media/media_file_types.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(MediaTypeForFileNameTest, ByTheEndingInAnyCase)
{
    struct Ending
    {
        const char *name;
        const char *type;
    };
    // The last ending decides, so archive.png.zip is a file, and so is heic, which has no dot.
    const Ending rows[] = {
        {"CLIP.HEIC", "image"}, {"shot.png", "image"}, {"a.JPeg", "image"},   {"anim.gif", "image"},
        {"trip.MOV", "video"},  {"clip.mkv", "video"}, {"notes.txt", "file"}, {"archive.png.zip", "file"},
        {"heic", "file"},       {"", "file"},
    };
    for (const Ending &row : rows)
        EXPECT_EQ(mediaTypeForFileName(QString::fromUtf8(row.name)).toStdString(), row.type) << row.name;
}

TEST(MediaTypeForFileNameTest, DialogPatternsTakeBothCases)
{
    EXPECT_EQ(fileDialogPatterns({QStringLiteral(".png"), QStringLiteral(".heic")}), "*.png *.PNG *.heic *.HEIC");
}

} // namespace
} // namespace bruneld
