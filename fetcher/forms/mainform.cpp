/*
 * Builds the fixed-size main window, which acts as both the instrument connection and its view.
 * The connect and download buttons call ConnectClick and DownloadClick with the form in both
 * roles. The view methods put status text, progress, log lines and the wait cursor on the form's
 * widgets. A close asked for during a handler only sets a flag, acted on once the handler returns,
 * and closing the window ends the session first.
 */
#include "fetcher/forms/mainform.h"

#include <QApplication>
#include <QCloseEvent>

#include "fetcher/forms/dirdialog.h"
#include "platform/base/messages.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* owner) : QWidget(owner)
{
    setWindowTitle("Формирование файлов");
    setFixedSize(479, 377);

    typesBx = new QGroupBox("Типы файлов", this);
    typesBx->setObjectName("typesBx");
    typesBx->setGeometry(8, 4, 286, 136);
    // The four rows are made in the same order as the box array in Ticked, which maps a kind to
    // its box by position.
    const char* labels[] = {"Ручной дефектоскоп", "Ручной толщиномер", "Автоматический дефектоскоп",
                            "Автоматический толщиномер"};
    const char* labelNames[] = {"HDLb", "HtLb", "ADLb", "ATLb"};
    const char* boxNames[] = {"HdChBx", "HTChBx", "ADChBx", "ATChBx"};
    QLabel** labelFields[] = {&HDLb, &HtLb, &ADLb, &ATLb};
    QCheckBox** boxFields[] = {&HdChBx, &HTChBx, &ADChBx, &ATChBx};
    for (int i = 0; i < 4; ++i) {
        QLabel* l = new QLabel(labels[i], typesBx);
        l->setObjectName(labelNames[i]);
        l->setGeometry(14, 26 + i * 27, 220, 20);
        QCheckBox* c = new QCheckBox(typesBx);
        c->setObjectName(boxNames[i]);
        c->setGeometry(250, 27 + i * 27, 17, 17);
        *labelFields[i] = l;
        *boxFields[i] = c;
    }

    QFont buttonFont("Arial");
    buttonFont.setPixelSize(15);
    auto button = [&](const char* text, const char* name, int y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setFont(buttonFont);
        b->setGeometry(305, y, 164, 25);
        return b;
    };
    ViewDirBtn = button("Установить связь", "ViewDirBtn", 14);
    GetFilesBtn = button("Загрузить файлы", "GetFilesBtn", 48);
    Button1 = button("Выход", "Button1", 82);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(8, 148, 463, 172);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // The progress bar sits directly above the 22-pixel status bar at the window's bottom edge.
    ProgressBar1->setGeometry(0, 377 - 22 - 18, 479, 18);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setGeometry(0, 377 - 22, 479, 22);
    StatusBar1->setSizeGripEnabled(false);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ViewDirBtn, &QPushButton::clicked, this, &TForm1::ViewDirBtnClick);
    connect(GetFilesBtn, &QPushButton::clicked, this, &TForm1::GetFilesBtnClick);
    FormCreate();
}

void TForm1::FormCreate()
{
    ErrorCount = 0;
    AllFiles = 0;
}

void TForm1::ViewDirBtnClick()
{
    ConnectClick(*this, *this);
    CloseIfAsked();
}

void TForm1::GetFilesBtnClick()
{
    DownloadClick(*this, *this);
    CloseIfAsked();
}

void TForm1::CloseIfAsked()
{
    // The flag is cleared before closing so that a later handler does not close again.
    if (closeAsked_) {
        closeAsked_ = false;
        close();
    }
}

void TForm1::Button1Click() { close(); }

void TForm1::closeEvent(QCloseEvent* event)
{
    FinishSession();
    QWidget::closeEvent(event);
}

void TForm1::SetStatus(const std::string& text)
{
    if (text.empty())
        StatusBar1->clearMessage();
    else
        StatusBar1->showMessage(QString::fromStdString(text));
    // Repainting at once shows the text without waiting for the event loop to run.
    StatusBar1->repaint();
}

void TForm1::ResetProgress()
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
}

void TForm1::SetProgress(int position)
{
    ProgressBar1->setValue(position);
    ProgressBar1->repaint();
}

void TForm1::SetMemo(const std::vector<std::string>& lines)
{
    Memo1->clear();
    for (const std::string& l : lines)
        Memo1->appendPlainText(QString::fromStdString(l));
}

bool TForm1::Ticked(uint8_t kind)
{
    // The boxes stand in the order of FileKinds.
    const QCheckBox* boxes[] = {HdChBx, HTChBx, ADChBx, ATChBx};
    const FileKind* k = FindFileKind(kind);
    // A kind that FindFileKind does not know counts as not ticked, and for a known kind its offset
    // in FileKinds picks the box.
    return k && boxes[k - FileKinds]->isChecked();
}

// False when the dialog does not exist or is closed without choosing a folder.
bool TForm1::ChooseDirectory() { return ShowDirForm && ShowDirForm->exec() == mrYes; }

void TForm1::CloseWindow() { closeAsked_ = true; }

void TForm1::BeginWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }

void TForm1::EndWait() { QApplication::restoreOverrideCursor(); }
