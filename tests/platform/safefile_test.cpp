/*
 * Tests WriteWholeFile, StagedFile, ReadRegularFile and IgnoreFileSizeSignal on real files. Most
 * tests are tables: each row gets a fresh Folder and prepares files or links in it. The write then
 * runs inside optional AsUnprivilegedUser and FileSizeLimit scopes, which end before the checks.
 * Afterwards each row checks the content, the mode, the inode and that no temporary name is left.
 * The small helpers in the anonymous namespaces read the results back with stat or lstat.
 */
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
// Keeps the permission bits together with setuid, setgid and sticky (07777). A path that cannot be
// stat'ed gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Uses lstat, so a link is judged by itself, not by what it points to. A missing path gives false.
bool IsLink(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// A folder with a subfolder "sub", both open to every user.
struct Folder {
    TempDir dir;
    // mkdir's mode is reduced by the umask, but chmod's is not, so the chmods make both folders
    // 0777 whatever the umask is.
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
        // Set on the rows whose refusal rests on who writes: the read-only targets.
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
             // The comma joins the two calls into one statement; their results are not checked.
             WriteFileBytes(t.At("sub/target"), oldBytes), chmod(t.At("sub/target").c_str(), 0600);
             // A relative link target resolves from the link's own folder, so "sub/target" from
             // the top folder names the file written above.
             symlink("sub/target", t.At("a").c_str());
         },
         "a", true, "sub/target", 0600, "a", false, 0},
        {"chain of links",
         [&](Folder& t) {
             WriteFileBytes(t.At("sub/target"), oldBytes);
             symlink("target", t.At("sub/link").c_str());
             // This makes the chain a → sub/link → sub/target. The row expects the middle link to
             // still be a link afterwards.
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
    // Fixing the umask at 022 makes the 0644 expected of newly made files independent of the
    // caller's umask. The old value is restored at the end.
    const mode_t oldMask = umask(022);
    for (const Row& r : rows) {
        Folder f;
        r.setUp(f);
        // The content before the write is kept, so failing rows can check that it survived. Rows
        // with no landsIn never use it.
        const Bytes previous = r.landsIn ? ReadFileBytes(f.At(r.landsIn)) : Bytes();
        bool ok;
        {
            // The optionals create the scopes only for rows that ask for them. The inner block
            // ends them before the checks, so the checks run with the test's own identity and no
            // size limit.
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
                // Every name the rows make ("a", "b", "sub", "target", "link") has no dot, so any
                // name with a dot is a leftover temporary.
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
    // Writing an empty string must succeed and shrink a one-byte file to zero bytes.
    ASSERT_TRUE(WriteWholeFile(f.At("a"), std::string()));
    EXPECT_TRUE(ReadFileBytes(f.At("a")).empty());
    EXPECT_FALSE(WriteWholeFile("", std::string("x")));
    // The trailing slash names the folder "sub", so the write is refused.
    EXPECT_FALSE(WriteWholeFile(f.At("sub/"), std::string("x")));
}

namespace {
// Uses lstat, so links are not followed. If lstat fails, the struct stays all zero.
struct stat StatOf(const std::string& path)
{
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// Matches name + "." + exactly eight characters. For "safe", that means 13-character names such as
// "safe.0123abcd" (4 + 9).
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
        // Each case runs in a child process, because a write past the limit may kill the process.
        // The parent learns the outcome from the wait status.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Resets SIGXFSZ to its default, so the result does not depend on what the test runner
            // inherited.
            signal(SIGXFSZ, SIG_DFL);
            if (ignored)
                IgnoreFileSizeSignal();
            rlimit limit {};
            getrlimit(RLIMIT_FSIZE, &limit);
            // A soft limit of 0 bytes makes any write that grows a file go past the limit. If
            // setting it fails, the child exits with 2, which differs from both outcomes checked
            // below.
            limit.rlim_cur = 0;
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(2);
            const int fd = open(f.At("plain").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // write returning -1 with EFBIG only happens if the process survives the signal. With
            // the default action, the child ends at this plain write, before the safe write.
            const bool plainFailed = fd >= 0 && write(fd, "x", 1) < 0 && errno == EFBIG;
            const bool safeFailed = !WriteWholeFile(f.At("safe"), std::string("x"));
            // Exit 0 means both the plain write and the safe write failed without ending the
            // process.
            _exit(plainFailed && safeFailed ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        }
        // No temporary file named after "safe" may remain in either case.
        EXPECT_FALSE(HasTempOf(f.dir.Path(), "safe")) << ignored;
    }
}

// A file the user may write, in a folder where the user may make no file,
// is written in place as a plain write would; everything else stays refused.
// A write in place that cannot be whole (past a file-size limit) is refused
// before the old file changes, also where the new one is the shorter.
TEST(SafeWrite, FolderWithoutRoomForANewFileWritesTheTargetInPlace)
{
    struct Row {
        const char* name;
        // Mode 0555 lets the unprivileged user create no file in "sub", so only a write in place
        // can succeed.
        mode_t folderMode;
        int targetMode;     // -1: no target
        size_t oldSize, newSize;
        size_t sizeLimit;   // 0: none
        bool ok;
        bool inPlace;       // the same file afterwards, whoever runs the test
    } rows[] = {
        {"writable target", 0555, 0666, 3, 100, 0, true, true},
        {"writable target, new one shorter", 0555, 0666, 3000, 100, 0, true, true},
        {"read-only target", 0555, 0444, 3, 100, 0, false, true},
        {"no target", 0555, -1, 0, 100, 0, false, false},
        {"writable target, disk full", 0555, 0666, 3, 100, 10, false, true},
        {"limit between the new size and the old", 0555, 0666, 3000, 2000, 1024, false, true},
        {"limit above the new size, below the old", 0555, 0666, 3000, 100, 1024, true, true},
        // As root the target is another's (the test's own identity's).
        {"sticky folder, writable target", 01777, 0666, 3, 100, 0, true, false},
    };
    for (const Row& r : rows) {
        Folder f;
        const std::string target = f.At("sub/a");
        Bytes oldBytes(r.oldSize), newBytes(r.newSize);
        // The old bytes cycle through 'a' to 'z', so any partial overwrite by the all-'n' new
        // bytes shows up in the comparison.
        for (size_t i = 0; i < oldBytes.size(); ++i)
            oldBytes[i] = uint8_t('a' + i % 26);
        std::fill(newBytes.begin(), newBytes.end(), 'n');
        if (r.targetMode >= 0) {
            WriteFileBytes(target, oldBytes);
            chmod(target.c_str(), mode_t(r.targetMode));
        }
        // Taken before the folder is locked. The inode is compared afterwards to tell a write in
        // place from a replacement by a new file.
        const struct stat before = StatOf(target);
        // The folder is locked only after the target exists, since mode 0555 would stop it from
        // being made.
        ASSERT_EQ(chmod(f.At("sub").c_str(), r.folderMode), 0);
        bool ok;
        {
            AsUnprivilegedUser user;
            std::optional<FileSizeLimit> limit;
            if (r.sizeLimit)
                limit.emplace(r.sizeLimit);
            ok = WriteWholeFile(target, newBytes);
        }
        // Reopens "sub" to everyone before the checks.
        chmod(f.At("sub").c_str(), 0777);
        EXPECT_EQ(ok, r.ok) << r.name;
        if (r.targetMode < 0) {
            // With no target and no room in the folder, the write fails and nothing may be
            // created.
            EXPECT_TRUE(TempDir::List(f.At("sub")).empty()) << r.name;
            continue;
        }
        const struct stat after = StatOf(target);
        EXPECT_EQ(ReadFileBytes(target), r.ok ? newBytes : oldBytes) << r.name;
        if (r.inPlace) {
            EXPECT_EQ(after.st_ino, before.st_ino) << r.name;
        }
        EXPECT_EQ(after.st_mode & 07777, mode_t(r.targetMode)) << r.name;
        // Only the target remains, so no temporary name was left behind in the folder.
        EXPECT_EQ(TempDir::List(f.At("sub")), std::vector<std::string> {"a"}) << r.name;
    }
}

// On a file system that is full, a write in place takes no more room than
// the old file held, or is refused with every old byte kept; with room made,
// it goes through.
TEST(SafeWrite, InPlaceWriteOnAFullFileSystemIsWholeOrNothing)
{
    SmallFileSystem fs(64 * 1024);
    if (!fs.Mounted())
        GTEST_SKIP() << fs.Why();
    const std::string folder = fs.Path() + "/sub", target = folder + "/a";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    // Per the rows below, these two pages hold 8000 bytes but not 9000.
    Bytes oldBytes(5000);   // two pages
    for (size_t i = 0; i < oldBytes.size(); ++i)
        oldBytes[i] = uint8_t('a' + i % 26);
    ASSERT_TRUE(WriteFileBytes(target, oldBytes));
    ASSERT_EQ(chmod(target.c_str(), 0666), 0);
    // With the folder read-only, WriteWholeFile can only write the target in place.
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    // Filling the file system leaves no free room beyond the pages the target already holds.
    ASSERT_TRUE(fs.Fill("filler"));
    const struct {
        const char* name;
        size_t newSize;
        bool ok;
    } rows[] = {
        {"needs a third page", 9000, false},
        {"fits in the pages held", 8000, true},
        {"shorter", 100, true},
    };
    // Tracks the expected content. A refused row leaves the previous content, so the rows depend
    // on their order: 9000 is refused with the 5000 old bytes kept, then 8000 succeeds, then 100
    // succeeds.
    Bytes current = oldBytes;
    for (const auto& r : rows) {
        const Bytes newBytes(r.newSize, 'n');
        bool ok;
        {
            AsUnprivilegedUser user;
            ok = WriteWholeFile(target, newBytes);
        }
        EXPECT_EQ(ok, r.ok) << r.name;
        if (ok)
            current = newBytes;
        EXPECT_EQ(ReadFileBytes(target), current) << r.name;
    }
    // Room made: the longer one is written.
    ASSERT_EQ(unlink((fs.Path() + "/filler").c_str()), 0);
    const Bytes longer(9000, 'l');
    {
        AsUnprivilegedUser user;
        EXPECT_TRUE(WriteWholeFile(target, longer));
    }
    EXPECT_EQ(ReadFileBytes(target), longer);
    // Also after the write that grows the file, no temporary file is left.
    EXPECT_EQ(TempDir::List(folder), std::vector<std::string> {"a"});
}

// A read takes at most its limit and tells whether the file held more; a
// sparse 4 GiB file is not read whole.
TEST(ReadRegularFile, ReadsAtMostTheLimit)
{
    Folder f;
    const size_t limit = 1000;
    const struct {
        const char* name;
        uint64_t size;
    } rows[] = {
        {"empty", 0}, {"below the limit", 999}, {"at the limit", 1000}, {"one past it", 1001},
        {"sparse 4 GiB", uint64_t(4) << 30},
    };
    for (const auto& r : rows) {
        const std::string path = f.At("r");
        // At most 3000 bytes are written; truncate then extends the file with a hole. The 4 GiB
        // row thus takes little disk space, and its first 1000 bytes still equal start.
        Bytes start(size_t(std::min<uint64_t>(r.size, 3000)));
        for (size_t i = 0; i < start.size(); ++i)
            start[i] = uint8_t('a' + i % 26);
        ASSERT_TRUE(WriteFileBytes(path, start));
        ASSERT_EQ(truncate(path.c_str(), off_t(r.size)), 0);
        // The preset values must be overwritten: an empty file gives "" and false.
        std::string bytes = "stale";
        bool cut = true;
        ASSERT_TRUE(ReadRegularFile(path, &bytes, limit, &cut)) << r.name;
        // For example, 1001 bytes read 1000 with cut true, while exactly 1000 read 1000 with cut
        // false.
        const size_t expected = size_t(std::min<uint64_t>(r.size, limit));
        EXPECT_EQ(bytes, std::string(start.begin(), start.begin() + long(expected))) << r.name;
        EXPECT_EQ(cut, r.size > limit) << r.name;
        unlink(path.c_str());
    }
}

// Leftovers of killed saves go at the next save; a save in progress of
// another program, other names and what a link points to stay.
TEST(SafeWrite, StaleTemporaryFilesBesideTheTargetAreRemoved)
{
    Folder f;
    const time_t now = time(nullptr);
    // Sets the access and modification times to now minus seconds. AT_SYMLINK_NOFOLLOW changes a
    // link's own times, so the file it points to keeps its own.
    const auto age = [&](const std::string& name, time_t seconds) {
        const timespec times[2] = {{now - seconds, 0}, {now - seconds, 0}};
        return utimensat(AT_FDCWD, f.At(name).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
    };
    const auto file = [&](const std::string& name, time_t seconds) {
        return WriteFileBytes(f.At(name), Bytes(10, 't')) && age(name, seconds);
    };
    WriteFileBytes(f.At("A.zhn"), Bytes {'o', 'l', 'd'});
    const struct {
        const char* name;
        std::function<bool()> make;
        bool removed;
    } rows[] = {
        {"A.zhn.0123abcd", [&] { return file("A.zhn.0123abcd", 20 * 60); }, true},
        {"A.zhn.456789ef", [&] { return file("A.zhn.456789ef", 11 * 60); }, true},
        {"A.zhn.89abcdef", [&] { return file("A.zhn.89abcdef", 60); }, false},
        {"A.zhn.0000000g", [&] { return file("A.zhn.0000000g", 20 * 60); }, false},
        {"A.zhn.0123ABCD", [&] { return file("A.zhn.0123ABCD", 20 * 60); }, false},
        {"A.zhn.123", [&] { return file("A.zhn.123", 20 * 60); }, false},
        {"A.zhn.0123abcde", [&] { return file("A.zhn.0123abcde", 20 * 60); }, false},
        {"A.zhn0123abcd", [&] { return file("A.zhn0123abcd", 20 * 60); }, false},
        {"B.zhn.0123abcd", [&] { return file("B.zhn.0123abcd", 20 * 60); }, false},
        {"victim", [&] { return file("victim", 20 * 60); }, false},
        {"A.zhn.fedcba98",
         [&] { return symlink("victim", f.At("A.zhn.fedcba98").c_str()) == 0 && age("A.zhn.fedcba98", 20 * 60); },
         false},
        {"A.zhn.aaaaaaaa", [&] { return mkdir(f.At("A.zhn.aaaaaaaa").c_str(), 0755) == 0 && age("A.zhn.aaaaaaaa", 20 * 60); },
         false},
        {"hard", [&] { return file("hard", 20 * 60); }, false},
        {"A.zhn.bbbbbbbb",
         [&] { return link(f.At("hard").c_str(), f.At("A.zhn.bbbbbbbb").c_str()) == 0; }, false},
    };
    // All leftovers exist before the single save, which must do the cleanup itself.
    for (const auto& r : rows)
        ASSERT_TRUE(r.make()) << r.name;
    ASSERT_TRUE(WriteWholeFile(f.At("A.zhn"), std::string("new")));
    const std::vector<std::string> names = TempDir::List(f.dir.Path());
    for (const auto& r : rows)
        EXPECT_EQ(std::count(names.begin(), names.end(), r.name), r.removed ? 0 : 1) << r.name;
    // The link's target keeps its content, so the link itself was not followed or written through.
    EXPECT_EQ(ReadFileBytes(f.At("victim")), Bytes(10, 't'));
    EXPECT_EQ(ReadFileBytes(f.At("A.zhn")), (Bytes {'n', 'e', 'w'}));
}

// Only the leftovers of this user or of the target's owner.
TEST(SafeWrite, StaleTemporaryFilesOfOtherUsersStay)
{
    // chown to other owners needs root.
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other users are made as root";
    Folder f;
    // Both times are one hour in the past, which is well past the age at which the other test
    // removes leftovers.
    const timespec old[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    const struct {
        const char* name;
        uid_t owner;
        bool removed;
    } rows[] = {{"A.zhn.00000001", 0, true}, {"A.zhn.00000002", 1001, true}, {"A.zhn.00000003", 65534, false}};
    WriteFileBytes(f.At("A.zhn"), Bytes {'o'});
    ASSERT_EQ(chown(f.At("A.zhn").c_str(), 1001, 1001), 0);
    for (const auto& r : rows) {
        WriteFileBytes(f.At(r.name), Bytes {'t'});
        ASSERT_EQ(chown(f.At(r.name).c_str(), r.owner, r.owner), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, f.At(r.name).c_str(), old, 0), 0);
    }
    ASSERT_TRUE(WriteWholeFile(f.At("A.zhn"), std::string("new")));
    for (const auto& r : rows)
        EXPECT_EQ(access(f.At(r.name).c_str(), F_OK) != 0, r.removed) << r.name;
}

// A staged write changes nothing until its commit, and a discard leaves the
// target and its folder as they were, also where only an in-place write is
// possible.
TEST(StagedWrite, NothingChangesBeforeTheCommitAndADiscardLeavesNoTrace)
{
    const Bytes oldBytes {'o', 'l', 'd'};
    const Bytes newBytes(100, 'n');
    struct Row {
        const char* name;
        mode_t folderMode;
        bool target;   // an earlier file is there
        bool commit;
    } rows[] = {
        {"new file, committed", 0777, false, true},
        {"new file, discarded", 0777, false, false},
        {"earlier file, committed", 0777, true, true},
        {"earlier file, discarded", 0777, true, false},
        {"no room beside it, committed in place", 0555, true, true},
        {"no room beside it, discarded", 0555, true, false},
    };
    for (const Row& r : rows) {
        Folder f;
        const std::string target = f.At("sub/a");
        if (r.target)
            WriteFileBytes(target, oldBytes);
        // For rows with no earlier file, this chmod fails on a missing path, and the failure is
        // ignored.
        chmod(target.c_str(), 0666);
        ASSERT_EQ(chmod(f.At("sub").c_str(), r.folderMode), 0);
        // This listing, taken before staging, is what a discard must leave behind.
        const std::vector<std::string> names = TempDir::List(f.At("sub"));
        {
            AsUnprivilegedUser user;
            StagedFile staged;
            ASSERT_TRUE(staged.Stage(target, newBytes.data(), newBytes.size())) << r.name;
            EXPECT_TRUE(staged.Staged()) << r.name;
            // Before the commit, the target still reads as its old content, or as empty Bytes
            // where no file existed.
            EXPECT_EQ(ReadFileBytes(target), r.target ? oldBytes : Bytes()) << r.name;
            if (r.commit) {
                EXPECT_TRUE(staged.Commit()) << r.name;
                // A second commit returns false.
                EXPECT_FALSE(staged.Commit()) << r.name << ": only once";
            } else {
                staged.Discard();
            }
        }
        chmod(f.At("sub").c_str(), 0777);
        EXPECT_EQ(ReadFileBytes(target), r.commit ? newBytes : r.target ? oldBytes : Bytes()) << r.name;
        // A commit leaves only "a". A discard restores the earlier listing, so no "a" appears for
        // a new file that was never committed.
        EXPECT_EQ(TempDir::List(f.At("sub")), r.commit ? std::vector<std::string> {"a"} : names) << r.name;
    }
}

// The object's end discards, and a second stage replaces the first.
TEST(StagedWrite, EndOfTheObjectAndASecondStageDiscard)
{
    Folder f;
    WriteFileBytes(f.At("a"), Bytes {'o'});
    {
        StagedFile staged;
        ASSERT_TRUE(staged.Stage(f.At("a"), "x", 1));
        // Staging b drops a's staged content, so a keeps its old byte.
        ASSERT_TRUE(staged.Stage(f.At("b"), "y", 1));
        // a's temporary is gone, b's is there.
        EXPECT_EQ(TempDir::List(f.dir.Path()).size(), 3u);
    }
    // Ending the object without a commit discards b's staging: a is unchanged, b was never made,
    // and no temporary file remains.
    EXPECT_EQ(ReadFileBytes(f.At("a")), (Bytes {'o'}));
    EXPECT_EQ(TempDir::List(f.dir.Path()), (std::vector<std::string> {"a", "sub"}));
}
