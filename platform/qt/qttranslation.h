// Qt's own texts (standard buttons, the file and print dialogs) in Russian.
#pragma once

class QCoreApplication;
class QTranslator;

// Loads qtbase_ru from Qt's translations folder and installs it in the
// application, which owns it; null when the file is not there.
QTranslator* InstallQtTranslation(QCoreApplication* app);
