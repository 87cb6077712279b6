/*
 * Checks how a name sent by a phone becomes a file in a folder on the host. One function reduces
 * any text to a single plain file name, another builds a name from the media type and the time,
 * and a third opens a new file under the first free variant of a name. All of them take the time
 * as an argument, so the names that contain it can be predicted. The claim tests work on real
 * files in a temporary folder, where each claim sees what the earlier ones left.
 */
#include "state/host/received_file_names.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace bruneld {
namespace {

// The expected names below contain these milliseconds, 1700000000123, so the two must change
// together.
const TimePoint now = fromEpochMs(1'700'000'000'123);

TEST(SafeReceivedFileName, NamesFromThePhoneBecomeOnePlainFileName)
{
    struct Row
    {
        const char *input;
        std::string expected;
    };
    // Used when no name is left: empty or blank text, "." and "..", and a path that ends in a
    // separator. "..." is not one of these and becomes "___".
    const std::string timed = "received-1700000000123.bin";
    // Both kinds of slash end a folder part, and only the last part counts. Outer blanks are
    // trimmed, but dots and blanks at the end of what remains become underscores one by one, so
    // the four characters after "report" in "report . ." give four. Windows reserves its device
    // names whatever extension follows, so the part before the first dot decides, in any case:
    // "AUX.tar.gz" gets a prefix, "COM10" does not. One literal is split because "\x01" would
    // otherwise take the "c" as a further hex digit.
    const Row rows[] = {
        {"photo.jpg", "photo.jpg"},
        {"  spaced name.txt  ", "spaced name.txt"},
        {"../../x", "x"},
        {"..\\..\\x.txt", "x.txt"},
        {"/etc/passwd", "passwd"},
        {"C:\\Windows\\win.ini", "win.ini"},
        {"C:evil.txt", "C_evil.txt"},
        {"\\\\server\\share\\doc.pdf", "doc.pdf"},
        {"a:b?.txt", "a_b_.txt"},
        {"<>|\"*.txt", "_____.txt"},
        {"tab\tand\x01"
         "control",
         "tab_and_control"},
        {"", timed},
        {"   ", timed},
        {".", timed},
        {"..", timed},
        {"dir/..", timed},
        {"dir/", timed},
        {".env", ".env"},
        {"...", "___"},
        {"report.", "report_"},
        {"report . .", "report____"},
        {"CON", "_CON"},
        {"con", "_con"},
        {"nul.txt", "_nul.txt"},
        {"AUX.tar.gz", "_AUX.tar.gz"},
        {"PRN", "_PRN"},
        {"COM1", "_COM1"},
        {"com9.log", "_com9.log"},
        {"LPT1", "_LPT1"},
        {"lpt9.txt", "_lpt9.txt"},
        {"CON .txt", "_CON .txt"},
        {"COM0", "COM0"},
        {"COM10", "COM10"},
        {"CONSOLE.txt", "CONSOLE.txt"},
        {"NULL", "NULL"},
        {".bruneld-transfer-tx-1.tmp", "_.bruneld-transfer-tx-1.tmp"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(safeReceivedFileName(row.input, now), row.expected) << "input: " << row.input;
}

TEST(SafeReceivedFileName, VeryLongNamesAreShortenedKeepingExtensionAndUtf8)
{
    const std::string longName = std::string(300, 'a') + ".txt";
    const std::string shortened = safeReceivedFileName(longName, now);
    // The input has 304 bytes. Equality shows that no more of the name is dropped than needed.
    EXPECT_EQ(shortened.size(), maxReceivedFileNameBytes);
    EXPECT_TRUE(shortened.ends_with(".txt"));

    // "é" is two bytes: cutting must not leave half of one.
    std::string accents;
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9";
    const std::string cut = safeReceivedFileName(accents + "x.jpg", now);
    // Not an equality: when the limit falls inside a two-byte character, the result ends up a byte
    // shorter.
    EXPECT_LE(cut.size(), maxReceivedFileNameBytes);
    EXPECT_TRUE(cut.ends_with("\xC3\xA9.jpg"));
    // Decoding replaces broken UTF-8 with U+FFFD, so a halved character would not survive the
    // round trip.
    EXPECT_TRUE(QString::fromUtf8(cut.data(), qsizetype(cut.size())).toUtf8().toStdString() == cut);

    // Here the extension alone exceeds the limit and cannot be kept whole.
    const std::string hugeExtension = "a." + std::string(300, 'b');
    EXPECT_EQ(safeReceivedFileName(hugeExtension, now).size(), maxReceivedFileNameBytes);
}

TEST(DefaultReceivedFileName, ExtensionFollowsMediaType)
{
    EXPECT_EQ(defaultReceivedFileName("image", now), "received-1700000000123.png");
    EXPECT_EQ(defaultReceivedFileName("video", now), "received-1700000000123.mp4");
    EXPECT_EQ(defaultReceivedFileName("text", now), "received-1700000000123.bin");
    EXPECT_EQ(defaultReceivedFileName("", now), "received-1700000000123.bin");
}

class ClaimUniqueReceivedFile : public ::testing::Test
{
protected:
    QString existing(const QString &name, const QByteArray &content = "original")
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    QString claim(const std::string &name)
    {
        // The file stays in the folder after this helper returns, which is why the next claim of
        // the same name finds it taken.
        auto file = claimUniqueReceivedFile(m_dir.path(), name, now);
        file->write("new");
        return QFileInfo(file->fileName()).fileName();
    }
    QByteArray contentOf(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(ClaimUniqueReceivedFile, TakenNamesGetTheNextFreeSuffixAndStayUntouched)
{
    EXPECT_EQ(claim("photo.jpg"), "photo.jpg");
    EXPECT_EQ(claim("photo.jpg"), "photo-1.jpg");
    EXPECT_EQ(claim("photo.jpg"), "photo-2.jpg");
    existing(".env");
    // A leading dot does not start an extension, so the suffix goes to the end. With several dots
    // only the last one counts.
    EXPECT_EQ(claim(".env"), ".env-1");
    existing("archive.tar.gz");
    EXPECT_EQ(claim("archive.tar.gz"), "archive.tar-1.gz");
    EXPECT_EQ(contentOf(".env"), "original");
    EXPECT_EQ(contentOf("archive.tar.gz"), "original");
}

TEST_F(ClaimUniqueReceivedFile, DanglingLinkCountsAsTaken)
{
    // The link's target does not exist. A check that follows links would call the name free, and
    // opening it would then create "nowhere" through the link.
    ASSERT_TRUE(QFile::link(m_dir.filePath("nowhere"), m_dir.filePath("link.txt")));
    EXPECT_EQ(claim("link.txt"), "link-1.txt");
    EXPECT_FALSE(QFile::exists(m_dir.filePath("nowhere")));
}

TEST_F(ClaimUniqueReceivedFile, AfterNineHundredNinetyNineTheMillisecondsAreUsed)
{
    existing("a.txt");
    // Together with a.txt this takes the plain name and each numbered suffix from 1 to 999.
    for (int i = 1; i <= 999; ++i)
        existing(QStringLiteral("a-%1.txt").arg(i));
    EXPECT_EQ(claim("a.txt"), "a-1700000000123.txt");
    // The name with the milliseconds is now taken too, and the search ends with an error.
    EXPECT_THROW(claim("a.txt"), TransferError);
}

TEST_F(ClaimUniqueReceivedFile, MissingFolderIsAnErrorNotALoop)
{
    // In a folder that does not exist no suffix can ever succeed, so the failure must not be
    // treated like a taken name.
    EXPECT_THROW(claimUniqueReceivedFile(m_dir.filePath("missing"), "a.txt", now), TransferError);
}

} // namespace
} // namespace bruneld
