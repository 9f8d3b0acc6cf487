// Conditions under which opening or writing a file must fail, made in a test.
#pragma once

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
