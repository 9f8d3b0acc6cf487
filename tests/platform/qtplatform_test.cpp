#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>
#include <gtest/gtest.h>

#include "platform/qt/actionpictures.h"
#include "platform/qt/canvas.h"
#include "platform/qt/qttranslation.h"
#include "platform/qt/syscolors.h"

// One meaning for the system colours: the fixed values the views draw with,
// whatever the desktop palette says; the canvas and the colour commands
// (which read colours back with FromQColor) share it.
TEST(SysColors, FixedSystemValuesSharedWithTheCanvas)
{
    const QPalette saved = QGuiApplication::palette();
    QPalette odd;
    for (auto role : {QPalette::Mid, QPalette::Button, QPalette::ToolTipBase, QPalette::Window})
        odd.setColor(role, QColor(1, 2, 3));
    QGuiApplication::setPalette(odd);
    const struct { TColor color; TColor rgb; } rows[] = {
        {0x0000FF, 0x0000FF},
        {0xC5B4B1, 0xC5B4B1},
        {0x01C5B4B1, 0xC5B4B1},   // stray high byte below the system range
        {clAppWorkSpace, 0xABABAB},
        {clBtnFace, 0xF0F0F0},
        {clMenu, 0xF0F0F0},
        {clInfoBk, 0xE1FFFF},
        {clInactiveCaptionText, 0xC0C0C0},
    };
    TBitmap bitmap(4, 1);
    for (const auto& r : rows) {
        EXPECT_EQ(ColorToRGB(r.color), r.rgb) << std::hex << r.color;
        EXPECT_EQ(FromQColor(ToQColor(r.color)), r.rgb) << std::hex << r.color;
        bitmap.Canvas()->BrushColor = r.color;
        bitmap.Canvas()->FillRect(TRect{0, 0, 4, 1});
        EXPECT_EQ(FromQColor(bitmap.Image().pixelColor(2, 0)), r.rgb) << std::hex << r.color;
        EXPECT_EQ(bitmap.Canvas()->Pixel(2, 0), r.rgb) << std::hex << r.color;
    }
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    QGuiApplication::setPalette(saved);
}

// The standard buttons of the message boxes and dialogs come in Russian.
TEST(QtTranslation, RussianFileIsFoundAndUsed)
{
    ASSERT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Yes"));
    QTranslator* texts = InstallQtTranslation(QCoreApplication::instance());
    ASSERT_NE(texts, nullptr) << "qtbase_ru.qm is not in " << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Да"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Отмена"));
    QCoreApplication::removeTranslator(texts);
    delete texts;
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
