// The serial line under the instrument protocol: fixed settings, single-byte
// writes, reads of a given length with a time-out.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/commapi.h"

constexpr uint8_t CmdPing = 0x2F;

class TCommPort {
public:
    TCommPort();
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    // Closes the open port first; true when the new one is open with its
    // line settings in force.
    bool Open(const std::string& name);
    // 0, or the error code.
    DWORD OpenPort();
    bool ClosePort();
    bool WriteByte(uint8_t byte);
    // 0 when all count bytes arrived within Timeout, 1 otherwise.
    int ReadBytes(void* destination, uint32_t count);
    // Bytes the last ReadBytes stored.
    uint32_t LastRead() const { return LastReadCount; }
    bool Exchange(uint8_t command, uint8_t* reply);
    bool Ping();
    // Discards whatever the receive queue holds.
    bool Purge();
    // True when a byte is queued. The instrument sends nothing unasked, so
    // after a reply read whole such a byte means the reply was longer than
    // announced.
    bool ByteQueued();
    // After a failed exchange a reply may still be on its way: the next
    // write first lets the line fall quiet (Settle).
    void MarkUnsettled() { Unsettled = true; }
    // Reads and discards until nothing has arrived for QuietTime ms, for at
    // most SettleLimit ms in all. The last byte discarded, or -1 when none
    // came.
    int Settle();
    // The line hung up or failed for good: every write and read fails at
    // once from then on, until the next Open.
    bool Lost() const { return LineLost; }
    bool IsOpen() const { return Handle != INVALID_HANDLE_VALUE; }
    // The error code of the last Open that failed.
    DWORD OpenError() const { return LastOpenError; }

    char ComName[16];
    uint32_t Timeout;   // ms; 0 waits without limit
    uint8_t ReadError;
    uint32_t BaudRate;
    uint8_t ByteSize;
    uint8_t StopBits;
    uint8_t Parity;
    HANDLE Handle;
    uint32_t QuietTime = 500;
    uint32_t SettleLimit = 8000;

private:
    // Notes a failed call: a line that has gone is not waited on again.
    void NoteFailure();

    bool Unsettled = false;
    bool LineLost = false;
    uint32_t LastReadCount = 0;
    DWORD LastOpenError = 0;
};
