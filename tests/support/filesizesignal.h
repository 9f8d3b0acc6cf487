// Under a file-size limit the system sends SIGXFSZ, which ends a process
// that does not ignore it. While the object lives it is ignored, so that a
// write beyond the limit fails with EFBIG as on a full disk.
#pragma once

#include <csignal>

class IgnoredFileSizeSignal {
public:
    IgnoredFileSizeSignal()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_);
    }
    ~IgnoredFileSizeSignal() { sigaction(SIGXFSZ, &old_, nullptr); }
    IgnoredFileSizeSignal(const IgnoredFileSizeSignal&) = delete;
    IgnoredFileSizeSignal& operator=(const IgnoredFileSizeSignal&) = delete;

private:
    struct sigaction old_ {};
};
