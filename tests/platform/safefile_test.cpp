#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/safefile.h"
#include "support/fixtures/filebytes.h"
#include "support/tempdir.h"
#include "support/writeconditions.h"

namespace {
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool IsLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A folder with a subfolder "sub", both open to every user.
struct Folder {
    TempDir dir;
    Folder()
    {
        chmod(dir.Path().c_str(), 0777);
        mkdir(At("sub").c_str(), 0777);
        chmod(At("sub").c_str(), 0777);
    }
    std::string At(const std::string& name) const { return dir.Path() + "/" + name; }
};
}   // namespace

TEST(SafeWrite, WritesWholeOrRefusesAndKeepsTheOldFile)
{
    const Bytes oldBytes {'o', 'l', 'd'};
    const Bytes newBytes(100, 'n');
    struct Row {
        const char* name;
        std::function<void(Folder&)> setUp;
        const char* written;      // name given to the write
        bool ok;
        const char* landsIn;      // the file that holds the result
        mode_t mode;              // its permissions afterwards
        const char* stillLink;    // a link that must stay one, or null
        bool unprivileged;
        size_t sizeLimit;         // 0: none
    } rows[] = {
        {"new file", [](Folder&) {}, "a", true, "a", 0644, nullptr, false, 0},
        {"earlier file keeps its mode",
         [&](Folder& t) { WriteFileBytes(t.At("a"), oldBytes), chmod(t.At("a").c_str(), 0640); }, "a", true,
         "a", 0640, nullptr, false, 0},
        {"read-only earlier file",
         [&](Folder& t) { WriteFileBytes(t.At("a"), oldBytes), chmod(t.At("a").c_str(), 0444); }, "a", false,
         "a", 0444, nullptr, true, 0},
        {"link to a file elsewhere",
         [&](Folder& t) {
             WriteFileBytes(t.At("sub/target"), oldBytes), chmod(t.At("sub/target").c_str(), 0600);
             symlink("sub/target", t.At("a").c_str());
         },
         "a", true, "sub/target", 0600, "a", false, 0},
        {"chain of links",
         [&](Folder& t) {
             WriteFileBytes(t.At("sub/target"), oldBytes);
             symlink("target", t.At("sub/link").c_str());
             symlink(t.At("sub/link").c_str(), t.At("a").c_str());
         },
         "a", true, "sub/target", 0644, "sub/link", false, 0},
        {"link to a file not there yet",
         [](Folder& t) { symlink("sub/target", t.At("a").c_str()); }, "a", true, "sub/target", 0644, "a",
         false, 0},
        {"link to a read-only file",
         [&](Folder& t) {
             WriteFileBytes(t.At("sub/target"), oldBytes), chmod(t.At("sub/target").c_str(), 0444);
             symlink("sub/target", t.At("a").c_str());
         },
         "a", false, "sub/target", 0444, "a", true, 0},
        {"links in a loop",
         [](Folder& t) { symlink("b", t.At("a").c_str()), symlink("a", t.At("b").c_str()); }, "a", false,
         nullptr, 0, "a", false, 0},
        {"a folder of that name", [](Folder& t) { mkdir(t.At("a").c_str(), 0755); }, "a", false, nullptr, 0,
         nullptr, false, 0},
        {"missing folder", [](Folder&) {}, "none/a", false, nullptr, 0, nullptr, false, 0},
        {"disk fills up",
         [&](Folder& t) { WriteFileBytes(t.At("a"), oldBytes), chmod(t.At("a").c_str(), 0644); }, "a", false,
         "a", 0644, nullptr, false, 10},
    };
    const mode_t oldMask = umask(022);
    for (const Row& r : rows) {
        Folder f;
        r.setUp(f);
        const Bytes previous = r.landsIn ? ReadFileBytes(f.At(r.landsIn)) : Bytes();
        bool ok;
        {
            std::optional<AsUnprivilegedUser> user;
            std::optional<FileSizeLimit> limit;
            if (r.unprivileged)
                user.emplace();
            if (r.sizeLimit)
                limit.emplace(r.sizeLimit);
            ok = WriteWholeFile(f.At(r.written), newBytes);
        }
        EXPECT_EQ(ok, r.ok) << r.name;
        if (r.landsIn) {
            EXPECT_EQ(ReadFileBytes(f.At(r.landsIn)), r.ok ? newBytes : previous) << r.name;
            EXPECT_EQ(ModeOf(f.At(r.landsIn)), r.mode) << r.name;
        }
        if (r.stillLink) {
            EXPECT_TRUE(IsLink(f.At(r.stillLink))) << r.name;
        }
        // No temporary file is left on either path.
        for (const std::string& folder : {f.dir.Path(), f.At("sub")}) {
            for (const std::string& n : TempDir::List(folder)) {
                EXPECT_EQ(n.find('.'), std::string::npos) << r.name << ": " << n;
            }
        }
    }
    umask(oldMask);
}

TEST(SafeWrite, EmptyContentGivesAnEmptyFile)
{
    Folder f;
    WriteFileBytes(f.At("a"), Bytes {'x'});
    ASSERT_TRUE(WriteWholeFile(f.At("a"), std::string()));
    EXPECT_TRUE(ReadFileBytes(f.At("a")).empty());
    EXPECT_FALSE(WriteWholeFile("", std::string("x")));
    EXPECT_FALSE(WriteWholeFile(f.At("sub/"), std::string("x")));
}

namespace {
bool HasTempOf(const std::string& folder, const std::string& name)
{
    for (const std::string& n : TempDir::List(folder))
        if (n.size() == name.size() + 9 && n.compare(0, name.size() + 1, name + ".") == 0)
            return true;
    return false;
}
}   // namespace

// A program started with the signal at its default: unless it is ignored
// at the start, a write past the limit ends the program, the safe write's too.
TEST(FileSizeSignal, IgnoredAtTheStartALimitFailsTheWriteInstead)
{
    Folder f;
    for (bool ignored : {true, false}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            signal(SIGXFSZ, SIG_DFL);
            if (ignored)
                IgnoreFileSizeSignal();
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            const int fd = open(f.At("plain").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const bool plainFailed = fd >= 0 && write(fd, "x", 1) < 0 && errno == EFBIG;
            const bool safeFailed = !WriteWholeFile(f.At("safe"), std::string("x"));
            _exit(plainFailed && safeFailed ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        }
        EXPECT_FALSE(HasTempOf(f.dir.Path(), "safe")) << ignored;
    }
}
