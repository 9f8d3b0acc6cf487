// The user's number separators as Qt knows them, for the formatting that
// knows no Qt.
#pragma once

#include "platform/base/numberformat.h"

class QLocale;

NumberLocale NumberLocaleOf(const QLocale& locale);
// Hands the separators of QLocale::system() to the formatting. Qt reads the
// locale variables (LC_ALL, LC_NUMERIC, LANG) itself and carries its own
// locale data, so this holds also where the C library lacks that locale.
void UseSystemNumberLocale();
