#pragma once

#include <nlohmann/json.hpp>

namespace bruneld {

// Key order is part of every JSON form we write, so all JSON is ordered.
using Json = nlohmann::ordered_json;

} // namespace bruneld
