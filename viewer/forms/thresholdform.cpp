/*
 * A dialog for entering the thickness threshold, prefilled with ThresholdThickness divided by ten.
 * A filter on the edit turns Return or Enter into Button1Click and drops keys whose text holds a
 * character that ThresholdCharAllowed refuses. Button1Click passes the text, the header's nominal
 * thickness and the address of ThresholdThickness to EnterThreshold. It ends the dialog with 2
 * only on acceptance; otherwise it shows a message and the dialog stays open.
 */
#include "viewer/forms/thresholdform.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/base/messages.h"
#include "platform/base/numberformat.h"
#include "viewer/core/thicknesstable.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/formsetup.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

TForm2::TForm2(QWidget* parent) : QDialog(parent)
{
    SetUpForm(this, "Form2", "Ввод порога толщины");
    setFixedSize(267, 68);
    PTolshEdt = new QLineEdit(this);
    PTolshEdt->setObjectName("PTolshEdt");
    PTolshEdt->setGeometry(16, 20, 97, 24);
    PTolshEdt->installEventFilter(this);
    Button1 = new QPushButton(QString::fromUtf8("Показать  таблицу"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(128, 18, 125, 28);
    // Not an auto-default button, so Enter in the edit reaches the filter installed above instead
    // of clicking the button.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TForm2::FormShow()
{
    // A stored 45 shows as 4.5.
    PTolshEdt->setText(QString::fromStdString(FormatFloat("##.0", ThresholdThickness * 0.1)));
    PTolshEdt->setFocus();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PTolshEdt && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Button1Click();
            return true;
        }
        // Characters only: digits, the separators; control keys pass.
        const QString text = key->text();
        // Keys without text, or with Ctrl held, skip the character check; a single refused
        // character swallows the whole key.
        if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier)) {
            for (char32_t c : text.toUcs4())
                if (!ThresholdCharAllowed(c))
                    return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::Button1Click()
{
    const std::string text = PTolshEdt->text().toStdString();
    switch (EnterThreshold(text, AutoThickHeader.Thickness, &ThresholdThickness)) {
    case ThresholdEntry::Accepted:
        done(2);
        break;
    case ThresholdEntry::NotBelowNominal:
        ShowMessage(Dorvres::_abthresh);
        break;
    case ThresholdEntry::NotANumber:
        ShowMessage("\"" + text + "\" - не число. Введите толщину в миллиметрах, например " +
                    FormatFloat("0.0", 4.5));
        break;
    }
}
