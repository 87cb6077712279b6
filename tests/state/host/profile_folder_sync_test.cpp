/*
 * Checks how a folder of JSON files becomes a set of profiles and is kept up to date. A first pass
 * runs at the start; later changes are noticed by a watch on the real folder, which arms a
 * debounce on a hand-driven timer, and a new pass runs when that expires. Each pass that applies
 * something reports a reload, and files it could not take are reported apart. The tests change
 * files, let the debounce run out, and compare the recorded reports. File work is done on a pool,
 * so a test must let its results arrive before it moves the clock or counts reloads.
 */
#include "state/host/profile_folder_sync.h"

#include "domain/profile_bounds.h"
#include "state/host/profile_folder_sync_parts.h"
#include "support/log_capture.h"
#include "support/many_keys_json.h"
#include "support/pool_work.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace bruneld {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using Reason = LeftOutProfileFile::Reason;

// Rewrites the file in place, and closes and flushes it when the QFile goes out of scope. If
// opening fails, the test is marked failed but its body goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Joins the texts without escaping, so pass plain ids and names: "a" and "Alpha" give
// {"id":"a","name":"Alpha","actions":[]}.
QByteArray profileJson(const char *id, const char *name)
{
    return QByteArray(R"({"id":")") + id + R"(","name":")" + name + R"(","actions":[]})";
}

// A folder, its sync and a record of both callbacks. sync comes last because it is built from
// timers and its callbacks write to the two lists, so it is also destroyed before them.
struct Fixture
{
    QTemporaryDir dir;
    ManualTimerSource timers;
    std::vector<ProfileFolderReload> reloads;
    std::vector<std::vector<LeftOutProfileFile>> leftOut;
    ProfileFolderSync sync{timers, [this](const ProfileFolderReload &r) { reloads.push_back(r); },
                           [this](const std::vector<LeftOutProfileFile> &files) { leftOut.push_back(files); }};

    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Runs the first pass to its end, so its reload is already recorded on return. The result is
    // the number of profiles loaded.
    int start() { return runTask(sync.start(dir.path())); }

    // Waits for the watch to notice a change, then lets the debounce run out and the pass end.
    bool settle()
    {
        // Taken before waiting, so an earlier reload is not mistaken for the new one. A pass that
        // applies nothing makes settle return false after its timeout.
        const std::size_t before = reloads.size();
        if (!QTest::qWaitFor([&] { return timers.activeTimerCount() > 0; }, 5000))
            return false;
        // Further events of the same change, and the listings they start, restart the debounce.
        if (!test::poolWorkDelivered())
            return false;
        // Time moves just here, so the debounce cannot expire on its own while the test is still
        // writing files.
        timers.advance(300ms);
        return QTest::qWaitFor([&] { return reloads.size() > before; }, 10000);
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
    // A.JSON counts in spite of its upper-case suffix. notes.txt, broken.json and the folder
    // x.json do not, which leaves two.
    EXPECT_EQ(f.start(), 2);
    ASSERT_EQ(f.reloads.size(), 1u);
    ASSERT_EQ(f.reloads[0].loaded.size(), 2u);
    // Profiles come in the order of their file names, so the indexes here are fixed.
    EXPECT_EQ(f.reloads[0].loaded[0].id, "a");
    EXPECT_EQ(f.reloads[0].loaded[1].name, "Beta");
    EXPECT_TRUE(f.reloads[0].removedIds.empty());
    ASSERT_EQ(f.leftOut.size(), 1u) << "a folder is not told of; a broken file is";
    EXPECT_EQ(f.leftOut[0],
              (std::vector<LeftOutProfileFile>{{f.path("broken.json").toStdString(), Reason::notProfile}}));
}

// Files in another encoding or of broken JSON are told once and logged once, until they change.
TEST(ProfileFolderSync, ABrokenFileIsToldAndLoggedOnceUntilItChanges)
{
    Fixture f;
    test::LogCapture log;
    writeFile(f.path("good.json"), profileJson("good", "Good"));
    // The JSON after the three-byte mark is valid; the mark alone is the reason for refusing the
    // file.
    writeFile(f.path("bom.json"), "\xEF\xBB\xBF" + profileJson("bom", "Bom"));
    // utf16() gives code units in the host's byte order, which matches the FF FE mark on a
    // little-endian machine. Each unit is two bytes, hence the size times 2.
    const QString utf16 = QString::fromLatin1(profileJson("wide", "Wide"));
    writeFile(f.path("utf16.json"),
              QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2));
    // In UTF-8 the byte E9 opens a three-byte sequence, but a quote follows it, so the text is
    // invalid although it is proper Latin-1.
    writeFile(f.path("latin1.json"), "{\"id\":\"l\",\"name\":\"caf\xE9\"}");
    writeFile(f.path("broken.json"), "{not json");
    EXPECT_EQ(f.start(), 1);
    const auto at = [&](const char *name) { return f.path(name).toStdString(); };
    ASSERT_EQ(f.leftOut.size(), 1u);
    // The list is in file name order and holds all four bad files in one call.
    EXPECT_EQ(f.leftOut[0], (std::vector<LeftOutProfileFile>{{at("bom.json"), Reason::notUtf8},
                                                             {at("broken.json"), Reason::notProfile},
                                                             {at("latin1.json"), Reason::notUtf8},
                                                             {at("utf16.json"), Reason::notUtf8}}));
    // Counts by prefix because the text after the colon is the reason, which differs from file to
    // file.
    const auto failures = [&](const char *name) {
        const std::string prefix = "[Host] Failed to load profile from " + at(name) + ": ";
        return std::count_if(log.lines().begin(), log.lines().end(),
                             [&](const std::string &line) { return line.starts_with(prefix); });
    };
    EXPECT_TRUE(log.contains("[Host] Failed to load profile from " + at("bom.json")
                             + ": not UTF-8 text: it begins with a byte-order mark"));
    EXPECT_TRUE(log.contains("[Host] Failed to load profile from " + at("utf16.json")
                             + ": not UTF-8 text: it looks like UTF-16"));

    // Changing the good file forces another pass over the folder while the broken ones stay as
    // they were.
    writeFile(f.path("good.json"), profileJson("good", "Good 2"));
    ASSERT_TRUE(f.settle());
    // The pass met the same four files, and an unchanged list is not handed to the owner again.
    EXPECT_EQ(f.leftOut.size(), 1u);
    EXPECT_EQ(failures("broken.json"), 1);
    EXPECT_EQ(failures("bom.json"), 1);

    // Still broken, but with other content: that is enough for a new log line, while bom.json,
    // untouched, keeps its count of 1.
    writeFile(f.path("broken.json"), "{still not json");
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(failures("broken.json"), 2) << "a changed file is logged again";
    EXPECT_EQ(failures("bom.json"), 1);
}

// A file of about 1 MiB whose tile payload holds distinct keys: all in one object it is refused
// at the key bound (and logged), in objects within the bound it loads.
TEST(ProfileFolderSync, AFileOfManyKeysIsRefusedOrReadWithinItsBound)
{
    test::LogCapture log;
    Fixture f;
    // Wraps the payload in a profile with one action. The payload is inserted as raw JSON, so it
    // must be a complete value.
    const auto withPayload = [](const char *id, const std::string &payload) {
        return QByteArray::fromStdString(R"({"id":")" + std::string(id) + R"(","name":"Keys","actions":[{"id":"t",)"
                                         + R"("label":"T","kind":"keystroke","payload":)" + payload + "}]}");
    };
    // The two files hold about the same amount of text, so the result depends on how the keys are
    // spread and not on the file size.
    writeFile(f.path("one.json"), withPayload("one", test::distinctKeysObject(1024 * 1024)));
    writeFile(f.path("many.json"), withPayload("many", R"({"x":)" + test::keysWithinBound(1024 * 1024) + "}"));
    EXPECT_EQ(f.start(), 1);
    ASSERT_EQ(f.reloads.size(), 1u);
    ASSERT_EQ(f.reloads[0].loaded.size(), 1u);
    EXPECT_EQ(f.reloads[0].loaded[0].id, "many");
    // The key k1024 is found in the second object of the array, which shows that reading went on
    // past the first object instead of stopping at the bound.
    EXPECT_EQ(f.reloads[0].loaded[0].actions.at(0).payload.at("x").at(1).at("k1024"), 1024);
    EXPECT_TRUE(log.contains("[Host] Failed to load profile from " + f.path("one.json").toStdString()
                             + ": Profile: JSON object holds more than 1024 keys"));
}

TEST(ProfileFolderSync, EmptyOrMissingFolderChangesNothing)
{
    Fixture f;
    EXPECT_EQ(f.start(), 0);
    EXPECT_TRUE(f.reloads.empty());
    Fixture missing;
    // A missing folder gives the same result as an empty one: a count of 0 and no reload.
    EXPECT_EQ(runTask(missing.sync.start(missing.path("nowhere"))), 0);
    EXPECT_TRUE(missing.reloads.empty());
}

TEST(ProfileFolderSync, DeletedFileDropsItsProfileAfterTheDebounce)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    writeFile(f.path("b.json"), profileJson("b", "Beta"));
    f.start();
    ASSERT_TRUE(QFile::remove(f.path("b.json")));
    ASSERT_TRUE(f.settle());
    // One reload from the start and one from the deletion.
    ASSERT_EQ(f.reloads.size(), 2u);
    EXPECT_EQ(f.reloads[1].removedIds, (std::vector<std::string>{"b"}));
    // loaded is the whole folder as it stands, not just what changed: a.json was not touched and
    // is listed again.
    EXPECT_EQ(f.reloads[1].loaded.size(), 1u);

    // Emptying the folder still reports one last reload that drops the rest.
    ASSERT_TRUE(QFile::remove(f.path("a.json")));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.size(), 3u);
    EXPECT_EQ(f.reloads[2].removedIds, (std::vector<std::string>{"a"}));
    // An empty folder is reported here, unlike at the start, because there was still a profile to
    // drop.
    EXPECT_EQ(f.reloads[2].loadedCount, 0);
}

TEST(ProfileFolderSync, HalfWrittenFileKeepsItsLastGoodProfile)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    f.start();
    // The text stops in the middle of a key, as a pass might find it while an editor is still
    // writing.
    writeFile(f.path("a.json"), R"({"id":"a","na)");
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.size(), 2u);
    // The pass did run and loaded nothing from a.json, but the file is still there, so its profile
    // must not be reported as removed.
    EXPECT_TRUE(f.reloads[1].removedIds.empty());
    EXPECT_TRUE(ProfileFolderSyncParts::folderProfileIds(f.sync).count("a"));

    writeFile(f.path("a.json"), profileJson("a", "Alpha 2"));
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.reloads.back().loaded.size(), 1u);
    EXPECT_EQ(f.reloads.back().loaded[0].name, "Alpha 2");
}

TEST(ProfileFolderSync, BurstOfSavesGivesOneReload)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    f.start();
    // Five steps of 100 ms make 500 ms, longer than the 300 ms that settle uses to run the
    // debounce out. No reload may come of it, because each save restarts the wait before it can
    // expire.
    for (int i = 0; i < 5; ++i) {
        writeFile(f.path("a.json"), profileJson("a", "Edited"));
        // The watch has told of the save, and the listing it started has answered.
        ASSERT_TRUE(test::poolWorkDelivered());
        f.timers.advance(100ms);
    }
    ASSERT_TRUE(f.settle());
    // Gives a surplus pass the chance to finish and be counted; without it the count below could
    // be right just because it was taken early.
    ASSERT_TRUE(test::poolWorkDelivered());
    // The first pass at the start and one for the whole burst.
    EXPECT_EQ(f.reloads.size(), 2u);
}

TEST(ProfileFolderSync, NewFileAfterStartIsRead)
{
    Fixture f;
    writeFile(f.path("a.json"), profileJson("a", "Alpha"));
    f.start();
    writeFile(f.path("b.json"), profileJson("b", "Beta"));
    ASSERT_TRUE(f.settle());
    // The count covers the whole folder, a.json as well as the new file.
    EXPECT_EQ(f.reloads.back().loadedCount, 2);
}

// What cannot be read at all, or is beyond a bound, is left out unopened (a FIFO would hold the
// reader until someone writes to it, /dev/zero would feed it without end), said once in the log
// and once to the owner; the other files still load.
TEST(ProfileFolderSync, LeavesOutWhatIsNoRegularFileOrBeyondABound)
{
    Fixture f;
    test::LogCapture log;
    writeFile(f.path("good.json"), profileJson("good", "Good"));
    // The link's name ends in .json, so it is picked up by name; what it leads to is a device, and
    // that is what must be found out before opening.
    ASSERT_EQ(::symlink("/dev/zero", f.path("zero.json").toLocal8Bit().constData()), 0);
    // The pipe itself has no .json name and is passed over. The link made to it next has one, and
    // must be judged by its target.
    const QString fifo = f.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::symlink(fifo.toLocal8Bit().constData(), f.path("fifo-link.json").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::mkfifo(f.path("plain-fifo.json").toLocal8Bit().constData(), 0600), 0);
    // A link to nothing, like the lock files some editors leave. It is neither loaded nor told of,
    // so it is absent from the expected list.
    ASSERT_EQ(::symlink("nowhere.json", f.path(".#lock.json").toLocal8Bit().constData()), 0);
    // Sparse: the size is past the bound without writing it.
    {
        QFile huge(f.path("huge.json"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // One byte over the bound, 8388608 + 1, so the limit itself is what is tested.
        ASSERT_TRUE(huge.resize(kMaxProfileFileBytes + 1));
    }
    Json many = Json::object({{"id", "many"}, {"actions", Json::array()}});
    // The loop includes the bound, which makes 16385 actions, one more than the 16384 allowed.
    for (std::size_t i = 0; i <= kMaxProfileActions; ++i)
        many["actions"].push_back(Json::object({{"id", "a" + std::to_string(i)}, {"label", "x"}, {"kind", "text"}}));
    writeFile(f.path("many.json"), QByteArray::fromStdString(many.dump()));

    EXPECT_EQ(f.start(), 1);
    ASSERT_EQ(f.reloads.size(), 1u);
    EXPECT_EQ(f.reloads[0].loaded[0].id, "good");
    ASSERT_EQ(f.leftOut.size(), 1u);
    const auto dirPath = [&](const char *name) { return f.path(name).toStdString(); };
    // Five files in name order, each with its own reason; the good file loaded beside them.
    EXPECT_EQ(f.leftOut[0], (std::vector<LeftOutProfileFile>{{dirPath("fifo-link.json"), Reason::notRegularFile},
                                                             {dirPath("huge.json"), Reason::tooLarge},
                                                             {dirPath("many.json"), Reason::tooManyActions},
                                                             {dirPath("plain-fifo.json"), Reason::notRegularFile},
                                                             {dirPath("zero.json"), Reason::notRegularFile}}));
    EXPECT_TRUE(log.contains("[Host] Left out profile file " + dirPath("zero.json") + ": not a regular file"));
    EXPECT_TRUE(log.contains("[Host] Left out profile file " + dirPath("huge.json") + ": larger than 8388608 bytes"));
    EXPECT_TRUE(log.contains("[Host] Left out profile file " + dirPath("many.json") + ": more than 16384 actions"));

    // A later pass says nothing more about the same files.
    writeFile(f.path("good.json"), profileJson("good", "Good 2"));
    // A full pass over the folder, which meets the same five files again.
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.leftOut.size(), 1u);
    EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(),
                         "[Host] Left out profile file " + dirPath("zero.json") + ": not a regular file"),
              1);
}

TEST(ProfileFolderSync, ReadsTheFirstFilesByNameAndLeavesOutTheRest)
{
    Fixture f;
    test::LogCapture log;
    for (int i = 0; i < kMaxProfileFiles + 3; ++i) {
        // Numbers start at 1000 so that they all have four digits, and sorting by name gives the
        // same order as counting. Without that, p10 would come before p2.
        const QByteArray id = QByteArray("p") + QByteArray::number(1000 + i);
        writeFile(f.dir.filePath(QString::fromLatin1(id + ".json")), profileJson(id.constData(), "P"));
    }
    EXPECT_EQ(f.start(), kMaxProfileFiles);
    ASSERT_EQ(f.leftOut.size(), 1u);
    ASSERT_EQ(f.leftOut[0].size(), 3u);
    // 259 files are written, p1000 to p1258. The first 256 end at p1255, so p1256 is the first one
    // left out.
    EXPECT_EQ(f.leftOut[0][0], (LeftOutProfileFile{f.path("p1256.json").toStdString(), Reason::tooManyFiles}));
    EXPECT_TRUE(log.contains("[Host] Left out 3 profile file(s) beyond the first 256 of " + f.dir.path().toStdString()
                             + ": p1256.json, p1257.json, p1258.json"));
}

// Files added in front of one read before push it past the bound: it is told of, and its profile
// is kept, since its file is still there.
TEST(ProfileFolderSync, AFileThatABoundLeavesOutKeepsItsProfile)
{
    Fixture f;
    writeFile(f.path("x-kept.json"), profileJson("kept", "Kept"));
    writeFile(f.path("y-other.json"), profileJson("other", "Other"));
    EXPECT_EQ(f.start(), 2);
    // The names start with p and sort before x and y, and 300 is more than the bound of 256, so
    // both earlier files end up behind it.
    for (int i = 0; i < 300; ++i) {
        const QByteArray id = QByteArray("p") + QByteArray::number(1000 + i);
        writeFile(f.dir.filePath(QString::fromLatin1(id + ".json")), profileJson(id.constData(), "P"));
    }
    // The writes may be seen in several passes.
    for (int pass = 0; pass < 10 && f.reloads.back().loadedCount != kMaxProfileFiles; ++pass)
        ASSERT_TRUE(f.settle());
    // At this point the loaded files are p1000 to p1255, and neither earlier file is among them.
    ASSERT_EQ(f.reloads.back().loadedCount, kMaxProfileFiles);
    EXPECT_TRUE(f.reloads.back().removedIds.empty());
    // The id is still held as coming from the folder, so the profile can be dropped later if its
    // file really goes.
    EXPECT_TRUE(ProfileFolderSyncParts::folderProfileIds(f.sync).count("kept"));
    EXPECT_TRUE(ProfileFolderSyncParts::folderProfileIds(f.sync).count("other"));
    ASSERT_FALSE(f.leftOut.empty());
    // The latest list is used, since several passes may each have reported a different one. With
    // 302 files it holds 46 names.
    const std::vector<LeftOutProfileFile> &told = f.leftOut.back();
    EXPECT_NE(std::find(told.begin(), told.end(),
                        LeftOutProfileFile{f.path("x-kept.json").toStdString(), Reason::tooManyFiles}),
              told.end());

    // Once it is within the bound again it reads as before; a removed file still drops its profile.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(QFile::remove(f.dir.filePath(QStringLiteral("p%1.json").arg(1000 + i))));
    ASSERT_TRUE(QFile::remove(f.path("y-other.json")));
    for (int pass = 0; pass < 10 && f.reloads.back().loadedCount != 1; ++pass)
        ASSERT_TRUE(f.settle());
    // The loop above may end because its passes ran out, so the count is checked here before the
    // rest relies on it.
    ASSERT_EQ(f.reloads.back().loadedCount, 1);
    EXPECT_EQ(f.reloads.back().loaded.at(0).id, "kept");
    // The ids of the 300 removed files and of y-other.json are gone; kept was held throughout and
    // is read from its file again.
    EXPECT_EQ(ProfileFolderSyncParts::folderProfileIds(f.sync), (std::set<std::string>{"kept"}));
}

// A folder removed (or moved away) and made again is watched again; while it is away nothing of
// its profiles changes.
TEST(ProfileFolderSync, FollowsTheFolderRemovedAndMadeAgain)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("Profiles"));
    ManualTimerSource timers;
    std::vector<ProfileFolderReload> reloads;
    // Built without the second callback: reporting files left out is optional.
    ProfileFolderSync sync{timers, [&](const ProfileFolderReload &r) { reloads.push_back(r); }};
    // Unlike the fixture's settle, this moves the clock whenever a timer is active and goes on
    // until the total is reached, because making a folder and then a file in it may take more than
    // one pass.
    const auto settle = [&](std::size_t count) {
        return QTest::qWaitFor(
            [&] {
                if (timers.activeTimerCount() > 0 && test::poolWorkDelivered())
                    timers.advance(300ms);
                return reloads.size() >= count;
            },
            10000);
    };
    // Missing at the start: made later, it is read.
    EXPECT_EQ(runTask(sync.start(folder)), 0);
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/a.json"), profileJson("a", "Alpha"));
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(reloads.back().loaded.at(0).id, "a");

    ASSERT_TRUE(QDir(folder).removeRecursively());
    // Its removal is a pass that finds no folder: nothing is applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.activeTimerCount() > 0; }, 10000));
    // The steps are done by hand because no reload is expected, so there is none to wait for.
    // Pending listings arrive first, then the debounce runs out.
    ASSERT_TRUE(test::poolWorkDelivered());
    timers.advance(300ms);
    // Lets the pass that found no folder come to its end, so that the count below is taken after
    // it and not before.
    ASSERT_TRUE(test::poolWorkDelivered());
    EXPECT_EQ(reloads.size(), 1u);

    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/b.json"), profileJson("b", "Beta"));
    ASSERT_TRUE(settle(2));
    ASSERT_EQ(reloads.back().loaded.size(), 1u);
    EXPECT_EQ(reloads.back().loaded[0].id, "b");
    // Profile a is dropped here and not when the folder went away: the folder is back, and its
    // file is not in it.
    EXPECT_EQ(reloads.back().removedIds, (std::vector<std::string>{"a"}));

    // Moved away and back under its name: still followed.
    const QString away = root.filePath(QStringLiteral("away"));
    ASSERT_TRUE(QDir().rename(folder, away));
    // An active timer shows that the move was noticed. Renaming back sooner could hide it, and the
    // test would then not cover following a folder that had left.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.activeTimerCount() > 0; }, 10000));
    ASSERT_TRUE(QDir().rename(away, folder));
    writeFile(folder + QStringLiteral("/c.json"), profileJson("c", "Gamma"));
    ASSERT_TRUE(settle(3));
    // b.json came back with the folder and c.json is new.
    EXPECT_EQ(reloads.back().loadedCount, 2);
}

TEST(ProfileFolderSync, CutsLongTextsAsASyncDoes)
{
    Fixture f;
    // 50 characters over the bound. They are plain ASCII, so characters and bytes count the same.
    const std::string name(kMaxShownTextCharacters + 50, 'n');
    writeFile(f.path("a.json"), QByteArray::fromStdString(
                                    Json::object({{"id", "a"}, {"name", name}, {"actions", Json::array()}}).dump()));
    EXPECT_EQ(f.start(), 1);
    // Cut to exactly the bound, with nothing added to mark the cut; the profile still loads.
    EXPECT_EQ(f.reloads[0].loaded[0].name, std::string(kMaxShownTextCharacters, 'n'));
}

TEST(ProfileFolderSync, ResolvesTheFolderByPreference)
{
    QTemporaryDir root;
    QDir(root.path()).mkpath("work");
    // Both candidates exist at first, the one beside the program and the one a level above it, so
    // the first check shows which is preferred.
    QDir(root.path()).mkpath("app/bin/Profiles");
    QDir(root.path()).mkpath("app/Profiles");
    const QString work = root.filePath("work");
    const QString bin = root.filePath("app/bin");
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), QDir(bin).filePath("Profiles"));
    // Removing the preferred folder before asking again makes the next choice show: first the one
    // above the program's folder, then the working folder.
    QDir(root.path()).rmdir("app/bin/Profiles");
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), root.filePath("app/Profiles"));
    QDir(root.path()).rmdir("app/Profiles");
    // This path was not created: the last choice is returned whether or not the folder exists,
    // which fits a sync that can wait for its folder.
    EXPECT_EQ(ProfileFolderSync::resolveProfilesFolder(work, bin), QDir(work).filePath("Profiles"));
}

} // namespace
} // namespace bruneld
