// Qt's own file dialog, set up to be read: about 800 x 500, with room in the
// detail view for the size, type and date columns and for the places beside.
#pragma once

class QFileDialog;

void SetReadableSize(QFileDialog* dialog);
