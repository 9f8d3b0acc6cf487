// Colour commands: the palette entry each one writes for the kind on show,
// the colour dialog's start colour and cancel, and the colours kept in dorv.ini.
#include <QColorDialog>
#include <QFile>
#include <QTimer>
#include <algorithm>

#include "commands/commandfixture.h"
#include "platform/qt/canvas.h"
#include "platform/qt/chartwidget.h"
#include "viewer/core/viewadef.h"

namespace {
// Snapshot of the three global palettes, taken when the object is built. A snapshot made after a
// command shows what the command wrote, and two snapshots compare entry by entry.
struct Palettes {
    std::vector<TColor> hd, at, ad;
    Palettes()
        : hd(HDPalette, HDPalette + HDPaletteSize), at(ATPalette, ATPalette + ATPaletteSize),
          ad(ADPalette, ADPalette + ADPaletteSize)
    {
    }
    bool operator==(const Palettes& o) const { return hd == o.hd && at == o.at && ad == o.ad; }
};

enum class Kind { Hand, Thick, Flaw };
// None marks a command that has no palette entry for the kind on show.
enum Which { HD, AT, AD, None };

// One menu item tried with one kind: the palette and entry its command must write, or None.
struct Row {
    Kind kind;
    const char* item;   // object name of the menu item
    Which palette;
    // Index into the palette named by palette. It is unused when palette is None.
    int entry;
};

// Both menus of each command: the main menu's item and the colour button's.
const Row Rows[] = {
    {Kind::Hand, "HDN1", HD, 0},      {Kind::Hand, "HDChnMn1", HD, 0},  {Kind::Hand, "HDN5", HD, 1},
    {Kind::Hand, "HDChnMn2", HD, 1},  {Kind::Hand, "HDN2", HD, 2},      {Kind::Hand, "HDChnMn3", HD, 2},
    {Kind::Hand, "HDN4", HD, 3},      {Kind::Hand, "HDChnMn4", HD, 3},  {Kind::Hand, "HDN3", HD, 4},
    {Kind::Hand, "HDChnMn5", HD, 4},  {Kind::Hand, "HDN6", HD, 5},      {Kind::Hand, "HDChnMn6", HD, 5},
    {Kind::Thick, "HDN4", AT, 4},     {Kind::Thick, "HDChnMn4", AT, 4}, {Kind::Thick, "HDN5", AT, 6},
    {Kind::Thick, "HDChnMn2", AT, 6}, {Kind::Thick, "HDN6", AT, 5},     {Kind::Thick, "HDChnMn6", AT, 5},
    {Kind::Thick, "HDN1", None, 0},   {Kind::Flaw, "ADN1", AD, 0},      {Kind::Flaw, "ADN11", AD, 0},
    {Kind::Flaw, "N1", AD, 1},        {Kind::Flaw, "N3", AD, 1},        {Kind::Flaw, "ADN6", AD, 2},
    {Kind::Flaw, "N8", AD, 2},        {Kind::Flaw, "ADN7", AD, 3},      {Kind::Flaw, "N7", AD, 3},
    {Kind::Flaw, "ADN12", AD, 4},     {Kind::Flaw, "N9", AD, 4},        {Kind::Flaw, "ADN13", AD, 5},
    {Kind::Flaw, "N10", AD, 5},
};

// The colour goes through ToQColor, so a system colour is first resolved to its fixed value. Alpha
// is masked off on both sides, so only red, green and blue decide a match.
int CountColor(const QImage& image, TColor color)
{
    const QRgb rgb = ToQColor(color).rgb();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
    return n;
}

// Searches the actions of every menu of the form and returns the first with this object name, or
// nullptr when no menu holds it.
QAction* ItemNamed(TMainForm* f, const char* name)
{
    for (QMenu* m : f->findChildren<QMenu*>())
        for (QAction* a : m->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}
}   // namespace

class ColorCommandTest : public CommandTest {
protected:
    // Opens and shows one sample file for each kind.
    void OpenKind(Kind kind)
    {
        switch (kind) {
        case Kind::Hand: OpenShown(Hand("a.dhn")); break;
        case Kind::Thick: OpenShown(Thick("t.dtm")); break;
        case Kind::Flaw: OpenShown(Auto("f.dau")); break;
        }
    }
};

TEST_F(ColorCommandTest, EachCommandWritesItsEntryForTheKindOnShow)
{
    TMainForm* f = CreateShown();
    const TColor chosen = 0x123456;
    for (const Row& r : Rows) {
        SCOPED_TRACE(r.item);
        OpenKind(r.kind);
        // The palettes are reset for each row, so the only change from the defaults can be the one
        // this row's command writes.
        SetDefaultPalettes();
        // Read after the reset. The one entry the row names is then set to the chosen colour; a
        // None row expects the defaults unchanged.
        Palettes expected;
        if (r.palette == HD) expected.hd[r.entry] = chosen;
        if (r.palette == AT) expected.at[r.entry] = chosen;
        if (r.palette == AD) expected.ad[r.entry] = chosen;
        QAction* item = ItemNamed(f, r.item);
        ASSERT_NE(item, nullptr);
        // Cleared for each row, so the dialog count below covers this row alone.
        dialogStarts.clear();
        // One queued answer: the dialog, if it runs, returns OK with the chosen colour.
        answers = {chosen};
        item->trigger();
        EXPECT_EQ(Palettes(), expected);
        // The command of an entry the kind lacks opens no dialog.
        EXPECT_EQ(dialogStarts.size(), r.palette == None ? 0u : 1u);
        // Drops an answer that was left unused, so the next row's dialog cannot take it.
        answers.clear();
    }
}

TEST_F(ColorCommandTest, CancelledDialogChangesNothing)
{
    TMainForm* f = CreateShown();
    // No answers are queued here, so every dialog the fixture's recorder runs returns a cancel.
    for (const Row& r : Rows) {
        SCOPED_TRACE(r.item);
        OpenKind(r.kind);
        const Palettes before;
        // Captured before each command but compared only for the hand kind, whose picture is the
        // one on show.
        const QImage picture = f->HDImage->pixmap().toImage();
        const TColor cross = f->CrossPenColor;
        ItemNamed(f, r.item)->trigger();
        EXPECT_EQ(Palettes(), before);
        EXPECT_EQ(f->CrossPenColor, cross);
        if (r.kind == Kind::Hand) {
            EXPECT_EQ(f->HDImage->pixmap().toImage(), picture);
        }
    }
    // A cancel is no choice: the next dialog still starts from black.
    EXPECT_TRUE(std::all_of(dialogStarts.begin(), dialogStarts.end(), [](TColor c) { return c == 0; }));
}

TEST_F(ColorCommandTest, DialogStartsFromTheColourChosenLastInAnyCommand)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    answers = {0x0000FF};
    f->HDN1->trigger();
    f->HDN3->trigger();   // cancelled
    answers = {0x00FF00};
    f->HDN5->trigger();
    OpenShown(Auto("f.dau"));
    f->ADN13->trigger();   // cancelled
    // Trace: HDN1 starts from black and picks 0x0000FF. HDN3 starts from it and cancels. HDN5
    // still starts from 0x0000FF and picks 0x00FF00. ADN13, on another kind, starts from 0x00FF00.
    EXPECT_EQ(dialogStarts, (std::vector<TColor>{0, 0x0000FF, 0x0000FF, 0x00FF00}));
    // Not the colour of the entry being changed.
    EXPECT_NE(ADPalette[5], 0x00FF00u);
}

TEST_F(ColorCommandTest, ManualPictureTakesTheNewColourAtOnce)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    // Column 0's top grid dot lies at the picture's top-left block.
    answers = {0x00FFFF};
    // HDN5 with a hand file writes HDPalette entry 1, as in Rows.
    f->HDN5->trigger();
    EXPECT_EQ(HDPalette[1], 0x00FFFFu);
    // Read straight after the trigger, with no event processing, so the repaint must happen inside
    // the command.
    EXPECT_EQ(f->HDImage->pixmap().toImage().pixelColor(21, 11), ToQColor(0x00FFFF));
}

TEST_F(ColorCommandTest, ThicknessDigitsGridAndTextGoToTheChart)
{
    TMainForm* f = CreateShown();
    OpenShown(Thick("t.dtm"));
    TChart& chart = f->AutoChrt->Chart;
    // Used in turn by HDN4, HDN5 and HDN6.
    answers = {0x0000AA, 0x00BB00, 0xCC0000};
    // Compared after HDN4 to show that the chart was drawn again.
    const QImage before = f->AutoChrt->Picture();
    f->HDN4->trigger();
    EXPECT_EQ(chart.LeftAxis.LabelsFont.Color, 0x0000AAu);
    EXPECT_EQ(chart.BottomAxis.LabelsFont.Color, 0x0000AAu);
    EXPECT_NE(f->AutoChrt->Picture(), before);
    f->HDN5->trigger();
    EXPECT_EQ(f->CrossPenColor, 0x00BB00u);
    f->HDN6->trigger();
    EXPECT_EQ(chart.Title.Font.Color, 0xCC0000u);
    EXPECT_GT(CountColor(f->AutoChrt->Picture(), 0xCC0000), 0);
    // With a thickness file, HDN4 writes ATPalette entry 4, so the manual palette keeps its
    // default.
    EXPECT_EQ(HDPalette[3], HDPaletteDefaults[3]);
    // No command changes the sensor colours.
    EXPECT_TRUE(std::equal(ATPalette, ATPalette + 4, ATPaletteDefaults));
}

TEST_F(ColorCommandTest, FlawColourRepaintsTheMapAndTheOpenLegend)
{
    TMainForm* f = CreateShown();
    OpenShown(Auto("f.dau"));   // contact losses on every channel
    f->AShowLegend->trigger();
    ASSERT_TRUE(ADLegendForm->isVisible());
    const TColor chosen = 0x445566;
    // The colour is absent at first, so a positive count afterwards can only come from the
    // repaint.
    ASSERT_EQ(CountColor(f->ADImage->pixmap().toImage(), chosen), 0);
    answers = {chosen};
    f->ADN13->trigger();
    EXPECT_EQ(ADPalette[5], chosen);
    EXPECT_GT(CountColor(f->ADImage->pixmap().toImage(), chosen), 0);
    EXPECT_TRUE(ADLegendForm->isVisible());
    EXPECT_TRUE(f->AShowLegend->isChecked());
    // ADN13 writes ADPalette entry 5, and the legend's Shape6 style sheet must carry the new
    // colour's name.
    EXPECT_TRUE(ADLegendForm->Shape6->styleSheet().contains(ToQColor(chosen).name()));
    // A closed legend is not opened by it.
    f->AShowLegend->trigger();
    answers = {0x445567};
    f->ADN1->trigger();
    EXPECT_FALSE(ADLegendForm->isVisible());
}

TEST_F(ColorCommandTest, ChangedColoursAreKeptForTheNextRun)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    answers = {0x010203};
    f->HDN2->trigger();
    OpenShown(Thick("t.dtm"));
    answers = {0x040506};
    f->HDN5->trigger();
    OpenShown(Auto("f.dau"));
    answers = {0x070809};
    f->ADN7->trigger();
    // Closing the window and destroying the forms is the step that must store the changed colours.
    f->close();
    DestroyForms();

    // Started again in the same folder.
    SetDefaultPalettes();
    // Back in the folder where the colours were stored. The palettes were reset just above, so
    // only the stored values can bring the changed entries back.
    ASSERT_TRUE(ChangeDirectory(startDir));
    TMainForm* again = Create();
    EXPECT_EQ(HDPalette[2], 0x010203u);
    EXPECT_EQ(ATPalette[6], 0x040506u);
    // The stored thickness entry 6 also gives the new window its cross pen colour.
    EXPECT_EQ(again->CrossPenColor, 0x040506u);
    EXPECT_EQ(ADPalette[3], 0x070809u);
    // An entry that no command changed comes back as its default.
    EXPECT_EQ(HDPalette[1], HDPaletteDefaults[1]);
}

// The window's own dialog: Qt's colour dialog, from the last colour chosen.
TEST_F(ColorCommandTest, QtDialogOpensWithTheLastChoice)
{
    // Create, not CreateShown: the form keeps its own RunColorDialog, so Qt's dialog really runs.
    TMainForm* f = Create();
    OpenShown(Hand("a.dhn"));
    std::vector<QColor> opened;
    // Answers the dialog once it is up: picks `pick` (or only moves to it and
    // cancels).
    const auto answer = [&](QColor pick, bool ok) {
        // Posted on a zero timer so it runs inside the dialog's modal loop after the trigger below
        // opens it. pick and ok are copied because the lambda outlives this call.
        QTimer::singleShot(0, [&, pick, ok] {
            // A failed ASSERT here returns only from the lambda, not from the test.
            auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            opened.push_back(d->currentColor());
            // The colour is moved to even before a cancel, so a cancel that kept it would show up
            // as the next start.
            d->setCurrentColor(pick);
            ok ? d->accept() : d->reject();
        });
    };
    answer(Qt::red, true);
    f->HDN1->trigger();
    // Qt::red, stored as a 0x00BBGGRR value, is 0x0000FF.
    EXPECT_EQ(HDPalette[0], 0x0000FFu);
    answer(Qt::blue, false);
    f->HDN3->trigger();
    EXPECT_EQ(HDPalette[4], HDPaletteDefaults[4]);
    answer(Qt::green, true);
    f->HDN6->trigger();
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QColor(Qt::black));
    EXPECT_EQ(opened[1], QColor(Qt::red));
    EXPECT_EQ(opened[2], QColor(Qt::red));   // the cancelled blue was no choice
    EXPECT_EQ(HDPalette[5], 0x00FF00u);
}
