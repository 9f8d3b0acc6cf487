/*
 * Builds and drives the viewer's main window: actions, tool bar, menus, the three view panels
 * (manual, auto-flaw, auto-thickness) stacked in one grid cell, the header label strip and the
 * report tab. A file is chosen through the open dialog or the history box and read by
 * ReadResultFile. FreeHeldData then drops the previous data, and DispatchByKind shows the panel
 * for the kind flag that is set and records shownFile_. The report tab's edits belong to
 * shownFile_, and reportModified_ tracks unsaved changes; switching, closing, printing and exiting
 * ask first. settingBox_ and settingReport_ mark changes the program makes, which the change
 * handlers ignore.
 */
#include "viewer/forms/mainform.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>
#include <cstdlib>

#include "viewer/core/handsetup.h"
#include "platform/base/localeid.h"
#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "platform/qt/actionpictures.h"
#include "platform/qt/filedialog.h"
#include "platform/qt/labelsizing.h"
#include "platform/qt/limitededit.h"
#include "platform/qt/printer.h"
#include "viewer/core/history.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "platform/qt/chartwidget.h"
#include "viewer/forms/handview.h"
#include "viewer/forms/legendform.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"

namespace {
// The fetcher's program file, beside viewdorv.
const char* const FetchProgram = "fetchfiles";

// Convert between UTF-8 std::string and QString; the Russian captions below are UTF-8 literals.
QString Q(const std::string& s) { return QString::fromStdString(s); }
QString Q(const char* s) { return QString::fromUtf8(s); }
std::string S(const QString& s) { return s.toStdString(); }

// Name of the dynamic property that holds an object's own hint text; eventFilter shows it in place
// of the tool tip.
const char* const HintProperty = "hint";

// The history box's edit field: Enter neither edits the text nor picks an
// entry, so it switches nothing.
class THistoryEdit : public TLimitedEdit {
public:
    using TLimitedEdit::TLimitedEdit;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // The edit does not handle Return or Enter, and ignore() passes the key on to the parent
        // widgets.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            e->ignore();
            return;
        }
        TLimitedEdit::keyPressEvent(e);
    }
};

QFont LabelFont(const char* family, int pixels, bool italic, bool bold)
{
    QFont f(family);
    f.setPixelSize(pixels);
    f.setItalic(italic);
    f.setBold(bold);
    return f;
}
}   // namespace

// Actions are built before the tool bar and menus that link to them. The views, header strip and
// report tab are built into the central widget and stacked top to bottom, with the view area
// taking all spare height. FormCreate then loads settings and hides everything that depends on a
// file.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle(Q("Просмотр результатов контроля"));
    resize(1044, 800);
    setMinimumSize(812, 508);
    QFont f("Arial");
    f.setPixelSize(11);
    setFont(f);

    // The fetcher program is looked up in this folder, which starts as the program's own.
    FetchFolder = ProgramFolder();
    BuildActions();
    BuildToolBar();
    BuildMenus();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(central);
    BuildViews();
    BuildHeaderStrip();
    BuildReportTab();
    column->addWidget(ViewArea, 1);
    column->addWidget(Panel1);
    column->addWidget(ResTbCtl);

    // Held as a replaceable function. AFileOpenExecute calls it with the data folder and gets the
    // chosen names back, or an empty list when the dialog is cancelled.
    RunOpenDialog = [this](const QString& folder) {
        QFileDialog* dialog = OpenFile();
        dialog->setDirectory(folder);
        // No name left over from the last run.
        if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
            name->clear();
        // An empty selection and the first filter reset the dialog on each run.
        dialog->selectFile(QString());
        dialog->selectNameFilter(dialog->nameFilters().first());
        return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    };
    BuildColorDialog();

    FormCreate();
}

TMainForm::~TMainForm()
{
    SGTab->ShowCells(nullptr);   // its cells are gone before the widget
    FormDestroy();
    DetachFlawMap();
}

// ---------------------------------------------------------------- building

QFileDialog* TMainForm::OpenFile()
{
    // Created on first use as a child of the window and kept for later opens.
    if (openFile_)
        return openFile_;
    openFile_ = new QFileDialog(this, Q("Открыть Файл Данных"));
    openFile_->setObjectName("OpenFile");
    // Qt's own dialog, not the platform's, so its widgets, such as the name field that
    // RunOpenDialog clears, are Qt widgets that findChild can reach.
    openFile_->setOption(QFileDialog::DontUseNativeDialog);
    openFile_->setOption(QFileDialog::ReadOnly, false);
    // Several files can be picked, but AFileOpenExecute opens only the first.
    openFile_->setFileMode(QFileDialog::ExistingFiles);
    openFile_->setAcceptMode(QFileDialog::AcceptOpen);
    openFile_->setNameFilters({Q("Ручной дефектоскоп (*.dhn *.DHN)"), Q("Ручной толщиномер (*.dht *.DHT)"),
                               Q("Дефектоскоп-автомат (*.dau *.DAU)"), Q("Толщиномер-автомат (*.dtm *.DTM)")});
    openFile_->setSizeGripEnabled(true);
    SetUpFileDialog(openFile_);
    return openFile_;
}

void TMainForm::BuildActions()
{
    // A picture below 0 means no icon. The hint property is always set, empty when there is no
    // hint, and tool buttons built on the action copy it.
    const auto make = [this](const char* name, const char* caption, int picture, const char* hint = nullptr) {
        auto* a = new QAction(Q(caption), this);
        a->setObjectName(name);
        if (picture >= 0)
            a->setIcon(QIcon(ActionPicture(picture)));
        if (hint)
            a->setToolTip(Q(hint));
        // The action's own hint, empty when it has none.
        a->setProperty(HintProperty, hint ? Q(hint) : QString());
        // Also added to the window, so its shortcut, such as Alt+X for AExit, works while the
        // window has focus.
        addAction(a);
        return a;
    };
    AFileOpen = make("AFileOpen", "Открыть", 10);
    AReceive_dat = make("AReceive_dat", "Получить данные", 30);
    AExit = make("AExit", "Выход", 32);
    AExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    ACloseFile = make("ACloseFile", "Закрыть", 12);
    APrnt = make("APrnt", "Печать", 20);
    // Its caption is its own name; TablMn, the menu item linked to it, supplies the visible
    // caption.
    AShowTable = make("AShowTable", "AShowTable", 22, "Таблица значений");
    AShowGraph = make("AShowGraph", "Просмотр диаграммы", 18, "Диаграмма толщинометрии");
    ABeginPosition = make("ABeginPosition", "Начальное положение", 2);
    AUpPos = make("AUpPos", "Вид сверху", 28);
    AFrPos = make("AFrPos", "Вид спереди", 4);
    AShowSech = make("AShowSech", "Сечения по датчикам", -1);
    AIncrease = make("AIncrease", "Увеличить ", 26);
    ADecrease = make("ADecrease", "Уменьшить", 24);
    AShowLegend = make("AShowLegend", "Легенда", 14);
    AShowPorog = make("AShowPorog", "AShowPorog", -1);
    AView = make("AView", "Предварительный просмотр", 34, "Просмотр печати");
    HelpContents1 = make("HelpContents1", "&Содержание", -1);
    ASerBackgr = make("ASerBackgr", "Сменить фон", -1);
    // Check buttons are linked to these.
    AView->setCheckable(true);
    AShowLegend->setCheckable(true);
    AFrPos->setCheckable(true);

    connect(AFileOpen, &QAction::triggered, this, &TMainForm::AFileOpenExecute);
    connect(AReceive_dat, &QAction::triggered, this, &TMainForm::AReceive_datExecute);
    connect(AExit, &QAction::triggered, this, &TMainForm::AExitExecute);
    connect(ACloseFile, &QAction::triggered, this, &TMainForm::ACloseFileExecute);
    connect(APrnt, &QAction::triggered, this, &TMainForm::APrntExecute);
    connect(AShowTable, &QAction::triggered, this, &TMainForm::AShowTableExecute);
    connect(AShowGraph, &QAction::triggered, this, &TMainForm::AShowGraphExecute);
    connect(ABeginPosition, &QAction::triggered, this, &TMainForm::ABeginPositionExecute);
    connect(AUpPos, &QAction::triggered, this, &TMainForm::AUpPosExecute);
    connect(AFrPos, &QAction::triggered, this, &TMainForm::AFrPosExecute);
    connect(AShowSech, &QAction::triggered, this, &TMainForm::AShowSechExecute);
    connect(AIncrease, &QAction::triggered, this, &TMainForm::AIncreaseExecute);
    connect(ADecrease, &QAction::triggered, this, &TMainForm::ADecreaseExecute);
    connect(AShowLegend, &QAction::triggered, this, &TMainForm::AShowLegendExecute);
    connect(AShowPorog, &QAction::triggered, this, &TMainForm::AShowPorogExecute);
    connect(AView, &QAction::triggered, this, &TMainForm::AViewExecute);
    // The program names no help file: the help action has nothing to show.
}

void TMainForm::BuildToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setFixedHeight(33);
    ToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, ToolBar);

    // Adds the action to the tool bar and styles the QToolButton that Qt made for it. A hint given
    // here takes precedence over the action's. The event filter lets eventFilter show that hint.
    const auto button = [this](const char* name, QAction* action, const char* hint) {
        ToolBar->addAction(action);
        auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(action));
        b->setObjectName(name);
        b->setFixedSize(25, 25);
        b->setAutoRaise(true);
        // Its own hint, else that of its action; none when neither has one.
        b->setProperty(HintProperty, hint ? Q(hint) : action->property(HintProperty).toString());
        b->installEventFilter(this);
        return b;
    };
    // A button bound to no action. Its tool-bar action is named after it plus Item, and
    // SetToolVisible finds that action through widgetForAction.
    const auto own = [this](const char* name, const char* hint, int picture) {
        auto* b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setFixedSize(25, 25);
        b->setAutoRaise(true);
        b->setIcon(QIcon(ActionPicture(picture)));
        b->setProperty(HintProperty, Q(hint));
        b->setToolTip(Q(hint));
        ToolBar->addWidget(b)->setObjectName(QString(name) + "Item");
        return b;
    };
    // An empty fixed-width widget used as a gap. The tool-bar action is returned and stored,
    // because that action is what shows or hides the gap (ResetView hides ToolButton6 and
    // ToolButton16).
    const auto separator = [this](const char* name, int width) {
        auto* gap = new QWidget(ToolBar);
        gap->setObjectName(name);
        gap->setFixedWidth(width);
        QAction* a = ToolBar->addWidget(gap);
        a->setObjectName(QString(name) + "Item");
        return a;
    };

    ToolOpenBttn = button("ToolOpenBttn", AFileOpen, "Открыть файл");
    CloseBtn = button("CloseBtn", ACloseFile, "Закрыть файл");
    ToolButton6 = separator("ToolButton6", 7);
    ToolIncBttn = button("ToolIncBttn", AIncrease, nullptr);
    ToolDecBttn = button("ToolDecBttn", ADecrease, nullptr);
    ViewToolBtn = button("ViewToolBtn", AView, "Предварительный просмотр");
    ResToolBtn = own("ResToolBtn", "Заполнить отчет", 6);
    ResToolBtn->setCheckable(true);
    connect(ResToolBtn, &QToolButton::clicked, this, &TMainForm::ResToolBtnClick);
    ToolButton16 = separator("ToolButton16", 8);
    TabBtn = button("TabBtn", AShowTable, "Таблица  всех значений");
    LegBttn = button("LegBttn", AShowLegend, "Условные обозначения");
    GraphBtn = button("GraphBtn", AShowGraph, nullptr);
    BegPosBtn = button("BegPosBtn", ABeginPosition, nullptr);
    FrPosBtn = button("FrPosBtn", AFrPos, "Вид спереди");
    UpPosBtn = button("UpPosBtn", AUpPos, "Вид сверху");
    // The colour buttons carry a caption, but no hint.
    HDColorBttn = own("HDColorBttn", "", 16);
    HDColorBttn->setText(Q("Изменение цветов"));
    ADColorBttn = own("ADColorBttn", "", 16);
    ADColorBttn->setText(Q("Изменение цветов"));
    ToolReceivedatBttn = button("ToolReceivedatBttn", AReceive_dat, "Получить данные");
    ToolButton1 = separator("ToolButton1", 6);
    ToolButton17 = button("ToolButton17", APrnt, "Печать");
    ToolButton2 = separator("ToolButton2", 11);

    // Pushes the history box to the right end of the tool bar.
    auto* stretch = new QWidget(ToolBar);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar->addWidget(stretch);
    FileNameBox = new QComboBox(ToolBar);
    FileNameBox->setObjectName("FileNameBox");
    FileNameBox->setEditable(true);
    // At most 100 characters, and Enter is swallowed by THistoryEdit.
    FileNameBox->setLineEdit(new THistoryEdit(100, FileNameBox));
    // No insertion and no completer: entries are added only by AFileOpenExecute, and typing never
    // picks an entry.
    FileNameBox->setInsertPolicy(QComboBox::NoInsert);
    FileNameBox->setCompleter(nullptr);
    FileNameBox->setFixedWidth(533);
    FileNameBox->setFont(LabelFont("PROMT Helv Cyr", 13, false, false));
    ToolBar->addWidget(FileNameBox);
    // Only the user's changes of the text switch files: each edit, or picking
    // an entry other than the text on show (the pick sets the text first).
    connect(FileNameBox->lineEdit(), &QLineEdit::textEdited, this, [this] {
        // Marks the coming editTextChanged as typed, so it is not taken for a pick that changed
        // the text.
        typingInBox_ = true;
        if (!settingBox_)
            FileNameBoxChange();
    });
    connect(FileNameBox, &QComboBox::editTextChanged, this, [this] {
        // True only when the text changed neither by typing nor by the program. Picking the entry
        // already on show leaves the text unchanged, so the flag stays false and activated
        // switches nothing.
        pickChangedText_ = !settingBox_ && !typingInBox_;
        typingInBox_ = false;
    });
    connect(FileNameBox, QOverload<int>::of(&QComboBox::activated), this, [this] {
        // Cleared before use, so a mark from one pick never carries into a later activation.
        const bool changed = pickChangedText_;
        pickChangedText_ = false;
        if (changed && !settingBox_)
            FileNameBoxChange();
    });
}

namespace {
// A menu item linked to an action: it runs the action and follows its
// visibility and enabled state; its caption is the action's unless given.
QAction* LinkedItem(QMenu* menu, const char* name, QAction* action, const char* caption = nullptr, int picture = -2)
{
    // A separate item rather than the action itself, so the menu can carry its own caption and
    // picture. A picture of −2 takes the action's icon; any other value is passed to
    // ActionPicture.
    auto* item = new QAction(menu);
    item->setObjectName(name);
    QString text = caption ? QString::fromUtf8(caption) : action->text();
    // The shortcut follows a tab, which Qt menus show in a column to the right.
    if (!action->shortcut().isEmpty())
        text += "\t" + action->shortcut().toString(QKeySequence::NativeText);
    item->setText(text);
    item->setIcon(picture == -2 ? action->icon() : QIcon(ActionPicture(picture)));
    const auto follow = [item, action] {
        item->setVisible(action->isVisible());
        item->setEnabled(action->isEnabled());
    };
    follow();
    // follow runs at once and again on each change of the action, so hiding or disabling the
    // action hides or disables the item.
    QObject::connect(action, &QAction::changed, item, follow);
    // trigger() toggles a checkable action such as AView or AShowLegend and emits triggered, so
    // the action's own handler runs just as it does for the tool button.
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    menu->addAction(item);
    return item;
}

// A plain menu item; the caller connects it.
QAction* Item(QMenu* menu, const char* name, const char* caption)
{
    auto* item = menu->addAction(QString::fromUtf8(caption));
    item->setObjectName(name);
    return item;
}
}   // namespace

void TMainForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName("MMenu");

    FileMn = bar->addMenu(Q("Файл"));
    FileMn->setObjectName("FileMn");
    FileOpenMn = LinkedItem(FileMn, "FileOpenMn", AFileOpen, "&Открыть...");
    // The default action is shown in bold in the menu.
    FileMn->setDefaultAction(FileOpenMn);
    FileCloseMn = LinkedItem(FileMn, "FileCloseMn", ACloseFile);
    ResMn = Item(FileMn, "ResMn", "Заполнить отчет");
    ResMn->setIcon(QIcon(ActionPicture(6)));
    connect(ResMn, &QAction::triggered, this, &TMainForm::ResToolBtnClick);
    AView1 = LinkedItem(FileMn, "AView1", AView);
    PrntMn = LinkedItem(FileMn, "PrntMn", APrnt);
    N4 = LinkedItem(FileMn, "N4", AExit);

    ViewMn = bar->addMenu(Q("Просмотр"));
    ViewMn->setObjectName("ViewMn");
    RDatMn = LinkedItem(ViewMn, "RDatMn", AReceive_dat);
    ViewMn->setDefaultAction(RDatMn);
    DViewMn = ViewMn->addMenu(Q("Детальный просмотр"));
    DViewMn->setObjectName("DViewMn");
    RakursMn = DViewMn->addMenu(Q("Ракурс показа"));
    RakursMn->setObjectName("RakursMn");
    BegPosMn = LinkedItem(RakursMn, "BegPosMn", ABeginPosition);
    FrPosMn = LinkedItem(RakursMn, "FrPosMn", AFrPos);
    UpPosMn = LinkedItem(RakursMn, "UpPosMn", AUpPos);
    TablMn = LinkedItem(DViewMn, "TablMn", AShowTable, "Таблица значений");
    OneDatMn = LinkedItem(DViewMn, "OneDatMn", AShowSech);
    ViewDiagMn = LinkedItem(DViewMn, "ViewDiagMn", AShowGraph);
    IncrMn = LinkedItem(ViewMn, "IncrMn", AIncrease);
    DecrMn = LinkedItem(ViewMn, "DecrMn", ADecrease);
    LegMn = LinkedItem(ViewMn, "LegMn", AShowLegend);

    SetMn = bar->addMenu(Q("Настройки"));
    SetMn->setObjectName("SetMn");
    ADChMn = SetMn->addMenu(Q("Изменить цвет"));
    ADChMn->setObjectName("ADChMn");
    ADN11 = Item(ADChMn, "ADN11", "Объемный дефект");
    N3 = Item(ADChMn, "N3", "Объемно-плоскостной");
    N7 = Item(ADChMn, "N7", "Плоскостной вдоль");
    N8 = Item(ADChMn, "N8", "Плоскостной поперек");
    N9 = Item(ADChMn, "N9", "Превышение скорости");
    N10 = Item(ADChMn, "N10", "Нарушение контакта");
    // Same caption as ADChMn: one colour menu is for manual files and one for automatic files, and
    // ResetView hides both.
    HDChnMn = SetMn->addMenu(Q("Изменить цвет"));
    HDChnMn->setObjectName("HDChnMn");
    HDChnMn1 = Item(HDChnMn, "HDChnMn1", "Фон");
    HDChnMn2 = Item(HDChnMn, "HDChnMn2", "Сетка");
    HDChnMn3 = Item(HDChnMn, "HDChnMn3", "График");
    HDChnMn4 = Item(HDChnMn, "HDChnMn4", "Цифры");
    HDChnMn5 = Item(HDChnMn, "HDChnMn5", "Строб");
    HDChnMn6 = Item(HDChnMn, "HDChnMn6", "Текст");

    HelpMn = bar->addMenu(Q("Помощь"));
    HelpMn->setObjectName("HelpMn");
    N11 = LinkedItem(HelpMn, "N11", HelpContents1);
    HelpMn->setDefaultAction(N11);

    HDPopupMenu1 = new QMenu(this);
    HDPopupMenu1->setObjectName("HDPopupMenu1");
    HDN1 = Item(HDPopupMenu1, "HDN1", "Фон");
    HDN5 = Item(HDPopupMenu1, "HDN5", "Сетка");
    HDN2 = Item(HDPopupMenu1, "HDN2", "График");
    HDN4 = Item(HDPopupMenu1, "HDN4", "Цифры");
    HDN3 = Item(HDPopupMenu1, "HDN3", "Строб");
    HDN6 = Item(HDPopupMenu1, "HDN6", "Текст");
    ADPopupMenu = new QMenu(this);
    ADPopupMenu->setObjectName("ADPopupMenu");
    ADN1 = Item(ADPopupMenu, "ADN1", "Объемный дефект");
    N1 = Item(ADPopupMenu, "N1", "Объемно-плоскостной");
    ADN6 = Item(ADPopupMenu, "ADN6", "Плоскостной поперек");
    ADN7 = Item(ADPopupMenu, "ADN7", "Плоскостной вдоль");
    ADN12 = Item(ADPopupMenu, "ADN12", "Превышение скорости");
    ADN13 = Item(ADPopupMenu, "ADN13", "Нарушение контакта");

    // Each colour command has a settings-menu item and a pop-up item wired to one handler. The
    // pairs follow the captions, not the name numbers: N8 and ADN6 both read across, and N7 and
    // ADN7 both read along.
    for (QAction* a : {HDChnMn1, HDN1})
        connect(a, &QAction::triggered, this, &TMainForm::HDN1Click);
    for (QAction* a : {HDChnMn2, HDN5})
        connect(a, &QAction::triggered, this, &TMainForm::HDN5Click);
    for (QAction* a : {HDChnMn3, HDN2})
        connect(a, &QAction::triggered, this, &TMainForm::HDN2Click);
    for (QAction* a : {HDChnMn4, HDN4})
        connect(a, &QAction::triggered, this, &TMainForm::HDN4Click);
    for (QAction* a : {HDChnMn5, HDN3})
        connect(a, &QAction::triggered, this, &TMainForm::HDN3Click);
    for (QAction* a : {HDChnMn6, HDN6})
        connect(a, &QAction::triggered, this, &TMainForm::HDN6Click);
    for (QAction* a : {ADN11, ADN1})
        connect(a, &QAction::triggered, this, &TMainForm::ADN1Click);
    for (QAction* a : {N3, N1})
        connect(a, &QAction::triggered, this, &TMainForm::ADN5Click);
    for (QAction* a : {N8, ADN6})
        connect(a, &QAction::triggered, this, &TMainForm::ADN6Click);
    for (QAction* a : {N7, ADN7})
        connect(a, &QAction::triggered, this, &TMainForm::ADN7Click);
    for (QAction* a : {N9, ADN12})
        connect(a, &QAction::triggered, this, &TMainForm::ADN12Click);
    for (QAction* a : {N10, ADN13})
        connect(a, &QAction::triggered, this, &TMainForm::ADN13Click);

    // The colour buttons carry their menu as drop-down and as context menu.
    for (auto [b, m] : {std::pair{HDColorBttn, HDPopupMenu1}, std::pair{ADColorBttn, ADPopupMenu}}) {
        b->setMenu(m);
        b->setPopupMode(QToolButton::InstantPopup);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        // Plain copies are taken because structured bindings cannot be captured by a lambda before
        // C++20.
        QMenu* menu = m;
        QToolButton* button = b;
        // A right-click pops up the same menu at the click point, mapped from the button's
        // coordinates to the screen's.
        connect(b, &QWidget::customContextMenuRequested, this,
                [menu, button](const QPoint& at) { menu->popup(button->mapToGlobal(at)); });
    }
}

// Three panels share one grid cell, and ShowPanel leaves one visible. The manual panel's scroll
// box and two images are handed to THandView, which draws into them. The auto-flaw panel holds a
// vertical zoom bar, the map image and a horizontal scroll bar. The thickness panel holds the
// value table and the chart's scroll box.
void TMainForm::BuildViews()
{
    ViewArea = new QWidget(centralWidget());
    ViewArea->setObjectName("ViewArea");
    auto* grid = new QGridLayout(ViewArea);
    grid->setContentsMargins(0, 0, 0, 0);

    HDefPanel = new QFrame(ViewArea);
    HDefPanel->setObjectName("HDefPanel");
    auto* hdLayout = new QVBoxLayout(HDefPanel);
    hdLayout->setContentsMargins(0, 0, 0, 0);
    HDMainPanel = new QFrame(HDefPanel);
    HDMainPanel->setObjectName("HDMainPanel");
    hdLayout->addWidget(HDMainPanel);
    auto* mainLayout = new QVBoxLayout(HDMainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    HDScrollBox = new QScrollArea(HDMainPanel);
    HDScrollBox->setObjectName("HDScrollBox");
    HDImage = new QLabel;
    HDImage->setObjectName("HDImage");
    // Start size. The scroll area leaves it alone, since widgetResizable is off by default.
    HDImage->resize(2000, 994);
    HDScrollBox->setWidget(HDImage);
    HDLImage = new QLabel(HDMainPanel);
    HDLImage->setObjectName("HDLImage");
    HDLImage->setFixedHeight(160);
    mainLayout->addWidget(HDScrollBox, 1);
    mainLayout->addWidget(HDLImage);
    HDMainPanel->hide();
    HandView = new THandView(HDScrollBox, HDImage, HDLImage, this);

    ADPanel = new QFrame(ViewArea);
    ADPanel->setObjectName("ADPanel");
    auto* adGrid = new QGridLayout(ADPanel);
    adGrid->setContentsMargins(0, 0, 0, 0);
    adGrid->setSpacing(0);
    ADToolBar2 = new QToolBar(ADPanel);
    ADToolBar2->setObjectName("ADToolBar2");
    ADToolBar2->setOrientation(Qt::Vertical);
    ADToolBar2->setFixedWidth(32);
    ADtbVertZoomIn = new QToolButton(ADToolBar2);
    ADtbVertZoomIn->setObjectName("ADtbVertZoomIn");
    ADtbVertZoomIn->setFixedSize(30, 28);
    ADtbVertZoomIn->setText("+");
    ADtbVertZoomOut = new QToolButton(ADToolBar2);
    ADtbVertZoomOut->setObjectName("ADtbVertZoomOut");
    ADtbVertZoomOut->setFixedSize(30, 28);
    ADtbVertZoomOut->setText("-");
    ADToolBar2->addWidget(ADtbVertZoomIn);
    ADToolBar2->addWidget(ADtbVertZoomOut);
    connect(ADtbVertZoomIn, &QToolButton::clicked, this, &TMainForm::ADtbVertZoomInClick);
    connect(ADtbVertZoomOut, &QToolButton::clicked, this, &TMainForm::ADtbVertZoomOutClick);
    ADImage = new QLabel(ADPanel);
    ADImage->setObjectName("ADImage");
    // With an Ignored size policy, the image's pixmap never pushes the panel's size, and the image
    // takes whatever space the grid gives it.
    ADImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ADScrollBar1 = new QScrollBar(Qt::Horizontal, ADPanel);
    ADScrollBar1->setObjectName("ADScrollBar1");
    ADScrollBar1->setPageStep(40);
    adGrid->addWidget(ADToolBar2, 0, 0);
    adGrid->addWidget(ADImage, 0, 1);
    adGrid->addWidget(ADScrollBar1, 1, 0, 1, 2);
    adGrid->setColumnStretch(1, 1);
    adGrid->setRowStretch(0, 1);
    SetUpFlawMap();

    DtmPanel = new QFrame(ViewArea);
    DtmPanel->setObjectName("DtmPanel");
    auto* dtmLayout = new QVBoxLayout(DtmPanel);
    dtmLayout->setContentsMargins(0, 0, 0, 0);
    SGTab = new TStringGrid(100, 7, DtmPanel);
    SGTab->setObjectName("SGTab");
    SGTab->setToolTip(Q("Таблица значений"));
    SGTab->verticalHeader()->hide();
    SGTab->horizontalHeader()->hide();
    SGTab->horizontalHeader()->setDefaultSectionSize(85);
    SGTab->verticalHeader()->setDefaultSectionSize(22);
    SGTab->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScrollBox1 = new QScrollArea(DtmPanel);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    BuildThicknessChart();
    dtmLayout->addWidget(SGTab);
    dtmLayout->addWidget(ScrollBox1);

    for (QWidget* panel : {static_cast<QWidget*>(HDefPanel), static_cast<QWidget*>(ADPanel),
                           static_cast<QWidget*>(DtmPanel)})
        grid->addWidget(panel, 0, 0);
    HDefPanel->hide();
    // The panels' resize events reach eventFilter, which redraws the matching view.
    HDefPanel->installEventFilter(this);
    HDMainPanel->installEventFilter(this);
    ADPanel->installEventFilter(this);
}

void TMainForm::BuildHeaderStrip()
{
    Panel1 = new QFrame(centralWidget());
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(96);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFont(LabelFont("PROMT Helv Cyr", 11, true, false));
    // Labels are placed at fixed positions without a layout; the two coordinate labels use bold
    // Courier, the rest italic Arial.
    const auto label = [this](QLabel*& l, const char* name, const char* caption, int x, int y, bool courier = false) {
        l = new QLabel(Q(caption), Panel1);
        l->setObjectName(name);
        l->setFont(courier ? LabelFont("Courier", 17, false, true) : LabelFont("Arial", 17, true, false));
        l->move(x, y);
    };
    label(Datelb, "Datelb", "Дата:", 33, 0);
    label(Btimelb, "Btimelb", "Начало:", 257, 0);
    label(Etimelb, "Etimelb", "Окончание:", 416, 0);
    label(IDDevlb, "IDDevlb", "ЗВК Вертан№:", 33, 25);
    label(Tolshlb, "Tolshlb", "Толщина(мм):", 254, 25);
    label(Shovlb, "Shovlb", "Номер шва:", 416, 25);
    label(KoorLb, "KoorLb", "Координата:", 696, 25, true);
    label(Bloklb, "Bloklb", "Блок:", 33, 51);
    label(Diamlb, "Diamlb", "Диаметр(см):", 257, 52);
    label(Izdlb, "Izdlb", "Изделие:", 416, 50);
    label(KYLb, "KYLb", "Значение толщины(мм):", 696, 46, true);
    label(Templb, "Templb", "Температура:", 33, 76);
    label(Lenlb, "Lenlb", "Длина(мм):", 257, 76);
    label(Layerslb, "Layerslb", "Количество слоев:", 416, 75);
    SizeLabelsWhenShown(Panel1);
}

void TMainForm::BuildReportTab()
{
    ResTbCtl = new QTabWidget(centralWidget());
    ResTbCtl->setObjectName("ResTbCtl");
    ResTbCtl->setTabPosition(QTabWidget::South);
    ResTbCtl->setFixedHeight(132);
    auto* page = new QWidget;
    page->setObjectName("ResTab");
    ResTbCtl->addTab(page, Q("Отчет"));
    // Set after the tab is added: the hidden control measures its tab's text
    // in this font when it is first shown.
    ResTbCtl->setFont(LabelFont("MS Sans Serif", 11, false, false));
    const QFont arial = LabelFont("Arial", 11, false, false);
    const auto label = [&](QLabel*& l, const char* name, const std::string& caption, int x, int y) {
        l = new QLabel(Q(caption), page);
        l->setObjectName(name);
        l->setFont(arial);
        l->move(x, y);
    };
    // Each edit takes at most length characters, and only those that ReportLineCharAllowed
    // accepts. textEdited fires only for user edits, so setText from SetReportFields does not mark
    // the report modified.
    const auto edit = [&](QLineEdit*& e, const char* name, int length, int y) {
        e = new TLimitedEdit(length, page, ReportLineCharAllowed);
        e->setObjectName(name);
        e->setGeometry(107, y, 300, 21);
        connect(e, &QLineEdit::textEdited, this, [this] { reportModified_ = true; });
    };
    const ReportCaptions captions;
    label(ProtLb, "ProtLb", captions.prot, 10, 12);
    edit(ProtEdt, "ProtEdt", 35, 8);
    label(ObjLb, "ObjLb", captions.obj, 10, 42);
    edit(ObjEdt, "ObjEdt", 60, 38);
    label(DefLb, "DefLb", captions.def, 10, 72);
    edit(DefEdt, "DefEdt", 60, 68);
    label(ZaklLb, "ZaklLb", captions.zakl, 420, 8);
    ZaklMem = new TFilteredMemo(ReportMemoCharAllowed, page);
    ZaklMem->setObjectName("ZaklMem");
    ZaklMem->setGeometry(500, 6, 366, 89);
    ZaklMem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ZaklMem->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The memo takes at most 1000 typed characters: of an insertion that goes
    // beyond, only what fits stays. Text the program sets is kept whole.
    connect(ZaklMem->document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
        // Text set by the program, and changes that do not grow the text, are left alone.
        if (settingReport_ || added <= removed)
            return;
        const int length = int(ZaklMem->toPlainText().size());
        const int excess = length - std::max(1000, length - (added - removed));
        if (excess <= 0)
            return;
        QTextCursor c(ZaklMem->document());
        c.setPosition(position + added - excess);
        c.setPosition(position + added, QTextCursor::KeepAnchor);
        // The removal re-enters this handler with nothing added and returns at once.
        c.removeSelectedText();
    });
    // Every change of the memo's text counts, as typing in the edits does.
    connect(ZaklMem->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!settingReport_)
            reportModified_ = true;
    });
    SizeLabelsWhenShown(page);
    // Hidden until ResToolBtnClick opens it.
    ResTbCtl->hide();
}

// ---------------------------------------------------------------- helpers

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    // An object carrying the hint property shows exactly that text, or no tip when it is empty.
    // The event is consumed so that the default tool tip does not replace it. Objects without the
    // property fall through.
    if (event->type() == QEvent::ToolTip) {
        const QVariant hint = watched->property(HintProperty);
        if (hint.isValid()) {
            if (hint.toString().isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint.toString(),
                                   qobject_cast<QWidget*>(watched));
            return true;
        }
    }
    // Events of the flaw map image go to FlawMapEvent first, and one it handles stops here.
    if (watched == ADImage && FlawMapEvent(watched, event))
        return true;
    // Resizes of the manual panel or its inner panel, and of the flaw panel, redraw those views;
    // the event is not consumed.
    if (event->type() == QEvent::Resize) {
        if (watched == HDefPanel || watched == HDMainPanel)
            HDefPanelResize();
        else if (watched == ADPanel)
            ADPanelResize();
    }
    return QMainWindow::eventFilter(watched, event);
}

// QToolBar shows or hides an added widget through its tool-bar action. A widget that is not on the
// tool bar is left unchanged.
void TMainForm::SetToolVisible(QWidget* button, bool visible)
{
    for (QAction* a : ToolBar->actions())
        if (ToolBar->widgetForAction(a) == button) {
            a->setVisible(visible);
            return;
        }
}

// False for a widget that is not on the tool bar.
bool TMainForm::ToolVisible(QWidget* button) const
{
    for (QAction* a : ToolBar->actions())
        if (ToolBar->widgetForAction(a) == button)
            return a->isVisible();
    return false;
}

void TMainForm::SetToolPicture(QToolButton* button, int picture) { button->setIcon(QIcon(ActionPicture(picture))); }

// settingBox_ marks the change as the program's, so the box's change handlers ignore it.
void TMainForm::SetBoxText(const QString& text)
{
    settingBox_ = true;
    FileNameBox->setEditText(text);
    settingBox_ = false;
}

QStringList TMainForm::History() const
{
    QStringList list;
    for (int i = 0; i < FileNameBox->count(); ++i)
        list << FileNameBox->itemText(i);
    return list;
}

// When the current file's folder differs, it becomes the working directory and DataDir, which the
// next open dialog starts in.
void TMainForm::FolderStep()
{
    const std::string dir = FolderOfFile(CurrentFile);
    if (dir != DataDir) {
        ChangeDirectory(dir);   // a failure is ignored
        SetDataDir(dir);
    }
}

// The views drop their pointers into the block before it is freed. std::free on a null buffer does
// nothing, so a call with nothing held only resets the fields.
void TMainForm::FreeHeldData()
{
    HandView->ReleaseData();
    ReleaseFlawData();
    std::free(DataBuffer);
    DataBuffer = nullptr;
    DataBufferSize = 0;
}

// shownFile_ changes only when a kind flag matched. With no flag set, the previous name stays and
// false is returned.
bool TMainForm::DispatchByKind()
{
    const std::string file = CurrentFile;
    if (IsHandFlaw || IsHandThick)
        ShowRdefDat();
    else if (IsAutoFlaw)
        ShowAflawDat();
    else if (IsAutoThick)
        ShowAtolDat();
    else
        return false;
    shownFile_ = file;
    return true;
}

// The report tab is open and holds edits of the file on show that are not saved.
bool TMainForm::ReportEditsPending() const
{
    // Visibility relative to the window, so an open tab counts even while the window itself is
    // hidden.
    return ResTbCtl->isVisibleTo(this) && reportModified_ && !shownFile_.empty();
}

bool TMainForm::AskSaveReport() const
{
    // True only for Yes.
    return MessageBox(Dorvres::_savezakl, Dorvres::_saving, MessageButtons::YesNo) == mrYes;
}

// True means the caller may go on: nothing was pending, the user said No (the modified mark is
// then cleared), or the save succeeded.
bool TMainForm::AskToSaveEditedReport()
{
    if (!ReportEditsPending())
        return true;
    if (!AskSaveReport()) {
        reportModified_ = false;
        return true;
    }
    // A save that fails keeps the edits marked: they are not on disk.
    return SaveReport(shownFile_);
}

// Lives on the stack around printing. It loads the saved report of shownFile_ into the form for
// the print. If the user declined to save, it keeps the edits and puts them back, marked modified,
// when it is destroyed. Go() is false when a requested save failed, and then nothing is loaded.
TMainForm::StoredReport::StoredReport(TMainForm& form) : form_(form)
{
    if (form_.ReportEditsPending()) {
        if (form_.AskSaveReport()) {
            if (!form_.SaveReport(form_.shownFile_)) {   // the message was shown
                go_ = false;
                return;
            }
        } else {
            edits_ = form_.ReportFieldsOfForm();
            restore_ = true;
        }
    }
    // After a successful save, this reloads what was just written.
    form_.LoadReport(form_.shownFile_);
}

TMainForm::StoredReport::~StoredReport()
{
    if (!restore_)
        return;
    // SetReportFields clears reportModified_, so the mark is set again after it.
    form_.SetReportFields(edits_);
    form_.reportModified_ = true;
}

// The others are hidden before the chosen panel is shown.
void TMainForm::ShowPanel(QWidget* panel)
{
    for (QWidget* p : {static_cast<QWidget*>(HDefPanel), static_cast<QWidget*>(ADPanel),
                       static_cast<QWidget*>(DtmPanel)})
        if (p != panel)
            p->hide();
    panel->show();
}

// A label is visible exactly when it is in the list.
void TMainForm::ShowHeaderLabels(std::initializer_list<QLabel*> shown)
{
    for (QLabel* l : {Datelb, Btimelb, Etimelb, IDDevlb, Tolshlb, Shovlb, KoorLb, Bloklb, Diamlb, Izdlb, KYLb, Templb,
                      Lenlb, Layerslb})
        l->setVisible(std::find(shown.begin(), shown.end(), l) != shown.end());
}

// ---------------------------------------------------------------- start-up and layout

void TMainForm::FormCreate()
{
    // Settings load before the chart colours, which come from the palette. The first history entry
    // is selected with settingBox_ set, so FileNameBoxChange does not run. ResetView then hides
    // everything that depends on a file.
    SetApplicationTitle(Dorvres::_apptitle);
    LoadSettings();
    ApplyChartColors();
    settingBox_ = true;
    FileNameBox->setCurrentIndex(0);
    settingBox_ = false;
    ResetView();
}

void TMainForm::ResetView()
{
    Panel1->hide();
    DViewMn->menuAction()->setEnabled(false);
    // A zoom limit may have disabled the button or its action.
    for (auto [button, action, picture] : {std::tuple{ToolIncBttn, AIncrease, 26}, std::tuple{ToolDecBttn, ADecrease, 24}}) {
        if (!button->isEnabled() || !action->isEnabled())
            SetZoomCommand(action, button, true, picture);
    }
    for (QAction* a : {AShowLegend, AShowGraph, AShowTable, ABeginPosition, AFrPos, AUpPos})
        a->setVisible(false);
    if (ToolButton16->isVisible())
        ToolButton16->setVisible(false);
    for (QAction* a : {AIncrease, ADecrease, APrnt, AView})
        a->setVisible(false);
    ResMn->setVisible(false);
    SetMn->menuAction()->setVisible(false);
    ADChMn->menuAction()->setVisible(false);
    HDChnMn->menuAction()->setVisible(false);
    SetToolVisible(HDColorBttn, false);
    ResTbCtl->hide();
    SetToolVisible(ResToolBtn, false);
    if (ToolButton6->isVisible())
        ToolButton6->setVisible(false);
    // setChecked emits toggled, not clicked, so ResToolBtnClick does not run.
    if (ResToolBtn->isChecked())
        ResToolBtn->setChecked(false);
    SetToolVisible(ViewToolBtn, false);
    DtmPanel->hide();
    HDefPanel->hide();
    SetToolVisible(ADColorBttn, false);
    ADPanel->hide();
}

// ---------------------------------------------------------------- file commands

void TMainForm::AFileOpenExecute()
{
    // With the report tab open, the user is asked whether to save even without edits. No clears
    // the mark; Yes with an empty shownFile_ saves nothing and goes on.
    if (ResTbCtl->isVisibleTo(this)) {
        if (!AskSaveReport())
            reportModified_ = false;
        else if (!shownFile_.empty() && !SaveReport(shownFile_))
            return;   // not saved: no dialog, the edits stay in the open tab
    }
    // A cancelled dialog leaves the name empty. When ReadResultFile returns −1, IsNoFileName
    // decides whether the not-opened message appears.
    CurrentFile.clear();
    const QStringList names = RunOpenDialog ? RunOpenDialog(Q(DataDir)) : QStringList();
    if (!names.isEmpty())
        CurrentFile = S(names.first());
    if (ReadResultFile(CurrentFile) == -1) {
        if (!IsNoFileName(CurrentFile))
            ShowMessage(std::string(Dorvres::_fil) + "\n" + CurrentFile + "\n" + Dorvres::_notopen);
        return;
    }
    // A failed read has already returned, leaving the held data and the box untouched.
    FolderStep();
    FreeHeldData();
    settingBox_ = true;
    // Each open appends an entry, even for a name already listed, and selects it as the program's
    // change.
    FileNameBox->addItem(Q(CurrentFile));
    FileNameBox->setCurrentIndex(FileNameBox->count() - 1);
    FileNameBox->setEditText(Q(CurrentFile));
    settingBox_ = false;
    // An auto-thickness file starts with its legend closed: a checked legend button is cleared and
    // the window is hidden.
    if (IsAutoThick && AShowLegend->isChecked()) {
        AShowLegend->setChecked(false);
        if (LegendForm)
            LegendForm->hide();
    }
    DispatchByKind();
}

void TMainForm::FileNameBoxChange()
{
    if (!AskToSaveEditedReport()) {
        // Not switched: the box shows the file on show again.
        settingBox_ = true;
        // Exact, case-sensitive match. When shownFile_ is not listed, only the text is put back.
        const int entry = FileNameBox->findText(Q(shownFile_), Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (entry >= 0)
            FileNameBox->setCurrentIndex(entry);
        FileNameBox->setEditText(Q(shownFile_));
        settingBox_ = false;
        return;
    }
    // The current text, typed or picked, is the name to open.
    CurrentFile = S(FileNameBox->currentText());
    if (ReadResultFile(CurrentFile) == -1) {
        ShowMessage(std::string(Dorvres::_fil) + "\n" + CurrentFile + Dorvres::_notopen);
        // On a failed read, the header strip and thickness panel hide, but the held data is not
        // freed.
        Panel1->hide();
        DtmPanel->hide();
        return;
    }
    FolderStep();
    FreeHeldData();
    DispatchByKind();
}

void TMainForm::FileNameBoxClick() {}

void TMainForm::ACloseFileExecute()
{
    if (!AskToSaveEditedReport())
        return;
    // The header strip and chart hide before anything else is checked; with no file name, nothing
    // more happens.
    Panel1->hide();
    AutoChrt->hide();
    if (IsNoFileName(CurrentFile))
        return;
    std::vector<std::string> history;
    for (const QString& s : History())
        history.push_back(S(s));
    // CloseHistoryEntry works on a copy of the list and gives the entry to remove and the entry to
    // show. A shown value of −1 leaves the box empty.
    const CloseStep step = CloseHistoryEntry(history, CurrentFile);
    settingBox_ = true;
    if (step.removed >= 0)
        FileNameBox->removeItem(step.removed);
    FileNameBox->setCurrentIndex(step.shown);
    FileNameBox->setEditText(step.shown >= 0 ? FileNameBox->itemText(step.shown) : QString());
    settingBox_ = false;
    // The box now names the next file. An empty name resets the window to its no-file state and
    // forgets shownFile_.
    CurrentFile = S(FileNameBox->currentText());
    if (CurrentFile.empty()) {
        Panel1->hide();
        if (LegendForm && LegendForm->isVisible())
            LegendForm->hide();
        if (ADLegendForm && ADLegendForm->isVisible())
            ADLegendForm->hide();
        ResetView();
        shownFile_.clear();
        return;
    }
    if (ReadResultFile(CurrentFile) == -1) {
        ShowMessage(std::string(Dorvres::_fil) + "\n" + CurrentFile + Dorvres::_notopen);
        Panel1->hide();
        return;
    }
    // No FolderStep here: the working folder stays that of the file that was closed.
    FreeHeldData();
    DispatchByKind();
}

void TMainForm::AShowLegendExecute()
{
    // Only automatic files have a legend window: auto-thickness uses LegendForm and auto-flaw uses
    // ADLegendForm. A null form counts as no legend.
    QWidget* legend = IsAutoThick ? static_cast<QWidget*>(LegendForm)
                      : IsAutoFlaw ? static_cast<QWidget*>(ADLegendForm)
                                   : nullptr;
    if (!legend) {
        // The check button follows the legend window only.
        AShowLegend->setChecked(false);
        return;
    }
    // Toggles the window, then sets the check from its real visibility, overriding the toggle that
    // the checkable action already made.
    legend->setVisible(!legend->isVisible());
    AShowLegend->setChecked(legend->isVisible());
}

void TMainForm::AReceive_datExecute()
{
    // FetchProgram is looked up in FetchFolder, or in the working directory "." when that is
    // empty.
    const std::string path = (FetchFolder.empty() ? std::string(".") : FetchFolder) + "/" + FetchProgram;
    const std::string command = path + " ";
    // Only a missing program is reported; other start results show nothing.
    if (StartProgram(path) == StartFileNotFound)
        ShowMessage("Файл " + command + " \n" + " \n не найден.\n");
}

void TMainForm::AExitExecute() { close(); }

void TMainForm::closeEvent(QCloseEvent* event)
{
    // Every close (close box, Выход, the window manager) comes here. Unsaved
    // edits of the report are offered for saving first; a Yes whose save
    // failed keeps the window open with the edits, and nothing is freed.
    if (!AskToSaveEditedReport()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::FormClose()
{
    // With a file of any kind held, its data is freed and every kind flag is cleared, so
    // FormDestroy later finds nothing to free.
    if (IsAutoThick || IsAutoFlaw || IsHandFlaw || IsHandThick) {
        FreeHeldData();
        IsAutoThick = IsAutoFlaw = IsHandFlaw = IsHandThick = false;
    }
    // Settings are written on each accepted close.
    SaveSettings();
}

void TMainForm::FormDestroy()
{
    if (IsAutoThick || IsAutoFlaw || IsHandFlaw || IsHandThick) {
        FreeHeldData();
        IsAutoThick = IsAutoFlaw = IsHandFlaw = IsHandThick = false;
    }
    // Writes the settings file and deletes its object once; a null SettingsIni is skipped.
    if (SettingsIni) {
        SettingsIni->UpdateFile();
        delete SettingsIni;
        SettingsIni = nullptr;
    }
}

// ---------------------------------------------------------------- settings

void TMainForm::LoadSettings() { LoadSettingsFile(CurrentDirectory(), DetermineLocaleId()); }

void TMainForm::ApplyChartColors()
{
    // The chart colours are derived from the palette and applied at once; CrossPenColor takes one
    // palette entry.
    ChartColors = ChartColorsFromPalette();
    ApplyColorsToChart(ChartColors);
    CrossPenColor = ATPalette[6];
}

void TMainForm::SaveSettings() { SaveSettingsFile(ProgramPath()); }

// ---------------------------------------------------------------- report

void TMainForm::ClearReport()
{
    // Default fields empty the edits and the memo and clear the modified mark.
    SetReportFields(ReportFields());
}

ReportFields TMainForm::ReportFieldsOfForm() const
{
    ReportFields f;
    f.prot = S(ProtEdt->text());
    f.obj = S(ObjEdt->text());
    f.def = S(DefEdt->text());
    // The memo's lines: a line break at the very end starts no line of its own.
    QStringList lines = ZaklMem->toPlainText().split('\n');
    // Example: "a\nb\n" splits into a, b and an empty string, and dropping the last gives two
    // lines. An empty memo gives one empty string, which is dropped, so zakl is empty.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines)
        f.zakl.push_back(S(line));
    return f;
}

void TMainForm::SetReportFields(const ReportFields& f)
{
    ProtEdt->setText(Q(f.prot));
    ObjEdt->setText(Q(f.obj));
    DefEdt->setText(Q(f.def));
    QStringList lines;
    for (const std::string& l : f.zakl)
        lines << Q(l);
    QString text = lines.join('\n');
    // Example: lines a and "" join to "a\n"; adding "\n" gives "a\n\n", which ReportFieldsOfForm
    // reads back as a and "".
    if (!lines.isEmpty() && lines.last().isEmpty())
        text += '\n';   // else the empty last line would not count as one
    // Keeps the memo's handlers from trimming the text or marking it modified.
    settingReport_ = true;
    ZaklMem->setPlainText(text);
    settingReport_ = false;
    reportModified_ = false;
}

namespace {
// The labels' current captions are passed to the report file functions together with the fields.
ReportCaptions CaptionsOf(const QLabel* prot, const QLabel* obj, const QLabel* def, const QLabel* zakl)
{
    ReportCaptions c;
    c.prot = S(prot->text());
    c.obj = S(obj->text());
    c.def = S(def->text());
    c.zakl = S(zakl->text());
    return c;
}
}   // namespace

bool TMainForm::SaveReport(const std::string& resultName)
{
    if (!SaveReportFile(resultName, ReportFieldsOfForm(), CaptionsOf(ProtLb, ObjLb, DefLb, ZaklLb)))
        return false;
    reportModified_ = false;
    return true;
}

void TMainForm::LoadReport(const std::string& resultName)
{
    ReportFields f;
    // When LoadReportFile fails, the form keeps its current fields and its modified mark.
    if (LoadReportFile(resultName, CaptionsOf(ProtLb, ObjLb, DefLb, ZaklLb), &f))
        SetReportFields(f);
}

void TMainForm::BuildReportHeader()
{
    // The auto-thickness header is read through its TAutoFlawHeader base; every other kind uses
    // AutoFlawHeader.
    const TAutoFlawHeader& h = IsAutoThick ? static_cast<const TAutoFlawHeader&>(AutoThickHeader) : AutoFlawHeader;
    ReportHeaderInput in;
    in.protText = S(ProtEdt->text());
    in.objCaption = S(ObjLb->text());
    in.objText = S(ObjEdt->text());
    in.dateCaption = S(Datelb->text());
    in.beginCaption = S(Btimelb->text());
    in.endCaption = S(Etimelb->text());
    in.seamCaption = S(Shovlb->text());
    in.productCaption = S(Izdlb->text());
    in.blockCaption = S(Bloklb->text());
    in.temperatureCaption = S(Templb->text());
    in.autoThick = IsAutoThick;
    in.deviceNumber = h.DeviceNumber;
    in.diameter = h.Diameter;
    in.thickness = h.Thickness;
    in.threshold = ThresholdThickness;
    // Captions come from the labels on show; the values come from the header and
    // ThresholdThickness.
    ReportLines = BuildReportLines(in);
}

void TMainForm::ResToolBtnClick()
{
    // Closing the tab asks to save even without edits, and a failed save keeps it open. Opening
    // loads shownFile_'s saved report first; for a manual file, an empty object field is filled
    // from the header.
    if (ResTbCtl->isVisibleTo(this)) {
        if (AskSaveReport() && !shownFile_.empty() && !SaveReport(shownFile_)) {
            // Not saved: the tab stays open with the edits, its button pressed.
            ResToolBtn->setChecked(true);
            return;
        }
    } else {
        LoadReport(shownFile_);
        if ((IsHandFlaw || IsHandThick) && ObjEdt->text().isEmpty())
            ObjEdt->setText(Q(HandObjectField(HandHeader)));
    }
    // Toggles the tab and sets the button from the result, so the button is right also when the
    // menu item ResMn calls this.
    ResTbCtl->setVisible(!ResTbCtl->isVisibleTo(this));
    ResToolBtn->setChecked(ResTbCtl->isVisibleTo(this));
}

// ---------------------------------------------------------------- later work

void TMainForm::APrntExecute()
{
    // Kept for the whole method: its destructor puts back the edits the user chose not to save
    // once printing is done.
    const StoredReport stored(*this);
    if (!stored.Go())
        return;
    if (IsHandFlaw || IsHandThick) {
        // RunPrintDialog, when set, replaces the printer's own dialog.
        bool confirmed = RunPrintDialog ? RunPrintDialog() : Printer().ExecuteDialog(this, 1, 1);
        if (confirmed) {
            // The fields are read after StoredReport has loaded the saved report; the third edit
            // goes to Inspector.
            const ReportFields fields = ReportFieldsOfForm();
            THandReport report;
            report.Protocol = fields.prot;
            report.Object = fields.obj;
            report.Conclusion = fields.zakl;
            report.Inspector = fields.def;
            HandView->Print(report, Printer());
        }
    } else if (IsAutoFlaw) {
        PrintFlawMap();
    } else if (IsAutoThick) {
        PrintThickness();
    }
}
// Hands the panel resizes that eventFilter sees over to the hand view.
void TMainForm::HDefPanelResize() { HandView->PanelResized(); }

