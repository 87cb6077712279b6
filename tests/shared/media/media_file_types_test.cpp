#include "shared/media/media_file_types.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

TEST(MediaTypeForFileNameTest, ByTheEndingInAnyCase)
{
    struct Row
    {
        const char *name;
        const char *type;
    };
    const Row rows[] = {
        {"CLIP.HEIC", "image"}, {"shot.png", "image"}, {"a.JPeg", "image"},   {"anim.gif", "image"},
        {"trip.MOV", "video"},  {"clip.mkv", "video"}, {"notes.txt", "file"}, {"archive.png.zip", "file"},
        {"heic", "file"},       {"", "file"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(mediaTypeForFileName(QString::fromUtf8(row.name)).toStdString(), row.type) << row.name;
}

TEST(MediaTypeForFileNameTest, DialogPatternsTakeBothCases)
{
    EXPECT_EQ(fileDialogPatterns({QStringLiteral(".png"), QStringLiteral(".heic")}), "*.png *.PNG *.heic *.HEIC");
}

} // namespace
} // namespace bruneld
