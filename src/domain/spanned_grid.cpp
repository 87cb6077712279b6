/*
 * Decides which slots count as empty for each role and how large a span fits at a slot of one
 * page, without keeping any state.
 */
#include "domain/spanned_grid.h"

#include "domain/json_values.h"

namespace bruneld {

namespace {

bool isBlank(std::string_view label)
{
    return trimmed(label).empty();
}

} // namespace

bool isEmptyHostSlot(bool enabled, std::string_view label)
{
    return !enabled || isBlank(label);
}

bool isEmptyDeckSlot(bool enabled, std::string_view label)
{
    return !enabled && isBlank(label);
}

FittedSpan fitRequestedSpan(const SpanFitRequest &request)
{
    const int rows = usableGridSide(request.rows);
    const int columns = usableGridSide(request.columns);
    // Inside the page, at least one row and one column remain, which the clamps below need as
    // upper bounds.
    if (request.slotIndex < 0 || request.slotIndex >= rows * columns)
        return {};
    const int row = request.slotIndex / columns;
    const int column = request.slotIndex % columns;
    const int rowLimit = std::clamp(request.requestedRowSpan, 1, rows - row);
    int columnSpan = std::clamp(request.requestedColumnSpan, 1, columns - column);
    int acceptedRows = 0;
    for (int j = 0; j < rowLimit; ++j) {
        const int start = (row + j) * columns + column;
        int run = 0;
        while (column + run < columns && !request.occupied.contains(start + run))
            ++run;
        // A later row can only narrow the span: with 4 columns, slot 1, 3 by 2 asked and cell 6
        // taken, the runs are 3 and 1, so the result is 1 wide and 2 high.
        columnSpan = std::min(columnSpan, run);
        if (columnSpan < 1)
            break;
        ++acceptedRows;
    }
    return {std::max(1, columnSpan), std::max(1, acceptedRows)};
}

} // namespace bruneld
