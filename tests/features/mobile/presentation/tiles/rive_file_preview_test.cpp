/*
 * Checks that a preview whose file cannot be played ends on the fallback icon, and that of a
 * missing path, a pipe and a file of noise just the last gets as far as the decoder. A factory
 * hands each preview a decoder that counts its calls, and the test polls the preview while the
 * event loop runs.
 */
#include "features/mobile/presentation/tiles/rive_file_preview.h"
#include "features/mobile/presentation/tiles/rive_file_preview_parts.h"

#include "features/mobile/presentation/tiles/tile_fixture.h"

#include <QFile>

#include <sys/stat.h>

namespace bruneld::test {
namespace {

class CountingDecoder final : public RiveDecoder
{
public:
    // The factory gives the decoder away in a unique_ptr, so the count lives in a shared int that
    // the test can still read.
    explicit CountingDecoder(std::shared_ptr<int> calls) : m_calls(std::move(calls)) {}
    std::unique_ptr<RiveAnimation> decode(const QByteArray &) override
    {
        ++*m_calls;
        return nullptr;
    }

private:
    std::shared_ptr<int> m_calls;
};

TEST(RiveFilePreviewTest, FilesThatCannotBePlayedShowTheFallbackIcon)
{
    QTemporaryDir folder;
    const QString missing = folder.filePath(QStringLiteral("missing.riv"));
    const QString fifo = folder.filePath(QStringLiteral("pipe.riv"));
    // Mode 0600 lets the owner read the pipe, so missing permission is not what keeps it from the
    // decoder.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString undecodable = folder.filePath(QStringLiteral("noise.riv"));
    {
        // The inner scope closes the file, which flushes its bytes before a preview reads it.
        QFile file(undecodable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a rive file");
    }
    auto decodes = std::make_shared<int>(0);
    const RiveDecoderFactory counting = [decodes] { return std::make_unique<CountingDecoder>(decodes); };
    for (const QString &path : {missing, fifo, undecodable}) {
        SCOPED_TRACE(path.toStdString());
        RiveFilePreview preview(path, nullptr, counting);
        preview.resize(120, 120);
        EXPECT_EQ(RiveFilePreviewParts::phase(preview), RiveFileLoad::Phase::pending);
        // A FIFO with no writer would block a reader for good: it must not even be opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return RiveFilePreviewParts::showsFallbackIcon(preview); }, 3000));
    }
    EXPECT_EQ(*decodes, 1) << "only the regular file reaches the decoder";

    // The built-in decoder decodes nothing: a path change loads again and falls back too.
    RiveFilePreview preview(missing);
    ASSERT_TRUE(QTest::qWaitFor([&] { return RiveFilePreviewParts::showsFallbackIcon(preview); }, 3000));
    preview.setPath(undecodable);
    // Pending right after setPath() shows that a new load has begun.
    EXPECT_EQ(RiveFilePreviewParts::phase(preview), RiveFileLoad::Phase::pending);
    EXPECT_TRUE(QTest::qWaitFor([&] { return RiveFilePreviewParts::showsFallbackIcon(preview); }, 3000));
}

} // namespace
} // namespace bruneld::test
