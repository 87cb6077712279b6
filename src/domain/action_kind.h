/*
 * Lists the action kinds and gives each its text through EnumTraits, which the generic name and
 * parseEnum templates use. Those templates link the two lists by position alone, so a kind is
 * added, moved or removed in both lists together.
 */
#pragma once

#include "domain/enum_names.h"

#include <array>
#include <string_view>

namespace bruneld {

// What a deck action does. Stored and sent by value name; the order is the index order.
// volumeKnob is an earlier kind that every read and write turns into volume.
enum class ActionKind {
    keystroke,
    shell,
    appLaunch,
    macro,
    toggle,
    volume,
    // Must keep its slot and its text so that "volumeKnob" still parses before it is turned into
    // volume.
    volumeKnob,
    lcdTicker,
    timer,
    periodic,
    webAccess,
    scraping,
    profileSwitch,
    taskSwitch,
    sensorAction,
    handSignAction,
    system,
    text,
    media,
    audio,
    mouse,
    randomAction,
    hotkeySwitch,
    folder,
    previousPage,
    nextPage,
    pageJump,
    pageIndicator,
    keyLogic,
};

template <>
struct EnumTraits<ActionKind>
{
    static constexpr std::string_view typeName = "ActionKind";
    // Entry i is the text of the enumerator with value i: volume is 5, and names[5] is "volume".
    static constexpr std::array names = {
        std::string_view("keystroke"),      std::string_view("shell"),        std::string_view("appLaunch"),
        std::string_view("macro"),          std::string_view("toggle"),       std::string_view("volume"),
        std::string_view("volumeKnob"),     std::string_view("lcdTicker"),    std::string_view("timer"),
        std::string_view("periodic"),       std::string_view("webAccess"),    std::string_view("scraping"),
        std::string_view("profileSwitch"),  std::string_view("taskSwitch"),   std::string_view("sensorAction"),
        std::string_view("handSignAction"), std::string_view("system"),       std::string_view("text"),
        std::string_view("media"),          std::string_view("audio"),        std::string_view("mouse"),
        std::string_view("randomAction"),   std::string_view("hotkeySwitch"), std::string_view("folder"),
        std::string_view("previousPage"),   std::string_view("nextPage"),     std::string_view("pageJump"),
        std::string_view("pageIndicator"),  std::string_view("keyLogic"),
    };
    // keyLogic is 28, so 29 names are expected. The check compares counts, not order, and relies
    // on keyLogic being last: a kind added after it must replace it here.
    static_assert(names.size() == std::size_t(ActionKind::keyLogic) + 1);
};

} // namespace bruneld
