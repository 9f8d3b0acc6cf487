/*
 * Drives the main window through thickness (.dtm) files built in memory and checks what the chart,
 * table, legend, threshold dialog and sensor dialog show. Each test writes a file with Dtm, opens
 * it with OpenWide, then acts through the form's actions or mouse handlers, or answers a modal
 * dialog through OnDialog, which is called before the action that opens the dialog. A raw word
 * reads as 0.148 mm, so 60 is 8.88 mm. The threshold is kept in tenths of a millimetre, so 100 is
 * shown as 10,0.
 */
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "mainwin/mainwinfixture.h"
#include "platform/qt/chartwidget.h"
#include "thickdata.h"
#include "viewer/core/thicknesstable.h"
#include "viewer/forms/sensorform.h"
#include "viewer/forms/thresholdform.h"

namespace {

class ThickViewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Sets a comma decimal separator and space grouping, which expected texts such as "10,3"
        // depend on; TearDown restores the locale before the base teardown, the reverse of this
        // order.
        SetUserNumberLocale(NumberLocale{",", " "});
    }
    void TearDown() override
    {
        ResetUserNumberLocale();
        MainWindowTest::TearDown();
    }
    // A .dtm of `rows` rows of the readings (raw words: 148 um each).
    std::string Dtm(const std::string& name, uint16_t length, std::vector<std::array<uint16_t, 4>> rows,
                    uint16_t thickness = 100)
    {
        AutoFileSpec d;
        d.kind = AutoThick;
        d.channels = 4;
        d.length = length;
        d.thickness = thickness;
        Bytes data;
        // Each reading is stored as a little-endian word, low byte first, and each row adds four
        // words, so three rows give 24 data bytes.
        for (const auto& r : rows)
            for (uint16_t w : r) {
                data.push_back(uint8_t(w));
                data.push_back(uint8_t(w >> 8));
            }
        d.SetData(data);
        return Auto(name, d);
    }
    TMainForm* OpenWide(const std::string& path)
    {
        TMainForm* f = Create();
        f->resize(1000, 700);
        f->show();
        Open(path);
        // Lets the show, resize and file load finish their queued layout and painting before the
        // test reads widget state.
        QApplication::processEvents();
        return f;
    }
    // Runs `answer` on the next modal dialog.
    void OnDialog(std::function<void(QWidget*)> answer)
    {
        // A zero-time timer fires in the first event loop that runs, which is the modal dialog's
        // own loop once the action under test opens it, so OnDialog must be called before that
        // action; a failed ASSERT here leaves only the lambda, not the test.
        QTimer::singleShot(0, [answer] {
            QWidget* w = QApplication::activeModalWidget();
            ASSERT_NE(w, nullptr);
            answer(w);
        });
    }
};

TEST_F(ThickViewTest, OpeningShowsChartTableAndLegend)
{
    // 60 raw = 8.88 mm; the last row (position 4) is not shown for an even Length.
    TMainForm* f = OpenWide(Dtm("a.dtm", 4, {{60, 60, 60, 60}, {65535, 65534, 70, 60}, {50, 50, 50, 50}}));
    EXPECT_TRUE(f->AutoChrt->isVisible());
    EXPECT_FALSE(f->SGTab->isVisibleTo(f));
    EXPECT_TRUE(LegendForm->isVisible());
    EXPECT_EQ(f->FullRowCount, 2);
    // The file's thickness 100 becomes the starting threshold, 10,0 mm.
    EXPECT_EQ(ThresholdThickness, 100);
    // Showing the table hides the chart and unchecks the graph action; the front-view action
    // AFrPos is visible only with the chart, as the last check confirms.
    f->AShowTable->trigger();
    EXPECT_TRUE(f->SGTab->isVisibleTo(f));
    EXPECT_FALSE(f->AutoChrt->isVisibleTo(f));
    EXPECT_TRUE(f->AShowTable->isChecked());
    EXPECT_FALSE(f->AShowGraph->isChecked());
    EXPECT_FALSE(f->AFrPos->isVisible());
    ASSERT_EQ(f->SGTab->rowCount(), 2);
    EXPECT_EQ(f->SGTab->HeaderText(0), "Позиция мм");
    // Row 1 holds position 2: 65535 shows as "--", 65534 as "XX", and 70 raw, 10.36 mm, as "10,3".
    EXPECT_EQ(f->SGTab->Text(1, 0), "00002");
    EXPECT_EQ(f->SGTab->Text(1, 1), "--");
    EXPECT_EQ(f->SGTab->Text(1, 2), "XX");
    EXPECT_EQ(f->SGTab->Text(1, 3), "10,3");
    EXPECT_EQ(f->SGTab->Text(0, 6), "8,8");
    f->AShowGraph->trigger();
    EXPECT_TRUE(f->AutoChrt->isVisibleTo(f));
    EXPECT_TRUE(f->AFrPos->isVisible());
}

TEST_F(ThickViewTest, EmptyDataPartGivesNoRows)
{
    TMainForm* f = OpenWide(Dtm("empty.dtm", 1000, {}));
    EXPECT_EQ(f->FullRowCount, 0);
    EXPECT_EQ(f->SGTab->rowCount(), 0);
    OnDialog([](QWidget* w) {
        auto* d = static_cast<TForm2*>(w);
        d->PTolshEdt->setText("5");
        d->Button1Click();
    });
    // With no data, the threshold pass gives the fixed four-row "none" table instead of an empty
    // grid.
    f->AShowPorogExecute();
    EXPECT_EQ(f->SGTab->rowCount(), 4);   // the "none" table
    EXPECT_EQ(f->SGTab->Text(3, 1), "ТОЛЩИНЫ");
}

TEST_F(ThickViewTest, ThresholdDialogAndTable)
{
    TMainForm* f = OpenWide(Dtm("t.dtm", 6, {{60, 60, 60, 60}, {60, 40, 60, 60}, {65535, 65534, 65535, 65535},
                                             {30, 30, 30, 30}}));
    // A rejected entry is never stored; the dialog stays open.
    OnDialog([this](QWidget* w) {
        auto* d = static_cast<TForm2*>(w);
        // The dialog opens with the current threshold of 100 tenths, written as 10,0.
        EXPECT_EQ(d->PTolshEdt->text(), "10,0");
        d->PTolshEdt->setText("12,0");
        // 12,0 is more than the 10,0 the dialog opened with; it is refused with the _abthresh
        // message, and the dialog stays open.
        d->Button1->click();
        EXPECT_EQ(messages.Texts().back(), Dorvres::_abthresh);
        EXPECT_TRUE(d->isVisible());
        d->PTolshEdt->setText("abc");
        d->Button1->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ThresholdThickness, 100);
        d->PTolshEdt->setText("7,5");
        // Return in the edit accepts the entry in the same way as Button1.
        QTest::keyClick(d->PTolshEdt, Qt::Key_Return);
    });
    f->AShowPorogExecute();
    // 7,5 is stored as 75 tenths. Of the shown rows at positions 0, 2 and 4, only position 2 has a
    // reading (40 raw) at or below 7.5 mm. The codes at position 4 do not count, and the 30-raw
    // row at position 6 lies past the even Length 6.
    EXPECT_EQ(ThresholdThickness, 75);
    // Exactly two messages appeared during the dialog, one of them the _abthresh text for 12,0.
    EXPECT_EQ(messages.Texts().size(), 2u);
    ASSERT_EQ(f->SGTab->rowCount(), 1);   // row 1 only: 40 raw = 5.92 mm
    EXPECT_EQ(f->SGTab->Text(0, 0), "00002");
    EXPECT_EQ(f->SGTab->Text(0, 2), "5,9");
    // The close box shows the table with the threshold as it is.
    OnDialog([](QWidget* w) { w->close(); });
    f->AShowPorogExecute();
    EXPECT_EQ(f->SGTab->rowCount(), 1);
    // Typed letters never reach the edit.
    OnDialog([](QWidget* w) {
        auto* d = static_cast<TForm2*>(w);
        d->PTolshEdt->clear();
        // Each character is sent as a key press; x, ж and the trailing '.' are dropped, leaving
        // "1,5".
        for (QChar c : QString("x1ж,5.")) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(d->PTolshEdt, &press);
        }
        EXPECT_EQ(d->PTolshEdt->text(), "1,5");
        d->close();
    });
    f->AShowPorogExecute();
    EXPECT_EQ(ThresholdThickness, 75);   // closed without entering 1,5
    EXPECT_EQ(f->SGTab->rowCount(), 1);
}

// The table's cells are refilled in place: the grid's view learns of it
// before they change (it still sees the old rows then) and after.
TEST_F(ThickViewTest, TableIsRefilledInsideTheGridsReset)
{
    TMainForm* f = OpenWide(Dtm("t.dtm", 6, {{60, 60, 60, 60}, {60, 40, 60, 60}, {60, 60, 60, 60}, {30, 30, 30, 30}}));
    QAbstractItemModel* model = f->SGTab->model();
    std::vector<std::pair<int, int>> resets;   // rows before, rows after
    // The connections use this local object as their context, so they are removed when it is
    // destroyed, before the locals their lambdas capture go out of scope.
    QObject watching;
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &watching,
                     [&] { resets.push_back({model->rowCount(), -1}); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &watching, [&] { resets.back().second = model->rowCount(); });
    OnDialog([](QWidget* w) {
        auto* d = static_cast<TForm2*>(w);
        d->PTolshEdt->setText("7,5");
        d->Button1Click();
    });
    f->AShowPorogExecute();   // 1 row at or below 7.5 mm
    f->AShowTable->trigger();
    Open(Dtm("u.dtm", 2, {{60, 60, 60, 60}, {60, 60, 60, 60}}));
    // Three resets, each seeing the old count before the change and the new count after it: 3 full
    // rows (Length 6 gives positions 0, 2 and 4) down to the 1 row under 7,5, back to 3 when the
    // table is shown again, then 1 for u.dtm, whose Length 2 leaves only position 0.
    EXPECT_EQ(resets, (std::vector<std::pair<int, int>>{{3, 1}, {1, 3}, {3, 1}}));
}

TEST_F(ThickViewTest, DoubleClickAnywhereOnTheTableAsksForTheThreshold)
{
    // One data row: most of the grid is empty space below it.
    TMainForm* f = OpenWide(Dtm("d.dtm", 2, {{60, 60, 60, 60}, {60, 60, 60, 60}}));
    f->AShowTable->trigger();
    QApplication::processEvents();
    ASSERT_EQ(f->SGTab->rowCount(), 1);
    struct Place {
        const char* where;
        QWidget* widget;
        QPoint point;
    };
    // Three spots: a cell, empty grid space under the only row, and the column header, which has
    // its own viewport.
    const Place places[] = {
        {"cell", f->SGTab->viewport(), QPoint(10, 5)},
        {"below the rows", f->SGTab->viewport(), QPoint(40, f->SGTab->viewport()->height() - 10)},
        {"header row", f->SGTab->horizontalHeader()->viewport(), QPoint(40, 5)},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.where);
        bool asked = false;
        // The flag is set only if the dialog that opens is the threshold dialog TForm2; answering
        // it lets the double-click return so the next place can be tried.
        QTimer::singleShot(0, [&asked] {
            if (auto* d = qobject_cast<TForm2*>(QApplication::activeModalWidget())) {
                asked = true;
                d->PTolshEdt->setText("5");
                d->Button1Click();
            }
        });
        QTest::mouseDClick(p.widget, Qt::LeftButton, Qt::NoModifier, p.point);
        QApplication::processEvents();
        EXPECT_TRUE(asked);
    }
}

TEST_F(ThickViewTest, GridColoursAndTheNoneTable)
{
    TMainForm* f = OpenWide(Dtm("g.dtm", 4, {{60, 60, 60, 60}, {60, 60, 60, 60}, {60, 60, 60, 60}}));
    f->AShowTable->trigger();
    QApplication::processEvents();
    EXPECT_EQ(f->SGTab->Color(), clInactiveCaptionText);
    EXPECT_EQ(f->SGTab->FixedColor(), clInfoBk);
    OnDialog([](QWidget* w) {
        auto* d = static_cast<TForm2*>(w);
        d->PTolshEdt->setText("0,1");
        d->Button1Click();
    });
    // A threshold of 0,1 mm matches none of the 8.88 mm rows, so the grid turns into the four-row
    // "none" table and its fixed colour changes to the cell colour.
    f->AShowPorogExecute();
    QApplication::processEvents();
    ASSERT_EQ(f->SGTab->rowCount(), 4);
    EXPECT_EQ(f->SGTab->FixedColor(), clInactiveCaptionText);
    // On screen the header row and the cells are one light colour, the words black on it.
    const QImage shown = f->SGTab->grab().toImage();
    const QRect header = f->SGTab->horizontalHeader()->geometry();
    const QRect body = f->SGTab->viewport()->geometry();
    const QColor headerColour = shown.pixelColor(header.left() + 3, header.center().y());
    EXPECT_EQ(headerColour, shown.pixelColor(body.left() + 3, body.top() + 3));
    EXPECT_GT(headerColour.lightness(), 160);
    // "ТОЛЩИНЫ" fits its cell whole.
    const int margin = f->SGTab->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f->SGTab) + 1;
    EXPECT_LE(QFontMetrics(f->SGTab->font()).horizontalAdvance(f->SGTab->Text(3, 1)),
              f->SGTab->columnWidth(1) - 2 * margin);
    EXPECT_EQ(f->SGTab->textElideMode(), Qt::ElideNone);
}

TEST_F(ThickViewTest, LongestRunShowsAllItsRows)
{
    AutoFileSpec d;
    d.kind = AutoThick;
    d.channels = 4;
    d.length = 65535;
    TMainForm* f = OpenWide(Auto("long.dtm", d));
    // Length 65535 is odd, so every even position from 0 to 65534 has a row: 65534 / 2 + 1 =
    // 32768, and the last position fills all five digits.
    EXPECT_EQ(f->FullRowCount, 32768);
    f->AShowTable->trigger();
    QApplication::processEvents();
    ASSERT_EQ(f->SGTab->rowCount(), 32768);
    EXPECT_EQ(f->SGTab->Text(32767, 0), "65534");
    f->SGTab->scrollToBottom();
    QApplication::processEvents();
    // After scrolling, the viewport's bottom pixel row falls in the last row, so the scroll range
    // reaches the end of the table.
    EXPECT_EQ(f->SGTab->rowAt(f->SGTab->viewport()->height() - 1), 32767);
}

TEST_F(ThickViewTest, CrossHairFollowsAndRestoresThePicture)
{
    std::vector<std::array<uint16_t, 4>> rows(51, {60, 55, 50, 45});
    TMainForm* f = OpenWide(Dtm("c.dtm", 100, rows));
    f->AFrPos->trigger();
    ASSERT_TRUE(f->AFrPos->isChecked());
    // A deep copy of the picture without the cross-hair, used for comparison once the cross-hair
    // is removed.
    const QImage before = f->AutoChrt->Picture().copy();
    const TRect r = f->AutoChrt->Chart.ChartRect;
    const int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
    f->AutoChrtMouseMove({}, x, y);
    EXPECT_EQ(f->LastCrossX, x);
    EXPECT_NE(f->AutoChrt->Picture(), before);
    // This matches ATPalette's default cross-hair entry 0xFF0000, which is blue in the 0x00BBGGRR
    // layout and reads as 0x0000FF in Qt's 0xRRGGBB pixel.
    EXPECT_EQ(f->AutoChrt->Picture().pixel(x, r.Top + 1) & 0xFFFFFF, 0x0000FFu);   // clBlue on white
    EXPECT_EQ(f->KoorLb->text().toStdString(),
              std::string("Координата: ") + std::to_string(long(f->AutoChrt->Chart.BottomAxis.CalcPosPoint(x))));
    // A move inside the plot redraws the cross-hair at the new spot; the following move out of the
    // plot must still bring back the original picture.
    f->AutoChrtMouseMove({}, x + 10, y - 10);
    f->AutoChrtMouseMove({}, r.Left - 20, y);   // out of the plot: removed, labels kept
    EXPECT_EQ(f->LastCrossX, -1);
    EXPECT_EQ(f->AutoChrt->Picture(), before);
    EXPECT_FALSE(f->KoorLb->text().isEmpty());
    // Drawing twice at the same point leaves the picture unchanged, so the second draw removes the
    // first.
    f->DrawCrossHair(x, y);
    f->DrawCrossHair(x, y);
    EXPECT_EQ(f->AutoChrt->Picture(), before);
}

TEST_F(ThickViewTest, SensorsStayTiedToTheirSeries)
{
    std::vector<std::array<uint16_t, 4>> rows(51, {60, 55, 50, 45});
    TMainForm* f = OpenWide(Dtm("s.dtm", 100, rows));
    TChart& chart = f->AutoChrt->Chart;
    f->ABeginPosition->trigger();
    // A click in 3D moves the series one place back; sensor 1 stays Series1.
    f->AutoChrtClickSeries(f->Series1, 0, Qt::LeftButton, {}, 0, 0);
    // Series1 now sits at index 1 behind Series2, yet the later checks still reach sensor 1
    // through f->Series1.
    EXPECT_EQ(chart.Series(0), f->Series2);
    EXPECT_EQ(chart.Series(1), f->Series1);
    f->AutoChrtClickSeries(f->Series4, 0, Qt::LeftButton, {}, 0, 0);   // the last: nothing
    EXPECT_EQ(chart.Series(3), f->Series4);
    // Choose sensors 1 and 3.
    OnDialog([](QWidget* w) {
        auto* d = static_cast<TForm1*>(w);
        EXPECT_TRUE(d->Dat1ChB->isChecked() && d->Dat2ChB->isChecked());
        d->Dat2ChB->setChecked(false);
        d->Dat4ChB->setChecked(false);
        d->OKBttn->click();
    });
    f->AShowSechExecute();
    // Sensor 1 stays in the mask and sensor 2 leaves it; each series' Active flag follows its
    // checkbox.
    EXPECT_EQ(SensorMask[0], 1);
    EXPECT_EQ(SensorMask[1], 0);
    EXPECT_TRUE(f->Series1->Active);
    EXPECT_FALSE(f->Series2->Active);
    EXPECT_TRUE(f->Series3->Active);
    EXPECT_FALSE(f->Series4->Active);
    // The first point of sensor 1 is 60 raw, 60 × 0.148 = 8.88 mm.
    EXPECT_NEAR(f->Series1->Point(0).Y, 60 * 0.148, 1e-4);
    // A colour change rebuilds the chart with all four.
    f->DrawThicknessChart(ThicknessRange, DataBuffer);
    for (TAreaSeries* s : {f->Series1, f->Series2, f->Series3, f->Series4})
        EXPECT_TRUE(s->Active);
    // In the view from the front a click tells the series under the mouse.
    f->AFrPos->trigger();
    f->AutoChrt->Repaint();
    const TRect r = chart.ChartRect;
    // A point 3 pixels above the plot's bottom edge, where SeriesAt must find a series.
    const int x = (r.Left + r.Right) / 2, y = r.Bottom - 3;
    TAreaSeries* hit = chart.SeriesAt(x, y);
    ASSERT_NE(hit, nullptr);
    f->AutoChrtClickSeries(hit, 0, Qt::LeftButton, {}, x, y);
    ASSERT_FALSE(messages.Texts().empty());
    // rfind from position 0 can match only at the start, so this checks that the message begins
    // with the series title and the coordinate caption.
    EXPECT_EQ(messages.Texts().back().rfind(hit->Title + "\nКоордината Х: ", 0), 0u) << messages.Texts().back();
}

TEST_F(ThickViewTest, LegendLabelsFollowTheFile)
{
    TMainForm* f = OpenWide(Dtm("l.dtm", 4, {{60, 60, 60, 60}, {60, 60, 60, 60}}, 109));
    (void)f;
    LegendForm->repaint();
    const QPixmap p = LegendForm->PaletImg->pixmap();
    ASSERT_FALSE(p.isNull());
    const QImage img = p.toImage();
    // The legend image is drawn in rows 8 pixels tall, and row k is sampled at its middle, k * 8 -
    // 4.
    EXPECT_EQ(img.pixel(10, 5 * 8 - 4) & 0xFFFFFF, 0xDFFFDFu);    // row 5: first deviation colour
    EXPECT_EQ(img.pixel(10, 54 * 8 - 4) & 0xFFFFFF, 0x800080u);   // row 54: the last
    EXPECT_EQ(img.pixel(10, 2 * 8 - 4) & 0xFFFFFF, 0x000000u);    // contact loss
}

}   // namespace
