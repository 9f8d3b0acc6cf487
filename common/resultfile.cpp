/*
 * Translates between the result-file kind byte, the instrument's kind code and the file extension,
 * builds download file names and paths, and computes the header's 8-bit checksum.
 */
#include "common/resultfile.h"

#include <cstdio>

// Relies on the kinds being the contiguous values 1 to 4.
bool IsResultKind(int kind) { return kind >= AutoThick && kind <= HandThick; }

bool IsHandKind(int kind) { return kind == HandFlaw || kind == HandThick; }

ResultKind ResultKindOfDevice(int deviceFileType)
{
    switch (deviceFileType) {
    case DevHandFlaw: return HandFlaw;
    case DevAutoFlaw: return AutoFlaw;
    case DevHandThick: return HandThick;
    case DevAutoThick: return AutoThick;
    default: return ResultKind(0);
    }
}

DeviceFileType DeviceTypeOfKind(ResultKind kind)
{
    switch (kind) {
    case HandFlaw: return DevHandFlaw;
    case AutoFlaw: return DevAutoFlaw;
    case HandThick: return DevHandThick;
    case AutoThick: return DevAutoThick;
    }
    return DeviceFileType(0);
}

const char* ResultExtension(ResultKind kind)
{
    switch (kind) {
    case AutoThick: return ".dtm";
    case AutoFlaw: return ".dau";
    case HandFlaw: return ".dhn";
    case HandThick: return ".dht";
    }
    return "";
}

bool ExtensionMatchesKind(const std::string& extension, ResultKind kind)
{
    const std::string lower = ResultExtension(kind);
    // A kind with no extension matches nothing.
    if (lower.empty() || extension.size() != lower.size())
        return false;
    if (extension == lower)
        return true;
    // Otherwise each character must equal the upper-case form, so ".DHN" matches HandFlaw but
    // ".Dhn" does not.
    for (size_t i = 0; i < lower.size(); ++i) {
        char up = lower[i] >= 'a' && lower[i] <= 'z' ? char(lower[i] - 'a' + 'A') : lower[i];
        if (extension[i] != up)
            return false;
    }
    return true;
}

std::string ResultFileName(ResultKind kind, unsigned index, unsigned day, unsigned month, unsigned year)
{
    char buf[64];
    // %02u pads each number to two digits but does not cut longer ones, so index 123 or year 2004
    // make the name longer.
    std::snprintf(buf, sizeof buf, "%02u%02u%02u%02u%s", index, day, month, year, ResultExtension(kind));
    return buf;
}

std::string ResultFilePath(const std::string& folder, ResultKind kind, unsigned index, unsigned day,
                           unsigned month, unsigned year)
{
    // No folder: the current one, never the root.
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + ResultFileName(kind, index, day, month, year);
}

uint8_t ByteSum(const uint8_t* bytes, size_t begin, size_t end)
{
    uint8_t sum = 0;
    // The sum wraps modulo 256: 200 + 100 gives 44.
    for (size_t i = begin; i < end; ++i)
        sum = uint8_t(sum + bytes[i]);
    return sum;
}
