#include "platform/qt/filedialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

namespace {
const int SizeColumn = 1;   // of QFileSystemModel

// The file system model as the dialog shows it, with the sizes of files in
// Russian units ("кБ", "МБ"): Qt gives the international ones ("KiB") in
// every language.
class TRussianSizes : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == SizeColumn && role == Qt::DisplayRole)
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QModelIndex source = mapToSource(index);
                if (source.isValid() && !files->isDir(source))
                    return FileSizeText(files->size(source));
            }
        return QIdentityProxyModel::data(index, role);
    }
};

void SetReadableSize(QFileDialog* dialog)
{
    const int width = 800, height = 500;
    dialog->resize(width, height);
    const QFontMetrics fm(dialog->font());
    const int places = fm.horizontalAdvance(QString::fromUtf8("Компьютер")) + 48;
    if (auto* splitter = dialog->findChild<QSplitter*>("splitter"))
        splitter->setSizes({places, width - places});
    auto* tree = dialog->findChild<QTreeView*>("treeView");
    if (!tree)
        return;
    QHeaderView* header = tree->header();
    const int pad = 24;
    const int size = fm.horizontalAdvance(QString::fromUtf8("1 023,99 МБ")) + pad;
    const int type = fm.horizontalAdvance(QString::fromUtf8("Текстовый документ")) + pad;
    const int date = fm.horizontalAdvance(QString::fromUtf8("00.00.0000 00:00")) + pad;
    // The view's width inside the dialog's margins and the places.
    const int view = width - places - 60;
    header->resizeSection(1, size);
    header->resizeSection(2, type);
    header->resizeSection(3, date);
    header->resizeSection(0, std::max(fm.horizontalAdvance(QString(24, 'x')), view - size - type - date));
}
}   // namespace

QString FileSizeText(qint64 bytes)
{
    // Asked for every size cell painted: the locale is made once.
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

void SetUpFileDialog(QFileDialog* dialog)
{
    // Before the columns are sized: the views take the new model.
    dialog->setProxyModel(new TRussianSizes(dialog));
    SetReadableSize(dialog);
    // A pop-up of the name completion still open would stay on screen over
    // the window and take its next click.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
            if (QCompleter* completer = edit->completer())
                if (QAbstractItemView* popup = completer->popup())
                    popup->hide();
    });
}
