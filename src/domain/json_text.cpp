#include "domain/json_text.h"

#include <string>

namespace bruneld {

namespace {

struct TooDeep
{};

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
        throw JsonTextError(std::string("not JSON text (") + error.what() + ")", false);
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
