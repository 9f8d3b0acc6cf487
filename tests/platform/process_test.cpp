/*
 * Tests the process helpers. They check that ProgramFolder is a prefix of ProgramPath and that the
 * program can be executed, that StartProgram returns distinct results for missing, non-executable
 * and runnable files, and that CurrentDirectory and ChangeDirectory handle a path longer than 400
 * characters. Every file and folder the tests make lives in a QTemporaryDir.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/base/process.h"
#include "support/fixtures/filebytes.h"

TEST(Process, ProgramFolderHoldsTheRunningProgram)
{
    const std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    // The folder plus the rest of ProgramPath must rebuild the whole path, which holds only when
    // ProgramPath starts with the folder.
    EXPECT_EQ(folder + ProgramPath().substr(folder.size()), ProgramPath());
    EXPECT_EQ(access(ProgramPath().c_str(), X_OK), 0);
}

TEST(Process, StartResults)
{
    QTemporaryDir dir;
    const std::string marker = dir.filePath("started").toStdString();
    const std::string script = dir.filePath("prog").toStdString();
    // The script only creates the marker file, so the marker's presence later shows that the
    // started program really ran.
    const std::string text = "#!/bin/sh\ntouch '" + marker + "'\n";
    ASSERT_TRUE(WriteFileBytes(script, Bytes(text.begin(), text.end())));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // The plain file gets no chmod, so it stays non-executable and StartProgram must report
    // StartFailed rather than StartFileNotFound.
    const std::string notExecutable = dir.filePath("plain").toStdString();
    ASSERT_TRUE(WriteFileBytes(notExecutable, Bytes{'x'}));

    EXPECT_EQ(StartProgram(dir.filePath("nothing").toStdString()), StartFileNotFound);
    EXPECT_EQ(StartProgram(dir.filePath("no/dir/prog").toStdString()), StartFileNotFound);
    // An empty path counts as a missing file, not as a failed start.
    EXPECT_EQ(StartProgram(""), StartFileNotFound);
    EXPECT_EQ(StartProgram(notExecutable), StartFailed);
    EXPECT_EQ(StartProgram(script), StartOk);
    // The program runs on its own; wait a little for its mark.
    for (int i = 0; i < 1000 && access(marker.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop waits up to 1000 × 10 ms, about 10 seconds, before this check fails.
    EXPECT_EQ(access(marker.c_str(), F_OK), 0);
}

TEST(Process, CurrentDirectoryOfAnyLength)
{
    QTemporaryDir dir;
    std::string deep = dir.path().toStdString();
    // Each step adds "/" plus 50 letters, 51 characters, so eight steps add 408 and the path
    // passes 400 whatever the temporary folder's length.
    for (int i = 0; i < 8; ++i)
        deep += "/" + std::string(50, char('a' + i));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    // The starting folder is saved so ChangeDirectory(home) can restore the process's working
    // directory for later tests.
    const std::string home = CurrentDirectory();
    ASSERT_TRUE(ChangeDirectory(deep));
    EXPECT_EQ(CurrentDirectory(), deep);
    EXPECT_GT(deep.size(), 400u);
    ASSERT_TRUE(ChangeDirectory(home));
    EXPECT_FALSE(ChangeDirectory(""));
    EXPECT_FALSE(ChangeDirectory(deep + "/missing"));
    EXPECT_TRUE(FileExists(home));
    EXPECT_FALSE(FileExists(""));
}
