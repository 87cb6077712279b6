/*
 * Checks a cache that turns icon files into data URIs, using real files in a temporary folder. The
 * tests ask for icons directly or by building a profile sync body, then compare the count of file
 * reads to tell a remembered answer from a fresh one. They cover reuse, a changed or deleted file,
 * and the size bound.
 */
#include "state/host/icon_cache.h"

#include "state/host/icon_cache_parts.h"
#include "state/host/profile_sync_body.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace bruneld::test {
namespace {

class IconCacheTest : public ::testing::Test
{
protected:
    std::string writeIcon(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        return path.toStdString();
    }

    // The actions share one path, so a body built with a cache needs a single read whatever the
    // number of actions.
    ProfileBundle bundleWithIcon(const std::string &path, int actions)
    {
        Profile profile{.id = "p", .name = "P"};
        for (int i = 0; i < actions; ++i) {
            ActionDefinition action;
            action.id = "a" + std::to_string(i);
            action.imagePath = path;
            profile.actions.push_back(action);
        }
        return ProfileBundle{.version = 1, .profiles = {profile}};
    }

    QTemporaryDir dir;
    LogCapture log;
};

TEST_F(IconCacheTest, ASecondPushReadsNoIconFileAndSendsTheSameBody)
{
    const std::string path = writeIcon("icon.png", QByteArray("abc"));
    const ProfileBundle bundle = bundleWithIcon(path, 3);
    IconCache icons;
    const Json first = buildProfileSyncBody(bundle, 1, "connected", TimePoint{}, &icons);
    EXPECT_EQ(IconCacheParts::fileReads(icons), 1) << "one file for three actions";
    const Json second = buildProfileSyncBody(bundle, 1, "connected", TimePoint{}, &icons);
    EXPECT_EQ(IconCacheParts::fileReads(icons), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first, buildProfileSyncBody(bundle, 1, "connected", TimePoint{})) << "the same as without a cache";
    // The bytes "abc" encode to "YWJj": three bytes give four characters and no padding.
    EXPECT_EQ(first["profiles"][0]["actions"][0]["imagePath"], "data:image/png;base64,YWJj");
}

TEST_F(IconCacheTest, AChangedIconFileIsReadAgain)
{
    const std::string path = writeIcon("icon.png", QByteArray("abc"));
    IconCache icons;
    EXPECT_EQ(icons.dataUri(path), "data:image/png;base64,YWJj");
    // Growing the file from 3 to 4 bytes makes the change visible by size, even if both writes get
    // the same timestamp.
    writeIcon("icon.png", QByteArray("abcd"));
    EXPECT_EQ(icons.dataUri(path), "data:image/png;base64,YWJjZA==");
    EXPECT_EQ(IconCacheParts::fileReads(icons), 2);

    // Same size, later modification time.
    writeIcon("icon.png", QByteArray("wxyz"));
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // "wxyz" is as long as "abcd", and two quick writes may share a timestamp, so the time is
    // moved 5 seconds on to make the change certain to show.
    ASSERT_TRUE(file.setFileTime(QFileInfo(file).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_EQ(icons.dataUri(path), "data:image/png;base64,d3h5eg==");
    EXPECT_EQ(IconCacheParts::fileReads(icons), 3);

    QFile::remove(QString::fromStdString(path));
    // A deleted file gives no URI, and its entry leaves the cache too.
    EXPECT_EQ(icons.dataUri(path), std::nullopt);
    EXPECT_EQ(icons.size(), 0u);
}

TEST_F(IconCacheTest, TheOldestEntriesGoBeyondTheBound)
{
    const std::string a = writeIcon("a.png", QByteArray(300, 'a'));
    const std::string b = writeIcon("b.png", QByteArray(300, 'b'));
    // 300 bytes become 400 base64 characters: one entry fits in 600, two need at least 800.
    IconCache icons(600); // room for one encoded icon
    ASSERT_TRUE(icons.dataUri(a));
    ASSERT_TRUE(icons.dataUri(b));
    EXPECT_EQ(icons.size(), 1u);
    ASSERT_TRUE(icons.dataUri(b));
    EXPECT_EQ(IconCacheParts::fileReads(icons), 2);
    ASSERT_TRUE(icons.dataUri(a));
    EXPECT_EQ(IconCacheParts::fileReads(icons), 3) << "a was dropped for b";
}

} // namespace
} // namespace bruneld::test
