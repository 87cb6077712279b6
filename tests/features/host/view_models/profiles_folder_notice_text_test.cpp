#include "features/host/view_models/profiles_folder_notice_text.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Reason = LeftOutProfileFile::Reason;

TEST(ProfilesFolderNoticeText, NamesTheFirstFilesWithTheirReasonsThenCountsTheRest)
{
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    const LeftOutProfileFile pipe{"/p/pipe.json", Reason::notRegularFile};
    const LeftOutProfileFile huge{"/p/huge.json", Reason::tooLarge};
    const LeftOutProfileFile many{"/p/many.json", Reason::tooManyActions};
    const LeftOutProfileFile late{"/p/z.json", Reason::tooManyFiles};
    struct Row
    {
        const char *name;
        std::vector<LeftOutProfileFile> files;
        const AppStrings &strings;
        QString text;
    };
    const Row rows[] = {
        {"none", {}, english, QString()},
        {"one", {pipe}, english, QStringLiteral("Left out of the Profiles folder: pipe.json (not a regular file)")},
        {"four",
         {huge, many, late, pipe},
         english,
         QStringLiteral("Left out of the Profiles folder: huge.json (larger than 8 MiB), many.json (more than 16384 "
                        "actions), z.json (more than 256 files in the folder) and 1 more")},
        {"japanese",
         {huge},
         japanese,
         QStringLiteral("Profiles フォルダーから読み込まなかったファイル: huge.json (8 MiB を超えています)")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(profilesFolderNoticeText({.sequence = 1, .files = row.files}, row.strings), row.text) << row.name;
}

} // namespace
} // namespace bruneld
