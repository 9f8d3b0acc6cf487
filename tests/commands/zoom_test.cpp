// Zoom commands: the state of the two commands, their buttons, pictures and
// menu items at the limits of each view.
#include <QFile>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "commands/commandfixture.h"
#include "platform/qt/chartwidget.h"
#include "platform/qt/printer.h"
#include "viewer/forms/printmodeform.h"
#include "platform/qt/actionpictures.h"
#include "viewer/core/viewadef.h"

namespace {
bool SamePicture(const QIcon& icon, int picture)
{
    // Compares the icon drawn at 16 x 16 with the numbered action picture, pixel for pixel,
    // through QImage equality.
    return icon.pixmap(16, 16).toImage() == ActionPicture(picture).toImage();
}

// One zoom command as the user sees it.
struct CommandState {
    bool enabled;
    // The ActionPicture number the tool button must show. These tests expect 26 or 27 for increase
    // and 24 or 25 for decrease, the second number of each pair when the command is shut.
    int picture;
};

// The action, its tool button and its menu item must all agree on enabled, and the button must
// show the picture. The trace names the action on a failure.
void ExpectCommand(QAction* action, QToolButton* button, QAction* item, CommandState s)
{
    SCOPED_TRACE(action->objectName().toStdString());
    EXPECT_EQ(action->isEnabled(), s.enabled);
    EXPECT_EQ(button->isEnabled(), s.enabled);
    EXPECT_EQ(item->isEnabled(), s.enabled);
    EXPECT_TRUE(SamePicture(button->icon(), s.picture));
}
}   // namespace

class ZoomCommandTest : public CommandTest {
protected:
    // Checks both zoom commands together, each with its button and menu item.
    void Expect(CommandState inc, CommandState dec)
    {
        ExpectCommand(MainForm->AIncrease, MainForm->ToolIncBttn, MainForm->IncrMn, inc);
        ExpectCommand(MainForm->ADecrease, MainForm->ToolDecBttn, MainForm->DecrMn, dec);
    }
};

TEST_F(ZoomCommandTest, ManualZoomSteps)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    // From the start value 3: the zoom after each command and the commands' states.
    const struct {
        QAction* command;
        int zoom;
        CommandState inc, dec;
    } steps[] = {
        {f->AIncrease, 4, {true, 26}, {true, 24}},   {f->AIncrease, 5, {true, 26}, {true, 24}},
        {f->AIncrease, 6, {true, 26}, {true, 24}},   {f->AIncrease, 7, {true, 26}, {true, 24}},
        {f->AIncrease, 8, {true, 26}, {true, 24}},   {f->AIncrease, 9, {true, 26}, {true, 24}},
        {f->AIncrease, 10, {false, 27}, {true, 24}}, {f->AIncrease, 10, {false, 27}, {true, 24}},
        {f->ADecrease, 9, {true, 26}, {true, 24}},   {f->ADecrease, 8, {true, 26}, {true, 24}},
        {f->ADecrease, 7, {true, 26}, {true, 24}},   {f->ADecrease, 6, {true, 26}, {true, 24}},
        {f->ADecrease, 5, {true, 26}, {true, 24}},   {f->ADecrease, 4, {true, 26}, {true, 24}},
        {f->ADecrease, 3, {true, 26}, {true, 24}},   {f->ADecrease, 2, {true, 26}, {true, 24}},
        {f->ADecrease, 1, {true, 26}, {false, 25}},  {f->ADecrease, 1, {true, 26}, {false, 25}},
        {f->AIncrease, 2, {true, 26}, {true, 24}},
    };
    // Step index for the trace, so a failure names its row.
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        s.command->trigger();
        // The steps show a manual zoom range of 1 to 10. At 10 increase is shut and a repeat
        // leaves 10; at 1 the same holds for decrease.
        EXPECT_EQ(HDefView.ZoomX, s.zoom);
        Expect(s.inc, s.dec);
    }
}

TEST_F(ZoomCommandTest, NoPathPassesALimit)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    f->ADecrease->trigger();
    f->ADecrease->trigger();
    // Two decreases from the start value 3 reach the lower limit 1.
    ASSERT_EQ(HDefView.ZoomX, 1);
    // The menu item, the tool button and a direct call all find the command shut.
    f->DecrMn->trigger();
    f->ToolDecBttn->click();
    f->ADecreaseExecute();
    EXPECT_EQ(HDefView.ZoomX, 1);
    // The greyed picture stays through the action's other changes.
    f->ADecrease->setVisible(false);
    f->ADecrease->setVisible(true);
    Expect({true, 26}, {false, 25});
}

TEST_F(ZoomCommandTest, NextFileStartsWithBothCommandsOpen)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    // Seven increases from 3 reach the upper limit 10.
    for (int i = 0; i < 7; ++i)
        f->AIncrease->trigger();
    Expect({false, 27}, {true, 24});
    OpenShown(Hand("b.dhn"));
    // A new file starts again from 3, so both commands open.
    EXPECT_EQ(HDefView.ZoomX, 3);
    Expect({true, 26}, {true, 24});
}

TEST_F(ZoomCommandTest, FlawMapZoomSteps)
{
    TMainForm* f = CreateShown();
    OpenShown(Auto("f.dau"));
    const float fitted = ADefView.ScaleX;
    ASSERT_GT(fitted, 0.0f);
    // Below 20, so at least one increase is taken before the limit.
    ASSERT_LT(fitted, 20.0f);
    // Doubling until 20 pixels a position or more, the last step at the limit.
    float scale = fitted;
    int steps = 0;
    // The steps bound only stops the loop if the scale never reaches 20.
    while (scale < 20 && steps < 20) {
        f->AIncrease->trigger();
        // Each increase doubles ScaleX, and the step reaching 20 or more shuts increase. From 3
        // the steps give 6, 12 and 24, and the command is shut at 24.
        scale *= 2;
        ++steps;
        EXPECT_FLOAT_EQ(ADefView.ScaleX, scale);
        Expect({scale < 20, scale < 20 ? 26 : 27}, {true, 24});
    }
    // The menu item of a shut command leaves the scale as it is.
    f->IncrMn->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, scale);
    // One halving opens increase again.
    f->ADecrease->trigger();
    Expect({true, 26}, {true, 24});
    // Back to the fitted scale, then f / 2 and f / 4, where the limit is.
    while (steps-- > 1)
        f->ADecrease->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted);
    f->ADecrease->trigger();
    Expect({true, 26}, {true, 24});
    f->ADecrease->trigger();
    // Two halvings below the fitted scale; the second shuts decrease.
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted / 4);
    Expect({true, 26}, {false, 25});
    f->DecrMn->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted / 4);
    f->AIncrease->trigger();
    Expect({true, 26}, {true, 24});
}

class ChartZoomTest : public ZoomCommandTest {
protected:
    TMainForm* ShowChart()
    {
        ChartZoomedOut = false;   // a run's state: showing a file keeps it
        TMainForm* f = CreateShown();
        OpenShown(Thick("t.dtm"));
        EXPECT_TRUE(f->AutoChrt->isVisible());
        return f;
    }
    // The range shown on the left axis, from its shown maximum and minimum.
    static double Span(TMainForm* f)
    {
        f->AutoChrt->Picture();   // drawn at its zoom
        const TChartAxis& a = f->AutoChrt->Chart.LeftAxis;
        return a.ShownMaximum() - a.ShownMinimum();
    }
    // Reduces to the minimum width, and once more: the axes zoomed out.
    static void ReduceToTheAxisZoom(TMainForm* f)
    {
        // Capped at 20 tries, so a chart that never reaches 552 fails the assert instead of
        // looping.
        for (int i = 0; i < 20 && f->AutoChrt->width() > 552; ++i)
            f->ADecrease->trigger();
        ASSERT_EQ(f->AutoChrt->width(), 552);
        ASSERT_FALSE(f->AutoChrt->Chart.Zoomed());
        // At the minimum width, a decrease zooms the axes out instead of shrinking the chart.
        f->ADecrease->trigger();
        ASSERT_TRUE(ChartZoomedOut);
    }
};

TEST_F(ChartZoomTest, ScaleStepsBetweenTheMinimumAndTheWindowWidth)
{
    TMainForm* f = ShowChart();
    // The loop enlarges while the chart is narrower than this limit, so the last enlarge may pass
    // it.
    const int limit = f->width() + 200;
    // Enlarge: 125/100 of width and height, to the nearest pixel, while narrower than the limit.
    QSize size = f->AutoChrt->size();
    while (size.width() < limit) {
        f->AIncrease->trigger();
        // Each step rounds from the previous rounded size, so 552 x 300 gives 690 x 375.
        size = QSize(int(std::lround(size.width() * 1.25)), int(std::lround(size.height() * 1.25)));
        EXPECT_EQ(f->AutoChrt->size(), size);
        // Enlarging keeps the horizontal scroll at the left.
        EXPECT_EQ(f->ScrollBox1->horizontalScrollBar()->value(), 0);
        Expect({true, 26}, {true, 24});
    }
    // One more enlarge past the limit leaves the size and shuts increase.
    f->AIncrease->trigger();
    EXPECT_EQ(f->AutoChrt->size(), size);
    Expect({false, 27}, {true, 24});
    f->IncrMn->trigger();
    EXPECT_EQ(f->AutoChrt->size(), size);

    // Reduce: 100/125, held at 552 x 300 or more.
    f->ADecrease->trigger();
    // 0.8 is 100/125, so 690 x 375 goes back to 552 x 300.
    size = QSize(int(std::lround(size.width() * 0.8)), int(std::lround(size.height() * 0.8)));
    EXPECT_EQ(f->AutoChrt->size(), size);
    Expect({true, 26}, {true, 24});
    while (size.width() > 552) {
        f->ADecrease->trigger();
        // Each side is clamped on its own to the minimum of 552 x 300.
        size = QSize(std::max(552, int(std::lround(size.width() * 0.8))),
                     std::max(300, int(std::lround(size.height() * 0.8))));
        EXPECT_EQ(f->AutoChrt->size(), size);
    }
    // Reaching 552 by shrinking leaves the axes unzoomed, with decrease still open for the axis
    // zoom.
    EXPECT_FALSE(f->AutoChrt->Chart.Zoomed());
    Expect({true, 26}, {true, 24});
}

TEST_F(ChartZoomTest, ReduceAtTheMinimumZoomsTheAxesOutOnce)
{
    TMainForm* f = ShowChart();
    for (int i = 0; i < 20 && f->AutoChrt->width() > 552; ++i)
        f->ADecrease->trigger();
    const double span = Span(f);
    f->ADecrease->trigger();
    EXPECT_TRUE(ChartZoomedOut);
    // One axis zoom-out widens the span by 1/0.75, so a span of 30 becomes 40. The tolerance is
    // relative to the span.
    EXPECT_NEAR(Span(f), span / 0.75, span * 1e-9);
    Expect({true, 26}, {false, 25});
    // However the command is given, the axes are not zoomed out again.
    f->DecrMn->trigger();
    f->ToolDecBttn->click();
    f->ADecreaseExecute();
    EXPECT_NEAR(Span(f), span / 0.75, span * 1e-9);
    EXPECT_EQ(f->AutoChrt->width(), 552);

    // The next enlarge undoes the axis zoom instead of scaling.
    f->AIncrease->trigger();
    EXPECT_FALSE(ChartZoomedOut);
    EXPECT_FALSE(f->AutoChrt->Chart.Zoomed());
    EXPECT_NEAR(Span(f), span, span * 1e-9);
    EXPECT_EQ(f->AutoChrt->width(), 552);
    Expect({true, 26}, {true, 24});
    f->AIncrease->trigger();
    // Only the enlarge after the undo scales: 552 x 1.25 = 690.
    EXPECT_EQ(f->AutoChrt->width(), 690);
}

TEST_F(ChartZoomTest, UndoneAxisZoomLeavesNothingToUndo)
{
    // Folder for the PDF that the print way writes.
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    // "Начальное положение", a graphic print, and an undo on the chart itself.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        TMainForm* f = ShowChart();
        ReduceToTheAxisZoom(f);
        if (way == 0) {
            f->ABeginPosition->trigger();
        } else if (way == 1) {
            // The print dialog is replaced by one that accepts.
            f->RunPrintDialog = [] { return true; };
            // Printing goes to a file here; the output file is cleared again straight after the
            // print.
            Printer().SetOutputFile(out.filePath("chart.pdf"));
            // Answers the print-mode form once it is modal: it picks the graphic print and presses
            // its button.
            QTimer::singleShot(0, [] {
                auto* d = qobject_cast<TForm4*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                d->GrPrnBttn->setChecked(true);
                d->Button1Click();
            });
            f->APrnt->trigger();
            Printer().SetOutputFile(QString());
            EXPECT_TRUE(QFile::exists(out.filePath("chart.pdf")));
        } else {
            f->AutoChrt->Chart.UndoZoom();
        }
        EXPECT_FALSE(f->AutoChrt->Chart.Zoomed());
        // An undo on the chart itself goes past the window, so the flag and the command states are
        // checked only for the first two ways. The enlarge below must still scale in all three.
        if (way < 2) {
            EXPECT_FALSE(ChartZoomedOut);
            Expect({true, 26}, {true, 24});
        }
        // The next enlarge scales the chart.
        f->AIncrease->trigger();
        EXPECT_EQ(f->AutoChrt->width(), 690);
        EXPECT_FALSE(ChartZoomedOut);
        Expect({true, 26}, {true, 24});
        // Each way starts from a new window made by ShowChart.
        DestroyForms();
    }
}

TEST_F(ChartZoomTest, NothingWhileTheTableIsShown)
{
    TMainForm* f = ShowChart();
    // The table hides the chart, and both commands must then leave its size and zoom alone.
    f->AShowTable->trigger();
    ASSERT_FALSE(f->AutoChrt->isVisible());
    const QSize size = f->AutoChrt->size();
    f->AIncrease->trigger();
    f->ADecrease->trigger();
    EXPECT_EQ(f->AutoChrt->size(), size);
    EXPECT_FALSE(f->AutoChrt->Chart.Zoomed());
}
