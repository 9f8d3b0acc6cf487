// The folder dialog of a download run.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QString>

// A folder list in the manner of a directory list box: the path from the
// root down to the open folder, then its subfolders; a double click (or
// Enter) opens a folder.
class TDirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);
    QString Directory() const { return directory_; }
    void SetDirectory(const QString& path);
    // The folder an item stands for.
    static QString PathOf(const QListWidgetItem* item);

signals:
    void DirectoryChanged(const QString& path);

protected:
    // Enter on another folder opens it and goes no further, so that it does
    // not also press the dialog's default button.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Open(QListWidgetItem* item);
    QString directory_;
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
};

extern TShowDirForm* ShowDirForm;
