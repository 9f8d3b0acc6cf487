#include "platform/qt/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>
#include <cstring>

namespace {
// Texts of a context that qtbase_ru has not at all; the words are those the
// catalogue gives the same texts under QFileDialog.
struct OwnText {
    const char* context;
    const char* source;
    const char* russian;
};
const OwnText OwnTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "Папка"},
    {"QAbstractFileIconProvider", "File Folder", "Папка с файлами"},
    {"QAbstractFileIconProvider", "Drive", "Диск"},
    {"QAbstractFileIconProvider", "File", "Файл"},
    {"QAbstractFileIconProvider", "Alias", "Псевдоним"},
    {"QAbstractFileIconProvider", "Unknown", "Неизвестный"},
};

class TOwnQtTexts : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char* /*disambiguation*/,
                      int /*n*/) const override
    {
        if (!context || !source)
            return QString();
        for (const OwnText& t : OwnTexts)
            if (std::strcmp(context, t.context) == 0 && std::strcmp(source, t.source) == 0)
                return QString::fromUtf8(t.russian);
        return QString();
    }
    bool isEmpty() const override { return false; }
};
}   // namespace

QTranslator* OwnQtTexts() { return new TOwnQtTexts; }

QTranslator* InstallQtTranslation(QCoreApplication* app, const QString& folder)
{
    auto* texts = new QTranslator(app);
    if (!texts->load("qtbase_ru", folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder)) {
        delete texts;
        return nullptr;
    }
    QTranslator* own = OwnQtTexts();
    own->setParent(app);
    own->setObjectName("OwnQtTexts");
    // Installed last, the catalogue is asked first; ours fills its gaps.
    QCoreApplication::installTranslator(own);
    QCoreApplication::installTranslator(texts);
    return texts;
}
