/*
 * Draws the main window's action pictures and the flaw map's zoom pictures with QPainter, each
 * into a transparent image. Draw paints one picture per even index, and an odd index becomes the
 * greyed form of the picture just before it. ActionPicture keeps a cache with one slot per index
 * and paints a slot the first time it is asked for; ActionPictures fills every slot first.
 * MapZoomPicture builds its five larger pictures together on its first call.
 */
#include "platform/qt/actionpictures.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor Ink(40, 40, 40);
const QColor Paper(255, 255, 250);

// With a one-pixel pen, drawRect covers w + 1 pixels across, so w - 1 makes the sheet exactly w by
// h. With the defaults it spans x 3..12 and y 1..14.
void Sheet(QPainter& p, int x = 3, int y = 1, int w = 10, int h = 14)
{
    p.setPen(Ink);
    p.setBrush(Paper);
    p.drawRect(x, y, w - 1, h - 1);
}

// The lens spans pixels 1..10 and the thick round-capped handle runs to the lower right corner.
// Any sign other than '+' leaves only the horizontal bar, which is a minus.
void Magnifier(QPainter& p, char sign)
{
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(1, 1, 9, 9);
    p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(10, 10, 14, 14);
    p.setPen(QPen(Ink, 1));
    p.drawLine(3, 6, 8, 6);
    if (sign == '+')
        p.drawLine(5, 3, 5, 8);
}

// Three quadrilaterals share edges to make a box. The face that is marked turns red to show which
// view is meant, and the side face always has the same shade.
void Box3D(QPainter& p, bool frontMarked, bool topMarked)
{
    const QPointF front[] = {{2, 6}, {10, 6}, {10, 14}, {2, 14}};
    const QPointF top[] = {{2, 6}, {6, 2}, {14, 2}, {10, 6}};
    const QPointF side[] = {{10, 6}, {14, 2}, {14, 10}, {10, 14}};
    p.setPen(Ink);
    p.setBrush(frontMarked ? QColor(230, 80, 60) : QColor(200, 200, 220));
    p.drawPolygon(front, 4);
    p.setBrush(topMarked ? QColor(230, 80, 60) : QColor(230, 230, 240));
    p.drawPolygon(top, 4);
    p.setBrush(QColor(160, 160, 190));
    p.drawPolygon(side, 4);
}

// Each case draws at most 16 pixels on a side, in the image's own coordinates. MapZoomPicture
// moves the origin first and reuses case 10.
void Draw(QPainter& p, int picture)
{
    switch (picture) {
    case 0:   // blank sheet
        Sheet(p);
        break;
    case 2:   // starting position of the chart
        Box3D(p, false, false);
        p.setPen(QPen(QColor(0, 120, 0), 2));
        p.drawLine(1, 1, 5, 1);
        p.drawLine(1, 1, 1, 5);
        break;
    case 4:   // front view
        Box3D(p, true, false);
        break;
    case 6:   // report: a sheet with lines and a pen
        Sheet(p, 2, 1, 10, 14);
        p.setPen(QColor(90, 90, 160));
        // Lines at y = 4, 7 and 10.
        for (int y = 4; y <= 12; y += 3)
            p.drawLine(4, y, 9, y);
        p.setPen(QPen(QColor(200, 120, 0), 2));
        p.drawLine(9, 13, 14, 4);
        break;
    case 8:   // disk
        p.setPen(Ink);
        p.setBrush(QColor(60, 80, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(Paper);
        p.drawRect(4, 1, 7, 5);
        break;
    case 10: {   // open folder
        p.setPen(Ink);
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 11, 9);
        const QPointF flap[] = {{3, 7}, {15, 7}, {12, 13}, {1, 13}};
        p.setBrush(QColor(255, 225, 120));
        p.drawPolygon(flap, 4);
        break;
    }
    case 12:   // close: a folder and a red cross
        p.setPen(Ink);
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 5, 11, 8);
        p.setPen(QPen(QColor(210, 0, 0), 2));
        p.drawLine(8, 1, 14, 7);
        p.drawLine(14, 1, 8, 7);
        break;
    case 14:   // legend: colour boxes with lines of text
        // The boxes sit at y = 1, 6 and 11, and each has a text line level with its middle.
        for (int i = 0; i < 3; ++i) {
            static const QColor c[] = {QColor(0, 200, 0), QColor(255, 220, 0), QColor(220, 0, 0)};
            p.setPen(Ink);
            p.setBrush(c[i]);
            p.drawRect(1, 1 + i * 5, 3, 3);
            p.drawLine(7, 3 + i * 5, 14, 3 + i * 5);
        }
        break;
    case 16:   // colours: a palette
        p.setPen(Ink);
        p.setBrush(QColor(230, 200, 150));
        p.drawEllipse(1, 2, 14, 12);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(4, 4, 3, 3);
        p.setBrush(Qt::blue);
        p.drawEllipse(9, 4, 3, 3);
        p.setBrush(Qt::darkGreen);
        p.drawEllipse(4, 9, 3, 3);
        break;
    case 18:   // chart
        p.setPen(Ink);
        p.drawLine(1, 14, 14, 14);
        p.drawLine(1, 1, 1, 14);
        p.setPen(QPen(QColor(0, 90, 200), 2));
        p.drawPolyline(QPolygonF({{2, 11}, {5, 6}, {8, 9}, {11, 3}, {14, 5}}));
        break;
    case 20:   // printer
        Sheet(p, 4, 1, 8, 6);
        p.setPen(Ink);
        p.setBrush(QColor(170, 170, 170));
        p.drawRect(1, 6, 13, 6);
        Sheet(p, 4, 10, 8, 5);
        break;
    case 22:   // table
        p.setPen(Ink);
        p.setBrush(Paper);
        p.drawRect(1, 2, 13, 11);
        p.fillRect(2, 3, 12, 2, QColor(150, 170, 220));
        // Row lines at y = 5, 8 and 11 under the shaded header band.
        for (int y = 5; y < 13; y += 3)
            p.drawLine(1, y, 14, y);
        p.drawLine(6, 2, 6, 13);
        p.drawLine(10, 2, 10, 13);
        break;
    case 24:
        Magnifier(p, '-');
        break;
    case 26:
        Magnifier(p, '+');
        break;
    case 28:   // top view
        Box3D(p, false, true);
        break;
    case 30: {   // receive data: an instrument and an arrow
        p.setPen(Ink);
        p.setBrush(QColor(120, 130, 150));
        p.drawRect(1, 9, 13, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 150, 0));
        const QPointF arrow[] = {{5, 1}, {10, 1}, {10, 4}, {13, 4}, {7.5, 9}, {2, 4}, {5, 4}};
        p.drawPolygon(arrow, 7);
        break;
    }
    case 32:   // exit: a door
        p.setPen(Ink);
        p.setBrush(QColor(150, 90, 40));
        p.drawRect(3, 1, 9, 14);
        p.setBrush(QColor(240, 200, 0));
        p.drawEllipse(9, 8, 2, 2);
        break;
    case 34:   // preview: a sheet and a magnifier
        Sheet(p, 1, 1, 10, 14);
        p.setPen(QPen(Ink, 1));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(7, 6, 6, 6);
        p.setPen(QPen(QColor(120, 70, 20), 2));
        p.drawLine(12, 12, 15, 15);
        break;
    // The number is written on the sheet so that a picture without its own case can still be told
    // apart.
    default:   // the spare even pictures: a plain sheet with a mark
        Sheet(p);
        p.setPen(Ink);
        p.drawText(QRect(3, 1, 10, 14), Qt::AlignCenter, QString::number(picture));
        break;
    }
}

// The image is converted to non-premultiplied ARGB32 so that qGray reads the true colour. v maps
// grey 0..255 onto 128..255, which lightens and flattens the picture; for example, Ink (grey 40)
// becomes 148. Alpha is kept, so the background stays transparent.
QPixmap Greyed(const QImage& image)
{
    QImage g = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < g.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(g.scanLine(y));
        for (int x = 0; x < g.width(); ++x) {
            const int v = 128 + qGray(line[x]) / 2;
            line[x] = qRgba(v, v, v, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(g);
}

// Two arrows on a vertical bar: apart for zoom in, towards each other for zoom out.
QImage StripZoom(bool in)
{
    QImage image(23, 22, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(200, 230, 255));
    p.drawRect(3, 8, 16, 5);
    p.setBrush(QColor(0, 110, 0));
    p.setPen(Qt::NoPen);
    // For zoom in the tips point outward, at y = 0 and y = 21. For zoom out they point at the bar,
    // at y = 7 and y = 14.
    const QPointF up[] = {{11.5, in ? 0.0 : 7.0}, {7.0, in ? 6.0 : 1.0}, {16.0, in ? 6.0 : 1.0}};
    const QPointF down[] = {{11.5, in ? 21.0 : 14.0}, {7.0, in ? 15.0 : 20.0}, {16.0, in ? 15.0 : 20.0}};
    p.drawPolygon(up, 3);
    p.drawPolygon(down, 3);
    return image;
}

QImage Drawn(int picture)
{
    // The background is transparent, so only the drawn shapes show on the button.
    QImage image(ActionPictureSize, ActionPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Draw(p, picture);
    return image;
}

// Each picture is drawn when it is first asked for: the start shows only
// some of them, and hardly any greyed one.
std::vector<QPixmap>& Cache()
{
    // A null pixmap marks a slot that has not been drawn yet.
    static std::vector<QPixmap> pictures(ActionPictureCount);
    return pictures;
}
}   // namespace

QPixmap ActionPicture(int index)
{
    if (index < 0 || index >= ActionPictureCount)
        return QPixmap();
    QPixmap& picture = Cache()[size_t(index)];
    if (picture.isNull())
        picture = index % 2 == 1 ? Greyed(Drawn(index - 1)) : QPixmap::fromImage(Drawn(index));
    return picture;
}

const std::vector<QPixmap>& ActionPictures()
{
    // Calling ActionPicture on each index fills every empty slot before the whole vector is handed
    // out.
    for (int i = 0; i < ActionPictureCount; ++i)
        ActionPicture(i);
    return Cache();
}

QPixmap MapZoomPicture(int index)
{
    // A function-local static is built once, on the first call, and later calls reuse it.
    static const std::vector<QPixmap> pictures = [] {
        QImage open(23, 22, QImage::Format_ARGB32_Premultiplied);
        open.fill(Qt::transparent);
        {
            QPainter p(&open);
            // This moves the 16 x 16 folder picture 3 pixels right and down in the 23 x 22 frame.
            p.translate(3, 3);
            Draw(p, 10);
        }
        const QImage out = StripZoom(false), in = StripZoom(true);
        return std::vector<QPixmap>{QPixmap::fromImage(open), QPixmap::fromImage(out), QPixmap::fromImage(in),
                                    Greyed(out), Greyed(in)};
    }();
    // Like ActionPicture, this returns a null pixmap for an index outside 0..4.
    if (index < 0 || index >= MapZoomPictureCount)
        return QPixmap();
    return pictures[size_t(index)];
}
