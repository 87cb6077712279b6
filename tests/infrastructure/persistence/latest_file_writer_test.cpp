/*
 * Checks that queued writes to one path collapse into the newest, that a removal passes through
 * the same writer, and that destruction finishes what is queued. Content comes from producer
 * callbacks run on the writer's worker, so a test steers the worker by blocking or breaking one. A
 * file is read only after flush() or after the writer is gone.
 */
#include "infrastructure/persistence/latest_file_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace bruneld {
namespace {

std::string contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<none>";
    return file.readAll().toStdString();
}

TEST(LatestFileWriter, ABurstWhileBusyEndsInOneWriteOfTheLastContent)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString busyPath = folder.filePath(QStringLiteral("busy.txt"));
    const QString path = folder.filePath(QStringLiteral("nested/state.json"));
    std::atomic<bool> release = false;
    std::atomic<bool> busy = false;
    std::atomic<int> produced = 0;
    LatestFileWriter writer("Test");

    // Holds the worker until the burst below is queued.
    writer.write(busyPath, [&] {
        busy = true;
        busy.notify_all();
        release.wait(false);
        return std::optional<std::string>("busy");
    });
    // Waits until the worker is inside the first producer; otherwise it might still pick up part
    // of the burst.
    busy.wait(false);
    for (int i = 1; i <= 5; ++i)
        writer.write(path, [&produced, i] {
            ++produced;
            return std::optional<std::string>("v" + std::to_string(i));
        });
    release = true;
    release.notify_all();
    writer.flush();

    // Five requests leave one pending entry, so v1 to v4 are never even produced.
    EXPECT_EQ(produced.load(), 1);
    EXPECT_EQ(contentOf(path), "v5");
    EXPECT_EQ(contentOf(busyPath), "busy");

    writer.remove(path);
    writer.flush();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(LatestFileWriter, FinishesQueuedWritesBeforeItIsGoneAndOutlivesAFailingProducer)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("last.txt"));
    {
        LatestFileWriter writer("Test");
        writer.write(folder.filePath(QStringLiteral("broken.txt")),
                     []() -> std::optional<std::string> { throw std::runtime_error("no content"); });
        // Queued behind a throwing producer: the exception may cost only its own file.
        writer.write(path, [] { return std::optional<std::string>("kept"); });
    }
    EXPECT_EQ(contentOf(path), "kept");
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("broken.txt"))));
}

} // namespace
} // namespace bruneld
