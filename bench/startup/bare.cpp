// The baseline: a bare QMainWindow shown as viewdorv shows its main window.
#include <QApplication>
#include <QMainWindow>

#include "firstexpose.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.showMaximized();
    FirstExpose watch(&window);
    return app.exec();
}
