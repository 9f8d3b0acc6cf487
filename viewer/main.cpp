#include <QApplication>
#include <QMainWindow>

#include "platform/qt/qtmessages.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    QApplication::setApplicationName("View Dorvik files");
    QMainWindow window;
    window.setWindowTitle("View Dorvik files");
    window.showMaximized();
    return app.exec();
}
