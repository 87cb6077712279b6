#pragma once

// The payload keys of a keyLogic action per control surface, and the rewrite of a payload for
// another surface. Pure functions over the action; the editor hands the result on.

#include "domain/action_definition.h"

#include <array>
#include <string_view>

namespace bruneld {

inline constexpr std::array<std::string_view, 4> keyLogicSurfaces{"button", "wheel", "stick3d", "trackpad"};

inline constexpr std::array<std::string_view, 8> keyLogicStickDirectionKeys{
    "upActionId",   "upRightActionId",  "rightActionId", "downRightActionId",
    "downActionId", "downLeftActionId", "leftActionId",  "upLeftActionId"};

// In the order in which a switch away from the trackpad and the trackpad preset remove them.
inline constexpr std::array<std::string_view, 22> keyLogicTrackpadRouteKeys{"scrollUpActionId",
                                                                            "scrollDownActionId",
                                                                            "backActionId",
                                                                            "forwardActionId",
                                                                            "pinchInActionId",
                                                                            "pinchOutActionId",
                                                                            "forcePressActionId",
                                                                            "missionControlActionId",
                                                                            "appSwitchActionId",
                                                                            "secondaryClickActionId",
                                                                            "smartZoomActionId",
                                                                            "notificationCenterActionId",
                                                                            "threeFingerTapActionId",
                                                                            "desktopLeftActionId",
                                                                            "desktopRightActionId",
                                                                            "rotateClockwiseActionId",
                                                                            "rotateCounterClockwiseActionId",
                                                                            "showDesktopActionId",
                                                                            "launchpadActionId",
                                                                            "appExposeActionId",
                                                                            "fullScreenLeftActionId",
                                                                            "fullScreenRightActionId"};

// The use case that, on the trackpad surface, moves and clicks the host's mouse directly.
inline constexpr std::string_view magicTrackpadUseCase = "magicTrackpad";

// The action with its payload set up for `surface`: the keys of the other surfaces removed, this
// surface's defaults put where absent, and on the wheel, stick and trackpad a span of at least
// 2×2. Every other key stays, "tapActionId" included.
ActionDefinition updateSurface(const ActionDefinition &action, std::string_view surface);

// Raises the payload's "rowSpan" and "columnSpan" to at least 2 (integers), as a surface tile
// needs room to be dragged on.
void raiseSurfaceSpan(Json &payload, const ActionDefinition &action);

} // namespace bruneld
