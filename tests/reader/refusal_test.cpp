// Refusals of ReadResultFile: each with its exact message (or none), and
// the decoded state of the file on show left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "tests/reader/readerfixture.h"

namespace {

std::string Msg(const char* text, const std::string& name) { return std::string(text) + name; }

}   // namespace

TEST_F(ReaderTest, EmptyNameAndZeroAreSilent)
{
    // A file literally named 0 in the current folder is never opened.
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Write("0", BuildHandFile(HandFileSpec{}));
    EXPECT_EQ(ReadResultFile("0"), -1);
    EXPECT_EQ(ReadResultFile(""), -1);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(IsHandFlaw);
}

TEST_F(ReaderTest, UnknownKindIsSilent)
{
    const struct { uint8_t kind; const char* name; } rows[] = {
        {0, "k0.dhn"}, {5, "k5.dau"}, {7, "k7.dhn"}, {255, "k255.dtm"},
    };
    for (const auto& r : rows) {
        HandFileSpec desc;
        desc.beforeSum = {{2, r.kind}};
        EXPECT_EQ(Open(r.name, BuildHandFile(desc)), -1) << r.name;
    }
    // An empty file reads its kind byte as 0xFF.
    EXPECT_EQ(Open("empty.dhn", Bytes{}), -1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReaderTest, OpenFailure)
{
    const std::string missing = Path("missing.dhn");
    EXPECT_EQ(ReadResultFile(missing), -1);
    // A folder is no file either, and a pipe must not block the reader.
    EXPECT_EQ(ReadResultFile(dir), -1);
    const std::string pipe = Path("pipe.dhn");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ReadResultFile(pipe), -1);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "   Файл: \n" + missing + "\n Открыть невозможно");
    EXPECT_EQ(messages.shown[1].text, "   Файл: \n" + dir + "\n Открыть невозможно");
    EXPECT_EQ(messages.shown[2].text, "   Файл: \n" + pipe + "\n Открыть невозможно");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
}

TEST_F(ReaderTest, ExtensionMustMatchKind)
{
    const struct { ResultKind kind; bool hand; const char* name; bool ok; } rows[] = {
        {HandFlaw, true, "a.dhn", true},   {HandFlaw, true, "a.DHN", true},  {HandFlaw, true, "a.Dhn", false},
        {HandFlaw, true, "a.dht", false},  {HandFlaw, true, "dhn", false},   {HandFlaw, true, "a.dhn.x", false},
        {HandThick, true, "a.dht", true},  {HandThick, true, "a.DHT", true}, {HandThick, true, "a.dhn", false},
        {AutoFlaw, false, "a.dau", true},  {AutoFlaw, false, "a.DAU", true}, {AutoFlaw, false, "a.dAu", false},
        {AutoFlaw, false, "a.dtm", false}, {AutoThick, false, "a.dtm", true}, {AutoThick, false, "a.DTM", true},
        {AutoThick, false, "a.dau", false},
    };
    for (const auto& r : rows) {
        messages.Clear();
        Bytes file;
        if (r.hand) {
            HandFileSpec desc;
            desc.kind = r.kind;
            file = BuildHandFile(desc);
        } else {
            AutoFileSpec desc;
            desc.kind = r.kind;
            file = BuildAutoFile(desc);
        }
        const int rc = Open(r.name, file);
        if (rc == 0)
            std::free(ReadResultData());
        EXPECT_EQ(rc, r.ok ? 0 : -1) << r.name;
        if (r.ok) {
            EXPECT_TRUE(messages.shown.empty()) << r.name;
        } else {
            ASSERT_EQ(messages.shown.size(), 1u) << r.name;
            EXPECT_EQ(messages.shown[0].text, Msg(Dorvres::_errorext, Path(r.name))) << r.name;
        }
    }
}

// Every refusal path of both families, each after a shown file of another
// kind: the message, and the decoded state untouched.
TEST_F(ReaderTest, RefusalsKeepTheShownState)
{
    struct Row {
        const char* what;
        const char* name;
        Bytes file;
        const char* message;   // null: none
    };
    HandFileSpec badSum;
    badSum.sumDelta = 1;
    HandFileSpec longer;
    longer.objectBlock = true;
    longer.extraBytes = 1;
    HandFileSpec shorter;
    shorter.extraBytes = -1;
    HandFileSpec noSweep;
    noSweep.sweepEnd = 0;
    HandFileSpec kind9;
    kind9.beforeSum = {{2, 9}};
    AutoFileSpec autoSum;
    autoSum.sumDelta = 1;
    AutoFileSpec autoCut;
    autoCut.extraBytes = -long(autoCut.length) * AutoChannels(autoCut) * 2 - 10;   // ends inside the header
    const Row rows[] = {
        {"hand checksum", "s.dhn", BuildHandFile(badSum), Dorvres::_errchecksum},
        {"hand longer", "l.dhn", BuildHandFile(longer), Dorvres::_errlength},
        {"hand shorter", "c.dhn", BuildHandFile(shorter), Dorvres::_errlength},
        {"sweep end 0", "z.dhn", BuildHandFile(noSweep), Dorvres::_errlength},
        {"extension", "e.dht", BuildHandFile(HandFileSpec{}), Dorvres::_errorext},
        {"kind 9", "k.dhn", BuildHandFile(kind9), nullptr},
        {"auto checksum", "s.dau", BuildAutoFile(autoSum), Dorvres::_errchecksum},
        {"auto inside header", "c.dau", BuildAutoFile(autoCut), Dorvres::_errchecksum},
    };

    AutoFileSpec thick;
    thick.kind = AutoThick;
    thick.sensorOffsets[2] = 200;
    thick.temperature = 250;
    HandFileSpec hand;
    hand.format = HandFormat::Extended;
    hand.tracePoints = 220;
    hand.objectBlock = true;
    hand.agcGateOn = 1;
    hand.agcGateStart = 500;
    const Bytes shown[] = {BuildAutoFile(thick), BuildHandFile(hand)};
    const char* shownNames[] = {"shown.dtm", "shown.dhn"};

    for (int s = 0; s < 2; ++s) {
        ResetReaderState();
        ASSERT_EQ(Load(shownNames[s], shown[s]), 0);
        ASSERT_NE(block, nullptr);
        const std::string before = DumpReaderState();
        for (const auto& r : rows) {
            messages.Clear();
            EXPECT_EQ(Open(r.name, r.file), -1) << r.what;
            if (r.message) {
                ASSERT_EQ(messages.shown.size(), 1u) << r.what;
                EXPECT_EQ(messages.shown[0].text, Msg(r.message, Path(r.name))) << r.what;
            } else {
                EXPECT_TRUE(messages.shown.empty()) << r.what;
            }
            EXPECT_EQ(DumpReaderState(), before) << r.what << " after " << shownNames[s];
        }
    }
    EXPECT_TRUE(IsHandFlaw);
    EXPECT_FALSE(IsAutoThick);
}

TEST_F(ReaderTest, ManualRefusedAfterThicknessKeepsIt)
{
    AutoFileSpec thick;
    thick.kind = AutoThick;
    thick.length = 30;
    ASSERT_EQ(Load("t.dtm", BuildAutoFile(thick)), 0);
    const std::string before = DumpThick(AutoThickHeader);
    HandFileSpec hand;
    hand.extraBytes = 3;
    EXPECT_EQ(Open("h.dhn", BuildHandFile(hand)), -1);
    EXPECT_TRUE(IsAutoThick);
    EXPECT_FALSE(IsHandFlaw);
    EXPECT_EQ(DumpThick(AutoThickHeader), before);
}

// The object-block flag of a refused file must not leak into the next one.
TEST_F(ReaderTest, RefusedObjectBlockDoesNotShiftNextTrace)
{
    HandFileSpec bad;
    bad.objectBlock = true;
    bad.extraBytes = 5;
    EXPECT_EQ(Open("bad.dhn", BuildHandFile(bad)), -1);
    HandFileSpec good;
    good.trace = MakeTrace(140);
    good.trace[0] = 0x77;
    ASSERT_EQ(Load("good.dhn", BuildHandFile(good)), 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0x77);
    EXPECT_EQ(std::memcmp(block, good.trace.data(), 140), 0);
    EXPECT_EQ(HandHeader.ObjectName[0], 0);
}

namespace {

size_t OpenDescriptors()
{
    size_t n = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

}   // namespace

// Refused files are closed; an accepted one is closed by ReadResultData, or
// by the next accepted file when its data was never read.
TEST_F(ReaderTest, NoStreamLeftOpen)
{
    HandFileSpec kind7;
    kind7.beforeSum = {{2, 7}};
    HandFileSpec badSum;
    badSum.sumDelta = 1;
    HandFileSpec longer;
    longer.extraBytes = 1;
    AutoFileSpec autoSum;
    autoSum.sumDelta = 1;
    const std::string files[] = {
        Write("k7.dhn", BuildHandFile(kind7)), Write("s.dhn", BuildHandFile(badSum)),
        Write("l.dhn", BuildHandFile(longer)), Write("e.dht", BuildHandFile(HandFileSpec{})),
        Write("s.dau", BuildAutoFile(autoSum)),
    };
    const std::string good = Write("g.dhn", BuildHandFile(HandFileSpec{}));
    const size_t before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        for (const auto& f : files)
            EXPECT_EQ(ReadResultFile(f), -1) << f;
        EXPECT_EQ(ReadResultFile(good), 0);
        EXPECT_EQ(ReadResultFile(good), 0);   // data of the first never read
    }
    std::free(ReadResultData());
    EXPECT_EQ(OpenDescriptors(), before);
}

// The extension is taken from the file name, not from a dotted folder.
TEST_F(ReaderTest, ExtensionIgnoresFolderDots)
{
    const std::string sub = Path("run.dhn");
    ASSERT_TRUE(std::filesystem::create_directory(sub));
    const std::string path = WriteFixture(sub, "record", BuildHandFile(HandFileSpec{}));
    EXPECT_EQ(ReadResultFile(path), -1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{std::string(Dorvres::_errorext) + path});
}

// A data part beyond any instrument's memory is refused like a short read,
// before anything is allocated for it.
TEST_F(ReaderTest, OversizedDataPartRefused)
{
    AutoFileSpec desc;
    desc.SetData(Bytes());
    const std::string path = Write("huge.dau", BuildAutoFile(desc));
    ASSERT_EQ(truncate(path.c_str(), off_t(128 + MaxDataPartBytes + 1)), 0);   // sparse
    ASSERT_EQ(ReadResultFile(path), 0);
    EXPECT_EQ(ReadResultData(&blockSize), nullptr);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Dorvres::_errread});
    // Exactly the limit is read.
    messages.Clear();
    ASSERT_EQ(truncate(path.c_str(), off_t(128 + MaxDataPartBytes)), 0);
    ASSERT_EQ(ReadResultFile(path), 0);
    block = ReadResultData(&blockSize);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(blockSize, MaxDataPartBytes);
    EXPECT_EQ(AutoFlawHeader.ItemsRead, MaxDataPartBytes);
    EXPECT_TRUE(messages.shown.empty());
}
