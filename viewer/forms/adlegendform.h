#pragma once

#include <QWidget>

class QFrame;
class QLabel;

// Flaw-kind legend of the flaw map: six colour squares with their names.
class TADLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TADLegendForm(QWidget* parent = nullptr);

    QFrame *Shape1, *Shape2, *Shape3, *Shape4, *Shape5, *Shape6;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;

    // The squares take the flaw-kind colours of the moment.
    void FormShow();
    // Raises the legend button of the main window.
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing it with its close box hides it.
    void closeEvent(QCloseEvent* event) override;
};
