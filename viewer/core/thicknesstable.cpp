#include "viewer/core/thicknesstable.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/resultfile.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

const TColor DeviationColors[5][10] = {
    {0xDFFFDF, 0xC1FFC1, 0xA9FFA9, 0x91FF91, 0x79FF79, 0x62FF62, 0x4BFF4B, 0x35FF35, 0x1EFF1E, 0x00FF00},
    {0xFFFFE8, 0xFFFFD2, 0xFFFFAD, 0xFFFF88, 0xFFFF6E, 0xFFFF55, 0xFFFF45, 0xFFFF35, 0xFFFF1E, 0xFFFF00},
    {0xE4FFFF, 0xCAFFFF, 0xAEFFFF, 0x93FFFF, 0x85FFFF, 0x77FFFF, 0x5CFFFF, 0x42FFFF, 0x21FFFF, 0x00FFFF},
    {0xEAEAFF, 0xD7D7FF, 0xB4B4FF, 0x9191FF, 0x7E7EFF, 0x6C6CFF, 0x5555FF, 0x3E3EFF, 0x1F1FFF, 0x0000FF},
    {0xF400F4, 0xEA00EA, 0xDB00DB, 0xCC00CC, 0xBF00BF, 0xB300B3, 0xA500A5, 0x970097, 0x8B008B, 0x800080},
};

namespace {

constexpr uint32_t NoReading = 65535, SpeedCode = 65534;

int Truncated(long double q, int limit)
{
    if (!(q > 0))   // also NaN
        return 0;
    if (q >= limit)
        return limit;
    return int(q);
}

std::string MinMaxText(uint32_t v, const char* pattern)
{
    return v > 0 ? FormatFloat(pattern, v * 0.001) : std::string("--");
}

void HeaderRow(std::array<std::string, TableColumns>& row)
{
    row = {Dorvres::_pos, Dorvres::_pep1, Dorvres::_pep2, Dorvres::_pep3, Dorvres::_pep4, Dorvres::_minthick,
           Dorvres::_maxthick};
}

// Columns 0 to 4 of data row r; the row's extremes (0: none).
void ReadingCells(const TThickData& data, size_t r, std::array<std::string, TableColumns>& row, uint32_t* minimum,
                  uint32_t* maximum)
{
    uint32_t v[4];
    data.Row(r, v);
    row[0] = FormatFloat("00000", double(2 * r));
    *minimum = *maximum = 0;
    for (int s = 0; s < 4; ++s) {
        uint32_t kept = 0;
        row[1 + s] = ThicknessCellText(v[s], data.header->Thickness, &kept);
        if (kept == 0)
            continue;
        if (*minimum == 0 || *minimum > kept)
            *minimum = kept;
        if (*maximum == 0 || *maximum < kept)
            *maximum = kept;
    }
}

float RangePair[2] = {0, 0};

}   // namespace

float* ThicknessRange = nullptr;

TColor DeviationColor(float value, uint16_t nominal)
{
    const float band = float((nominal - 1) * 0.2);
    const float shade = float((nominal - 1) * 0.02);
    const float loss = float(nominal - value);
    if (loss == float(nominal))
        return DeviationColors[4][9];
    if (!(loss > 0))
        return DeviationColors[0][0];
    if (!(band > 0) || !(shade > 0))   // nominal 0 or 0.1 mm: no scale
        return DeviationColors[4][9];
    const int b = std::min(Truncated((long double)loss / band, 4), 4);
    const int s = std::min(Truncated((long double)loss / shade - 10 * b, 9), 9);
    return DeviationColors[b][s];
}

std::string PaletteLabelText(int index, uint16_t nominal, const NumberLocale& locale)
{
    const int t = nominal;   // 0.1 mm
    const float step = index == 0 ? float((t - 1) * 0.02) : float((t - 1) * 0.2) * index;
    return "-" + FormatFloat("#0.0", step * 0.1, locale) + "мм.";
}

void TThickData::Row(size_t r, uint32_t out[4]) const
{
    uint16_t words[4];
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
    if (!block)
        return d;
    d.block = block;
    const size_t words = std::min<size_t>(header.ItemsRead, blockBytes / 2);
    d.rows = words / 4;
    return d;
}

std::string ThicknessCellText(uint32_t v, uint16_t nominal, uint32_t* kept)
{
    *kept = 0;
    if (v == NoReading)
        return "--";
    if (v == SpeedCode)
        return "XX";
    if (double(float(v)) * 0.001 > nominal)
        return "--";
    const uint32_t r = v % 100;
    if (r > 50)
        v -= r;
    *kept = v;
    return FormatFloat("##0.0", v * 0.001);
}

float* FillThicknessTable(TThicknessGrid& grid, const TThickData& data)
{
    const bool odd = data.header->Length % 2 != 0;
    const size_t total = std::max<size_t>(data.rows + (odd ? 1 : 0), 1);
    grid.Cells.assign(total, {});
    grid.FixedColor = clInfoBk;
    HeaderRow(grid.Cells[0]);
    uint32_t high = 0, low = 0;
    for (size_t i = 0; i + 1 < total; ++i) {
        auto& row = grid.Cells[i + 1];
        uint32_t mn, mx;
        ReadingCells(data, i, row, &mn, &mx);
        row[5] = MinMaxText(mn, "###.0");
        row[6] = MinMaxText(mx, "###.0");
        if (mx > high)
            high = mx;
        if (mn > 0 && (low == 0 || mn < low))
            low = mn;
    }
    RangePair[0] = float(high * 0.001);
    RangePair[1] = float(low * 0.001);
    return RangePair;
}

std::vector<uint16_t> FindRowsBelowThreshold(uint16_t count, uint16_t threshold, const TThickData& data)
{
    std::vector<uint16_t> list;
    const size_t n = std::min<size_t>(count, data.rows);
    for (size_t i = 0; i < n; ++i) {
        uint32_t v[4];
        data.Row(i, v);
        for (uint32_t x : v) {
            if (x == NoReading || x == SpeedCode)
                continue;
            // Compared in 32 bits: a huge reading must not wrap to a small one.
            if (uint32_t(x * 0.01) <= threshold) {
                list.push_back(uint16_t(i));
                break;
            }
        }
    }
    return list;
}

void FillThresholdTable(TThicknessGrid& grid, const std::vector<uint16_t>& list, const TThickData& data)
{
    if (list.empty()) {
        grid.Cells.assign(5, {});
        grid.FixedColor = clInactiveCaptionText;
        grid.Cells[4] = {"", Dorvres::_thick, Dorvres::_under, Dorvres::_lev, Dorvres::_no, "", ""};
        return;
    }
    grid.Cells.assign(list.size() + 1, {});
    grid.FixedColor = clInfoBk;
    HeaderRow(grid.Cells[0]);
    for (size_t j = 0; j < list.size(); ++j) {
        auto& row = grid.Cells[j + 1];
        uint32_t mn = 0, mx = 0;
        if (list[j] < data.rows)
            ReadingCells(data, list[j], row, &mn, &mx);
        row[5] = MinMaxText(mn, "##0.0");
        row[6] = MinMaxText(mx, "##0.0");
    }
}

bool ThresholdCharAllowed(char32_t c, const NumberLocale& locale)
{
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
            i += text[i] == ',' ? 1 : sep.size();
            separator = true;
        } else {
            return ThresholdEntry::NotANumber;
        }
    }
    if (!digit)
        return ThresholdEntry::NotANumber;
    double parsed = 0;
    std::from_chars(plain.data(), plain.data() + plain.size(), parsed);   // whatever the C locale
    const float value = float(parsed);
    // Truncated from the single-precision value: "4,1" gives 40.
    const double tenths = double(value) * 10;
    if (!(tenths < double(nominal)))
        return ThresholdEntry::NotBelowNominal;
    *threshold = uint16_t(tenths);
    return ThresholdEntry::Accepted;
}
