// Set-up and commands of the thickness gauge's view: value table, threshold
// table, chart with its three views and cross-hair.
#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <cstdio>

#include "common/cp1251.h"
#include "platform/base/messages.h"
#include "platform/base/numberformat.h"
#include "platform/qt/chartwidget.h"
#include "platform/qt/printer.h"
#include "viewer/core/palettes.h"
#include "viewer/core/thicknesschart.h"
#include "viewer/core/thicknessprint.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/printmodeform.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/sensorform.h"
#include "viewer/forms/setuphelpers.h"
#include "viewer/forms/thresholdform.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

using namespace setup;

namespace {
// A double click anywhere on the table (cells, header row, the space below
// the rows) asks for the threshold.
class TableDoubleClick : public QObject {
public:
    // Parenting to the form makes Qt delete the filter together with the form.
    explicit TableDoubleClick(TMainForm* form) : QObject(form), form_(form) {}
    // Only double clicks are consumed, each calling AShowPorogExecute; every other event returns
    // false and reaches the table as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        form_->AShowPorogExecute();
        return true;
    }

private:
    // The owning form, which is also the filter's parent and so lives at least as long.
    TMainForm* form_;
};
}   // namespace

// Styles the value table and hooks its double click, then creates the chart widget inside
// ScrollBox1 with four area series and connects its click, move and after-draw signals to the
// handlers further down.
void TMainForm::BuildThicknessChart()
{
    SGTab->setFont([] {
        // A Helvetica face where that one is missing: a wide fallback would
        // cut "ТОЛЩИНЫ" in its cell.
        QFont f;
        // Qt tries the families in this order and uses the first one present.
        f.setFamilies({QStringLiteral("PROMT Helv Cyr"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                       QStringLiteral("Helvetica")});
        f.setPixelSize(13);
        f.setBold(true);
        f.setItalic(true);
        return f;
    }());
    SGTab->SetColor(clInactiveCaptionText);
    SGTab->setShowGrid(false);
    SGTab->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SGTab->setTabKeyNavigation(true);
    SGTab->setSelectionMode(QAbstractItemView::SingleSelection);
    SGTab->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    SGTab->horizontalHeader()->setHighlightSections(false);
    SGTab->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One filter serves both the cell area and the header row; the header needs its own install
    // because it has a separate viewport.
    auto* doubleClick = new TableDoubleClick(this);
    SGTab->viewport()->installEventFilter(doubleClick);
    SGTab->horizontalHeader()->viewport()->installEventFilter(doubleClick);

    AutoChrt = new TChartWidget;
    AutoChrt->setObjectName("AutoChrt");
    AutoChrt->setMinimumSize(552, 300);
    ScrollBox1->setWidget(AutoChrt);
    TChart& chart = AutoChrt->Chart;
    // Series1 to Series4 are created in the order every SensorCount array below lists them, so
    // series index i is sensor i throughout.
    Series1 = chart.AddSeries();
    Series2 = chart.AddSeries();
    Series3 = chart.AddSeries();
    Series4 = chart.AddSeries();
    TAreaSeries* const series[SensorCount] = {Series1, Series2, Series3, Series4};
    InitThicknessChart(chart, series);
    // -1 means no cross-hair is on the chart, so the first mouse move has nothing to erase.
    LastCrossX = LastCrossY = -1;
    // The table and chart buttons are down while theirs is shown.
    AShowTable->setCheckable(true);
    AShowGraph->setCheckable(true);
    connect(AutoChrt, &TChartWidget::Clicked, this, &TMainForm::AutoChrtClick);
    connect(AutoChrt, &TChartWidget::MouseMoved, this, &TMainForm::AutoChrtMouseMove);
    connect(AutoChrt, &TChartWidget::ClickedSeries, this, &TMainForm::AutoChrtClickSeries);
    connect(AutoChrt, &TChartWidget::AfterDraw, this, &TMainForm::AutoChrtAfterDraw);
}

// Each sensor's fill and line colour goes to the series of the same index; both axes share one
// label colour, and legend and title share another.
void TMainForm::ApplyColorsToChart(const ChartColorSet& colors)
{
    TChart& chart = AutoChrt->Chart;
    TAreaSeries* const series[SensorCount] = {Series1, Series2, Series3, Series4};
    for (int i = 0; i < SensorCount; ++i) {
        series[i]->SeriesColor = colors.series[i];
        series[i]->LinePenColor = colors.seriesLine[i];
    }
    // The change only appears after Invalidate repaints the widget.
    chart.LeftAxis.LabelsFont.Color = chart.BottomAxis.LabelsFont.Color = colors.axisLabels;
    chart.LegendFont.Color = chart.Title.Font.Color = colors.text;
    AutoChrt->Invalidate();
}

// Builds the row view anew from the buffer, its size and the header on each call; nothing is
// cached.
TThickData TMainForm::ThickData() const { return ThickDataOf(DataBuffer, DataBufferSize, AutoThickHeader); }

// SGTab shows tableGrid_: its row 0 in the fixed header, the rest below;
// the texts are made for the rows on screen only. `fill` fills tableGrid_
// anew while SGTab knows it is being changed.
void TMainForm::FillTableGrid(const std::function<void()>& fill)
{
    // SGTab is told the grid is changing while fill runs, then takes the grid's fixed colour and
    // shows its header row.
    SGTab->ChangeCells(&tableGrid_, fill);
    SGTab->SetFixedColor(tableGrid_.FixedColor);
    SGTab->horizontalHeader()->show();
}

// Resets the view, shows the thickness panel and its tools, reads the data, fills the table and
// the value range, then draws the chart; at the end the chart and legend are shown and the table
// is hidden.
void TMainForm::ShowAtolDat()
{
    const TAutoThickHeader& h = AutoThickHeader;
    ClearReport();
    ResetView();

    ShowPanel(DtmPanel);
    if (ADLegendForm && ADLegendForm->isVisible())
        ADLegendForm->hide();
    if (!ToolButton6->isVisible())
        ToolButton6->setVisible(true);
    if (!ToolButton16->isVisible())
        ToolButton16->setVisible(true);
    for (QAction* a : {AView, AIncrease, ADecrease, ABeginPosition, AFrPos, AUpPos, AShowTable, AShowGraph, AShowLegend,
                       APrnt})
        a->setVisible(true);
    SetMn->menuAction()->setVisible(true);
    HDChnMn->menuAction()->setVisible(true);
    for (QAction* a : {HDChnMn1, HDChnMn5, HDChnMn3})
        a->setVisible(false);
    ResMn->setVisible(true);
    SetToolVisible(ResToolBtn, true);
    // Temperature is decoded before FillAutoHeaderStrip, which puts it in its caption.
    Temperature = DecodeTemperature(h.Temperature);
    // The buffer must be read before the table fill below, which reads it through ThickData.
    DataBuffer = ReadResultData(&DataBufferSize);

    FillAutoHeaderStrip(h, Dorvres::_uchas);

    SetToolVisible(HDColorBttn, true);
    for (QAction* a : {HDN2, HDN3, HDN1})
        a->setVisible(false);
    // A failed data read leaves no block: the table and chart show no rows.
    FillTableGrid([this] { ThicknessRange = FillThicknessTable(tableGrid_, ThickData()); });
    // The threshold starts at the header's nominal thickness and is reset whenever the full table
    // is rebuilt.
    ThresholdThickness = h.Thickness;
    // Row 0 is the header row, so data rows are RowCount() - 1: a grid of 51 rows gives 50.
    FullRowCount = uint16_t(tableGrid_.RowCount() - 1);

    Panel1->show();
    // The coordinate labels are shown only while the front view is checked, the one view with a
    // cross-hair.
    const bool front = AFrPos->isChecked();
    ShowHeaderLabels({Datelb, Btimelb, Etimelb, IDDevlb, Bloklb, Templb, Tolshlb, Diamlb, Lenlb, Shovlb, Izdlb});
    KoorLb->setVisible(front);
    KYLb->setVisible(front);
    DViewMn->menuAction()->setEnabled(true);
    SGTab->hide();

    // ThicknessRange was set by the table fill just above.
    DrawThicknessChart(ThicknessRange, DataBuffer);

    AShowLegend->setChecked(true);
    if (LegendForm) {
        LegendForm->show();
        LegendForm->update();
    }
    ScrollBox1->show();
    AutoChrt->show();
    AShowTable->setChecked(false);
    AShowGraph->setChecked(true);
}

void TMainForm::DrawThicknessChart(const float* range, const uint8_t* data)
{
    // Stands in for a null range, so the chart is set up over 0..0.
    static const float none[2] = {0, 0};
    TAreaSeries* const series[SensorCount] = {Series1, Series2, Series3, Series4};
    // Only this window's own buffer is read with its size; any other pointer is read with size 0.
    const TThickData rows = ThickDataOf(data, data == DataBuffer ? DataBufferSize : 0, AutoThickHeader);
    SetUpThicknessChart(AutoChrt->Chart, series, range ? range : none, rows, ATPalette);
    // The cross-hair takes palette entry 6, so a colour change of that entry also reaches it on
    // the next redraw.
    CrossPenColor = ATPalette[6];
    AutoChrt->Invalidate();
}

// ---------------------------------------------------------------- view commands

void TMainForm::AShowTableExecute()
{
    // Outside a thickness file the button is only unchecked again.
    if (!IsAutoThick) {
        AShowTable->setChecked(false);
        return;
    }
    // The full table is rebuilt, so a threshold list shown before is replaced and the threshold
    // reset.
    FillTableGrid([this] { ThicknessRange = FillThicknessTable(tableGrid_, ThickData()); });
    ThresholdThickness = AutoThickHeader.Thickness;
    ScrollBox1->hide();
    AutoChrt->hide();
    SGTab->show();
    // The view commands belong to the chart and are hidden with it.
    for (QAction* a : {ABeginPosition, AUpPos, AFrPos})
        a->setVisible(false);
    SGTab->setFocus();
    // The check marks follow actual visibility rather than the click.
    AShowTable->setChecked(SGTab->isVisibleTo(this));
    AShowGraph->setChecked(AutoChrt->isVisibleTo(this));
}

void TMainForm::AShowGraphExecute()
{
    if (!IsAutoThick) {
        AShowGraph->setChecked(false);
        return;
    }
    // Reopens the menu that AShowSechExecute disables when the chart is hidden.
    if (!OneDatMn->isEnabled())
        OneDatMn->setEnabled(true);
    SGTab->hide();
    AShowTable->setChecked(SGTab->isVisibleTo(this));
    ScrollBox1->show();
    AutoChrt->show();
    AutoChrt->Invalidate();
    AShowGraph->setChecked(AutoChrt->isVisibleTo(this));
    AutoChrt->setFocus();
    for (QAction* a : {ABeginPosition, AUpPos, AFrPos})
        a->setVisible(true);
}

// Preset 3D view at fixed angles 349 and 299, with zoom undone; the front view is unchecked and
// its coordinate labels hidden.
void TMainForm::ABeginPositionExecute()
{
    TChart& chart = AutoChrt->Chart;
    KYLb->hide();
    KoorLb->hide();
    chart.Rotation = 349;
    chart.Elevation = 299;
    chart.TopAxis.Visible = false;
    UndoChartZoom();
    for (TAreaSeries* s : {Series1, Series2, Series3, Series4})
        s->AreaLinesVisible = false;
    AutoChrt->show();
    if (AFrPos->isChecked())
        AFrPos->setChecked(false);
    chart.View3D = true;
    AutoChrt->Invalidate();
}

// Top view: looking straight down, the left axis is hidden and the top axis takes the bottom
// axis's maximum so both scales match.
void TMainForm::AUpPosExecute()
{
    TChart& chart = AutoChrt->Chart;
    if (AFrPos->isChecked()) {
        AFrPos->setChecked(false);
        KYLb->hide();
        KoorLb->hide();
    }
    chart.View3D = true;
    chart.Rotation = 360;
    chart.Elevation = 270;
    chart.LeftAxis.Visible = false;
    // Set before showing the axis, so it never appears with a stale scale.
    chart.TopAxis.Maximum = chart.BottomAxis.Maximum;
    chart.TopAxis.Visible = true;
    for (TAreaSeries* s : {Series1, Series2, Series3, Series4}) {
        s->AreaLinesVisible = false;
        s->OutlineVisible = false;
    }
    AutoChrt->Repaint();
}

// Front view: a flat chart with the left axis and the coordinate labels, where AutoChrtMouseMove
// draws the cross-hair.
void TMainForm::AFrPosExecute()
{
    TChart& chart = AutoChrt->Chart;
    if (KYLb->isHidden()) {
        KYLb->show();
        KoorLb->show();
    }
    chart.View3D = false;
    chart.LeftAxis.Visible = true;
    chart.TopAxis.Visible = false;
    AutoChrt->show();
    AutoChrt->Invalidate();
}

void TMainForm::AShowSechExecute()
{
    // With the chart hidden the sensor menu is disabled and no dialog opens.
    if (!AutoChrt->isVisibleTo(this)) {
        OneDatMn->setEnabled(false);
        return;
    }
    // A missing Form1 counts as result 0.
    const int result = Form1 ? static_cast<QDialog*>(Form1)->exec() : 0;
    TAreaSeries* const series[SensorCount] = {Series1, Series2, Series3, Series4};
    for (int i = 0; i < SensorCount; ++i)
        series[i]->Active = result == 1 ? SensorMask[i] == 1 : true;
    AutoChrt->show();
    AutoChrt->setFocus();
    AutoChrt->Invalidate();
}

void TMainForm::AShowPorogExecute()
{
    // Only result 2 from Form2 runs the search.
    if (!Form2 || static_cast<QDialog*>(Form2)->exec() != 2)
        return;
    const TThickData rows = ThickData();
    // The search covers the first FullRowCount rows against ThresholdThickness, and its rows
    // replace the table's contents.
    const std::vector<uint16_t> list = FindRowsBelowThreshold(FullRowCount, ThresholdThickness, rows);
    FillTableGrid([&] { FillThresholdTable(tableGrid_, list, rows); });
}

// ---------------------------------------------------------------- chart events

void TMainForm::DrawCrossHair(int x, int y)
{
    TCanvas& c = *AutoChrt->Canvas();
    const TChart& chart = AutoChrt->Chart;
    const TRect& r = chart.ChartRect;
    c.PenColor = CrossPenColor;
    c.PenStyle = psSolid;
    c.PenWidth = 1;
    // In NotXor mode drawing the same lines twice restores the pixels, which is how
    // AutoChrtMouseMove erases the previous cross-hair.
    c.PenMode = pmNotXor;
    // The lines are shifted by the 3D depth to meet the plotted area.
    c.MoveTo(x, r.Top - chart.Height3D);
    c.LineTo(x, r.Bottom - chart.Height3D);
    c.MoveTo(r.Left + chart.Width3D, y);
    c.LineTo(r.Right + chart.Width3D, y);
    c.PenMode = pmCopy;
    // Only the two one-pixel strips under the lines are pushed to the screen.
    AutoChrt->Flush(TRect{x, r.Top - chart.Height3D, x + 1, r.Bottom - chart.Height3D});
    AutoChrt->Flush(TRect{r.Left + chart.Width3D, y, r.Right + chart.Width3D, y + 1});
}

void TMainForm::AutoChrtMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    // The cross-hair and the coordinate labels work in the front view only.
    if (!AFrPos->isChecked())
        return;
    AutoChrt->Canvas();   // a pending redraw first: it wipes the cross-hair
    const TChart& chart = AutoChrt->Chart;
    // The previous cross-hair is drawn again at its old place, which erases it.
    if (LastCrossX != -1) {
        CrossXValue = chart.BottomAxis.CalcPosPoint(LastCrossX);
        CrossYValue = chart.LeftAxis.CalcPosPoint(LastCrossY);
        DrawCrossHair(LastCrossX, LastCrossY);
        LastCrossX = LastCrossY = -1;
    }
    const TRect& r = chart.ChartRect;
    // The pointer is shifted back by the 3D offsets before the ChartRect test, mirroring
    // DrawCrossHair: with Width3D 10, x = 110 is tested as 100.
    const int px = x - chart.Width3D, py = y + chart.Height3D;
    // Outside the plot the old cross-hair stays erased, no new one is drawn and the labels keep
    // their last values.
    if (px < r.Left || px >= r.Right || py < r.Top || py >= r.Bottom)
        return;
    CrossXValue = chart.BottomAxis.CalcPosPoint(x);
    CrossYValue = chart.LeftAxis.CalcPosPoint(y);
    DrawCrossHair(x, y);
    LastCrossX = x;
    LastCrossY = y;
    // The coordinate is cut to a whole number by the long cast.
    SetCaption(KoorLb, std::string(Dorvres::_coord) + ": " + Number(long(CrossXValue)));
    SetCaption(KYLb, std::string(Dorvres::_tolval) + FormatFloat("##0.0", CrossYValue));
}

// A full redraw has already wiped the XOR lines, so nothing is left to erase.
void TMainForm::AutoChrtAfterDraw() { LastCrossX = LastCrossY = -1; }

// A click on the chart only repaints it.
void TMainForm::AutoChrtClick() { AutoChrt->Repaint(); }

// Outside the front view a click moves the series later in the drawing order; in the front view it
// shows the values under the pointer.
void TMainForm::AutoChrtClickSeries(TAreaSeries* series, long, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    TChart& chart = AutoChrt->Chart;
    if (!AFrPos->isChecked()) {
        chart.MoveSeriesLater(chart.IndexOf(series));
        AutoChrt->Invalidate();
        return;
    }
    // The formats are set before LabelValue uses them.
    chart.BottomAxis.AxisValuesFormat = "##0.#";
    chart.LeftAxis.AxisValuesFormat = "#0.#";
    const double vx = chart.BottomAxis.CalcPosPoint(x), vy = chart.LeftAxis.CalcPosPoint(y);
    ShowMessage(series->Title + "\n" + Dorvres::_coord + " Х: " + chart.BottomAxis.LabelValue(vx) + "\n" +
                Dorvres::_tol + ": " + chart.LeftAxis.LabelValue(vy));
    AutoChrt->Repaint();
}

// ---------------------------------------------------------------- printing

void TMainForm::PrintThickness()
{
    TPrinter& printer = Printer();
    // The printer font and the report header are set before the mode is chosen.
    TCanvas& canvas = *printer.Canvas();
    canvas.Font = TFont{};
    canvas.Font.Name = "Courier New";
    canvas.Font.SetSize(10);
    BuildReportHeader();
    if (!Form4)
        return;
    const int mode = Form4->exec();
    if (mode != TForm4::GraphicMode && mode != TForm4::TextMode)
        return;   // closed without choosing: nothing is printed
    // RunPrintDialog, when set, replaces the printer's own dialog.
    const bool confirmed = RunPrintDialog ? RunPrintDialog() : printer.ExecuteDialog(this, 1, 1);
    if (!confirmed)
        return;
    // Everything is laid out on the printer the dialog chose.
    TThicknessReport report;
    report.lines = ReportLines;
    report.inspectorCaption = DefLb->text().toStdString();
    report.inspector = DefEdt->text().toStdString();
    report.conclusionCaption = ZaklLb->text().toStdString();
    report.conclusion = ReportFieldsOfForm().zakl;
    report.length = AutoThickHeader.Length;
    report.thickness = AutoThickHeader.Thickness;
    TChart& chart = AutoChrt->Chart;
    if (mode == TForm4::GraphicMode) {
        // The zoom is undone so the printed chart covers the whole range.
        UndoChartZoom();
        AutoChrt->Invalidate();
    }
    // If the document cannot begin, nothing is printed and EndDoc is not called.
    if (!printer.BeginDoc())
        return;
    // The destructor calls EndDoc on every path out after BeginDoc succeeded, exceptions included.
    struct JobEnd {
        TPrinter& printer;
        ~JobEnd() { printer.EndDoc(); }
    } jobEnd{printer};
    TPrinterPages pages(printer);
    if (mode == TForm4::GraphicMode)
        PrintThicknessChartPage(pages, report, [&](const TRect& r) { chart.PrintPartial(canvas, r); });
    else
        PrintThicknessTable(pages, report, tableGrid_);
}
