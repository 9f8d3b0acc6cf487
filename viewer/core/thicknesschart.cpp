/*
 * Builds the thickness chart of an open result. InitThicknessChart sets the chart's fixed look
 * once. SetUpThicknessChart then sets, for each file, the title, axis ranges and palette colours,
 * and clears and refills the four series through FillSensorSeries. FillSensorSeries turns one
 * sensor's readings into a stepped area of two points per row, coloured by a code or by the
 * deviation from the nominal.
 */
#include "viewer/core/thicknesschart.h"

#include "viewer/core/settings.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

void FillSensorSeries(TAreaSeries& series, const TThickData& data, int sensor)
{
    const uint16_t nominal = data.header->Thickness;
    // Each row spans two x units, so Length / 2 rows are drawn, but never more than the data
    // holds: Length 1001 with 400 rows gives 400, and with 600 rows gives 500.
    const size_t n = std::min<size_t>(data.header->Length / 2, data.rows);
    if (n == 0)
        return;   // no row to take the closing point from
    float p = 0, y = 0;
    TColor color = ContactLossColor;
    for (size_t r = 0; r < n; ++r) {
        uint32_t v[4];
        data.Row(r, v);
        const uint32_t reading = v[sensor - 1];
        // The codes 65535 and 65534 carry no reading; the row repeats the previous height p (0 on
        // the first row) and takes the code's colour.
        if (reading == 65535) {
            y = p;
            color = ContactLossColor;
        } else if (reading == 65534) {
            y = p;
            color = SpeedExceededColor;
        } else {
            // A reading of 4500 gives y = 45. Against a nominal of 50 it is coloured by
            // DeviationColor(45, 50) and plotted at 4.5. Above the nominal, the previous height is
            // kept instead.
            y = float(double(float(reading)) * 0.01);
            if (nominal < y) {
                y = p;
                color = OverNominalColor;
            } else {
                color = DeviationColor(y, nominal);
            }
        }
        // Two points at the same height make a flat step across the row's two x units.
        series.AddXY(double(2 * r), y * 0.1, color);
        series.AddXY(double(2 * r + 1), y * 0.1, color);
        p = y;
    }
    // The closing point at 2n gives the last row its full width, with that row's height and
    // colour.
    series.AddXY(double(2 * n), y * 0.1, color);
}

void InitThicknessChart(TChart& chart, TAreaSeries* const series[SensorCount])
{
    chart.BackColor = clWhite;
    chart.Title.Visible = false;
    // The font is reset first, so that no attribute set earlier carries over past the name, height
    // and style given here.
    chart.Title.Font = TFont{};
    chart.Title.Font.Name = "Arial";
    chart.Title.Font.Height = -13;
    chart.Title.Font.Style = fsItalic;
    chart.View3D = true;
    chart.Rotation = 349;
    chart.Elevation = 299;
    chart.Chart3DPercent = 20;
    chart.BottomAxis.AxisValuesFormat = "#,##0.#";
    chart.LeftAxis.AxisValuesFormat = "#.##.#";
    chart.LeftAxis.Increment = 2;
    chart.TopAxis.Visible = false;
    const char* titles[SensorCount] = {"Датчик №1", "Датчик №2", "Датчик №3", "Датчик №4"};
    for (int i = 0; i < SensorCount; ++i) {
        series[i]->Title = titles[i];
        series[i]->AreaLinesVisible = false;
        series[i]->OutlineVisible = false;
    }
}

void SetUpThicknessChart(TChart& chart, TAreaSeries* const series[SensorCount], const float* range,
                         const TThickData& data, const TColor* palette)
{
    chart.Title.Text.clear();
    chart.Title.Font.Color = palette[5];
    chart.LegendFont.Color = palette[5];
    // range[0] also sets the left axis maximum (plus 2), while range[1] appears only in the title.
    chart.Title.Text.push_back(Dorvres::_maxtol + FormatFloat("###.0", range[0]));
    chart.Title.Text.push_back(Dorvres::_mintol + FormatFloat("###.0", range[1]));

    const uint16_t length = data.header->Length;
    chart.BottomAxis.Automatic = false;
    chart.BottomAxis.LabelsFont.Color = palette[4];
    // Length 1000 gives a bottom maximum of 1010 and an increment of 101; the top axis ends at
    // 1005 but also takes its increment from the bottom maximum.
    chart.BottomAxis.Maximum = length + 10;
    chart.BottomAxis.Increment = int(chart.BottomAxis.Maximum) / 10;
    chart.TopAxis.Automatic = false;
    chart.TopAxis.LabelsFont.Color = palette[4];
    chart.TopAxis.Maximum = length + 5;
    chart.TopAxis.Increment = int(chart.BottomAxis.Maximum) / 10;
    chart.LeftAxis.Automatic = false;
    chart.LeftAxis.LabelsFont.Color = palette[4];
    chart.LeftAxis.Maximum = range[0] + 2.0;
    chart.DepthAxis.LabelsFont.Color = palette[5];

    for (int i = 0; i < SensorCount; ++i) {
        TAreaSeries& s = *series[i];
        // Each series is inactive while it is cleared and refilled, and is made active again
        // afterwards.
        s.Active = false;
        s.Clear();
        s.SeriesColor = palette[i];
        s.LinePenColor = SeriesLineColor(palette[i]);
        FillSensorSeries(s, data, i + 1);
        s.Active = true;
    }
    chart.Title.Visible = true;
}
