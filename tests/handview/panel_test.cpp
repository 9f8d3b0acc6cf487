// The manual view in the main window: set-up, zoom commands, printing and
// the data block's lifetime.
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QTemporaryDir>

#include "handview/testutil.h"
#include "handview/viewutil.h"
#include "mainwin/mainwinfixture.h"
#include "platform/qt/printer.h"
#include "viewer/forms/handview.h"

namespace {

// A main-window fixture whose helpers show the form at a fixed size and open a generated manual
// file, so the view is laid out before any check.
class HandWindowTest : public MainWindowTest {
protected:
    TMainForm* CreateShown()
    {
        TMainForm* f = Create();
        f->resize(1100, 900);
        f->show();
        // Runs pending events so the shown form has its final geometry before a file is opened.
        QApplication::processEvents();
        return f;
    }

    void OpenHand(const std::string& name, const HandFileSpec& desc)
    {
        Open(Hand(name, desc));
        QApplication::processEvents();
        // Applies the pending resize now, so HDefView and both images match the newly opened file.
        MainForm->HandView->FlushResize();
    }

    QImage Picture() const { return MainForm->HDImage->pixmap().toImage(); }
    QImage Protocol() const { return MainForm->HDLImage->pixmap().toImage(); }
};

// An extended-format spec with 220 trace points, which opens on the 240-wide screen.
HandFileSpec Wide()
{
    HandFileSpec desc;
    desc.format = HandFormat::Extended;
    desc.tracePoints = 220;
    return desc;
}

// A default manual file opens at 160x80, zoom 3. Pixel (21, 11) is the middle of the first 3x3
// block at the picture origin (20, 10), column 0's top grid dot. The protocol image is 160 high,
// and 230 once TCG bit 0x01 is set.
TEST_F(HandWindowTest, OpenedFileShowsPictureAndProtocol)
{
    TMainForm* f = CreateShown();
    OpenHand("a.dhn", HandFileSpec());
    ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    EXPECT_EQ(HDefView.Width, 160);
    EXPECT_EQ(HDefView.Height, 80);
    EXPECT_EQ(HDefView.ZoomX, 3);
    QImage picture = Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(f->HDImage->size(), picture.size());
    EXPECT_GE(picture.width(), f->HDScrollBox->maximumViewportSize().width());
    // Column 0's top grid dot (row 79) at the picture's top-left block.
    EXPECT_EQ(picture.pixelColor(21, 11), ToQColor(HDPalette[1]));
    QImage protocol = Protocol();
    EXPECT_EQ(protocol.height(), 160);
    EXPECT_EQ(protocol.width(), f->HDLImage->width());
    EXPECT_EQ(protocol.pixelColor(protocol.width() - 1, 159), ToQColor(clBtnFace));

    HandFileSpec tcg;
    tcg.flags = 0x01;
    OpenHand("b.dhn", tcg);
    EXPECT_EQ(Protocol().height(), 230);
}

TEST_F(HandWindowTest, ZoomCommandsAndTheirButtons)
{
    TMainForm* f = CreateShown();
    OpenHand("w.dhn", Wide());
    EXPECT_EQ(HDefView.Width, 240);
    // The zoom steps by one from 3. Six steps keep the increase button enabled, and the seventh
    // reaches 10 and disables it.
    for (int i = 0; i < 6; ++i) {
        f->AIncrease->trigger();
        EXPECT_TRUE(f->ToolIncBttn->isEnabled()) << i;
    }
    f->AIncrease->trigger();
    EXPECT_EQ(HDefView.ZoomX, 10);
    EXPECT_FALSE(f->ToolIncBttn->isEnabled());
    // The whole picture at zoom 10: 20 + 2400 across, 10 + 1260 down, with its
    // bottom-right raster pixel painted (a 2000 x 994 surface would cut it).
    QImage picture = Picture();
    EXPECT_GE(picture.width(), 2440);
    EXPECT_GE(picture.height(), 1280);
    // Marks column 239, row 0, then zooms out and back in so the picture is rebuilt from it. Its
    // block's middle is at 20 + 239 * 10 + 5 across and 10 + 125 * 10 + 5 down.
    HDefView.Pixels[239][0] = 4;
    f->ADecrease->trigger();
    EXPECT_TRUE(f->ToolIncBttn->isEnabled());
    f->AIncrease->trigger();
    EXPECT_EQ(Picture().pixelColor(20 + 2395, 10 + 1255), ToQColor(HDPalette[4]));
    f->ADecrease->trigger();

    // A new manual file starts at zoom 3; two steps down reach 1.
    OpenHand("n.dhn", HandFileSpec());
    EXPECT_EQ(HDefView.ZoomX, 3);
    EXPECT_TRUE(f->ToolIncBttn->isEnabled());
    // From 3, two decreases reach zoom 1, which disables the decrease button.
    f->ADecrease->trigger();
    EXPECT_TRUE(f->ToolDecBttn->isEnabled());
    f->ADecrease->trigger();
    EXPECT_EQ(HDefView.ZoomX, 1);
    EXPECT_FALSE(f->ToolDecBttn->isEnabled());
    f->AIncrease->trigger();
    EXPECT_TRUE(f->ToolDecBttn->isEnabled());
}

// Opening a file of another kind must clear AScan and Header in the engine. After that, redraws
// and resizes draw no trace, and the next manual file points the engine at DataBuffer again.
TEST_F(HandWindowTest, AnotherKindFreesTheBlockAndTheEngineForgetsIt)
{
    TMainForm* f = CreateShown();
    OpenHand("a.dhn", HandFileSpec());
    EXPECT_EQ(HDefView.AScan, DataBuffer);
    Open(Auto("c.dau"));
    EXPECT_EQ(HDefView.AScan, nullptr);
    EXPECT_EQ(HDefView.Header, nullptr);
    // A redraw now (a resize, a colour change) reads nothing freed.
    f->HandView->Redraw();
    f->resize(900, 700);
    QApplication::processEvents();
    f->HandView->FlushResize();
    EXPECT_TRUE(PixelsOf(HDefView, 2).empty());
    // Back to a manual file: drawn from its own block.
    OpenHand("b.dhn", HandFileSpec());
    EXPECT_EQ(HDefView.AScan, DataBuffer);
    EXPECT_FALSE(PixelsOf(HDefView, 2).empty());
}

// The empty-sweep box comes when the picture is built, not on paint. Repainting both images shows
// no further box, while three resizes handled in one event pass rebuild once and show exactly one
// more.
TEST_F(HandWindowTest, EmptySweepIsToldByTheHandlersNotByPainting)
{
    TMainForm* f = CreateShown();
    HandFileSpec desc;
    desc.sweepStart = desc.sweepEnd = 500;
    OpenHand("e.dhn", desc);
    size_t shown = messages.shown.size();
    ASSERT_GE(shown, 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_errorform);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    f->HDImage->repaint();
    f->HDLImage->repaint();
    QApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), shown);
    // A burst of resizes builds the picture once more.
    f->resize(1000, 800);
    f->resize(1010, 810);
    f->resize(1020, 820);
    QApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), shown + 1);
    EXPECT_TRUE(PixelsOf(HDefView, 4).empty());
}

// A box that runs the event loop while it is up, as a modal box does.
class ModalLoopMessages : public MessageHandler {
public:
    // Installs itself as the message handler and keeps the previous one, which the destructor puts
    // back.
    ModalLoopMessages() : previous_(SetMessageHandler(this)) {}
    ~ModalLoopMessages() override { SetMessageHandler(previous_); }
    // Records the text and the nesting depth, then spins the event loop as a modal box would. If a
    // rebuild in that loop opened a second box, deepest would rise above 1.
    int Show(const MessageRequest& request) override
    {
        texts.push_back(request.text);
        ++depth;
        deepest = std::max(deepest, depth);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        --depth;
        return mrOk;
    }
    std::vector<std::string> texts;
    int depth = 0, deepest = 0;

private:
    MessageHandler* previous_;
};

// The empty-sweep box is shown while the event loop keeps running, and no second box may open
// inside it. A later resize gives exactly one more box and a picture with the trace but no gate.
TEST_F(HandWindowTest, EmptySweepMessageIsNeverNested)
{
    TMainForm* f = CreateShown();
    HandFileSpec desc;
    desc.sweepStart = desc.sweepEnd = 500;
    ModalLoopMessages boxes;
    Open(Hand("e.dhn", desc));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_GE(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], Dorvres::_errorform);
    EXPECT_EQ(boxes.deepest, 1);
    // A resize while the box is up builds once more, after it.
    boxes.texts.clear();
    boxes.deepest = 0;
    f->resize(1000, 800);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.deepest, 1);
    EXPECT_TRUE(PixelsOf(HDefView, 4).empty());
    EXPECT_FALSE(PixelsOf(HDefView, 2).empty());
}

// Sends each print job to a PDF in a temporary directory, and clears the output file on teardown
// so the path does not outlive the directory.
class HandPrintTest : public HandWindowTest {
protected:
    void SetUp() override
    {
        HandWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        pdf = out.filePath("print.pdf");
        Printer().SetOutputFile(pdf);
    }
    void TearDown() override
    {
        Printer().SetOutputFile(QString());
        HandWindowTest::TearDown();
    }
    QTemporaryDir out;
    QString pdf;
};

// The replaced print dialog counts its calls and returns answer. With false the job is cancelled
// and no file is written; with true one page is printed whose text holds the report fields typed
// into the form. Afterwards zoom, printing state and the screen picture are back as before.
TEST_F(HandPrintTest, PrintCommandPrintsOnePageWithTheReport)
{
    TMainForm* f = CreateShown();
    int dialogs = 0;
    bool answer = false;
    f->RunPrintDialog = [&] {
        ++dialogs;
        return answer;
    };
    HandFileSpec desc;
    desc.objectBlock = true;
    OpenHand("p.dhn", desc);
    f->ProtEdt->setText("15");
    f->DefEdt->setText("Кузнецов");
    f->ZaklMem->setPlainText("Годен\nбез замечаний");
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));   // cancelled: nothing printed
    answer = true;
    f->APrnt->trigger();
    ASSERT_EQ(PdfPages(pdf), 1);
    std::string text = PdfText(pdf);
    for (const char* line : {"Протокол №: 15", "Объект: Object 1", "Заключение:Годен", "без замечаний",
                             "Дефектоскопист: Кузнецов"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(HDefView.ZoomX, 3);
    EXPECT_EQ(HDefView.Printing, 0);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(Picture().pixelColor(21, 11), ToQColor(HDPalette[1]));
}

}   // namespace
