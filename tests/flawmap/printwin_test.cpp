// The print-mode dialog and the flaw map's branch of the print command.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "handview/testutil.h"
#include "mainwin/mainwinfixture.h"
#include "platform/qt/printer.h"
#include "viewer/core/viewadef.h"
#include "viewer/forms/printmodeform.h"

namespace {

// Answers the next modal Form4 once it is up.
void AnswerForm4(std::function<void(TForm4*)> answer)
{
    // Queued with zero delay, so it runs once exec has entered its event loop. If the active modal
    // window is not a TForm4, nothing is answered.
    QTimer::singleShot(0, [answer] {
        auto* d = qobject_cast<TForm4*>(QApplication::activeModalWidget());
        if (d)
            answer(d);
    });
}

TEST(PrintModeDialog, ResultIsTheModeAndTheCloseBoxCancels)
{
    TForm4 d;
    EXPECT_EQ(d.windowTitle(), QString("Form4"));
    // Graphic mode is preselected. The radio buttons carry no text; the captions are on separate
    // labels.
    EXPECT_TRUE(d.GrPrnBttn->isChecked());
    EXPECT_TRUE(d.GrPrnBttn->text().isEmpty());
    EXPECT_EQ(d.GrLb->text(), QString("Графический"));
    EXPECT_EQ(d.TxtLb->text(), QString("Текстовый"));
    EXPECT_EQ(d.Button1->text(), QString("Напечатать"));

    AnswerForm4([](TForm4* f) { f->Button1->click(); });
    // exec returns the chosen mode's code rather than Accepted.
    EXPECT_EQ(d.exec(), TForm4::GraphicMode);
    AnswerForm4([](TForm4* f) {
        f->TxtPrnBttn->setChecked(true);
        f->Button1->click();
    });
    EXPECT_EQ(d.exec(), TForm4::TextMode);
    // The choice stays for the next time; the close box gives no mode at all.
    AnswerForm4([](TForm4* f) {
        EXPECT_TRUE(f->TxtPrnBttn->isChecked());
        f->close();
    });
    // Closing the window and pressing Escape both yield Rejected, which callers treat as no print.
    EXPECT_EQ(d.exec(), int(QDialog::Rejected));
    AnswerForm4([](TForm4* f) { QTest::keyClick(f, Qt::Key_Escape); });
    EXPECT_EQ(d.exec(), int(QDialog::Rejected));
    // A click on the background closes with the chosen mode; one on a label selects nothing.
    AnswerForm4([](TForm4* f) {
        QTest::mouseClick(f->GrLb, Qt::LeftButton);
        // (3, 108) is a background point of the dialog. Text mode is still checked from the
        // earlier run, since the label click changed nothing.
        QTest::mouseClick(f, Qt::LeftButton, Qt::NoModifier, QPoint(3, 108));
    });
    EXPECT_EQ(d.exec(), TForm4::TextMode);
}

class FlawPrintCommandTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        pdf = out.filePath("map.pdf");
        // Printer() is shared by all tests, so its output is redirected here and cleared in
        // TearDown.
        Printer().SetOutputFile(pdf);
    }
    void TearDown() override
    {
        Printer().SetOutputFile(QString());
        MainWindowTest::TearDown();
    }
    TMainForm* ShownFlaw()
    {
        TMainForm* f = Create();
        f->resize(1100, 800);
        f->show();
        QApplication::processEvents();
        // Replaces the system print dialog with a stub that counts calls and returns `answer`;
        // false stands for a cancelled dialog.
        f->RunFlawPrintDialog = [this] {
            ++dialogs;
            return answer;
        };
        AutoFileSpec desc;
        desc.length = 3000;
        Open(Auto("p.dau", desc));
        QApplication::processEvents();
        // Report fields whose values the PDF tests look for.
        f->ProtEdt->setText("15");
        f->DefEdt->setText("Кузнецов");
        f->ZaklMem->setPlainText("Годен\nбез замечаний");
        return f;
    }
    // A text print with `answer` ready for the report question.
    void PrintTextAnswering(int answer)
    {
        // Queues the reply to the question about saving report edits, then picks text mode once
        // the mode dialog opens.
        messages.answers.push_back(answer);
        AnswerForm4([](TForm4* d) {
            d->TxtPrnBttn->setChecked(true);
            d->Button1->click();
        });
        MainForm->APrnt->trigger();
    }
    QTemporaryDir out;
    QString pdf;
    int dialogs = 0;
    bool answer = true;
};

TEST_F(FlawPrintCommandTest, TextPrintToPdf)
{
    TMainForm* f = ShownFlaw();
    // Captured to show that a text print leaves the on-screen map untouched.
    const QImage screen = f->ADImage->pixmap().toImage();
    AnswerForm4([](TForm4* d) {
        d->TxtPrnBttn->setChecked(true);
        d->Button1->click();
    });
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);
    ASSERT_GE(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf);
    for (const char* s : {"Протокол №:15", "КООР:", "В ТИП:", "С ТИП:", "Н ТИП:", "РАЗМ:", "00001", "Заключение:",
                          "Годен", "без замечаний", "Дефектоскопист: Кузнецов", "Проконтролировано: 3000 мм",
                          "Лист1"})
        EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text.substr(0, 3000);
    EXPECT_NE(text.find("Всего листов:" + std::to_string(PdfPages(pdf))), std::string::npos);
    EXPECT_FALSE(Printer().Printing());
    EXPECT_EQ(f->ADImage->pixmap().toImage(), screen);
}

TEST_F(FlawPrintCommandTest, GraphicPrintToPdfLeavesTheScreenAsItWas)
{
    TMainForm* f = ShownFlaw();
    // Zoomed, vertically zoomed and scrolled, so restoring the view after a graphic print is
    // tested away from defaults.
    f->AIncrease->trigger();
    f->ADtbVertZoomIn->click();
    f->ADScrollBar1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const float scale = ADefView.ScaleX;
    const int first = ADefView.FirstPos, row = ADefView.RowHeight, bar = f->ADScrollBar1->value();
    const QImage screen = f->ADImage->pixmap().toImage();
    AnswerForm4([](TForm4* d) {
        d->GrPrnBttn->setChecked(true);
        d->Button1->click();
    });
    f->APrnt->trigger();
    ASSERT_GE(PdfPages(pdf), 1);
    const std::string text = PdfText(pdf);
    for (const char* s : {"Условные обозначения дефектов :", "Объемный", "Нарушение контакта", "Лист1",
                          "Всего листов:"})
        EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_EQ(ADefView.ScaleX, scale);
    EXPECT_EQ(ADefView.FirstPos, first);
    EXPECT_EQ(ADefView.RowHeight, row);
    EXPECT_EQ(ADefView.Canvas, f->ADBitmap.Canvas());
    EXPECT_EQ(f->ADScrollBar1->value(), bar);
    EXPECT_TRUE(f->ADtbVertZoomIn->isEnabled());
    EXPECT_EQ(f->ADImage->pixmap().toImage(), screen);
}

TEST_F(FlawPrintCommandTest, ClosedModeDialogOrCancelledPrintDialogPrintsNothing)
{
    TMainForm* f = ShownFlaw();
    // Closing the mode dialog stops before the print dialog, so no file is written.
    AnswerForm4([](TForm4* d) { d->close(); });
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    // The mode is chosen but the print dialog is cancelled: the dialog is reached once, and still
    // no file is written.
    answer = false;
    AnswerForm4([](TForm4* d) {
        d->TxtPrnBttn->setChecked(true);
        d->Button1->click();
    });
    f->APrnt->trigger();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(FlawPrintCommandTest, PrintCarriesTheStoredReportAfterAskingAboutEdits)
{
    TMainForm* f = ShownFlaw();
    f->ResToolBtn->click();   // the report tab
    ASSERT_TRUE(f->ResTbCtl->isVisible());
    // Edited on the report tab, so the print asks about saving first; Yes saves and the PDF shows
    // the edit.
    f->ObjEdt->setText("Труба 7");
    PrintTextAnswering(mrYes);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    EXPECT_NE(PdfText(pdf).find("Объект:Труба 7"), std::string::npos);
}

TEST_F(FlawPrintCommandTest, NoPrintsTheStoredReportAndKeepsTheEdits)
{
    TMainForm* f = ShownFlaw();
    f->ObjEdt->setText("Труба 1");
    // Stores "Труба 1" as the report on disk before the unsaved edit.
    f->SaveReport(f->ShownFile());
    f->ResToolBtn->click();
    f->ObjEdt->setText("Труба 7");
    // setText does not emit textEdited, so it is emitted by hand to mark the report as edited.
    emit f->ObjEdt->textEdited("Труба 7");
    PrintTextAnswering(mrNo);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Объект:Труба 1"), std::string::npos);
    EXPECT_EQ(text.find("Труба 7"), std::string::npos);
    EXPECT_EQ(f->ObjEdt->text(), QString("Труба 7"));
    // No prints the stored report but keeps the edit in the field, still marked modified.
    EXPECT_TRUE(f->ReportModified());
}

TEST_F(FlawPrintCommandTest, YesWhoseSaveFailsPrintsNothing)
{
    TMainForm* f = ShownFlaw();
    const std::string report = ReportFileName(f->ShownFile());
    // A directory at the report path makes saving fail.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(report)));   // no report can be written there
    f->ResToolBtn->click();
    f->ObjEdt->setText("Труба 7");
    emit f->ObjEdt->textEdited("Труба 7");
    messages.answers.push_back(mrYes);
    bool asked = false;
    AnswerForm4([&asked](TForm4* d) {
        asked = true;
        d->close();
    });
    f->APrnt->trigger();   // stops before the mode dialog
    // Lets the queued answer run, so `asked` would be set had the mode dialog opened.
    QApplication::processEvents();
    EXPECT_FALSE(asked);
    ASSERT_EQ(messages.shown.size(), 2u);
    // The first message is the save question; the second reports the failed save.
    EXPECT_EQ(messages.shown[1].text, CannotOpenText(report));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(f->ObjEdt->text(), QString("Труба 7"));
}

}   // namespace
