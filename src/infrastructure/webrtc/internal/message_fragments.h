#pragma once

// Carries a text message larger than the channel's maximum message size as binary
// fragments, and puts it back together on the receiving side. The channel is ordered and
// reliable and a sender never interleaves two messages, so fragments need no message id.
//
// Wire form of one fragment (a binary message):
//   first:        'F' | total text length, 8 bytes big-endian | text bytes
//   continuation: 'C' | text bytes
// Any other binary message is not ours and is ignored.

#include "infrastructure/signaling/encoded_text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

// Each fragment is at most maxFragmentBytes long, header included (maxFragmentBytes > 9).
std::vector<std::string> splitIntoFragments(std::string_view text, std::size_t maxFragmentBytes);

// The fragments of splitIntoFragments, cut one at a time as they go out, from a text kept in
// pieces: only one fragment's bytes exist at a time.
class FragmentSource
{
public:
    FragmentSource(EncodedText text, std::size_t maxFragmentBytes);

    bool done() const { return m_sent >= m_total && m_started; }
    std::string next();

private:
    void copy(std::string &out, std::size_t count);

    EncodedText m_text;
    std::size_t m_maxFragmentBytes;
    std::size_t m_total;
    std::size_t m_sent = 0;
    std::size_t m_piece = 0;  // where the next byte is: piece index
    std::size_t m_offset = 0; // and offset within it
    bool m_started = false;
};

// A received text kept in the fragments it came in. Putting tens of MiB together touches as
// much fresh memory, which costs more than a frame: that is left to whoever joins it (a worker).
class ReceivedText
{
public:
    std::size_t size() const { return m_size; }
    void append(std::string bytes, std::size_t from);
    std::string join() &&;

private:
    struct Piece
    {
        std::string bytes;
        std::size_t from = 0; // where the text starts in it, after the fragment's header
    };
    std::vector<Piece> m_pieces;
    std::size_t m_size = 0;
};

class FragmentAssembler
{
public:
    explicit FragmentAssembler(std::size_t maxMessageBytes);

    // Feeds one binary message; returns the whole text once its last fragment is in. A
    // message announced larger than the cap is skipped to its end and never returned.
    std::optional<ReceivedText> take(std::string fragment);
    // The same, joined at once.
    std::optional<std::string> add(std::string_view fragment);

    // Drops a partly received message (channel closed, or a text message came between).
    void reset();
    bool hasPartial() const { return m_expected > 0; }

private:
    std::size_t m_maxMessageBytes;
    std::uint64_t m_expected = 0; // bytes of the message under way, 0 when none
    std::uint64_t m_received = 0;
    bool m_skipping = false;
    ReceivedText m_text;
};

} // namespace bruneld
