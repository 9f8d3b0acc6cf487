// The instruments' file protocol over one serial port.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "fetcher/core/commport.h"

constexpr uint8_t CmdGetFileType = 0x20;
constexpr uint8_t CmdSelectStatus = 0x23;
constexpr uint8_t CmdCloseFile = 0x25;
constexpr uint8_t CmdBlockLength = 0x26;
constexpr uint8_t CmdDirLength = 0x27;
constexpr uint8_t CmdSend = 0x28;
constexpr uint8_t CmdCountLo = 0x29;
constexpr uint8_t CmdCountHi = 0x2A;
constexpr uint8_t CmdDevNumLo = 0x2B;
constexpr uint8_t CmdDevNumHi = 0x2C;

constexpr uint8_t RegFileType = 0x80;
constexpr uint8_t RegFileIndexLo = 0x81;
constexpr uint8_t RegFileIndexHi = 0x82;
constexpr uint8_t RegReadStart = 0x83;

// The first 16 bytes of a file's directory block.
struct DirectoryRecord {
    uint8_t Unused0[6];
    uint16_t FileTime;   // DOS packing: hour 11-15, minute 5-10, seconds / 2 0-4
    uint16_t FileDate;   // DOS packing: year from 2000 9-15, month 5-8, day 0-4
    uint8_t Unused10[2];
    uint32_t BodyLength;
};
static_assert(sizeof(DirectoryRecord) == 16, "the record is 16 bytes on the line");

// Little-endian fields of a directory block of at least 16 bytes.
DirectoryRecord DecodeDirectoryRecord(const uint8_t* bytes);

class CDorvFile {
public:
    CDorvFile();
    virtual ~CDorvFile();
    CDorvFile(const CDorvFile&) = delete;
    CDorvFile& operator=(const CDorvFile&) = delete;

    bool OpenPort(const std::string& name);
    bool Ping();
    bool Exchange(uint8_t command, uint8_t* reply);
    bool WriteRegister(uint8_t reg, uint8_t value);
    bool GetDeviceNumber(uint16_t* number);
    // 0 also on failure.
    uint16_t GetFileCount(uint8_t kind);
    // False when the count could not be read.
    bool GetFileCount(uint8_t kind, uint16_t* count);
    bool OpenFile(uint8_t kind, uint16_t index, uint8_t mode);
    // Bytes received; never stores beyond capacity. A total that differs
    // from the body length means the body did not arrive whole: more than
    // capacity when it came longer than the blocks announced, or when a
    // byte was queued after a block. The next command after such a body
    // first lets the line fall quiet.
    uint32_t ReadData(void* destination, uint32_t capacity);
    // 0 closed, the instrument's non-zero status, or -1.
    int CloseFile();

    // Whether the line stayed in step after a body shows only in what
    // follows it, since a byte of the body may come late (a USB adapter
    // hands bytes over in packets) and be taken for the close's status:
    // a byte queued before a command, or a wrong echo to the first register
    // write after the close, shows a shift; the right echo shows none, and
    // neither does a line that is gone or silent. No wait decides it: the
    // instrument's real status always comes before that echo. decided is
    // called once, from the call that knows.
    void WatchStep(std::function<void(bool shifted)> decided);
    // Decides a watch now: the type register is written again with the
    // value it holds, and its echo tells.
    void CheckStep();

    DirectoryRecord DirRecord;
    uint8_t Mode;
    uint8_t IsOpen;
    uint8_t DirBuffer[1024];
    TCommPort Link;

private:
    // completion: the value the register is to hold should its byte be
    // taken after the echo was given up (see Resync).
    bool WriteRegister(uint8_t reg, uint8_t value, uint8_t completion);
    // Before each sequence: a watch is decided where it can be, the line is
    // brought quiet, and a register whose echo came too late gets its
    // value, so that the instrument no longer waits for it. echoDecides:
    // the sequence starts with a register write, whose echo decides a
    // watch after a close.
    void Resync(bool echoDecides = false);
    void DecideStep(bool shifted);
    // No echo came within the time-out behind the watched close's own
    // status: the register byte reached an instrument still busy with the
    // close, which let it go. Unless its echo came after all, it is sent
    // again.
    bool RetakeRegister(uint8_t reg, uint8_t* echo);
    // The read start and the blocks of ReadData.
    uint32_t ReadBlocks(uint8_t* destination, uint32_t capacity);
    // A byte queued while a file waits for its check shows a shift.
    bool DecideIfQueued();
    // The type register's write, whose echo decides a watch open after a
    // close.
    bool WriteFileType(uint8_t type);
    bool Watching() const { return static_cast<bool>(StepDecided); }

    int HalfWritten = -1;   // register byte whose echo did not come in time
    uint8_t HalfValue = 0;
    bool RegisterEchoWrong = false;   // the last register byte got another byte for its echo
    uint8_t TypeHeld = 0;   // the value written last to RegFileType
    std::function<void(bool)> StepDecided;
    bool StepClosed = false;   // the close of the watched file was answered
};

extern CDorvFile Device;
extern uint16_t DeviceNumber;
