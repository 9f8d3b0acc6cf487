#include "platform/qt/printer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/messages.h"

namespace {

std::string (*FileFailureText)(const std::string& path) = nullptr;

void ShowFileFailure(const QString& path)
{
    const std::string name = path.toStdString();
    MessageBox(FileFailureText ? FileFailureText(name) : name, "ERROR", MessageButtons::Ok);
}

}   // namespace

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    printer_->setResolution(600);
    printer_->setPageSize(QPageSize(QPageSize::A4));
    printer_->setPageOrientation(QPageLayout::Portrait);
    Refresh();
    canvas_.Font.Name = "Arial";
    canvas_.Font.SetSize(10);
}

TPrinter::~TPrinter()
{
    // No box at the program's end.
    if (printing_)
        FinishJob();
}

void TPrinter::Refresh()
{
    // A PDF file is a whole page; a printer gives its printable area.
    if (!printing_)
        printer_->setFullPage(printer_->outputFormat() == QPrinter::PdfFormat);
    if (!printing_)
        canvas_.AttachPrinter(printer_.get(), PageWidth(), PageHeight());
}

int TPrinter::PageWidth() const { return printer_->width(); }

int TPrinter::PageHeight() const { return printer_->height(); }

bool TPrinter::BeginDoc()
{
    if (printing_)
        return true;
    Refresh();
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(printer_.get())) {
        painter_.reset();
        // The file was not opened: whatever stands there is left alone.
        const QString file = OutputFile();
        if (!file.isEmpty())
            ShowFileFailure(file);
        return false;
    }
    painter_->setRenderHint(QPainter::Antialiasing, false);
    printing_ = true;
    pageNumber_ = 1;
    canvas_.SetPainter(painter_.get());
    return true;
}

void TPrinter::NewPage()
{
    if (!printing_)
        return;
    printer_->newPage();
    ++pageNumber_;
}

bool TPrinter::FinishJob()
{
    canvas_.SetPainter(nullptr);
    const bool ended = painter_->end();
    painter_.reset();
    printing_ = false;
    Refresh();
    return ended;
}

bool TPrinter::EndDoc()
{
    if (!printing_)
        return true;
    const bool ended = FinishJob();
    const QString file = OutputFile();
    if (file.isEmpty())
        return ended;
    // Qt's PDF writer does not report a failed write or close, so the file is
    // read back. A device or a pipe cannot be, and takes what it took.
    const QByteArray native = QFile::encodeName(file);
    struct stat st {};
    if (stat(native.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return ended;
    if (ended && PdfFileWhole(file))
        return true;
    // A cut file must not pass for a print-out; one behind a link is left.
    if (lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        unlink(native.constData());
    RenewPrinter();
    ShowFileFailure(file);
    return false;
}

void TPrinter::RenewPrinter()
{
    // Qt's PDF engine keeps the failed state of its output stream, and every
    // later job of that printer comes out empty: the same settings on a new one.
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QPrinter& old = *printer_;
    if (old.outputFormat() == QPrinter::NativeFormat && !old.printerName().isEmpty())
        fresh->setPrinterName(old.printerName());
    fresh->setOutputFileName(old.outputFileName());
    fresh->setOutputFormat(old.outputFormat());
    fresh->setResolution(old.resolution());
    fresh->setPageLayout(old.pageLayout());
    fresh->setFullPage(old.fullPage());
    fresh->setCopyCount(old.copyCount());
    fresh->setCollateCopies(old.collateCopies());
    fresh->setColorMode(old.colorMode());
    fresh->setDuplex(old.duplex());
    fresh->setPageOrder(old.pageOrder());
    fresh->setPrintRange(old.printRange());
    fresh->setFromTo(old.fromPage(), old.toPage());
    fresh->setDocName(old.docName());
    fresh->setCreator(old.creator());
    printer_ = std::move(fresh);
    Refresh();
}

QString TPrinter::OutputFile() const { return printer_->outputFileName(); }

void TPrinter::SetOutputFile(const QString& path)
{
    if (printing_)
        return;
    if (path.isEmpty()) {
        printer_->setOutputFileName(QString());
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(path);
    }
    Refresh();
}

void TPrinter::SetResolution(int dpi)
{
    if (printing_ || dpi <= 0)
        return;
    printer_->setResolution(dpi);
    Refresh();
}

bool TPrinter::ExecuteDialog(QWidget* parent, int fromPage, int toPage)
{
    if (printing_)
        return false;
    QPrintDialog dialog(printer_.get(), parent);
    if (fromPage > 0 && toPage >= fromPage) {
        dialog.setMinMax(fromPage, toPage);
        dialog.setFromTo(fromPage, toPage);
    }
    bool ok = dialog.exec() == QDialog::Accepted;
    Refresh();
    return ok;
}

namespace {

TPrinter* ProgramPrinter = nullptr;

void DestroyProgramPrinter()
{
    delete ProgramPrinter;
    ProgramPrinter = nullptr;
}

}   // namespace

TPrinter& Printer()
{
    // Made after the application object and gone with it, not at static destruction.
    if (!ProgramPrinter) {
        ProgramPrinter = new TPrinter;
        qAddPostRoutine(DestroyProgramPrinter);
    }
    return *ProgramPrinter;
}

void SetPrintFileFailureText(std::string (*text)(const std::string& path)) { FileFailureText = text; }

bool PdfFileWhole(const QString& path)
{
    // A regular file only: a pipe would block the read.
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size < 32 || f.read(5) != "%PDF-")
        return false;
    const qint64 tailSize = std::min<qint64>(size, 1024);
    if (!f.seek(size - tailSize))
        return false;
    QByteArray tail = f.read(tailSize);
    if (tail.size() != tailSize)
        return false;
    while (!tail.isEmpty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ' || tail.back() == '\t'))
        tail.chop(1);
    if (!tail.endsWith("%%EOF"))
        return false;
    // "startxref", the offset of the cross-reference table, "%%EOF": a part
    // lost before the tail moves the table away from its offset.
    const qsizetype at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    const QByteArray number = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed();
    bool ok = false;
    const qint64 offset = number.toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size || !f.seek(offset))
        return false;
    return f.read(4) == "xref";
}
