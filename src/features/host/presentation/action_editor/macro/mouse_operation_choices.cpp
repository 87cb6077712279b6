/*
 * Keeps the offered mouse operations in one fixed table and answers lookups on it. The lookups
 * accept any text, so a value outside the table still gets a label and an answer about its amount.
 */
#include "features/host/presentation/action_editor/macro/mouse_operation_choices.h"

#include <array>

namespace bruneld {

namespace {

// Row order is dropdown order. The size is written out: an extra row does not compile, while a
// missing one leaves a blank entry at the end.
constexpr std::array<MouseOperation, 32> offered = {{
    {"leftClick", "Left Click"},
    {"doubleClick", "Double Click"},
    {"rightClick", "Right Click"},
    {"middleClick", "Middle Click"},
    {"moveUp", "Move Up"},
    {"moveDown", "Move Down"},
    {"moveLeft", "Move Left"},
    {"moveRight", "Move Right"},
    {"moveUpRight", "Move Up Right"},
    {"moveDownRight", "Move Down Right"},
    {"moveDownLeft", "Move Down Left"},
    {"moveUpLeft", "Move Up Left"},
    {"scrollUp", "Scroll Up"},
    {"scrollDown", "Scroll Down"},
    {"scrollLeft", "Scroll Left"},
    {"scrollRight", "Scroll Right"},
    {"browserBack", "Page Back"},
    {"browserForward", "Page Forward"},
    {"zoomIn", "Zoom In"},
    {"zoomOut", "Zoom Out"},
    {"smartZoom", "Smart Zoom"},
    {"missionControl", "Mission Control / Task View"},
    {"appSwitch", "App Switch"},
    {"lookupPreview", "Lookup / Preview"},
    {"notificationCenter", "Notification Center"},
    {"showDesktop", "Show Desktop"},
    {"launchpad", "Launchpad / Start"},
    {"appExpose", "App Exposé"},
    {"desktopLeft", "Desktop Left"},
    {"desktopRight", "Desktop Right"},
    {"rotateClockwise", "Rotate Clockwise"},
    {"rotateCounterClockwise", "Rotate Counter-Clockwise"},
}};

} // namespace

std::span<const MouseOperation> mouseOperations()
{
    // The span views static storage, so callers may keep it.
    return offered;
}

std::string_view mouseOperationLabel(std::string_view operation)
{
    for (const MouseOperation &known : offered) {
        if (known.value == operation)
            return known.label;
    }
    // An unlisted value comes back as the caller's own view and lives only as long as that text.
    return operation == "tapClick" ? std::string_view("Tap Click") : operation;
}

bool mouseOperationUsesAmount(std::string_view operation)
{
    // The prefix decides: "moveUpLeft" takes an amount, "zoomIn" does not.
    return operation.starts_with("move") || operation.starts_with("scroll");
}

} // namespace bruneld
