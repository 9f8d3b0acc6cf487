#include <QApplication>
#include <QMainWindow>

#include "platform/qt/qtmessages.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    QMainWindow window;
    window.show();
    return app.exec();
}
