/*
 * Builds the thickness gauge's value tables from a raw data block and gives each thickness loss a
 * colour. ThickDataOf bounds the block to whole rows of four 16-bit words, TThickData::Row
 * converts one row to micrometres, and ReadingRow applies KeptReading's cut to find each row's
 * extremes. FillThicknessTable and FillThresholdTable load those rows into a TThicknessGrid, which
 * keeps them as numbers and makes a cell's text only when Cell is asked. EnterThreshold turns the
 * dialog's text into a threshold in 0.1 mm, FindRowsBelowThreshold picks the matching row indices,
 * and FillThresholdTable shows those rows.
 */
#include "viewer/core/thicknesstable.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/resultfile.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

// DeviationColor indexes this as [band][shade]. It also returns entry [4][9] for a total loss or
// for a nominal with no scale.
const TColor DeviationColors[5][10] = {
    {0xDFFFDF, 0xC1FFC1, 0xA9FFA9, 0x91FF91, 0x79FF79, 0x62FF62, 0x4BFF4B, 0x35FF35, 0x1EFF1E, 0x00FF00},
    {0xFFFFE8, 0xFFFFD2, 0xFFFFAD, 0xFFFF88, 0xFFFF6E, 0xFFFF55, 0xFFFF45, 0xFFFF35, 0xFFFF1E, 0xFFFF00},
    {0xE4FFFF, 0xCAFFFF, 0xAEFFFF, 0x93FFFF, 0x85FFFF, 0x77FFFF, 0x5CFFFF, 0x42FFFF, 0x21FFFF, 0x00FFFF},
    {0xEAEAFF, 0xD7D7FF, 0xB4B4FF, 0x9191FF, 0x7E7EFF, 0x6C6CFF, 0x5555FF, 0x3E3EFF, 0x1F1FFF, 0x0000FF},
    {0xF400F4, 0xEA00EA, 0xDB00DB, 0xCC00CC, 0xBF00BF, 0xB300B3, 0xA500A5, 0x970097, 0x8B008B, 0x800080},
};

namespace {

// Reserved reading codes: every test below sets them apart before it treats a value as
// micrometres.
constexpr uint32_t NoReading = 65535, SpeedCode = 65534;

// Clamps q to 0..limit before the cast, so the int conversion never sees NaN or an out-of-range
// value: 4.7 with limit 4 gives 4, 2.9 gives 2, and -1 gives 0.
int Truncated(long double q, int limit)
{
    if (!(q > 0))   // also NaN
        return 0;
    if (q >= limit)
        return limit;
    return int(q);
}

// Captions of the seven columns in the order Cell uses: position, the four readings, then the
// minimum (column 5) and the maximum (column 6).
TTableTextRow HeaderRow()
{
    return {Dorvres::_pos, Dorvres::_pep1, Dorvres::_pep2, Dorvres::_pep3, Dorvres::_pep4, Dorvres::_minthick,
            Dorvres::_maxthick};
}

// The reading after the tenth cut when it counts for the row's extremes, else 0.
uint32_t KeptReading(uint32_t v, uint16_t nominal)
{
    // A reading whose value times 0.001 exceeds the nominal counts for nothing, just like the
    // codes.
    if (v == NoReading || v == SpeedCode || double(float(v)) * 0.001 > nominal)
        return 0;
    // Only a remainder above 50 um is cut away: 4570 keeps 4500, while 4530 and 4550 stay as they
    // are. A reading of 0 stays 0, so it never counts.
    const uint32_t r = v % 100;
    return r > 50 ? v - r : v;
}

// Data row r with its extremes. A reading of 0 um shows "0.0" but is no
// extreme: it must not hide the thinnest wall measured in the row.
TThicknessRow ReadingRow(const TThickData& data, size_t r)
{
    TThicknessRow row;
    row.index = uint32_t(r);
    data.Row(r, row.readings);
    // Minimum and maximum start at 0, meaning none, and the first kept reading sets both. Example:
    // {0, 4530, 65535, 4570} keeps 0, 4530, 0 and 4500, which gives minimum 4500 and maximum 4530.
    for (uint32_t v : row.readings) {
        const uint32_t kept = KeptReading(v, data.header->Thickness);
        if (kept == 0)
            continue;
        if (row.minimum == 0 || row.minimum > kept)
            row.minimum = kept;
        if (row.maximum == 0 || row.maximum < kept)
            row.maximum = kept;
    }
    return row;
}

// A whole number, at least five digits ("00000").
std::string PositionText(uint32_t mm)
{
    // 37 becomes "00037"; a number of six or more digits is left whole.
    std::string text = std::to_string(mm);
    if (text.size() < 5)
        text.insert(0, 5 - text.size(), '0');
    return text;
}

// Storage behind the pointer that FillThicknessTable returns; each call overwrites it.
float RangePair[2] = {0, 0};

}   // namespace

// Starts null. FillThicknessTable hands out the pair's address as its return value, not through
// this pointer.
float* ThicknessRange = nullptr;

TColor DeviationColor(float value, uint16_t nominal)
{
    // A band is a fifth of nominal - 1 and a shade is a tenth of a band, so ten shades fill each
    // band.
    const float band = float((nominal - 1) * 0.2);
    const float shade = float((nominal - 1) * 0.02);
    const float loss = float(nominal - value);
    // Losing the whole nominal means a value of 0.
    if (loss == float(nominal))
        return DeviationColors[4][9];
    // No loss, or a value above the nominal, takes the lightest entry; the negated test also sends
    // NaN here.
    if (!(loss > 0))
        return DeviationColors[0][0];
    if (!(band > 0) || !(shade > 0))   // nominal 0 or 0.1 mm: no scale
        return DeviationColors[4][9];
    // Example: nominal 101 gives band 20 and shade 2. A value of 70 is a loss of 31, so b = 1 and
    // s = trunc(15.5 - 10) = 5, the entry [1][5]. The clamps keep a ratio of up to 5 inside band 4
    // and shade 9.
    const int b = std::min(Truncated((long double)loss / band, 4), 4);
    const int s = std::min(Truncated((long double)loss / shade - 10 * b, 9), 9);
    return DeviationColors[b][s];
}

std::string PaletteLabelText(int index, uint16_t nominal, const NumberLocale& locale)
{
    const int t = nominal;   // 0.1 mm
    // Index 0 is one shade and index k is k bands, then times 0.1 to show millimetres. For nominal
    // 101, index 0 gives "-0.2мм." and index 2 gives "-4.0мм.", with the locale's separator.
    const float step = index == 0 ? float((t - 1) * 0.02) : float((t - 1) * 0.2) * index;
    return "-" + FormatFloat("#0.0", step * 0.1, locale) + "мм.";
}

void TThickData::Row(size_t r, uint32_t out[4]) const
{
    uint16_t words[4];
    // memcpy reads the row whatever the block's alignment; r must be below rows so that the bytes
    // lie inside the block.
    std::memcpy(words, block + r * AutoLayout::ThickRowBytes, sizeof words);
    int32_t results[4];
    ConvertThicknessRow(words, results, *header);
    for (int s = 0; s < 4; ++s)
        out[s] = uint32_t(results[s]);
}

TThickData ThickDataOf(const uint8_t* block, size_t blockBytes, const TAutoThickHeader& header)
{
    TThickData d;
    d.header = &header;
    // A null block still keeps the header, with no rows.
    if (!block)
        return d;
    d.block = block;
    // Words past the block or past ItemsRead are dropped, and then any part row: ItemsRead 1000
    // with 1500 bytes gives 750 words and 187 rows.
    const size_t words = std::min<size_t>(header.ItemsRead, blockBytes / 2);
    d.rows = words / 4;
    return d;
}

std::string MillimetreText(uint32_t um, bool leadingZero, const NumberLocale& locale)
{
    // 4550 um gives 46 tenths, shown as "4.6". 40 um gives 0 tenths, shown as "0.0" with the
    // leading zero and ".0" without it, using the locale's separator.
    const uint64_t tenths = (uint64_t(um) + 50) / 100;   // half up: the value is never negative
    const uint64_t whole = tenths / 10;
    std::string text = whole > 0 || leadingZero ? std::to_string(whole) : std::string();
    text += locale.decimalSeparator;
    text += char('0' + tenths % 10);
    return text;
}

std::string ThicknessCellText(uint32_t v, uint16_t nominal, uint32_t* kept)
{
    *kept = 0;
    // The cases in order: no reading gives "--", the speed code "XX", a value over the nominal
    // "--", and anything else the cut value in millimetres.
    if (v == NoReading)
        return "--";
    if (v == SpeedCode)
        return "XX";
    if (double(float(v)) * 0.001 > nominal)
        return "--";
    *kept = KeptReading(v, nominal);
    // The text uses the same cut as KeptReading, so a 0 um reading shows "0.0" while *kept stays
    // 0.
    const uint32_t r = v % 100;
    return MillimetreText(r > 50 ? v - r : v, true);
}

std::string TThicknessGrid::Cell(int row, int column) const
{
    if (row < 0 || column < 0 || column >= TableColumns)
        return std::string();
    if (size_t(row) < TextRows.size())
        return TextRows[size_t(row)][size_t(column)];
    // Text rows come first, so data row r sits at grid row r + TextRows.size().
    const size_t r = size_t(row) - TextRows.size();
    if (r >= Rows.size())
        return std::string();
    const TThicknessRow& d = Rows[r];
    // The extremes columns show even for a row that is not in the data, as "--", since its
    // extremes are 0.
    if (column >= 5) {
        const uint32_t v = column == 5 ? d.minimum : d.maximum;
        // The full table drops the leading zero ("###.0"); the threshold table keeps it ("##0.0").
        return v > 0 ? MillimetreText(v, !FullTable) : std::string("--");
    }
    if (!d.inData)
        return std::string();
    // Positions are 2 mm apart: index 7 shows "00014".
    if (column == 0)
        return PositionText(2 * d.index);
    uint32_t kept = 0;
    return ThicknessCellText(d.readings[column - 1], Nominal, &kept);
}

TTableTextRow TThicknessGrid::RowTexts(int row) const
{
    TTableTextRow texts;
    for (int c = 0; c < TableColumns; ++c)
        texts[size_t(c)] = Cell(row, c);
    return texts;
}

float* FillThicknessTable(TThicknessGrid& grid, const TThickData& data)
{
    const bool odd = data.header->Length % 2 != 0;
    // total counts the header row plus the data rows. With 10 rows, an odd Length gives 11 and all
    // 10 rows are read; an even one gives 10 and rows 0 to 8 are read. total is at least 1, so the
    // header row always stands, and i stays below data.rows, so every row read is inside the
    // block.
    const size_t total = std::max<size_t>(data.rows + (odd ? 1 : 0), 1);
    grid.TextRows.assign(1, HeaderRow());
    std::vector<TThicknessRow> rows;
    rows.reserve(total - 1);
    grid.Nominal = data.header->Thickness;
    grid.FullTable = true;
    grid.FixedColor = clInfoBk;
    uint32_t high = 0, low = 0;
    for (size_t i = 0; i + 1 < total; ++i) {
        rows.push_back(ReadingRow(data, i));
        const TThicknessRow& row = rows.back();
        if (row.maximum > high)
            high = row.maximum;
        // low skips rows with no kept reading, so it stays 0 when no row has one.
        if (row.minimum > 0 && (low == 0 || row.minimum < low))
            low = row.minimum;
    }
    grid.Rows = std::move(rows);
    // Micrometres to millimetres, stored maximum first.
    RangePair[0] = float(high * 0.001);
    RangePair[1] = float(low * 0.001);
    return RangePair;
}

std::vector<uint16_t> FindRowsBelowThreshold(uint16_t count, uint16_t threshold, const TThickData& data)
{
    std::vector<uint16_t> list;
    // count is clipped to the rows really present, so Row is never asked for a row past the block.
    const size_t n = std::min<size_t>(count, data.rows);
    for (size_t i = 0; i < n; ++i) {
        uint32_t v[4];
        data.Row(i, v);
        for (uint32_t x : v) {
            if (x == NoReading || x == SpeedCode)
                continue;
            // Compared in 32 bits: a huge reading must not wrap to a small one.
            if (uint32_t(x * 0.01) <= threshold) {
                // A row is listed once, at its first reading at or below the threshold; unlike the
                // extremes, a 0 um reading counts here. With threshold 40, a reading of 4049 gives
                // 40 and matches, while 4100 gives 41 and does not.
                list.push_back(uint16_t(i));
                break;
            }
        }
    }
    return list;
}

void FillThresholdTable(TThicknessGrid& grid, const std::vector<uint16_t>& list, const TThickData& data)
{
    // With no header the nominal is 0.
    grid.Nominal = data.header ? data.header->Thickness : 0;
    grid.FullTable = false;
    std::vector<TThicknessRow> rows;
    // An empty list shows its message on the fifth of five text rows, in a different fixed colour,
    // with no data rows.
    if (list.empty()) {
        grid.TextRows.assign(5, {});
        grid.FixedColor = clInactiveCaptionText;
        grid.TextRows[4] = {"", Dorvres::_thick, Dorvres::_under, Dorvres::_lev, Dorvres::_no, "", ""};
        grid.Rows = std::move(rows);
        return;
    }
    grid.TextRows.assign(1, HeaderRow());
    grid.FixedColor = clInfoBk;
    rows.reserve(list.size());
    for (uint16_t i : list) {
        // An index past the data gets an empty row with inData false, so its cells are blank and
        // its extremes show "--".
        if (i < data.rows) {
            rows.push_back(ReadingRow(data, i));
        } else {
            rows.emplace_back();
            rows.back().inData = false;
        }
    }
    grid.Rows = std::move(rows);
}

bool ThresholdCharAllowed(char32_t c, const NumberLocale& locale)
{
    // Characters below 32 pass so that editing keys reach the edit. A separator is accepted only
    // when the locale's separator is a single byte.
    if (c < 32 || (c >= '0' && c <= '9') || c == ',')
        return true;
    return locale.decimalSeparator.size() == 1 && c == char32_t(uint8_t(locale.decimalSeparator[0]));
}

ThresholdEntry EnterThreshold(const std::string& text, uint16_t nominal, uint16_t* threshold,
                              const NumberLocale& locale)
{
    // Digits with at most one separator (the locale's or a comma), at least one digit.
    std::string plain;
    bool separator = false, digit = false;
    for (size_t i = 0; i < text.size();) {
        const std::string& sep = locale.decimalSeparator;
        if (text[i] >= '0' && text[i] <= '9') {
            plain += text[i++];
            digit = true;
        } else if (!separator && (text[i] == ',' || (!sep.empty() && text.compare(i, sep.size(), sep) == 0))) {
            plain += '.';
            // Steps past the separator as it was matched, so a multi-byte locale separator moves i
            // past all of its bytes.
            i += text[i] == ',' ? 1 : sep.size();
            separator = true;
        } else {
            return ThresholdEntry::NotANumber;
        }
    }
    // A text made only of a separator, or with no characters at all, has no digit.
    if (!digit)
        return ThresholdEntry::NotANumber;
    double parsed = 0;
    // from_chars always reads '.', which is why both separators were rewritten to it above.
    std::from_chars(plain.data(), plain.data() + plain.size(), parsed);   // whatever the C locale
    const float value = float(parsed);
    // Truncated from the single-precision value: "4,1" gives 40.
    const double tenths = double(value) * 10;
    // Only a value strictly below the nominal passes, so the stored tenths always fit in 16 bits.
    // "12" with nominal 101 gives 120 and is refused.
    if (!(tenths < double(nominal)))
        return ThresholdEntry::NotBelowNominal;
    *threshold = uint16_t(tenths);
    return ThresholdEntry::Accepted;
}
