// Plays arbitrary instrument replies to the protocol through a port in
// memory (no terminal, no sleeps: waits move the clock on) and runs a whole
// search, count and download. Every file the writers leave must be one the
// viewer's reader accepts.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "fetcher/core/connection.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "fuzz/fuzzsupport.h"
#include "platform/base/commapi.h"
#include "platform/base/serialports.h"
#include "viewer/reader/resultreader.h"

namespace {
const char* const PortName = "fuzz-instrument";

// Answers each byte the host sends by the next step of the script. A step
// is one byte: its low two bits say what comes back (0 the byte's echo, 1
// the next script byte, 2 a block: a length byte n, then n + 1 bytes, 3
// nothing); bit 2 makes the reply come 5 s late, after the host's wait; a
// step of 0xF0 or more hangs the line up instead (the adapter pulled): from
// then on the host must neither write nor wait. When the script is used up
// the line no longer takes bytes: writes fail.
class ScriptedInstrument : public CommTransport {
public:
    void Start(const uint8_t* data, size_t size)
    {
        data_ = data, size_ = size, at_ = 0;
        queue_.clear(), late_.clear();
        lost_ = false;
        now_ = 0;
        SetTickCountOffset(0);
    }
    DWORD Queued() override { return DWORD(queue_.size()); }
    DWORD Read(uint8_t* buffer, DWORD count) override
    {
        const DWORD n = std::min<DWORD>(count, DWORD(queue_.size()));
        for (DWORD i = 0; i < n; ++i) {
            buffer[i] = queue_.front();
            queue_.pop_front();
        }
        return n;
    }
    DWORD Write(const uint8_t* bytes, DWORD count) override
    {
        if (lost_)
            __builtin_trap();   // a write to a line that has gone
        DWORD taken = 0;
        for (; taken < count && at_ < size_ && !lost_; ++taken)
            Answer(bytes[taken]);
        return taken;
    }
    bool Wait(DWORD count, DWORD ms) override
    {
        if (lost_)
            __builtin_trap();   // a wait on a line that has gone
        if (queue_.size() >= count)
            return true;
        // A late reply lands within the wait when its time has come by then.
        const uint64_t until = ms == INFINITE ? now_ + 60000 : now_ + ms;
        while (!late_.empty() && late_.front().first <= until && queue_.size() < count) {
            Advance(late_.front().first);
            queue_.push_back(late_.front().second);
            late_.pop_front();
        }
        if (queue_.size() >= count)
            return true;
        Advance(until);
        return false;
    }
    void Purge() override { queue_.clear(); }
    bool LineLost() override { return lost_; }

private:
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    void Put(uint8_t b, bool late)
    {
        if (late)
            late_.emplace_back(now_ + 5000, b);
        else
            queue_.push_back(b);
    }
    void Answer(uint8_t sent)
    {
        const uint8_t step = Next();
        if (step >= 0xF0) {
            lost_ = true;
            queue_.clear(), late_.clear();
            return;
        }
        const bool late = (step & 4) != 0;
        switch (step & 3) {
        case 0: Put(sent, late); break;
        case 1: Put(Next(), late); break;
        case 2: {
            const size_t n = size_t(Next()) + 1;
            for (size_t i = 0; i < n; ++i)
                Put(Next(), late);
            break;
        }
        default: break;
        }
    }
    void Advance(uint64_t t)
    {
        if (t > now_) {
            now_ = t;
            SetTickCountOffset(DWORD(now_));
        }
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0, at_ = 0;
    std::deque<uint8_t> queue_;
    std::deque<std::pair<uint64_t, uint8_t>> late_;
    uint64_t now_ = 0;
    bool lost_ = false;
};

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
    static ScriptedInstrument instrument;
    static const bool registered = [] {
        RegisterCommTransport(PortName, &instrument);
        SetSerialDevices({PortName});
        return true;
    }();
    (void)registered;
    instrument.Start(data, size);
    Connected = 0;
    ErrorCount = 0;
    DeviceNumber = 0;
    Device.IsOpen = 0;
    SaveDir = dir;

    TInstrumentConnection link;
    if (link.FindDevice()) {
        link.QueryFileCounts();
        // The first few files of each kind: enough for every path of a run.
        for (const FileKind& k : FileKinds)
            for (unsigned i = 0; i < std::min<unsigned>(link.*k.count, 3); ++i)
                k.writer(k.type, uint16_t(i));
    }
    Device.Link.ClosePort();
    SetTickCountOffset(0);

    for (const std::string& path : Files(dir)) {
        if ((ReadResultFile(path) == 0) == SweepEndsAtZero(ReadFileBytes(path)))
            __builtin_trap();
        size_t got = 0;
        std::free(ReadResultData(&got));
        unlink(path.c_str());
    }
    return 0;
}
