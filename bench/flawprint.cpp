// The graphic print of the longest flaw map to a PDF file, against a plain
// QPdfWriter and QPainter laying out the same pages: the same header, legend,
// strip frames, rulers, bars and footer, with the same fonts, rectangles,
// lines and texts. Both report the size of the file they wrote.
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "qtbenchmain.h"
#include "ratioreport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "platform/qt/printer.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewadef.h"
#include "viewer/res/dorvres.h"

namespace {

constexpr int Dpi = 600;

// Owns the flaw data and a temporary folder that QTemporaryDir removes along with the Job; each
// benchmark writes its PDF there.
struct Job {
    TAutoFlawHeader header;
    Bytes data;
    QTemporaryDir dir;
    QString pdf;

    explicit Job(int length)
    {
        header.Length = uint16_t(length);
        header.Channels = 3;
        data = MakeFlawData(header.Length, 3);
        pdf = dir.filePath("map.pdf");
    }
    // Cells are stored position by position, a size byte then a kind byte for each channel. With 3
    // channels, position 10 channel 1 has its size at 62 and its kind at 63.
    uint8_t Size(int p, int c) const { return data[2 * (size_t(p) * header.Channels + c)]; }
    uint8_t Kind(int p, int c) const { return data[2 * (size_t(p) * header.Channels + c) + 1]; }
};

// BENCH_PDF_DIR=folder keeps a copy of the file to look at.
void ReportSize(benchmark::State& state, const QString& pdf, const char* name)
{
    // The size is in megabytes of 10^6 bytes; any old copy is removed first because QFile::copy
    // does not overwrite.
    state.counters["pdf_MB"] = double(QFileInfo(pdf).size()) / 1e6;
    if (const char* keep = std::getenv("BENCH_PDF_DIR")) {
        const QString copy = QString::fromLocal8Bit(keep) + "/" + name;
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }
}

void BM_GraphicPrint(benchmark::State& state)
{
    // Every iteration prints into the same file, so the reported size is the last print's, as is
    // the page count.
    Job job(int(state.range(0)));
    TPrinter printer;
    printer.SetOutputFile(job.pdf);
    printer.SetResolution(Dpi);
    TViewADef view;
    view.SetHeader(&job.header);
    view.SetData(job.data.data(), job.data.size());
    view.PrintTarget = &printer;
    for (auto _ : state)
        view.PrintGraphic();
    state.counters["pages"] = view.PageNumber;
    ReportSize(state, job.pdf, "print.pdf");
}
BENCHMARK(BM_GraphicPrint)->Arg(65535)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the baseline

int Trunc(double v) { return v >= INT_MAX ? INT_MAX : v <= INT_MIN ? INT_MIN : int(v); }

// Painting starts in the constructor and ends in the destructor, which finishes the PDF, so the
// file is complete only once a Pages object goes out of scope.
class Pages {
public:
    explicit Pages(const QString& path) : writer_(path)
    {
        writer_.setResolution(Dpi);
        writer_.setPageSize(QPageSize(QPageSize::A4));
        writer_.setPageMargins(QMarginsF(0, 0, 0, 0));
        painter_.begin(&writer_);
        textFont_ = Font("Courier New", 10);
        rulerFont_ = Font("Courier new", 6);
    }
    ~Pages() { painter_.end(); }

    int W() const { return writer_.width(); }
    int H() const { return writer_.height(); }
    void NewPage() { writer_.newPage(); }
    void TextFont() { UseFont(textFont_); }
    void RulerFont() { UseFont(rulerFont_); }
    int Width(const QString& s) const { return QFontMetrics(painter_.font(), &writer_).horizontalAdvance(s); }
    int Height() const { return QFontMetrics(painter_.font(), &writer_).height(); }
    // On a white background, as the print writes its texts.
    void Text(int x, int y, const QString& s)
    {
        // y is the text's top: the white box starts there, and the baseline is drawn at y plus the
        // ascent.
        QFontMetrics m(painter_.font(), &writer_);
        painter_.fillRect(QRect(x, y, m.horizontalAdvance(s), m.height()), Qt::white);
        painter_.setPen(Qt::black);
        painter_.drawText(QPoint(x, y + m.ascent()), s);
    }
    void Fill(int l, int t, int r, int b, QColor c) { painter_.fillRect(QRect(l, t, r - l, b - t), c); }
    void Line(int x0, int y0, int x1, int y1)
    {
        QPen pen(Qt::black, 1);
        pen.setCapStyle(Qt::FlatCap);
        painter_.setPen(pen);
        painter_.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
    }

private:
    QFont Font(const char* name, int points)
    {
        QFont f(name);
        // Points become pixels, rounded: at a logical dpi of 600, 10 pt gives (6000 + 36) / 72 =
        // 83 and 6 pt gives 50, never below 1.
        f.setPixelSize(std::max(1, (points * writer_.logicalDpiY() + 36) / 72));
        return f;
    }
    void UseFont(const QFont& f) { painter_.setFont(f); }

    QPdfWriter writer_;
    QPainter painter_;
    QFont textFont_, rulerFont_;
};

// Header and footer hold fixed values; Pages ends painting when it goes out of scope on return,
// which completes the file.
void BaselinePrint(const Job& job)
{
    using namespace Dorvres;
    const int length = job.header.Length, channels = job.header.Channels;
    const int left = 200, rightMargin = 100, top = 100, bottomMargin = 40;
    Pages pages(job.pdf);
    const int W = pages.W(), H = pages.H();
    pages.TextFont();
    // The layout follows the width of "#": a line is 2 widths tall and a position 2/3 of one. With
    // cw = 60 and W = 4960, stripWidth rounds 4660 up to 4680, and a strip holds 4680 / 40 = 117
    // positions.
    const int cw = pages.Width("#");
    int lh = 2 * cw;
    const float scaleX = float(cw * 2.0 / 3.0);
    const int stripWidth = Trunc(std::ceil(double(W - left - rightMargin) / cw) * cw);
    const int printHeight = H - top - bottomMargin;
    const int stripPositions = Trunc(stripWidth / double(scaleX));
    int y = top, page = 1, firstPos = 0;
    // Draws the fixed lines downward from y, advancing y by one line each, then the page number
    // right-aligned at the top margin.
    auto header = [&] {
        pages.TextFont();
        const QString lines[] = {"Протокол №:", QString(_zvk) + "0", "Дата:00-00-2000   Начало:00:00:00   Окончание: 00:00:00",
                                 "Объект:", QString(_shov) + "  " + _isd,
                                 QString(_diam) + ":0 мм Толщина:,0 мм  Блок:0  Температура:0C", " "};
        for (const QString& s : lines) {
            pages.Text(left, y, s);
            y += lh;
        }
        const QString number = QString(_page) + QString::number(page);
        pages.Text(W - rightMargin - pages.Width(number), top, number);
    };
    header();
    y += 2 * lh;
    // The legend.
    const int pitch = pages.Width(_bigvel) + 5 * cw, width = 3 * pitch, legendLeft = left + cw;
    pages.Text(legendLeft + width / 2 - pages.Width(_flawlegend) / 2, y, _flawlegend);
    y += 2 * lh;
    const char* const texts[] = {_volume, _volplate, _acrosplate, _longplat, _bigvel, _AK};
    for (int i = 0, x = legendLeft; i < 6; ++i) {
        pages.Fill(x, y, x + 2 * cw, y + lh, ToQColor(ADPalette[i]));
        pages.Text(Trunc(x + 2.6 * cw), y, texts[i]);
        if (i == 2 || i == 5) {
            y = Trunc(y + 1.5 * lh);
            x = legendLeft;
        } else {
            x += pitch;
        }
    }
    // The frame reaches 5.3 lines above the current y, so it encloses the title and both rows.
    const int boxTop = Trunc(y - 5.3 * lh), boxL = legendLeft - cw, boxR = legendLeft + width + cw;
    pages.Line(boxL, y, boxL, boxTop);
    pages.Line(boxL, boxTop, boxR, boxTop);
    pages.Line(boxR, boxTop, boxR, y);
    pages.Line(boxR, y, boxL, y);
    y += 4 * lh;
    int stripTop = y;
    // A size unit is 0.2 of a text line's height, and a channel row is 8 units tall. Each strip
    // takes its rows plus two lines, and each position takes 2 bytes per channel.
    const float scaleY = float(0.2 * pages.Height());
    const int rowHeight = Trunc(8 * double(scaleY));
    const int blockHeight = rowHeight * (channels + 1) + 2 * lh;
    const long step = 2L * channels;
    auto posX = [&](long p) { return Trunc((p - firstPos) * double(scaleX) + left); };
    // firstPos advances in the loop's own step, so strips skipped by continue still move it on.
    for (int pos = 0; pos < length; pos += stripPositions, firstPos = pos) {
        // A strip with no nonzero size in any channel is not printed and takes no space.
        bool flaw = false;
        for (int p = pos; p < pos + stripPositions && p < length && !flaw; ++p)
            for (int c = 0; c < channels && !flaw; ++c)
                flaw = job.Size(p, c) != 0;
        if (!flaw)
            continue;
        // A block that would pass the page's printable height starts a new page with its header.
        // From then on a line is twice the font height rather than twice the width of "#".
        if (stripTop + blockHeight > printHeight) {
            pages.NewPage();
            ++page;
            y = stripTop = top;
            lh = 2 * pages.Height();
            header();
            y += 2 * lh;
            stripTop = y;
        }
        // The frame.
        const int bottom = stripTop + channels * rowHeight;
        // When the data ends before the right margin, the frame stops at the last position.
        // Everything to its right, from 3 lines above the strip down the frame's height, is
        // painted white.
        int sRight = W - rightMargin;
        const int endX = posX(length);
        if (endX < sRight) {
            sRight = endX;
            pages.Fill(endX, stripTop - 3 * lh, W, stripTop - 3 * lh + bottom - stripTop + 1, Qt::white);
        }
        pages.Fill(left, stripTop, sRight, bottom, ToQColor(clBtnFace));
        for (int ly = stripTop; ly <= bottom; ly += rowHeight)
            pages.Line(left, ly, sRight, ly);
        pages.Line(sRight, stripTop, sRight, bottom);
        pages.Line(left, stripTop, left, bottom);
        // The ruler: a major tick with its label every ten positions, a minor one between.
        pages.RulerFont();
        // Major ticks are 2 text heights long. Minor ones are 0.7 of a height, times 1.3 for the
        // middle one of each ten and 0.6 for the rest.
        const int th = pages.Height(), major = 2 * th, minor = Trunc(th * 0.7);
        pages.Line(left, stripTop, W - rightMargin, stripTop);
        const int tenth = 1;
        // Marks start at the strip's first position rounded down to ten. With firstPos 117 and
        // scaleX 40, mark 110 sits at x = -80 and shown() drops it, as it drops marks past the
        // right margin.
        long mark = firstPos / 10 * 10;
        const long lastPos = long((W - left) / double(scaleX) + firstPos);
        auto shown = [&](int x) { return x >= left && x <= W - rightMargin; };
        while (mark < lastPos) {
            int x = posX(mark);
            if (shown(x)) {
                pages.Line(x, stripTop - major, x, stripTop);
                const QString label = QString::fromStdString(FormatLength(int(mark)));
                pages.Text(x - pages.Width(label) / 2, stripTop - 3 * th - 2, label);
            }
            mark += tenth;
            for (int i = 0; i < 9; ++i, mark += tenth) {
                x = posX(mark);
                if (shown(x))
                    pages.Line(x, Trunc(stripTop - minor * (i == 4 ? 1.3 : 0.6)), x, stripTop);
            }
        }
        // The bars: one per run of equal cells.
        for (int c = 0; c < channels; ++c) {
            // first and limit are byte offsets, but the loop test reduces to p - firstPos <
            // stripWidth / scaleX, so a strip of 117 positions stops at firstPos + 117.
            const long first = firstPos * step + 2L * c;
            const long limit = long(stripWidth / double(scaleX) * step + first);
            const int base = stripTop + (c + 1) * rowHeight;
            int runStart = firstPos, p = firstPos;
            auto bar = [&](int a, int b) {
                if (job.Size(a, c) == 0)
                    return;
                // Height is the size in units, capped at one row; width rounds the run's length up
                // to whole pixels, and the bar stands on the row's base line.
                const int h = std::min(Trunc(job.Size(a, c) * double(scaleY)), rowHeight);
                const int x0 = posX(a);
                pages.Fill(x0, base - h + 1, x0 + Trunc(std::ceil((b - a) * double(scaleX))), base,
                           ToQColor(FlawKindColor(job.Kind(a, c))));
            };
            for (; p < length && (p - firstPos) * step + first < limit; ++p)
                if (job.Size(p, c) != job.Size(runStart, c) || job.Kind(p, c) != job.Kind(runStart, c)) {
                    bar(runStart, p);
                    runStart = p;
                }
            // The strip's last run is drawn after the loop; the test skips it when no position was
            // visited.
            if (p > firstPos)
                bar(runStart, p);
        }
        stripTop += blockHeight;
    }
    pages.TextFont();
    lh = 2 * pages.Height();
    // The footer begins one line above where the next strip would go and ends with the page count.
    y = stripTop - lh;
    const QString footer[] = {_zakl, _defectoscoper, QString(_control) + QString::number(length) + " " + _mm,
                              QString(_allist) + QString::number(page)};
    for (const QString& s : footer) {
        pages.Text(left, y, s);
        y += lh;
    }
}

void BM_GraphicPrintBaseline(benchmark::State& state)
{
    Job job(int(state.range(0)));
    for (auto _ : state)
        BaselinePrint(job);
    ReportSize(state, job.pdf, "baseline.pdf");
}
BENCHMARK(BM_GraphicPrintBaseline)->Arg(65535)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    RatioReporter reporter({{"graphic print of Length 65535 to PDF", "BM_GraphicPrint/65535", "BM_GraphicPrintBaseline/65535"}});
    return RunQtBenchmarks(argc, argv, [] { SetDefaultPalettes(); }, &reporter);
}
