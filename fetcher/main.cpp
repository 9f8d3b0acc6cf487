#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "fetcher/forms/dirdialog.h"
#include "fetcher/forms/mainform.h"
#include "platform/base/safefile.h"
#include "platform/qt/qtmessages.h"
#include "platform/qt/qttranslation.h"

int main(int argc, char** argv)
{
    // Beyond a file-size limit any write, Qt's own too, fails instead of ending the program.
    IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    InstallQtMessageHandler();
    // The standard buttons and dialogs speak the program's language.
    InstallQtTranslation(&app);
    Form1 = new TForm1;
    ShowDirForm = new TShowDirForm(Form1);
    Form1->show();
    try {
        app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QString(), QString::fromUtf8(e.what()));
    }
    delete Form1;   // and the dialog it owns
    ShowDirForm = nullptr;
    Form1 = nullptr;
    return 0;
}
