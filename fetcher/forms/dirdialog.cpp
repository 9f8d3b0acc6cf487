/*
 * Builds the folder picker shown before a download: a combo box of places to start from, and a
 * list of the path from the root to the open folder followed by its subfolders. Opening a list
 * item rebuilds the list through SetDirectory. SetDirectory emits DirectoryChanged, so the combo
 * box selects the longest place containing that folder, and picking a place reopens the list
 * there. Choosing stores the open folder in SaveDir and ends the dialog with mrYes.
 */
#include "fetcher/forms/dirdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"

TShowDirForm* ShowDirForm = nullptr;

namespace {
// Each item keeps its full path under this role, since the shown text holds only indentation and
// the last name.
constexpr int PathRole = Qt::UserRole;

// Subfolders of the folders where media get mounted.
void AddMounts(QStringList& list, const QString& base)
{
    const QDir dir(base);
    if (!dir.exists())
        return;
    for (const QString& n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        list << dir.filePath(n);
}
}   // namespace

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent)
{
    // Long names are scrolled to, not cut.
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::Open);
}

QString TDirectoryListBox::PathOf(const QListWidgetItem* item) { return item ? item->data(PathRole).toString() : QString(); }

void TDirectoryListBox::Open(QListWidgetItem* item)
{
    // The list is rebuilt after the signal that carries the item returns.
    const QString path = PathOf(item);
    // Rebuilding at once would clear the list and delete the item while its own signal is still
    // being delivered.
    if (!path.isEmpty() && path != directory_)
        QTimer::singleShot(0, this, [this, path] { SetDirectory(path); });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Open(currentItem());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::keyboardSearch(const QString& search)
{
    if (search.isEmpty())
        return;
    // Letters typed within the platform's keyboard input interval extend the search, and after a
    // longer pause the typed text starts over.
    if (!sinceTyped_.isValid() || sinceTyped_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    sinceTyped_.start();
    // The same letter again steps to the next folder that begins with it.
    const bool repeat = typed_.size() == 1 && search == typed_;
    if (!repeat)
        typed_ += search;
    const int n = count();
    // The search starts at the current row (row 0 when none) and wraps around the list. A repeated
    // single letter starts one row further, so typing d twice moves from the first folder
    // beginning with d to the next one.
    const int from = std::max(0, currentRow()) + (repeat ? 1 : 0);
    for (int k = 0; k < n; ++k) {
        QListWidgetItem* it = item((from + k) % n);
        // Item text is trimmed because SetDirectory indents it with leading spaces.
        if (it->text().trimmed().startsWith(typed_, Qt::CaseInsensitive)) {
            setCurrentItem(it);
            scrollToItem(it);
            return;
        }
    }
}

void TDirectoryListBox::SetDirectory(const QString& path)
{
    QFileInfo info(path);
    if (!info.isDir())
        return;
    // The canonical path gives one spelling of the folder for the path steps below and for the
    // comparison in Open.
    directory_ = info.canonicalFilePath();
    typed_.clear();
    clear();
    // The path from the root down, each step indented a little more.
    QStringList steps = directory_.split('/', Qt::SkipEmptyParts);
    QString at = "/";
    int depth = 0;
    auto add = [&](const QString& text, const QString& full, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, ' ') + text, this);
        item->setData(PathRole, full);
        item->setToolTip(full);
        return item;
    };
    QListWidgetItem* current = add("/", "/", depth);
    for (const QString& s : steps) {
        // For /home/user the steps give /home, then /home/user, and the last item made stays as
        // the current one that is shown in bold.
        at = at == "/" ? "/" + s : at + "/" + s;
        current = add(s, at, ++depth);
    }
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    const QDir dir(directory_);
    // Subfolders sit one level deeper than the open folder, sorted ignoring case.
    for (const QString& n : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        add(n, dir.filePath(n), depth + 1);
    setCurrentItem(current);
    emit DirectoryChanged(directory_);
}

TShowDirForm::TShowDirForm(QWidget* owner) : QDialog(owner)
{
    setWindowTitle("Выбор директории");
    setFixedSize(220, 324);
    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setGeometry(8, 8, 204, 24);
    DirectoryListBox1 = new TDirectoryListBox(this);
    DirectoryListBox1->setObjectName("DirectoryListBox1");
    DirectoryListBox1->setGeometry(8, 38, 204, 240);
    ShowDirBtn = new QPushButton("Выбрать", this);
    ShowDirBtn->setObjectName("ShowDirBtn");
    ShowDirBtn->setGeometry(60, 288, 100, 27);
    // No default button: Enter chooses only on the button itself.
    ShowDirBtn->setAutoDefault(false);

    for (const QString& d : Drives())
        DriveComboBox1->addItem(d, d);

    // The drive box shows the place the open folder lies in.
    connect(DirectoryListBox1, &TDirectoryListBox::DirectoryChanged, this, [this](const QString& path) {
        int best = 0, bestLength = 0;
        for (int i = 0; i < DriveComboBox1->count(); ++i) {
            const QString d = DriveComboBox1->itemData(i).toString();
            // A place matches the folder itself or a folder under it with a slash after the place,
            // so /mnt/usb does not match /mnt/usb2. With / and /home/user both matching
            // /home/user/data, the longer /home/user wins, and with no match the first entry
            // stays.
            if ((path == d || path.startsWith(d.endsWith('/') ? d : d + '/')) && d.size() > bestLength) {
                best = i;
                bestLength = int(d.size());
            }
        }
        DriveComboBox1->setCurrentIndex(best);
    });
    connect(DriveComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            [this](int) { DriveComboBox1Change(); });
    connect(ShowDirBtn, &QPushButton::clicked, this, &TShowDirForm::ShowDirBtnClick);
}

QStringList TShowDirForm::Drives()
{
    QStringList list {"/"};
    const QString home = QDir::homePath();
    if (home != "/")
        list << home;
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty()) {
        AddMounts(list, "/media/" + user);
        AddMounts(list, "/run/media/" + user);
    }
    AddMounts(list, "/mnt");
    // A home folder that is also a mount folder would otherwise appear twice.
    list.removeDuplicates();
    return list;
}

void TShowDirForm::DriveComboBox1Change() { DirectoryListBox1->SetDirectory(DriveComboBox1->currentData().toString()); }

void TShowDirForm::showEvent(QShowEvent* event)
{
    const QString chosen = QFile::decodeName(SaveDir.c_str());
    // A SaveDir that no longer names a folder is passed over just like an empty one.
    if (SaveDir.empty() || !QFileInfo(chosen).isDir())
        DirectoryListBox1->SetDirectory(QDir::currentPath());
    else
        DirectoryListBox1->SetDirectory(chosen);
    DirectoryListBox1->setFocus();
    QDialog::showEvent(event);
}

void TShowDirForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (focusWidget() == ShowDirBtn)
            ShowDirBtn->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TShowDirForm::ShowDirBtnClick()
{
    // The path is turned back into the file system's byte encoding, the reverse of decodeName in
    // showEvent.
    SaveDir = QFile::encodeName(DirectoryListBox1->Directory()).toStdString();
    done(mrYes);
}
