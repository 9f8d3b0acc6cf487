#pragma once

#include <QDialog>

// Threshold dialog of the thickness table.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
};
