#pragma once

#include <QDialog>

// Sensor choice dialog.
class TForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
};
