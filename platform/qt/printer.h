// The printer object of the printing code: a canvas in printer pixels, the
// page size, the page number, the job state and the print dialog. A PDF file
// is a printer like any other. The canvas keeps its font between jobs and
// measures text when no job runs.
#pragma once

#include <QString>
#include <memory>
#include <string>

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

    // False when the job cannot start (the canvas then draws nothing); a job
    // into a file that cannot be opened says so in an error box.
    bool BeginDoc();
    void NewPage();
    // Ends the job. A job into a file is then checked: written whole, the
    // file ends as a PDF ends. Otherwise an error box names the file, a cut
    // regular file is removed, and the result is false.
    bool EndDoc();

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
    // The output file of the jobs; empty for a printer.
    QString OutputFile() const;
    bool FinishJob();
    void RenewPrinter();

    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
    TCanvas canvas_;
    int pageNumber_ = 0;
    bool printing_ = false;
};

// The program's one printer.
TPrinter& Printer();

// The text of the error box for an output file that could not be written
// (the program's own words); by default the file's name alone. The box has
// the caption "ERROR" and an OK button.
void SetPrintFileFailureText(std::string (*text)(const std::string& path));

// A PDF file written to its end: it starts as a PDF, its last bytes hold
// "%%EOF" and the cross-reference offset before them points into the file
// at its table.
bool PdfFileWhole(const QString& path);
