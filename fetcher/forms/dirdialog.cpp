#include "fetcher/forms/dirdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include "fetcher/core/resultwriters.h"
#include "platform/base/messages.h"

TShowDirForm* ShowDirForm = nullptr;

namespace {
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
    connect(this, &QListWidget::itemActivated, this, &TDirectoryListBox::Open);
}

QString TDirectoryListBox::PathOf(const QListWidgetItem* item) { return item ? item->data(PathRole).toString() : QString(); }

void TDirectoryListBox::Open(QListWidgetItem* item)
{
    // The list is rebuilt after the signal that carries the item returns.
    const QString path = PathOf(item);
    if (!path.isEmpty() && path != directory_)
        QTimer::singleShot(0, this, [this, path] { SetDirectory(path); });
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QString path = PathOf(currentItem());
        if (!path.isEmpty() && path != directory_) {
            Open(currentItem());
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

void TDirectoryListBox::SetDirectory(const QString& path)
{
    QFileInfo info(path);
    if (!info.isDir())
        return;
    directory_ = info.canonicalFilePath();
    clear();
    // The path from the root down, each step indented a little more.
    QStringList steps = directory_.split('/', Qt::SkipEmptyParts);
    QString at = "/";
    int depth = 0;
    auto add = [&](const QString& text, const QString& full, int level) {
        auto* item = new QListWidgetItem(QString(level * 2, ' ') + text, this);
        item->setData(PathRole, full);
        return item;
    };
    QListWidgetItem* current = add("/", "/", depth);
    for (const QString& s : steps) {
        at = at == "/" ? "/" + s : at + "/" + s;
        current = add(s, at, ++depth);
    }
    QFont bold = current->font();
    bold.setBold(true);
    current->setFont(bold);
    const QDir dir(directory_);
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
    ShowDirBtn->setDefault(true);

    for (const QString& d : Drives())
        DriveComboBox1->addItem(d, d);
    const int home = DriveComboBox1->findData(QDir::homePath());
    DriveComboBox1->setCurrentIndex(home >= 0 ? home : 0);
    DirectoryListBox1->SetDirectory(DriveComboBox1->currentData().toString());

    // The drive box shows the place the open folder lies in.
    connect(DirectoryListBox1, &TDirectoryListBox::DirectoryChanged, this, [this](const QString& path) {
        int best = 0, bestLength = 0;
        for (int i = 0; i < DriveComboBox1->count(); ++i) {
            const QString d = DriveComboBox1->itemData(i).toString();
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
    list.removeDuplicates();
    return list;
}

void TShowDirForm::DriveComboBox1Change() { DirectoryListBox1->SetDirectory(DriveComboBox1->currentData().toString()); }

void TShowDirForm::ShowDirBtnClick()
{
    SaveDir = DirectoryListBox1->Directory().toStdString();
    done(mrYes);
}
