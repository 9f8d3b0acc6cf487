/*
 * Tests the main window built by the MainWindowTest fixture, with each test calling Create()
 * first. The tests cover the start-up state: the owned forms, default settings and a layout with
 * file-dependent parts hidden. They also check the captions, hints, pictures and shortcuts of
 * actions, the tool bar order and spacer widths, the menu texts, the header labels, report tab and
 * open dialog, the external fetch command, exit with settings save, and tool-button tooltips. The
 * anonymous helpers read menu captions, the "hint" property and rendered icons.
 */
#include "platform/qt/chartwidget.h"
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QScrollArea>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <sys/stat.h>

#include "mainwinfixture.h"
#include "platform/qt/actionpictures.h"
#include "viewer/forms/printmodeform.h"
#include "viewer/forms/sensorform.h"
#include "viewer/forms/thresholdform.h"
#include "viewer/forms/viewform.h"

namespace {
// Keeps the menu order, so comparing the result checks the order as well as the captions.
QStringList ItemTexts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    return texts;
}

// An unset property gives an empty string, so a missing hint and an empty hint compare equal.
QString Hint(const QWidget* w)
{
    const QVariant v = w->property("hint");
    return v.isValid() ? v.toString() : QString();
}

// Renders the icon at 16×16 and compares it as a QImage with the picture of that number. Size,
// format and every pixel must match.
bool SamePicture(const QIcon& icon, int picture)
{
    return icon.pixmap(16, 16).toImage() == ActionPicture(picture).toImage();
}
}   // namespace

TEST_F(MainWindowTest, StartUpCreatesTheSevenFormsInTheEmptyLayout)
{
    TMainForm* f = Create();
    EXPECT_EQ(ApplicationTitle(), Dorvres::_apptitle);
    EXPECT_EQ(f->windowTitle(), QString("Просмотр результатов контроля"));
    EXPECT_EQ(f->minimumSize(), QSize(812, 508));
    // The forms to check, given as object name and window caption. Each form must exist after
    // start-up and still be hidden.
    const struct { QWidget* form; const char* name; const char* caption; } forms[] = {
        {reinterpret_cast<QWidget*>(LegendForm), "LegendForm", "Обозначения"},
        {reinterpret_cast<QWidget*>(ADLegendForm), "ADLegendForm", "Условные обозначения дефектов"},
        {reinterpret_cast<QWidget*>(Form2), "Form2", "Ввод порога толщины"},
        {reinterpret_cast<QWidget*>(ViewForm), "ViewForm", "Предварительный просмотр"},
        {reinterpret_cast<QWidget*>(Form1), "Form1", "Выбор датчиков"},
        {reinterpret_cast<QWidget*>(Form4), "Form4", "Form4"},
    };
    for (const auto& r : forms) {
        ASSERT_NE(r.form, nullptr) << r.name;
        EXPECT_EQ(r.form->objectName(), r.name);
        EXPECT_EQ(r.form->windowTitle(), QString(r.caption));
        EXPECT_FALSE(r.form->isVisible()) << r.name;
    }
    // Created in this order after the main window, which owns them: its
    // children list keeps the order in which they came.
    QStringList order;
    // Walking the main window's children keeps their creation order, and the inner loop drops any
    // child that is not one of the listed forms.
    for (QObject* child : f->children())
        for (const auto& r : forms)
            if (child == r.form)
                order << child->objectName();
    EXPECT_EQ(order, QStringList({"LegendForm", "ADLegendForm", "Form2", "ViewForm", "Form1", "Form4"}));
    // Settings: no dorv.ini, so the defaults and the start-up folder.
    EXPECT_EQ(DataDir, startDir);
    // SetUp made startDir the current folder before Create, so the settings file path and the data
    // folder both resolve there.
    EXPECT_EQ(IniPath, startDir + "/dorv.ini");
    EXPECT_EQ(f->CrossPenColor, ATPalette[6]);
    EXPECT_EQ(f->ChartColors.seriesLine[0], 0xB1A09Du);
    // The empty layout.
    for (QWidget* w : {static_cast<QWidget*>(f->Panel1), static_cast<QWidget*>(f->HDefPanel),
                       static_cast<QWidget*>(f->ADPanel), static_cast<QWidget*>(f->DtmPanel),
                       static_cast<QWidget*>(f->ResTbCtl)})
        EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
    // These actions depend on a loaded result file, so none of them is visible at start-up.
    for (QAction* a : {f->AShowLegend, f->AShowGraph, f->AShowTable, f->ABeginPosition, f->AFrPos, f->AUpPos,
                       f->AIncrease, f->ADecrease, f->APrnt, f->AView, f->ResMn, f->ToolButton16, f->ToolButton6})
        EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
    for (QMenu* m : {f->SetMn, f->ADChMn, f->HDChnMn})
        EXPECT_FALSE(m->menuAction()->isVisible()) << m->objectName().toStdString();
    // The detail-view menu is present but disabled rather than hidden.
    EXPECT_FALSE(f->DViewMn->menuAction()->isEnabled());
    for (QWidget* b : {static_cast<QWidget*>(f->HDColorBttn), static_cast<QWidget*>(f->ADColorBttn),
                       static_cast<QWidget*>(f->ResToolBtn), static_cast<QWidget*>(f->ViewToolBtn)})
        EXPECT_FALSE(f->ToolVisible(b)) << b->objectName().toStdString();
    // Only the file-level commands are usable with nothing open.
    for (QAction* a : {f->AFileOpen, f->ACloseFile, f->AReceive_dat, f->AExit})
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
    // The file history box starts with no entries.
    EXPECT_EQ(f->FileNameBox->count(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, ActionsHaveTheirCaptionsHintsPicturesAndShortCuts)
{
    TMainForm* f = Create();
    // A null hint means the tooltip is not checked. A picture of -1 means the action must have no
    // icon at all.
    const struct { QAction* a; const char* caption; const char* hint; int picture; } rows[] = {
        {f->AFileOpen, "Открыть", nullptr, 10},
        {f->AReceive_dat, "Получить данные", nullptr, 30},
        {f->AExit, "Выход", nullptr, 32},
        {f->ACloseFile, "Закрыть", nullptr, 12},
        {f->APrnt, "Печать", nullptr, 20},
        {f->AShowTable, "AShowTable", "Таблица значений", 22},
        {f->AShowGraph, "Просмотр диаграммы", "Диаграмма толщинометрии", 18},
        {f->ABeginPosition, "Начальное положение", nullptr, 2},
        {f->AUpPos, "Вид сверху", nullptr, 28},
        {f->AFrPos, "Вид спереди", nullptr, 4},
        {f->AShowSech, "Сечения по датчикам", nullptr, -1},
        {f->AIncrease, "Увеличить ", nullptr, 26},
        {f->ADecrease, "Уменьшить", nullptr, 24},
        {f->AShowLegend, "Легенда", nullptr, 14},
        {f->AShowPorog, "AShowPorog", nullptr, -1},
        {f->AView, "Предварительный просмотр", "Просмотр печати", 34},
        {f->HelpContents1, "&Содержание", nullptr, -1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.a->text(), QString(r.caption)) << r.caption;
        if (r.hint) {
            EXPECT_EQ(r.a->toolTip(), QString(r.hint)) << r.caption;
        }
        if (r.picture >= 0) {
            EXPECT_TRUE(SamePicture(r.a->icon(), r.picture)) << r.caption;
        } else {
            EXPECT_TRUE(r.a->icon().isNull()) << r.caption;
        }
    }
    // Alt+X is what ExitClosesAndSavesTheSettings presses to close the window.
    EXPECT_EQ(f->AExit->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
}

TEST_F(MainWindowTest, ToolBarInOrderWithItsHints)
{
    TMainForm* f = Create();
    const struct { const char* name; const char* hint; } rows[] = {
        {"ToolOpenBttn", "Открыть файл"}, {"CloseBtn", "Закрыть файл"}, {"ToolButton6", nullptr},
        {"ToolIncBttn", nullptr}, {"ToolDecBttn", nullptr}, {"ViewToolBtn", "Предварительный просмотр"},
        {"ResToolBtn", "Заполнить отчет"}, {"ToolButton16", nullptr}, {"TabBtn", "Таблица  всех значений"},
        {"LegBttn", "Условные обозначения"}, {"GraphBtn", nullptr}, {"BegPosBtn", nullptr},
        {"FrPosBtn", "Вид спереди"}, {"UpPosBtn", "Вид сверху"}, {"HDColorBttn", nullptr},
        {"ADColorBttn", nullptr}, {"ToolReceivedatBttn", "Получить данные"}, {"ToolButton1", nullptr},
        {"ToolButton17", "Печать"}, {"ToolButton2", nullptr},
    };
    // Only named widgets are collected, so unnamed tool bar items do not shift the indices
    // compared below.
    QStringList names;
    for (QAction* a : f->ToolBar->actions())
        if (QWidget* w = f->ToolBar->widgetForAction(a); w && !w->objectName().isEmpty())
            names << w->objectName();
    // The extra named widget after the listed buttons is the history box, checked last.
    ASSERT_GE(names.size(), int(std::size(rows)) + 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(names[int(i)], QString(rows[i].name));
        if (rows[i].hint) {
            auto* w = f->ToolBar->findChild<QWidget*>(rows[i].name);
            ASSERT_NE(w, nullptr) << rows[i].name;
            EXPECT_EQ(Hint(w), QString(rows[i].hint)) << rows[i].name;
        }
    }
    EXPECT_EQ(names.last(), QString("FileNameBox"));
    // Spacer buttons whose fixed widths set the gaps between button groups.
    const struct { const char* name; int width; } gaps[] = {
        {"ToolButton6", 7}, {"ToolButton16", 8}, {"ToolButton1", 6}, {"ToolButton2", 11}};
    for (const auto& g : gaps)
        EXPECT_EQ(f->ToolBar->findChild<QWidget*>(g.name)->width(), g.width) << g.name;
    // Buttons linked to actions run them; the check buttons.
    EXPECT_EQ(f->ToolOpenBttn->defaultAction(), f->AFileOpen);
    EXPECT_EQ(f->ToolButton17->defaultAction(), f->APrnt);
    for (QToolButton* b : {f->ViewToolBtn, f->ResToolBtn, f->LegBttn, f->FrPosBtn})
        EXPECT_TRUE(b->isCheckable()) << b->objectName().toStdString();
    // Some buttons carry their own picture instead of an action's, and the colour button opens a
    // popup menu.
    EXPECT_TRUE(SamePicture(f->ResToolBtn->icon(), 6));
    EXPECT_TRUE(SamePicture(f->HDColorBttn->icon(), 16));
    EXPECT_EQ(f->HDColorBttn->menu(), f->HDPopupMenu1);
    EXPECT_EQ(f->ADColorBttn->menu(), f->ADPopupMenu);
    EXPECT_EQ(f->FileNameBox->width(), 533);
    // The edit field takes at most 100 typed characters.
    QTest::keyClicks(f->FileNameBox->lineEdit(), QString(101, 'x'));
    EXPECT_EQ(f->FileNameBox->currentText().size(), 100);
}

TEST_F(MainWindowTest, MenusAndPopups)
{
    TMainForm* f = Create();
    QStringList top;
    for (QAction* a : f->menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, QStringList({"Файл", "Просмотр", "Настройки", "Помощь"}));
    EXPECT_EQ(ItemTexts(f->FileMn),
              QStringList({"&Открыть...", "Закрыть", "Заполнить отчет", "Предварительный просмотр", "Печать",
                           "Выход\t" + QKeySequence(Qt::ALT | Qt::Key_X).toString(QKeySequence::NativeText)}));
    EXPECT_EQ(f->FileMn->defaultAction(), f->FileOpenMn);
    EXPECT_EQ(ItemTexts(f->ViewMn),
              QStringList({"Получить данные", "Детальный просмотр", "Увеличить ", "Уменьшить", "Легенда"}));
    EXPECT_EQ(f->ViewMn->defaultAction(), f->RDatMn);
    EXPECT_EQ(ItemTexts(f->DViewMn),
              QStringList({"Ракурс показа", "Таблица значений", "Сечения по датчикам", "Просмотр диаграммы"}));
    EXPECT_EQ(ItemTexts(f->RakursMn), QStringList({"Начальное положение", "Вид спереди", "Вид сверху"}));
    // Both items of the settings menu have the same caption.
    EXPECT_EQ(ItemTexts(f->SetMn), QStringList({"Изменить цвет", "Изменить цвет"}));
    EXPECT_EQ(ItemTexts(f->ADChMn), QStringList({"Объемный дефект", "Объемно-плоскостной", "Плоскостной вдоль",
                                                 "Плоскостной поперек", "Превышение скорости", "Нарушение контакта"}));
    EXPECT_EQ(ItemTexts(f->HDChnMn), QStringList({"Фон", "Сетка", "График", "Цифры", "Строб", "Текст"}));
    EXPECT_EQ(ItemTexts(f->HelpMn), QStringList({"&Содержание"}));
    EXPECT_EQ(f->HelpMn->defaultAction(), f->N11);
    EXPECT_EQ(ItemTexts(f->HDPopupMenu1), QStringList({"Фон", "Сетка", "График", "Цифры", "Строб", "Текст"}));
    // The popup lists the two planar defect entries in the opposite order from the ADChMn menu.
    EXPECT_EQ(ItemTexts(f->ADPopupMenu), QStringList({"Объемный дефект", "Объемно-плоскостной", "Плоскостной поперек",
                                                      "Плоскостной вдоль", "Превышение скорости",
                                                      "Нарушение контакта"}));
    // A menu item linked to an action follows it and runs it.
    f->AView->setVisible(true);
    EXPECT_TRUE(f->AView1->isVisible());
    f->AView->setVisible(false);
    EXPECT_FALSE(f->AView1->isVisible());
}

TEST_F(MainWindowTest, ViewsHeaderStripReportTabAndOpenDialog)
{
    TMainForm* f = Create();
    EXPECT_EQ(f->Panel1->height(), 96);
    // Each header label is checked for its caption, its position inside Panel1 and a 17-pixel
    // font.
    const struct { QLabel* l; const char* caption; int x, y; } labels[] = {
        {f->Datelb, "Дата:", 33, 0},          {f->Btimelb, "Начало:", 257, 0},
        {f->Etimelb, "Окончание:", 416, 0},   {f->IDDevlb, "ЗВК Вертан№:", 33, 25},
        {f->Tolshlb, "Толщина(мм):", 254, 25}, {f->Shovlb, "Номер шва:", 416, 25},
        {f->KoorLb, "Координата:", 696, 25},  {f->Bloklb, "Блок:", 33, 51},
        {f->Diamlb, "Диаметр(см):", 257, 52}, {f->Izdlb, "Изделие:", 416, 50},
        {f->KYLb, "Значение толщины(мм):", 696, 46}, {f->Templb, "Температура:", 33, 76},
        {f->Lenlb, "Длина(мм):", 257, 76},    {f->Layerslb, "Количество слоев:", 416, 75},
    };
    for (const auto& r : labels) {
        EXPECT_EQ(r.l->text(), QString(r.caption));
        EXPECT_EQ(r.l->pos(), QPoint(r.x, r.y)) << r.caption;
        EXPECT_EQ(r.l->font().pixelSize(), 17) << r.caption;
    }
    EXPECT_TRUE(f->KoorLb->font().bold());
    EXPECT_TRUE(f->Datelb->font().italic());

    EXPECT_EQ(f->ResTbCtl->count(), 1);
    EXPECT_EQ(f->ResTbCtl->tabText(0), QString("Отчет"));
    EXPECT_EQ(f->ResTbCtl->tabPosition(), QTabWidget::South);
    EXPECT_EQ(f->ResTbCtl->height(), 132);
    EXPECT_EQ(f->ProtLb->text(), QString("Протокол №:"));
    EXPECT_EQ(f->ObjLb->text(), QString("Объект:"));
    EXPECT_EQ(f->DefLb->text(), QString("Дефектоскопист:"));
    EXPECT_EQ(f->ZaklLb->text(), QString("Заключение:"));
    // The typing limits of the fields.
    const struct { QLineEdit* edit; int limit; } limits[] = {{f->ProtEdt, 35}, {f->ObjEdt, 60}, {f->DefEdt, 60}};
    for (const auto& r : limits) {
        QTest::keyClicks(r.edit, QString(r.limit + 1, 'x'));
        EXPECT_EQ(r.edit->text().size(), r.limit) << r.edit->objectName().toStdString();
    }
    EXPECT_EQ(f->ZaklMem->size(), QSize(366, 89));
    // Filling the memo with 999 characters and then typing two more leaves 1000, so the memo
    // accepts input only up to 1000 characters.
    f->ZaklMem->setPlainText(QString(999, 'x'));
    f->ZaklMem->moveCursor(QTextCursor::End);
    QTest::keyClicks(f->ZaklMem, "xx");
    EXPECT_EQ(f->ZaklMem->toPlainText().size(), 1000);

    EXPECT_EQ(f->SGTab->columnCount(), 7);
    EXPECT_EQ(f->SGTab->rowCount(), 100);
    EXPECT_EQ(f->SGTab->toolTip(), QString("Таблица значений"));
    // The chart sits inside a scroll box, and the image inside a second scroll box is 2000×994.
    EXPECT_EQ(f->ScrollBox1->widget(), static_cast<QWidget*>(f->AutoChrt));
    EXPECT_EQ(f->AutoChrt->minimumSize(), QSize(552, 300));
    EXPECT_EQ(f->ADScrollBar1->pageStep(), 40);
    EXPECT_EQ(f->HDScrollBox->widget(), f->HDImage);
    EXPECT_EQ(f->HDImage->size(), QSize(2000, 994));
    EXPECT_FALSE(f->HDMainPanel->isVisibleTo(f->HDefPanel));

    // The open dialog offers four filters, one per result-file kind. ExistingFiles lets the user
    // pick several files, provided each one exists.
    EXPECT_EQ(f->OpenFile()->windowTitle(), QString("Открыть Файл Данных"));
    EXPECT_EQ(f->OpenFile()->nameFilters(),
              QStringList({"Ручной дефектоскоп (*.dhn *.DHN)", "Ручной толщиномер (*.dht *.DHT)",
                           "Дефектоскоп-автомат (*.dau *.DAU)", "Толщиномер-автомат (*.dtm *.DTM)"}));
    EXPECT_EQ(f->OpenFile()->fileMode(), QFileDialog::ExistingFiles);
}

// dataDir holds no fetcher, so triggering the command must report it missing.
TEST_F(MainWindowTest, FetcherNotFoundShowsTheMessage)
{
    TMainForm* f = Create();
    f->FetchFolder = dataDir;
    f->AReceive_dat->trigger();
    const std::string command = dataDir + "/fetchfiles ";
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message quotes the command path with its trailing space, surrounded by fixed text and
    // line breaks.
    EXPECT_EQ(messages.shown[0].text, "Файл " + command + " \n \n не найден.\n");
}

TEST_F(MainWindowTest, FetcherStartsFromTheProgramFolderNotTheCurrentOne)
{
    TMainForm* f = Create();
    // By default the fetcher is looked for in the program's own folder.
    EXPECT_EQ(f->FetchFolder, ProgramFolder());
    const std::string marker = dataDir + "/ran";
    // The script only creates a marker file, so the test can tell that it ran without reading any
    // output.
    const std::string script = "#!/bin/sh\ntouch '" + marker + "'\n";
    ASSERT_FALSE(WriteFixture(dataDir, "fetchfiles", Bytes(script.begin(), script.end())).empty());
    // Mode 0755 makes the script executable, which it must be for the program to start it.
    ASSERT_EQ(chmod((dataDir + "/fetchfiles").c_str(), 0755), 0);
    f->FetchFolder = dataDir;
    ASSERT_TRUE(ChangeDirectory(startDir));   // another folder is current
    f->AReceive_dat->trigger();
    EXPECT_TRUE(messages.shown.empty());
    // The marker may appear only after trigger returns, so the test polls up to 1000 times at 10
    // ms intervals, giving about 10 seconds.
    for (int i = 0; i < 1000 && access(marker.c_str(), F_OK) != 0; ++i)
        usleep(10000);
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

// The window is shown and made active so that the Alt+X key press reaches its shortcut.
TEST_F(MainWindowTest, ExitClosesAndSavesTheSettings)
{
    TMainForm* f = Create();
    f->show();
    QApplication::setActiveWindow(f);
    QTest::keyClick(f, Qt::Key_X, Qt::AltModifier);
    EXPECT_FALSE(f->isVisible());
    // Closing writes dorv.ini into the folder that was current at start-up.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(startDir + "/dorv.ini")));
}

TEST_F(MainWindowTest, ToolButtonsShowTheirOwnHintElseTheirActionsElseNone)
{
    TMainForm* f = Create();
    f->show();
    // An empty expected hint means no tooltip text appears for that button.
    const struct { QToolButton* b; const char* hint; } rows[] = {
        {f->ToolIncBttn, ""},
        {f->ToolDecBttn, ""},
        {f->BegPosBtn, ""},
        {f->GraphBtn, "Диаграмма толщинометрии"},   // the action's
        {f->TabBtn, "Таблица  всех значений"},      // its own over the action's
        {f->ToolOpenBttn, "Открыть файл"},
        {f->HDColorBttn, ""},   // a caption, no hint
        {f->ADColorBttn, ""},
    };
    // Visibility is set again before every row, so each button is on screen when its help event
    // arrives.
    for (const auto& r : rows) {
        f->AIncrease->setVisible(true);
        f->ADecrease->setVisible(true);
        f->ABeginPosition->setVisible(true);
        f->AShowGraph->setVisible(true);
        f->AShowTable->setVisible(true);
        f->SetToolVisible(f->HDColorBttn, true);
        f->SetToolVisible(f->ADColorBttn, true);
        // Hides any earlier tip and waits up to 3 s for it to clear, so the text read below cannot
        // be left over from the previous row.
        QToolTip::hideText();
        ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 3000));
        // A tooltip help event at a point inside the button, carrying both the local and the
        // global position, as the mouse would deliver.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), r.b->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(r.b, &help);
        EXPECT_EQ(QToolTip::text(), QString(r.hint)) << r.b->objectName().toStdString();
    }
    QToolTip::hideText();
    // The colour buttons show a caption but have no hint of their own, so their tooltip stays
    // empty.
    EXPECT_EQ(f->HDColorBttn->text(), QString("Изменение цветов"));
    EXPECT_EQ(f->ADColorBttn->text(), QString("Изменение цветов"));
}
