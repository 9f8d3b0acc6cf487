#pragma once

#include <QWidget>

// Palette legend of the thickness view.
class TLegendForm : public QWidget {
    Q_OBJECT
public:
    explicit TLegendForm(QWidget* parent = nullptr);
};
