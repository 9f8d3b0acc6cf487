// The instruments' file protocol over one serial port.
#pragma once

#include <cstdint>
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
    // byte followed its last block.
    uint32_t ReadData(void* destination, uint32_t capacity);
    // How long the line must stay quiet after the last block of a body, in
    // byte times: the byte itself and the four that a UART's receive FIFO
    // may hold it before handing it on.
    static constexpr uint32_t StrayWindowBytes = 5;
    // 0 closed, the instrument's non-zero status, or -1.
    int CloseFile();

    DirectoryRecord DirRecord;
    uint8_t Mode;
    uint8_t IsOpen;
    uint8_t DirBuffer[1024];
    TCommPort Link;

private:
    // completion: the value the register is to hold should its byte be
    // taken after the echo was given up (see Resync).
    bool WriteRegister(uint8_t reg, uint8_t value, uint8_t completion);
    // Before each sequence: the line is brought quiet, and a register whose
    // echo came too late gets its value, so that the instrument no longer
    // waits for it.
    void Resync();

    int HalfWritten = -1;   // register byte whose echo did not come in time
    uint8_t HalfValue = 0;
};

extern CDorvFile Device;
extern uint16_t DeviceNumber;
