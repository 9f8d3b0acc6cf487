// A print-out into a file that cannot be written whole, from every print
// path of the main window: the error box names the file, no cut file is
// left, and the typed report stays in the fields.
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "mainwinfixture.h"
#include "platform/qt/printer.h"
#include "support/writeconditions.h"
#include "viewer/core/report.h"
#include "viewer/forms/printmodeform.h"

namespace {

// Answers the next modal print-mode dialog once it is up.
void AnswerForm4(bool text)
{
    // The zero-delay timer runs only once the event loop turns, which happens inside the
    // print-mode dialog's own modal loop after the print command opens it. Answering at once would
    // find no active modal widget. If the active modal widget is not a TForm4, the lambda answers
    // nothing.
    QTimer::singleShot(0, [text] {
        auto* d = qobject_cast<TForm4*>(QApplication::activeModalWidget());
        if (!d)
            return;
        (text ? d->TxtPrnBttn : d->GrPrnBttn)->setChecked(true);
        d->Button1->click();
    });
}

// Each character goes as a key press only, with Key_unknown and the character as its text, so
// Cyrillic letters reach the field as typed text.
void Type(QWidget* w, const char* text)
{
    for (const QChar c : QString::fromUtf8(text)) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

class PrintFileTest : public MainWindowTest {
protected:
    // The printer's output goes to print.pdf inside a fresh temporary folder, so every print in
    // the test targets that one file.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(out.isValid());
        pdf = out.filePath("print.pdf");
        Printer().SetOutputFile(pdf);
    }
    void TearDown() override
    {
        // The folder is given write rights back before anything else, because a failed row can
        // leave it at 0555 and then it could not be emptied. The printer's output file is then
        // reset to an empty name.
        chmod(out.path().toLocal8Bit().constData(), 0700);
        Printer().SetOutputFile(QString());
        MainWindowTest::TearDown();
    }
    QTemporaryDir out;
    QString pdf;
};

TEST_F(PrintFileTest, PrintIntoAFileThatCannotBeWrittenSaysSoAndKeepsTheReport)
{
    enum Path { Manual, FlawGraphic, FlawText, ThickChart, ThickTable };
    enum Obstacle { ReadOnlyFolder, SizeLimit };
    // Each of the five print paths is tried under each of the two obstacles, giving ten rows.
    const struct { Path path; Obstacle obstacle; } rows[] = {
        {Manual, ReadOnlyFolder}, {FlawGraphic, ReadOnlyFolder}, {FlawText, ReadOnlyFolder},
        {ThickChart, ReadOnlyFolder}, {ThickTable, ReadOnlyFolder},
        {Manual, SizeLimit}, {FlawGraphic, SizeLimit}, {FlawText, SizeLimit},
        {ThickChart, SizeLimit}, {ThickTable, SizeLimit},
    };
    ASSERT_EQ(chmod(dataDir.c_str(), 0755), 0);   // for the unprivileged user below
    // A row that cannot make its obstacle only records a reason here; the skip is reported after
    // all rows have run.
    std::string skipped;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "path " << r.path << " obstacle " << r.obstacle);
        // Inside the lambda, an ASSERT or the early return ends only this row, and the clean-up
        // after the lambda still runs.
        [&] {
            ASSERT_TRUE(ChangeDirectory(startDir));
            TMainForm* f = Create();
            f->resize(1100, 800);
            f->show();
            QApplication::processEvents();
            int dialogs = 0;
            // Both print dialogs are replaced by a stub that counts its calls and accepts. Each
            // print path must then open exactly one dialog.
            f->RunPrintDialog = f->RunFlawPrintDialog = [&] {
                ++dialogs;
                return true;
            };
            std::string file;
            if (r.path == Manual) {
                file = Hand("p.dhn");
            } else if (r.path == FlawGraphic || r.path == FlawText) {
                // Both flaw paths open the same auto file; only the mode answered in the
                // print-mode form tells them apart.
                AutoFileSpec desc;
                desc.length = 3000;
                file = Auto("p.dau", desc);
            } else {
                file = Thick("p.dtm");
            }
            Open(file);
            QApplication::processEvents();
            f->ResToolBtn->click();
            // Opening a file may already put an object name in the field, so it is emptied first
            // and the checks see only what was typed.
            f->ObjEdt->clear();
            Type(f->ProtEdt, "15");
            Type(f->ObjEdt, "Труба");
            Type(f->DefEdt, "Кузнецов");
            Type(f->ZaklMem, "Годен");
            // The messages from opening the file are dropped, so the save question becomes
            // shown[0].
            messages.Clear();
            messages.answers.push_back(mrNo);   // the typed report stays off disk
            if (r.path != Manual)
                AnswerForm4(r.path == FlawText || r.path == ThickTable);
            {
                // The obstacle's objects live only in this block. The user and the size limit are
                // back to normal before the checks below look at the disk.
                std::optional<AsUnprivilegedUser> other;
                std::optional<FileSizeLimit> limit;
                if (r.obstacle == ReadOnlyFolder) {
                    ASSERT_EQ(chmod(out.path().toLocal8Bit().constData(), 0555), 0);
                    other.emplace();
                    // The check uses the effective ids. If this user may still write into the 0555
                    // folder, the obstacle does not hold and the row is left.
                    if (faccessat(AT_FDCWD, out.path().toLocal8Bit().constData(), W_OK, AT_EACCESS) == 0) {
                        skipped = "this user may write into a folder of mode 0555";
                        return;
                    }
                } else {
                    // Under a 1024-byte file size limit the print file cannot be written whole.
                    limit.emplace(1024);
                }
                f->APrnt->trigger();
            }
            EXPECT_EQ(dialogs, 1);
            // Exactly two boxes are expected: the save question, then the ERROR box naming
            // print.pdf.
            ASSERT_EQ(messages.shown.size(), 2u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_EQ(messages.shown[1].text, CannotOpenText(pdf.toStdString()));
            EXPECT_EQ(messages.shown[1].caption, "ERROR");
            EXPECT_EQ(messages.shown[1].buttons, MessageButtons::Ok);
            EXPECT_FALSE(QFileInfo::exists(pdf));
            EXPECT_TRUE(Shown(f->ResTbCtl));
            EXPECT_EQ(f->ProtEdt->text(), QString("15"));
            EXPECT_EQ(f->ObjEdt->text(), QString("Труба"));
            EXPECT_EQ(f->DefEdt->text(), QString("Кузнецов"));
            EXPECT_EQ(f->ZaklMem->toPlainText(), QString("Годен"));
            EXPECT_TRUE(f->ReportModified());
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ReportFileName(file))));
            EXPECT_FALSE(Printer().Printing());

            // The obstacle gone, the same print is written whole, without a box.
            chmod(out.path().toLocal8Bit().constData(), 0700);
            messages.Clear();
            messages.answers.push_back(mrNo);
            if (r.path != Manual)
                AnswerForm4(r.path == FlawText || r.path == ThickTable);
            f->APrnt->trigger();
            ASSERT_EQ(messages.shown.size(), 1u);
            EXPECT_EQ(messages.shown[0].text, Dorvres::_savezakl);
            EXPECT_TRUE(PdfFileWhole(pdf));
            EXPECT_EQ(f->ProtEdt->text(), QString("15"));
        }();
        // The pdf is removed after each row, so the next row's check that no file exists judges
        // only that row's print.
        DestroyForms();
        QFile::remove(pdf);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "read-only folder not tried: " << skipped;
}

}   // namespace
