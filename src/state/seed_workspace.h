#pragma once

#include "domain/epoch_time.h"
#include "domain/profile.h"

#include <vector>

namespace bruneld {

// The demonstration workspace a first start shows: six profiles whose ages are relative to `now`.
std::vector<Profile> seedProfiles(TimePoint now);

} // namespace bruneld
