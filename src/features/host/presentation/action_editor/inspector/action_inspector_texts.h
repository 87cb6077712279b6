#pragma once

// What the action inspector says about an action, without its widgets: the visual mode, the
// sentence that sums up its kind, and how a gesture field's text becomes a stored link.

#include "app/app_strings.h"
#include "domain/action_definition.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace bruneld {

enum class VisualMode { rive, image, material };

// Rive with a Rive path that is not blank, else Image with an image path that is not blank,
// else Material.
VisualMode visualModeOf(const ActionDefinition &action);
// "Rive" / "Image" ("画像") / "Material" ("標準").
QString visualModeLabel(const AppStrings &strings, const ActionDefinition &action);
// The Material icon ligature of the mode: animation, image or palette.
std::string_view visualModeIcon(VisualMode mode);

// One sentence per kind; keyLogic by its control surface.
QString kindSummary(const AppStrings &strings, const ActionDefinition &action);

// A gesture field's text trimmed; nullopt (clearing the link) when nothing is left.
std::optional<std::string> emptyToNull(const QString &text);

} // namespace bruneld
