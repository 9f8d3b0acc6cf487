/*
 * Simulates the instrument end of a serial line, with one decision routine shared by two
 * transports. Take turns each host byte into an Answer: reply bytes, a delay, a late last byte or
 * a hang-up. It works from the registers, files and faults kept under lock_ and logs the byte as
 * received. On a pseudo-terminal, Run reads host bytes on a thread, Handle waits out delays in
 * real time, and Send writes replies, optionally paced at a baud rate on schedule_. A late last
 * byte waits in held_ under sendLock_ until ReleaseHeld or the next Send. In memory, MemoryPort
 * calls Take inside the host's Write and queues replies on a virtual millisecond clock that only
 * the host's Wait moves forward.
 */
#include "instrumentsim.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

#include "platform/base/commapi.h"
#include "platform/base/serialports.h"


namespace {
// Seconds on the steady clock as a double; schedule_ and heldAt_ are kept on the same scale so
// they compare directly with it.
double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Returns at once when t has already passed, so callers may pass a deadline that is behind them.
void SleepUntil(double t)
{
    const double d = t - Now();
    if (d > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(d));
}
}   // namespace

// Builds the directory block: a 16-byte record followed by 0x55 filler up to dirSize; a dirSize
// under 16 cuts the record short.
std::vector<uint8_t> SimFile::DirBlock() const
{
    std::vector<uint8_t> dir(dirSize, 0);
    uint8_t rec[16] = {};
    for (int i = 0; i < 6; ++i)
        rec[i] = uint8_t(0xA0 + i);
    // Hour, minute and half the second go into 5, 6 and 5 bits; the defaults 11:17:56 give
    // 22528+544+28 = 23100, stored low byte first. The date packs likewise: year 4, month 3, day 5
    // give 2048+96+5 = 2149.
    const uint16_t time = uint16_t(hour << 11 | minute << 5 | second / 2);
    const uint16_t date = uint16_t(year << 9 | month << 5 | day);
    rec[6] = uint8_t(time), rec[7] = uint8_t(time >> 8);
    rec[8] = uint8_t(date), rec[9] = uint8_t(date >> 8);
    // A non-negative bodyLengthField is written in place of the real body size, so a record can
    // claim a length its body does not have; bytes 10 and 11 stay zero.
    const uint32_t len = bodyLengthField >= 0 ? uint32_t(bodyLengthField) : uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        rec[12 + i] = uint8_t(len >> (8 * i));
    for (size_t i = 0; i < dir.size(); ++i)
        dir[i] = i < 16 ? rec[i] : uint8_t(0x55);
    return dir;
}

// The port in memory: each host byte is answered as it is written; a reply
// is due when the instrument is done with what came before it, plus its
// delay, on a clock that only the host's waits move on.
class InstrumentSim::MemoryPort : public CommTransport {
public:
    explicit MemoryPort(InstrumentSim& sim) : sim_(sim) {}

    // Reports only bytes whose due time the clock has reached; bytes still in late_ are not
    // counted.
    DWORD Queued() override
    {
        Deliver();
        return DWORD(queue_.size());
    }
    DWORD Read(uint8_t* buffer, DWORD count) override
    {
        Deliver();
        DWORD n = 0;
        for (; n < count && !queue_.empty(); ++n) {
            buffer[n] = queue_.front();
            queue_.pop_front();
        }
        return n;
    }
    DWORD Write(const uint8_t* bytes, DWORD count) override
    {
        DWORD taken = 0;
        // Stops taking bytes once the line is lost, so the returned count tells the host how many
        // bytes went in before the hang-up.
        while (taken < count && !lost_) {
            // While the previous reply's delay runs and dropWhileBusy is set, the byte is logged
            // as early and never reaches Take, so it changes no register.
            if (now_ < busyUntil_ && sim_.DropsWhileBusy()) {
                sim_.Drop(bytes[taken++]);
                continue;
            }
            const Answer a = sim_.Take(bytes[taken++]);
            // A hang-up discards both readable and not-yet-due replies, and Inject does nothing
            // from then on.
            if (a.hangUp) {
                lost_ = true;
                sim_.hungUp_ = true;
                queue_.clear();
                late_.clear();
                break;
            }
            // Delays are serial: each counts from when the instrument finished its previous reply.
            // Example: now 0, busyUntil 50 and delay 30 give 80.
            busyUntil_ = std::max(now_, busyUntil_) + a.delayMs;
            // A byte handed over late holds back those behind it (Deliver
            // takes them in order).
            for (size_t i = 0; i < a.bytes.size(); ++i)
                late_.emplace_back(busyUntil_ + (i + 1 == a.bytes.size() ? a.lastLateMs : 0), a.bytes[i]);
            {
                // Memory replies are logged as sent when they are produced, before the host has
                // read them.
                std::lock_guard<std::mutex> l(sim_.lock_);
                sim_.sent_.insert(sim_.sent_.end(), a.bytes.begin(), a.bytes.end());
                sim_.sentCount_ += a.bytes.size();
            }
            // A reply with no delay is due at once and is readable before Write returns.
            Deliver();
        }
        return taken;
    }
    bool Wait(DWORD count, DWORD ms) override
    {
        Deliver();
        // INFINITE is capped at 60000 ms, so the virtual clock always moves a bounded amount.
        const uint64_t until = now_ + (ms == INFINITE ? 60000u : ms);
        // Jumps the clock to each due byte instead of sleeping, and stops at the first byte due
        // after the wait's end.
        while (queue_.size() < count && !late_.empty() && late_.front().first <= until) {
            Advance(late_.front().first);
            Deliver();
        }
        // On success the clock has moved only as far as the last byte needed; on timeout it moves
        // the full wait.
        if (queue_.size() >= count)
            return true;
        Advance(until);
        return false;
    }
    // Only bytes already due are discarded; those still in late_ arrive after the purge.
    void Purge() override
    {
        Deliver();
        queue_.clear();
    }
    bool LineLost() override { return lost_; }

    // Injected bytes skip late_ and become readable at once, ahead of any reply not yet due, and
    // are not added to the sent log.
    void Inject(const std::vector<uint8_t>& bytes)
    {
        if (!lost_)
            queue_.insert(queue_.end(), bytes.begin(), bytes.end());
    }
    uint64_t Waited() const { return waited_; }

private:
    // Every public entry point calls this first, so the queue matches the current virtual time
    // before anything is counted, read or purged.
    void Deliver()
    {
        while (!late_.empty() && late_.front().first <= now_) {
            queue_.push_back(late_.front().second);
            late_.pop_front();
        }
    }
    // The clock only moves forward; each step is added to waited_, and the new time is passed to
    // SetTickCountOffset.
    void Advance(uint64_t t)
    {
        if (t <= now_)
            return;
        waited_ += t - now_;
        now_ = t;
        SetTickCountOffset(DWORD(now_));
    }

    InstrumentSim& sim_;
    std::deque<uint8_t> queue_;
    // Reply bytes paired with the virtual millisecond at which each becomes readable, kept in
    // write order; Deliver checks only the front.
    std::deque<std::pair<uint64_t, uint8_t>> late_;
    uint64_t now_ = 0, busyUntil_ = 0, waited_ = 0;
    bool lost_ = false;
};

InstrumentSim::InstrumentSim(SimLine line) : line_(line)
{
    if (line == SimLine::Memory) {
        // A process-wide counter gives each memory instrument its own port name, so instruments
        // made one after another never register under the same path.
        static std::atomic<unsigned> serial {0};
        path_ = "sim-memory-" + std::to_string(++serial);
        memory_ = std::make_unique<MemoryPort>(*this);
        // Starts the virtual tick count at 0 to match now_ of the new port.
        SetTickCountOffset(0);
        SetTickCountVirtual(true);
        RegisterCommTransport(path_, memory_.get());
        return;
    }
    char name[256] = {};
    int master = -1;
    // The host opens the slave device named in path_, while the simulator reads and writes the
    // master.
    if (openpty(&master, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    master_ = master;
    path_ = name;
    termios t {};
    tcgetattr(slave_, &t);
    // Raw mode passes every byte unchanged, with no echo, line editing or character translation.
    cfmakeraw(&t);
    tcsetattr(slave_, TCSANOW, &t);
    // A non-blocking master lets Send and ReleaseHeld retry through poll instead of blocking while
    // they hold sendLock_.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    thread_ = std::thread([this] { Run(); });
}

InstrumentSim::~InstrumentSim()
{
    // Memory has no thread: the destructor unregisters the port and returns the tick count to real
    // time.
    if (memory_) {
        RegisterCommTransport(path_, nullptr);
        SetTickCountVirtual(false);
        SetTickCountOffset(0);
        return;
    }
    // The thread is joined before any descriptor is closed, so Run never reads a closed master;
    // master_ is already -1 if a hang-up closed it.
    stop_ = true;
    thread_.join();
    if (master_ >= 0)
        close(master_);
    close(slave_);
}

// The terminal line has no virtual clock, so it reports 0.
uint64_t InstrumentSim::WaitedMs() { return memory_ ? memory_->Waited() : 0; }

void InstrumentSim::SetDeviceNumber(uint16_t number)
{
    std::lock_guard<std::mutex> l(lock_);
    deviceNumber_ = number;
}

// The edit runs on a local copy before the lock is taken, so the instrument never serves a
// half-set file.
void InstrumentSim::AddFile(uint8_t kind, std::vector<uint8_t> body, const std::function<void(SimFile&)>& edit)
{
    SimFile f;
    f.body = std::move(body);
    if (edit)
        edit(f);
    std::lock_guard<std::mutex> l(lock_);
    files_[kind].push_back(std::move(f));
}

SimFile InstrumentSim::File(uint8_t kind, size_t index)
{
    std::lock_guard<std::mutex> l(lock_);
    // at throws std::out_of_range for an index past the end; an unknown kind first gets an empty
    // list from operator[].
    return files_[kind].at(index);
}

void InstrumentSim::ChangeFile(uint8_t kind, size_t index, const std::function<void(SimFile&)>& edit)
{
    std::lock_guard<std::mutex> l(lock_);
    edit(files_[kind].at(index));
}

void InstrumentSim::SetCountOverride(uint8_t kind, int count)
{
    std::lock_guard<std::mutex> l(lock_);
    countOverride_[kind] = count;
}

void InstrumentSim::SetFaults(const SimFaults& faults)
{
    std::lock_guard<std::mutex> l(lock_);
    faults_ = faults;
}

void InstrumentSim::SetFileType(uint8_t type)
{
    std::lock_guard<std::mutex> l(lock_);
    fileType_ = type;
}

uint8_t InstrumentSim::FileType()
{
    std::lock_guard<std::mutex> l(lock_);
    return fileType_;
}

void InstrumentSim::SetBaud(unsigned baud)
{
    std::lock_guard<std::mutex> l(lock_);
    baud_ = baud;
}

// In memory the bytes are readable at once; on the terminal, Send gets watchHost false, so the
// bytes are paced and logged but count no host byte as early.
void InstrumentSim::Inject(const std::vector<uint8_t>& bytes)
{
    if (memory_) {
        memory_->Inject(bytes);
        return;
    }
    Send(bytes, false);
}

uint64_t InstrumentSim::EarlyBytes()
{
    std::lock_guard<std::mutex> l(lock_);
    return earlyBytes_;
}

std::vector<uint8_t> InstrumentSim::Received()
{
    std::lock_guard<std::mutex> l(lock_);
    return received_;
}

std::vector<uint8_t> InstrumentSim::Sent()
{
    std::lock_guard<std::mutex> l(lock_);
    return sent_;
}

// Only the logs are cleared; BytesSent and EarlyBytes keep their totals.
void InstrumentSim::ClearLog()
{
    std::lock_guard<std::mutex> l(lock_);
    received_.clear();
    sent_.clear();
}

uint64_t InstrumentSim::BytesSent()
{
    std::lock_guard<std::mutex> l(lock_);
    return sentCount_;
}

// Takes no lock of its own: Take calls it with lock_ held. operator[] creates an empty list for a
// kind never added.
std::vector<SimFile>& InstrumentSim::Files(uint8_t kind) { return files_[kind]; }

void InstrumentSim::Run()
{
    while (!stop_) {
        const int master = master_;
        // After a hang-up, Handle has closed the master and set master_ to -1.
        if (master < 0) {
            // Hung up: nothing comes any more.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        int waitMs = 20;
        {
            std::lock_guard<std::mutex> sending(sendLock_);
            // Held bytes go out here once due, even if the host sends nothing. Otherwise poll
            // waits no longer than their due time: heldAt_ 7.3 ms away gives int(7.3)+1 = 8 ms,
            // clamped to 0..20.
            ReleaseHeld();
            if (!held_.empty())
                waitMs = std::clamp(int((heldAt_ - Now()) * 1000) + 1, 0, waitMs);
        }
        pollfd p {master, POLLIN, 0};
        if (poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN))
            continue;
        uint8_t buf[512];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) {
            // No slave end open at the moment: wait for the next one.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        // A byte read together with one that got a reply was sent before
        // that reply went out.
        bool replied = false;
        // The loop also ends mid-read when a hang-up sets master_ to -1, leaving the remaining
        // bytes unlogged.
        for (ssize_t i = 0; i < n && !stop_ && master_ >= 0; ++i) {
            // earlyPending_ counts bytes that Send found queued before its last byte went out;
            // they are used up here and logged as early, unanswered. Once a byte in this read got
            // a reply, the rest of the read is early too, without using up earlyPending_.
            if (replied || earlyPending_ > 0) {
                if (!replied)
                    --earlyPending_;
                std::lock_guard<std::mutex> l(lock_);
                received_.push_back(buf[i]);
                ++earlyBytes_;
                continue;
            }
            replied = Handle(buf[i]);
        }
    }
}

// Logs a host byte as received and early without letting it reach Take.
void InstrumentSim::Drop(uint8_t b)
{
    std::lock_guard<std::mutex> l(lock_);
    received_.push_back(b);
    ++earlyBytes_;
}

bool InstrumentSim::DropsWhileBusy()
{
    std::lock_guard<std::mutex> l(lock_);
    return faults_.dropWhileBusy;
}

// Both lines use this under lock_ to decide what one host byte gets; the caller applies the delay
// and sends the bytes.
InstrumentSim::Answer InstrumentSim::Take(uint8_t b)
{
    Answer a;
    std::vector<uint8_t>& reply = a.bytes;
    unsigned& delayMs = a.delayMs;
    {
        std::lock_guard<std::mutex> l(lock_);
        received_.push_back(b);
        // hangUpAt counts down once per byte: with 2, the first byte is answered and the second
        // hangs up. A value of 0 or below never hangs up.
        if (faults_.hangUpAt > 0 && --faults_.hangUpAt == 0) {
            a.hangUp = true;
            return a;
        }
        // Silent still logs the byte but changes no state.
        if (faults_.silent)
            return a;
        auto answer = [&](uint8_t r) { reply.push_back(r); };
        // The slow delay applies to the byte only as a command or register selector, not as a
        // register value. The first slowSkip matches are answered on time, and slowTimes -1 slows
        // every later one.
        if (faults_.slowCommand == int(b) && pendingRegister_ < 0 && faults_.slowTimes != 0) {
            if (faults_.slowSkip > 0) {
                --faults_.slowSkip;
            } else {
                delayMs = faults_.slowMs;
                if (faults_.slowTimes > 0)
                    --faults_.slowTimes;
            }
        }
        // A selector was echoed last, so this byte is its value, stored and echoed back. Writing
        // 0xFF to 0x83 restarts the body read at offset 0 and block 0; any other value there is
        // only echoed.
        if (pendingRegister_ >= 0) {
            switch (pendingRegister_) {
            case 0x80: fileType_ = b; break;
            case 0x81: indexLo_ = b; break;
            case 0x82: indexHi_ = b; break;
            case 0x83:
                if (b == 0xFF)
                    bodyOffset_ = 0, blockIndex_ = 0;
                break;
            }
            pendingRegister_ = -1;
            answer(b);
        } else if (faults_.noAnswerTo == int(b)) {
            return a;
        } else if (b >= 0x80 && b <= 0x83) {
            if (faults_.wrongEchoFor == int(b) && faults_.wrongEchoTimes != 0) {
                if (faults_.wrongEchoTimes > 0)
                    --faults_.wrongEchoTimes;
                answer(uint8_t(b + 1));
            } else {
                pendingRegister_ = b;
                answer(b);
            }
        } else {
            auto& files = Files(fileType_);
            // The selected file comes from the current type and the 16-bit index; past the end it
            // is null, and commands answer as if no file exists.
            const size_t index = size_t(indexHi_) << 8 | indexLo_;
            SimFile* file = index < files.size() ? &files[index] : nullptr;
            switch (b) {
            case 0x20: answer(fileType_); break;
            case 0x23: answer(file ? file->selectStatus : 1); break;
            case 0x25:
                delayMs += faults_.closeMs;
                answer(faults_.closeStatus);
                if (file && file->staleAfterClose)
                    answer(0x00);
                break;
            case 0x26: {
                const std::vector<uint8_t> empty;
                const std::vector<uint8_t>& body = file ? file->body : empty;
                const size_t remaining = bodyOffset_ < body.size() ? body.size() - bodyOffset_ : 0;
                // The length reply is the block size minus one, and a block holds at most 256
                // bytes. With a 300-byte body: 0xFF then 256 bytes, then 43 then 44 bytes; after
                // that, 0 with a one-byte zero block, while bodyOffset_ keeps rising.
                const uint8_t n = remaining >= 256 ? 0xFF : uint8_t(remaining ? remaining - 1 : 0);
                pendingBlock_.assign(size_t(n) + 1, 0);
                for (size_t i = 0; i < pendingBlock_.size() && bodyOffset_ + i < body.size(); ++i)
                    pendingBlock_[i] = body[bodyOffset_ + i];
                bodyOffset_ += size_t(n) + 1;
                // shortBy trims only a block under 256 bytes, so a body that fills its last block
                // exactly is never trimmed.
                if (file && n != 0xFF && file->shortBy)
                    pendingBlock_.resize(pendingBlock_.size() > file->shortBy ? pendingBlock_.size() - file->shortBy
                                                                              : 0);
                answer(n);
                // From the stray block on, every block's last byte is late; the stray byte's
                // middle position is taken after any trimming.
                pendingLateMs_ = file && file->strayBlock >= 0 && blockIndex_ >= file->strayBlock ? file->strayLateMs : 0;
                if (file && file->strayBlock == blockIndex_) {
                    const size_t at = file->strayOffset < 0 ? pendingBlock_.size() / 2
                                                            : std::min(size_t(file->strayOffset), pendingBlock_.size());
                    pendingBlock_.insert(pendingBlock_.begin() + std::ptrdiff_t(at), file->strayByte);
                }
                // Flood bytes follow the length reply itself, cycling through 64 values from 0x30.
                if (file && file->floodBlock == blockIndex_)
                    for (size_t i = 0; i < file->floodBytes; ++i)
                        answer(uint8_t(0x30 + i % 64));
                ++blockIndex_;
                break;
            }
            case 0x27:
                pendingLateMs_ = 0;
                if (file && !file->dirLengthZero) {
                    pendingBlock_ = file->DirBlock();
                    // The reply is the directory size minus one: dirSize 32 answers 31.
                    answer(uint8_t(pendingBlock_.size() - 1));
                    if (file->strayDirOffset >= 0) {
                        const size_t at = std::min(size_t(file->strayDirOffset), pendingBlock_.size());
                        pendingBlock_.insert(pendingBlock_.begin() + std::ptrdiff_t(at), file->strayByte);
                        pendingLateMs_ = file->strayLateMs;
                    }
                } else {
                    pendingBlock_.clear();
                    answer(0);
                }
                break;
            case 0x28:
                // The prepared block is sent once; a second send command gets an empty reply.
                reply = pendingBlock_;
                pendingBlock_.clear();
                a.lastLateMs = pendingLateMs_;
                pendingLateMs_ = 0;
                break;
            case 0x29:
            case 0x2A: {
                auto it = countOverride_.find(fileType_);
                // An override of -1 or below falls back to the real count. Example: 300 files
                // answer 44 for the low byte and 1 for the high byte.
                const unsigned count = it != countOverride_.end() && it->second >= 0 ? unsigned(it->second)
                                                                                     : unsigned(files.size());
                answer(b == 0x29 ? uint8_t(count) : uint8_t(count >> 8));
                break;
            }
            // The default 1234 answers 0xD2, then 0x04 for the high byte.
            case 0x2B: answer(uint8_t(deviceNumber_)); break;
            case 0x2C: answer(uint8_t(deviceNumber_ >> 8)); break;
            case 0x2F:
                if (!faults_.noPingAnswer)
                    answer(faults_.pingReply);
                break;
            // Any other command gets no reply.
            default: break;
            }
        }
    }
    return a;
}

// Handles one host byte on the terminal path: takes the decision, waits out its delay in real time
// and writes the reply.
bool InstrumentSim::Handle(uint8_t b)
{
    const Answer a = Take(b);
    if (a.hangUp) {
        // The far end goes away: the host's end of the terminal hangs up.
        hungUp_ = true;
        // Swapping in -1 before closing makes Run and Send stop using the descriptor.
        close(master_.exchange(-1));
        return false;
    }
    unsigned baud = 0;
    {
        std::lock_guard<std::mutex> l(lock_);
        baud = baud_;
    }
    if (baud) {
        // The command byte itself takes its time on the line.
        std::lock_guard<std::mutex> l(sendLock_);
        // At 9600 baud a frame is 10/9600 s, about 1.04 ms, so the reply cannot start before the
        // command byte has finished arriving.
        schedule_ = std::max(schedule_, Now()) + 10.0 / baud;
    }
    if (a.delayMs) {
        // What is held back goes out at its time while the instrument takes
        // its own.
        const double until = Now() + a.delayMs / 1000.0;
        {
            std::lock_guard<std::mutex> sending(sendLock_);
            // A held byte due before the delay ends is released on time while the handler waits;
            // one due later is left for Send.
            if (!held_.empty() && heldAt_ < until) {
                SleepUntil(heldAt_);
                ReleaseHeld();
            }
        }
        SleepUntil(until);
    }
    // Host bytes that came before the reply is out are let go.
    const bool watchHost = a.delayMs == 0 || DropsWhileBusy();
    // A late last byte is logged as sent now but parked in held_ with its due time, for
    // ReleaseHeld or the next Send to write.
    if (a.lastLateMs && !a.bytes.empty()) {
        Send(std::vector<uint8_t>(a.bytes.begin(), a.bytes.end() - 1), watchHost);
        std::lock_guard<std::mutex> l(lock_);
        std::lock_guard<std::mutex> sending(sendLock_);
        sent_.push_back(a.bytes.back());
        ++sentCount_;
        held_.push_back(a.bytes.back());
        heldAt_ = Now() + a.lastLateMs / 1000.0;
    } else {
        Send(a.bytes, watchHost);
    }
    // True tells Run to treat the rest of the current read as early.
    return !a.bytes.empty() && watchHost;
}

// Writes the held bytes once they are due, and after a short or failed write waits up to 10 ms for
// POLLOUT and retries. held_ is emptied even when a hang-up or stop cuts the write short.
void InstrumentSim::ReleaseHeld()
{
    if (held_.empty() || Now() < heldAt_)
        return;
    const int master = master_;
    for (size_t done = 0; master >= 0 && done < held_.size() && !stop_;) {
        const ssize_t w = write(master, held_.data() + done, held_.size() - done);
        if (w > 0) {
            done += size_t(w);
        } else {
            pollfd p {master, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
    held_.clear();
}

// Logs the bytes under lock_, then writes them under sendLock_, so paced writes from the thread
// and from Inject never interleave.
void InstrumentSim::Send(const std::vector<uint8_t>& bytes, bool watchHost)
{
    unsigned baud;
    {
        std::lock_guard<std::mutex> l(lock_);
        baud = baud_;
        sent_.insert(sent_.end(), bytes.begin(), bytes.end());
        sentCount_ += bytes.size();
    }
    std::lock_guard<std::mutex> sending(sendLock_);
    // What was held back goes first, in one write with these bytes.
    std::vector<uint8_t> withHeld;
    const std::vector<uint8_t>& out = held_.empty() ? bytes : withHeld;
    // Held bytes go out first, after their due time.
    if (!held_.empty()) {
        SleepUntil(heldAt_);
        withHeld = held_;
        withHeld.insert(withHeld.end(), bytes.begin(), bytes.end());
        held_.clear();
    }
    size_t done = 0;
    // watched starts true when the caller wants no early bytes counted.
    bool watched = !watchHost;
    while (done < out.size() && !stop_) {
        size_t chunk = out.size() - done;
        if (baud) {
            // A byte is there when its frame has ended (after the stop bit).
            // Send what the line would have carried by now; catch up after
            // an oversleep so the mean speed stays exact.
            const double byteTime = 10.0 / baud;
            // At 9600 baud (a frame of about 1.04 ms), waking 3 ms late gives 1 + 2 = 3 bytes in
            // this chunk.
            SleepUntil(schedule_ + byteTime);
            const double late = Now() - (schedule_ + byteTime);
            chunk = std::min(chunk, size_t(1 + (late > 0 ? late / byteTime : 0)));
        }
        const int master = master_;
        // A hang-up ends the send; bytes not yet written remain only in the log.
        if (master < 0)
            return;
        // Host bytes already waiting on the master, found with FIONREAD, are added to
        // earlyPending_ for Run.
        if (!watched && done + chunk == out.size()) {
            // Anything the host sent before the last byte is out came early.
            watched = true;
            int queued = 0;
            if (ioctl(master, FIONREAD, &queued) == 0 && queued > 0)
                earlyPending_ += queued;
        }
        const ssize_t w = write(master, out.data() + done, chunk);
        if (w > 0) {
            done += size_t(w);
            if (baud)
                schedule_ += double(w) * 10.0 / baud;
        } else {
            // A full or failed write waits up to 10 ms for room, then retries the same bytes.
            pollfd p {master, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

// The mapping is set through SetSerialDevices and reset in the destructor, so it lasts exactly as
// long as the object.
SimPorts::SimPorts(const std::vector<std::string>& devices) { SetSerialDevices(devices); }

SimPorts::~SimPorts() { ResetSerialDevices(); }
