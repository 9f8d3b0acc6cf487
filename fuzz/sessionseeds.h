// Seeds of the protocol fuzz target: whole scripted sessions, each with the
// files its download must save, so that the fuzzer starts from full
// downloads (bodies of several blocks, automatic files with data words, a
// hang-up at a close, bodies longer than announced).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fetcher/writertestbodies.h"
#include "fuzz/protocolscript.h"

struct SessionFile {
    uint8_t kind;   // DeviceFileType
    uint16_t index;
    std::vector<uint8_t> body;
};

struct SessionSeed {
    std::string name;
    std::vector<uint8_t> script;
    std::vector<SessionFile> saved;   // every file the run leaves, as fetched
};

// The instrument's number in every session.
constexpr uint16_t SessionDeviceNumber = 1234;

inline std::vector<SessionSeed> SessionSeeds()
{
    std::vector<SessionSeed> seeds;
    const auto hand = [](uint32_t L) { return HandBody().Make(L); };
    AutoBody twoChannels;
    twoChannels.channels = 2;
    AutoBody longThick;
    longThick.length = 140;   // 96 + 8 x 70 bytes and a trailer word: three blocks

    {
        // Manual bodies of two and three blocks.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 2, 0, 0, 0);
        s.File(hand(316));
        s.File(hand(700));
        seeds.push_back({"session-manual-blocks", s.bytes, {{DevHandFlaw, 0, hand(316)}, {DevHandFlaw, 1, hand(700)}}});
    }
    {
        // Flaw words of three and two channels, with and without a trailer word.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 0, 0, 0, 2);
        const std::vector<uint8_t> a = AutoBody().Make(DevAutoFlaw, 280), b = twoChannels.Make(DevAutoFlaw, 278);
        s.File(a);
        s.File(b);
        seeds.push_back({"session-flaw-words", s.bytes, {{DevAutoFlaw, 0, a}, {DevAutoFlaw, 1, b}}});
    }
    {
        // Thickness rows over three blocks, and a short run with a trailer word.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 0, 0, 2, 0);
        const std::vector<uint8_t> a = longThick.Make(DevAutoThick, 658), b = AutoBody().Make(DevAutoThick, 138);
        s.File(a);
        s.File(b);
        seeds.push_back({"session-thickness-rows", s.bytes, {{DevAutoThick, 0, a}, {DevAutoThick, 1, b}}});
    }
    {
        // One file of each kind, in the run's order.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 1, 1, 1, 1);
        const std::vector<uint8_t> flaw = AutoBody().Make(DevAutoFlaw, 280), thick = AutoBody().Make(DevAutoThick, 138);
        s.File(hand(193));
        s.File(hand(240));
        s.File(flaw);
        s.File(thick);
        seeds.push_back({"session-every-kind",
                         s.bytes,
                         {{DevHandFlaw, 0, hand(193)}, {DevHandThick, 0, hand(240)}, {DevAutoFlaw, 0, flaw},
                          {DevAutoThick, 0, thick}}});
    }
    {
        // The line goes at the close of the first file: it is saved, the
        // second is not fetched.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 2, 0, 0, 0);
        s.Select(316);
        s.Body(hand(316));
        s.HangUp();
        seeds.push_back({"session-hangup-at-close", s.bytes, {{DevHandFlaw, 0, hand(316)}}});
    }
    {
        // A stray byte in the last block of the first file, noise after the
        // first block length of the second, a late close of the third.
        SessionScript s;
        s.Connect(SessionDeviceNumber, 3, 0, 0, 0);
        const std::vector<uint8_t> body = hand(316);
        s.Select(316);
        s.Echo(2);
        s.Reply(0xFF);
        s.Block(std::vector<uint8_t>(body.begin(), body.begin() + 256));
        s.Reply(59);
        std::vector<uint8_t> last(body.begin() + 256, body.end());
        last.insert(last.begin() + 30, 0xA5);
        s.Block(last);
        s.Close();
        s.Select(316);
        s.Echo(2);
        std::vector<uint8_t> noise(201, 0x3C);
        noise[0] = 0xFF;   // the length, then the noise
        s.Block(noise);
        s.Block(std::vector<uint8_t>(body.begin(), body.begin() + 256));
        s.Close();
        s.Select(193);
        s.Body(hand(193));
        s.Close(0, true);
        seeds.push_back({"session-noise-in-bodies", s.bytes, {{DevHandFlaw, 2, hand(193)}}});
    }
    return seeds;
}
