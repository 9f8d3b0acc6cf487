// The main window under test: a start-up folder of its own (dorv.ini goes
// there), recorded message boxes, the seven forms created as at start-up and
// result files built in a data folder.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/base/messages.h"
#include "platform/base/process.h"
#include "support/fixtures/resultfixtures.h"
#include "viewer/core/palettes.h"
#include "viewer/core/viewerglobals.h"
#include "viewer/forms/adlegendform.h"
#include "viewer/forms/appforms.h"
#include "viewer/forms/legendform.h"
#include "viewer/forms/mainform.h"
#include "viewer/reader/resultreader.h"
#include "viewer/res/dorvres.h"
#include "platform/base/inifile.h"
#include "platform/base/numberformat.h"

// The high-water mark of the process's memory so far.
inline uint64_t PeakMemory()
{
    // On Linux ru_maxrss is given in kibibytes, so multiplying by 1024 gives bytes.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return uint64_t(usage.ru_maxrss) * 1024;
}

// Each test gets two temporary folders. `start` is the current folder during the test and receives
// dorv.ini, and `data` receives the built result files.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start.isValid() && data.isValid());
        home = CurrentDirectory();
        startDir = start.path().toStdString();
        dataDir = data.path().toStdString();
        ASSERT_TRUE(ChangeDirectory(startDir));
        // These are globals that outlive a single test, so they are reset to keep one test's file
        // from leaking into the next.
        DataDir.clear();
        CurrentFile.clear();
        IsAutoThick = IsAutoFlaw = IsHandFlaw = IsHandThick = false;
        SetDefaultPalettes();
    }

    void TearDown() override
    {
        // Forms exist only if the test called Create.
        if (MainForm)
            DestroyForms();
        // Restores the folder that was current before SetUp, so the temporary folders can be
        // removed and later tests start where they expect.
        ChangeDirectory(home);
    }

    TMainForm* Create()
    {
        CreateForms();
        // Replaces the real dialog. It records the folder the dialog would open in and returns
        // nextOpen once, then clears it, so a later trigger without Open returns an empty list.
        MainForm->RunOpenDialog = [this](const QString& folder) {
            dialogFolders.push_back(folder.toStdString());
            QStringList names;
            if (!nextOpen.empty())
                names << QString::fromStdString(nextOpen);
            nextOpen.clear();
            return names;
        };
        return MainForm;
    }

    // Opens a file through the open command, as if chosen in the dialog.
    void Open(const std::string& path)
    {
        nextOpen = path;
        MainForm->AFileOpen->trigger();
    }

    // The file is written to dataDir unless another folder is given. The result is whatever
    // WriteFixture returns, which callers check against empty.
    std::string Hand(const std::string& name, HandFileSpec desc = {}, const std::string& folder = "")
    {
        return WriteFixture(folder.empty() ? dataDir : folder, name, BuildHandFile(desc));
    }
    std::string Auto(const std::string& name, AutoFileSpec desc = {}, const std::string& folder = "")
    {
        return WriteFixture(folder.empty() ? dataDir : folder, name, BuildAutoFile(desc));
    }
    // A thickness file from the automatic device, with 4 channels.
    std::string Thick(const std::string& name, const std::string& folder = "")
    {
        AutoFileSpec desc;
        desc.kind = AutoThick;
        desc.channels = 4;
        return Auto(name, desc, folder);
    }

    // Visibility is judged relative to the main window, so the check works even while the window
    // itself is not shown.
    bool Shown(const QWidget* w) const { return w->isVisibleTo(MainForm); }

    // The user picks entry i of the history.
    void Pick(int i)
    {
        MainForm->FileNameBox->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a
        // user's choice would emit it.
        emit MainForm->FileNameBox->activated(i);
    }

    std::string BoxText() const { return MainForm->FileNameBox->currentText().toStdString(); }

    QTemporaryDir start, data;
    std::string home, startDir, dataDir;
    std::string nextOpen;
    std::vector<std::string> dialogFolders;
    RecordingMessages messages;
};
