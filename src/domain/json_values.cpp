/*
 * Reads loosely typed JSON values as text, integers or reals. The lenient readers take numbers
 * directly and send everything else through readText and then a decimal parser, so a number and
 * its quoted text can be read alike. Failure is reported as an empty optional, or as a null
 * pointer from findKey. Integers too large for 64 bits saturate when they come as JSON numbers but
 * are refused when they come as text.
 */
#include "domain/json_values.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace bruneld {

namespace {

bool isSpace(char c)
{
    // A fixed ASCII set that does not depend on the locale, as std::isspace does; other Unicode
    // spaces are not trimmed.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view trimView(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string realText(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // to_chars without a precision gives the shortest text that reads back as the same double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, ec == std::errc() ? end : buffer);
    // Keeps a real recognisable as one: 3.0 comes out of to_chars as "3" and becomes "3.0", while
    // "1e+30" already has its mark and stays.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string trimmed(std::string_view text)
{
    return std::string(trimView(text));
}

std::optional<std::string> readText(const Json *value, Trim trim)
{
    // A missing value and a JSON null are treated alike; an empty string is still a text.
    if (!value || value->is_null())
        return std::nullopt;
    std::string text;
    switch (value->type()) {
    case Json::value_t::string:
        // Takes the raw string, since dump() would add quotes and escapes.
        text = value->get_ref<const std::string &>();
        break;
    case Json::value_t::number_integer:
        text = std::to_string(value->get<std::int64_t>());
        break;
    case Json::value_t::number_unsigned:
        text = std::to_string(value->get<std::uint64_t>());
        break;
    case Json::value_t::number_float:
        text = realText(value->get<double>());
        break;
    case Json::value_t::boolean:
        text = value->get<bool>() ? "true" : "false";
        break;
    default:
        // Arrays and objects become compact JSON. dump() throws when a string inside is not valid
        // UTF-8.
        text = value->dump();
        break;
    }
    return trim == Trim::yes ? trimmed(text) : text;
}

const Json *findKey(const Json &map, std::string_view key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    // The pointer leads into `map` and lasts only while that object lives; adding or erasing keys
    // can move the members and leave it dangling.
    return it == map.end() ? nullptr : &*it;
}

std::optional<std::string> readText(const Json &map, std::string_view key, Trim trim)
{
    return readText(findKey(map, key), trim);
}

std::string readText(const Json &map, std::string_view key, Trim trim, std::string_view fallback)
{
    if (auto text = readText(map, key, trim))
        return std::move(*text);
    // Used for a missing or null value, not for an empty string, and returned untrimmed.
    return std::string(fallback);
}

std::optional<std::int64_t> roundToInteger(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double rounded = std::round(value);
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    // Casting a double outside the integer's range is undefined, so both limits must be handled
    // before this.
    return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> parseDecimalInteger(std::string_view text)
{
    text = trimView(text);
    bool negative = false;
    // from_chars takes no leading plus, and no minus for an unsigned target, so one sign is
    // removed by hand. A second sign, as in "+-5", then fails to parse.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The whole text must be used up, so "12px" and "12.5" give nothing.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The negative side reaches one further: 9223372036854775808 is allowed only with a minus.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (magnitude > limit)
        return std::nullopt;
    // That largest magnitude does not fit a positive int64, so it is mapped to the minimum
    // directly instead of being negated.
    if (negative)
        return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
    return std::int64_t(magnitude);
}

std::optional<double> parseDecimalNumber(std::string_view text)
{
    text = trimView(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan"; the finite check turns them away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> readLenientInteger(const Json *value)
{
    if (!value)
        return std::nullopt;
    // is_number_integer holds for unsigned values too, so they are told apart inside and cut to
    // the int64 maximum.
    if (value->is_number_integer()) {
        if (value->is_number_unsigned()) {
            const auto u = value->get<std::uint64_t>();
            return u > std::uint64_t(std::numeric_limits<std::int64_t>::max())
                       ? std::numeric_limits<std::int64_t>::max()
                       : std::int64_t(u);
        }
        return value->get<std::int64_t>();
    }
    if (value->is_number_float())
        return roundToInteger(value->get<double>());
    // Text must be a whole integer: "4" gives 4 but "2.5" gives nothing, although the number 2.5
    // gives 3. Booleans arrive as "true" or "false" and null as an empty text, so neither parses.
    return parseDecimalInteger(readText(value, Trim::no).value_or(std::string()));
}

std::optional<double> readLenientNumber(const Json *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return parseDecimalNumber(readText(value, Trim::no).value_or(std::string()));
}

} // namespace bruneld
