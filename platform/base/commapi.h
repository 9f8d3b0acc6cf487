// The serial calls of the port class, on POSIX termios.
// A handle is a file descriptor; COM names are mapped to devices by
// serialports.h, any other name is opened as a path.
#pragma once

#include <cstdint>
#include <string>

using DWORD = uint32_t;
using BOOL = int;
using HANDLE = int;

constexpr HANDLE INVALID_HANDLE_VALUE = -1;
constexpr DWORD MAXDWORD = 0xFFFFFFFFu;
constexpr DWORD INFINITE = 0xFFFFFFFFu;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;

// Error codes that GetLastError gives.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;   // the line hung up or failed for good
constexpr DWORD ERROR_BAD_CONFIGURATION = 1610;   // line settings did not take

constexpr uint8_t NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2;
constexpr uint8_t ONESTOPBIT = 0, TWOSTOPBITS = 2;

// Device-control block: the line settings. Flow control is always off here.
struct DCB {
    DWORD BaudRate = 0;
    uint8_t ByteSize = 8;
    uint8_t Parity = NOPARITY;
    uint8_t StopBits = ONESTOPBIT;
    bool fOutxCtsFlow = false;   // RTS/CTS hardware flow control
    bool fOutX = false;          // XON/XOFF
    bool fInX = false;
};

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout = 0;
    DWORD ReadTotalTimeoutMultiplier = 0;
    DWORD ReadTotalTimeoutConstant = 0;
    DWORD WriteTotalTimeoutMultiplier = 0;
    DWORD WriteTotalTimeoutConstant = 0;
};

struct COMSTAT {
    DWORD cbInQue = 0;
    DWORD cbOutQue = 0;
};

constexpr DWORD PURGE_RXCLEAR = 0x0008;
constexpr DWORD PURGE_TXCLEAR = 0x0004;

// Opens the port exclusively: a second open of the same device fails with
// ERROR_SHARING_VIOLATION. Only OPEN_EXISTING is supported.
HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);

// Raw 8-bit line: SetCommState sets raw mode, the speed, the framing and no
// flow control; it fails with ERROR_BAD_CONFIGURATION when the settings read
// back differ from those asked for.
BOOL GetCommState(HANDLE handle, DCB* dcb);
BOOL SetCommState(HANDLE handle, const DCB* dcb);
BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts);
BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts);
// Line errors are not reported (always 0); cbInQue is the queued byte count.
BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* stat);
// A hang-up (the adapter pulled, the far end of a pseudo-terminal closed)
// or an I/O error of the line is final: the call that meets it and every
// later call on the handle except CloseHandle fail at once with
// ERROR_DEVICE_NOT_CONNECTED, without waiting.
BOOL PurgeComm(HANDLE handle, DWORD flags);

// Synchronous. ReadFile returns when count bytes are read or the total
// read time-out (constant + multiplier x count) has passed; a time-out of 0
// in both with ReadIntervalTimeout MAXDWORD returns what is queued at once.
// While the bytes are coming in it sleeps through the line time of all but
// the last few (at the port's speed), then waits for those on the line, so
// that it wakes a few times a block and returns as soon as the last is in.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, void* overlapped);

// Waits until the port has a byte to read or ms have passed; true when a
// byte is there. Takes no processor while it waits. False with the last
// error ERROR_DEVICE_NOT_CONNECTED when the line is gone, else with 0.
bool WaitCommInput(HANDLE handle, DWORD ms);
void Sleep(DWORD ms);

// A port that is no device: a peer of the program's own, in memory, opened
// by CreateFileA under the name it was registered with. The calls above act
// on it as on a line; its waits may move the clock of GetTickCount on
// instead of sleeping.
class CommTransport {
public:
    virtual ~CommTransport() = default;
    virtual DWORD Queued() = 0;
    // Takes up to count queued bytes; the number taken.
    virtual DWORD Read(uint8_t* buffer, DWORD count) = 0;
    // The number of bytes the peer took.
    virtual DWORD Write(const uint8_t* bytes, DWORD count) = 0;
    // Until count bytes are queued or ms (INFINITE: no limit) have passed;
    // true when they are.
    virtual bool Wait(DWORD count, DWORD ms) = 0;
    virtual void Purge() = 0;
    // True once the peer has gone for good: the calls then fail at once.
    virtual bool LineLost() { return false; }
};
// Null removes the name. The transport must outlive its open handles.
void RegisterCommTransport(const std::string& name, CommTransport* transport);

DWORD GetLastError();
void SetLastError(DWORD code);

// Milliseconds on the monotonic clock, wrapping at 2^32. Compare ticks only
// by their difference (now - start), which survives the wrap.
DWORD GetTickCount();
// Tests: shift the counter so that a wrap can be placed where wanted.
void SetTickCountOffset(DWORD offset);
// Tests and fuzzing, with ports in memory only: the counter is the offset
// alone, so that it moves only when their waits move it on and a run
// replays the same.
void SetTickCountVirtual(bool on);
