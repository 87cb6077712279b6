/*
 * Cuts long texts into marked fragments and rebuilds them on arrival. splitIntoFragments cuts
 * everything at once, while FragmentSource yields the same fragments one by one from a text in
 * pieces. FragmentAssembler uses the length in the first fragment to know when a message is whole,
 * then hands out a ReceivedText, whose pieces are joined only when one string is needed.
 */
#include "infrastructure/webrtc/internal/message_fragments.h"

#include <algorithm>
#include <utility>

namespace bruneld {

namespace {

constexpr char firstMark = 'F';
constexpr char continuationMark = 'C';
constexpr std::size_t lengthBytes = 8;

} // namespace

std::vector<std::string> splitIntoFragments(std::string_view text, std::size_t maxFragmentBytes)
{
    std::vector<std::string> fragments;
    // With 16 bytes a fragment, the first holds 7 of text and the others 15, so 30 bytes of text
    // go out as 7 + 15 + 8. Below 9 bytes this subtraction would wrap.
    const std::size_t firstRoom = maxFragmentBytes - 1 - lengthBytes;
    const std::size_t room = maxFragmentBytes - 1;
    std::string first(1, firstMark);
    const std::uint64_t total = text.size();
    for (int shift = 56; shift >= 0; shift -= 8)
        first += static_cast<char>((total >> shift) & 0xff);
    const std::size_t head = std::min(firstRoom, text.size());
    first.append(text.substr(0, head));
    // Pushed even for an empty text, whose single fragment is a header with length 0.
    fragments.push_back(std::move(first));
    for (std::size_t offset = head; offset < text.size(); offset += room) {
        std::string next(1, continuationMark);
        next.append(text.substr(offset, room));
        fragments.push_back(std::move(next));
    }
    return fragments;
}

FragmentSource::FragmentSource(EncodedText text, std::size_t maxFragmentBytes)
    : m_text(std::move(text))
    , m_maxFragmentBytes(maxFragmentBytes)
    , m_total(m_text.size())
{
}

void FragmentSource::copy(std::string &out, std::size_t count)
{
    while (count > 0 && m_piece < m_text.pieces.size()) {
        const std::string &piece = *m_text.pieces[m_piece];
        const std::size_t take = std::min(count, piece.size() - m_offset);
        out.append(piece, m_offset, take);
        m_offset += take;
        m_sent += take;
        count -= take;
        // Also true for an empty piece, where take is 0: stepping on is what keeps the loop from
        // standing still.
        if (m_offset == piece.size()) {
            ++m_piece;
            m_offset = 0;
        }
    }
}

std::string FragmentSource::next()
{
    std::string fragment;
    // An empty text has m_sent equal to m_total from the start; m_started is what still lets its
    // header go out once.
    if (!m_started) {
        m_started = true;
        fragment.reserve(std::min(m_maxFragmentBytes, 1 + lengthBytes + m_total));
        fragment += firstMark;
        const std::uint64_t total = m_total;
        for (int shift = 56; shift >= 0; shift -= 8)
            fragment += static_cast<char>((total >> shift) & 0xff);
        copy(fragment, m_maxFragmentBytes - 1 - lengthBytes);
        return fragment;
    }
    if (done())
        return fragment;
    fragment.reserve(std::min(m_maxFragmentBytes, 1 + m_total - m_sent));
    fragment += continuationMark;
    copy(fragment, m_maxFragmentBytes - 1);
    return fragment;
}

FragmentAssembler::FragmentAssembler(std::size_t maxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

void FragmentAssembler::reset()
{
    m_expected = 0;
    m_received = 0;
    m_skipping = false;
    m_text = ReceivedText();
}

void ReceivedText::append(std::string bytes, std::size_t from)
{
    if (from >= bytes.size())
        return;
    m_size += bytes.size() - from;
    m_pieces.push_back({std::move(bytes), from});
}

std::string ReceivedText::join() &&
{
    if (m_pieces.size() == 1 && m_pieces.front().from == 0) {
        std::string whole = std::move(m_pieces.front().bytes);
        m_pieces.clear();
        m_size = 0;
        return whole;
    }
    std::string whole;
    whole.reserve(m_size);
    for (Piece &piece : m_pieces) {
        whole.append(std::string_view(piece.bytes).substr(piece.from));
        piece.bytes = std::string(); // freed as it goes, so the two copies never both stand whole
    }
    m_pieces.clear();
    m_size = 0;
    return whole;
}

std::optional<std::string> FragmentAssembler::add(std::string_view fragment)
{
    std::optional<ReceivedText> text = take(std::string(fragment));
    if (!text)
        return std::nullopt;
    return std::move(*text).join();
}

std::optional<ReceivedText> FragmentAssembler::take(std::string fragment)
{
    if (fragment.empty())
        return std::nullopt;
    std::size_t from = 0;
    if (fragment.front() == firstMark && fragment.size() >= 1 + lengthBytes) {
        reset(); // a new message starts: an unfinished one can never complete
        std::uint64_t total = 0;
        // Last bytes of 1 and 44 give (1 << 8) | 44 = 300. Without the unsigned cast, a byte from
        // 0x80 up could be sign-extended and overwrite the higher bits.
        for (std::size_t i = 0; i < lengthBytes; ++i)
            total = (total << 8) | static_cast<unsigned char>(fragment[1 + i]);
        // Zero bytes expected also means no message under way, so an empty text has to be returned
        // here.
        if (total == 0)
            return ReceivedText();
        m_expected = total;
        m_skipping = total > m_maxMessageBytes;
        from = 1 + lengthBytes;
    } else if (fragment.front() == continuationMark && hasPartial()) {
        from = 1;
    } else {
        // Ignored without touching a message under way: an unknown mark, or a first fragment
        // shorter than its header.
        return std::nullopt;
    }

    m_received += fragment.size() - from;
    if (m_received > m_expected) { // more than announced: not a message of ours
        reset();
        return std::nullopt;
    }
    const bool last = m_received == m_expected;
    // A skipped message is still counted, so its end is recognised, but its bytes are not kept.
    if (!m_skipping)
        m_text.append(std::move(fragment), from);
    if (!last)
        return std::nullopt;
    const bool complete = !m_skipping;
    // Taken out before reset(), which clears m_text.
    ReceivedText text = std::move(m_text);
    reset();
    if (!complete)
        return std::nullopt;
    return text;
}

} // namespace bruneld
