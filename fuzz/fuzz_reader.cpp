// Feeds arbitrary bytes to the result-file reader as a file of each kind.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "viewer/reader/resultreader.h"

namespace {
const char* const Extensions[] = {".dtm", ".dau", ".dhn", ".dht", ".DTM", ".DAU", ".DHN", ".DHT"};

// Reads every byte the reader says it read, so the sanitizer sees a block
// that is shorter than its size.
uint32_t Touch(const uint8_t* block, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += block[i];
    return sum;
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string dir = FuzzDir();
    if (dir.empty())
        return 0;
    // Mostly the extension of the kind byte, so that the checks behind it
    // are reached; byte 0 (never tested by the reader) picks others too.
    size_t ext = 2;
    if (size > 2 && data[2] >= 1 && data[2] <= 4)
        ext = data[2] - 1;
    if (size > 0) {
        if (data[0] & 0x40)
            ext = data[0] & 3;
        if (data[0] & 0x80)
            ext += 4;
    }
    const std::string path = dir + "/input" + Extensions[ext];
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    if (ReadResultFile(path) != 0)
        return 0;
    if (int(IsAutoThick) + int(IsAutoFlaw) + int(IsHandFlaw) + int(IsHandThick) != 1)
        __builtin_trap();
    size_t got = 0;
    uint8_t* block = ReadResultData(&got);
    if (block) {
        volatile uint32_t sink = Touch(block, got);
        (void)sink;
        if (got != DataBufferSize)
            __builtin_trap();
        if ((IsHandFlaw || IsHandThick) && got != HandHeader.TracePoints)
            __builtin_trap();
        if (IsAutoFlaw && got != AutoFlawHeader.ItemsRead)
            __builtin_trap();
        if (IsAutoThick) {
            if (got != size_t(AutoThickHeader.ItemsRead) * 2)
                __builtin_trap();
            int32_t out[4];
            for (size_t r = 0; r + 8 <= got; r += 8)
                ConvertThicknessRow(reinterpret_cast<const uint16_t*>(block + r), out, AutoThickHeader);
        }
        std::free(block);
    }
    return 0;
}
