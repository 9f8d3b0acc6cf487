/*
 * Copies a QLocale's decimal point and group separator into a NumberLocale, keeping its defaults
 * where Qt gives an empty separator.
 */
#include "platform/qt/qtnumberlocale.h"

#include <QLocale>

NumberLocale NumberLocaleOf(const QLocale& locale)
{
    NumberLocale l;
    const QString point = locale.decimalPoint(), group = locale.groupSeparator();
    if (!point.isEmpty())
        l.decimalSeparator = point.toStdString();
    if (!group.isEmpty())
        l.thousandSeparator = group.toStdString();
    return l;
}

void UseSystemNumberLocale() { SetUserNumberLocale(NumberLocaleOf(QLocale::system())); }
