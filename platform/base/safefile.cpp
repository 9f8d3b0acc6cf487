#include "platform/base/safefile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {
// A temporary file is the target's name, a dot and this many hex digits.
constexpr size_t TempTagDigits = 8;
// A temporary file not written to for this long belongs to no save in progress.
constexpr time_t StaleTempSeconds = 10 * 60;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to path lands in: symbolic links followed, also a last
// one whose target does not exist yet. Empty when the chain does not end.
std::string FinalTarget(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char buf[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return std::string();
        const std::string target(buf, size_t(n));
        path = target[0] == '/' ? target : FolderOf(path) + target;
    }
    return std::string();
}

bool IsTempNameOf(const char* entry, const std::string& name)
{
    const std::string e = entry;
    if (e.size() != name.size() + 1 + TempTagDigits || e.compare(0, name.size(), name) != 0 || e[name.size()] != '.')
        return false;
    for (size_t i = name.size() + 1; i < e.size(); ++i)
        if (!((e[i] >= '0' && e[i] <= '9') || (e[i] >= 'a' && e[i] <= 'f')))
            return false;
    return true;
}

// Leftovers of killed saves of target; see the header for which ones.
void RemoveStaleTemps(const std::string& target, bool exists, uid_t targetOwner)
{
    const std::string folder = FolderOf(target);
    const std::string name = NameOf(target);
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    const int dfd = dirfd(dir);
    const time_t now = time(nullptr);
    while (const dirent* e = readdir(dir)) {
        if (!IsTempNameOf(e->d_name, name))
            continue;
        struct stat st {};
        if (fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
            continue;
        if (st.st_uid != geteuid() && !(exists && st.st_uid == targetOwner))
            continue;
        if (st.st_mtime > now - StaleTempSeconds)
            continue;
        unlinkat(dfd, e->d_name, 0);
    }
    closedir(dir);
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t w = write(fd, data, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        data += w;
        size -= size_t(w);
    }
    return true;
}

// No new file may be made or renamed here, though the target may be written.
bool NoRoomBeside(int error) { return error == EACCES || error == EPERM; }

// Whether size bytes may be written over the open file: its blocks reserved
// (a full disk, a quota or a file-size limit refuses here, before any old
// byte changes), or, where the file system cannot reserve, the free space
// and the limit checked. A failed reservation leaves the file's length as
// it was.
bool ReserveInPlace(int fd, const struct stat& st, size_t size)
{
    // Writing below the current end past the limit fails halfway as well.
    rlimit limit {};
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        errno = EFBIG;
        return false;
    }
    if (size == 0)
        return true;
#ifdef __linux__
    for (;;) {
        if (fallocate(fd, 0, 0, off_t(size)) == 0)
            return true;
        if (errno != EINTR)
            break;
    }
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
        // Part of a failed reservation may have lengthened the file.
        struct stat now {};
        if (fstat(fd, &now) == 0 && now.st_size > st.st_size && ftruncate(fd, st.st_size) != 0)
            return false;
        errno = error;
        return false;
    }
#endif
    struct statvfs fs {};
    if (fstatvfs(fd, &fs) != 0)
        return false;
    const uint64_t held = uint64_t(st.st_blocks) * 512;
    const uint64_t blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
    if (size > held && uint64_t(size) - held > uint64_t(blocks) * fs.f_frsize) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The plain write, made whole or nothing for what can be known before the
// first byte is overwritten: the new size reserved, the old bytes written
// over from the start, the file cut to the new length last.
bool WriteInPlace(const std::string& target, const struct stat& checked, const uint8_t* data, size_t size)
{
    const int fd = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // Still the regular file that was checked, not one put in its place since.
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == checked.st_dev &&
              st.st_ino == checked.st_ino;
    ok = ok && ReserveInPlace(fd, st, size);
    ok = ok && WriteAll(fd, data, size);
    ok = ok && ftruncate(fd, off_t(size)) == 0;
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    return ok;
}
}   // namespace

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool ReadRegularFile(const std::string& path, std::string* bytes, size_t limit, bool* cut)
{
    // Looked at before it is opened (opening a device may act on it), and
    // again once open, in case something else took its place.
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    // One byte past the limit tells whether more follows. The size is only
    // a hint: the file may change while it is read.
    const size_t want = limit == SIZE_MAX ? limit : limit + 1;
    const size_t hint = st.st_size > 0 ? size_t(std::min<uint64_t>(uint64_t(st.st_size), want)) : 0;
    std::string data;
    data.reserve(hint);
    constexpr size_t Chunk = 1 << 16;
    while (data.size() < want) {
        const size_t at = data.size();
        const size_t n = std::min(Chunk, want - at);
        data.resize(at + n);
        const ssize_t got = read(fd, &data[at], n);
        if (got < 0 && errno == EINTR) {
            data.resize(at);
            continue;
        }
        if (got < 0) {
            close(fd);
            return false;
        }
        data.resize(at + size_t(got));
        if (got == 0)
            break;
    }
    close(fd);
    const bool more = data.size() > limit;
    if (more)
        data.resize(limit);
    if (cut)
        *cut = more;
    *bytes = std::move(data);
    return true;
}

bool CreateEmptyFile(const std::string& path)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return errno == EEXIST;
    return close(fd) == 0;
}

StagedFile::~StagedFile() { Discard(); }

bool StagedFile::Stage(const std::string& path, const void* data, size_t size)
{
    Discard();
    if (path.empty() || path.back() == '/')
        return false;
    const std::string target = FinalTarget(path);
    if (target.empty())
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        if (!S_ISREG(old.st_mode))
            return false;
        // The permission a plain write would have needed.
        const int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            return false;
        close(probe);
    }
    // Before the new file takes its room on the disk.
    RemoveStaleTemps(target, exists, old.st_uid);

    // A new name beside the target, made with the mode a file made by fopen
    // gets (the umask applied by the system).
    std::string temp;
    int fd = -1;
    static std::atomic<unsigned> serial {0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const auto clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto tag = unsigned((clock ^ uint64_t(getpid()) << 20) + serial++ * 2654435761u);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%0*x", int(TempTagDigits), tag);
        temp = target + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) {
            if (!exists || !NoRoomBeside(errno))
                return false;
            // Only the target itself may be written: at the commit.
            temp.clear();
            break;
        }
    }
    if (fd < 0 && !temp.empty())
        return false;
    if (fd >= 0) {
        if (exists) {
            // Owner first (a change of owner clears set-id bits); where the
            // process may not give the file away, at least the group.
            const bool owned = fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, uid_t(-1), old.st_gid) == 0;
            (void)owned;
            fchmod(fd, old.st_mode & 07777);
        }
        bool ok = WriteAll(fd, bytes, size);
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(temp.c_str());
            return false;
        }
    }
    target_ = target;
    temp_ = temp;
    // Kept for a write in place, should the rename be refused.
    bytes_.assign(bytes, bytes + size);
    old_ = old;
    exists_ = exists;
    staged_ = true;
    return true;
}

bool StagedFile::Commit()
{
    if (!staged_)
        return false;
    staged_ = false;
    bool ok = false;
    if (!temp_.empty()) {
        if (rename(temp_.c_str(), target_.c_str()) == 0) {
            temp_.clear();
            ok = true;
        } else {
            const int renameError = errno;
            unlink(temp_.c_str());
            temp_.clear();
            ok = exists_ && NoRoomBeside(renameError) && WriteInPlace(target_, old_, bytes_.data(), bytes_.size());
        }
    } else {
        ok = WriteInPlace(target_, old_, bytes_.data(), bytes_.size());
    }
    bytes_.clear();
    bytes_.shrink_to_fit();
    return ok;
}

void StagedFile::Discard()
{
    if (!temp_.empty())
        unlink(temp_.c_str());
    temp_.clear();
    bytes_.clear();
    bytes_.shrink_to_fit();
    staged_ = false;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    StagedFile file;
    return file.Stage(path, data, size) && file.Commit();
}
