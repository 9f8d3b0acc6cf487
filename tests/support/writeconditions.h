// Conditions under which opening or writing a file must fail, made in a test.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

// Root may write any file: while the object lives, a test run as root acts
// as the unprivileged user "nobody" (effective ids only, so they come back).
class AsUnprivilegedUser {
public:
    AsUnprivilegedUser()
    {
        if (geteuid() == 0 && setegid(65534) == 0)
            switched_ = seteuid(65534) == 0;
    }
    ~AsUnprivilegedUser()
    {
        if (switched_ && seteuid(0) == 0 && setegid(0) != 0)
            switched_ = false;
    }
    AsUnprivilegedUser(const AsUnprivilegedUser&) = delete;
    AsUnprivilegedUser& operator=(const AsUnprivilegedUser&) = delete;

private:
    bool switched_ = false;
};

// The disk "fills up" after the given number of bytes of any one file.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit small = old_;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_ {};
};

// A step that must not block (on a pipe, say): past the given time the
// alarm ends the test program instead of leaving it hanging.
class MustNotBlock {
public:
    explicit MustNotBlock(unsigned seconds = 20) { alarm(seconds); }
    ~MustNotBlock() { alarm(0); }
    MustNotBlock(const MustNotBlock&) = delete;
    MustNotBlock& operator=(const MustNotBlock&) = delete;
};

// A real file system that fills up: a tmpfs of the given size mounted on a
// new folder (open to every user) while the object lives. Only root may
// mount; elsewhere Mounted() is false and Why() says so.
class SmallFileSystem {
public:
    explicit SmallFileSystem(size_t bytes)
    {
        if (geteuid() != 0) {
            why_ = "only root may mount a small file system";
            return;
        }
        char name[] = "/tmp/smallfsXXXXXX";
        if (!mkdtemp(name)) {
            why_ = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        path_ = name;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (mount("tmpfs", name, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            why_ = std::string("tmpfs not mounted: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            rmdir(path_.c_str());
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return path_; }

    // A file that takes all the room left. False when it could not be made.
    bool Fill(const std::string& name) const
    {
        const int fd = open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        ssize_t n;
        while ((n = write(fd, block, sizeof block)) > 0) {
        }
        const bool full = n < 0 && errno == ENOSPC;
        return close(fd) == 0 && full;
    }

private:
    std::string path_, why_;
    bool mounted_ = false;
};
