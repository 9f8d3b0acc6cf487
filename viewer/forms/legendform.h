#pragma once

#include <QWidget>
#include <cstdint>

class QFrame;
class QLabel;
class TBitmap;
class TCanvas;

// The legend picture without the millimetre labels, kept for the whole run.
extern TBitmap* LegendBitmap;
void InitLegendBitmap();

// Palette legend of the thickness view: the code colours and the deviation
// colours with their limits in mm for the open file's nominal thickness.
class TLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TLegendForm(QWidget* parent = nullptr);
    ~TLegendForm() override;

    QFrame* Panel2;
    QLabel* PaletImg;

    void FormCreate();
    void FormPaint();
    void FormDestroy();
    void DrawPalette(int cellHeight, int boxWidth);
    // nominal in 0.1 mm: the labels are on the scale of the colours.
    void DrawPaletteLabels(int cellHeight, int boxWidth, uint16_t nominal);

protected:
    // Closing it with its close box raises the legend button of the main window.
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int CellHeight = 8;
    int BoxWidth = 30;
    int FirstPaletteRow = 5;
    TCanvas* LegendCanvas = nullptr;
    TBitmap* picture_ = nullptr;   // PaletImg's picture
    int labelled_ = -1;            // nominal the picture is labelled for
    bool drawn_ = false;           // LegendBitmap holds the boxes and captions
};
