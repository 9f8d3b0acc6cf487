/*
 * Holds a string grid's cells as texts and answers Cell lookups, reading an empty text anywhere
 * outside the rows, the column count or the end of a short row.
 */
#include "platform/base/gridcells.h"

#include <algorithm>

TGridTexts::TGridTexts(int rows, int columns)
    : rows_(size_t(std::max(0, rows))), columns_(std::max(0, columns))
{
}

TGridTexts::TGridTexts(std::vector<std::vector<std::string>> rows, int columns) : rows_(std::move(rows)), columns_(columns)
{
    // A negative count takes the widest row's length.
    if (columns_ < 0) {
        columns_ = 0;
        for (const auto& r : rows_)
            columns_ = std::max(columns_, int(r.size()));
    }
}

std::string TGridTexts::Cell(int row, int column) const
{
    if (row < 0 || row >= RowCount() || column < 0 || column >= columns_)
        return std::string();
    const std::vector<std::string>& r = rows_[size_t(row)];
    return size_t(column) < r.size() ? r[size_t(column)] : std::string();
}
