#include "platform/base/safefile.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash + 1);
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
}   // namespace

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool ReadRegularFile(const std::string& path, std::string* bytes)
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
    std::string data;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        data.append(buf, size_t(n));
    }
    close(fd);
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

bool WriteWholeFile(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || path.back() == '/')
        return false;
    const std::string target = FinalTarget(path);
    if (target.empty())
        return false;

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

    // A new name beside the target, made with the mode a file made by fopen
    // gets (the umask applied by the system).
    std::string temp;
    int fd = -1;
    static std::atomic<unsigned> serial {0};
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        const auto clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        const auto tag = unsigned((clock ^ uint64_t(getpid()) << 20) + serial++ * 2654435761u);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", tag);
        temp = target + suffix;
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    if (exists) {
        // Owner first (a change of owner clears set-id bits); where the
        // process may not give the file away, at least the group.
        const bool owned = fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, uid_t(-1), old.st_gid) == 0;
        (void)owned;
        fchmod(fd, old.st_mode & 07777);
    }
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp.c_str(), target.c_str()) == 0)
        return true;
    unlink(temp.c_str());
    return false;
}
