/*
 * Checks the protocol text and the printed page that TViewHDef produces for a manual file.
 * ProtocolHeader fills a header with known values, and ProtocolLines turns it into the strings
 * compared with the constants below. DrawAll writes those strings on the protocol canvas. Print
 * lays a heading, the picture and the protocol onto one printer page, which is sent to a PDF and
 * read back with pdftotext and pdftoppm to check words, line positions and each picture block's
 * colour. The view's screen canvases, zoom and offsets must be restored after each Print, whether
 * the job works or fails.
 */
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <regex>

#include "handview/testutil.h"
#include "handview/viewutil.h"
#include "platform/base/messages.h"
#include "platform/qt/printer.h"
#include "viewer/res/dorvres.h"

namespace {

// One header variant: extended selects Extended144, edit changes fields, and lines is the full
// expected output of ProtocolLines.
struct ProtocolCase {
    const char* name;
    bool extended;
    std::function<void(THandHeader&)> edit;
    std::vector<std::string> lines;
};

// Fills gain, flaw, the gate and sweep in both units, both extra gates and eight TCG pairs. Slots
// 3 to 7 hold their own index, so a point count past 3 makes them show.
THandHeader ProtocolHeader()
{
    THandHeader h = PlainHeader();
    h.Gain = 42;
    h.FlawY = 1234;
    h.FlawX = 7;
    h.GateStartMm = 1234;
    h.GateLengthMm = 56;
    h.SweepStartMm = 100;
    h.SweepEndMm = 1230;
    h.AgcGateStart = 100;
    h.AgcGateLength = 200;
    h.AgcGateLevel = 30;
    h.AgcGateStartMm = 12;
    h.AgcGateLengthMm = 34;
    h.AddGateStart = 55;
    h.AddGateLength = 66;
    h.AddGateLevel = 77;
    h.AddGateStartMm = 88;
    h.AddGateLengthMm = 99;
    h.TcgTimes[0] = 17;
    h.TcgTimes[1] = 27;
    h.TcgTimes[2] = 97;
    h.TcgGains[0] = 6;
    h.TcgGains[1] = 10;
    h.TcgGains[2] = 20;
    for (int i = 3; i < 8; ++i) {
        h.TcgTimes[i] = uint16_t(i);
        h.TcgGains[i] = uint8_t(i);
    }
    return h;
}

// Expected lines for ProtocolHeader. Tenths are printed with a point: FlawY 1234 as 123.4, FlawX 7
// as 0.7, GateStartMm 1234 as 123.4мм.
const std::string Gain = "Усиление: 42 дБ    Схема включения: Раздельная";
const std::string Flaw = "Координаты дефекта:  Y=123.4 мм  X=0.7 мм";
const std::string GateTimes = "Параметры строба: Начало:20.0 мкс   Длит.:30.0 мкс   Порог:50 %";
const std::string GateDepths = "Параметры строба: Начало:123.4мм  Длит.:5.6 мм  Порог:50 %";
const std::string SweepTimes = "Параметры развертки:  Начало:0.0 мкс   Длит.:140.0 мкс ";
const std::string SweepDepths = "Параметры развертки:  Начало:10.0 мм  Длит.:123.0 мм";
const std::string Probe = "Угол ввода: 45.5град.  C=3260 м/с Задержка в призме: 12.3 мкс ";
const std::string Frequency = "Частота: 2.5 МГц ";

// Each case edits ProtocolHeader and compares the whole list of lines. With Flags 0 the gate and
// sweep are in millimetres, except for the June 2002 date, which keeps times. The normal format
// never lists the AGC or additional gate, and the extended one lists only the AGC gate when both
// are on. The TCG lines need low flag bits 01, not 11. Each stored time prints plus 3 with one
// decimal (17 as 20.0, 3 as 6.0), and a count of 9 prints only the 8 stored pairs.
TEST(Protocol, LinesForHeaderFixtures)
{
    const ProtocolCase cases[] = {
        {"times by the flag bit", false, [](THandHeader&) {},
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, " "}},
        {"depths", false, [](THandHeader& h) { h.Flags = 0; },
         {Gain, Flaw, GateDepths, SweepDepths, Probe, Frequency, " "}},
        {"times by the date: June 2002", false,
         [](THandHeader& h) {
             h.Flags = 0;
             h.Month = 6;
             h.Year = 2;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, " "}},
        {"depths: August 2001", false,
         [](THandHeader& h) {
             h.Flags = 0;
             h.Month = 8;
             h.Year = 1;
         },
         {Gain, Flaw, GateDepths, SweepDepths, Probe, Frequency, " "}},
        {"depths: March 2005", false,
         [](THandHeader& h) {
             h.Flags = 0;
             h.Month = 3;
             h.Year = 5;
         },
         {Gain, Flaw, GateDepths, SweepDepths, Probe, Frequency, " "}},
        {"combined scheme", false, [](THandHeader& h) { h.Flags = 0x60; },
         {"Усиление: 42 дБ    Схема включения: Совмещенная", Flaw, GateTimes, SweepTimes, Probe, Frequency, " "}},
        {"agc gate in times", true, [](THandHeader& h) { h.AgcGateOn = 1; },
         {Gain, Flaw, GateTimes, "Параметры строба АРУ:Начало:10.0 мкс   Длит.:20.0 мкс   Порог:30 %", SweepTimes,
          Probe, Frequency, " "}},
        {"agc gate in depths", true,
         [](THandHeader& h) {
             h.Flags = 0;
             h.AgcGateOn = 3;
         },
         {Gain, Flaw, GateDepths, "Параметры строба АРУ:Начало:1.2мм  Длит.:3.4мм  Порог:30 %", SweepDepths, Probe,
          Frequency, " "}},
        {"agc and additional: only agc", true,
         [](THandHeader& h) {
             h.AgcGateOn = 1;
             h.AddGateOn = 1;
         },
         {Gain, Flaw, GateTimes, "Параметры строба АРУ:Начало:10.0 мкс   Длит.:20.0 мкс   Порог:30 %", SweepTimes,
          Probe, Frequency, " "}},
        {"additional gate", true, [](THandHeader& h) { h.AddGateOn = 3; },
         {Gain, Flaw, GateTimes, "Параметры доп. строба:Начало:5.5 мкс   Длит.:6.6 мкс   Порог:77 %", SweepTimes,
          Probe, Frequency, " "}},
        {"additional gate in depths", true,
         [](THandHeader& h) {
             h.Flags = 0;
             h.AddGateOn = 1;
         },
         {Gain, Flaw, GateDepths, "Параметры доп. строба:Начало:8.8мм  Длит.:9.9мм  Порог:77 %", SweepDepths, Probe,
          Frequency, " "}},
        {"gates of the normal format are not written", false,
         [](THandHeader& h) {
             h.AgcGateOn = 1;
             h.AddGateOn = 1;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, " "}},
        {"tcg with 3 points", false,
         [](THandHeader& h) {
             h.Flags = 0x41;
             h.TcgPoints = 3;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, "Параметры ВРЧ->Число точек: 3",
          "Время(мкс)/Усиление(дБ): ", "20.0/6 30.0/10 100.0/20 ", " "}},
        {"tcg with 0 points", false,
         [](THandHeader& h) {
             h.Flags = 0x41;
             h.TcgPoints = 0;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, "Параметры ВРЧ->Число точек: 0",
          "Время(мкс)/Усиление(дБ): ", "", " "}},
        {"tcg count past the 8 stored points", false,
         [](THandHeader& h) {
             h.Flags = 0x41;
             h.TcgPoints = 9;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, "Параметры ВРЧ->Число точек: 9",
          "Время(мкс)/Усиление(дБ): ", "20.0/6 30.0/10 100.0/20 6.0/3 7.0/4 8.0/5 9.0/6 10.0/7 ", " "}},
        {"low bits 11: no tcg", false,
         [](THandHeader& h) {
             h.Flags = 0x43;
             h.TcgPoints = 3;
         },
         {Gain, Flaw, GateTimes, SweepTimes, Probe, Frequency, " "}},
        {"one-digit gain, tenths", false,
         [](THandHeader& h) {
             h.Gain = 5;
             h.ProbeAngle = 0;
             h.PrismDelay = 9;
             h.Frequency = 99;
             h.Velocity = 5920;
         },
         {"Усиление: 5 дБ    Схема включения: Раздельная", Flaw, GateTimes, SweepTimes,
          "Угол ввода: 0.0град.  C=5920 м/с Задержка в призме: 0.0 мкс ", "Частота: 0.0 МГц ", " "}},
    };
    for (const ProtocolCase& c : cases) {
        THandHeader h = ProtocolHeader();
        c.edit(h);
        TViewHDef v;
        // No trace block is passed; the expected lines still come out in full.
        PrepareScreen(v, &h, nullptr, 0, c.extended ? Screen::Extended144 : Screen::Normal, false);
        EXPECT_EQ(v.ProtocolLines(), c.lines) << c.name;
    }
}

// On screen the list ends with the single-space line. With Printing set, the conclusion lines and
// the inspector follow it, the first conclusion line carrying a leading space and the label. An
// empty conclusion still leaves the label line, so two lines are added instead of three.
TEST(Protocol, ConclusionAndInspectorOnlyOnPaper)
{
    THandHeader h = ProtocolHeader();
    TViewHDef v;
    PrepareScreen(v, &h, nullptr, 0, Screen::Normal, false);
    v.Report.Conclusion = {"Годен", "без замечаний"};
    v.Report.Inspector = "Иванов И.И.";
    std::vector<std::string> screen = v.ProtocolLines();
    EXPECT_EQ(screen.back(), " ");
    v.Printing = 1;
    std::vector<std::string> paper = v.ProtocolLines();
    ASSERT_EQ(paper.size(), screen.size() + 3);
    EXPECT_EQ(paper[screen.size()], " Заключение:Годен");
    EXPECT_EQ(paper[screen.size() + 1], "без замечаний");
    EXPECT_EQ(paper[screen.size() + 2], "Дефектоскопист: Иванов И.И.");
    v.Report.Conclusion.clear();
    paper = v.ProtocolLines();
    ASSERT_EQ(paper.size(), screen.size() + 2);
    EXPECT_EQ(paper[screen.size()], " Заключение:");
}

// After DrawAll, TextY has moved from 5 down by seven line heights of italic Arial 10, and Canvas
// is still the picture's. The protocol canvas keeps the button-face colour wherever no text falls.
TEST(Protocol, ScreenTextLinesAndBackgrounds)
{
    THandHeader h = ProtocolHeader();
    uint8_t trace[140] = {};
    TViewHDef v;
    PrepareScreen(v, &h, trace, sizeof trace, Screen::Normal, false);
    TBitmap picture(v.SurfaceWidth(3), v.SurfaceHeight(3)), protocol(700, 160);
    v.SetCanvas(picture.Canvas());
    v.ProtocolCanvas = protocol.Canvas();
    v.DrawAll();
    // Arial 10 italic at 1.0 line height: seven lines from y = 5.
    TBitmap measure(1, 1);
    measure.Canvas()->Font.Name = "Arial";
    measure.Canvas()->Font.SetSize(10);
    measure.Canvas()->Font.Style = fsItalic;
    // Measured on a separate bitmap, so the expected TextY follows the font actually installed.
    int lineHeight = measure.Canvas()->TextHeight(QString("x"));
    EXPECT_EQ(v.TextY, 5 + 7 * lineHeight);
    EXPECT_EQ(v.Canvas, picture.Canvas());
    EXPECT_EQ(protocol.Canvas()->Pixel(699, 159), ColorToRGB(clBtnFace));
    // Some text ink on the first line, none right of the longest line.
    bool ink = false;
    for (int x = 20; x < 300 && !ink; ++x)
        for (int y = 5; y < 5 + lineHeight && !ink; ++y)
            ink = protocol.Canvas()->Pixel(x, y) != ColorToRGB(clBtnFace);
    EXPECT_TRUE(ink);
    // The picture's background and its first grid dot (column 0, row 3 from the bottom).
    EXPECT_EQ(picture.Canvas()->Pixel(5, 5), HDPalette[0]);
    // Column 0, row 3 at origin (20, 10) and zoom 3: the row is flipped to 80 - 1 - 3 = 76 blocks
    // down, plus 1 to reach the middle pixel of the block.
    EXPECT_EQ(picture.Canvas()->Pixel(20 + 1, 10 + (80 - 1 - 3) * 3 + 1), HDPalette[1]);
}

// Without a header the protocol canvas is painted in the work-space colour. With ProtocolCanvas
// null, the second call must return without drawing.
TEST(Protocol, WithoutHeaderTheWorkSpaceShows)
{
    TViewHDef v;
    TBitmap protocol(50, 20);
    v.ProtocolCanvas = protocol.Canvas();
    v.Canvas = protocol.Canvas();
    v.WriteProtocolBody();
    EXPECT_EQ(protocol.Canvas()->Pixel(10, 10), ColorToRGB(clAppWorkSpace));
    v.ProtocolCanvas = nullptr;
    v.WriteProtocolBody();   // nothing to write on
}

// Collapses runs of spaces, tabs and form feeds to one space, so padded protocol lines can be
// found in pdftotext output whatever spacing it keeps.
std::string Squeeze(const std::string& s)
{
    return std::regex_replace(s, std::regex("[ \t\f]+"), " ");
}

// A fixture whose view is ready to print. The header adds temperature 250 and three TCG points,
// the trace is the sawtooth (i * 7) % 200, and the report fields are filled. DrawAll has already
// drawn the screen, so each test starts from the normal screen state.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pdf = dir.filePath("protocol.pdf");
        printer.SetOutputFile(pdf);
        header = ProtocolHeader();
        header.Temperature = 250;
        header.Flags = 0x41;
        header.TcgPoints = 3;
        for (int i = 0; i < 140; ++i)
            trace[i] = uint8_t((i * 7) % 200);
        PrepareScreen(view, &header, trace, sizeof trace, Screen::Normal, false, "00000419");
        screen.SetSize(view.SurfaceWidth(3), view.SurfaceHeight(3));
        protocol.SetSize(700, 230);
        view.SetCanvas(screen.Canvas());
        view.ProtocolCanvas = protocol.Canvas();
        // Print writes through this fixture's printer, and so into the PDF set above.
        view.PrintTarget = &printer;
        view.Report.Protocol = "12/7";
        view.Report.Object = "Труба 5";
        view.Report.Conclusion = {"Дефектов нет", "Годен"};
        view.Report.Inspector = "Петров";
        view.DrawAll();
    }

    QTemporaryDir dir;
    QString pdf;
    TPrinter printer;
    THandHeader header;
    uint8_t trace[140] = {};
    TViewHDef view;
    TBitmap screen, protocol;
};

TEST_F(PrintTest, OnePageWithHeadingProtocolAndPicture)
{
    // The raster the screen shows is the one that is printed.
    uint8_t raster[240][136];
    std::memcpy(raster, view.Pixels, sizeof raster);
    view.Print();
    ASSERT_EQ(PdfPages(pdf), 1);
    std::string text = Squeeze(PdfText(pdf));
    const char* expected[] = {
        "Протокол №: 12/7",
        "ЗВК\"ВЕРТАН\"№ 1234 Дата:05-03-2007 Начало:09:04:00",
        "Объект: Труба 5",
        "ПЭП № 17 Температура:-5C",
        "Усиление: 42 дБ Схема включения: Раздельная",
        "Координаты дефекта: Y=123.4 мм X=0.7 мм",
        "Параметры строба: Начало:20.0 мкс Длит.:30.0 мкс Порог:50 %",
        "Параметры развертки: Начало:0.0 мкс Длит.:140.0 мкс",
        "Угол ввода: 45.5град. C=3260 м/с Задержка в призме: 12.3 мкс",
        "Частота: 2.5 МГц",
        "Параметры ВРЧ->Число точек: 3",
        "Время(мкс)/Усиление(дБ):",
        "20.0/6 30.0/10 100.0/20",
        "Заключение:Дефектов нет",
        "Годен",
        "Дефектоскопист: Петров",
    };
    // Each line is searched from where the previous one was found, so the lines must appear in
    // this order.
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << text;
        if (found != std::string::npos)
            at = found;
    }

    // The picture: each raster pixel a z x z block at (TextX, 220 + heading).
    QString png = dir.filePath("page");
    RunCommand("pdftoppm -r 150 -png -singlefile '" + pdf.toStdString() + "' '" + png.toStdString() + "'");
    QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    int pageWidth = printer.PageWidth(), pageHeight = printer.PageHeight();
    // An A4 page at 600 dpi: zoom 18, the picture 346 pixels from the left.
    int z = std::min(pageWidth, pageHeight) / 270;
    ASSERT_EQ(z, 18);
    int textX = (pageWidth - 160 * z) / 6;
    ASSERT_EQ(textX, 346);
    // Converts printer pixels to pixels of the 150-dpi PNG.
    double scale = page.width() / double(pageWidth);
    // The heading's height is not known here: find the top of the picture by its
    // top-left pixel's column of the grid (row 79 is never drawn), so search the
    // first non-white block in the picture's first column from the top instead.
    int top = -1;
    for (int y = 0; y < page.height() && top < 0; ++y) {
        QColor c = page.pixelColor(int((textX + z / 2) * scale), y);
        // The middle of column 0's blocks is scanned from the top until the first dark-blue pixel,
        // which is a grid dot.
        if (c.red() < 128 && c.green() < 128 && c.blue() > 128)   // a grid dot (blue)
            top = y;
    }
    ASSERT_GT(top, 0);
    // The topmost grid dot of column 0 is row 79 (3, 7, ... 79): its block starts at the picture's top.
    double pictureTop = top / scale;
    int mismatches = 0, checked = 0;
    for (int x = 0; x < 160; ++x)
        for (int y = 0; y < 80; ++y) {
            double cx = (textX + x * z + z / 2.0) * scale;
            double cy = (pictureTop + (80 - 1 - y) * z + z / 2.0) * scale;
            QColor c = page.pixelColor(int(cx), int(cy));
            // Index 0 prints as white, not the screen background colour, and every other index
            // keeps its palette colour; each channel may differ by up to 40.
            TColor want = ColorToRGB(raster[x][y] ? HDPalette[raster[x][y]] : clWhite);
            ++checked;
            if (std::abs(c.red() - RedOf(want)) > 40 || std::abs(c.green() - GreenOf(want)) > 40 ||
                std::abs(c.blue() - BlueOf(want)) > 40)
                ++mismatches;
        }
    EXPECT_EQ(checked, 160 * 80);
    EXPECT_EQ(mismatches, 0);
}

// The first word of each printed line and its top in printer pixels.
struct LineStart {
    std::string word;
    int left, top;
};

// Runs pdftotext with word boxes and converts each word's xMin and yMin from points to pixels
// (value * dpi / 72, rounded). A word is kept only if no earlier word had the same rounded top,
// which leaves the first word of each line in page order.
std::vector<LineStart> PdfLineStarts(const QString& path, int dpi)
{
    std::string html = RunCommand("pdftotext -bbox '" + path.toStdString() + "' - 2>/dev/null");
    std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    std::vector<LineStart> starts;
    std::set<int> tops;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        int top = int(std::lround(std::stod((*it)[2]) * dpi / 72.0));
        if (!tops.insert(top).second)
            continue;
        starts.push_back({(*it)[3], int(std::lround(std::stod((*it)[1]) * dpi / 72.0)), top});
    }
    return starts;
}

// Rebuilds the layout from the Courier New 12 height h. Lines are 1.6h apart, the second heading
// line sits 1.5 lines below the title at 220, and the picture starts three lines later plus 1.3h.
// The protocol body follows after 80 rows of 18-pixel blocks and two font heights. Every line's
// top must be within 2 pixels of that.
TEST_F(PrintTest, PageLayoutInPrinterPixels)
{
    // Courier New 12 at 600 dpi, measured on the printer's own canvas.
    TCanvas* c = printer.Canvas();
    c->Font.Name = "Courier New";
    c->Font.SetSize(12);
    c->Font.Style = 0;
    int h = c->TextHeight(std::string("x"));
    int fontHeight = c->FontPixelHeight();
    // The offsets below hold only for a 100-pixel font height at 600 dpi.
    ASSERT_EQ(fontHeight, 100);
    int line = int(h * 1.6f);
    int z = 18;
    int heading = 220 + int(h * 1.6f * 1.5f);
    int pictureTop = heading + 3 * line + int(1.3 * h);
    int body = pictureTop + 80 * z + 2 * fontHeight;
    view.Print();
    // The expected first word and top of each printed line; pdftotext -bbox writes XML, so quotes
    // in the words arrive as &quot; entities.
    struct Row {
        const char* word;
        int top;
    } expected[] = {
        {"Протокол", 220},
        {"ЗВК&quot;ВЕРТАН&quot;№", heading},
        {"Объект:", heading + line},
        {"ПЭП", heading + 2 * line},
        {"Усиление:", body},
        {"Координаты", body + line},
        {"Параметры", body + 2 * line},
        {"Параметры", body + 3 * line},
        {"Угол", body + 4 * line},
        {"Частота:", body + 5 * line},
        {"Параметры", body + 6 * line},
        {"Время(мкс)/Усиление(дБ):", body + 7 * line},
        {"20.0/6", body + 8 * line},
        {"Заключение:Дефектов", body + 10 * line},   // after the blank line
        {"Годен", body + 11 * line},
        {"Дефектоскопист:", body + 12 * line},
    };
    auto starts = PdfLineStarts(pdf, 600);
    std::string got;
    for (const LineStart& l : starts)
        got += l.word + " " + std::to_string(l.left) + "," + std::to_string(l.top) + "\n";
    // Lists every line start found, so a count mismatch shows what was printed.
    ASSERT_EQ(starts.size(), std::size(expected)) << got;
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].word, expected[i].word) << i;
        EXPECT_NEAR(starts[i].top, expected[i].top, 2) << expected[i].word;
        // Every line from the picture's margin; the title is centred, the conclusion (13) starts with a blank.
        if (i != 0 && i != 13) {
            EXPECT_NEAR(starts[i].left, 346, 2) << expected[i].word;
        }
    }
}

// The title is centred over the second line in the font both are written in,
// whatever font the printer's canvas held before: the first and the second
// print of a file lay it out alike.
TEST_F(PrintTest, TitleCentredInItsOwnFontOnEveryPrint)
{
    // Measures in Courier New 12 how far the centred title starts right of the second line. The
    // canvas font is then reset before two prints, and both must place the title at 346 + dx.
    TCanvas* c = printer.Canvas();
    c->Font.Name = "Courier New";
    c->Font.SetSize(12);
    c->Font.Style = 0;
    const std::string title = std::string(Dorvres::_prot) + "12/7";
    const std::string second = std::string(Dorvres::_zvk) + "1234     " + Dorvres::_date + "05-03-2007   " +
                               Dorvres::_beg + "09:04:00";
    const int dx = (c->TextWidth(second) - c->TextWidth(title)) / 2;
    c->Font = TFont();   // the canvas's font before any job
    std::vector<int> lefts;
    for (const char* name : {"first.pdf", "second.pdf"}) {
        const QString path = dir.filePath(name);
        printer.SetOutputFile(path);
        view.Print();
        const auto starts = PdfLineStarts(path, 600);
        ASSERT_FALSE(starts.empty()) << name;
        EXPECT_EQ(starts[0].word, "Протокол");
        lefts.push_back(starts[0].left);
    }
    EXPECT_NEAR(lefts[0], 346 + dx, 2);
    EXPECT_NEAR(lefts[1], 346 + dx, 2);
}

// After a successful Print the view is back to its screen values: zoom 3 on both axes, origin (20,
// 10), LineFactor 1, no header canvas, Printing 0, and the printer idle.
TEST_F(PrintTest, ScreenStateComesBackAfterPrinting)
{
    TCanvas* canvas = view.Canvas;
    view.Print();
    EXPECT_EQ(view.Canvas, canvas);
    EXPECT_EQ(view.HeaderCanvas, nullptr);
    EXPECT_EQ(view.ProtocolCanvas, protocol.Canvas());
    EXPECT_EQ(view.ZoomX, 3);
    EXPECT_EQ(view.ZoomY, 3);
    EXPECT_EQ(view.TextX, 20);
    EXPECT_EQ(view.TextTop, 10);
    EXPECT_EQ(view.Printing, 0);
    EXPECT_FLOAT_EQ(view.LineFactor, 1.0f);
    EXPECT_FALSE(printer.Printing());
    // Redrawn: the screen's protocol text again in its screen lines, without the conclusion.
    EXPECT_EQ(view.ProtocolLines().back(), " ");
    EXPECT_EQ(screen.Canvas()->Pixel(20 + 1, 10 + (80 - 1 - 3) * 3 + 1), HDPalette[1]);
}

TEST_F(PrintTest, FailedJobLeavesTheScreenAsItWas)
{
    // An output path inside a directory that does not exist makes the job fail; the screen state
    // must come back just the same.
    printer.SetOutputFile(dir.filePath("missing/dir/protocol.pdf"));
    TCanvas* canvas = view.Canvas;
    view.Print();
    EXPECT_EQ(view.Canvas, canvas);
    EXPECT_EQ(view.HeaderCanvas, nullptr);
    EXPECT_EQ(view.ZoomX, 3);
    EXPECT_EQ(view.TextX, 20);
    EXPECT_EQ(view.Printing, 0);
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(screen.Canvas()->Pixel(20 + 1, 10 + (80 - 1 - 3) * 3 + 1), HDPalette[1]);
}

// With SweepEnd equal to SweepStart the empty-sweep message comes twice, and the page is still
// written.
TEST_F(PrintTest, EmptySweepIsReportedWhilePrintingToo)
{
    RecordingMessages messages;
    header.SweepEnd = header.SweepStart;
    view.Print();
    // Once for the page, once for the screen drawn again afterwards.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(PdfPages(pdf), 1);
}

// At 20 dpi, min(width, height) / 270 is 165 / 270 = 0; one page is still written and the screen
// zoom returns to 3.
TEST_F(PrintTest, PageNarrowerThanThePictureScale)
{
    printer.SetResolution(20);   // an A4 page of about 165 x 233 pixels: zoom 0
    view.Print();
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(view.ZoomX, 3);
}

}   // namespace
