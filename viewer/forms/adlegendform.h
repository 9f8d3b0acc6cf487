#pragma once

#include <QWidget>

// Flaw-kind legend of the flaw map.
class TADLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TADLegendForm(QWidget* parent = nullptr);

protected:
    // Closing it with its close box raises the legend button of the main window.
    void closeEvent(QCloseEvent* event) override;
};
