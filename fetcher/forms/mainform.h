// The main window of fetchfiles.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QWidget>

#include "fetcher/core/connection.h"

class TForm1 : public QWidget, public TInstrumentConnection, private FetcherView {
    Q_OBJECT
public:
    explicit TForm1(QWidget* owner = nullptr);

    void FormCreate();
    void ViewDirBtnClick();
    void GetFilesBtnClick();
    void Button1Click();

    QPushButton* Button1;
    QPushButton* ViewDirBtn;
    QPlainTextEdit* Memo1;
    QPushButton* GetFilesBtn;
    QGroupBox* typesBx;
    QLabel *HDLb, *HtLb, *ADLb, *ATLb;
    QCheckBox *HdChBx, *HTChBx, *ADChBx, *ATChBx;
    QProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;

protected:
    void closeEvent(QCloseEvent* event) override;   // FormClose

private:
    void SetStatus(const std::string& text) override;
    void ResetProgress() override;
    void SetProgress(int position) override;
    void SetMemo(const std::vector<std::string>& lines) override;
    bool Ticked(uint8_t deviceFileType) override;
    bool ChooseDirectory() override;
    void CloseWindow() override;
    void BeginWait() override;
    void EndWait() override;

    // A close asked for during a handler waits until the handler returns,
    // so the run's later boxes are still shown.
    void CloseIfAsked();
    bool closeAsked_ = false;
};

extern TForm1* Form1;
