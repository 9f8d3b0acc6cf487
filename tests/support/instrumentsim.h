// An instrument on the far end of a pseudo-terminal, or of a port in
// memory: answers the fetcher's protocol byte by byte from its own files,
// with faults on demand.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SimFile {
    std::vector<uint8_t> body;
    uint8_t day = 5, month = 3, year = 4;
    uint8_t hour = 11, minute = 17, second = 56;
    size_t dirSize = 32;           // bytes of the directory block, 1..256
    int64_t bodyLengthField = -1;  // BodyLength of the record; -1: the body's size
    uint8_t selectStatus = 0;      // reply to the select-status command
    bool dirLengthZero = false;    // announce a directory block of 0
    uint32_t shortBy = 0;          // the last body block sends this many bytes fewer
    bool staleAfterClose = false;  // one extra byte after the close reply
    // Line noise in the body, block 0 the first: one stray byte inside a
    // block (at strayOffset, -1: its middle, past its end: after it), and
    // floodBytes bytes after the length reply of a block.
    int strayBlock = -1;
    int strayOffset = -1;
    uint8_t strayByte = 0xA5;
    int floodBlock = -1;
    size_t floodBytes = 0;
    // From the stray block on, the last byte of each block reaches the host
    // this much later than the rest, as a USB adapter may hand it over:
    // alone, or in one packet with what the instrument sends meanwhile.
    unsigned strayLateMs = 0;
    // A stray byte (strayByte) at this offset of the directory block, whose
    // last byte then comes strayLateMs late; -1: none.
    int strayDirOffset = -1;

    std::vector<uint8_t> DirBlock() const;
};

struct SimFaults {
    bool silent = false;           // answers nothing at all
    bool noPingAnswer = false;
    uint8_t pingReply = 0x00;
    int wrongEchoFor = -1;         // register whose echo is wrong (register + 1)
    int wrongEchoTimes = -1;       // how many times; -1 always
    int noAnswerTo = -1;           // a command that gets no reply
    int slowCommand = -1;          // a command (or register byte) whose reply comes late
    unsigned slowMs = 0;
    int slowTimes = -1;
    int slowSkip = 0;              // times it is answered on time first
    int hangUpAt = -1;             // the line goes at this host byte from now (1: the next), unanswered
    bool dropWhileBusy = false;    // host bytes that come while a slow reply is being made are lost
    uint8_t closeStatus = 0;
    unsigned closeMs = 0;          // every close is answered this much later
};

// Terminal: a pseudo-terminal served by a thread, at the speed of the
// machine or paced (SetBaud). Memory: a port in memory opened by its name,
// answered within the host's calls; GetTickCount is its own clock, which
// only its waits move on (instead of sleeping), and a late reply lands when
// that clock reaches it.
enum class SimLine { Terminal, Memory };

class InstrumentSim {
public:
    explicit InstrumentSim(SimLine line = SimLine::Terminal);
    ~InstrumentSim();
    InstrumentSim(const InstrumentSim&) = delete;
    InstrumentSim& operator=(const InstrumentSim&) = delete;

    // The device (or port name) the fetcher opens.
    const std::string& Path() const { return path_; }
    SimLine Line() const { return line_; }
    // The line has hung up (hangUpAt).
    bool HungUp() const { return hungUp_; }
    // Memory: ms the host's waits have moved the clock on.
    uint64_t WaitedMs();

    void SetDeviceNumber(uint16_t number);
    // Adds a file of a DeviceFileType; index is its place in the kind. The
    // edit sets its other fields before the instrument may serve it.
    void AddFile(uint8_t kind, std::vector<uint8_t> body, const std::function<void(SimFile&)>& edit = {});
    // A copy of a file, and a change to it, under the instrument's lock.
    SimFile File(uint8_t kind, size_t index);
    void ChangeFile(uint8_t kind, size_t index, const std::function<void(SimFile&)>& edit);
    // A count reply that differs from the files held; -1 the real count.
    void SetCountOverride(uint8_t kind, int count);
    void SetFaults(const SimFaults& faults);
    void SetFileType(uint8_t type);
    uint8_t FileType();
    // 0: as fast as the pseudo-terminal goes; else bytes are paced at this
    // speed, 10 bits a byte, in both directions: a reply byte is handed over
    // at the end of its frame, and a command byte counts as received one
    // frame after it was sent. Terminal only.
    void SetBaud(unsigned baud);
    // Sends bytes unasked, as a stray byte on the line would.
    void Inject(const std::vector<uint8_t>& bytes);
    // Host bytes that came before the reply to the previous byte had gone
    // out; the instrument ignores them, as one busy sending would.
    uint64_t EarlyBytes();

    std::vector<uint8_t> Received();
    std::vector<uint8_t> Sent();
    void ClearLog();
    uint64_t BytesSent();

private:
    class MemoryPort;
    struct Answer {
        std::vector<uint8_t> bytes;
        unsigned delayMs = 0;
        unsigned lastLateMs = 0;   // the last byte is handed over this much later
        bool hangUp = false;
    };
    // What the instrument does with one host byte.
    Answer Take(uint8_t b);
    // A host byte the instrument let go, busy with its reply.
    void Drop(uint8_t b);
    bool DropsWhileBusy();
    void Run();
    // True when the byte got a reply at once.
    bool Handle(uint8_t b);
    // watchHost: bytes the host sends before the last byte is out are early.
    void Send(const std::vector<uint8_t>& bytes, bool watchHost);
    // Terminal: bytes held back go out alone once their time has come.
    // sendLock_ held.
    void ReleaseHeld();
    std::vector<SimFile>& Files(uint8_t kind);

    SimLine line_;
    std::atomic<int> master_ {-1};
    int slave_ = -1;
    std::atomic<bool> hungUp_ {false};
    std::unique_ptr<MemoryPort> memory_;
    std::string path_;
    std::thread thread_;
    std::atomic<bool> stop_ {false};
    std::mutex lock_;
    std::mutex sendLock_;   // one sender at a time; held while pacing

    uint16_t deviceNumber_ = 1234;
    std::map<uint8_t, std::vector<SimFile>> files_;
    std::map<uint8_t, int> countOverride_;
    SimFaults faults_;
    unsigned baud_ = 0;
    uint8_t fileType_ = 1, indexLo_ = 0, indexHi_ = 0;
    int pendingRegister_ = -1;
    std::vector<uint8_t> pendingBlock_;
    size_t bodyOffset_ = 0;
    int blockIndex_ = 0;   // body blocks announced since the read start
    unsigned pendingLateMs_ = 0;   // of the block the next send command sends
    std::vector<uint8_t> held_;    // sendLock_: bytes handed over late, at heldAt_
    double heldAt_ = 0;
    std::vector<uint8_t> received_, sent_;
    uint64_t sentCount_ = 0;
    uint64_t earlyBytes_ = 0;
    std::atomic<int> earlyPending_ {0};   // queued host bytes already known to be early
    double schedule_ = 0;   // seconds on the steady clock when the line is free (sendLock_)
};

// Maps COM1.. to the given devices for the life of the object.
class SimPorts {
public:
    explicit SimPorts(const std::vector<std::string>& devices);
    ~SimPorts();
};
