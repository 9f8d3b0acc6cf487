// The protocol fuzz target's instrument: a script of replies, one step for
// each byte the host sends, on a port in memory whose clock only its waits
// move on. Also the writer of whole sessions in that form, for the seeds.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/commapi.h"

// A step is one byte: its low two bits say what comes back (0 the byte's
// echo, 1 the next script byte, 2 a block: a length byte n, then n + 1
// bytes, 3 nothing); bit 2 makes the reply come 5 s late, after the host's
// wait; a step of 0xF0 or more hangs the line up instead (the adapter
// pulled): from then on the host must neither write nor wait. When the
// script is used up the line no longer takes bytes: writes fail.
class ScriptedInstrument : public CommTransport {
public:
    void Start(const uint8_t* data, size_t size)
    {
        data_ = data, size_ = size, at_ = 0;
        // Fresh queues: a cleared one keeps its blocks, and a replay would
        // fill them at other places.
        std::deque<uint8_t>().swap(queue_);
        std::deque<std::pair<uint64_t, uint8_t>>().swap(late_);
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
    // Script bytes used so far.
    size_t Used() const { return at_; }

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

// The script of a whole session as the fetcher's run asks it: the search on
// the one port, the four counts, then each file the run fetches (of each
// kind in the run's order, the first few), each answered as a sound
// instrument would unless told otherwise.
class SessionScript {
public:
    std::vector<uint8_t> bytes;

    void Echo(size_t times = 1) { bytes.insert(bytes.end(), times, 0); }
    void Reply(uint8_t b, bool late = false)
    {
        bytes.push_back(late ? 5 : 1);
        bytes.push_back(b);
    }
    // At most 256 bytes.
    void Block(const std::vector<uint8_t>& block)
    {
        bytes.push_back(2);
        bytes.push_back(uint8_t(block.size() - 1));
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    void HangUp() { bytes.push_back(0xF0); }

    // Ping, the number, and the counts of the kinds 1, 4, 8, 2 (the
    // instrument's type register holding 1 before and after).
    void Connect(uint16_t number, uint16_t hflaw, uint16_t hthick, uint16_t athick, uint16_t aflaw)
    {
        Reply(0x00);
        Reply(uint8_t(number)), Reply(uint8_t(number >> 8));
        for (uint16_t count : {hflaw, hthick, athick, aflaw}) {
            Reply(1);   // the type now
            Echo(2);    // the type register and the kind
            Reply(uint8_t(count)), Reply(uint8_t(count >> 8));
            Echo(2);    // put back
        }
    }
    // The selection and the directory block of a file of bodyLength bytes.
    void Select(uint32_t bodyLength, uint16_t date = 0x0865, uint16_t time = 0x5A3C)
    {
        Echo(6);
        Reply(0x00);   // status
        std::vector<uint8_t> dir(32, 0x55);
        dir[6] = uint8_t(time), dir[7] = uint8_t(time >> 8);
        dir[8] = uint8_t(date), dir[9] = uint8_t(date >> 8);
        for (int i = 0; i < 4; ++i)
            dir[12 + i] = uint8_t(bodyLength >> (8 * i));
        Reply(uint8_t(dir.size() - 1));
        Block(dir);
    }
    // The read start and the body in its blocks (a body that ends on a full
    // block would take one block more: not written here).
    void Body(const std::vector<uint8_t>& body)
    {
        Echo(2);
        for (size_t at = 0; at < body.size(); at += 256) {
            const size_t n = std::min<size_t>(256, body.size() - at);
            Reply(uint8_t(n == 256 ? 0xFF : n - 1));
            Block(std::vector<uint8_t>(body.begin() + std::ptrdiff_t(at), body.begin() + std::ptrdiff_t(at + n)));
        }
    }
    void Close(uint8_t status = 0, bool late = false) { Reply(status, late); }
    // The type register written again after a file's close, whose echo
    // shows the file in step.
    void Check() { Echo(2); }
    // One file fetched whole.
    void File(const std::vector<uint8_t>& body)
    {
        Select(uint32_t(body.size()));
        Body(body);
        Close();
        Check();
    }
};
