/*
 * Checks how an app's icon becomes a PNG file on disk: its name, its colours and the thread the
 * source is asked on. A source double hands back fixed pixels, runTask drives each extraction to
 * its end, and the tests read the result back from a temporary folder. The clock is passed in
 * where a name has to be predicted. writeAppIconPng is also called directly, for bad pixel data
 * and for a name that is already taken.
 */
#include "platform/host/app_icon_extractor.h"

#include "platform/host/app_icon_extractor_parts.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

namespace bruneld::test {
namespace {

// Answers a fixed picture and notes every call and the thread it came on.
class RecordingIconSource final : public AppIconSource
{
public:
    explicit RecordingIconSource(bool worker, std::optional<AppIconPixels> answer) : m_worker(worker), m_answer(answer)
    {
    }
    // The extractor picks the thread for iconFor by this answer: the first test expects the GUI
    // thread for false and another one for true.
    bool runsOnWorker() const override { return m_worker; }
    std::optional<AppIconPixels> iconFor(const std::string &path) override
    {
        // Written without a lock, possibly on a worker, so read these fields only after runTask
        // has returned.
        paths.push_back(path);
        onGuiThread = QThread::currentThread() == qApp->thread();
        return m_answer;
    }

    std::vector<std::string> paths;
    bool onGuiThread = false;

private:
    bool m_worker;
    std::optional<AppIconPixels> m_answer;
};

AppIconPixels twoByTwo()
{
    // Row by row from the top, as 0xAARRGGBB: opaque red and half-transparent green, then a clear
    // pixel and opaque blue.
    return {2, 2, {0xFFFF0000u, 0x8000FF00u, 0x00000000u, 0xFF0000FFu}};
}

TEST(AppIconExtractor, WritesANewPngInTheAppDataFolder)
{
    for (const bool worker : {false, true}) {
        QTemporaryDir appData;
        RecordingIconSource source(worker, twoByTwo());
        // The clock stands still, so both extractions below ask for the same file name.
        AppIconExtractor extractor(source, appData.path(), [] { return std::int64_t(1700000000123456); });
        const QString folder = QDir(appData.path()).filePath(QStringLiteral("quillet/app-icons"));
        EXPECT_EQ(AppIconExtractorParts::iconFolder(extractor), folder);

        const auto first = runTask(extractor.extract(QStringLiteral("C:\\Program Files\\Ünïcode\\app.exe")));
        ASSERT_TRUE(first.has_value()) << worker;
        EXPECT_EQ(*first, folder + QStringLiteral("/app_icon_1700000000123456.png"));
        EXPECT_EQ(source.paths, std::vector<std::string>{"C:\\Program Files\\Ünïcode\\app.exe"});
        EXPECT_EQ(source.onGuiThread, !worker);
        const QImage image(*first);
        ASSERT_EQ(image.size(), QSize(2, 2));
        EXPECT_EQ(image.pixel(0, 0), 0xFFFF0000u);
        EXPECT_EQ(image.pixel(1, 1), 0xFF0000FFu);
        // Pixel (1, 0) is the second value, 0x8000FF00; its alpha has to survive the PNG.
        EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0x80);

        // Same microsecond: the first file stays, the second gets the next free name.
        const auto second = runTask(extractor.extract(QStringLiteral("/bin/x")));
        ASSERT_TRUE(second.has_value());
        EXPECT_EQ(*second, folder + QStringLiteral("/app_icon_1700000000123457.png"));
        EXPECT_EQ(QImage(*first).pixel(0, 0), 0xFFFF0000u);
    }
}

TEST(AppIconExtractor, NoIconOrNoPathWritesNothing)
{
    QTemporaryDir appData;
    RecordingIconSource none(true, std::nullopt);
    AppIconExtractor extractor(none, appData.path());
    EXPECT_EQ(runTask(extractor.extract(QStringLiteral("/bin/x"))), std::nullopt);
    EXPECT_EQ(runTask(extractor.extract(QString())), std::nullopt);
    EXPECT_EQ(none.paths, std::vector<std::string>{"/bin/x"}) << "an empty path asks nothing";
    // The folder is not made ahead of need: two extractions without an icon leave it missing.
    EXPECT_FALSE(QDir(AppIconExtractorParts::iconFolder(extractor)).exists());

    // Pixels that do not add up to the size are refused, not read past their end.
    EXPECT_EQ(writeAppIconPng({4, 4, {0xFF000000u}}, AppIconExtractorParts::iconFolder(extractor), 1), std::nullopt);
    // Zero by zero does add up to an empty pixel list, so an empty size has to be refused in its
    // own right.
    EXPECT_EQ(writeAppIconPng({0, 0, {}}, AppIconExtractorParts::iconFolder(extractor), 1), std::nullopt);
}

TEST(AppIconExtractor, NeverReplacesAFile)
{
    QTemporaryDir appData;
    const QString folder = QDir(appData.path()).filePath(QStringLiteral("icons"));
    QDir().mkpath(folder);
    QFile taken(folder + QStringLiteral("/app_icon_5.png"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.write("mine");
    taken.close();
    // The name for 5 is taken, so the number counts up to 6.
    EXPECT_EQ(writeAppIconPng(twoByTwo(), folder, 5), folder + QStringLiteral("/app_icon_6.png"));
    ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
    EXPECT_EQ(taken.readAll(), QByteArray("mine"));
}

} // namespace
} // namespace bruneld::test
