#pragma once

// The quick presets of the key-logic editor: what each offers on which surface, and the profile
// that applying one gives (the preset's actions appended, the key-logic tile linked to them).
// The chip labels, confirmation texts and the created actions' texts are Japanese only.

#include "domain/profile.h"

#include "state/settings/ui_settings_enums.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

struct KeyLogicPreset
{
    std::string_view id;
    std::string_view surface;
    QString label; // in the user's language, as keyLogicPresetsFor gives it
    QString confirmation;
    QString englishLabel{};
    QString englishConfirmation{};
};

// Every preset, wheel first, then stick, then trackpad.
const std::vector<KeyLogicPreset> &keyLogicPresets();
// Those offered on `surface`, in table order (none on the button), labelled in `language`.
std::vector<KeyLogicPreset> keyLogicPresetsFor(std::string_view surface, AppLanguage language = AppLanguage::japanese);

// A bare version-4 UUID, lower-case, 36 characters.
std::string newPresetActionId();

// The profile with the preset applied to the key-logic action at `slot`, `updatedAt` = `now`.
// An unknown preset changes only `updatedAt`; a slot outside the list changes nothing. Applying
// again appends another set; the earlier actions stay, unlinked. `newId` makes each action's id.
Profile applyKeyLogicPreset(int slot, std::string_view presetId, const Profile &profile, TimePoint now,
                            const std::function<std::string()> &newId = newPresetActionId);

// What the editor applies once the user has confirmed: the preset computed from the profile as
// the host has it now, and only while the slot still holds that same key-logic action.
struct KeyLogicPresetOutcome
{
    std::optional<Profile> profile;
    std::string reason{}; // why nothing is applied, for the log
};
KeyLogicPresetOutcome applyConfirmedKeyLogicPreset(const std::vector<Profile> &profiles, std::string_view profileId,
                                                   int slot, std::string_view actionId, std::string_view presetId,
                                                   TimePoint now,
                                                   const std::function<std::string()> &newId = newPresetActionId);

} // namespace bruneld
