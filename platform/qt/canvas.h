// A drawing surface on which the views' drawings rely on these rules: a line
// from A to B leaves out the pixel at B; a filled rectangle (Left, Top, Right,
// Bottom) covers Left..Right-1 and Top..Bottom-1, so its right and bottom edge
// stay undrawn; text is placed by its top-left corner; colours are 0x00BBGGRR.
// Back ends: a QImage (screen bitmaps, with bitwise XOR) and the printer (copy
// mode only).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/syscolors.h"

class QPainter;
class QPaintDevice;

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

enum TPenMode { pmCopy, pmXor, pmNotXor };
enum TBrushStyle { bsSolid, bsClear };
enum TPenStyle { psSolid, psClear };

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
    std::string Name = "Arial";
    int Size = 10;     // points; the pixel height follows the device's resolution
    int Height = 0;    // when not 0: negative = character height in pixels, positive = cell height
    TColor Color = clBlack;
    int Style = 0;     // TFontStyle bits

    void SetSize(int points) { Size = points; Height = 0; }
};

class TCanvas {
public:
    TCanvas();                            // draws nowhere until attached
    explicit TCanvas(QImage* image);      // not owned
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont Font;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor PenColor = clBlack;
    int PenWidth = 1;
    TPenMode PenMode = pmCopy;
    TPenStyle PenStyle = psSolid;   // psClear: lines and outlines are not drawn

    void FillRect(const TRect& r);             // brush colour, copy mode
    // Rectangles each in its own colour, in order: the same as FillRect on
    // each, the brush left as it was. A bitmap of 32-bit pixels that only
    // this canvas paints has the pixels written straight.
    struct TFill {
        TRect Rect;
        TColor Color;
    };
    void FillRects(const TFill* fills, size_t count);
    void FillClip() { FillRect(ClipRect()); }
    // Outline in the pen, inside in the brush; covers Left..Right-1, Top..Bottom-1.
    // Without a pen the brush alone fills the same area.
    void Rectangle(int x1, int y1, int x2, int y2);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);                 // the end point is not drawn
    void TextOut(int x, int y, const QString& text);
    void TextOut(int x, int y, const std::string& utf8) { TextOut(x, y, QString::fromStdString(utf8)); }
    int TextWidth(const QString& text) const;
    int TextWidth(const std::string& utf8) const { return TextWidth(QString::fromStdString(utf8)); }
    int TextHeight(const QString& text) const;
    int TextHeight(const std::string& utf8) const { return TextHeight(QString::fromStdString(utf8)); }
    // The font's character height in pixels on this device (the class library's |Font.Height|).
    int FontPixelHeight() const;

    // A fixed-pitch stand-in for the font's metrics: every character `charWidth`
    // wide, every text `height` high (0, 0: the font's own). Layouts are then
    // exact on any machine.
    void SetFixedMetrics(int charWidth, int height);
    // Texts written, in order, with their top-left corner; null: none kept.
    struct TextRecord {
        int X, Y;
        QString Text;
    };
    std::vector<TextRecord>* TextLog = nullptr;

    TRect ClipRect() const;
    // Colour of one pixel of an image canvas; clNone outside the image or on the printer.
    TColor Pixel(int x, int y);
    int PenX() const { return penX_; }
    int PenY() const { return penY_; }

    // For the back ends.
    void AttachImage(QImage* image);
    void AttachPrinter(QPaintDevice* device, int width, int height);   // metrics only until a painter comes
    void SetPainter(QPainter* painter);   // the printer's job painter, or null
    bool CanDraw() const;
    bool IsBitmap() const { return image_ != nullptr; }
    void EndPainting();   // finishes the image painter so the image can be read or resized
    QFont QtFont() const;

private:
    QPainter* Painter();
    // The bitmap's pixels, when they can be written past the painter.
    uint32_t* DirectPixels();
    void ApplyPen(QPainter* p, bool rasterOps);
    void FillLine(QPainter* p, const QRect& r);   // a straight line's pixels, in the pen mode
    QPaintDevice* Device() const;
    // The metrics of the font on the device, made again only when either changes.
    const QFontMetrics& Metrics() const;
    int Advance(const QString& text) const;

    QImage* image_ = nullptr;
    QPaintDevice* device_ = nullptr;   // printer back end
    int deviceWidth_ = 0, deviceHeight_ = 0;
    QPainter* external_ = nullptr;
    std::unique_ptr<QPainter> own_;
    const uchar* ownBits_ = nullptr;   // the pixels own_ paints
    int penX_ = 0, penY_ = 0;
    int fixedCharWidth_ = 0, fixedHeight_ = 0;
    mutable QPaintDevice* fontDevice_ = nullptr;
    mutable int fontPixels_ = 0, fontStyle_ = 0;
    mutable std::string fontName_;
    mutable QFont font_;
    mutable std::optional<QFontMetrics> metrics_;
    mutable QString advanceText_;   // empty: none kept (an empty text is 0 wide)
    mutable int advance_ = 0;
};

// A bitmap with its canvas (the work bitmaps of the views).
class TBitmap {
public:
    TBitmap();
    TBitmap(int width, int height);
    void SetSize(int width, int height);   // contents become white
    // A copy of the source's picture (the class library's Assign).
    void Assign(TBitmap& source);
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    TCanvas* Canvas() { return &canvas_; }
    // The finished picture (ends the canvas's painting first).
    const QImage& Image();

private:
    QImage image_;
    TCanvas canvas_;
};
