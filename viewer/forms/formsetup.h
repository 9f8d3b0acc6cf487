// Name and caption of a form.
#pragma once

#include <QWidget>

inline void SetUpForm(QWidget* w, const char* name, const char* caption)
{
    w->setObjectName(name);
    w->setWindowTitle(QString::fromUtf8(caption));
}
