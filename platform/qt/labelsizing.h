// Labels placed by hand (outside any layout) take the size of their text.
// Measuring a text loads its font, so the labels of a holder that starts
// hidden are sized when the holder is first shown.
#pragma once

class QWidget;

// Every label inside `holder` is fitted to its text at the holder's first
// show (before it is painted). A label fitted earlier is fitted again then,
// to the same size.
void SizeLabelsWhenShown(QWidget* holder);
