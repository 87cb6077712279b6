/*
 * Reads typed fields out of a message's JSON body: a key that is absent or null gives nothing or a
 * "missing" error, and a value of the wrong kind throws an error naming the key.
 */
#include "infrastructure/signaling/signaling_body.h"

#include <limits>

namespace bruneld {

std::optional<std::string> optionalBodyText(const Json &body, const char *key)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw SignalingBodyError(std::string("\"") + key + "\" is not text");
    return found->get<std::string>();
}

std::string requiredBodyText(const Json &body, const char *key)
{
    auto value = optionalBodyText(body, key);
    // Null counts as missing here too, while an empty text passes as a value.
    if (!value)
        throw SignalingBodyError(std::string("\"") + key + "\" is missing");
    return std::move(*value);
}

std::optional<std::int64_t> optionalBodyInteger(const Json &body, const char *key)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::nullopt;
    // A number written as 1.0 parses as floating point, so it is refused as well.
    if (!found->is_number_integer())
        throw SignalingBodyError(std::string("\"") + key + "\" is not an integer");
    return found->get<std::int64_t>();
}

std::optional<int> lineIndexOf(std::optional<std::int64_t> index)
{
    // Checked before the cast: -1 and 2147483648 give nothing, 0 gives 0.
    if (!index || *index < 0 || *index > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(*index);
}

std::string bodyKeyList(const Json &body)
{
    std::string text = "(";
    bool first = true;
    // Only an object has keys to list; any other body gives "()".
    if (body.is_object()) {
        for (const auto &item : body.items()) {
            if (!first)
                text += ", ";
            text += item.key();
            first = false;
        }
    }
    return text + ")";
}

} // namespace bruneld
