// The folder dialog of a download run.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QString>

// A folder list in the manner of a directory list box: the path from the
// root down to the open folder, then its subfolders; a double click (or
// Enter) opens a folder. Typing selects the folder whose name begins with
// the letters typed.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    QString Directory() const { return directory_; }
    void SetDirectory(const QString& path);
    // The folder an item stands for.
    static QString PathOf(const QListWidgetItem* item);
    void keyboardSearch(const QString& search) override;

signals:
    void DirectoryChanged(const QString& path);

protected:
    // Enter opens the current folder and goes no further: it never chooses.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(QListWidgetItem* item);
    QString directory_;
    QString typed_;
    QElapsedTimer sinceTyped_;
};

class TShowDirForm : public QDialog {
    Q_OBJECT
public:
    explicit TShowDirForm(QWidget* owner = nullptr);

    // Places a user picks from: the root, the home folder, mounted media.
    static QStringList Drives();

    void DriveComboBox1Change();
    void ShowDirBtnClick();

    QComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    QPushButton* ShowDirBtn;

protected:
    // Opens in the folder chosen last, else in the current folder.
    void showEvent(QShowEvent* event) override;
    // Only "Выбрать" itself chooses: Enter elsewhere in the dialog does not.
    void keyPressEvent(QKeyEvent* event) override;
};

extern TShowDirForm* ShowDirForm;
