#pragma once

// The bracketed tags of the state's log lines, one per role.

namespace bruneld {

inline constexpr char kHostTag[] = "Host";
inline constexpr char kMobileTag[] = "Mobile";

} // namespace bruneld
