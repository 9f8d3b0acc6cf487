#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Print mode dialog of the automatic kinds. Its result is the mode: 2 graphic
// (the thickness gauge's chart page), 3 text (its tables); closing it
// without the button gives Rejected, which prints nothing.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    static constexpr int GraphicMode = 2;
    static constexpr int TextMode = 3;

    explicit TForm4(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QRadioButton *GrPrnBttn, *TxtPrnBttn;
    QLabel *GrLb, *TxtLb;
    QPushButton* Button1;

    // Preselects the mode from the thickness view.
    void FormShow();
    // The selected mode becomes the result.
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool backgroundPress_ = false;   // a left button went down on the background
};
