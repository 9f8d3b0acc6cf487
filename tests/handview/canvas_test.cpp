/*
 * Tests the drawing canvas on screen bitmaps, Qt images and the printer. Bitmap tests read pixels
 * back, and `Inked` and `Box` turn them into coordinate sets so a whole picture can be compared at
 * once. `PrinterOnImage` points the printer back end at a `QImage`, so its pixels can be checked
 * against a screen bitmap given the same calls. Printer tests run whole PDF jobs in temporary
 * folders and check the result file: its page count, text and completeness, and the error message
 * and clean-up when a job fails.
 */
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "handview/testutil.h"
#include "platform/base/messages.h"
#include "platform/qt/canvas.h"
#include "platform/qt/printer.h"
#include "support/writeconditions.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// Pixels of the bitmap that are not white.
PixelSet Inked(TBitmap& b)
{
    PixelSet s;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (b.Canvas()->Pixel(x, y) != clWhite)
                s.insert({x, y});
    return s;
}

// Builds a half-open rectangle of pixels, so Box(2, 3, 5, 6) is the 3 by 3 block from (2,3) to
// (4,5). Equal corners give an empty set.
PixelSet Box(int x1, int y1, int x2, int y2)   // x1..x2-1, y1..y2-1
{
    PixelSet s;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            s.insert({x, y});
    return s;
}

TEST(Canvas, FillRectLeavesOutRightAndBottomEdge)
{
    TBitmap b(10, 10);
    b.Canvas()->BrushColor = clRed;
    b.Canvas()->FillRect({2, 3, 5, 6});
    // FillRect uses the same half-open range, so the rectangle {2, 3, 5, 6} inks columns 2 to 4
    // and rows 3 to 5 only.
    EXPECT_EQ(Inked(b), Box(2, 3, 5, 6));
    EXPECT_EQ(b.Canvas()->Pixel(2, 3), clRed);
}

TEST(Canvas, FillClipCoversTheWholeBitmap)
{
    TBitmap b(7, 4);
    b.Canvas()->BrushColor = 0x123456;
    b.Canvas()->FillClip();
    // FillClip with no clip set covers all 7 by 4 pixels, including the far corner (6,3).
    EXPECT_EQ(Inked(b), Box(0, 0, 7, 4));
    EXPECT_EQ(b.Canvas()->Pixel(6, 3), 0x123456u);
}

// Each line covers its start pixel and every step toward the end, but not the end pixel itself.
// The pen is left at the end point, so a chain of LineTo calls draws each shared corner once. A
// zero-length line draws nothing.
TEST(Canvas, LineToLeavesOutItsEndPixel)
{
    struct Case {
        int x0, y0, x1, y1;
        PixelSet expected;
    } cases[] = {
        {1, 1, 5, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {5, 1, 1, 1, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}}},
        {4, 4, 4, 4, {}},
    };
    for (const Case& c : cases) {
        TBitmap b(10, 10);
        b.Canvas()->MoveTo(c.x0, c.y0);
        b.Canvas()->LineTo(c.x1, c.y1);
        EXPECT_EQ(Inked(b), c.expected) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(b.Canvas()->PenX(), c.x1);
        EXPECT_EQ(b.Canvas()->PenY(), c.y1);
    }
}

// Pen modes combine the pen with the pixel bit by bit over 24 bits. For example 0x00FFFF xor
// 0x123456 gives 0x12CBA9, and NotXor of 0x0000FF over black gives 0xFFFF00. Drawing an XOR or
// NotXor line a second time undoes the first pass.
TEST(Canvas, PenModesAreBitwise)
{
    struct Case {
        TPenMode mode;
        TColor pen;
        TColor background;
        TColor expected;
    } cases[] = {
        {pmCopy, 0x0000FF, 0xFFFFFF, 0x0000FF},
        {pmXor, 0x0000FF, 0xFFFFFF, 0xFFFF00},
        {pmXor, 0x00FFFF, 0x123456, 0x12CBA9},
        {pmNotXor, 0x000000, 0xFFFFFF, 0x000000},
        {pmNotXor, 0xFFFFFF, 0x123456, 0x123456},
        {pmNotXor, 0x0000FF, 0x000000, 0xFFFF00},
    };
    for (const Case& c : cases) {
        TBitmap b(8, 3);
        TCanvas* cv = b.Canvas();
        cv->BrushColor = c.background;
        cv->FillClip();
        cv->PenMode = c.mode;
        cv->PenColor = c.pen;
        cv->MoveTo(0, 1);
        // The line runs from x 0 to 8 on row 1, so pixel (3,1) is on it and row 0 above it must
        // keep the background.
        cv->LineTo(8, 1);
        EXPECT_EQ(cv->Pixel(3, 1), c.expected) << c.mode;
        EXPECT_EQ(cv->Pixel(3, 0), c.background) << c.mode;
        // A second pass of an XOR line gives the picture back.
        if (c.mode != pmCopy) {
            cv->MoveTo(0, 1);
            cv->LineTo(8, 1);
            EXPECT_EQ(cv->Pixel(3, 1), c.background) << c.mode;
        }
    }
}

TEST(Canvas, RectangleCoversLeftTopUpToRightBottom)
{
    TBitmap b(10, 10);
    TCanvas* cv = b.Canvas();
    cv->PenColor = clBlue;
    cv->BrushColor = clRed;
    // Rectangle(1, 2, 6, 8) inks x 1 to 5 and y 2 to 7. Its outline is in pen colour, with corners
    // at (1,2) and (5,7), and its inside is in brush colour.
    cv->Rectangle(1, 2, 6, 8);
    EXPECT_EQ(Inked(b), Box(1, 2, 6, 8));
    EXPECT_EQ(cv->Pixel(1, 2), clBlue);
    EXPECT_EQ(cv->Pixel(5, 7), clBlue);
    EXPECT_EQ(cv->Pixel(3, 4), clRed);
    // One pixel wide: all pen.
    TBitmap c(10, 10);
    c.Canvas()->PenColor = clBlue;
    c.Canvas()->BrushColor = clRed;
    // A rectangle one pixel wide has no inside left over, so every pixel it covers is an outline
    // pixel in the pen colour.
    c.Canvas()->Rectangle(4, 0, 5, 3);
    EXPECT_EQ(Inked(c), Box(4, 0, 5, 3));
    EXPECT_EQ(c.Canvas()->Pixel(4, 1), clBlue);
}

// With a clear pen, a rectangle still fills its whole area with the brush, edge pixels included. A
// line draws nothing but still moves the pen to its end.
TEST(Canvas, ClearPenLeavesOutlinesAndLinesOut)
{
    TBitmap b(10, 10);
    TCanvas* cv = b.Canvas();
    cv->PenStyle = psClear;
    cv->PenColor = clBlue;
    cv->BrushColor = clRed;
    cv->Rectangle(2, 2, 6, 5);
    EXPECT_EQ(Inked(b), Box(2, 2, 6, 5));
    EXPECT_EQ(cv->Pixel(2, 2), clRed);
    cv->MoveTo(0, 8);
    cv->LineTo(9, 8);
    EXPECT_EQ(cv->Pixel(3, 8), clWhite);
    EXPECT_EQ(cv->PenX(), 9);
}

// In XOR mode the outline and the fill must not overlap, or shared pixels would be flipped twice.
// White xor pen 0x0000FF gives 0xFFFF00 at the corners, and white xor brush 0x00FF00 gives
// 0xFF00FF inside. A second identical call leaves the bitmap blank again.
TEST(Canvas, XorRectangleTouchesEachPixelOnce)
{
    TBitmap b(10, 10);
    TCanvas* cv = b.Canvas();
    cv->PenMode = pmXor;
    cv->PenColor = 0x0000FF;
    cv->BrushColor = 0x00FF00;
    cv->Rectangle(1, 1, 7, 6);
    EXPECT_EQ(cv->Pixel(1, 1), 0xFFFF00u);   // white ^ pen
    EXPECT_EQ(cv->Pixel(6, 5), 0xFFFF00u);
    EXPECT_EQ(cv->Pixel(3, 3), 0xFF00FFu);   // white ^ brush
    cv->Rectangle(1, 1, 7, 6);
    EXPECT_TRUE(Inked(b).empty());
}

// Finds the bounding box of the inked pixels and checks it against the text's top-left corner. The
// bounds allow a few pixels for the space above and left of the glyphs, and the ink must end
// within one text height of the top.
TEST(Canvas, TextIsPlacedByItsTopLeftCorner)
{
    TBitmap b(120, 60);
    TCanvas* cv = b.Canvas();
    cv->Font.Name = "Courier New";
    cv->Font.SetSize(12);
    cv->BrushStyle = bsClear;
    cv->TextOut(30, 20, QString("HHH"));
    PixelSet ink = Inked(b);
    ASSERT_FALSE(ink.empty());
    int top = 1000, left = 1000, bottom = -1;
    for (auto [x, y] : ink) {
        top = std::min(top, y);
        left = std::min(left, x);
        bottom = std::max(bottom, y);
    }
    EXPECT_GE(top, 20);
    EXPECT_LE(top, 20 + 6);
    EXPECT_GE(left, 30);
    EXPECT_LE(left, 33);
    EXPECT_LT(bottom, 20 + cv->TextHeight(QString("H")));
}

// A solid brush paints the text background box starting exactly at the text origin, so (5,5) is
// red and (4,5) just left of it stays white. After BrushStyle is set to bsClear, the background is
// left alone even though BrushColor changed.
TEST(Canvas, SolidBrushFillsTheTextBackground)
{
    TBitmap b(100, 40);
    TCanvas* cv = b.Canvas();
    cv->BrushColor = clRed;
    cv->TextOut(5, 5, QString("ab"));
    EXPECT_EQ(cv->Pixel(5, 5), clRed);
    EXPECT_EQ(cv->Pixel(4, 5), clWhite);
    cv->BrushStyle = bsClear;
    cv->BrushColor = clBlue;
    cv->TextOut(5, 20, QString("ab"));
    EXPECT_EQ(cv->Pixel(5, 20), clWhite);
}

// Point sizes scale with the device resolution: 12 pt at 96 dpi is 16 pixels, and at the printer's
// 600 dpi it is 100. A negative Height sets the pixel height directly. Ten characters at 0.6 × 16
// = 9.6 pixels each come to 96 pixels, whichever letters are used.
TEST(Canvas, FontSizeFollowsTheDeviceResolution)
{
    TBitmap b(10, 10);
    b.Canvas()->Font.Name = "Courier New";
    b.Canvas()->Font.SetSize(12);
    EXPECT_EQ(b.Canvas()->FontPixelHeight(), 16);
    b.Canvas()->Font.Height = -20;
    EXPECT_EQ(b.Canvas()->FontPixelHeight(), 20);
    // Courier New's metrics: every character 0.6 of the height wide.
    b.Canvas()->Font.SetSize(12);
    EXPECT_EQ(b.Canvas()->TextWidth(QString("MMMMMMMMMM")), 96);
    EXPECT_EQ(b.Canvas()->TextWidth(QString("iiiiiiiiii")), 96);
    EXPECT_GE(b.Canvas()->TextHeight(QString("x")), 16);

    TPrinter p;
    p.Canvas()->Font.Name = "Courier New";
    p.Canvas()->Font.SetSize(12);
    EXPECT_EQ(p.Canvas()->FontPixelHeight(), 100);   // 600 dpi
    EXPECT_GE(p.Canvas()->TextHeight(QString("x")), 100);
    EXPECT_LE(p.Canvas()->TextHeight(QString("x")), 125);
}

// System colour constants resolve to fixed RGB values, both through ColorToRGB and when used as a
// brush. A plain RGB value passes through unchanged.
TEST(Canvas, SystemColoursResolveToFixedValues)
{
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
    EXPECT_EQ(ColorToRGB(clAppWorkSpace), 0xABABABu);
    EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
    TBitmap b(2, 2);
    b.Canvas()->BrushColor = clAppWorkSpace;
    b.Canvas()->FillClip();
    EXPECT_EQ(b.Canvas()->Pixel(1, 1), 0xABABABu);
}

// Reading outside the bitmap gives clNone, on every side and far away. A printer canvas has no
// pixels to read back, so it gives clNone even at (0,0).
TEST(Canvas, PixelOutsideTheImageIsNoColour)
{
    TBitmap b(3, 2);
    b.Canvas()->BrushColor = clBlack;
    b.Canvas()->FillClip();
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {100, 100}})
        EXPECT_EQ(b.Canvas()->Pixel(x, y), clNone) << x << ',' << y;
    EXPECT_EQ(b.Canvas()->Pixel(2, 1), clBlack);
    TPrinter p;
    EXPECT_EQ(p.Canvas()->Pixel(0, 0), clNone);
}

// A PDF job's text metrics and font must be the same before, during and after the job. Text drawn
// before BeginDoc must not show up in the file. Pages are counted from 1 and NewPage moves to the
// next one.
TEST(Printer, PdfJobWithPagesAndTextKeepsFontBetweenJobs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath("job.pdf");
    TPrinter p;
    p.SetOutputFile(path);
    EXPECT_FALSE(p.Printing());
    // A PDF page is the whole A4 sheet at 600 dpi.
    EXPECT_NEAR(p.PageWidth(), 4960, 3);
    EXPECT_NEAR(p.PageHeight(), 7016, 3);
    TCanvas* cv = p.Canvas();
    cv->Font.Name = "Courier New";
    cv->Font.SetSize(10);
    int before = cv->TextWidth(QString("Протокол"));
    EXPECT_GT(before, 0);
    // Drawing outside a job goes nowhere and does not fail.
    cv->TextOut(100, 100, QString("none"));

    ASSERT_TRUE(p.BeginDoc());
    EXPECT_TRUE(p.Printing());
    EXPECT_EQ(p.PageNumber(), 1);
    EXPECT_EQ(cv->TextWidth(QString("Протокол")), before);
    cv->TextOut(200, 200, QString("Первая страница"));
    p.NewPage();
    EXPECT_EQ(p.PageNumber(), 2);
    cv->BrushColor = clBlack;
    cv->FillRect({200, 400, 600, 800});
    cv->TextOut(200, 200, QString("Second page"));
    p.EndDoc();
    EXPECT_FALSE(p.Printing());
    EXPECT_EQ(cv->Font.Name, "Courier New");
    EXPECT_EQ(cv->Font.Size, 10);
    EXPECT_EQ(cv->TextWidth(QString("Протокол")), before);

    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(PdfPages(path), 2);
    std::string text = PdfText(path);
    EXPECT_NE(text.find("Первая страница"), std::string::npos) << text;
    EXPECT_NE(text.find("Second page"), std::string::npos) << text;
    EXPECT_EQ(text.find("none"), std::string::npos);
}

// The printer back end drawing into an image, to see which pixels it covers.
struct PrinterOnImage {
    QImage image{60, 60, QImage::Format_RGB32};
    QPainter painter;
    TCanvas canvas;
    PrinterOnImage()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The canvas gets the printer size first and the open painter second; both are set before
        // any drawing call.
        canvas.AttachPrinter(&image, image.width(), image.height());
        canvas.SetPainter(&painter);
    }
    // Ends the painter before reading, so all drawing has reached the image. Because the painter
    // is ended, this can be called only once per object. Only the RGB bits are compared, so the
    // alpha byte of RGB32 is ignored.
    PixelSet Inked()
    {
        painter.end();
        PixelSet s;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    s.insert({x, y});
        return s;
    }
};

// Horizontal and vertical lines drawn through the printer back end must ink exactly the pixels the
// screen canvas inks. That includes one-pixel lines such as (0,0) to (1,0), which ink (0,0) alone.
TEST(Printer, StraightLinesCoverTheScreenPixelsWithoutTheEndPixel)
{
    const struct {
        int x0, y0, x1, y1;
    } cases[] = {{3, 5, 40, 5}, {40, 5, 3, 5}, {7, 2, 7, 50}, {7, 50, 7, 2}, {0, 0, 1, 0}, {9, 9, 9, 8}};
    for (const auto& c : cases) {
        TBitmap screen(60, 60);
        screen.Canvas()->MoveTo(c.x0, c.y0);
        screen.Canvas()->LineTo(c.x1, c.y1);
        PrinterOnImage printer;
        printer.canvas.MoveTo(c.x0, c.y0);
        printer.canvas.LineTo(c.x1, c.y1);
        const PixelSet inked = printer.Inked();
        EXPECT_EQ(inked, Inked(screen)) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(inked.count({c.x1, c.y1}), 0u);
    }
}

// 300 rounds of three lines each make 900 lines. Under 100000 bytes leaves about 111 bytes per
// line, far less than per-pixel drawing would need.
TEST(Printer, LongLinesMakeASmallFile)
{
    // Each line one drawing command, not one per pixel.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("lines.pdf");
    TPrinter p;
    p.SetOutputFile(path);
    ASSERT_TRUE(p.BeginDoc());
    TCanvas* cv = p.Canvas();
    for (int i = 0; i < 300; ++i) {
        cv->MoveTo(100, 100 + 20 * i);
        cv->LineTo(4800, 100 + 20 * i);
        cv->MoveTo(100 + 15 * i, 100);
        cv->LineTo(100 + 15 * i, 6900);
        cv->LineTo(4800 - 15 * i, 100);
    }
    p.EndDoc();
    EXPECT_LT(QFileInfo(path).size(), 100000);
}

TEST(Canvas, StraightWideAndLongXorLinesAreQtsStroke)
{
    // Straight lines are filled as rectangles: the same pixels as Qt's stroke,
    // in every pen mode, and an XOR line drawn twice leaves nothing.
    const struct {
        int x0, y0, x1, y1;
    } lines[] = {{10, 20, 50, 20}, {50, 20, 10, 20}, {30, 5, 30, 190}, {30, 190, 30, 5}, {5, 7, 6, 7}};
    for (int width : {1, 2, 3, 4, 5})
        for (TPenMode mode : {pmCopy, pmXor, pmNotXor})
            for (const auto& l : lines) {
                TBitmap b(60, 200);
                b.Canvas()->BrushColor = 0x336699;
                b.Canvas()->FillClip();
                // The reference is taken after the background fill, so both images start out the
                // same.
                QImage reference = b.Image().copy();
                TCanvas* cv = b.Canvas();
                cv->PenColor = 0x00FFFF;
                cv->PenWidth = width;
                cv->PenMode = mode;
                cv->MoveTo(l.x0, l.y0);
                cv->LineTo(l.x1, l.y1);
                {
                    QPainter p(&reference);
                    p.setRenderHint(QPainter::Antialiasing, false);
                    if (mode != pmCopy)
                        p.setCompositionMode(mode == pmXor ? QPainter::RasterOp_SourceXorDestination
                                                           : QPainter::RasterOp_NotSourceXorDestination);
                    // At width 1, the reference plots every pixel from the start up to, but not
                    // including, the end, stepping by the sign of each delta. Wider pens use a
                    // flat-capped Qt stroke through pixel centres, hence the +0.5 offsets.
                    if (width == 1) {
                        QPen pen(ToQColor(cv->PenColor));
                        p.setPen(pen);
                        const int dx = (l.x1 > l.x0) - (l.x1 < l.x0), dy = (l.y1 > l.y0) - (l.y1 < l.y0);
                        for (int x = l.x0, y = l.y0; x != l.x1 || y != l.y1; x += dx, y += dy)
                            p.drawPoint(x, y);
                    } else {
                        QPen pen(ToQColor(cv->PenColor), width);
                        pen.setCapStyle(Qt::FlatCap);
                        p.setPen(pen);
                        p.drawLine(QPointF(l.x0 + 0.5, l.y0 + 0.5), QPointF(l.x1 + 0.5, l.y1 + 0.5));
                    }
                }
                EXPECT_EQ(b.Image(), reference) << width << " " << mode << " " << l.x0 << "," << l.y0 << " -> "
                                                << l.x1 << "," << l.y1;
                // After a second XOR pass the bitmap must be the plain 0x336699 background again,
                // at every width.
                if (mode == pmXor) {
                    const QImage once = b.Image().copy();
                    cv->MoveTo(l.x0, l.y0);
                    cv->LineTo(l.x1, l.y1);
                    QImage blank(60, 200, QImage::Format_RGB32);
                    blank.fill(ToQColor(0x336699));
                    EXPECT_EQ(b.Image(), blank) << width;
                }
            }
}

// The fills include rectangles partly or wholly outside the 40 by 40 image, one of zero width, and
// one whose left edge is past its right edge. Each must come out the same from FillRects as from
// single FillRect calls.
TEST(Canvas, FillRectsAreFillRectOnEach)
{
    // Written straight into the bitmap or through the painter, the rectangles
    // come out as FillRect on each in turn: clipped at the edges, later over
    // earlier, and the painter's next drawing lands on top of them.
    const std::vector<TCanvas::TFill> fills = {
        {{2, 3, 30, 20}, 0x123456}, {{10, 10, 12, 40}, clRed},   {{-5, -5, 3, 4}, 0x00FF00}, {{35, 35, 90, 90}, clBlue},
        {{5, 5, 5, 9}, clBlack},    {{8, 9, 7, 12}, clBlack},    {{0, 0, 40, 1}, clBtnFace}, {{11, 0, 12, 40}, 0x00FF00}};
    struct Case {
        const char* name;
        QImage::Format format;
        // The copy is taken before the fills. Writes that go straight into the image must not
        // reach a copy that shares the image's data.
        bool copied;   // a copy of the picture taken while it is painted, kept as it was
    };
    for (Case t : {Case{"RGB32", QImage::Format_RGB32, false}, Case{"ARGB32", QImage::Format_ARGB32, false},
                   Case{"premultiplied", QImage::Format_ARGB32_Premultiplied, false},
                   Case{"RGB16", QImage::Format_RGB16, false}, Case{"copy taken", QImage::Format_RGB32, true}}) {
        auto draw = [&](bool batch) {
            QImage image(40, 40, t.format);
            image.fill(Qt::white);
            QImage copy;
            {
                TCanvas cv(&image);
                cv.BrushColor = 0xABCDEF;
                cv.FillRect({0, 30, 40, 40});
                if (t.copied)
                    copy = image;
                if (batch) {
                    cv.FillRects(fills.data(), fills.size());
                } else {
                    for (const TCanvas::TFill& f : fills) {
                        cv.BrushColor = f.Color;
                        cv.FillRect(f.Rect);
                    }
                    // Restores the brush so the single-call path ends in the same state that
                    // FillRects is expected to leave behind.
                    cv.BrushColor = 0xABCDEF;
                }
                // FillRects must leave BrushColor as it was before the batch.
                EXPECT_EQ(cv.BrushColor, 0xABCDEFu) << t.name;
                // An XOR line and a fill after the batch check that later drawing lands on top of
                // the batched rectangles.
                cv.PenMode = pmXor;
                cv.PenColor = 0x00FFFF;
                cv.MoveTo(0, 15);
                cv.LineTo(40, 15);
                cv.FillRect({20, 0, 25, 40});
            }
            return std::make_pair(image, copy);
        };
        // The same pictures are drawn twice, once batched and once rectangle by rectangle, and
        // both the final image and the early copy must match.
        const auto [batched, batchedCopy] = draw(true);
        const auto [single, singleCopy] = draw(false);
        EXPECT_EQ(batched, single) << t.name;
        EXPECT_EQ(batchedCopy, singleCopy) << t.name;
    }
}

// BeginDoc fails when the output folder does not exist. After that, EndDoc and NewPage must not
// start a job.
TEST(Printer, JobThatCannotStartLeavesThePrinterIdle)
{
    TPrinter p;
    p.SetOutputFile("/nonexistent-dir/x/job.pdf");
    EXPECT_FALSE(p.BeginDoc());
    EXPECT_FALSE(p.Printing());
    p.EndDoc();
    p.NewPage();
    EXPECT_FALSE(p.Printing());
}

// Three pages of boxes: more PDF than a file buffers before it writes.
void DrawPages(TPrinter& p)
{
    for (int page = 0; page < 3; ++page) {
        if (page > 0)
            p.NewPage();
        p.Canvas()->TextOut(200, 200, QString("Страница ") + QString::number(page));
        for (int i = 0; i < 400; ++i) {
            // The colour is spread over the 24-bit range by a modulus. Each rectangle is 20 to 26
            // pixels wide and 9 high, and lies within about 3026 by 2009 pixels of the page.
            p.Canvas()->BrushColor = TColor(i * 40503u % 0xFFFFFF);
            p.Canvas()->FillRect({(i * 37) % 3000, (i * 53) % 2000, (i * 37) % 3000 + 20 + i % 7, (i * 53) % 2000 + 9});
        }
    }
}

// A job into a file that cannot be written whole is not passed off as a
// print-out: an error box names the file; a file the job cut is removed, one
// it could not open is left as it was; a device is not read back.
TEST(Printer, FileJobNotWrittenWholeSaysSo)
{
    // Each row says whether BeginDoc should succeed and whether the finished file should be whole.
    enum Case { Whole, ReadOnlyFolder, ReadOnlyOldFile, SizeLimit, Device };
    const struct { Case c; bool starts, whole; } rows[] = {
        {Whole, true, true},         {ReadOnlyFolder, false, false}, {ReadOnlyOldFile, false, false},
        {SizeLimit, true, false},    {Device, true, true},
    };
    std::string skipped;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.c);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = r.c == Device ? QString("/dev/null") : dir.filePath("job.pdf");
        const std::string native = path.toStdString();
        if (r.c == ReadOnlyOldFile) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old print-out");
            old.close();
            // The old file is made read-only before the folder is, while the folder can still be
            // written.
            ASSERT_EQ(chmod(native.c_str(), 0444), 0);
        }
        if (r.c == ReadOnlyFolder || r.c == ReadOnlyOldFile) {
            ASSERT_EQ(chmod(dir.path().toLocal8Bit().constData(), 0555), 0);
        }
        RecordingMessages messages;
        TPrinter p;
        p.SetOutputFile(path);
        p.SetResolution(300);
        p.QtPrinter()->setPageOrientation(QPageLayout::Landscape);
        const int width = p.PageWidth(), height = p.PageHeight();
        ASSERT_GT(width, height);
        bool started = false, ended = false;
        {
            // Both helpers live only inside this block, so the second job in the SizeLimit case
            // runs without them.
            std::optional<AsUnprivilegedUser> other;
            std::optional<FileSizeLimit> limit;
            if (r.c == ReadOnlyFolder || r.c == ReadOnlyOldFile) {
                // The modes are only checked for the switched user. If that user can still write
                // into the folder, the row is skipped and the reason kept for the report at the
                // end.
                other.emplace();
                if (faccessat(AT_FDCWD, dir.path().toLocal8Bit().constData(), W_OK, AT_EACCESS) == 0) {
                    skipped = "this user may write into a folder of mode 0555";
                    continue;
                }
            }
            if (r.c == SizeLimit) {
                limit.emplace(1024);
            }
            started = p.BeginDoc();
            DrawPages(p);
            // EndDoc runs only for a job that started, so a failed start counts as not whole.
            ended = started && p.EndDoc();
        }
        EXPECT_EQ(started, r.starts);
        EXPECT_EQ(ended, r.whole);
        EXPECT_FALSE(p.Printing());
        if (r.whole) {
            EXPECT_TRUE(messages.shown.empty());
        } else {
            ASSERT_EQ(messages.shown.size(), 1u);
            // A failed job shows exactly one message: its text is the output path, its caption
            // "ERROR" and its only button Ok.
            EXPECT_EQ(messages.shown[0].text, native);
            EXPECT_EQ(messages.shown[0].caption, "ERROR");
            EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
        }
        switch (r.c) {
        case Whole:
            EXPECT_TRUE(PdfFileWhole(path));
            EXPECT_EQ(PdfPages(path), 3);
            // More than 16 KiB shows the file was written past one write buffer.
            EXPECT_GT(QFileInfo(path).size(), 16 * 1024);   // past one write buffer
            break;
        case ReadOnlyFolder:
            EXPECT_FALSE(QFileInfo::exists(path));
            break;
        // The cut file is removed. A later job on the same printer then succeeds with the page
        // size and resolution it had before.
        case SizeLimit: {
            EXPECT_FALSE(QFileInfo::exists(path));
            // The printer is not spoilt for the next job, and keeps its settings.
            EXPECT_EQ(p.PageWidth(), width);
            EXPECT_EQ(p.PageHeight(), height);
            EXPECT_EQ(p.QtPrinter()->resolution(), 300);
            messages.Clear();
            ASSERT_TRUE(p.BeginDoc());
            DrawPages(p);
            EXPECT_TRUE(p.EndDoc());
            EXPECT_TRUE(messages.shown.empty());
            EXPECT_TRUE(PdfFileWhole(path));
            EXPECT_EQ(PdfPages(path), 3);
            break;
        }
        case ReadOnlyOldFile: {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            // The read-only old file must still hold exactly what was written into it before the
            // job.
            EXPECT_EQ(old.readAll(), QByteArray("old print-out"));
            break;
        }
        case Device:
            EXPECT_TRUE(QFileInfo(path).exists());
            break;
        }
        // Restores the folder's mode so the temporary folder can be removed.
        chmod(dir.path().toLocal8Bit().constData(), 0700);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "read-only folder not tried: " << skipped;
}

TEST(Printer, PdfIsWholeOnlyWhenWrittenToItsEnd)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.pdf");
    {
        TPrinter p;
        p.SetOutputFile(good);
        ASSERT_TRUE(p.BeginDoc());
        p.Canvas()->TextOut(200, 200, QString("Протокол"));
        ASSERT_TRUE(p.EndDoc());
    }
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray pdf = in.readAll();
    ASSERT_GT(pdf.size(), 200);
    // Finds the position of the last "xref" keyword, just after its newline, so rows can cut the
    // file right before the table.
    const qsizetype xref = pdf.lastIndexOf("\nxref") + 1;
    ASSERT_GT(xref, 100);
    // Rows cut or damage the file at different points. Only the file as written, or with blank
    // lines added after the end, counts as whole.
    const struct { const char* name; QByteArray bytes; bool whole; } rows[] = {
        {"as written", pdf, true},
        {"empty", QByteArray(), false},
        {"the head only", pdf.left(5), false},
        {"cut in half", pdf.left(pdf.size() / 2), false},
        {"cut before the table", pdf.left(xref), false},
        {"end mark cut", pdf.left(pdf.size() - 3), false},
        {"bytes lost before the table", pdf.left(xref / 2) + pdf.mid(xref / 2 + 16), false},
        {"something after the end", pdf + "xyz", false},
        {"blank lines after the end", pdf + "\r\n\n", true},
        {"not a PDF", QByteArray("%!PS") + pdf.mid(4), false},
    };
    for (const auto& r : rows) {
        const QString path = dir.filePath("t.pdf");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(r.bytes);
        out.close();
        EXPECT_EQ(PdfFileWhole(path), r.whole) << r.name;
    }
    // Neither a missing file, a folder nor a pipe (which must not block).
    EXPECT_FALSE(PdfFileWhole(dir.filePath("missing.pdf")));
    EXPECT_FALSE(PdfFileWhole(dir.path()));
    const QString fifo = dir.filePath("pipe.pdf");
    // A named pipe with no writer would block a reader that opens it normally, yet the check must
    // still return false.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(PdfFileWhole(fifo));
}

}   // namespace
