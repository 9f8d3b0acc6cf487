#include "fetcher/core/dorvfile.h"

#include <cstring>

#include "common/resultfile.h"
#include "platform/base/messages.h"

CDorvFile Device;
uint16_t DeviceNumber = 0;

DirectoryRecord DecodeDirectoryRecord(const uint8_t* bytes)
{
    DirectoryRecord r {};
    std::memcpy(r.Unused0, bytes, 6);
    r.FileTime = GetU16(bytes + 6);
    r.FileDate = GetU16(bytes + 8);
    std::memcpy(r.Unused10, bytes + 10, 2);
    r.BodyLength = uint32_t(bytes[12]) | uint32_t(bytes[13]) << 8 | uint32_t(bytes[14]) << 16 |
                   uint32_t(bytes[15]) << 24;
    return r;
}

CDorvFile::CDorvFile() : DirRecord {}, Mode(0), IsOpen(0), DirBuffer {} {}

CDorvFile::~CDorvFile()
{
    StepDecided = nullptr;
    Link.ClosePort();
}

bool CDorvFile::OpenPort(const std::string& name)
{
    CheckStep();
    HalfWritten = -1;
    return Link.Open(name);
}

bool CDorvFile::Ping()
{
    Resync();
    return Link.Ping();
}

bool CDorvFile::Exchange(uint8_t command, uint8_t* reply) { return Link.Exchange(command, reply); }

bool CDorvFile::WriteRegister(uint8_t reg, uint8_t value) { return WriteRegister(reg, value, value); }

bool CDorvFile::WriteRegister(uint8_t reg, uint8_t value, uint8_t completion)
{
    uint8_t echo = 0;
    bool replied = Exchange(reg, &echo);
    RegisterEchoWrong = replied && echo != reg;
    if (RegisterEchoWrong && StepClosed) {
        // The watched file's own close status, behind a body byte that was
        // taken for it: the echo comes next, whenever the instrument sends it.
        replied = Link.ReadBytes(&echo, 1) == 0;
        if (!replied && !Link.Lost())
            replied = RetakeRegister(reg, &echo);
    }
    if (!replied || echo != reg) {
        // The instrument may have the register byte and wait for its value:
        // its echo has not come in time, or comes after a byte that was not
        // it (the line out of step).
        if (!Link.Lost()) {
            HalfWritten = reg;
            HalfValue = completion;
        }
        Link.MarkUnsettled();
        return false;
    }
    replied = Exchange(value, &echo);
    if (!replied || echo != value) {
        Link.MarkUnsettled();   // the instrument may be out of step
        return false;
    }
    if (reg == RegFileType)
        TypeHeld = value;
    return true;
}

bool CDorvFile::RetakeRegister(uint8_t reg, uint8_t* echo)
{
    // The echo last of what came since: the instrument took the byte late.
    if (Link.Settle() == reg) {
        *echo = reg;
        return true;
    }
    return Exchange(reg, echo);
}

void CDorvFile::WatchStep(std::function<void(bool shifted)> decided)
{
    StepDecided = std::move(decided);
    StepClosed = false;
}

void CDorvFile::DecideStep(bool shifted)
{
    std::function<void(bool)> decided = std::move(StepDecided);
    StepDecided = nullptr;
    StepClosed = false;
    if (decided)
        decided(shifted);
}

bool CDorvFile::DecideIfQueued()
{
    // The instrument sends nothing unasked.
    if (!Link.ByteQueued())
        return false;
    Link.MarkUnsettled();
    DecideStep(true);
    return true;
}

bool CDorvFile::WriteFileType(uint8_t type)
{
    const bool deciding = Watching();
    const bool written = WriteRegister(RegFileType, type);
    if (deciding)
        DecideStep(RegisterEchoWrong);
    return written;
}

void CDorvFile::CheckStep()
{
    // Writing the type it holds changes nothing on the instrument; the
    // echo, or the status still owed before it, decides.
    if (Watching() && !DecideIfQueued())
        WriteFileType(TypeHeld);
}

void CDorvFile::Resync(bool echoDecides)
{
    if (Watching() && !DecideIfQueued()) {
        if (!StepClosed || echoDecides)
            return;   // nothing to discard, and what comes now is for the reply to show
        WriteFileType(TypeHeld);
    }
    if (HalfWritten < 0 || Link.Lost()) {
        HalfWritten = -1;
        Link.Purge();
        return;
    }
    const uint8_t reg = uint8_t(HalfWritten);
    HalfWritten = -1;
    // The register's echo last of all that came since: the instrument took
    // the byte and takes the next one as its value. Anything else: it did
    // not, and a value byte would be read as a command.
    if (Link.Settle() != reg)
        return;
    uint8_t echo = 0;
    if (!Exchange(HalfValue, &echo) || echo != HalfValue)
        Link.MarkUnsettled();
}

bool CDorvFile::GetDeviceNumber(uint16_t* number)
{
    Resync();
    uint8_t b = 0;
    if (!Exchange(CmdDevNumLo, &b))
        return false;
    *number = b;
    if (!Exchange(CmdDevNumHi, &b))
        return false;
    *number = uint16_t(*number | b << 8);
    return true;
}

uint16_t CDorvFile::GetFileCount(uint8_t kind)
{
    uint16_t count = 0;
    return GetFileCount(kind, &count) ? count : 0;
}

bool CDorvFile::GetFileCount(uint8_t kind, uint16_t* count)
{
    *count = 0;
    Resync();
    uint8_t oldType = 0, lo = 0, hi = 0;
    if (!Exchange(CmdGetFileType, &oldType))
        return false;
    // A register byte taken late is given the old type: the count is lost
    // either way, and the type stays as it was.
    if (!WriteRegister(RegFileType, kind, oldType))
        return false;
    if (!Exchange(CmdCountLo, &lo) || !Exchange(CmdCountHi, &hi))
        return false;
    if (!WriteRegister(RegFileType, oldType))
        return false;
    *count = uint16_t(hi * 256 + lo);
    return true;
}

bool CDorvFile::OpenFile(uint8_t kind, uint16_t index, uint8_t mode)
{
    Resync(true);
    if (!WriteFileType(kind)) {
        ShowMessage("Write 0x80 Err");
        return false;
    }
    if (!WriteRegister(RegFileIndexLo, uint8_t(index & 0xFF))) {
        ShowMessage("Write 0x81 Err");
        return false;
    }
    if (!WriteRegister(RegFileIndexHi, uint8_t(index >> 8))) {
        ShowMessage("Write 0x82 Err");
        return false;
    }
    uint8_t status = 0;
    if (!Exchange(CmdSelectStatus, &status)) {
        ShowMessage("Read 0x23 Err");
        return false;
    }
    if (status != 0)
        return false;
    uint8_t n = 0;
    if (!Exchange(CmdDirLength, &n) || n == 0)
        return false;
    // A short block must not leave the previous file's bytes in the record.
    std::memset(DirBuffer, 0, sizeof DirBuffer);
    Link.WriteByte(CmdSend);
    if (Link.ReadBytes(DirBuffer, uint32_t(n) + 1) != 0)
        return false;
    DirRecord = DecodeDirectoryRecord(DirBuffer);
    IsOpen = 1;
    Mode = mode;
    return true;
}

uint32_t CDorvFile::ReadData(void* destination, uint32_t capacity)
{
    if (!IsOpen)
        return 0;
    Resync();
    const uint32_t total = ReadBlocks(static_cast<uint8_t*>(destination), capacity);
    // A body other than announced may have taken a late byte for a reply:
    // the instrument can still be sending, so the next command first lets
    // the line fall quiet.
    if (total != capacity)
        Link.MarkUnsettled();
    return total;
}

uint32_t CDorvFile::ReadBlocks(uint8_t* dst, uint32_t capacity)
{
    if (!WriteRegister(RegReadStart, 0xFF))
        return 0;
    uint32_t total = 0;
    uint8_t n = 0;
    bool whole = false;
    do {
        if (!Exchange(CmdBlockLength, &n))
            break;
        const uint32_t block = uint32_t(n) + 1;
        if (block > capacity - total) {
            // Longer than the body: report a total that cannot match it.
            return capacity + 1;
        }
        Link.WriteByte(CmdSend);
        const int r = Link.ReadBytes(dst + total, block);
        total += Link.LastRead();
        if (r != 0)
            break;
        // Nothing may come between a block and the next command: a byte
        // there means the block was longer than announced, and what was
        // stored is shifted. Only what is queued is looked at: a byte that
        // comes later shifts what follows, up to the close (WatchStep).
        if (Link.ByteQueued())
            return capacity + 1;
        whole = n != 0xFF;
    } while (n == 0xFF);
    // A body cut short never counts as whole, whatever its total.
    return whole || total != capacity ? total : capacity + 1;
}

int CDorvFile::CloseFile()
{
    Resync();
    uint8_t status = 0;
    if (!Exchange(CmdCloseFile, &status)) {
        // Nothing came within the time-out, or the line is gone.
        DecideStep(false);
        return -1;
    }
    StepClosed = Watching();
    if (status != 0)
        return status;
    IsOpen = 0;
    Mode = 0;
    return 0;
}
