// The protocol fuzz target's seeds are whole downloads: each session,
// played to the fetcher as the target plays it, saves the files it was
// written for, each as the writer makes it from the body sent.
#include <gtest/gtest.h>

#include "common/resultfile.h"
#include "platform/base/messages.h"
#include "fetcher/core/resultwriters.h"
#include "fuzz/scriptedsession.h"
#include "fuzz/sessionseeds.h"
#include "support/fixtures/filebytes.h"
#include "support/tempdir.h"

TEST(SessionSeeds, EachIsAWholeDownload)
{
    RecordingMessages messages;
    DirectoryRecord dir {};
    dir.FileDate = 0x0865;   // as the sessions' directory blocks give them
    dir.FileTime = 0x5A3C;
    const DosDateTime when = UnpackDosDateTime(dir.FileDate, dir.FileTime);
    for (const SessionSeed& seed : SessionSeeds()) {
        ASSERT_LE(seed.script.size(), 2048u) << seed.name;   // the fuzz run's length limit
        TempDir folder;
        {
            ScriptedLine line;
            line.Run(seed.script.data(), seed.script.size(), folder.Path());
            EXPECT_EQ(line.instrument.Used(), seed.script.size()) << seed.name;
        }
        EXPECT_EQ(DeviceNumber, SessionDeviceNumber) << seed.name;
        std::vector<std::string> names;
        for (const SessionFile& f : seed.saved) {
            const std::string path =
                ResultFilePath(folder.Path(), ResultKindOfDevice(f.kind), f.index, when.Day, when.Month, when.Year);
            names.push_back(path.substr(folder.Path().size() + 1));
            const uint32_t L = uint32_t(f.body.size());
            const bool hand = f.kind == DevHandFlaw || f.kind == DevHandThick;
            EXPECT_EQ(ReadFileBytes(path), hand ? BuildHandFile(f.kind, f.body.data(), L, dir, SessionDeviceNumber)
                                                : BuildAutoFile(f.kind, f.body.data(), L, dir, SessionDeviceNumber))
                << seed.name << ": " << path;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(folder.Names(), names) << seed.name;
        SaveDir.clear();
        Connected = 0;
    }
}
