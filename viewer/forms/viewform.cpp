#include "viewer/forms/viewform.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "platform/base/safefile.h"
#include "platform/qt/actionpictures.h"
#include "platform/qt/filedialog.h"
#include "viewer/core/preview.h"
#include "viewer/core/report.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }
}   // namespace

TViewForm::TViewForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    SetUpForm(this, "ViewForm", "Предварительный просмотр");
    resize(695, 466);
    move(235, 176);
    setMaximumHeight(473);

    ViewImage.push_back(ActionPicture(8));   // a disk
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setFixedHeight(25);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setMovable(false);
    layout->addWidget(ToolBar1);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolButton1->setObjectName("ToolButton1");
    ToolButton1->setIcon(QIcon(ViewImage[0]));
    ToolButton1->setToolTip(Q("Сохранить в файл"));
    ToolButton1->setAutoRaise(true);
    ToolBar1->addWidget(ToolButton1);
    connect(ToolButton1, &QToolButton::clicked, this, &TViewForm::ToolButton1Click);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    layout->addWidget(Panel1, 1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    panelLayout->addWidget(ScrollBox1);
    ViewEdit = new QTextEdit;
    ViewEdit->setObjectName("ViewEdit");
    ViewEdit->setFrameShape(QFrame::NoFrame);
    ViewEdit->setAcceptRichText(false);
    ViewEdit->setReadOnly(true);
    // Read-only, yet the caret moves and selects by keyboard too.
    ViewEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ViewEdit->setLineWrapMode(QTextEdit::NoWrap);
    ViewEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollBox1->setWidget(ViewEdit);   // its font is set by FormCreate

    FormCreate();
}

QFileDialog* TViewForm::SaveDlg()
{
    if (saveDlg_)
        return saveDlg_;
    saveDlg_ = new QFileDialog(this);
    saveDlg_->setObjectName("SaveDlg");
    saveDlg_->setAcceptMode(QFileDialog::AcceptSave);
    saveDlg_->setFileMode(QFileDialog::AnyFile);
    saveDlg_->setDefaultSuffix("txt");
    saveDlg_->setNameFilter(Q("Текстовый файл (*.txt)"));
    // The window asks itself, so that every way of choosing a name is asked.
    saveDlg_->setOption(QFileDialog::DontConfirmOverwrite, true);
    SetUpFileDialog(saveDlg_);
    return saveDlg_;
}

void TViewForm::FormCreate()
{
    ViewEdit->show();
    hide();
    QFont font("Courier New", 10, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    ViewEdit->setFont(font);
    // Tab stops every half inch of the rich-text control: six character cells
    // of its Courier New 10. Counted in this font's own cells, a text that ends
    // on a stop there ends on one here too, and its tab goes on to the next
    // stop (half an inch of screen pixels would leave it a sliver short).
    ViewEdit->setTabStopDistance(6 * QFontMetricsF(ViewEdit->font()).horizontalAdvance(QLatin1Char('0')));
}

void TViewForm::FormShow()
{
    activateWindow();
    ViewEdit->setFocus();
}

void TViewForm::FormClose()
{
    if (MainForm)
        MainForm->AView->setChecked(false);
}

std::vector<std::string> TViewForm::Lines() const
{
    std::vector<std::string> lines;
    const QString text = ViewEdit->toPlainText();
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split('\n'))
        lines.push_back(l.toStdString());
    return lines;
}

void TViewForm::ToolButton1Click()
{
    QString folder = QString::fromStdString(CurrentDirectory());
    for (;;) {
        QString name;
        if (RunSaveDialog) {
            name = RunSaveDialog(folder);
        } else {
            QFileDialog* dialog = SaveDlg();
            dialog->setDirectory(folder);
            if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
                name = dialog->selectedFiles().first();
        }
        if (name.isEmpty())
            break;
        const std::string path = name.toStdString();
        const QFileInfo info(name);
        if ((info.exists() || info.isSymLink()) &&
            MessageBox("Файл " + path + " уже существует.\nЗаменить его?", "Сохранить в файл",
                       MessageButtons::YesNo, MessageIcon::Question) != mrYes) {
            folder = info.absolutePath();   // back to the dialog for another name
            continue;
        }
        if (!WriteWholeFile(path, PreviewFileBytes(Lines()))) {
            // Nothing was written: the text stays on show for another try.
            MessageBox(CannotOpenText(path), "ERROR", MessageButtons::Ok);
            return;
        }
        break;
    }
    close();
}

void TViewForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TViewForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}
