#pragma once

#include <QWidget>

// Palette legend of the thickness view.
class TLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TLegendForm(QWidget* parent = nullptr);

protected:
    // Closing it with its close box raises the legend button of the main window.
    void closeEvent(QCloseEvent* event) override;
};
