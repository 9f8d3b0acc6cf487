#include "platform/qt/filedialog.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>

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
    const int size = fm.horizontalAdvance(QString::fromUtf8("1 023,9 КиБ")) + pad;
    const int type = fm.horizontalAdvance(QString::fromUtf8("Текстовый документ")) + pad;
    const int date = fm.horizontalAdvance(QString::fromUtf8("00.00.0000 00:00")) + pad;
    // The view's width inside the dialog's margins and the places.
    const int view = width - places - 60;
    header->resizeSection(1, size);
    header->resizeSection(2, type);
    header->resizeSection(3, date);
    header->resizeSection(0, std::max(fm.horizontalAdvance(QString(24, 'x')), view - size - type - date));
}
