/*
 * Splits texts into fragments of at most 100 bytes and puts them together again. Fragments come
 * either from a whole text at once or one at a time from a text held in pieces, and both ways must
 * give the same list. The assembler takes them in order and yields nothing until the last one,
 * either as a joined string or as a text still in its pieces. The final test covers input that
 * must not yield a message: too long, abandoned, reset or foreign.
 */
#include "infrastructure/webrtc/internal/message_fragments.h"

#include <gtest/gtest.h>

#include <string>

namespace bruneld {
namespace {

// The alphabet repeats, so pattern(28) ends in "zab". Neighbouring characters differ, which makes
// a lost or shifted byte visible where a uniform fill would hide it.
std::string pattern(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST(MessageFragmentsTest, SplitsWithinTheLimitAndReassembles)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(91), std::size_t(92), std::size_t(100),
                                   std::size_t(1000), std::size_t(99999)}) {
        SCOPED_TRACE(size);
        const std::string text = pattern(size);
        const auto fragments = splitIntoFragments(text, 100);
        // The cap of 1 MiB is far above the longest text here, so it plays no part in this test.
        FragmentAssembler assembler(1 << 20);
        FragmentAssembler inPieces(1 << 20); // kept in its fragments until joined
        std::optional<std::string> whole;
        std::optional<ReceivedText> kept;
        for (std::size_t i = 0; i < fragments.size(); ++i) {
            EXPECT_LE(fragments[i].size(), 100u);
            // Checked before the next fragment is added, so a text completed too early is caught
            // even if later fragments would replace the result.
            EXPECT_FALSE(whole) << "finished before the last fragment";
            whole = assembler.add(fragments[i]);
            kept = inPieces.take(fragments[i]);
        }
        // This also holds for the empty text: it must still produce at least one fragment, or the
        // loop would never set a result.
        ASSERT_TRUE(whole);
        EXPECT_EQ(*whole, text);
        EXPECT_FALSE(assembler.hasPartial());
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->size(), size);
        // The size is read first because join takes the pieces over from the object.
        EXPECT_EQ(std::move(*kept).join(), text);
    }
}

// Cut one at a time from a text in pieces, the fragments are those of the whole text.
TEST(MessageFragmentsTest, FragmentsCutFromPiecesAreTheSplitOnes)
{
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(91), std::size_t(92), std::size_t(100),
                                   std::size_t(1000), std::size_t(99999)}) {
        for (const std::size_t pieceSize : {std::size_t(1), std::size_t(7), std::size_t(99), std::size_t(100000)}) {
            SCOPED_TRACE(std::to_string(size) + " in pieces of " + std::to_string(pieceSize));
            const std::string text = pattern(size);
            EncodedText pieces;
            // A text of 100 in pieces of 7 gives fourteen full pieces and one of 2. An empty text
            // appends no piece at all, yet must still match the split result.
            for (std::size_t at = 0; at < size; at += pieceSize)
                pieces.append(text.substr(at, pieceSize));
            FragmentSource source(pieces, 100);
            std::vector<std::string> cut;
            // The count bound turns a source that never reports its end into a failed comparison
            // instead of an endless loop. The longest text needs a little over 1000 fragments,
            // well below it.
            while (!source.done() && cut.size() < 10000)
                cut.push_back(source.next());
            EXPECT_EQ(cut, splitIntoFragments(text, 100));
        }
    }
}

TEST(MessageFragmentsTest, DropsWhatCannotBeAWholeMessage)
{
    const auto big = splitIntoFragments(pattern(500), 100);
    // At 150 bytes the text needs two fragments, so feeding the first leaves the assembler in the
    // middle of a message.
    const auto small = splitIntoFragments(pattern(150), 100);

    FragmentAssembler capped(400); // announced 500 > cap: skipped to its end, then usable
    for (const std::string &fragment : big)
        EXPECT_FALSE(capped.add(fragment));
    EXPECT_EQ(capped.add(small[0]), std::nullopt);
    EXPECT_EQ(capped.add(small[1]), pattern(150));

    FragmentAssembler restarted(1 << 20); // a new first fragment abandons the unfinished one
    restarted.add(big[0]);
    restarted.add(small[0]);
    EXPECT_EQ(restarted.add(small[1]), pattern(150));

    FragmentAssembler closed(1 << 20); // reset on close: continuations of the old one ignored
    closed.add(big[0]);
    closed.reset();
    // Starts at 1 because the first fragment went in before the reset. Without it, the rest have
    // no message to belong to.
    for (std::size_t i = 1; i < big.size(); ++i)
        EXPECT_FALSE(closed.add(big[i]));

    FragmentAssembler foreign(1 << 20); // binary messages not of ours are ignored
    EXPECT_FALSE(foreign.add(""));
    EXPECT_FALSE(foreign.add("C stray continuation"));
    EXPECT_FALSE(foreign.add("\x89PNG"));
    // Ignored input must also leave no unfinished message behind.
    EXPECT_FALSE(foreign.hasPartial());
}

} // namespace
} // namespace bruneld
