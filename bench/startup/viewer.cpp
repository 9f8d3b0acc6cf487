// viewdorv's start as its main does it, ending at the first expose.
#include <QApplication>

#include "firstexpose.h"
#include "platform/qt/qtmessages.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/mainform.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    StartUp(&app);
    FirstExpose watch(MainForm);
    return app.exec();
}
