// Writes the seed corpora, small enough for the fuzz run's length limit:
// into FOLDER/files valid result files of every form and a few broken ones,
// for the reader and the writers; into FOLDER/sessions whole scripted
// instrument sessions, for the protocol.
#include <cerrno>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "fuzz/sessionseeds.h"
#include "support/fixtures/resultfixtures.h"

// Exits 2 without a folder argument, 1 if either folder cannot be made or any seed fails to write,
// and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/files", sessionDir = std::string(argv[1]) + "/sessions";
    // An existing folder counts as made (EEXIST), so the tool can run again over the same FOLDER.
    // FOLDER itself must already exist, because mkdir makes no parents. The second mkdir runs only
    // if the first succeeded or found its folder already there.
    if ((mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) || (mkdir(sessionDir.c_str(), 0777) != 0 && errno != EEXIST)) {
        std::perror(argv[1]);
        return 1;
    }
    // Name and bytes of each file seed; all are built before any is written.
    std::vector<std::pair<std::string, Bytes>> seeds;

    // Each call builds the bytes at once from the spec as it stands then, so h and a can be
    // changed and reused between calls.
    auto hand = [&](const std::string& name, HandFileSpec desc) { seeds.emplace_back(name, BuildHandFile(desc)); };
    auto automatic = [&](const std::string& name, AutoFileSpec desc) { seeds.emplace_back(name, BuildAutoFile(desc)); };

    HandFileSpec h;
    hand("normal", h);
    h.objectBlock = true;
    hand("normal-block", h);
    // The spec builds up: "short-block" keeps the object block set for "normal-block".
    h.shortLayout = true;
    hand("short-block", h);
    // Reset to the defaults so no flag from the files before carries into this group.
    h = HandFileSpec{};
    h.headerSize = 64;
    hand("h64", h);
    h.shortLayout = true;
    h.objectBlock = true;
    hand("h64-short-block", h);
    h = HandFileSpec{};
    h.tcgPointsByte = 0;
    hand("one-tcg", h);
    h = HandFileSpec{};
    h.kind = HandThick;
    h.tcgPointsByte = 3;
    hand("thick-gauge", h);
    h = HandFileSpec{};
    h.format = HandFormat::OlderTrailer;
    hand("older", h);
    h.objectBlock = true;
    hand("older-block", h);
    // Three trace-point counts, each written with and without an object block.
    for (uint8_t p : {uint8_t(140), uint8_t(144), uint8_t(220)}) {
        h = HandFileSpec{};
        h.format = HandFormat::Extended;
        h.tracePoints = p;
        h.agcGateOn = 1;
        hand("ext" + std::to_string(p), h);
        h.objectBlock = true;
        hand("ext" + std::to_string(p) + "-block", h);
    }
    h = HandFileSpec{};
    h.format = HandFormat::Extended;
    h.trailerLength = 174;
    h.tracePoints = 255;
    h.objectBlock = true;
    hand("ext-longest", h);
    // Same spec as "ext-longest" with only the trailer length changed.
    h.trailerLength = 200;
    hand("ext-trailer-too-long", h);
    h = HandFileSpec{};
    h.sumDelta = 1;
    hand("bad-sum", h);
    h = HandFileSpec{};
    h.extraBytes = 1;
    hand("bad-length", h);

    AutoFileSpec a;
    a.length = 100;
    automatic("flaw", a);
    a.headerSize = 96;
    automatic("flaw96", a);
    // Still length 100 and header size 96 from the two files before; only both sums are added.
    a.bothSumsHold = true;
    automatic("flaw96-both", a);
    a.headerSize = 128;
    automatic("flaw-both", a);
    a = AutoFileSpec{};
    // A negative extraBytes here, together with a length of 40 and one channel.
    a.length = 40;
    a.channels = 1;
    a.extraBytes = -7;
    automatic("flaw-short", a);
    a = AutoFileSpec{};
    a.kind = AutoThick;
    a.length = 200;
    a.sensorOffsets[1] = 200;
    automatic("thick", a);
    a.headerSize = 96;
    automatic("thick96", a);
    a.headerSize = 128;
    a.extraBytes = 1;
    automatic("thick-odd", a);

    // Every seed is tried even after a failure; WriteFixture returning an empty string counts as a
    // failed write.
    int failed = 0;
    for (const auto& s : seeds)
        if (WriteFixture(dir, s.first, s.second).empty())
            ++failed;
    const std::vector<SessionSeed> sessions = SessionSeeds();
    for (const SessionSeed& s : sessions)
        if (WriteFixture(sessionDir, s.name, s.script).empty())
            ++failed;
    std::printf("%zu seeds written to %s, %zu to %s\n", seeds.size(), dir.c_str(), sessions.size(),
                sessionDir.c_str());
    return failed ? 1 : 0;
}
