#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

// 1 = sensor i + 1 chosen; kept until the next choice.
extern int16_t SensorMask[4];

// Sensor choice dialog; ends with 1 on OKBttn.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    QCheckBox *Dat1ChB, *Dat2ChB, *Dat3ChB, *Dat4ChB;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QPushButton* OKBttn;

    void FormShow();
    void OKBttnClick();

protected:
    void showEvent(QShowEvent* event) override;
};
