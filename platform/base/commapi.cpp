/*
 * Provides the Win32 serial-port calls the fetcher uses, on Linux terminal devices or on in-memory
 * transports registered by name. CreateFileA opens either a device (non-blocking, optionally
 * locked for exclusive use, switched to low latency) or a transport, and gives both a handle with
 * an entry in one mutex-guarded table that holds time-outs, baud, transport and a lost flag. Later
 * calls look their handle up there. ReadFile and WriteFile turn the stored time-outs into one
 * deadline measured by GetTickCount. They wait with poll() or with the transport's Wait. Once a
 * line is seen gone it stays lost, and ClearCommError, ReadFile, WriteFile and WaitCommInput fail
 * with ERROR_DEVICE_NOT_CONNECTED; GetTickCount can be switched to a clock that only
 * SetTickCountOffset moves.
 */
#include "platform/base/commapi.h"

#include "platform/base/serialports.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Per thread, like the Win32 last error; each failing call sets it before returning 0 or
// INVALID_HANDLE_VALUE.
thread_local DWORD g_lastError = 0;
// Added to the real monotonic milliseconds, or the whole tick count while the virtual clock is on.
DWORD g_tickOffset = 0;
bool g_tickVirtual = false;

// What is kept of each open port: its time-outs, and whether the open
// switched the driver's low-latency flag on (to be switched back at close).
struct PortState {
    // Stored by SetCommTimeouts and read back at the start of every ReadFile and WriteFile.
    COMMTIMEOUTS timeouts;
    bool lowLatencySet = false;
    // Zero until a SetCommState succeeds; ReadFile then never sleeps through a reply and only
    // polls.
    DWORD baud = 0;                        // as last set, for the line time of a byte
    CommTransport* transport = nullptr;    // a port in memory, or null
    bool lost = false;                     // hung up or failed for good
};
// Outlives every static port object that closes its handle at exit.
struct TimeoutTable {
    std::mutex lock;
    std::map<HANDLE, PortState> table;
    std::map<std::string, CommTransport*> transports;
    // In-memory handles count up from here, so they share the table with file descriptors without
    // clashing.
    HANDLE nextTransportHandle = 0x40000000;   // far above any descriptor
};
TimeoutTable& Timeouts()
{
    // Made with new and never deleted, so no destructor runs at exit before the port objects
    // close.
    static TimeoutTable* t = new TimeoutTable;
    return *t;
}

// The transport behind a handle, or null for a device.
CommTransport* TransportOf(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    auto it = Timeouts().table.find(handle);
    return it == Timeouts().table.end() ? nullptr : it->second.transport;
}

// Unknown errno values become ERROR_GEN_FAILURE. On Linux EAGAIN and EWOULDBLOCK are the same
// value, so a refused lock maps to ERROR_SHARING_VIOLATION.
DWORD ErrorOfErrno(int e)
{
    switch (e) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
    case ENXIO:
    case ENODEV: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EBUSY:
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOTTY:
    case EINVAL: return ERROR_NOT_SUPPORTED;
    default: return ERROR_GEN_FAILURE;
    }
}

// Always returns 0, so a caller can write return Fail(errno).
BOOL Fail(int e)
{
    g_lastError = ErrorOfErrno(e);
    return 0;
}

// Errors of a read or write that mean the line has gone.
bool LineGone(int e) { return e == EIO || e == ENXIO || e == ENODEV; }

// Marks the port as gone for good; the call fails.
BOOL LoseLine(HANDLE handle)
{
    {
        // Scoped so the lock is released before the error is set; a handle not in the table still
        // gets ERROR_DEVICE_NOT_CONNECTED.
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        auto it = Timeouts().table.find(handle);
        if (it != Timeouts().table.end())
            it->second.lost = true;
    }
    g_lastError = ERROR_DEVICE_NOT_CONNECTED;
    return 0;
}

// The port has gone (a peer in memory may say so itself).
bool IsLost(HANDLE handle)
{
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    auto it = Timeouts().table.find(handle);
    if (it == Timeouts().table.end())
        return false;
    // The flag sticks: once the transport reports the line lost, the port stays lost even if it
    // later says otherwise.
    if (!it->second.lost && it->second.transport && it->second.transport->LineLost())
        it->second.lost = true;
    return it->second.lost;
}

// Events of poll() after which nothing comes over the line any more.
constexpr short HangUpEvents = POLLHUP | POLLERR | POLLNVAL;

struct SpeedCode {
    DWORD baud;
    speed_t code;
};
constexpr SpeedCode Speeds[] = {
    {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// A rate not in Speeds gives false, so SetCommState fails with ERROR_NOT_SUPPORTED for it, for
// example for 14400.
bool SpeedOf(DWORD baud, speed_t& code)
{
    for (const auto& s : Speeds)
        if (s.baud == baud) {
            code = s.code;
            return true;
        }
    return false;
}

// A speed code not in the table reads back as baud 0.
DWORD BaudOf(speed_t code)
{
    for (const auto& s : Speeds)
        if (s.code == code)
            return s.baud;
    return 0;
}

// Any size other than 5, 6 or 7 becomes 8 bits; SetCommState has already refused sizes outside 5
// to 8.
tcflag_t SizeFlag(uint8_t bits)
{
    switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

uint8_t SizeOf(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

// Fills only these fields; the rest of dcb keeps what it held.
void DcbOf(const termios& t, DCB& dcb)
{
    dcb.BaudRate = BaudOf(cfgetospeed(&t));
    dcb.ByteSize = SizeOf(t.c_cflag);
    dcb.Parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY) : NOPARITY;
    dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    dcb.fOutX = (t.c_iflag & IXON) != 0;
    dcb.fInX = (t.c_iflag & IXOFF) != 0;
}

// Milliseconds left of a wait that began at start; -1 waits without limit.
int Remaining(DWORD start, DWORD total)
{
    // Zero means no deadline and gives -1, which poll() takes as no limit. Example: start 1000,
    // total 500, tick now 1200 gives 300 left; at 1500 or later it gives 0.
    if (total == 0)
        return -1;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= total)
        return 0;
    // Beyond what a poll() takes: no limit in practice (MAXDWORD is 49 days).
    return total - elapsed > DWORD(INT_MAX) ? -1 : int(total - elapsed);
}
}   // namespace

HANDLE CreateFileA(const char* name, DWORD access, DWORD shareMode, void*, DWORD disposition, DWORD, HANDLE)
{
    // Only opening an existing port for reading, writing or both is supported.
    if (!name || disposition != OPEN_EXISTING || (access & (GENERIC_READ | GENERIC_WRITE)) == 0) {
        g_lastError = ERROR_INVALID_PARAMETER;
        return INVALID_HANDLE_VALUE;
    }
    {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        // A registered transport wins over a device of the same name. Each open gets a fresh
        // handle whose entry holds the transport.
        auto t = Timeouts().transports.find(SerialDeviceOf(name));
        if (t != Timeouts().transports.end()) {
            const HANDLE h = Timeouts().nextTransportHandle++;
            PortState state;
            state.transport = t->second;
            Timeouts().table[h] = state;
            g_lastError = ERROR_SUCCESS;
            return h;
        }
    }
    const std::string path = SerialDeviceOf(name);
    // SerialDeviceOf gives an empty path for a name it cannot resolve, and the open fails as not
    // found.
    if (path.empty()) {
        g_lastError = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    int mode = (access & GENERIC_READ) && (access & GENERIC_WRITE) ? O_RDWR
               : (access & GENERIC_WRITE)                        ? O_WRONLY
                                                                  : O_RDONLY;
    // Non-blocking so that the open does not wait for a carrier; every read
    // and write waits on the descriptor itself.
    const int fd = open(path.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno);
        return INVALID_HANDLE_VALUE;
    }
    // Share mode 0 asks for exclusive use: a port another process holds locked fails with
    // ERROR_SHARING_VIOLATION, and the descriptor is closed again.
    if (shareMode == 0) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            close(fd);
            Fail(e == EWOULDBLOCK ? EBUSY : e);
            return INVALID_HANDLE_VALUE;
        }
        // Keeps other programs off the line; a pseudo-terminal may refuse it.
        ioctl(fd, TIOCEXCL);
    }
    // USB adapters otherwise hold each reply byte for their latency timer
    // (16 ms on many); drivers without the flag, and pseudo-terminals, refuse it.
    PortState state;
    serial_struct serial {};
    // The flag is set only when it was off, and lowLatencySet records that, so CloseHandle clears
    // only what this open switched on.
    if (ioctl(fd, TIOCGSERIAL, &serial) == 0 && !(serial.flags & ASYNC_LOW_LATENCY)) {
        serial.flags |= ASYNC_LOW_LATENCY;
        state.lowLatencySet = ioctl(fd, TIOCSSERIAL, &serial) == 0;
    }
    {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        Timeouts().table[fd] = state;
    }
    g_lastError = ERROR_SUCCESS;
    return fd;
}

BOOL CloseHandle(HANDLE handle)
{
    // Descriptors are never negative, so a negative handle is refused as invalid.
    if (handle < 0)
        return Fail(EBADF);
    bool lowLatencySet = false;
    {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        auto it = Timeouts().table.find(handle);
        // A transport handle only loses its table entry; there is no descriptor to close. A device
        // handle missing from the table is still closed.
        if (it != Timeouts().table.end()) {
            lowLatencySet = it->second.lowLatencySet;
            const bool inMemory = it->second.transport != nullptr;
            Timeouts().table.erase(it);
            if (inMemory)
                return 1;
        }
    }
    // The port's own setting comes back for the next program.
    serial_struct serial {};
    if (lowLatencySet && ioctl(handle, TIOCGSERIAL, &serial) == 0) {
        serial.flags &= ~ASYNC_LOW_LATENCY;
        ioctl(handle, TIOCSSERIAL, &serial);
    }
    ioctl(handle, TIOCNXCL);
    if (close(handle) != 0)
        return Fail(errno);
    return 1;
}

BOOL GetCommState(HANDLE handle, DCB* dcb)
{
    // A transport has no line settings: the DCB is all zero but the baud last set, which is 0
    // before any SetCommState.
    if (dcb && TransportOf(handle)) {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        *dcb = DCB {};
        dcb->BaudRate = Timeouts().table[handle].baud;
        return 1;
    }
    termios t {};
    if (!dcb || tcgetattr(handle, &t) != 0)
        return Fail(dcb ? errno : EINVAL);
    DcbOf(t, *dcb);
    return 1;
}

BOOL SetCommState(HANDLE handle, const DCB* dcb)
{
    termios t {};
    speed_t speed {};
    // Checked before anything touches the port, so a refused DCB changes nothing.
    if (!dcb || !SpeedOf(dcb->BaudRate, speed) || dcb->ByteSize < 5 || dcb->ByteSize > 8)
        return Fail(EINVAL);
    if (TransportOf(handle)) {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        Timeouts().table[handle].baud = dcb->BaudRate;
        return 1;
    }
    if (tcgetattr(handle, &t) != 0)
        return Fail(errno);
    // Raw mode with VMIN and VTIME both 0 makes read() return at once. All waiting is done by
    // ReadFile's polls and sleeps, never by the driver.
    cfmakeraw(&t);
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem control lines; CREAD switches the receiver on.
    t.c_cflag |= SizeFlag(dcb->ByteSize) | CLOCAL | CREAD;
    if (dcb->Parity != NOPARITY)
        t.c_cflag |= PARENB | (dcb->Parity == ODDPARITY ? PARODD : 0);
    if (dcb->StopBits == TWOSTOPBITS)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(handle, TCSANOW, &t) != 0)
        return Fail(errno);
    // A driver may accept the call and keep other settings: read them back.
    termios back {};
    if (tcgetattr(handle, &back) != 0)
        return Fail(errno);
    DCB got;
    DcbOf(back, got);
    // Hardware and software flow control and canonical mode or echo must all be off after the
    // call. On any mismatch the baud is not recorded, so byteUs stays as before.
    if (got.BaudRate != dcb->BaudRate || got.ByteSize != dcb->ByteSize || got.Parity != dcb->Parity ||
        got.StopBits != dcb->StopBits || got.fOutxCtsFlow || got.fOutX || got.fInX ||
        (back.c_lflag & (ICANON | ECHO)) != 0) {
        g_lastError = ERROR_BAD_CONFIGURATION;
        return 0;
    }
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    auto it = Timeouts().table.find(handle);
    if (it != Timeouts().table.end())
        it->second.baud = dcb->BaudRate;
    return 1;
}

BOOL GetCommTimeouts(HANDLE handle, COMMTIMEOUTS* timeouts)
{
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    auto it = Timeouts().table.find(handle);
    // Only the table is consulted: a handle not opened through CreateFileA fails as invalid.
    if (!timeouts || it == Timeouts().table.end())
        return Fail(EBADF);
    *timeouts = it->second.timeouts;
    return 1;
}

BOOL SetCommTimeouts(HANDLE handle, const COMMTIMEOUTS* timeouts)
{
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    auto it = Timeouts().table.find(handle);
    if (!timeouts || it == Timeouts().table.end())
        return Fail(EBADF);
    it->second.timeouts = *timeouts;
    return 1;
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* stat)
{
    // A lost line is checked first, so a transport that has hung up fails here before its queue is
    // read.
    if (IsLost(handle))
        return LoseLine(handle);
    if (CommTransport* t = TransportOf(handle)) {
        if (errors)
            *errors = 0;
        if (stat)
            *stat = COMSTAT {t->Queued(), 0};
        return 1;
    }
    int in = 0;
    if (ioctl(handle, FIONREAD, &in) != 0)
        return LineGone(errno) ? LoseLine(handle) : Fail(errno);
    if (errors)
        *errors = 0;
    if (stat) {
        int out = 0;
        // An output count the driver cannot give is reported as 0 rather than failing the call.
        if (ioctl(handle, TIOCOUTQ, &out) != 0)
            out = 0;
        stat->cbInQue = DWORD(in < 0 ? 0 : in);
        stat->cbOutQue = DWORD(out < 0 ? 0 : out);
    }
    return 1;
}

BOOL PurgeComm(HANDLE handle, DWORD flags)
{
    const bool rx = flags & PURGE_RXCLEAR, tx = flags & PURGE_TXCLEAR;
    // No flag at all is a successful no-op.
    if (!rx && !tx)
        return 1;
    if (CommTransport* t = TransportOf(handle)) {
        // A transport has only an input queue, so a transmit purge does nothing there.
        if (rx)
            t->Purge();
        return 1;
    }
    if (tcflush(handle, rx && tx ? TCIOFLUSH : rx ? TCIFLUSH : TCOFLUSH) != 0)
        return LineGone(errno) ? LoseLine(handle) : Fail(errno);
    return 1;
}

// Bytes at the end of a reply that a read waits for on the line rather than
// sleeping through (about 3 ms at 57600 baud).
constexpr DWORD TailBytes = 16;

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, void*)
{
    COMMTIMEOUTS to;
    // An unknown handle fails here with ERROR_INVALID_HANDLE, before the lost check.
    if (!GetCommTimeouts(handle, &to))
        return 0;
    if (read)
        *read = 0;
    if (IsLost(handle))
        return LoseLine(handle);
    uint64_t byteUs = 0;   // line time of one byte of 10 bits
    {
        std::lock_guard<std::mutex> lock(Timeouts().lock);
        auto it = Timeouts().table.find(handle);
        if (it != Timeouts().table.end() && it->second.baud)
            byteUs = 10000000u / it->second.baud;
    }
    auto* dst = static_cast<uint8_t*>(buffer);
    // Example: constant 100 with multiplier 2 for 50 bytes gives a 200 ms deadline for the whole
    // read.
    const DWORD total = to.ReadTotalTimeoutConstant + to.ReadTotalTimeoutMultiplier * count;
    // Interval MAXDWORD with no total returns at once with whatever is already queued.
    const bool immediate = to.ReadIntervalTimeout == MAXDWORD && total == 0;
    const DWORD start = GetTickCount();
    DWORD got = 0;
    if (CommTransport* t = TransportOf(handle)) {
        got = t->Read(dst, count);
        // Takes what is queued, then waits for the rest in the time left; a false Wait means the
        // time ran out.
        while (got < count && !immediate && !t->LineLost()) {
            const int left = Remaining(start, total);
            if (left == 0 || !t->Wait(count - got, left < 0 ? INFINITE : DWORD(left)))
                break;
            got += t->Read(dst + got, count - got);
        }
        if (read)
            *read = got;
        // Only a short read on a lost line fails; a full read succeeds even if the line went
        // during it.
        if (got < count && t->LineLost())
            return LoseLine(handle);
        return 1;
    }
    bool sleptIdle = false;   // the last sleep brought no byte: wait on the line
    bool hungUp = false;      // poll() saw the line go: what is left is read, then the read fails
    while (got < count) {
        // The descriptor is non-blocking, so an empty line gives EAGAIN and falls through to a
        // sleep or a poll.
        const ssize_t r = ::read(handle, dst + got, count - got);
        if (r > 0) {
            got += DWORD(r);
            sleptIdle = false;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            if (read)
                *read = got;
            return LineGone(errno) ? LoseLine(handle) : Fail(errno);
        }
        // After poll() reported a hang-up, one more read took what was still buffered; when that
        // brings nothing, the read fails.
        if (hungUp) {
            if (read)
                *read = got;
            return LoseLine(handle);
        }
        if (immediate)
            break;
        const int left = Remaining(start, total);
        if (left == 0)
            break;
        const DWORD missing = count - got;
        // Example at 57600 baud with 200 bytes missing: (200 - 16) x 173 = 31832 us, about 32 ms,
        // capped by the time left. After that sleep sleptIdle makes the next empty read poll
        // rather than sleep again.
        if (got > 0 && missing > TailBytes && byteUs > 0 && !sleptIdle) {
            // The reply is coming in: sleep through all but its tail, which
            // is waited for on the line, so that a late wake-up costs nothing.
            uint64_t us = (missing - TailBytes) * byteUs;
            if (left > 0)
                us = std::min<uint64_t>(us, uint64_t(left) * 1000u);
            timespec ts {time_t(us / 1000000u), long(us % 1000000u) * 1000L};
            while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
            }
            sleptIdle = true;
            continue;
        }
        pollfd p {handle, POLLIN, 0};
        // left is -1 for no deadline, or the milliseconds remaining; an EINTR falls back to the
        // top of the loop.
        const int ready = poll(&p, 1, left);
        if (ready < 0 && errno != EINTR) {
            if (read)
                *read = got;
            return Fail(errno);
        }
        // Readiness without hang-up just loops to read again; a time-out loops too and ends at the
        // Remaining check.
        if (ready > 0 && (p.revents & HangUpEvents))
            hungUp = true;
    }
    if (read)
        *read = got;
    return 1;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, void*)
{
    COMMTIMEOUTS to;
    if (!GetCommTimeouts(handle, &to))
        return 0;
    if (written)
        *written = 0;
    if (IsLost(handle))
        return LoseLine(handle);
    const auto* src = static_cast<const uint8_t*>(buffer);
    const DWORD total = to.WriteTotalTimeoutConstant + to.WriteTotalTimeoutMultiplier * count;
    const DWORD start = GetTickCount();
    DWORD done = 0;
    // A transport takes the bytes at once, as many as it accepts. A short count still returns
    // success, with *written telling how many went.
    if (CommTransport* t = TransportOf(handle)) {
        if (written)
            *written = t->Write(src, count);
        return 1;
    }
    while (done < count) {
        const ssize_t r = ::write(handle, src + done, count - done);
        if (r > 0) {
            done += DWORD(r);
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno != EAGAIN) {
            if (written)
                *written = done;
            return LineGone(errno) ? LoseLine(handle) : Fail(errno);
        }
        // A total of 0 gives no deadline, so a full device buffer is waited on for as long as it
        // takes.
        const int left = Remaining(start, total);
        if (left == 0)
            break;
        pollfd p {handle, POLLOUT, 0};
        // A poll that times out or is interrupted loops back to write again and to the deadline
        // check.
        if (poll(&p, 1, left) > 0 && (p.revents & HangUpEvents)) {
            if (written)
                *written = done;
            return LoseLine(handle);
        }
    }
    if (written)
        *written = done;
    return 1;
}

bool WaitCommInput(HANDLE handle, DWORD ms)
{
    // LoseLine returns 0, so a lost line reads as false with the error set.
    if (IsLost(handle))
        return LoseLine(handle);
    g_lastError = ERROR_SUCCESS;
    if (CommTransport* t = TransportOf(handle)) {
        // A transport's Wait moves its own clock. A false result is a plain time-out unless the
        // line went during the wait.
        const bool queued = t->Wait(1, ms);
        if (!queued && t->LineLost())
            return LoseLine(handle);
        return queued;
    }
    pollfd p {handle, POLLIN, 0};
    timespec left {time_t(ms / 1000u), long(ms % 1000u) * 1000000L};
    timespec start {};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        // Timed by CLOCK_MONOTONIC rather than GetTickCount, so the virtual clock does not shorten
        // or stretch a device wait.
        const int r = ppoll(&p, 1, &left, nullptr);
        if (r > 0 && (p.revents & HangUpEvents))
            return LoseLine(handle);
        if (r > 0)
            return (p.revents & POLLIN) != 0;
        if (r == 0 || errno != EINTR)
            return false;
        // Interrupted: what is left of the wait.
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Example: ms 500 with 120 ms already spent leaves 380000 us for the next ppoll.
        const int64_t spent = int64_t(now.tv_sec - start.tv_sec) * 1000000 + (now.tv_nsec - start.tv_nsec) / 1000;
        const int64_t rest = int64_t(ms) * 1000 - spent;
        if (rest <= 0)
            return false;
        left = timespec {time_t(rest / 1000000), long(rest % 1000000) * 1000L};
    }
}

void RegisterCommTransport(const std::string& name, CommTransport* transport)
{
    std::lock_guard<std::mutex> lock(Timeouts().lock);
    // A null transport unregisters the name; ports already open keep their table entries.
    if (transport)
        Timeouts().transports[name] = transport;
    else
        Timeouts().transports.erase(name);
}

void Sleep(DWORD ms)
{
    timespec ts {time_t(ms / 1000), long(ms % 1000) * 1000000L};
    // A signal does not cut the sleep short: nanosleep resumes with the time it has left. This is
    // real time even while the tick count is virtual.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD code) { g_lastError = code; }

DWORD GetTickCount()
{
    // The virtual clock stands still except when SetTickCountOffset moves it.
    if (g_tickVirtual)
        return g_tickOffset;
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Cut to 32 bits, so the count wraps about every 49.7 days; callers subtract ticks as
    // unsigned, which survives the wrap.
    const uint64_t ms = uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
    return DWORD(ms) + g_tickOffset;
}

void SetTickCountOffset(DWORD offset) { g_tickOffset = offset; }

void SetTickCountVirtual(bool on) { g_tickVirtual = on; }
