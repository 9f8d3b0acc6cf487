#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Threshold dialog of the thickness table. Ends with 2 when the threshold
// table is to be shown (also by the close box).
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    QLineEdit* PTolshEdt;
    QPushButton* Button1;

    void FormShow();
    void Button1Click();
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
