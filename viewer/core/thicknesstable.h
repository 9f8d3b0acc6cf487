// The thickness gauge's tables: cell texts, the full table of all rows, the
// rows at or below a threshold, and the colour of a thickness by its loss
// against the nominal thickness.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/color.h"
#include "platform/base/gridcells.h"
#include "platform/base/numberformat.h"

struct TAutoThickHeader;

// 5 bands x 10 shades, lightest shade first.
extern const TColor DeviationColors[5][10];
constexpr int DeviationBands = 5, DeviationShades = 10;

constexpr TColor ContactLossColor = 0x000000;     // reading 65535
constexpr TColor OverNominalColor = 0x808080;     // above the nominal thickness
constexpr TColor SpeedExceededColor = 0x008080;   // reading 65534

// value and nominal in 0.1 mm, 0 <= value <= nominal. A nominal of 0 or 1
// (no scale to measure the loss on) gives the last entry.
TColor DeviationColor(float value, uint16_t nominal);

// Texts of the palette legend beside the first box (index 0) and beside the
// last box of each band (1 to 5), on the scale DeviationColor uses.
std::string PaletteLabelText(int index, uint16_t nominal, const NumberLocale& locale = UserNumberLocale());

// The rows of a thickness file that are really in its data block.
struct TThickData {
    const uint8_t* block = nullptr;
    size_t rows = 0;   // whole rows of four words inside the block
    const TAutoThickHeader* header = nullptr;

    // Readings of row r (r < rows) in um; the codes 65535 and 65534 as they are.
    void Row(size_t r, uint32_t out[4]) const;
};
// Rows in min(ItemsRead words, blockBytes); none for a null block.
TThickData ThickDataOf(const uint8_t* block, size_t blockBytes, const TAutoThickHeader& header);

constexpr int TableColumns = 7;
using TTableTextRow = std::array<std::string, TableColumns>;

// One data row of a value table as numbers; its texts are made when asked.
struct TThicknessRow {
    uint32_t index = 0;          // data row: position 2 x index mm
    uint32_t readings[4] = {};   // um, the codes 65535 / 65534 as they are
    uint32_t minimum = 0, maximum = 0;   // after the tenth cut; 0: none
    bool inData = true;          // false: the row is not in the data (cells left empty)
};

// The value table: row 0 is the fixed header row. The rows held as texts
// (the header row, or the five rows of the "none" table) come first, the
// computed data rows after them.
class TThicknessGrid : public TGridCells {
public:
    std::vector<TTableTextRow> TextRows;
    std::vector<TThicknessRow> Rows;
    uint16_t Nominal = 0;        // Thickness of the file, 0.1 mm
    bool FullTable = true;       // extremes as "###.0" (full table) or "##0.0" (threshold table)
    TColor FixedColor = clInfoBk;

    int RowCount() const override { return int(TextRows.size() + Rows.size()); }
    int ColCount() const override { return TableColumns; }
    std::string Cell(int row, int column) const override;
    TTableTextRow RowTexts(int row) const;
};

// {maximum, minimum} in mm of the last full table.
extern float* ThicknessRange;

// Text of one reading in um; *kept is the reading after the tenth cut when
// it counts for the row's extremes, else 0 (a reading of 0 um never counts).
std::string ThicknessCellText(uint32_t v, uint16_t nominal, uint32_t* kept);
// um as millimetres with one decimal, rounded half up at the tenth: the
// patterns "##0.0" (leadingZero) and "###.0" of FormatFloat, made without it.
std::string MillimetreText(uint32_t um, bool leadingZero, const NumberLocale& locale = UserNumberLocale());

// The full table; at least the header row, whatever Length says. Returns the
// address of the {maximum, minimum} pair.
float* FillThicknessTable(TThicknessGrid& grid, const TThickData& data);
// Indices of rows 0 to count - 1 (never past the data) with a reading at or
// below the threshold (0.1 mm).
std::vector<uint16_t> FindRowsBelowThreshold(uint16_t count, uint16_t threshold, const TThickData& data);
// The listed rows, or the five-row "none" table for an empty list.
void FillThresholdTable(TThicknessGrid& grid, const std::vector<uint16_t>& list, const TThickData& data);

enum class ThresholdEntry { Accepted, NotBelowNominal, NotANumber };
// Reads the threshold dialog's text: digits with the locale's separator or a
// comma. Only an accepted value is stored into *threshold (0.1 mm).
ThresholdEntry EnterThreshold(const std::string& text, uint16_t nominal, uint16_t* threshold,
                              const NumberLocale& locale = UserNumberLocale());
// The dialog's key filter: true when the typed character may enter the edit.
bool ThresholdCharAllowed(char32_t c, const NumberLocale& locale = UserNumberLocale());
