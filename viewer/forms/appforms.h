// The seven forms of the viewer, created at start-up in this order.
#pragma once

class QApplication;
class TMainForm;
class TLegendForm;
class TADLegendForm;
class TForm2;
class TViewForm;
class TForm1;
class TForm4;

extern TMainForm* MainForm;
extern TLegendForm* LegendForm;
extern TADLegendForm* ADLegendForm;
extern TForm2* Form2;
extern TViewForm* ViewForm;
extern TForm1* Form1;
extern TForm4* Form4;

// Creates the forms into their variables: the main window first (its creation
// loads the settings), then the others, all hidden.
void CreateForms();
// Destroys them in the reverse order and clears the variables.
void DestroyForms();

// The start of the program up to the main window on screen: Qt's own texts in
// Russian, the user's number separators, the titles, the forms, the main
// window shown maximised.
void StartUp(QApplication* app);
