/*
 * A dialog that lets the user pick graphic or text printing and returns the pick as its result
 * code. Each show first preselects a mode from the thickness widget that is on show, then lets the
 * base class show the window. The print button, or a left click released on the bare background
 * after a press there, goes through Button1Click. That call ends the dialog with GraphicMode,
 * TextMode, or Accepted if neither radio button is checked.
 */
#include "viewer/forms/printmodeform.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include "platform/qt/chartwidget.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/formsetup.h"
#include "viewer/forms/mainform.h"

TForm4::TForm4(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    SetUpForm(this, "Form4", "Form4");
    setFixedSize(159, 112);
    GroupBox1 = new QGroupBox(QString::fromUtf8("Режим печати"), this);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(8, 4, 143, 66);
    GrPrnBttn = new QRadioButton(GroupBox1);
    GrPrnBttn->setObjectName("GrPrnBttn");
    GrPrnBttn->setGeometry(10, 20, 20, 18);
    GrPrnBttn->setChecked(true);
    GrLb = new QLabel(QString::fromUtf8("Графический"), GroupBox1);
    GrLb->setObjectName("GrLb");
    GrLb->move(32, 21);
    TxtPrnBttn = new QRadioButton(GroupBox1);
    TxtPrnBttn->setObjectName("TxtPrnBttn");
    TxtPrnBttn->setGeometry(10, 42, 20, 18);
    TxtLb = new QLabel(QString::fromUtf8("Текстовый"), GroupBox1);
    TxtLb->setObjectName("TxtLb");
    TxtLb->move(32, 43);
    Button1 = new QPushButton(QString::fromUtf8("Напечатать"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(32, 78, 95, 26);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] {
        setResult(QDialog::Accepted);   // the button's own result, replaced by the mode
        Button1Click();
    });
}

void TForm4::FormShow()
{
    // The controls' own visibility, not that of the panel around them.
    if (MainForm && MainForm->AutoChrt && !MainForm->AutoChrt->isHidden())
        GrPrnBttn->setChecked(true);
    else if (MainForm && MainForm->SGTab && !MainForm->SGTab->isHidden())
        TxtPrnBttn->setChecked(true);
}

void TForm4::Button1Click()
{
    // Both radio buttons share the group box, so Qt keeps at most one of them checked.
    if (GrPrnBttn->isChecked())
        done(GraphicMode);
    else if (TxtPrnBttn->isChecked())
        done(TextMode);
    else
        done(QDialog::Accepted);
}

void TForm4::showEvent(QShowEvent* event)
{
    // The preselection runs before the base show, so the window appears with the right button
    // already checked.
    FormShow();
    QDialog::showEvent(event);
}

void TForm4::mousePressEvent(QMouseEvent* event)
{
    // Remembers only a left press that landed on no child widget.
    backgroundPress_ = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
    event->accept();
}

void TForm4::mouseReleaseEvent(QMouseEvent* event)
{
    // A left click on the dialog's background closes it with the chosen mode.
    const bool click = backgroundPress_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint()) && !childAt(event->position().toPoint());
    // Cleared on every release, so that a later release without its own background press is not
    // taken as a click.
    backgroundPress_ = false;
    event->accept();
    if (click)
        Button1Click();
}
