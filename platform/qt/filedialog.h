// Qt's own file dialog, set up to be read: about 800 x 500, with room in the
// detail view for the size, type and date columns and for the places beside,
// the sizes of files in Russian units, and the name completion's pop-up
// closed with the dialog, however the dialog ends.
#pragma once

#include <QtGlobal>

class QFileDialog;
class QString;

void SetUpFileDialog(QFileDialog* dialog);
// A file's size as the size column shows it: "204 байты", "52,27 кБ".
QString FileSizeText(qint64 bytes);
