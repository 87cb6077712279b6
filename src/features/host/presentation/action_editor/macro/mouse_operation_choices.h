#pragma once

// The mouse operations the editors offer, in their dropdown order, with their English labels.

#include <span>
#include <string_view>

namespace bruneld {

struct MouseOperation
{
    std::string_view value;
    std::string_view label;
};

// The 32 offered operations ("tapClick" has a label but is not offered).
std::span<const MouseOperation> mouseOperations();
// The label of any known operation, tapClick included; any other value is its own label.
std::string_view mouseOperationLabel(std::string_view operation);
// Moves and scrolls take an amount.
bool mouseOperationUsesAmount(std::string_view operation);

} // namespace bruneld
