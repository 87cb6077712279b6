#include "state/host/profile_folder_sync.h"

#include "support/log_capture.h"
#include "support/many_keys_json.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace bruneld {
namespace {

using namespace std::chrono_literals;

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray profileJson(const char *id, const char *name)
{
    return QByteArray(R"({"id":")") + id + R"(","name":")" + name + R"(","actions":[]})";
}

struct Fixture
{
    QTemporaryDir dir;
    ManualTimerSource timers;
    std::vector<ProfileFolderReload> reloads;
    ProfileFolderSync sync{timers, [this](const ProfileFolderReload &r) { reloads.push_back(r); }};

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Waits for the watch to notice a change, then lets the debounce run out.
    bool settle()
    {
        if (!QTest::qWaitFor([&] { return timers.activeTimerCount() > 0; }, 5000))
            return false;
        QTest::qWait(50); // further events of the same change restart the debounce
        timers.advance(300ms);
        return true;
    }
};

TEST(ProfileFolderSync, ReadsTopLevelJsonFilesOnly)
{
    Fixture f;
    writeFile(f.path("A.JSON"), profileJson("a", "Alpha"));
    writeFile(f.path("b.json"), profileJson("b", "Beta"));
    writeFile(f.path("notes.txt"), "hello");
    writeFile(f.path("broken.json"), "{not json");
    QDir(f.dir.path()).mkdir("x.json");
    EXPECT_EQ(f.sync.start(f.dir.path()), 2);
    ASSERT_EQ(f.reloads.size(), 1u);
    ASSERT_EQ(f.reloads[0].loaded.size(), 2u);
    EXPECT_EQ(f.reloads[0].loaded[0].id, "a");
    EXPECT_EQ(f.reloads[0].loaded[1].name, "Beta");
    EXPECT_TRUE(f.reloads[0].removedIds.empty());
}

// A file of about 1 MiB whose tile payload holds distinct keys: all in one object it is refused
// at the key bound (and logged), in objects within the bound it loads.
TEST(ProfileFolderSync, AFileOfManyKeysIsRefusedOrReadWithinItsBound)
{
    test::LogCapture log;
    Fixture f;
    const auto withPayload = [](const char *id, const std::string &payload) {
        return QByteArray::fromStdString(R"({"id":")" + std::string(id) + R"(","name":"Keys","actions":[{"id":"t",)"
                                         + R"("label":"T","kind":"keystroke","payload":)" + payload + "}]}");
    };
    writeFile(f.path("one.json"), withPayload("one", test::distinctKeysObject(1024 * 1024)));
    writeFile(f.path("many.json"), withPayload("many", R"({"x":)" + test::keysWithinBound(1024 * 1024) + "}"));
    EXPECT_EQ(f.sync.start(f.dir.path()), 1);
    ASSERT_EQ(f.reloads.size(), 1u);
    ASSERT_EQ(f.reloads[0].loaded.size(), 1u);
    EXPECT_EQ(f.reloads[0].loaded[0].id, "many");
    EXPECT_EQ(f.reloads[0].loaded[0].actions.at(0).payload.at("x").at(1).at("k1024"), 1024);
    EXPECT_TRUE(log.contains("[Host] Failed to load profile from " + f.path("one.json").toStdString()
                             + ": Profile: JSON object holds more than 1024 keys"));
}

TEST(ProfileFolderSync, EmptyOrMissingFolderChangesNothing)
{
    Fixture f;
    EXPECT_EQ(f.sync.start(f.dir.path()), 0);
    EXPECT_TRUE(f.reloads.empty());
    Fixture missing;
    EXPECT_EQ(missing.sync.start(missing.path("nowhere")), 0);
    EXPECT_TRUE(missing.reloads.empty());
}

TEST(ProfileFolderSync, DeletedFileDropsItsProfileAfterTheDebounce)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    writeFile(f.path("b.json"), profileJson("b", "Beta"));
    f.sync.start(f.dir.path());
    ASSERT_TRUE(QFile::remove(f.path("b.json")));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.size(), 2u);
    EXPECT_EQ(f.reloads[1].removedIds, (std::vector<std::string>{"b"}));
    EXPECT_EQ(f.reloads[1].loaded.size(), 1u);

    // Emptying the folder still reports one last reload that drops the rest.
    ASSERT_TRUE(QFile::remove(f.path("a.json")));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.size(), 3u);
    EXPECT_EQ(f.reloads[2].removedIds, (std::vector<std::string>{"a"}));
    EXPECT_EQ(f.reloads[2].loadedCount, 0);
}

TEST(ProfileFolderSync, HalfWrittenFileKeepsItsLastGoodProfile)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    f.sync.start(f.dir.path());
    writeFile(f.path("a.json"), R"({"id":"a","na)");
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.size(), 2u);
    EXPECT_TRUE(f.reloads[1].removedIds.empty());
    EXPECT_TRUE(f.sync.folderProfileIds().count("a"));

    writeFile(f.path("a.json"), profileJson("a", "Alpha 2"));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.back().loaded.size(), 1u);
    EXPECT_EQ(f.reloads.back().loaded[0].name, "Alpha 2");
}

TEST(ProfileFolderSync, BurstOfSavesGivesOneReload)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    f.sync.start(f.dir.path());
    for (int i = 0; i < 5; ++i) {
        writeFile(f.path("a.json"), profileJson("a", "Edited"));
        QTest::qWait(20);
        f.timers.advance(100ms);
    }
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.reloads.size(), 2u);
}

TEST(ProfileFolderSync, ResolvesTheFolderByPreference)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("work");
    QDir(root.path()).mkpath("app/bin/Profiles");
    QDir(root.path()).mkpath("app/Profiles");
    const QString work = root.filePath("work");
    const QString bin = root.filePath("app/bin");
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), QDir(bin).filePath("Profiles"));
    QDir(root.path()).rmdir("app/bin/Profiles");
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), root.filePath("app/Profiles"));
    QDir(root.path()).rmdir("app/Profiles");
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), QDir(work).filePath("Profiles"));
}

} // namespace
} // namespace bruneld
