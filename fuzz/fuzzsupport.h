// What the fuzz targets share: silent message boxes and a scratch folder.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/messages.h"
#include "support/fixtures/resultfixtures.h"

class SilentMessages : public MessageHandler {
public:
    int Show(const MessageRequest& request) override
    {
        return request.buttons == MessageButtons::YesNo ? mrYes : mrOk;
    }
};

// A folder for the files of one run, removed at exit; messages are silenced
// from the first call on. Empty when it cannot be made.
inline std::string FuzzDir()
{
    // Plain storage: it must outlive the exit handler that removes the folder.
    static char dirName[4096];
    static const bool made = [] {
        static SilentMessages silent;
        SetMessageHandler(&silent);
        const std::string dir = MakeTempDir("fuzz");
        if (dir.empty() || dir.size() >= sizeof dirName)
            return false;
        std::snprintf(dirName, sizeof dirName, "%s", dir.c_str());
        std::atexit([] { RemoveTempDir(dirName); });
        return true;
    }();
    return made ? std::string(dirName) : std::string();
}

// A manual file whose sweep ends at 0 (sweep start and range add up to
// 65536 in 16 bits): the writers put the field as the body gives it, and the
// reader refuses such a file by rule.
inline bool SweepEndsAtZero(const Bytes& file)
{
    using namespace HandLayout;
    return file.size() > SweepEnd + 1 && (file[Kind] == HandFlaw || file[Kind] == HandThick) && file[SweepEnd] == 0 &&
           file[SweepEnd + 1] == 0;
}
