#include <QApplication>
#include <exception>

#include "platform/base/messages.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttranslation.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/mainform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    // The standard buttons and dialogs speak the program's language.
    InstallQtTranslation(&app);
    int result = 0;
    try {
        SetApplicationTitle("View Dorvik files");
        QApplication::setApplicationName("View Dorvik files");
        CreateForms();
        MainForm->showMaximized();
        result = app.exec();
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
    DestroyForms();
    return result;
}
