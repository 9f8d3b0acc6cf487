// The preview command and the preview text of the automatic kinds.
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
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

// Columns 0 to 4 of SGTab: its header, then every row.
std::vector<PreviewTableRow> TableCells(const QTableWidget* table)
{
    std::vector<PreviewTableRow> rows(1 + size_t(table->rowCount()));
    for (int c = 0; c < PreviewTableColumns; ++c) {
        if (const QTableWidgetItem* h = table->horizontalHeaderItem(c))
            rows[0][size_t(c)] = S(h->text());
        for (int r = 0; r < table->rowCount(); ++r)
            if (const QTableWidgetItem* item = table->item(r, c))
                rows[size_t(r) + 1][size_t(c)] = S(item->text());
    }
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

    QString text;
    for (const std::string& line : ComposePreviewLines(in))
        text += QString::fromStdString(line) + '\n';
    text.chop(1);
    edit->clear();
    edit->setPlainText(text);
    edit->document()->setModified(false);
    edit->moveCursor(QTextCursor::Start);
    return true;
}
