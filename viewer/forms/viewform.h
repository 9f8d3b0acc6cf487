#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QFrame;
class QScrollArea;
class QTextEdit;
class QToolBar;
class QToolButton;

// Preview window: the text of an automatic kind's print-out, read-only, and
// its saving to a text file.
class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);

    std::vector<QPixmap> ViewImage;   // 0 save
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QFrame* Panel1;
    QScrollArea* ScrollBox1;
    QTextEdit* ViewEdit;
    // The save dialog, built when it is first used.
    QFileDialog* SaveDlg();

    // Runs SaveDlg in `folder`; the name chosen, empty on cancel. Unset: SaveDlg itself.
    std::function<QString(const QString& folder)> RunSaveDialog;

    // The lines of ViewEdit's text.
    std::vector<std::string> Lines() const;

    void FormCreate();
    void FormShow();
    void FormClose();
    void ToolButton1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QFileDialog* saveDlg_ = nullptr;
};
