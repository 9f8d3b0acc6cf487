#include "viewer/forms/appforms.h"

#include <QApplication>

#include "platform/base/messages.h"
#include "platform/qt/printer.h"
#include "platform/qt/qtnumberlocale.h"
#include "platform/qt/qttranslation.h"

#include "viewer/core/report.h"
#include "viewer/forms/mainform.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/printmodeform.h"
#include "viewer/forms/sensorform.h"
#include "viewer/forms/thresholdform.h"
#include "viewer/forms/viewform.h"

TMainForm* MainForm = nullptr;
TLegendForm* LegendForm = nullptr;
TADLegendForm* ADLegendForm = nullptr;
TForm2* Form2 = nullptr;
TViewForm* ViewForm = nullptr;
TForm1* Form1 = nullptr;
TForm4* Form4 = nullptr;

void CreateForms()
{
    // A print-out file that cannot be written is named as a report file is.
    SetPrintFileFailureText(CannotOpenText);
    MainForm = new TMainForm;
    // Owned by the main window, as top-level windows of their own.
    LegendForm = new TLegendForm(MainForm);
    ADLegendForm = new TADLegendForm(MainForm);
    Form2 = new TForm2(MainForm);
    ViewForm = new TViewForm(MainForm);
    Form1 = new TForm1(MainForm);
    Form4 = new TForm4(MainForm);
}

void DestroyForms()
{
    delete MainForm;   // and the forms it owns
    MainForm = nullptr;
    LegendForm = nullptr;
    ADLegendForm = nullptr;
    Form2 = nullptr;
    ViewForm = nullptr;
    Form1 = nullptr;
    Form4 = nullptr;
}

void StartUp(QApplication* app)
{
    // The standard buttons and dialogs speak the program's language.
    InstallQtTranslation(app);
    UseSystemNumberLocale();
    SetApplicationTitle("View Dorvik files");
    QApplication::setApplicationName("View Dorvik files");
    CreateForms();
    MainForm->showMaximized();
}
