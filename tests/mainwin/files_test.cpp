/*
 * Tests the main window's file handling: opening each file kind, the history box of opened names,
 * switching between its entries by picking or typing, closing entries, the legend windows, and the
 * settings file read at start and written at close. Each test builds the window with Create, makes
 * sample files with Hand, Auto or Thick, and drives it with Open, Pick and the close action. It
 * then checks the shown panels and labels, the process-wide globals (CurrentFile, DataDir,
 * DataBuffer, the kind flags) and the messages the fixture caught. The history box is the state
 * most tests follow: an open appends an entry, and a close removes the first entry whose name
 * matches the shown one exactly, then shows the entry that followed it or the new last one. A
 * refused open keeps the previous view.
 */
#include <QScrollArea>
#include <QTest>
#include <sys/stat.h>

#include "common/cp1251.h"
#include "mainwinfixture.h"
#include "platform/base/safefile.h"
#include "platform/qt/actionpictures.h"
#include "support/writeconditions.h"
#include "viewer/core/viewhdef.h"

namespace {
using Labels = std::vector<QLabel*>;

// Every header strip label; each open test checks which of them are shown, so a new label belongs
// in this list.
Labels AllLabels(TMainForm* f)
{
    return {f->Datelb, f->Btimelb, f->Etimelb, f->IDDevlb, f->Tolshlb, f->Shovlb, f->KoorLb,
            f->Bloklb, f->Diamlb,  f->Izdlb,   f->KYLb,    f->Templb,  f->Lenlb,  f->Layerslb};
}

// The text shown when a file cannot be opened: the open command puts a line break between the name
// and the ending, a switch does not. E.g. NotOpen("x", false) is _fil + "\nx" + _notopen.
std::string NotOpen(const std::string& name, bool openCommand)
{
    return std::string(Dorvres::_fil) + "\n" + name + (openCommand ? "\n" : "") + Dorvres::_notopen;
}
}   // namespace

// One open per kind in turn; after each, the box has grown by one, the newest entry is current,
// exactly one of the three panels shows, and only that kind's labels appear.
TEST_F(MainWindowTest, OpeningEachKindShowsItsView)
{
    TMainForm* f = Create();
    HandFileSpec thick;
    thick.kind = HandThick;
    AutoFileSpec autoThick;
    autoThick.kind = AutoThick;
    autoThick.channels = 4;
    // dataBytes is the size DataBuffer must get: 140 for both manual kinds, and for the automatic
    // kinds what the fixture's size helpers give.
    const struct {
        const char* what;
        std::string path;
        QWidget* panel;
        Labels labels;
        const char* date;
        size_t dataBytes;
    } rows[] = {
        {"manual flaw detector", Hand("a.dhn"), f->HDefPanel, {f->Datelb, f->Btimelb, f->IDDevlb, f->Bloklb, f->Templb},
         "Дата:05-03-2004", 140},
        {"manual thickness gauge", Hand("b.dht", thick), f->HDefPanel,
         {f->Datelb, f->Btimelb, f->IDDevlb, f->Bloklb, f->Templb}, "Дата:05-03-2004", 140},
        {"flaw detector", Auto("c.dau"), f->ADPanel,
         {f->Datelb, f->Btimelb, f->Etimelb, f->IDDevlb, f->Bloklb, f->Templb, f->Tolshlb, f->Diamlb, f->Lenlb,
          f->Shovlb, f->Izdlb, f->Layerslb},
         "Дата:05-03-2004", ExpectedFlawDataBytes(1000, 3)},
        {"thickness gauge", Auto("d.dtm", autoThick), f->DtmPanel,
         {f->Datelb, f->Btimelb, f->Etimelb, f->IDDevlb, f->Bloklb, f->Templb, f->Tolshlb, f->Diamlb, f->Lenlb,
          f->Shovlb, f->Izdlb},
         "Дата:05-03-2004", ExpectedThickDataBytes(1000)},
    };
    // entries counts the opens so far, since each open appends one box entry.
    int entries = 0;
    for (const auto& r : rows) {
        Open(r.path);
        ++entries;
        EXPECT_TRUE(messages.shown.empty()) << r.what << ": " << (messages.shown.empty() ? "" : messages.shown[0].text);
        EXPECT_EQ(f->FileNameBox->count(), entries) << r.what;
        EXPECT_EQ(BoxText(), r.path) << r.what;
        EXPECT_EQ(f->FileNameBox->currentIndex(), entries - 1) << r.what;
        EXPECT_EQ(f->ShownFile(), r.path) << r.what;
        // A file from another folder makes that folder both DataDir and the process's current
        // directory.
        EXPECT_EQ(DataDir, dataDir) << r.what;
        EXPECT_EQ(CurrentDirectory(), dataDir) << r.what;
        // Only the panel of the opened kind may be shown.
        for (QWidget* p : {static_cast<QWidget*>(f->HDefPanel), static_cast<QWidget*>(f->ADPanel),
                           static_cast<QWidget*>(f->DtmPanel)})
            EXPECT_EQ(Shown(p), p == r.panel) << r.what << " " << p->objectName().toStdString();
        EXPECT_TRUE(Shown(f->Panel1)) << r.what;
        for (QLabel* l : AllLabels(f)) {
            const bool expected = std::find(r.labels.begin(), r.labels.end(), l) != r.labels.end();
            EXPECT_EQ(Shown(l), expected) << r.what << " " << l->objectName().toStdString();
        }
        EXPECT_EQ(f->Datelb->text().toStdString(), r.date) << r.what;
        EXPECT_NE(DataBuffer, nullptr) << r.what;
        EXPECT_EQ(DataBufferSize, r.dataBytes) << r.what;
        // The result commands appear for every kind once a file is open.
        EXPECT_TRUE(f->ToolVisible(f->ResToolBtn)) << r.what;
        EXPECT_TRUE(f->ResMn->isVisible()) << r.what;
        EXPECT_TRUE(f->SetMn->menuAction()->isVisible()) << r.what;
        EXPECT_TRUE(f->APrnt->isVisible() && f->AIncrease->isVisible() && f->ADecrease->isVisible()) << r.what;
        messages.Clear();
    }
    // The open dialog started in DataDir each time.
    ASSERT_EQ(dialogFolders.size(), 4u);
    // The first dialog begins in startDir, as no file has set DataDir yet; the second begins in
    // dataDir, where the first file was.
    EXPECT_EQ(dialogFolders[0], startDir);
    EXPECT_EQ(dialogFolders[1], dataDir);
}

// Per kind, which kind-specific commands and colour menus are visible; the rows are the manual,
// flaw and thickness files in that order.
TEST_F(MainWindowTest, EachKindTurnsOnItsOwnCommands)
{
    TMainForm* f = Create();
    const std::string hand = Hand("a.dhn"), flaw = Auto("b.dau"), thick = Thick("c.dtm");
    const struct {
        std::string path;
        bool view, legend, thickCmds, dview, hdColors, hdBackground, adColors;
    } rows[] = {
        {hand, false, false, false, false, true, true, false},
        {flaw, true, true, false, false, false, false, true},
        {thick, true, true, true, true, true, false, false},
    };
    for (const auto& r : rows) {
        Open(r.path);
        EXPECT_EQ(f->AView->isVisible(), r.view) << r.path;
        EXPECT_EQ(f->AShowLegend->isVisible(), r.legend) << r.path;
        EXPECT_EQ(f->ToolButton6->isVisible(), r.legend) << r.path;
        for (QAction* a : {f->AShowTable, f->AShowGraph, f->ABeginPosition, f->AFrPos, f->AUpPos, f->ToolButton16})
            EXPECT_EQ(a->isVisible(), r.thickCmds) << r.path << " " << a->objectName().toStdString();
        EXPECT_EQ(f->DViewMn->menuAction()->isEnabled(), r.dview) << r.path;
        EXPECT_EQ(f->HDChnMn->menuAction()->isVisible(), r.hdColors) << r.path;
        EXPECT_EQ(f->ToolVisible(f->HDColorBttn), r.hdColors) << r.path;
        // The manual colour menu's background entries are only checked when the menu shows:
        // visible for manual files, hidden for thickness files.
        if (r.hdColors) {
            for (QAction* a : {f->HDChnMn1, f->HDChnMn3, f->HDChnMn5, f->HDN1, f->HDN2, f->HDN3})
                EXPECT_EQ(a->isVisible(), r.hdBackground) << r.path << " " << a->objectName().toStdString();
        }
        EXPECT_EQ(f->ADChMn->menuAction()->isVisible(), r.adColors) << r.path;
        EXPECT_EQ(f->ToolVisible(f->ADColorBttn), r.adColors) << r.path;
        // A thickness open shows its legend at once and presses the legend button; the flaw legend
        // stays closed until asked for.
        EXPECT_EQ(LegendForm->isVisible(), r.thickCmds) << r.path;
        EXPECT_EQ(f->LegBttn->isChecked(), r.thickCmds) << r.path;
        EXPECT_FALSE(ADLegendForm->isVisible()) << r.path;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// Each label's text for flaw, thickness and manual files under a user number format with a comma
// as decimal sign.
TEST_F(MainWindowTest, HeaderStripTexts)
{
    TMainForm* f = Create();
    SetUserNumberLocale({",", " "});
    AutoFileSpec desc;
    desc.thickness = 5;
    desc.temperature = 250;   // -5
    desc.place = Utf8ToCp1251("Шов 7");
    desc.product = Utf8ToCp1251("Труба");
    Open(Auto("a.dau", desc));
    EXPECT_EQ(f->Btimelb->text(), QString("Начало:08:00:00"));
    EXPECT_EQ(f->Etimelb->text(), QString("Окончание:09:30:44"));
    EXPECT_EQ(f->IDDevlb->text(), QString("Номер прибора:77"));
    EXPECT_EQ(f->Bloklb->text(), QString("Блок:2"));
    EXPECT_EQ(f->Templb->text(), QString("Температура:-5C"));
    // Thickness is stored in tenths of a millimetre: 5 gives 0,5 here and 125 gives 12,5 below.
    EXPECT_EQ(f->Tolshlb->text(), QString("Толщина(мм):0,5"));
    EXPECT_EQ(f->Diamlb->text(), QString("Диаметр(мм):1020"));
    EXPECT_EQ(f->Lenlb->text(), QString("Длина(мм):1000"));
    EXPECT_EQ(f->Shovlb->text(), QString("Шов:Шов 7"));
    EXPECT_EQ(f->Izdlb->text(), QString("Изделие:Труба"));
    EXPECT_EQ(f->Layerslb->text(), QString("Число слоев:3"));

    desc.kind = AutoThick;
    desc.channels = 4;
    desc.thickness = 125;
    desc.temperature = 20;
    Open(Auto("b.dtm", desc));
    // For thickness files the place label takes another caption; the place text itself is the
    // same.
    EXPECT_EQ(f->Shovlb->text(), QString("Участок:Шов 7"));
    EXPECT_EQ(f->Tolshlb->text(), QString("Толщина(мм):12,5"));
    // Positive temperatures get a plus sign, zero gets none.
    EXPECT_EQ(f->Templb->text(), QString("Температура:+20C"));
    // The thickness of an opened thickness file also becomes the global threshold.
    EXPECT_EQ(ThresholdThickness, 125);

    HandFileSpec hand;
    hand.temperature = 0;
    hand.probeNumber = 12;
    Open(Hand("c.dhn", hand));
    EXPECT_EQ(f->Templb->text(), QString("Температура:0C"));
    EXPECT_EQ(f->Bloklb->text(), QString("Блок:12"));
    EXPECT_EQ(f->IDDevlb->text(), QString("Номер прибора:321"));
    // The number format goes back to the default so later tests are not affected.
    ResetUserNumberLocale();
}

// A file failing its checksum: the reader's message comes first, then the window's own, which has
// the open command's line break.
TEST_F(MainWindowTest, RefusedOpenKeepsTheViewAndSaysSo)
{
    TMainForm* f = Create();
    const std::string good = Hand("a.dhn");
    Open(good);
    HandFileSpec bad;
    // A nonzero sumDelta makes the file fail its checksum, as the first message shows.
    bad.sumDelta = 1;
    const std::string broken = Hand("b.dhn", bad);
    messages.Clear();
    Open(broken);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_errchecksum) + broken);   // the reader's own
    EXPECT_EQ(messages.shown[1].text, NotOpen(broken, true));
    // CurrentFile names the refused file although nothing of it is shown and it gets no box entry.
    EXPECT_EQ(CurrentFile, broken);
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(good)}));
    EXPECT_EQ(BoxText(), good);
    EXPECT_TRUE(Shown(f->HDefPanel));
    EXPECT_TRUE(Shown(f->Panel1));
    EXPECT_EQ(f->ShownFile(), good);

    // A close after the failed open removes nothing and shows the first entry.
    messages.Clear();
    // The refused name has no entry, so nothing matches; CurrentFile goes back to the good file
    // with no message.
    f->ACloseFile->trigger();
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(good)}));
    EXPECT_EQ(CurrentFile, good);
    EXPECT_TRUE(messages.shown.empty());
}

// A cancelled open clears CurrentFile but keeps the box, DataDir and the shown panel.
TEST_F(MainWindowTest, CancelledOpenChangesNothing)
{
    TMainForm* f = Create();
    const std::string good = Hand("a.dhn");
    Open(good);
    ASSERT_TRUE(ChangeDirectory(startDir));
    Open("");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentFile, "");
    EXPECT_EQ(f->FileNameBox->count(), 1);
    EXPECT_EQ(DataDir, dataDir);
    EXPECT_TRUE(Shown(f->HDefPanel));
    // A close now only hides the header strip and the chart.
    f->ACloseFile->trigger();
    // With CurrentFile empty nothing in the box matches, so no entry goes and the manual panel
    // stays; only Panel1 is hidden.
    EXPECT_FALSE(Shown(f->Panel1));
    EXPECT_EQ(f->FileNameBox->count(), 1);
    EXPECT_TRUE(Shown(f->HDefPanel));
}

TEST_F(MainWindowTest, FolderStepOnlyWhenTheFolderChanges)
{
    TMainForm* f = Create();
    QTemporaryDir other;
    const std::string otherDir = other.path().toStdString();
    Open(Hand("a.dhn"));
    EXPECT_EQ(CurrentDirectory(), dataDir);
    // Same folder: the current directory is left alone.
    ASSERT_TRUE(ChangeDirectory(startDir));
    Open(Hand("b.dhn"));
    // b's folder equals DataDir, so no folder step runs and the directory chosen in between stays
    // current.
    EXPECT_EQ(CurrentDirectory(), startDir);
    EXPECT_EQ(DataDir, dataDir);
    // Another folder becomes current and the new DataDir.
    Open(Hand("c.dhn", {}, otherDir));
    EXPECT_EQ(CurrentDirectory(), otherDir);
    EXPECT_EQ(DataDir, otherDir);
    // Closing changes neither.
    ASSERT_TRUE(ChangeDirectory(startDir));
    f->ACloseFile->trigger();
    EXPECT_EQ(DataDir, otherDir);
    EXPECT_EQ(CurrentDirectory(), startDir);
    // Leaves the process in home rather than in the temporary folder, which is deleted when other
    // goes out of scope.
    ASSERT_TRUE(ChangeDirectory(home));
}

TEST_F(MainWindowTest, SwitchingByPickingAnEntry)
{
    TMainForm* f = Create();
    const std::string hand = Hand("a.dhn"), flaw = Auto("b.dau");
    Open(hand);
    Open(flaw);
    // Picking entry 0 reloads the manual file: its flag, its 140-byte buffer and its panel come
    // back, and no entry is added.
    Pick(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentFile, hand);
    EXPECT_TRUE(Shown(f->HDefPanel));
    EXPECT_FALSE(Shown(f->ADPanel));
    EXPECT_TRUE(IsHandFlaw);
    EXPECT_EQ(DataBufferSize, 140u);
    EXPECT_EQ(f->FileNameBox->count(), 2);
}

// A switch takes the shown file's folder as DataDir, the open and close
// commands' own box changes must not run one.
TEST_F(MainWindowTest, TextSetByCodeRunsNoSwitch)
{
    TMainForm* f = Create();
    Open(Hand("a.dhn"));
    Open(Hand("b.dhn"));
    // DataDir is set to a value no open file has, so any switch run by the close would show in it.
    DataDir = startDir;
    f->ACloseFile->trigger();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(f->FileNameBox->count(), 1);
    EXPECT_EQ(DataDir, startDir);
    f->ACloseFile->trigger();   // the last entry: the box empties
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(f->FileNameBox->count(), 0);
    EXPECT_EQ(DataDir, startDir);
}

TEST_F(MainWindowTest, PickingTheEntryOnShowChangesNothing)
{
    TMainForm* f = Create();
    const std::string a = Hand("a.dhn"), b = Hand("b.dhn");
    Open(a);
    Open(b);
    Open(b);   // the same name twice: entries a, b, b
    // A zoom step and a text in ProtEdt mark the shown state; a reload would put them back to 3
    // and empty.
    f->AIncrease->trigger();
    ASSERT_EQ(HDefView.ZoomX, 4);
    f->ProtEdt->setText("12");
    DataDir = startDir;
    for (int entry : {2, 1}) {   // the entry itself, and one with the same text
        Pick(entry);
        EXPECT_TRUE(messages.shown.empty()) << entry;
        EXPECT_EQ(HDefView.ZoomX, 4) << entry;
        EXPECT_EQ(f->ProtEdt->text(), QString("12")) << entry;
        EXPECT_EQ(DataDir, startDir) << entry;
    }
    // Picking a different entry does reload: zoom back to 3, ProtEdt cleared and DataDir following
    // the file.
    Pick(0);
    EXPECT_EQ(CurrentFile, a);
    EXPECT_EQ(HDefView.ZoomX, 3);
    EXPECT_EQ(f->ProtEdt->text(), QString());
    EXPECT_EQ(DataDir, dataDir);
}

TEST_F(MainWindowTest, TypingInTheBoxSwitchesOnEveryEdit)
{
    TMainForm* f = Create();
    const std::string hand = Hand("a.dhn");
    Open(hand);
    // Setting the text by code runs no switch; each key press in the edit does, with the name
    // typed so far.
    f->FileNameBox->setEditText(QString());
    // After "x" the box names "x": the reader fails to open it, and the switch adds its own
    // message without the open command's line break.
    QTest::keyClicks(f->FileNameBox->lineEdit(), "x");
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, std::string(Dorvres::_fil) + "\nx" + Dorvres::_notopen);   // the reader's
    EXPECT_EQ(messages.shown[1].text, NotOpen("x", false));
    EXPECT_EQ(CurrentFile, "x");
    // The failed switch hides the header strip; the manual view stays.
    EXPECT_FALSE(Shown(f->Panel1));
    EXPECT_TRUE(Shown(f->HDefPanel));
    EXPECT_TRUE(IsHandFlaw);
    EXPECT_NE(DataBuffer, nullptr);

    // Clearing the text switches to the empty name: only the switch's message.
    messages.Clear();
    QTest::keyClick(f->FileNameBox->lineEdit(), Qt::Key_Backspace);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, NotOpen("", false));

    // Typing the name of a good file shows it.
    messages.Clear();
    // All of the good name but its last letter is set by code, which switches nothing; typing the
    // final "n" of ".dhn" completes it, and that edit switches.
    f->FileNameBox->setEditText(QString::fromStdString(hand.substr(0, hand.size() - 1)));
    QTest::keyClicks(f->FileNameBox->lineEdit(), "n");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(Shown(f->Panel1));
    EXPECT_EQ(f->FileNameBox->count(), 1);   // switching adds no entry
}

TEST_F(MainWindowTest, FailedSwitchHidesTheThicknessPanel)
{
    TMainForm* f = Create();
    Open(Thick("a.dtm"));
    f->FileNameBox->setEditText("/no/such.dtm");
    // activated is what choosing the entry in the list emits; here the text names a file that does
    // not exist.
    emit f->FileNameBox->activated(0);
    EXPECT_FALSE(Shown(f->DtmPanel));
    EXPECT_FALSE(Shown(f->Panel1));
    // The kind flag still says thickness; only the panel and the header strip are hidden.
    EXPECT_TRUE(IsAutoThick);
}

TEST_F(MainWindowTest, ClosingFollowsTheHistory)
{
    TMainForm* f = Create();
    // b is a manual thickness file; the lambda called in place builds its spec.
    const std::string a = Hand("a.dhn"), b = Hand("b.dht", [] {
        HandFileSpec s;
        s.kind = HandThick;
        return s;
    }()),
                      c = Auto("c.dau");
    Open(a);
    Open(b);
    Open(c);
    Pick(1);   // b on show
    ASSERT_EQ(CurrentFile, b);
    f->ACloseFile->trigger();   // the middle one: the third is shown
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(a), QString::fromStdString(c)}));
    EXPECT_EQ(CurrentFile, c);
    EXPECT_EQ(BoxText(), c);
    EXPECT_TRUE(Shown(f->ADPanel));
    f->ACloseFile->trigger();   // the last one: the new last is shown
    EXPECT_EQ(CurrentFile, a);
    EXPECT_TRUE(Shown(f->HDefPanel));
    EXPECT_FALSE(Shown(f->ADPanel));
    f->ACloseFile->trigger();   // the only one: the empty layout
    EXPECT_EQ(f->FileNameBox->count(), 0);
    EXPECT_EQ(CurrentFile, "");
    EXPECT_EQ(BoxText(), "");
    EXPECT_FALSE(Shown(f->HDefPanel));
    EXPECT_FALSE(Shown(f->Panel1));
    EXPECT_FALSE(f->ToolVisible(f->ResToolBtn));
    EXPECT_EQ(f->ShownFile(), "");
    // The kind flags and the data block stay until the window closes.
    EXPECT_TRUE(IsHandFlaw);
    EXPECT_NE(DataBuffer, nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MainWindowTest, ADhtThatBecomesCurrentThroughACloseIsShownManually)
{
    TMainForm* f = Create();
    HandFileSpec s;
    s.kind = HandThick;
    const std::string dht = Hand("a.dht", s);
    Open(dht);
    Open(Thick("b.dtm"));
    // Closing the .dtm makes the .dht current; it must come up in the manual panel with the
    // thickness legend closed, not in the thickness panel.
    f->ACloseFile->trigger();
    EXPECT_EQ(CurrentFile, dht);
    EXPECT_TRUE(IsHandThick);
    EXPECT_TRUE(Shown(f->HDefPanel));
    EXPECT_FALSE(Shown(f->DtmPanel));
    EXPECT_FALSE(LegendForm->isVisible());
}

TEST_F(MainWindowTest, DuplicateEntries)
{
    TMainForm* f = Create();
    const std::string a = Hand("a.dhn"), b = Auto("b.dau");
    Open(a);
    Open(b);
    Open(a);   // a second, equal entry
    EXPECT_EQ(f->FileNameBox->count(), 3);
    f->ACloseFile->trigger();   // removes the first "a"; "b" followed it
    // With entries a, b, a, the shown a matches entry 0 first, so that entry goes and b is shown.
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(b), QString::fromStdString(a)}));
    EXPECT_EQ(CurrentFile, b);
    EXPECT_TRUE(Shown(f->ADPanel));
}

TEST_F(MainWindowTest, ClosingComparesNamesExactly)
{
    TMainForm* f = Create();
    // Both are separate files; closing a.dhn must not take A.DHN, which a case-blind compare would
    // find first.
    const std::string upper = Hand("A.DHN"), lower = Hand("a.dhn");
    Open(upper);
    Open(lower);
    f->ACloseFile->trigger();
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(upper)}));
    EXPECT_EQ(CurrentFile, upper);
}

TEST_F(MainWindowTest, FailedReloadAfterACloseKeepsTheClosedView)
{
    TMainForm* f = Create();
    const std::string a = Hand("a.dhn"), b = Auto("b.dau");
    Open(a);
    Open(b);
    Pick(0);
    // b is deleted while a is shown, so the close's reload of b fails.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(b)));
    messages.Clear();
    f->ACloseFile->trigger();   // a goes, b cannot be read
    ASSERT_EQ(messages.shown.size(), 2u);
    // The second message is the switch's, without a line break; the first is the reader's.
    EXPECT_EQ(messages.shown[1].text, NotOpen(b, false));
    EXPECT_EQ(f->History(), QStringList({QString::fromStdString(b)}));
    // The failed reload hides the header strip but leaves the manual panel of the closed file.
    EXPECT_FALSE(Shown(f->Panel1));
    EXPECT_TRUE(Shown(f->HDefPanel));
}

TEST_F(MainWindowTest, LegendToggle)
{
    TMainForm* f = Create();
    Open(Thick("a.dtm"));
    ASSERT_TRUE(LegendForm->isVisible());
    f->AShowLegend->trigger();
    EXPECT_FALSE(LegendForm->isVisible());
    EXPECT_FALSE(f->LegBttn->isChecked());
    f->AShowLegend->trigger();
    EXPECT_TRUE(LegendForm->isVisible());
    EXPECT_TRUE(f->LegBttn->isChecked());

    // Another thickness file with the legend open: hidden, released, then shown again.
    bool sawHidden = false;
    // Spy records any Hide event, to show that the next thickness open first hides the legend and
    // then shows it again.
    struct Spy : QObject {
        bool* hidden;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Hide)
                *hidden = true;
            // Returning false lets the event go on to the legend.
            return false;
        }
    } spy;
    spy.hidden = &sawHidden;
    LegendForm->installEventFilter(&spy);
    Open(Thick("b.dtm"));
    EXPECT_TRUE(sawHidden);
    EXPECT_TRUE(LegendForm->isVisible());
    EXPECT_TRUE(f->LegBttn->isChecked());

    // A flaw file hides the thickness legend and shows neither; its own legend waits for the
    // toggle.
    Open(Auto("c.dau"));
    EXPECT_FALSE(LegendForm->isVisible());
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->LegBttn->isChecked());
    f->AShowLegend->trigger();
    EXPECT_TRUE(ADLegendForm->isVisible());
    EXPECT_TRUE(f->LegBttn->isChecked());
    EXPECT_FALSE(LegendForm->isVisible());

    // Closing the legend with its close box raises the button.
    ADLegendForm->close();
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->LegBttn->isChecked());

    // Closing the last entries hides both legend windows.
    f->AShowLegend->trigger();
    ASSERT_TRUE(ADLegendForm->isVisible());
    // Three closes empty the box, which holds a.dtm, b.dtm and c.dau.
    f->ACloseFile->trigger();
    f->ACloseFile->trigger();
    f->ACloseFile->trigger();
    EXPECT_EQ(f->FileNameBox->count(), 0);
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(LegendForm->isVisible());
    // The filter goes before spy, a local, is destroyed.
    LegendForm->removeEventFilter(&spy);
}

TEST_F(MainWindowTest, LegendToggleDoesNothingForManualFiles)
{
    TMainForm* f = Create();
    Open(Hand("a.dhn"));
    // For manual files the toggle shows no legend and leaves the button up.
    f->AShowLegend->trigger();
    EXPECT_FALSE(LegendForm->isVisible());
    EXPECT_FALSE(ADLegendForm->isVisible());
    EXPECT_FALSE(f->LegBttn->isChecked());
}

TEST_F(MainWindowTest, ClosingTheWindowFreesTheDataAndSavesTheSettings)
{
    TMainForm* f = Create();
    QTemporaryDir other;
    const std::string otherDir = other.path().toStdString();
    Open(Hand("a.dhn"));
    Open(Auto("b.dau", {}, otherDir));
    // One manual background colour is changed so the file shows it: 0x0000FF is stored as 255.
    HDPalette[0] = 0x0000FF;
    f->show();
    // The close frees the data block, clears all four kind flags and writes dorv.ini.
    f->close();
    EXPECT_EQ(DataBuffer, nullptr);
    EXPECT_FALSE(IsAutoFlaw || IsAutoThick || IsHandFlaw || IsHandThick);
    // Written into the folder that was current at start-up.
    TIniFile ini(startDir + "/dorv.ini");
    EXPECT_EQ(ini.ReadString("Files", "DataDir", ""), otherDir);
    // main holds the program's own path.
    EXPECT_EQ(ini.ReadString("Files", "main", ""), ProgramPath());
    EXPECT_EQ(ini.ReadInteger("Р.Дефектоскоп", "Фон", 0), 255);
    // Destroying the forms and resetting palettes and DataDir makes the next Create a fresh start
    // that must get both values back from the file.
    DestroyForms();

    // The next start reads them back.
    SetDefaultPalettes();
    DataDir.clear();
    ASSERT_TRUE(ChangeDirectory(startDir));
    Create();
    EXPECT_EQ(DataDir, otherDir);
    EXPECT_EQ(HDPalette[0], 0x0000FFu);
    EXPECT_TRUE(messages.shown.empty());
}

// With no dorv.ini at the start, a file opened from a folder whose name the
// file cannot store, after one from a folder it can: the close stores the
// earlier folder, and the next start's open dialog begins there.
TEST_F(MainWindowTest, LastFolderThatCanBeStoredIsKeptForTheNextStart)
{
    // odd's name ends in a check mark, which CP1251 cannot encode; plain's Cyrillic name can be.
    const std::string plain = dataDir + "/папка", odd = dataDir + "/папка✓";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(plain)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(odd)));
    TMainForm* f = Create();
    Open(Hand("a.dhn", {}, plain));
    Open(Auto("b.dau", {}, odd));
    // DataDir follows the file in memory; only the stored value stays at plain.
    EXPECT_EQ(DataDir, odd);
    f->show();
    f->close();
    EXPECT_TRUE(messages.shown.empty());
    DestroyForms();

    DataDir.clear();
    ASSERT_TRUE(ChangeDirectory(startDir));
    Create();
    EXPECT_EQ(DataDir, plain);
    // The cancelled open still records where its dialog began.
    Open("");
    ASSERT_FALSE(dialogFolders.empty());
    EXPECT_EQ(dialogFolders.back(), plain);
}

TEST_F(MainWindowTest, SettingsThatCannotBeWrittenSaySo)
{
    TMainForm* f = Create();
    // An empty dorv.ini exists before the close.
    ASSERT_TRUE(QFile(QString::fromStdString(startDir + "/dorv.ini")).open(QIODevice::WriteOnly));
    f->show();
    {
        // While diskFull lives, writing the settings fails, and the close shows exactly one
        // message for it.
        FileSizeLimit diskFull(5);
        f->close();
    }
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, Dorvres::_ininotopend);
}

// A pipe in the settings file's place, there at the start or made during
// the run: the window starts with the defaults and closes with the message.
TEST_F(MainWindowTest, PipeForTheSettingsBlocksNeitherTheStartNorTheClose)
{
    const std::string ini = startDir + "/dorv.ini";
    for (bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "there at the start" : "made during the run");
        if (atStart) {
            // Opening a FIFO for reading waits until the other end is opened, so a plain open in
            // Create or close would hang; the watchdog is there to catch that.
            ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
        }
        MustNotBlock watchdog;
        TMainForm* f = Create();
        // Settings that cannot be read leave DataDir at startDir.
        EXPECT_EQ(DataDir, startDir);
        if (!atStart) {
            ASSERT_EQ(mkfifo(ini.c_str(), 0644), 0);
        }
        f->show();
        messages.Clear();
        f->close();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_ininotopend});
        DestroyForms();
        // The pipe is still in place after the close, so nothing replaced it.
        EXPECT_EQ(unlink(ini.c_str()), 0);
    }
}

// A dorv.ini far larger than a settings file is: past the limit (a sparse
// 4 GiB file) it counts as one that cannot be read, so the window starts
// with the defaults, reads no more than the limit, and its close shows the
// settings message with the file left as it was; below it (50 MB) it is
// read, and replaced whole at the close, its other lines kept.
TEST_F(MainWindowTest, LargeSettingsFile)
{
    const std::string ini = startDir + "/dorv.ini";
    // The settings lines come first, in CP1251 with CRLF line ends.
    const std::string settings = Utf8ToCp1251("[Files]\r\nDataDir=" + dataDir + "\r\n[Р.Дефектоскоп]\r\nФон=255\r\n");
    std::string junk;
    // Every junk line has the same length, since the numbers 1000000 to 1000999 all have seven
    // digits.
    for (int i = 0; i < 1000; ++i)
        junk += "; line " + std::to_string(1000000 + i) + " of another program's notes\r\n";
    // uint64_t(4) << 30 is 4 GiB; 50u << 20 is 50 MiB, 52,428,800 bytes.
    const struct {
        const char* name;
        std::string chunk;   // empty: a hole after the settings
        uint64_t size;
        bool read;
    } rows[] = {
        {"sparse 4 GiB", "", uint64_t(4) << 30, false},
        {"50 MB", junk, 50u << 20, true},
    };
    QTemporaryDir other;
    const std::string otherDir = other.path().toStdString();
    const std::string dau = Auto("b.dau", {}, otherDir);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(ChangeDirectory(startDir));
        // The settings come first, then the file is filled to size with chunk repeated, or with a
        // hole when chunk is empty.
        ASSERT_TRUE(WriteLargeFile(ini, settings, r.chunk, r.size));
        struct stat before {};
        ASSERT_EQ(stat(ini.c_str(), &before), 0);
        SetDefaultPalettes();
        DataDir.clear();
        messages.Clear();
        // Peak memory before Create; reading the whole 4 GiB would raise it far beyond 256 MiB.
        const uint64_t peak = PeakMemory();
        TMainForm* f = Create();
        if (!r.read) {
            EXPECT_LT(PeakMemory() - peak, uint64_t(256) << 20) << "read no further than the limit";
        }
        EXPECT_EQ(DataDir, r.read ? dataDir : startDir);
        EXPECT_EQ(HDPalette[0], r.read ? 255u : HDPaletteDefaults[0]);
        EXPECT_TRUE(messages.shown.empty());
        Open(dau);
        f->show();
        messages.Clear();
        f->close();
        EXPECT_FALSE(f->isVisible());
        struct stat after {};
        ASSERT_EQ(stat(ini.c_str(), &after), 0);
        if (r.read) {
            EXPECT_TRUE(messages.shown.empty());
            TIniFile back(ini);
            EXPECT_EQ(back.ReadString("Files", "DataDir", ""), otherDir);
            EXPECT_EQ(back.ReadInteger("Р.Дефектоскоп", "Фон", 0), 255);
            // The flaw palette's default is written too, so the new file holds all settings, not
            // only the lines read in.
            EXPECT_EQ(back.ReadInteger("А.Дефект", "Об", 0), int(ADPaletteDefaults[0]));
            EXPECT_GT(after.st_size, before.st_size);
        } else {
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_ininotopend});
            // Same inode, size and block count: the file was neither replaced nor filled in.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_size, before.st_size);
            EXPECT_EQ(after.st_blocks, before.st_blocks);
        }
        // Every line of the file is still there, the last one whole.
        std::string now;
        // In the unread case only settings.size() bytes are read, which keeps the 4 GiB hole out
        // of memory.
        ASSERT_TRUE(ReadRegularFile(ini, &now, r.read ? size_t(after.st_size) : settings.size()));
        if (r.read) {
            // length is the junk's share of the file, 52,428,800 minus the settings' size, which
            // need not be a whole number of chunks.
            const size_t from = now.find(r.chunk.substr(0, 40)), length = size_t(r.size - settings.size());
            ASSERT_NE(from, std::string::npos);
            ASSERT_GE(now.size(), from + length + 2);
            for (size_t at = 0; at < length; at += r.chunk.size()) {
                // The last piece may be part of a chunk, so n is cut to what is left.
                const size_t n = std::min(r.chunk.size(), length - at);
                ASSERT_EQ(now.compare(from + at, n, r.chunk, 0, n), 0) << at;
            }
            // After the kept bytes comes a CRLF, so the cut junk line ends before the next written
            // line.
            EXPECT_EQ(now.compare(from + length, 2, "\r\n"), 0);
        } else {
            EXPECT_EQ(now, settings);
        }
        DestroyForms();
        unlink(ini.c_str());
    }
}

TEST_F(MainWindowTest, ResetViewLiftsTheZoomLimits)
{
    TMainForm* f = Create();
    Open(Auto("a.dau"));
    f->ToolIncBttn->setEnabled(false);
    // The limit state is set by hand: buttons disabled and other pictures set; the next open must
    // bring back pictures 26 and 24.
    f->ToolIncBttn->setIcon(QIcon(ActionPicture(27)));
    f->ADecrease->setEnabled(false);
    f->ADecrease->setIcon(QIcon(ActionPicture(25)));
    Open(Auto("b.dau"));
    EXPECT_TRUE(f->ToolIncBttn->isEnabled());
    EXPECT_TRUE(f->ToolDecBttn->isEnabled());
    EXPECT_TRUE(f->ADecrease->isEnabled());
    EXPECT_EQ(f->ToolIncBttn->icon().pixmap(16, 16).toImage(), ActionPicture(26).toImage());
    EXPECT_EQ(f->ToolDecBttn->icon().pixmap(16, 16).toImage(), ActionPicture(24).toImage());
}

TEST_F(MainWindowTest, LongNamesStayWholeInTheHistoryBox)
{
    TMainForm* f = Create();
    // Two 60-letter folder levels push the full names past 100 characters, the box's typing limit.
    const std::string folder = dataDir + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string a = Hand("a.dhn", {}, folder), b = Auto("b.dau", {}, folder);
    ASSERT_GT(a.size(), 100u);
    Open(a);
    EXPECT_EQ(BoxText(), a);
    Open(b);
    EXPECT_EQ(BoxText(), b);
    f->ACloseFile->trigger();   // shows a again, by its whole name
    EXPECT_TRUE(messages.shown.empty()) << (messages.shown.empty() ? "" : messages.shown[0].text);
    EXPECT_EQ(CurrentFile, a);
    EXPECT_TRUE(Shown(f->HDefPanel));
    // Picking an entry longer than the limit still finds the file.
    Pick(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentFile, a);
}

TEST_F(MainWindowTest, TypingInTheHistoryBoxStopsAtItsLimit)
{
    TMainForm* f = Create();
    // Typing stops at 100 characters, but a longer text set by code is kept and takes no more.
    const struct { const char* what; int before; const char* typed; int after; } rows[] = {
        {"empty box, 101 letters", 0, nullptr, 100},
        {"99 letters and two more", 99, "xy", 100},
        {"a longer name set by the program takes no more", 120, "x", 120},
    };
    for (const auto& r : rows) {
        f->FileNameBox->setEditText(QString(r.before, 'a'));
        EXPECT_EQ(f->FileNameBox->currentText().size(), r.before) << r.what;
        // A null typed stands for 101 'b's typed into the empty box.
        QTest::keyClicks(f->FileNameBox->lineEdit(), r.typed ? QString(r.typed) : QString(101, 'b'));
        EXPECT_EQ(f->FileNameBox->currentText().size(), r.after) << r.what;
    }
    // Deleting from a name over the limit works.
    f->FileNameBox->setEditText(QString(120, 'a'));
    // Deleting works above the limit: 120 becomes 119.
    QTest::keyClick(f->FileNameBox->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(f->FileNameBox->currentText().size(), 119);
}

TEST_F(MainWindowTest, EnterInTheHistoryBoxRunsNoSwitch)
{
    TMainForm* f = Create();
    const std::string a = Hand("a.dhn"), b = Auto("b.dau");
    Open(a);
    Open(b);
    // ResToolBtn and the typed "5" put a value in ProtEdt that a reload would clear.
    f->ResToolBtn->click();
    QTest::keyClicks(f->ProtEdt, "5");
    // The text names entry a, as typed; Enter neither edits nor picks.
    f->FileNameBox->setEditText(QString::fromStdString(a));
    messages.Clear();
    // Both the main Return key and the keypad Enter are tried.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(f->FileNameBox->lineEdit(), key);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CurrentFile, b);
    EXPECT_TRUE(Shown(f->ADPanel));
    // ProtEdt still holds 5, so no reload ran.
    EXPECT_EQ(f->ProtEdt->text(), QString("5"));
}
