#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/qt/actionpictures.h"
#include "platform/qt/canvas.h"
#include "platform/qt/qtnumberlocale.h"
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
    // What the catalogue leaves in English comes from our own texts beside it.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QString("Папка"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QString("Диск"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Folder"), QString("Папка"));
    QCoreApplication::removeTranslator(texts);
    delete texts;
    QTranslator* own = QCoreApplication::instance()->findChild<QTranslator*>("OwnQtTexts");
    ASSERT_NE(own, nullptr);
    QCoreApplication::removeTranslator(own);
    delete own;
}

// Without the catalogue, our own texts stay out too: the dialogs speak
// English throughout rather than a mix.
TEST(QtTranslation, WithoutTheCatalogueNothingIsInstalled)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(InstallQtTranslation(QCoreApplication::instance(), empty.path()), nullptr);
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 0);
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QString("Folder"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
}

// The separators come from Qt's locale data, whatever the C library's locale.
TEST(QtNumberLocale, SeparatorsOfAQtLocaleWithoutTheCLibrarys)
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const struct { QLocale locale; const char* decimal; const char* thousands; } rows[] = {
        {QLocale(QLocale::Russian, QLocale::Russia), "12,0", "6\u00A0001"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "12.0", "6,001"},
        {QLocale(QLocale::German, QLocale::Germany), "12,0", "6.001"},
        {QLocale::c(), "12.0", "6,001"},
    };
    for (const auto& r : rows) {
        SetUserNumberLocale(NumberLocaleOf(r.locale));
        EXPECT_EQ(FormatFloat("##0.0", 12.0), r.decimal) << r.locale.name().toStdString();
        EXPECT_EQ(FormatFloat("#,##0", 6001), r.thousands) << r.locale.name().toStdString();
        EXPECT_EQ(FormatFloat("##.0", 0.5), std::string(r.decimal).substr(2, 1) + "5");
    }
    ResetUserNumberLocale();
    std::setlocale(LC_ALL, saved.c_str());
}

// Run only by the test below, in an environment of its own.
TEST(QtNumberLocale, DISABLED_SystemSeparatorsInAStartedProcess)
{
    UseSystemNumberLocale();
    EXPECT_EQ(FormatFloat("##0.0", 12.0), "12,0");
    EXPECT_EQ(FormatFloat("#,##0", 6001), "6\u00A0001");
    ResetUserNumberLocale();
}

// LANG=ru_RU.UTF-8 gives Russian separators also where the C library has no
// such locale (as on this build machine); the test program runs itself.
TEST(QtNumberLocale, SystemSeparatorsFollowLangWithoutACLibraryLocale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANGUAGE"})
        env.remove(name);
    env.insert("LANG", "ru_RU.UTF-8");
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=QtNumberLocale.DISABLED_SystemSeparatorsInAStartedProcess"});
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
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
