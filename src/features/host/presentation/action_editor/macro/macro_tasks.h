#pragma once

// The steps of multi-step and random actions as the step editor shows them: the step kinds and
// their labels, a fresh step per kind, and each step's summary line, icon and colour.

#include "app/app_strings.h"
#include "domain/action_definition.h"
#include "domain/profile.h"
#include "features/host/presentation/action_editor/action_reference/action_reference_candidate.h"
#include "shared/media/material_icons.h"

#include <QColor>
#include <QString>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bruneld {

struct MacroTaskKind
{
    std::string_view kind;
    std::string_view label;
};

// The 20 step kinds in the order of the kind dropdown.
std::span<const MacroTaskKind> macroTaskKinds();
// The kind's label; any other text is its own label.
std::string_view macroTaskKindLabel(std::string_view kind);

// A fresh step: "kind" first, then that kind's keys (a profile step targets the first profile).
Json defaultTaskForKind(std::string_view kind, const std::vector<Profile> &profiles);

// The step's kind: its "kind" as text, "keystroke" when absent or when the step is no object.
std::string taskKindOf(const Json &step);

// The step card's subtitle. `candidates` are the actions a linked step may name.
QString taskSummary(const AppStrings &strings, const Json &step,
                    const std::vector<ActionReferenceCandidate> &candidates, const std::vector<Profile> &profiles);

// The icon and colour of a step card by kind.
MaterialIcon taskIcon(std::string_view kind);
QColor taskAccent(std::string_view kind);

// A chrome icon by its Flutter-style name ("hub_outlined", "alt_route_rounded"): the ligature
// without the style suffix, in that style's font.
MaterialIcon chromeIcon(std::string_view name);

// One line of at most 40 UTF-16 units: line feeds as spaces, trimmed, a longer text cut to 39
// units (38 where the 39th would split a surrogate pair) and "...".
QString truncatePreview(const QString &text);

} // namespace bruneld
