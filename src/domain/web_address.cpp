/*
 * Finds the first thing that is missing from a web address and words it for the user. White space
 * at both ends is ignored, then the scheme is checked, then what follows it. An empty result means
 * only that none of these problems was found.
 */
#include "domain/web_address.h"

#include <cctype>

namespace bruneld {

namespace {

// The cast matters: the cctype functions are undefined for negative char values, which non-ASCII
// bytes can be.
bool isSchemeChar(char c, bool first)
{
    const auto u = static_cast<unsigned char>(c);
    return first ? std::isalpha(u) != 0 : std::isalnum(u) != 0 || c == '+' || c == '-' || c == '.';
}

} // namespace

std::string webAddressProblemText(std::string_view url)
{
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.front())) != 0)
        url.remove_prefix(1);
    while (!url.empty() && std::isspace(static_cast<unsigned char>(url.back())) != 0)
        url.remove_suffix(1);
    if (url.empty())
        return "There is no web address.";
    // Stops at the first character that cannot belong to a scheme. For "localhost:8080" that is
    // the colon at 9, and the digit after it rules a scheme out; "mailto:x" has one.
    std::size_t colon = 0;
    while (colon < url.size() && isSchemeChar(url[colon], colon == 0))
        ++colon;
    // "localhost:8080" is a host and a port, not a scheme: a scheme is followed by "//" or by
    // something that is no port number.
    const bool hasScheme =
        colon > 0 && colon < url.size() && url[colon] == ':'
        && (url.substr(colon + 1).starts_with("//")
            || (colon + 1 < url.size() && std::isdigit(static_cast<unsigned char>(url[colon + 1])) == 0));
    if (!hasScheme)
        return "\"" + std::string(url) + "\" has no scheme: write https:// in front of it.";
    std::string_view rest = url.substr(colon + 1);
    if (rest.starts_with("//"))
        rest.remove_prefix(2);
    if (rest.empty() || rest.find_first_not_of('/') == std::string_view::npos)
        return "The address is only \"" + std::string(url) + "\": add the page after it.";
    return {};
}

} // namespace bruneld
