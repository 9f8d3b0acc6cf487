// The preview command and the preview text of the automatic kinds.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "viewer/core/preview.h"
#include "viewer/core/viewadef.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/viewform.h"
#include "viewer/reader/resultreader.h"

namespace {
std::string S(const QString& s) { return s.toStdString(); }

// Columns 0 to 4 of what SGTab shows: its header row, then every row.
std::vector<PreviewTableRow> TableCells(const TStringGrid* table)
{
    const TGridCells* cells = table->Cells();
    std::vector<PreviewTableRow> rows(cells ? size_t(std::max(1, cells->RowCount())) : 1);
    if (!cells)
        return rows;
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < PreviewTableColumns; ++c)
            rows[r][size_t(c)] = cells->Cell(int(r), c);
    return rows;
}
}   // namespace

void TMainForm::AViewExecute()
{
    // The check button follows the window, whatever the action's own toggle did.
    AView->setChecked(ViewForm && ViewForm->isVisible());
    if ((IsAutoThick || IsAutoFlaw) && ViewForm) {
        if (ViewForm->isHidden()) {
            if (FillPreview(ViewForm->ViewEdit))
                ViewForm->show();
        } else {
            ViewForm->hide();
        }
    }
    AView->setChecked(ViewForm && ViewForm->isVisible());
}

bool TMainForm::FillPreview(QTextEdit* edit)
{
    const StoredReport stored(*this);
    if (!stored.Go())
        return false;
    BuildReportHeader();
    // The text in one piece; what it was made of is gone before it is set, so
    // that the document's blocks take the memory it held.
    const QString text = [this] {
        PreviewInput in;
        in.fileName = shownFile_;
        in.reportLines = ReportLines;
        in.autoThick = IsAutoThick;
        if (IsAutoThick)
            in.table = TableCells(SGTab);
        else
            ADefView.ListText(in.listing);
        const ReportFields fields = ReportFieldsOfForm();
        in.conclusion = fields.zakl;
        in.length = IsAutoThick ? AutoThickHeader.Length : AutoFlawHeader.Length;
        in.inspectorCaption = S(DefLb->text());
        in.inspector = fields.def;
        std::string all;
        for (const std::string& line : ComposePreviewLines(in)) {
            all += line;
            all += '\n';
        }
        if (!all.empty())
            all.pop_back();
        return QString::fromStdString(all);
    }();
    // One replacement of the whole text: it clears the old one and the modified flag.
    edit->setPlainText(text);
    edit->document()->setModified(false);
    edit->moveCursor(QTextCursor::Start);
    return true;
}
