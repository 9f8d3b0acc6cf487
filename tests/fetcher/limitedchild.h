// Work done in a forked child under a file-size limit, as `ulimit -f` sets
// it, with the limit's signal as a program gets it (not ignored) and then
// ignored as the programs' main does.
#pragma once

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/safefile.h"

struct ChildResult {
    bool exited = false;   // ended by itself, not by a signal
    int signal = 0;        // the signal that ended it
    std::string output;    // what the body returned
};

inline ChildResult RunUnderFileSizeLimit(rlim_t bytes, const std::function<std::string()>& body)
{
    ChildResult result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    if (pid == 0) {
        close(out[0]);
        signal(SIGXFSZ, SIG_DFL);
        IgnoreFileSizeSignal();
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(2);
        const std::string text = body();
        for (size_t done = 0; done < text.size();) {
            const ssize_t w = write(out[1], text.data() + done, text.size() - done);
            if (w <= 0)
                _exit(3);
            done += size_t(w);
        }
        _exit(0);
    }
    close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        result.output.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}
