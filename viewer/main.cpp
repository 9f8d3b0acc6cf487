#include <QApplication>
#include <exception>

#include "platform/base/messages.h"
#include "platform/base/safefile.h"
#include "platform/qt/qtmessages.h"
#include "viewer/forms/appforms.h"

int main(int argc, char** argv)
{
    // Beyond a file-size limit any write, Qt's own too, fails instead of ending the program.
    IgnoreFileSizeSignal();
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
