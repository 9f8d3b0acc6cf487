// Zoom commands: the state of the two commands, their buttons, pictures and
// menu items at the limits of each view.
#include "commands/commandfixture.h"
#include "platform/qt/actionpictures.h"
#include "viewer/core/viewadef.h"

namespace {
bool SamePicture(const QIcon& icon, int picture)
{
    return icon.pixmap(16, 16).toImage() == ActionPicture(picture).toImage();
}

// One zoom command as the user sees it.
struct CommandState {
    bool enabled;
    int picture;
};

void ExpectCommand(QAction* action, QToolButton* button, QAction* item, CommandState s)
{
    SCOPED_TRACE(action->objectName().toStdString());
    EXPECT_EQ(action->isEnabled(), s.enabled);
    EXPECT_EQ(button->isEnabled(), s.enabled);
    EXPECT_EQ(item->isEnabled(), s.enabled);
    EXPECT_TRUE(SamePicture(button->icon(), s.picture));
}
}   // namespace

class ZoomCommandTest : public CommandTest {
protected:
    void Expect(CommandState inc, CommandState dec)
    {
        ExpectCommand(MainForm->AIncrease, MainForm->ToolIncBttn, MainForm->IncrMn, inc);
        ExpectCommand(MainForm->ADecrease, MainForm->ToolDecBttn, MainForm->DecrMn, dec);
    }
};

TEST_F(ZoomCommandTest, ManualZoomSteps)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    // From the start value 3: the zoom after each command and the commands' states.
    const struct {
        QAction* command;
        int zoom;
        CommandState inc, dec;
    } steps[] = {
        {f->AIncrease, 4, {true, 26}, {true, 24}},   {f->AIncrease, 5, {true, 26}, {true, 24}},
        {f->AIncrease, 6, {true, 26}, {true, 24}},   {f->AIncrease, 7, {true, 26}, {true, 24}},
        {f->AIncrease, 8, {true, 26}, {true, 24}},   {f->AIncrease, 9, {true, 26}, {true, 24}},
        {f->AIncrease, 10, {false, 27}, {true, 24}}, {f->AIncrease, 10, {false, 27}, {true, 24}},
        {f->ADecrease, 9, {true, 26}, {true, 24}},   {f->ADecrease, 8, {true, 26}, {true, 24}},
        {f->ADecrease, 7, {true, 26}, {true, 24}},   {f->ADecrease, 6, {true, 26}, {true, 24}},
        {f->ADecrease, 5, {true, 26}, {true, 24}},   {f->ADecrease, 4, {true, 26}, {true, 24}},
        {f->ADecrease, 3, {true, 26}, {true, 24}},   {f->ADecrease, 2, {true, 26}, {true, 24}},
        {f->ADecrease, 1, {true, 26}, {false, 25}},  {f->ADecrease, 1, {true, 26}, {false, 25}},
        {f->AIncrease, 2, {true, 26}, {true, 24}},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        s.command->trigger();
        EXPECT_EQ(HDefView.ZoomX, s.zoom);
        Expect(s.inc, s.dec);
    }
}

TEST_F(ZoomCommandTest, NoPathPassesALimit)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    f->ADecrease->trigger();
    f->ADecrease->trigger();
    ASSERT_EQ(HDefView.ZoomX, 1);
    // The menu item, the tool button and a direct call all find the command shut.
    f->DecrMn->trigger();
    f->ToolDecBttn->click();
    f->ADecreaseExecute();
    EXPECT_EQ(HDefView.ZoomX, 1);
    // The greyed picture stays through the action's other changes.
    f->ADecrease->setVisible(false);
    f->ADecrease->setVisible(true);
    Expect({true, 26}, {false, 25});
}

TEST_F(ZoomCommandTest, NextFileStartsWithBothCommandsOpen)
{
    TMainForm* f = CreateShown();
    OpenShown(Hand("a.dhn"));
    for (int i = 0; i < 7; ++i)
        f->AIncrease->trigger();
    Expect({false, 27}, {true, 24});
    OpenShown(Hand("b.dhn"));
    EXPECT_EQ(HDefView.ZoomX, 3);
    Expect({true, 26}, {true, 24});
}

TEST_F(ZoomCommandTest, FlawMapZoomSteps)
{
    TMainForm* f = CreateShown();
    OpenShown(Auto("f.dau"));
    const float fitted = ADefView.ScaleX;
    ASSERT_GT(fitted, 0.0f);
    ASSERT_LT(fitted, 20.0f);
    // Doubling until 20 pixels a position or more, the last step at the limit.
    float scale = fitted;
    int steps = 0;
    while (scale < 20 && steps < 20) {
        f->AIncrease->trigger();
        scale *= 2;
        ++steps;
        EXPECT_FLOAT_EQ(ADefView.ScaleX, scale);
        Expect({scale < 20, scale < 20 ? 26 : 27}, {true, 24});
    }
    f->IncrMn->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, scale);
    f->ADecrease->trigger();
    Expect({true, 26}, {true, 24});
    // Back to the fitted scale, then f / 2 and f / 4, where the limit is.
    while (steps-- > 1)
        f->ADecrease->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted);
    f->ADecrease->trigger();
    Expect({true, 26}, {true, 24});
    f->ADecrease->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted / 4);
    Expect({true, 26}, {false, 25});
    f->DecrMn->trigger();
    EXPECT_FLOAT_EQ(ADefView.ScaleX, fitted / 4);
    f->AIncrease->trigger();
    Expect({true, 26}, {true, 24});
}
