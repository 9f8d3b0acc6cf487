#include <QApplication>
#include <exception>

#include "platform/base/messages.h"
#include "platform/qt/qtmessages.h"
#include "viewer/forms/appforms.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    int result = 0;
    try {
        StartUp(&app);
        result = app.exec();
    } catch (const std::exception& e) {
        ShowMessage(e.what());
    }
    DestroyForms();
    return result;
}
