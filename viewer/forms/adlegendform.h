#pragma once

#include <QWidget>

// Flaw-kind legend of the flaw map.
class TADLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TADLegendForm(QWidget* parent = nullptr);
};
