// The printer object of the printing code: a canvas in printer pixels, the
// page size, the page number, the job state and the print dialog. A PDF file
// is a printer like any other. The canvas keeps its font between jobs and
// measures text when no job runs.
#pragma once

#include <QString>
#include <memory>

#include "platform/qt/canvas.h"

class QPrinter;
class QPainter;
class QWidget;

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    TCanvas* Canvas() { return &canvas_; }
    int PageWidth() const;    // printable area (a PDF: the whole page), printer pixels
    int PageHeight() const;
    int PageNumber() const { return pageNumber_; }
    bool Printing() const { return printing_; }

    // False when the job cannot start (the canvas then draws nothing).
    bool BeginDoc();
    void NewPage();
    void EndDoc();

    // Send the next jobs to a PDF file (empty: back to the chosen printer).
    void SetOutputFile(const QString& path);
    // 1200 dpi and the like; the default is 600.
    void SetResolution(int dpi);
    // The system's print dialog on this printer; true on OK.
    bool ExecuteDialog(QWidget* parent, int fromPage = 0, int toPage = 0);

    QPrinter* QtPrinter() { return printer_.get(); }
    // The job's painter, for components that draw themselves; null outside a job.
    QPainter* Painter() { return painter_.get(); }

private:
    void Refresh();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    TCanvas canvas_;
    int pageNumber_ = 0;
    bool printing_ = false;
};

// The program's one printer.
TPrinter& Printer();
