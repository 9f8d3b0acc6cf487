#include "fetcher/core/commport.h"

#include <algorithm>
#include <cstring>

namespace {
// Line time of n bytes at the port's speed, 10 bits a byte, at least 1 ms.
DWORD LineTime(uint32_t bytes, uint32_t baud)
{
    const uint64_t ms = uint64_t(bytes) * 10u * 1000u / (baud ? baud : 57600u);
    return DWORD(std::max<uint64_t>(1, std::min<uint64_t>(ms, 1000)));
}
}   // namespace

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
    if (name.empty() || name.size() >= sizeof ComName) {
        LastOpenError = ERROR_INVALID_PARAMETER;
        return false;
    }
    std::memcpy(ComName, name.c_str(), name.size() + 1);
    Unsettled = false;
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
    if (!GetCommState(Handle, &dcb))
        return GetLastError();
    dcb.BaudRate = BaudRate;
    dcb.ByteSize = ByteSize;
    dcb.Parity = Parity;
    dcb.StopBits = StopBits;
    dcb.fOutxCtsFlow = dcb.fOutX = dcb.fInX = false;
    if (!SetCommState(Handle, &dcb))
        return GetLastError();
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

bool TCommPort::WriteByte(uint8_t byte)
{
    if (Handle == INVALID_HANDLE_VALUE)
        return false;
    if (Unsettled)
        Settle();
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return false;
    // A write that cannot drain within the read's time-out has failed.
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = Timeout;
    DWORD written = 0;
    return SetCommTimeouts(Handle, &to) && WriteFile(Handle, &byte, 1, &written, nullptr) && written == 1;
}

void TCommPort::Settle()
{
    Unsettled = false;
    const DWORD start = GetTickCount();
    uint8_t junk[256];
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return;
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = 0;
    if (!SetCommTimeouts(Handle, &to))
        return;
    while (GetTickCount() - start < SettleLimit) {
        const DWORD left = SettleLimit - (GetTickCount() - start);
        if (!WaitCommInput(Handle, std::min<DWORD>(QuietTime, left)))
            break;
        DWORD read = 0;
        if (!ReadFile(Handle, junk, sizeof junk, &read, nullptr))
            break;
    }
}

int TCommPort::ReadBytes(void* destination, uint32_t count)
{
    LastReadCount = 0;
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(Handle, &to))
        return 1;
    to.ReadIntervalTimeout = MAXDWORD;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = Timeout;
    if (!SetCommTimeouts(Handle, &to))
        return 1;
    COMSTAT stat;
    DWORD errors = 0;
    bool ok = ClearCommError(Handle, &errors, &stat);
    const DWORD start = GetTickCount();
    // Wait on the descriptor while nothing is queued; while bytes trickle in,
    // sleep for the line time of those still missing.
    while (ok && stat.cbInQue < count) {
        const DWORD elapsed = GetTickCount() - start;
        if (Timeout != 0 && elapsed >= Timeout)
            break;
        const DWORD left = Timeout != 0 ? Timeout - elapsed : 1000;
        if (stat.cbInQue == 0)
            WaitCommInput(Handle, left);
        else
            Sleep(std::min(left, LineTime(count - stat.cbInQue, BaudRate)));
        ok = ClearCommError(Handle, &errors, &stat);
    }
    DWORD read = 0;
    if (ok && stat.cbInQue >= count) {
        if (ReadFile(Handle, destination, count, &read, nullptr) && read == count) {
            LastReadCount = read;
            return 0;
        }
    } else if (ok && stat.cbInQue > 0) {
        // Too few arrived: take them off the line, and fail.
        ReadFile(Handle, destination, std::min<DWORD>(stat.cbInQue, count), &read, nullptr);
    }
    LastReadCount = read;
    ReadError = 1;
    Unsettled = true;
    return 1;
}

bool TCommPort::Exchange(uint8_t command, uint8_t* reply)
{
    return WriteByte(command) && ReadBytes(reply, 1) == 0;
}

bool TCommPort::Ping()
{
    uint8_t reply = 0xFF;
    return WriteByte(CmdPing) && ReadBytes(&reply, 1) == 0 && reply == 0x00;
}

bool TCommPort::Purge() { return Handle != INVALID_HANDLE_VALUE && PurgeComm(Handle, PURGE_RXCLEAR); }
