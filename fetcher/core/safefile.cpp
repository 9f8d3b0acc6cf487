/*
 * Writes the bytes to a unique sibling file made by mkstemp and gives it the mode fopen would have
 * given. It then flushes and syncs that file to disk and renames it over the target path. Any
 * failed step removes the temporary file and returns false.
 */
#include "fetcher/core/safefile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The process's umask without changing it (umask() would, for a moment).
mode_t CurrentUmask()
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    // With no readable Umask line, 022 is assumed, so new files get mode 0644.
    return 022;
}
}   // namespace

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // An empty path or one ending in a slash names no file, so nothing is created.
    if (path.empty() || path.back() == '/')
        return false;
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    // The mode a file created with fopen would get.
    fchmod(fd, 0666 & ~CurrentUmask());
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    ok = std::fflush(out) == 0 && ok;
    ok = fsync(fileno(out)) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}
