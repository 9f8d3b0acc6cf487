// Plays arbitrary instrument replies to the protocol through a port in
// memory (no terminal, no sleeps: waits move the clock on) and runs a whole
// search, count and download. Every file the writers leave must be one the
// viewer's reader accepts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/scriptedsession.h"
#include "viewer/reader/resultreader.h"

namespace {
std::vector<std::string> Files(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return names;
}
}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string dir = FuzzDir();
    if (dir.empty())
        return 0;
    static ScriptedLine line;
    line.Run(data, size, dir);
    // FUZZ_SHOW_FILES set: each file saved, to see what a run downloads.
    static const bool show = std::getenv("FUZZ_SHOW_FILES") != nullptr;

    for (const std::string& path : Files(dir)) {
        const Bytes file = ReadFileBytes(path);
        if (show)
            std::fprintf(stderr, "saved %s: %zu bytes\n", path.substr(dir.size() + 1).c_str(), file.size());
        if ((ReadResultFile(path) == 0) == SweepEndsAtZero(file))
            __builtin_trap();
        size_t got = 0;
        std::free(ReadResultData(&got));
        unlink(path.c_str());
    }
    return 0;
}
