// Qt's own texts (standard buttons, the file and print dialogs) in Russian.
#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Loads qtbase_ru from Qt's translations folder (or `folder`) and installs
// it in the application, which owns it; null when it cannot be loaded. Beside
// it goes our own small translation of the standard texts that catalogue
// leaves in English (OwnQtTexts), only with it: a dialog speaks one language.
QTranslator* InstallQtTranslation(QCoreApplication* app, const QString& folder = QString());
// The texts of Qt's file dialogs that qtbase_ru (Qt 6.4) lacks: the type
// column's words of QAbstractFileIconProvider. Owned by the caller.
QTranslator* OwnQtTexts();
