#pragma once

// What the database writer stores in each round, shared with the test that checks the file.

#include "domain/profile.h"

#include <string>

namespace bruneld::test {

inline constexpr int writerProfileCount = 4;

inline std::string writerProfileId(int index)
{
    return "crash-" + std::to_string(index);
}

// Changes from round to round, so a profile holding rows of two rounds shows.
inline int writerActionCount(int round, int profileIndex)
{
    return 5 + (round * 7 + profileIndex * 13) % 60;
}

inline std::string writerActionLabel(int round, int actionIndex)
{
    return "r" + std::to_string(round) + "-" + std::to_string(actionIndex);
}

inline Profile writerProfile(int round, int profileIndex)
{
    Profile profile;
    profile.id = writerProfileId(profileIndex);
    profile.name = "round " + std::to_string(round);
    profile.updatedAt = fromEpochMs(1700000000000 + round);
    for (int i = 0; i < writerActionCount(round, profileIndex); ++i) {
        ActionDefinition action;
        action.id = "a" + std::to_string(i);
        action.label = writerActionLabel(round, i);
        action.kind = ActionKind::text;
        action.payload = Json{{"text", action.label}, {"round", round}};
        profile.actions.push_back(std::move(action));
    }
    return profile;
}

} // namespace bruneld::test
