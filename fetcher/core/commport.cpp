/*
 * Drives one serial port through the Win32 comm calls. Open stores the name and calls OpenPort,
 * which opens the device and applies the stored line settings; WriteByte and ReadBytes then set
 * their own time-outs on every call. A short read marks the line unsettled so the next write first
 * drains late bytes with Settle, and a device-not-connected error latches LineLost, after which
 * writes and reads fail at once until Open clears it.
 */
#include "fetcher/core/commport.h"

#include <algorithm>
#include <cstring>

TCommPort::TCommPort()
    : ComName{"COM5"}, Timeout(4000), ReadError(0), BaudRate(57600), ByteSize(8), StopBits(ONESTOPBIT),
      Parity(NOPARITY), Handle(INVALID_HANDLE_VALUE)
{
}

TCommPort::~TCommPort() { ClosePort(); }

bool TCommPort::Open(const std::string& name)
{
    if (Handle != INVALID_HANDLE_VALUE)
        ClosePort();
    // The name plus its terminator must fit in ComName's 16 bytes, so 15 characters is the longest
    // name accepted.
    if (name.empty() || name.size() >= sizeof ComName) {
        LastOpenError = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::memcpy(ComName, name.c_str(), name.size() + 1);
    Unsettled = false;
    LineLost = false;
    LastOpenError = OpenPort();
    // A port whose line settings did not take is no use to the protocol.
    if (LastOpenError != 0 && Handle != INVALID_HANDLE_VALUE)
        ClosePort();
    return Handle != INVALID_HANDLE_VALUE;
}

DWORD TCommPort::OpenPort()
{
    DWORD result = 0;
    if (Handle != INVALID_HANDLE_VALUE && !CloseHandle(Handle))
        result = GetLastError();
    Handle = CreateFileA(ComName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, INVALID_HANDLE_VALUE);
    if (Handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    DCB dcb;
    // On this and the next failure the handle stays open; Open closes it because the returned code
    // is nonzero.
    if (!GetCommState(Handle, &dcb))
        return GetLastError();
    dcb.BaudRate = BaudRate;
    dcb.ByteSize = ByteSize;
    dcb.Parity = Parity;
    dcb.StopBits = StopBits;
    // CTS flow control and XON/XOFF in both directions are off, so no byte value is held back or
    // taken as a flow-control character.
    dcb.fOutxCtsFlow = dcb.fOutX = dcb.fInX = false;
    if (!SetCommState(Handle, &dcb))
        return GetLastError();
    // Bytes left over from before the open are dropped.
    PurgeComm(Handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return result;
}

bool TCommPort::ClosePort()
{
    if (Handle != INVALID_HANDLE_VALUE)
        CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
    return true;
}

void TCommPort::NoteFailure()
{
    if (GetLastError() == ERROR_DEVICE_NOT_CONNECTED)
        LineLost = true;
}

bool TCommPort::WriteByte(uint8_t byte)
{
    if (Handle == INVALID_HANDLE_VALUE || LineLost)
        return false;
    // A previous short read may have left a reply still arriving; draining it first keeps it from
    // being taken as the answer to this byte.
    if (Unsettled)
        Settle();
    if (LineLost)
        return false;
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return false;
    // A write that cannot drain within the read's time-out has failed.
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = Timeout;
    DWORD written = 0;
    if (!SetCommTimeouts(Handle, &to))
        return false;
    if (!WriteFile(Handle, &byte, 1, &written, nullptr)) {
        NoteFailure();
        return false;
    }
    return written == 1;
}

int TCommPort::Settle()
{
    Unsettled = false;
    int last = -1;
    if (Handle == INVALID_HANDLE_VALUE || LineLost)
        return last;
    const DWORD start = GetTickCount();
    uint8_t junk[256];
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return last;
    // With an interval of MAXDWORD and zero totals, each ReadFile returns at once with whatever is
    // queued.
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = 0;
    if (!SetCommTimeouts(Handle, &to))
        return last;
    // What is queued already counts as well as what comes.
    for (bool first = true; GetTickCount() - start < SettleLimit; first = false) {
        if (!first) {
            const DWORD left = SettleLimit - (GetTickCount() - start);
            // Each wait is cut to the time left; e.g. 7800 ms in with SettleLimit 8000 it waits
            // 200 ms, not QuietTime's 500. A false result ends the loop.
            if (!WaitCommInput(Handle, std::min<DWORD>(QuietTime, left))) {
                NoteFailure();
                break;
            }
        }
        DWORD read = 0;
        if (!ReadFile(Handle, junk, sizeof junk, &read, nullptr)) {
            NoteFailure();
            break;
        }
        if (read > 0)
            last = junk[read - 1];
    }
    return last;
}

int TCommPort::ReadBytes(void* destination, uint32_t count)
{
    LastReadCount = 0;
    if (LineLost) {
        ReadError = 1;
        return 1;
    }
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return 1;
    // The read waits for all count bytes, at most Timeout ms (0: no limit).
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = Timeout != 0 ? Timeout : MAXDWORD;
    if (!SetCommTimeouts(Handle, &to))
        return 1;
    DWORD read = 0;
    const bool ok = ReadFile(Handle, destination, count, &read, nullptr);
    LastReadCount = read;
    if (ok && read == count)
        return 0;
    // Too few arrived: what came is taken off the line, and the read fails.
    ReadError = 1;
    if (!ok)
        NoteFailure();
    // A lost line is not settled, since every write fails at once anyway.
    Unsettled = !LineLost;
    return 1;
}

bool TCommPort::Exchange(uint8_t command, uint8_t* reply)
{
    return WriteByte(command) && ReadBytes(reply, 1) == 0;
}

bool TCommPort::Ping()
{
    uint8_t reply = 0xFF;
    // Succeeds only when the write goes out and exactly one reply byte of zero comes back.
    return WriteByte(CmdPing) && ReadBytes(&reply, 1) == 0 && reply == 0x00;
}

bool TCommPort::ByteQueued()
{
    if (Handle == INVALID_HANDLE_VALUE || LineLost)
        return false;
    DWORD errors = 0;
    COMSTAT stat;
    // ClearCommError also fills COMSTAT, whose cbInQue is the receive queue length.
    if (!ClearCommError(Handle, &errors, &stat)) {
        NoteFailure();
        return false;
    }
    return stat.cbInQue > 0;
}

bool TCommPort::Purge()
{
    if (Handle == INVALID_HANDLE_VALUE || LineLost)
        return false;
    if (PurgeComm(Handle, PURGE_RXCLEAR))
        return true;
    NoteFailure();
    return false;
}
