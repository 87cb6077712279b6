#pragma once

// The fixed catalogue of ready-made actions (templates) the library offers, the groups and
// categories it shows them under, and what each action kind starts with: its payload, its
// default icon and its English label. Pure data, built anew on every call so callers may change
// what they get.

#include "app/app_strings.h"
#include "domain/action_definition.h"
#include "domain/action_kind.h"
#include "domain/json.h"
#include "domain/profile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

inline constexpr std::size_t actionKindCount = EnumTraits<ActionKind>::names.size();

// Each kind's default Material icon, indexed by kind. macro and media share one.
inline constexpr std::array<std::uint32_t, actionKindCount> actionKindIcons = {
    0xF144,  // keystroke: keyboard_outlined
    0xF067D, // shell: terminal_outlined
    0xF0653, // appLaunch: rocket_launch_outlined
    0xE4CE,  // macro: play_circle_outline
    0xF44F,  // toggle: toggle_on_outlined
    0xF4A8,  // volume: volume_up_outlined
    0xEE67,  // volumeKnob: album_outlined
    0xF0691, // lcdTicker: view_timeline_outlined
    0xF44A,  // timer: timer_outlined
    0xF305,  // periodic: repeat_outlined
    0xF14F,  // webAccess: language_outlined
    0xF34B,  // scraping: search_outlined
    0xEE35,  // profileSwitch: account_circle_outlined
    0xF41B,  // taskSwitch: tab_outlined
    0xF35A,  // sensorAction: sensors_outlined
    0xF05C0, // handSignAction: back_hand_outlined
    0xF2C6,  // system: power_settings_new_outlined
    0xF42C,  // text: text_fields_outlined
    0xE4CE,  // media: play_circle_outline
    0xF05BF, // audio: audio_file_outlined
    0xF1F1,  // mouse: mouse_outlined
    0xF0177, // randomAction: shuffle_rounded
    0xF0629, // hotkeySwitch: keyboard_double_arrow_right_outlined
    0xF090,  // folder: folder_open_outlined
    0xF63A,  // previousPage: chevron_left_rounded
    0xF63B,  // nextPage: chevron_right_rounded
    0xF01FA, // pageJump: swap_horiz_rounded
    0xF8D9,  // pageIndicator: keyboard_control_rounded
    0xF0C1,  // keyLogic: gesture_outlined
};

constexpr std::uint32_t actionKindIcon(ActionKind kind)
{
    return actionKindIcons[static_cast<std::size_t>(kind)];
}

// English in both UI languages.
std::string_view actionKindLabel(ActionKind kind);

// A fresh payload map for a new action of that kind. Kinds that target a profile name the first
// profile of the list, or "" when there is none (the user picks one in the inspector).
Json defaultPayloadForKind(ActionKind kind, const std::vector<Profile> &profiles);

struct ActionTemplateDefinition
{
    std::string description; // one English line for the library card
    ActionDefinition templateAction;
};

struct ActionLibraryEntry
{
    std::string category;    // one of actionTemplateCategories
    std::string title;       // English
    std::string description; // English, searched by the library but not shown
    std::vector<ActionTemplateDefinition> templates;
    bool featured = false;
};

// In library order. The library's filter adds "all", which is no category.
inline constexpr std::array<std::string_view, 7> actionTemplateCategories = {
    "launch", "input", "audio", "automation", "navigation", "data", "advanced",
};

// The 32 templates in catalogue order; ids begin "tmpl-". Templates that target a profile name
// the first profile of the list at this call.
std::vector<ActionTemplateDefinition> buildActionTemplates(const std::vector<Profile> &profiles);

// The 11 groups in library order; together they hold every template exactly once.
std::vector<ActionLibraryEntry> buildActionLibraryEntries(const std::vector<Profile> &profiles);

// The category's title and one-line summary in the UI language; an unknown id gives the id
// itself as title and "" as summary.
QString actionTemplateCategoryLabel(const AppStrings &strings, std::string_view category);
QString actionTemplateCategorySummary(const AppStrings &strings, std::string_view category);

// The page the ranked-cards template scrapes. Its markup could not be checked from the build
// machine, so the template's selectors may need updating along with it.
inline constexpr std::string_view rankingCardsPageUrl = "https://www.nintendo.com/jp/software/ranking/index.html";

} // namespace bruneld
