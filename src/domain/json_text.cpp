#include "domain/json_text.h"

#include "domain/utf8_prefix.h"

#include <string>

namespace bruneld {

namespace {

struct TooDeep
{};

// The library's message ends with the whole token read so far ("last read: '…"), which can be
// the whole text: only its start is kept.
constexpr std::size_t kMaxErrorCharacters = 160;

std::string shortened(std::string_view message)
{
    const std::string_view kept = utf8Prefix(message, kMaxErrorCharacters);
    return kept.size() < message.size() ? std::string(kept) + "\u2026" : std::string(message);
}

} // namespace

Json parseJsonText(std::string_view text)
{
    // The callback sees the depth of each container as it opens (the root is 0); throwing
    // stops the parse before anything deeper is built.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json &) {
        if (depth >= kMaxJsonDepth
            && (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(text.begin(), text.end(), limitDepth);
    } catch (const TooDeep &) {
        throw JsonTextError("JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels", true);
    } catch (const Json::exception &error) {
        throw JsonTextError("not JSON text (" + shortened(error.what()) + ")", false);
    }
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
