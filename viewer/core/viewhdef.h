// The manual instrument's screen: an emulated raster of colour indices drawn
// pixel by pixel from the header and the trace of a ".dhn" or ".dht" file,
// painted onto a canvas zoomed, with the protocol text beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/qt/canvas.h"
#include "viewer/reader/resultreader.h"

class TPrinter;

// The report fields a printed protocol carries; the main window fills them
// from its report controls before it prints.
struct THandReport {
    std::string Protocol;                  // protocol number
    std::string Object;
    std::vector<std::string> Conclusion;   // the memo's lines
    std::string Inspector;
};

class TViewHDef {
public:
    static constexpr int RasterWidth = 240;
    static constexpr int RasterHeight = 136;
    static constexpr int GlyphSlots = 35;
    static constexpr int GlyphBytes = 35;
    static constexpr int MaxZoom = 10;

    const THandHeader* Header = nullptr;
    uint8_t Glyphs[GlyphSlots][GlyphBytes] = {};   // byte i*7 + j: column i, row j from the top; 3 = ink
    const uint8_t* AScan = nullptr;
    size_t AScanSize = 0;   // bytes of AScan that hold samples; the trace never reads past them
    TCanvas* Canvas = nullptr;
    TCanvas* HeaderCanvas = nullptr;
    TCanvas* ProtocolCanvas = nullptr;
    uint8_t Pixels[RasterWidth][RasterHeight] = {};   // [x][y], y counted upward from the bottom
    uint8_t PenColor = 0;
    float LineFactor = 0;
    int OffsetX = 0;
    int OffsetY = 0;
    int TextY = 0;
    int ZoomX = 0;
    int ZoomY = 0;
    int OriginX = 0;
    int OriginY = 0;
    int TextX = 0;
    int TextTop = 0;
    int Printing = 0;
    std::string ProtocolText;
    std::string ObjectText;
    int Width = 0;
    int Height = 0;

    THandReport Report;              // read by the printed heading and the conclusion lines
    TPrinter* PrintTarget = nullptr; // null: the program's printer

    // Forgets the header and the trace (their block is being freed).
    void Detach();

    void ClearScreen();
    void SetCanvas(TCanvas* canvas);
    void DrawVLine(int x, int y1, int y2);
    void DrawHLine(int x1, int x2, int y);
    void DrawDiagonal(int xa, int ya, int xb, int yb);
    void LoadGlyph(int slot, TBitmap& bitmap);
    void PutGlyph(int x, int y, int slot);
    void PutChar(int x, int y, char code);
    void PutSmallDigit(int x, int y, char code);
    void PutNumber2(int x, int y, unsigned v);
    void PutTenths(int x, int y, unsigned v);
    void PutDecimal(int x, int y, unsigned v);
    void PaintScreen();
    void ClearCanvas();
    void Redraw();
    bool ZoomIn();
    bool ZoomOut();

    void DrawAll();
    void DrawGrid();
    void DrawThicknessGrid();
    void DrawAScan();
    void DrawStatus();
    void DrawGates();

    // The protocol lines as WriteProtocolBody writes them (UTF-8).
    std::vector<std::string> ProtocolLines() const;
    void TextLine(const std::string& s);
    void TitleLine(int dx, const std::string& s);
    void WriteProtocolBody();
    void PrintProtocolHeader();
    void Print();

    // Rows the lines may use: Height, less the top 16 rows on a thickness screen.
    int UsableHeight() const;
    // Canvas size that holds the picture at a zoom, with its margins.
    int SurfaceWidth(int zoom) const;
    int SurfaceHeight(int zoom) const;

private:
    int ScreenWidth() const;
    int ScreenHeight() const;
    void SetLineFont();
    void DrawGate(int level, int start, int length, double xs, bool doubleBar);
    void PutLabel(const char* codes);
};

extern TViewHDef HDefView;

// The pixel nearer to x; a fraction of one half goes down.
int NearestPixel(float x);
// v / 10, a point and v mod 10: 123 gives "12.3", 5 gives "0.5".
std::string FormatTenths(unsigned v);
