// The main window shown at its size, with the colour dialog replaced by a
// recorder: each run notes the colour it starts from and answers with the
// next colour queued (a cancel when none is).
#pragma once

#include <QApplication>
#include <deque>
#include <vector>

#include "mainwin/mainwinfixture.h"
#include "viewer/forms/handview.h"

class CommandTest : public MainWindowTest {
protected:
    TMainForm* CreateShown()
    {
        TMainForm* f = Create();
        f->RunColorDialog = [this](TColor& color) {
            dialogStarts.push_back(color);
            if (answers.empty())
                return false;
            color = answers.front();
            answers.pop_front();
            return true;
        };
        f->resize(1100, 900);
        f->show();
        QApplication::processEvents();
        return f;
    }

    void OpenShown(const std::string& path)
    {
        Open(path);
        QApplication::processEvents();
        MainForm->HandView->FlushResize();
        ASSERT_TRUE(messages.shown.empty()) << messages.shown[0].text;
    }

    std::deque<TColor> answers;         // OK with these colours, in turn
    std::vector<TColor> dialogStarts;   // the colour each dialog run started from
};
