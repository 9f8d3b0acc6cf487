#pragma once

#include <QWidget>

// Preview window.
class TViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TViewForm(QWidget* parent = nullptr);
};
