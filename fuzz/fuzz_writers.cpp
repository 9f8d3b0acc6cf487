// Feeds arbitrary instrument bodies to the result-file writers.
#include <cstdint>
#include <cstring>

#include "common/resultfile.h"
#include "fetcher/core/resultwriters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Byte 0 picks the kind, bytes 1-4 the directory date and time, the rest is the body.
    if (size < 5)
        return 0;
    static const uint8_t Kinds[] = {DevHandFlaw, DevAutoFlaw, DevHandThick, DevAutoThick};
    const uint8_t kind = Kinds[data[0] % 4];
    DirectoryRecord dir;
    std::memset(&dir, 0, sizeof dir);
    dir.FileDate = uint16_t(data[1] | data[2] << 8);
    dir.FileTime = uint16_t(data[3] | data[4] << 8);
    const uint8_t* body = data + 5;
    const uint32_t length = uint32_t(size - 5);
    dir.BodyLength = length;
    const bool hand = kind == DevHandFlaw || kind == DevHandThick;
    const std::vector<uint8_t> file =
        hand ? BuildHandFile(kind, body, length, dir, 321) : BuildAutoFile(kind, body, length, dir, 321);
    // An automatic header carries the sum of the bytes before it.
    const size_t h = AutoLayout::HeaderSize;
    if (!hand && file.size() >= h && ByteSum(file.data(), 0, h - 1) != file[h - 1])
        __builtin_trap();
    return 0;
}
