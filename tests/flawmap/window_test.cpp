// The flaw map in the main window: set-up, header strip, mouse, scroll bar,
// zoom commands and buttons, resize, legend.
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/cp1251.h"
#include "mainwin/mainwinfixture.h"
#include "platform/qt/printer.h"
#include "viewer/core/viewadef.h"

namespace {

class FlawWindowTest : public MainWindowTest {
protected:
    // Creates, sizes and shows the main window, then opens a generated flaw file. Events are
    // processed after each step so layout and painting finish.
    TMainForm* Shown(const AutoFileSpec& desc = {})
    {
        TMainForm* f = Create();
        f->resize(1200, 800);
        f->show();
        QApplication::processEvents();
        Open(Auto("a.dau", desc));
        QApplication::processEvents();
        return f;
    }
    // SelFirst must always be the position under SelX, truncated: (SelX − LeftMargin) / ScaleX +
    // FirstPos.
    static void ExpectSelFirstTied(const char* step)
    {
        const TViewADef& v = ADefView;
        ASSERT_GT(v.ScaleX, 0) << step;
        EXPECT_EQ(v.SelFirst, int((v.SelX - v.LeftMargin) / double(v.ScaleX) + v.FirstPos)) << step;
    }
    // A fixed height inside the map image; only x varies in the mouse tests.
    QPoint At(int x) const { return QPoint(x, 130); }
};

TEST_F(FlawWindowTest, ShowingAttachesAndFitsTheMap)
{
    AutoFileSpec desc;
    desc.length = 4000;
    TMainForm* f = Shown(desc);
    EXPECT_TRUE(f->ADPanel->isVisible());
    EXPECT_EQ(ADefView.Header, &AutoFlawHeader);
    EXPECT_EQ(ADefView.Data, DataBuffer);
    EXPECT_EQ(ADefView.Canvas, f->ADBitmap.Canvas());
    EXPECT_EQ(f->ADBitmap.Width(), f->ADImage->width());
    EXPECT_EQ(f->ADBitmap.Height(), f->ADImage->height());
    EXPECT_EQ(ADefView.FirstPos, 0);
    EXPECT_EQ(ADefView.RowHeight, 80);
    // Fitted so the whole length fills the image minus 90 pixels.
    EXPECT_FLOAT_EQ(ADefView.ScaleX, float(f->ADImage->width() - 90) / 4000);
    EXPECT_EQ(f->ADScrollBar1->value(), 0);
    // Each scroll-bar step is 20 pixels of map, so the maximum is length·ScaleX/20 − 1.
    EXPECT_EQ(f->ADScrollBar1->maximum(), int(4000 * double(ADefView.ScaleX) / 20 - 1));
    EXPECT_TRUE(f->ADtbVertZoomIn->isEnabled() && f->ADtbVertZoomOut->isEnabled());
    EXPECT_FALSE(f->ADImage->pixmap().isNull());
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->AShowLegend->isChecked());
    ExpectSelFirstTied("shown");
}

// One header variant plus the caption texts expected for it.
struct StripCase {
    const char* name;
    uint8_t temperature, thickness, day, month, year;
    std::string place;
    const char *tempText, *tolText, *dateText, *placeText;
};

TEST_F(FlawWindowTest, HeaderStripCaptions)
{
    // Exactly fills the place field, leaving no terminator before the product bytes.
    const std::string full32 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const StripCase cases[] = {
        {"warm", 25, 5, 7, 3, 9, "", "Температура:+25C", "Толщина(мм):0,5", "Дата:07-03-2009", "Шов:"},
        {"zero", 0, 125, 31, 12, 99, "Шов 7", "Температура:0C", "Толщина(мм):12,5", "Дата:31-12-2099", "Шов:Шов 7"},
        {"cold", 200, 100, 1, 1, 0, full32, "Температура:-55C", "Толщина(мм):10,0", "Дата:01-01-2000",
         "Шов:ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    TMainForm* f = Create();
    // Decimal comma for the thickness captions, reset at the end of the test.
    SetUserNumberLocale({",", " "});
    for (const StripCase& t : cases) {
        AutoFileSpec desc;
        desc.temperature = t.temperature;
        desc.thickness = t.thickness;
        desc.day = t.day;
        desc.month = t.month;
        desc.year = t.year;
        desc.place = Utf8ToCp1251(t.place);
        desc.product = "P";   // follows Place in the header: never shown as part of it
        Open(Auto(std::string(t.name) + ".dau", desc));
        EXPECT_EQ(f->Templb->text().toStdString(), t.tempText) << t.name;
        EXPECT_EQ(f->Tolshlb->text().toStdString(), t.tolText) << t.name;
        EXPECT_EQ(f->Datelb->text().toStdString(), t.dateText) << t.name;
        EXPECT_EQ(f->Shovlb->text().toStdString(), t.placeText) << t.name;
        EXPECT_EQ(f->Izdlb->text().toStdString(), "Изделие:P") << t.name;
    }
    ResetUserNumberLocale();
}

TEST_F(FlawWindowTest, DragMovesTheSelectionByItsGrabPoint)
{
    TMainForm* f = Shown();
    const int x0 = ADefView.SelX;
    // A press 2 pixels right of SelX grabs the selection window.
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 2));
    EXPECT_EQ(f->ADImageTag, 2);
    QTest::mouseMove(f->ADImage, At(x0 + 302));
    // The grab offset is kept: the pointer at x0 + 302 puts SelX at x0 + 300.
    EXPECT_EQ(ADefView.SelX, x0 + 300);
    ExpectSelFirstTied("drag");
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 302));
    EXPECT_EQ(f->ADImageTag, -1);
    // A press outside the window starts nothing; moving then only shows the read-out.
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 100));
    EXPECT_EQ(f->ADImageTag, -1);
    QTest::mouseMove(f->ADImage, At(x0 + 150));
    EXPECT_EQ(ADefView.SelX, x0 + 300);
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 150));
    // Dragged to both ends.
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 300));
    QTest::mouseMove(f->ADImage, At(5));
    // Dragging is clamped: SelX stops at 90 on the left and 10 pixels inside the bitmap's right
    // edge.
    EXPECT_EQ(ADefView.SelX, 90);
    QTest::mouseMove(f->ADImage, At(5000));
    EXPECT_EQ(ADefView.SelX, f->ADBitmap.Width() - 10);
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(5000));
}

TEST_F(FlawWindowTest, SecondPressOfADoubleClickGrabsTheSelectionToo)
{
    ADefView.SelX = 300;   // the window survives earlier files: start away from the edges
    TMainForm* f = Shown();
    const int x0 = ADefView.SelX;
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 1));
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 1));
    // Qt reports the second press of a quick double click as a double click.
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(At(x0 + 1)), f->ADImage->mapToGlobal(QPointF(At(x0 + 1))),
                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->ADImage, &second);
    // The double-click event grabs like a press but sets a different tag, and the drag that
    // follows moves the selection the same way.
    EXPECT_EQ(f->ADImageTag, 1);
    QTest::mouseMove(f->ADImage, At(x0 + 201));
    EXPECT_EQ(ADefView.SelX, x0 + 200);
    ExpectSelFirstTied("drag after a double click");
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(x0 + 201));
    EXPECT_EQ(f->ADImageTag, -1);
}

TEST_F(FlawWindowTest, ScrollBarScrollsOnlyWhenTheUserMovesIt)
{
    AutoFileSpec desc;
    desc.length = 20000;
    TMainForm* f = Shown(desc);
    ASSERT_TRUE(f->AIncrease->isVisible());
    for (int i = 0; i < 3; ++i)
        f->AIncrease->trigger();   // zoomed in: there is something to scroll
    ASSERT_GT(f->ADScrollBar1->maximum(), 10);
    QScrollBar* bar = f->ADScrollBar1;
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One single step is 20 pixels, so at scale s FirstPos becomes int(20 / s).
    EXPECT_EQ(ADefView.FirstPos, int(20 / double(ADefView.ScaleX)));
    ExpectSelFirstTied("step");
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_PageDown);
    // PageDown adds a page step after the earlier single step.
    EXPECT_EQ(bar->value(), 1 + bar->pageStep());
    EXPECT_EQ(ADefView.FirstPos, int((1 + bar->pageStep()) * 20 / double(ADefView.ScaleX)));
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(ADefView.FirstPos, 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const int first = ADefView.FirstPos;
    // Set from code (the zoom sets the bar's range and position): no second scroll.
    bar->setValue(9);
    EXPECT_EQ(ADefView.FirstPos, first);
    f->ADecrease->trigger();
    EXPECT_EQ(ADefView.FirstPos, first);
    // The zoom recomputes the bar's value from FirstPos at the new scale instead of moving the
    // map.
    EXPECT_EQ(bar->value(), int(first * double(ADefView.ScaleX) / 20));
    ExpectSelFirstTied("zoom out");
}

TEST_F(FlawWindowTest, ZoomCommandsAndTheirButtons)
{
    TMainForm* f = Shown();   // fitted at about one pixel per position
    int steps = 0;
    // Zooms in until the button disables, capped at 20 tries so a button that never disables fails
    // instead of hanging.
    while (f->ToolIncBttn->isEnabled() && steps < 20) {
        f->AIncrease->trigger();
        ++steps;
    }
    EXPECT_LT(steps, 20);
    // The finest zoom is at least 20 pixels per position.
    EXPECT_GE(ADefView.ScaleX, 20.0f);
    f->ADecrease->trigger();
    EXPECT_TRUE(f->ToolIncBttn->isEnabled());
    while (f->ToolDecBttn->isEnabled() && steps < 40) {
        f->ADecrease->trigger();
        ++steps;
    }
    EXPECT_FALSE(f->ToolDecBttn->isEnabled());
    ExpectSelFirstTied("zoomed out");

    for (int i = 0; i < 3; ++i)
        f->ADtbVertZoomOut->click();
    EXPECT_FALSE(f->ADtbVertZoomOut->isEnabled());
    // Rows start at 80 and lose 10 per step, so three steps reach the 50 limit and disable the
    // button.
    EXPECT_EQ(ADefView.RowHeight, 50);
    f->ADtbVertZoomIn->click();
    EXPECT_TRUE(f->ADtbVertZoomOut->isEnabled());
    EXPECT_EQ(ADefView.RowHeight, 60);

    // The next flaw file starts with both vertical buttons open.
    for (int i = 0; i < 3; ++i)
        f->ADtbVertZoomOut->click();
    Open(Auto("b.dau"));
    // Opening another flaw file resets both zoom button pairs.
    EXPECT_TRUE(f->ADtbVertZoomIn->isEnabled() && f->ADtbVertZoomOut->isEnabled());
    EXPECT_TRUE(f->ToolIncBttn->isEnabled() && f->ToolDecBttn->isEnabled());
}

TEST_F(FlawWindowTest, ResizeRefitsAndKeepsBarAndSelectionInStep)
{
    AutoFileSpec desc;
    desc.length = 20000;
    TMainForm* f = Shown(desc);
    for (int i = 0; i < 3; ++i)
        f->AIncrease->trigger();
    f->ADScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(ADefView.SelX + 1));
    QTest::mouseMove(f->ADImage, At(1000));
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(1000));
    for (int i = 0; i < 3; ++i)
        f->ADtbVertZoomOut->click();
    ASSERT_FALSE(f->ADtbVertZoomOut->isEnabled());

    // Shrinking the window refits the map. It resets scrolling and row height and pulls SelX back
    // inside the new bitmap.
    f->resize(700, 600);
    QApplication::processEvents();
    EXPECT_EQ(f->ADBitmap.Width(), f->ADImage->width());
    EXPECT_EQ(ADefView.FirstPos, 0);
    EXPECT_EQ(f->ADScrollBar1->value(), 0);
    EXPECT_EQ(ADefView.RowHeight, 80);
    EXPECT_TRUE(f->ADtbVertZoomOut->isEnabled() && f->ADtbVertZoomIn->isEnabled());
    EXPECT_LE(ADefView.SelX, f->ADBitmap.Width() - 10);
    // SelX still hits the selection window after the refit.
    EXPECT_EQ(ADefView.HitSelection(ADefView.SelX), 0);
    ExpectSelFirstTied("resized");
}

TEST_F(FlawWindowTest, HandlersWaitWhilePrinting)
{
    TMainForm* f = Shown();
    QTemporaryDir dir;
    Printer().SetOutputFile(dir.filePath("busy.pdf"));
    // While a document is open, mouse, zoom and scroll handlers must leave the view unchanged.
    ASSERT_TRUE(Printer().BeginDoc());
    const int selX = ADefView.SelX;
    const float scale = ADefView.ScaleX;
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(selX + 1));
    QTest::mouseMove(f->ADImage, At(selX + 200));
    f->AIncrease->trigger();
    f->ADtbVertZoomIn->click();
    f->ADScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    Printer().EndDoc();
    Printer().SetOutputFile(QString());
    EXPECT_EQ(ADefView.SelX, selX);
    EXPECT_EQ(ADefView.ScaleX, scale);
    EXPECT_EQ(ADefView.RowHeight, 80);
    EXPECT_EQ(ADefView.FirstPos, 0);
    // Released after EndDoc to finish the press begun during printing.
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(selX + 200));
}

TEST_F(FlawWindowTest, LegendShowsThePaletteAndRaisesItsButtonOnClose)
{
    TMainForm* f = Shown();
    f->AShowLegend->trigger();
    ASSERT_TRUE(ADLegendForm->isVisible());
    EXPECT_TRUE(ADLegendForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(ADLegendForm->styleSheet().isEmpty());
    EXPECT_TRUE(ADLegendForm->Shape3->styleSheet().contains(ToQColor(ADPalette[2]).name()));
    EXPECT_EQ(ADLegendForm->Label7->text(), QString("Нарушение контакта"));
    ADLegendForm->close();
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->AShowLegend->isChecked());
    EXPECT_FALSE(f->LegBttn->isChecked());
    ADPalette[2] = 0x123456;
    f->AShowLegend->trigger();
    EXPECT_TRUE(ADLegendForm->Shape3->styleSheet().contains(ToQColor(0x123456).name()));
    // A second flaw file hides the legend and leaves the button up.
    Open(Auto("b.dau"));
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->LegBttn->isChecked());
}

TEST_F(FlawWindowTest, ShortFileAndTheNextKindLeaveNoBlockBehind)
{
    AutoFileSpec desc;
    desc.length = 3000;
    desc.extraBytes = -9000;   // two thirds of the cells are missing
    TMainForm* f = Shown(desc);
    // A full file would be 3000 × 3 × 2 bytes; the view gets only the bytes actually read.
    EXPECT_LT(DataBufferSize, size_t(3000 * 3 * 2));
    EXPECT_EQ(ADefView.DataSize, DataBufferSize);
    // Drags, zooms and scrolls over the full width while most cells are absent.
    QTest::mousePress(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(ADefView.SelX + 1));
    for (int x = 0; x < f->ADImage->width(); x += 37)
        QTest::mouseMove(f->ADImage, At(x));
    QTest::mouseRelease(f->ADImage, Qt::LeftButton, Qt::NoModifier, At(0));
    for (int i = 0; i < 6; ++i)
        f->AIncrease->trigger();
    for (int i = 0; i < 50; ++i)
        f->ADScrollBar1->triggerAction(QAbstractSlider::SliderPageStepAdd);

    // Opening a hand file detaches the flaw data from the view.
    Open(Hand("b.dhn"));
    EXPECT_EQ(ADefView.Data, nullptr);
    // Destroying the forms also clears the view's canvas and scroll-bar pointers.
    DestroyForms();
    EXPECT_EQ(ADefView.Canvas, nullptr);
    EXPECT_EQ(ADefView.ScrollBar, nullptr);
}

}   // namespace
