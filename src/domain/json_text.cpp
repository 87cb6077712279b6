#include "domain/json_text.h"

#include "domain/utf8_prefix.h"

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bruneld {

namespace {

// Below this many keys a scan is cheaper than keeping the sorted index.
constexpr std::size_t kScannedKeys = 16;

using Member = std::pair<std::string, Json>;

// Orders member indexes by their keys: an object's index of the keys it holds so far.
struct KeyOrder
{
    const std::vector<Member> *members;
    bool operator()(std::size_t a, std::size_t b) const { return (*members)[a].first < (*members)[b].first; }
};

// An array or object under way. Its members stay in a plain vector until it ends, so each value
// is moved once into the finished container instead of copied along with every reallocation.
struct Frame
{
    bool object = false;
    std::size_t keys = 0;
    std::string key; // of the member whose value is being read
    std::vector<Member> members;
    std::vector<Json> elements;
    std::optional<std::set<std::size_t, KeyOrder>> index; // points at members: a frame never moves

    // As the library's own reader does: a repeated key keeps its first place and takes the
    // last value.
    void addMember(Json value)
    {
        if (!index) {
            for (Member &member : members)
                if (member.first == key) {
                    member.second = std::move(value);
                    return;
                }
            members.emplace_back(std::move(key), std::move(value));
            if (members.size() == kScannedKeys) {
                index.emplace(KeyOrder{&members});
                for (std::size_t i = 0; i < members.size(); ++i)
                    index->insert(i);
            }
            return;
        }
        members.emplace_back(std::move(key), std::move(value));
        if (const auto [held, added] = index->insert(members.size() - 1); !added) {
            members[*held].second = std::move(members.back().second);
            members.pop_back();
        }
    }

    Json finish()
    {
        if (!object) {
            Json array(Json::value_t::array);
            array.get_ref<Json::array_t &>() = std::move(elements);
            return array;
        }
        Json map(Json::value_t::object);
        auto &target = map.get_ref<Json::object_t &>();
        target.reserve(members.size());
        for (Member &member : members)
            target.emplace_back(std::move(member.first), std::move(member.second));
        return map;
    }
};

// The library's message ends with the whole token read so far ("last read: '…"), which can be
// the whole text: only its start is kept.
constexpr std::size_t kMaxErrorCharacters = 160;

std::string shortened(std::string_view message)
{
    const std::string_view kept = utf8Prefix(message, kMaxErrorCharacters);
    return kept.size() < message.size() ? std::string(kept) + "\u2026" : std::string(message);
}

// The library's SAX events built into a value, with the bounds checked as each event comes.
class BoundedBuilder
{
public:
    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return put(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string &) { return put(Json(value)); }
    bool string(std::string &value) { return put(Json(std::move(value))); }
    bool binary(Json::binary_t &value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(std::string &key)
    {
        Frame &frame = m_frames.back();
        if (++frame.keys > kMaxJsonObjectKeys)
            throw JsonTextError("JSON object holds more than " + std::to_string(kMaxJsonObjectKeys) + " keys",
                                JsonTextError::Bound::objectKeys);
        frame.key = std::move(key);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &error)
    {
        throw JsonTextError("not JSON text (" + shortened(error.what()) + ")", JsonTextError::Bound::none);
    }

    Json take() { return std::move(m_root); }

private:
    void count()
    {
        if (++m_values > kMaxJsonValues)
            throw JsonTextError("JSON text holds more than " + std::to_string(kMaxJsonValues) + " values",
                                JsonTextError::Bound::values);
    }

    bool put(Json value)
    {
        count();
        place(std::move(value));
        return true;
    }

    void place(Json value)
    {
        if (m_frames.empty())
            m_root = std::move(value);
        else if (m_frames.back().object)
            m_frames.back().addMember(std::move(value));
        else
            m_frames.back().elements.push_back(std::move(value));
    }

    bool open(bool object)
    {
        count();
        // The root is at depth 0.
        if (m_frames.size() >= std::size_t(kMaxJsonDepth))
            throw JsonTextError("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                                JsonTextError::Bound::depth);
        m_frames.emplace_back().object = object;
        return true;
    }

    bool close()
    {
        Json value = m_frames.back().finish();
        m_frames.pop_back();
        place(std::move(value));
        return true;
    }

    std::deque<Frame> m_frames; // a deque, so a frame's index keeps pointing at its members
    std::size_t m_values = 0;
    Json m_root;
};

} // namespace

Json parseJsonText(std::string_view text)
{
    BoundedBuilder builder;
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const Json::exception &error) {
        throw JsonTextError("not JSON text (" + shortened(error.what()) + ")", JsonTextError::Bound::none);
    }
    return builder.take();
}

std::optional<Json> tryParseJsonText(std::string_view text) noexcept
{
    try {
        return parseJsonText(text);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace bruneld
