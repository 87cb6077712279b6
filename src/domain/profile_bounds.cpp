#include "domain/profile_bounds.h"

#include "domain/utf8_prefix.h"

#include <string>

namespace bruneld {

namespace {

void cutText(std::string &text)
{
    const std::size_t kept = utf8Prefix(text, kMaxShownTextCharacters).size();
    if (kept < text.size())
        text.resize(kept);
}

} // namespace

void cutProfileTexts(Profile &profile)
{
    cutText(profile.name);
    for (ActionDefinition &action : profile.actions) {
        cutText(action.label);
        cutText(action.subtitle);
    }
}

std::size_t profileActionCount(const Json &map)
{
    if (!map.is_object())
        return 0;
    const auto actions = map.find("actions");
    return actions != map.end() && actions->is_array() ? actions->size() : 0;
}

} // namespace bruneld
