#include <QApplication>
#include <QScrollArea>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

#include "handview/testutil.h"
#include "handview/viewutil.h"
#include "platform/base/messages.h"
#include "platform/qt/printer.h"
#include "viewer/forms/handviewpanel.h"

namespace {

class PanelTest : public ::testing::Test {
protected:
    void Show(Screen screen, uint8_t flags = 0x40)
    {
        IsExtendedFormat = screen != Screen::Normal;
        IsHandThick = false;
        IsHandFlaw = true;
        header = PlainHeader(screen);
        header.Flags = flags;
        trace.assign(header.TracePoints, 0);
        for (size_t i = 0; i < trace.size(); ++i)
            trace[i] = uint8_t((i * 9) % 250);
        panel.resize(900, 700);
        panel.show();
        QApplication::processEvents();
        panel.ShowRdefDat(&header, trace.data(), trace.size());
        QApplication::processEvents();
        panel.FlushResize();
    }

    void TearDown() override { HDefView.Detach(); }

    THandHeader header;
    std::vector<uint8_t> trace;
    THandViewPanel panel;
};

TEST_F(PanelTest, PictureAndProtocolImages)
{
    Show(Screen::Normal);
    EXPECT_EQ(HDefView.Width, 160);
    EXPECT_EQ(HDefView.ZoomX, 3);
    EXPECT_EQ(panel.HDLImage->height(), 160);
    EXPECT_EQ(panel.ProtocolBitmap().Width(), panel.HDLImage->width());
    EXPECT_EQ(panel.ProtocolBitmap().Height(), 160);
    // The picture fills at least the visible part of the scroll box.
    QSize view = panel.HDScrollBox->maximumViewportSize();
    EXPECT_GE(panel.PictureBitmap().Width(), view.width());
    EXPECT_GE(panel.PictureBitmap().Height(), view.height());
    EXPECT_EQ(panel.HDImage->width(), panel.PictureBitmap().Width());
    // Column 0's top grid dot (row 79) at the picture's top-left block.
    EXPECT_EQ(panel.PictureBitmap().Canvas()->Pixel(21, 11), HDPalette[1]);
    EXPECT_EQ(panel.ProtocolBitmap().Canvas()->Pixel(panel.ProtocolBitmap().Width() - 1, 159),
              ColorToRGB(clBtnFace));
}

TEST_F(PanelTest, TimeCorrectedGainGetsTheTallProtocol)
{
    Show(Screen::Normal, 0x41);
    EXPECT_EQ(panel.HDLImage->height(), 230);
    EXPECT_EQ(panel.ProtocolBitmap().Height(), 230);
}

TEST_F(PanelTest, LargestZoomIsNotCut)
{
    Show(Screen::Extended220);
    bool limit = false;
    for (int i = 0; i < 7; ++i) {
        limit = panel.ZoomIn();
        EXPECT_EQ(limit, i == 6) << i;
    }
    EXPECT_EQ(HDefView.ZoomX, 10);
    EXPECT_GE(panel.PictureBitmap().Width(), 20 + 2400);
    EXPECT_GE(panel.PictureBitmap().Height(), 10 + 1260);
    // The raster's bottom-right pixel, far beyond a 2000 x 994 surface.
    HDefView.Pixels[239][0] = 4;
    panel.ZoomOut();
    panel.ZoomIn();
    EXPECT_EQ(panel.PictureBitmap().Canvas()->Pixel(20 + 2395, 10 + 1255), HDPalette[4]);
    for (int i = 0; i < 9; ++i)
        limit = panel.ZoomOut();
    EXPECT_TRUE(limit);
    EXPECT_EQ(HDefView.ZoomX, 1);
}

TEST_F(PanelTest, ReleasedDataIsNoLongerDrawn)
{
    Show(Screen::Normal);
    panel.ReleaseData();
    trace.assign(trace.size(), 0xEE);   // what a freed block may hold
    trace.clear();
    trace.shrink_to_fit();
    panel.resize(950, 650);
    QApplication::processEvents();
    panel.FlushResize();
    panel.Redraw();
    EXPECT_EQ(HDefView.AScan, nullptr);
    EXPECT_EQ(HDefView.Header, nullptr);
    EXPECT_TRUE(PixelsOf(HDefView, 2).empty());
    EXPECT_EQ(panel.PictureBitmap().Canvas()->Pixel(2, 2), ColorToRGB(clAppWorkSpace));
}

TEST_F(PanelTest, EmptySweepMessageComesFromTheHandlerNotFromPainting)
{
    RecordingMessages messages;
    Show(Screen::Normal);
    size_t afterShow = messages.shown.size();
    EXPECT_EQ(afterShow, 0u);
    header.SweepEnd = header.SweepStart;
    panel.Redraw();
    EXPECT_EQ(messages.shown.size(), 1u);
    // Painting the widgets shows only the bitmaps.
    panel.repaint();
    QApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 1u);
    // A burst of resizes redraws once.
    panel.resize(800, 600);
    panel.resize(810, 610);
    panel.resize(820, 620);
    QApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 2u);
}

TEST_F(PanelTest, PrintsOnePageAndComesBack)
{
    Show(Screen::Extended144);
    QTemporaryDir dir;
    TPrinter printer;
    QString pdf = dir.filePath("p.pdf");
    printer.SetOutputFile(pdf);
    THandReport report;
    report.Protocol = "77";
    report.Object = "Объект A";
    report.Conclusion = {"Годен"};
    report.Inspector = "Сидоров";
    panel.Print(report, printer);
    EXPECT_EQ(PdfPages(pdf), 1);
    std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Протокол №: 77"), std::string::npos);
    EXPECT_NE(text.find("Дефектоскопист: Сидоров"), std::string::npos);
    EXPECT_EQ(HDefView.Canvas, panel.PictureBitmap().Canvas());
    EXPECT_EQ(HDefView.ProtocolCanvas, panel.ProtocolBitmap().Canvas());
    EXPECT_EQ(HDefView.ZoomX, 3);
    EXPECT_EQ(HDefView.PrintTarget, nullptr);
}

}   // namespace
