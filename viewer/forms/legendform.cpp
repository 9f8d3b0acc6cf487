/*
 * Draws the thickness view's palette legend into a bitmap that a label shows. The code-colour
 * boxes, their captions and the deviation colour boxes are drawn once into picture_ and copied
 * into the global LegendBitmap. Each later paint copies LegendBitmap back and writes the
 * millimetre labels for the current nominal thickness over it. labelled_ holds the nominal that
 * the picture was last labelled for, so repaints with the same nominal do nothing. FormCreate
 * sizes both bitmaps and must run before the first paint.
 */
#include "viewer/forms/legendform.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/qt/canvas.h"
#include "viewer/core/thicknesstable.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

TBitmap* LegendBitmap = nullptr;

// Creates the shared bitmap once; later calls keep the existing one.
void InitLegendBitmap()
{
    if (!LegendBitmap)
        LegendBitmap = new TBitmap;
}

namespace {
// Creates LegendBitmap during this file's static initialisation.
struct LegendBitmapInit {
    LegendBitmapInit() { InitLegendBitmap(); }
} legendBitmapInit;
}   // namespace

TLegendForm::TLegendForm(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "LegendForm", "Обозначения");
    setFixedSize(155, 442);
    move(856, 29);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);   // clHighlightText
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QFrame(this);
    Panel2->setObjectName("Panel2");
    layout->addWidget(Panel2);
    auto* inner = new QVBoxLayout(Panel2);
    inner->setContentsMargins(0, 0, 0, 0);
    PaletImg = new QLabel(Panel2);
    PaletImg->setObjectName("PaletImg");
    PaletImg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    inner->addWidget(PaletImg);
    // picture_ must exist before FormCreate sizes it and takes its canvas.
    picture_ = new TBitmap;
    FormCreate();
}

TLegendForm::~TLegendForm()
{
    // FormDestroy deletes and nulls the shared LegendBitmap; picture_ belongs to this form alone.
    FormDestroy();
    delete picture_;
}

void TLegendForm::FormCreate()
{
    InitLegendBitmap();
    const int width = 155, height = 442;   // Panel2's client area
    // (442 − 2) / 52 is 8 by integer division, so each legend row is 8 pixels high.
    const int h = (height - 2) / 52, w = 30;   // the image's 440 pixels
    LegendBitmap->SetSize(width, height);
    picture_->SetSize(width, height);
    LegendCanvas = picture_->Canvas();
    CellHeight = h;
    BoxWidth = w;
    // The boxes and captions are drawn once, at the first paint: the window
    // starts hidden, and its picture depends on nothing that changes.
    drawn_ = false;
    // −1 matches no uint16_t nominal, so the first paint always draws.
    labelled_ = -1;
}

void TLegendForm::DrawPalette(int h, int w)
{
    TCanvas& c = *LegendCanvas;
    c.Font = TFont{};
    c.Font.Name = "Arial";
    c.Font.Height = 12;
    c.PenStyle = psClear;
    c.BrushStyle = bsSolid;
    const TColor codes[3] = {ContactLossColor, OverNominalColor, SpeedExceededColor};
    const char* captions[3] = {Dorvres::_AK, Dorvres::_bigtol, Dorvres::_bigvel};
    for (int i = 0; i < 3; ++i) {
        const int row = 2 + i;
        c.BrushStyle = bsSolid;
        c.BrushColor = codes[i];
        // Row r fills y from (r−1)·h−1 to r·h. With h = 8, row 2 is {1, 7, 30, 16}, and its
        // caption goes at y = 6.
        c.FillRect(TRect{1, (row - 1) * h - 1, w, row * h});
        c.BrushStyle = bsClear;
        c.TextOut(w + 5, (row - 1) * h - 2, std::string(captions[i]));
    }
    // The deviation boxes start at row 5, one row per colour, band by band: k / DeviationShades
    // picks the band and k % DeviationShades picks the shade.
    FirstPaletteRow = 5;
    CellHeight = h;
    BoxWidth = w;
    c.BrushStyle = bsSolid;
    for (int k = 0; k < DeviationBands * DeviationShades; ++k) {
        const int row = FirstPaletteRow + k;
        c.BrushColor = DeviationColors[k / DeviationShades][k % DeviationShades];
        c.FillRect(TRect{1, (row - 1) * h - 1, w, row * h});
    }
    c.PenStyle = psSolid;
}

void TLegendForm::DrawPaletteLabels(int h, int w, uint16_t nominal)
{
    TCanvas& c = *LegendCanvas;
    c.Font = TFont{};
    c.Font.Name = "Arial";
    c.Font.Height = 12;
    c.BrushStyle = bsClear;
    // Label 0 sits at row FirstPaletteRow−1. Label i sits at y = h·(FirstPaletteRow+10i−2)−2,
    // which puts labels 10 rows apart; with h = 8, label 1 is at 8·13−2 = 102.
    c.TextOut(w + 5, h * (FirstPaletteRow - 1), PaletteLabelText(0, nominal));
    for (int i = 1; i <= 5; ++i)
        c.TextOut(w + 5, h * (FirstPaletteRow + 10 * i - 2) - 2, PaletteLabelText(i, nominal));
    c.BrushStyle = bsSolid;
}

void TLegendForm::FormPaint()
{
    // The open file's auto-thickness header supplies the nominal; the same value skips all
    // drawing.
    const uint16_t nominal = AutoThickHeader.Thickness;
    if (labelled_ == nominal)
        return;
    // First paint: draws the unlabelled palette and keeps a copy in LegendBitmap.
    if (!drawn_) {
        LegendCanvas = picture_->Canvas();
        DrawPalette(CellHeight, BoxWidth);
        LegendBitmap->Assign(*picture_);
        drawn_ = true;
    }
    // Restores the unlabelled copy so that the old labels vanish before the new ones are written.
    picture_->Assign(*LegendBitmap);
    LegendCanvas = picture_->Canvas();
    DrawPaletteLabels(CellHeight, BoxWidth, nominal);
    // The label gets a fresh pixmap made from the finished bitmap.
    PaletImg->setPixmap(QPixmap::fromImage(picture_->Image()));
    labelled_ = nominal;
}

void TLegendForm::paintEvent(QPaintEvent* event)
{
    // FormPaint may give the label a new pixmap, which schedules the label's own repaint.
    FormPaint();
    QWidget::paintEvent(event);
}

void TLegendForm::FormDestroy()
{
    delete LegendBitmap;
    LegendBitmap = nullptr;
}

void TLegendForm::closeEvent(QCloseEvent* event)
{
    // MainForm may be null; when it is not, the legend action is unchecked so its tool-bar button
    // raises.
    if (MainForm)
        MainForm->AShowLegend->setChecked(false);
    QWidget::closeEvent(event);
}
