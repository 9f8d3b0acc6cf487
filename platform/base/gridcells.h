// The cells of a string grid as the grid asks for them: a text for a row and
// a column, made when the cell is shown. Row 0 is the fixed header row.
#pragma once

#include <string>
#include <vector>

class TGridCells {
public:
    virtual ~TGridCells() = default;
    virtual int RowCount() const = 0;   // with the header row
    virtual int ColCount() const = 0;
    // "" outside the grid.
    virtual std::string Cell(int row, int column) const = 0;
};

// Cells held as texts; rows shorter than ColCount read "" beyond their end.
class TGridTexts : public TGridCells {
public:
    TGridTexts(int rows = 0, int columns = 0);
    explicit TGridTexts(std::vector<std::vector<std::string>> rows, int columns = -1);

    int RowCount() const override { return int(rows_.size()); }
    int ColCount() const override { return columns_; }
    std::string Cell(int row, int column) const override;

private:
    std::vector<std::vector<std::string>> rows_;
    int columns_;
};
