// Reading a file without blocking on what is no file, and writing one so
// that it appears whole or not at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

// Called once at the start of main, before anything is written: beyond a
// file-size limit (ulimit -f) a write then fails with EFBIG, like a full
// disk, instead of the signal ending the program.
void IgnoreFileSizeSignal();

// The content of a regular file that may be read, at most its first limit
// bytes (*cut, when given, tells whether the file held more). A folder, a
// device, a pipe or a socket of that name counts as no file and is never
// opened in a way that could block. False when there is no such file or a
// read fails.
bool ReadRegularFile(const std::string& path, std::string* bytes, size_t limit, bool* cut = nullptr);

// Makes an empty file of that name unless something of that name (even a
// dangling link) is there already, which is left as it is. False when no
// file could be made.
bool CreateEmptyFile(const std::string& path);

// Writes the bytes to a temporary file beside the target (its name, a dot
// and 8 lowercase hex digits), checks every write, the flush and the close,
// then renames it onto the target. What a plain write would respect is kept:
// a symbolic link is followed and its target replaced; an existing file that
// may not be opened for writing (or is no regular file) is refused and stays
// as it is; the new file takes the old one's permissions (and owner, where
// the process may give it), a new one those of a file made by fopen. On any
// failure no temporary file is left, an earlier file stays as it was, and the
// result is false.
//
// Where no file may be made beside an existing target that may be written
// (a folder the process may not write to, or a sticky folder whose target is
// another's), the target itself is written over, every step checked: its new
// size is reserved first, so that a full disk, a quota or a file-size limit
// refuses the write with the old file whole; only a failure after that (an
// I/O error) may leave it cut.
//
// Temporary files of the target's pattern that a killed save left beside it
// are removed first: regular files with one link, not symbolic links, last
// written more than ten minutes ago, owned by the process's user or by the
// target's owner. Nothing else is touched.
bool WriteWholeFile(const std::string& path, const void* data, size_t size);

// The same write in two steps, for a file that may go in place only once
// something else is known: Stage does all that WriteWholeFile does but the
// rename, Commit renames (or writes in place where WriteWholeFile would),
// Discard, or the end of the object, removes what Stage made and leaves the
// target as it was.
class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Drops what was staged before. False on any failure, with nothing left.
    bool Stage(const std::string& path, const void* data, size_t size);
    // False when nothing was staged or the file could not be put in place.
    bool Commit();
    void Discard();
    bool Staged() const { return staged_; }

private:
    std::string target_, temp_;
    std::vector<uint8_t> bytes_;
    struct stat old_ {};
    bool exists_ = false;
    bool staged_ = false;
};

inline bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    return WriteWholeFile(path, bytes.data(), bytes.size());
}

inline bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    return WriteWholeFile(path, bytes.data(), bytes.size());
}
