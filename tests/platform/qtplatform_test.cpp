#include <QImage>
#include <gtest/gtest.h>

#include "platform/qt/actionpictures.h"
#include "platform/qt/syscolors.h"

TEST(SysColors, PlainAndSystemColours)
{
    QPalette pal;
    pal.setColor(QPalette::Mid, QColor(1, 2, 3));
    pal.setColor(QPalette::Button, QColor(4, 5, 6));
    pal.setColor(QPalette::ToolTipBase, QColor(7, 8, 9));
    pal.setColor(QPalette::Midlight, QColor(10, 11, 12));
    pal.setColor(QPalette::Window, QColor(13, 14, 15));
    const struct { TColor color; QColor expected; } rows[] = {
        {0x0000FF, QColor(255, 0, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0xC5B4B1, QColor(0xB1, 0xB4, 0xC5)},
        {clAppWorkSpace, QColor(1, 2, 3)},
        {clBtnFace, QColor(4, 5, 6)},
        {clInfoBk, QColor(7, 8, 9)},
        {clInactiveCaptionText, QColor(10, 11, 12)},
        {clMenu, QColor(13, 14, 15)},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ToQColor(r.color, pal), r.expected) << std::hex << r.color;
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
}

TEST(ActionPictures, ThirtyFivePicturesAndGreyedPairs)
{
    const auto& pictures = ActionPictures();
    ASSERT_EQ(pictures.size(), 35u);
    for (const QPixmap& p : pictures) {
        EXPECT_EQ(p.width(), 16);
        EXPECT_EQ(p.height(), 16);
    }
    EXPECT_TRUE(ActionPicture(35).isNull());
    EXPECT_TRUE(ActionPicture(-1).isNull());
    // 26 and 24 differ (plus and minus); 27 and 25 are their grey forms.
    EXPECT_NE(pictures[26].toImage(), pictures[24].toImage());
    for (int i : {25, 27}) {
        const QImage img = pictures[size_t(i)].toImage();
        bool coloured = false, drawn = false;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb c = img.pixel(x, y);
                drawn = drawn || qAlpha(c) > 0;
                coloured = coloured || qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
            }
        EXPECT_TRUE(drawn) << i;
        EXPECT_FALSE(coloured) << i;
    }
}
