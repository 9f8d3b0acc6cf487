// The 35 pictures of the main window's actions (16 x 16), drawn here. An odd
// picture is the greyed form of the one before it: 26 a magnifier with a
// plus and 27 the same greyed, 24 one with a minus and 25 greyed.
#pragma once

#include <QPixmap>
#include <vector>

constexpr int ActionPictureCount = 35;
constexpr int ActionPictureSize = 16;

const std::vector<QPixmap>& ActionPictures();
QPixmap ActionPicture(int index);   // an empty pixmap outside 0..34

// The flaw map's image list (23 x 22): 0 open file, 1 vertical zoom out,
// 2 vertical zoom in, 3 zoom out greyed, 4 zoom in greyed.
constexpr int MapZoomPictureCount = 5;
QPixmap MapZoomPicture(int index);   // an empty pixmap outside 0..4
