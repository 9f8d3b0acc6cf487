// The viewer's main window: tool bar with the file history, main menu, the
// three views of the file kinds, the header strip and the report tab.
#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "platform/base/color.h"
#include "platform/qt/canvas.h"
#include "platform/qt/qtscrollbar.h"
#include "platform/qt/stringgrid.h"
#include "viewer/core/report.h"
#include "viewer/core/settings.h"
#include "viewer/core/thicknesstable.h"

class QAction;
class QColorDialog;
class QComboBox;
class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QScrollBar;
class QTabWidget;
class QTextEdit;
class QToolBar;
class QToolButton;
class QWidget;
class THandView;
class TChartWidget;
class TAreaSeries;
struct TAutoFlawHeader;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Actions.
    QAction *AFileOpen, *AReceive_dat, *AExit, *ACloseFile, *APrnt, *AShowTable, *AShowGraph, *ABeginPosition,
        *AUpPos, *AFrPos, *AShowSech, *AIncrease, *ADecrease, *AShowLegend, *AShowPorog, *AView, *HelpContents1,
        *ASerBackgr;

    // Tool bar and its buttons; a separator is the tool-bar item that holds its gap.
    QToolBar* ToolBar;
    QToolButton *ToolOpenBttn, *CloseBtn, *ToolIncBttn, *ToolDecBttn, *ViewToolBtn, *ResToolBtn, *TabBtn, *LegBttn,
        *GraphBtn, *BegPosBtn, *FrPosBtn, *UpPosBtn, *HDColorBttn, *ADColorBttn, *ToolReceivedatBttn, *ToolButton17;
    QAction *ToolButton6, *ToolButton16, *ToolButton1, *ToolButton2;
    QComboBox* FileNameBox;

    // Main menu.
    QMenu *FileMn, *ViewMn, *DViewMn, *RakursMn, *SetMn, *ADChMn, *HDChnMn, *HelpMn;
    QAction *FileOpenMn, *FileCloseMn, *ResMn, *AView1, *PrntMn, *N4;
    QAction *RDatMn, *BegPosMn, *FrPosMn, *UpPosMn, *TablMn, *OneDatMn, *ViewDiagMn, *IncrMn, *DecrMn, *LegMn;
    QAction *ADN11, *N3, *N7, *N8, *N9, *N10;
    QAction *HDChnMn1, *HDChnMn2, *HDChnMn3, *HDChnMn4, *HDChnMn5, *HDChnMn6;
    QAction* N11;
    // Popup menus of the colour buttons.
    QMenu *HDPopupMenu1, *ADPopupMenu;
    QAction *HDN1, *HDN5, *HDN2, *HDN4, *HDN3, *HDN6;
    QAction *ADN1, *N1, *ADN6, *ADN7, *ADN12, *ADN13;

    // Views of the kinds.
    QWidget* ViewArea;
    QFrame *HDefPanel, *HDMainPanel;
    QLabel* HDLImage;
    QScrollArea* HDScrollBox;
    QLabel* HDImage;
    THandView* HandView = nullptr;   // draws the manual view into HDImage and HDLImage
    QFrame* ADPanel;
    QLabel* ADImage;
    QScrollBar* ADScrollBar1;
    QToolBar* ADToolBar2;
    QToolButton *ADtbVertZoomIn, *ADtbVertZoomOut;
    std::vector<QPixmap> ADImageList1;   // 0 open, 1 vertical zoom out, 2 in, 3 and 4 greyed
    TBitmap ADBitmap;                    // the picture ADImage shows; the flaw map's canvas
    std::unique_ptr<TQtScrollBar> ADScrollBar;   // ADScrollBar1 as the flaw map sees it
    int ADImageTag = -1;                 // ADImage's drag state: -1 none, else the grab distance
    QFrame* DtmPanel;
    TStringGrid* SGTab;
    QScrollArea* ScrollBox1;
    TChartWidget* AutoChrt;
    TAreaSeries *Series1, *Series2, *Series3, *Series4;   // sensors 1 to 4, whatever their place in the chart

    // Header strip.
    QFrame* Panel1;
    QLabel *Datelb, *Btimelb, *Etimelb, *IDDevlb, *Tolshlb, *Shovlb, *KoorLb, *Bloklb, *Diamlb, *Izdlb, *KYLb,
        *Templb, *Lenlb, *Layerslb;

    // Report tab.
    QTabWidget* ResTbCtl;
    QLabel *ProtLb, *ObjLb, *DefLb, *ZaklLb;
    QLineEdit *ProtEdt, *ObjEdt, *DefEdt;
    QPlainTextEdit* ZaklMem;

    // The open dialog, built when it is first used.
    QFileDialog* OpenFile();
    // The colour dialog, built when it is first used.
    QColorDialog* HDColorDialog1();

    // Members after the components.
    int LastCrossX = 0, LastCrossY = 0;
    double CrossXValue = 0, CrossYValue = 0;
    TColor CrossPenColor = 0;
    uint16_t FullRowCount = 0;
    ReportLineArray ReportLines;
    ChartColorSet ChartColors{};   // what ApplyChartColors gave the chart

    // The name of the file whose view is on show (empty when none); the report
    // is saved and loaded against it.
    const std::string& ShownFile() const { return shownFile_; }
    // Folder that holds fetchfiles; the folder of the running program.
    std::string FetchFolder;
    // Runs the open dialog in `folder`; returns the names chosen (none on cancel).
    std::function<QStringList(const QString& folder)> RunOpenDialog;
    // Runs the print dialog PtrDlg (pages 1 to 1); true on OK. Unset: the printer's dialog.
    std::function<bool()> RunPrintDialog;
    // Runs the colour dialog starting at `color`; true on OK with `color` the
    // one chosen. Unset: HDColorDialog1.
    std::function<bool(TColor& color)> RunColorDialog;
    // Runs the flaw detector's print dialog PrintDialog2; true on OK. Unset: the printer's dialog.
    std::function<bool()> RunFlawPrintDialog;

    // Back to the empty layout.
    void ResetView();
    // The set-ups of the kinds; each reads the data part into DataBuffer.
    void ShowRdefDat();
    void ShowAflawDat();
    void ShowAtolDat();
    void FillAutoHeaderStrip(const TAutoFlawHeader& h, const char* placeCaption);
    // The thickness chart of the open file; the cross-hair at a chart pixel
    // (drawn a second time at the same point it is removed).
    // Undoes the chart's axis zoom; every undo goes through here, so that a
    // reduce at the minimum width can zoom the axes out again.
    void UndoChartZoom();
    void DrawThicknessChart(const float* range, const uint8_t* data);
    void DrawCrossHair(int x, int y);
    // The value table SGTab shows (row 0 the header row).
    const TThicknessGrid& TableGrid() const { return tableGrid_; }

    void LoadSettings();
    void ApplyChartColors();
    void SaveSettings();

    void ClearReport();
    // True when the report was written; else the failure was shown.
    bool SaveReport(const std::string& resultName);
    void LoadReport(const std::string& resultName);
    void BuildReportHeader();
    // Replaces the text of the preview's control by the preview text of the
    // file on show; false when the report question stopped it.
    bool FillPreview(QTextEdit* edit);
    ReportFields ReportFieldsOfForm() const;
    void SetReportFields(const ReportFields& fields);
    // The report fields were edited since they were last cleared, loaded or saved.
    bool ReportModified() const { return reportModified_; }

    // The history box's entries.
    QStringList History() const;
    // Shows or hides a widget of the tool bar.
    void SetToolVisible(QWidget* button, bool visible);
    bool ToolVisible(QWidget* button) const;

public slots:
    void FormCreate();
    void AFileOpenExecute();
    void FileNameBoxChange();
    void FileNameBoxClick();
    void ACloseFileExecute();
    void AShowLegendExecute();
    void AReceive_datExecute();
    void AExitExecute();
    void ResToolBtnClick();

    // Handlers of later work: zoom, printing, preview, the thickness commands,
    // the colour commands and the views' mouse and resize events.
    void AIncreaseExecute();
    void ADecreaseExecute();
    void APrntExecute();
    void AViewExecute();
    void AShowTableExecute();
    void AShowGraphExecute();
    void ABeginPositionExecute();
    void AUpPosExecute();
    void AFrPosExecute();
    void AShowSechExecute();
    void AShowPorogExecute();
    void HDN1Click();
    void HDN2Click();
    void HDN3Click();
    void HDN4Click();
    void HDN5Click();
    void HDN6Click();
    void ADN1Click();
    void ADN5Click();
    void ADN6Click();
    void ADN7Click();
    void ADN12Click();
    void ADN13Click();
    void HDefPanelResize();
    void ADPanelResize();
    void ADtbVertZoomInClick();
    void ADtbVertZoomOutClick();
    void AutoChrtClick();
    void AutoChrtMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void AutoChrtClickSeries(TAreaSeries* series, long valueIndex, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                             int x, int y);
    void AutoChrtAfterDraw();
    void ADImageMouseDown(int x);
    void ADImageMouseMove(int x);
    void ADImageMouseUp();
    void ADScrollBar1Scroll(int scrollPos);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormClose();
    void FormDestroy();
    void BuildActions();
    void BuildToolBar();
    void BuildMenus();
    void BuildViews();
    void BuildHeaderStrip();
    void BuildReportTab();

    void SetToolPicture(QToolButton* button, int picture);
    // A zoom limit: the action (and so its button, menu item and short cut)
    // disabled or enabled again, the button with its picture.
    void SetZoomCommand(QAction* action, QToolButton* button, bool enabled, int picture);
    // The chart's ScaleBy(m, d) inside ScrollBox1, within its size constraints.
    void ScaleChart(int m, int d);
    void ChartToBoxOrigin();
    void BuildColorDialog();
    // The colour dialog from the colour chosen in it last; true on OK.
    bool ChooseColor(TColor& chosen);
    // Colour commands: a palette entry and the redraw of its view.
    void SetHandColor(int entry);
    void SetFlawColor(int entry);
    void SetThickColor(int entry);
    // The flaw map's controls (mainform_aflaw.cpp).
    void SetUpFlawMap();
    bool FlawMapEvent(QObject* watched, QEvent* event);
    void PublishFlawMap();
    void ReleaseFlawData();
    void DetachFlawMap();
    void SetVertZoomButton(QToolButton* button, bool enabled, int picture);
    // The flaw map's branch of the print command: mode, dialog, print-out.
    void PrintFlawMap();
    // The folder step of a file that has been read.
    void FolderStep();
    void FreeHeldData();
    // Runs the set-up of the kind the reader found; false when no flag is set.
    bool DispatchByKind();
    // Asks _savezakl when the report tab is open and its fields were edited;
    // on Yes saves against the file on show. False when that save failed:
    // the command that asked stops, the edits stay in the open tab.
    bool ReportEditsPending() const;
    bool AskSaveReport() const;
    bool AskToSaveEditedReport();
    // The report as stored, in the fields for one print-out or preview; made
    // at the start of the command. When the report tab holds unsaved edits it
    // asks _savezakl first: Yes saves them (a failed save stops the command:
    // Go() is false and the edits stay), No leaves them out of the output and
    // puts them back into the fields when the command ends.
    class StoredReport {
    public:
        explicit StoredReport(TMainForm& form);
        ~StoredReport();
        StoredReport(const StoredReport&) = delete;
        StoredReport& operator=(const StoredReport&) = delete;
        bool Go() const { return go_; }

    private:
        TMainForm& form_;
        bool go_ = true;
        bool restore_ = false;
        ReportFields edits_;
    };
    void SetBoxText(const QString& text);
    // Makes the view panel the only one visible.
    void ShowPanel(QWidget* panel);
    void ShowHeaderLabels(std::initializer_list<QLabel*> shown);

    // The thickness view: data rows of the open file, the table into SGTab.
    TThickData ThickData() const;
    void FillTableGrid(const std::function<void()>& fill);
    void BuildThicknessChart();
    // The thickness branch of the print command: the chart page or the table pages.
    void PrintThickness();
    // The chart's series, axis-label, title and legend colours.
    void ApplyColorsToChart(const ChartColorSet& colors);

    QFileDialog* openFile_ = nullptr;
    QColorDialog* colorDialog_ = nullptr;
    TThicknessGrid tableGrid_;
    std::string shownFile_;
    bool reportModified_ = false;
    bool settingBox_ = false;
    bool typingInBox_ = false;       // an edit of the box's text is under way
    bool pickChangedText_ = false;   // the text changed since the last edit or code change
    bool settingReport_ = false;   // the report fields are set by the program
    TColor dialogColor_ = 0;   // chosen last in the colour dialog; black at first
};

// Set when a reduce at the chart's minimum width has zoomed its axes out; the
// next enlarge undoes that zoom instead of scaling the chart.
extern bool ChartZoomedOut;
