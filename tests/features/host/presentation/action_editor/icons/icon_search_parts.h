#pragma once

// The icon search dialog's parts as a user finds them: the field by object name, the result
// cells that show, in the grid's order. Cells of an earlier search are hidden until they go.

#include "features/host/presentation/action_editor/icons/icon_search_result_cell.h"
#include "support/named_child.h"

#include <QLineEdit>
#include <QWidget>

#include <vector>

namespace bruneld::test {

inline QLineEdit *iconSearchFieldOf(const QWidget *dialog)
{
    return namedChild<QLineEdit>(dialog, QStringLiteral("iconSearchField"));
}

inline std::vector<IconSearchResultCell *> iconSearchCellsOf(const QWidget *dialog)
{
    std::vector<IconSearchResultCell *> shown;
    const auto *results = dialog ? dialog->findChild<QWidget *>(QStringLiteral("iconSearchResults")) : nullptr;
    for (auto *cell : results ? results->findChildren<IconSearchResultCell *>() : QList<IconSearchResultCell *>())
        if (cell->isVisibleTo(results))
            shown.push_back(cell);
    return shown;
}

} // namespace bruneld::test
