#include "infrastructure/persistence/host_database.h"
#include "test_paths.h"

#include "support/run_task.h"
#include "tools/host_database_writer_rounds.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <string>

namespace bruneld {
namespace {

using test::runTask;

// Starts the writer and kills it (SIGKILL) `delay` after it has finished at least `rounds`
// rounds, so that the kill lands at different points of the next round's saves.
void writeAndKill(const QString &appData, int firstRound, int rounds, std::chrono::milliseconds delay)
{
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(BRUNELD_HOST_DATABASE_WRITER), {appData, QString::number(firstRound)});
    ASSERT_TRUE(writer.waitForStarted(10000)) << writer.errorString().toStdString();

    const QDeadlineTimer watchdog(30000);
    int finished = 0;
    while (finished < rounds && !watchdog.hasExpired()) {
        if (!writer.canReadLine() && !writer.waitForReadyRead(1000)) {
            ASSERT_EQ(writer.state(), QProcess::Running) << "the writer ended by itself";
            continue;
        }
        while (writer.canReadLine())
            if (writer.readLine().startsWith("round "))
                ++finished;
    }
    // Lines can arrive together, so more rounds may be done by now; that is fine.
    ASSERT_GE(finished, rounds) << "the writer did not get far enough in time";
    // A real pause: the point to hit is inside another process's file writes.
    QThread::msleep(static_cast<unsigned long>(delay.count()));
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
}

TEST(HostDatabaseCrash, AKilledWriterLeavesEveryProfileWhollyOldOrWhollyNew)
{
    QTemporaryDir dir;
    const QString appData = dir.path();
    for (int cycle = 0; cycle < 8; ++cycle) {
        writeAndKill(appData, cycle * 1000 + 1, 2 + cycle % 3, std::chrono::milliseconds(cycle * 3));
        if (::testing::Test::HasFatalFailure())
            return;

        {
            HostDatabase probe(appData);
            sqlite::Connection db = sqlite::Connection::open(probe.filePath().toStdString());
            sqlite::Statement check = db.prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.step());
            EXPECT_EQ(check.text(0), "ok") << "cycle " << cycle;
        }

        HostDatabase database(appData);
        runTask(database.open());
        const std::vector<Profile> profiles = runTask(database.loadProfiles());
        ASSERT_EQ(profiles.size(), std::size_t(test::writerProfileCount)) << "cycle " << cycle;
        for (const Profile &profile : profiles) {
            const int index = std::stoi(profile.id.substr(profile.id.rfind('-') + 1));
            const int round = std::stoi(profile.name.substr(profile.name.find(' ') + 1));
            // The round this cycle reached, or an earlier one when the kill came before its save.
            EXPECT_EQ(profile, test::writerProfile(round, index)) << "cycle " << cycle << ", " << profile.id;
        }
    }
}

} // namespace
} // namespace bruneld
