// The thickness chart's content: the points of one sensor, the chart's own
// settings, and the title, axes and series of an open file.
#pragma once

#include "platform/qt/chart.h"
#include "viewer/core/thicknesstable.h"

constexpr int SensorCount = 4;

// Appends the points of sensor 1 to 4 to an empty series: two per row (x = 2r
// and 2r + 1), then the closing point at x = 2n; y in mm. Rows past the data
// block are never read, whatever Length says.
void FillSensorSeries(TAreaSeries& series, const TThickData& data, int sensor);

// The chart as the form sets it up: 3D, axes' label patterns, series titles.
void InitThicknessChart(TChart& chart, TAreaSeries* const series[SensorCount]);

// Title, axes, colours and the four series (all made active) of the open file.
// palette: the seven chart colours.
void SetUpThicknessChart(TChart& chart, TAreaSeries* const series[SensorCount], const float* range,
                         const TThickData& data, const TColor* palette);
