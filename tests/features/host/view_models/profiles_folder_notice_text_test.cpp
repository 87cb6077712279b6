/*
 * Checks the one-line notice about profile files that were left out of the folder. Rows list files
 * with their reasons and a language, and expect one text in which the files are grouped by reason.
 * Paths are cut to the file name, and no files at all give an empty text.
 */
#include "features/host/view_models/profiles_folder_notice_text.h"

#include <gtest/gtest.h>

namespace bruneld {
namespace {

using Reason = LeftOutProfileFile::Reason;

// Each reason is said once with its files after it; past three files a reason counts the rest.
TEST(ProfilesFolderNoticeText, SaysEachReasonOnceWithItsFiles)
{
    const AppStrings english(AppLanguage::english);
    const AppStrings japanese(AppLanguage::japanese);
    const LeftOutProfileFile pipe{"/p/pipe.json", Reason::notRegularFile};
    const LeftOutProfileFile huge{"/p/huge.json", Reason::tooLarge};
    const LeftOutProfileFile many{"/p/many.json", Reason::tooManyActions};
    const LeftOutProfileFile bom{"/p/bom.json", Reason::notUtf8};
    const LeftOutProfileFile broken{"/p/broken.json", Reason::notProfile};
    // Makes the files that share a reason, for the rows that need several of them.
    const auto late = [](const char *name) {
        return LeftOutProfileFile{std::string("/p/") + name, Reason::tooManyFiles};
    };
    struct Row
    {
        const char *name;
        std::vector<LeftOutProfileFile> files;
        // A reference, so the two AppStrings above must outlive the rows.
        const AppStrings &strings;
        QString text;
    };
    // English separates the reasons with a semicolon and Japanese with a slash; both put a colon
    // before the file names.
    const Row rows[] = {
        {"none", {}, english, QString()},
        {"one", {pipe}, english, QStringLiteral("Left out of the Profiles folder: not a regular file: pipe.json")},
        {"one reason, many files",
         {late("w.json"), late("x.json"), late("y.json"), late("z.json"), late("zz.json")},
         english,
         QStringLiteral("Left out of the Profiles folder: more than 256 files in the folder: w.json, x.json, y.json "
                        "and 2 more")},
        {"reasons in the order they come",
         {huge, many, bom, late("z.json"), broken, pipe, late("zz.json")},
         english,
         QStringLiteral("Left out of the Profiles folder: larger than 8 MiB: huge.json; more than 16384 actions: "
                        "many.json; not UTF-8 text: bom.json; more than 256 files in the folder: z.json, zz.json; "
                        "not a profile in JSON: broken.json; not a regular file: pipe.json")},
        {"japanese",
         {huge, broken},
         japanese,
         QStringLiteral("Profiles フォルダーから読み込まなかったファイル: 8 MiB を超えています: huge.json / JSON "
                        "のプロファイルではありません: broken.json")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(profilesFolderNoticeText({.sequence = 1, .files = row.files}, row.strings), row.text) << row.name;
}

} // namespace
} // namespace bruneld
