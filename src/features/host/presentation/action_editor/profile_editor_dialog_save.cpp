/*
 * Fills a form from a profile and builds the profile to store from the form's values. One function
 * gives the starting values; another takes the edited values, the profile the form began with and
 * the host's present list, and returns a finished profile or nothing. No shared state is read or
 * written, so the caller has to hand the result on.
 */
#include "features/host/presentation/action_editor/profile_editor_dialog_save.h"

#include "domain/json_values.h"

#include <QUuid>

#include <algorithm>

namespace bruneld {

std::string newProfileId()
{
    // Without the braces the first eight characters are the UUID's first group of hex digits, as
    // in "prof-1a2b3c4d"; with them the cut would begin with "{".
    return "prof-" + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
}

ProfileDialogValues profileDialogValues(const std::optional<Profile> &profile)
{
    if (!profile)
        return {};
    return {.name = profile->name,
            .targetProcessName = profile->targetProcessName,
            .targetWindowTitle = profile->targetWindowTitle,
            .actions = profile->actions,
            .gridRows = profile->gridRows,
            .gridColumns = profile->gridColumns,
            .focusBeforeAction = profile->focusBeforeAction};
}

std::optional<Profile> saveProfileDialog(const std::optional<Profile> &edited, const ProfileDialogValues &values,
                                         const std::vector<Profile> &current, TimePoint now)
{
    // Trimmed before the check, so a name of blanks counts as empty, and before either branch, so
    // both store the trimmed form.
    const std::string name = trimmed(values.name);
    if (name.empty())
        return std::nullopt;
    if (!edited) {
        return Profile{.id = newProfileId(),
                       .name = name,
                       .actions = values.actions,
                       .isPrimary = false,
                       .gridRows = values.gridRows,
                       .gridColumns = values.gridColumns,
                       .currentPageNumber = 0,
                       .targetProcessName = trimmed(values.targetProcessName),
                       .targetWindowTitle = trimmed(values.targetWindowTitle),
                       .focusBeforeAction = values.focusBeforeAction,
                       .updatedAt = now};
    }
    const auto live =
        std::find_if(current.begin(), current.end(), [&](const Profile &profile) { return profile.id == edited->id; });
    // If the dialog opened on page 0 and the host has since moved to page 2, the save keeps page
    // 2.
    const Profile &base = live == current.end() ? *edited : *live;
    // The id is not among the replaced values, so the edited profile's id stays.
    return edited->copyWith({.name = name,
                             .actions = values.actions,
                             .isPrimary = base.isPrimary,
                             .gridRows = values.gridRows,
                             .gridColumns = values.gridColumns,
                             .currentPageNumber = base.currentPageNumber,
                             .targetProcessName = trimmed(values.targetProcessName),
                             .targetWindowTitle = trimmed(values.targetWindowTitle),
                             .focusBeforeAction = values.focusBeforeAction,
                             .updatedAt = now});
}

} // namespace bruneld
