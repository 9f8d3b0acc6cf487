#include "platform/qt/printer.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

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
    if (printing_)
        EndDoc();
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

void TPrinter::EndDoc()
{
    if (!printing_)
        return;
    canvas_.SetPainter(nullptr);
    painter_->end();
    painter_.reset();
    printing_ = false;
    Refresh();
}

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
