/*
 * Shortens a profile's shown texts in place and holds profile and action counts to fixed limits.
 * The import check exists for raw JSON and for a finished bundle; both use the same two helpers,
 * so they refuse with the same words.
 */
#include "domain/profile_bounds.h"

#include "domain/record_error.h"
#include "domain/utf8_prefix.h"

#include <string>

namespace bruneld {

namespace {

// The limit counts characters but resize takes bytes, so the length comes from the prefix: 300
// characters of three bytes each are cut to 256 × 3 = 768 bytes.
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

std::string tooManyActionsText()
{
    return "more than " + std::to_string(kMaxProfileActions) + " actions";
}

std::string actionBoundText()
{
    return "a profile holds no " + tooManyActionsText();
}

namespace {

void checkProfileCount(std::size_t count)
{
    if (count > kMaxImportedProfiles)
        throw RecordError("more than " + std::to_string(kMaxImportedProfiles) + " profiles");
}

[[noreturn]] void failActionCount()
{
    throw RecordError("a profile has " + tooManyActionsText());
}

} // namespace

void checkImportBounds(const Json &bundle)
{
    // This check only counts. A shape that has nothing to count passes, and judging it is left to
    // the read.
    if (!bundle.is_object())
        return;
    const auto profiles = bundle.find("profiles");
    if (profiles == bundle.end() || !profiles->is_array())
        return;
    // The profiles are counted first, so the loop below runs at most kMaxImportedProfiles times. A
    // count equal to its limit passes.
    checkProfileCount(profiles->size());
    for (const Json &profile : *profiles)
        if (profileActionCount(profile) > kMaxProfileActions)
            failActionCount();
}

void checkImportBounds(const ProfileBundle &bundle)
{
    checkProfileCount(bundle.profiles.size());
    for (const Profile &profile : bundle.profiles)
        if (profile.actions.size() > kMaxProfileActions)
            failActionCount();
}

} // namespace bruneld
