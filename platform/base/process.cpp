/*
 * Wraps POSIX calls for the program's own location, the current directory and file checks.
 * StartProgram launches another program by a double fork: the middle child forks the program and
 * exits at once, and the parent reaps only the middle child. A close-on-exec pipe carries back
 * errno from a failed fork or exec.
 */
#include "platform/base/process.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

std::string ProgramPath()
{
    char buf[PATH_MAX + 1];
    // readlink writes no terminator, so n bounds the string; empty when the link cannot be read.
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string ProgramFolder()
{
    const std::string path = ProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return "";
    // A program directly in "/" yields "/" rather than an empty folder.
    return slash == 0 ? "/" : path.substr(0, slash);
}

int StartProgram(const std::string& path)
{
    if (path.empty())
        return StartFileNotFound;
    int pipefd[2];
    // Close-on-exec lets a successful execv close the program's write end.
    if (pipe2(pipefd, O_CLOEXEC) != 0)
        return StartFailed;
    // The middle child starts the program and leaves at once, so the program
    // is adopted by init and never waited for here. Exec errors come back
    // through the pipe, which a successful exec closes.
    const pid_t middle = fork();
    if (middle < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return StartFailed;
    }
    if (middle == 0) {
        close(pipefd[0]);
        const pid_t child = fork();
        if (child == 0) {
            char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
            execv(path.c_str(), argv);
            const int err = errno;
            ssize_t ignored = write(pipefd[1], &err, sizeof err);
            (void)ignored;
            _exit(127);
        }
        if (child < 0) {
            const int err = errno;
            ssize_t ignored = write(pipefd[1], &err, sizeof err);
            (void)ignored;
        }
        _exit(0);
    }
    // The parent drops its write end, so read reaches end of file once both children's copies are
    // closed.
    close(pipefd[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int err = 0;
    ssize_t n;
    while ((n = read(pipefd[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(pipefd[0]);
    // End of file means the exec went through.
    if (n <= 0)
        return StartOk;
    // Only ENOENT and ENOTDIR count as a missing program.
    return err == ENOENT || err == ENOTDIR ? StartFileNotFound : StartFailed;
}

std::string CurrentDirectory()
{
    std::string buf(256, '\0');
    for (;;) {
        if (getcwd(&buf[0], buf.size()))
            return std::string(buf.c_str());
        if (errno != ERANGE)
            return "";
        // Sizes 256, 512, 1024 and so on, until getcwd fits.
        buf.resize(buf.size() * 2);
    }
}

bool ChangeDirectory(const std::string& folder) { return !folder.empty() && chdir(folder.c_str()) == 0; }

bool FileExists(const std::string& path) { return !path.empty() && access(path.c_str(), F_OK) == 0; }
