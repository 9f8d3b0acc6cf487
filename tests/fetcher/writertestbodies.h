// Instrument record bodies for the writer tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/resultfile.h"

struct HandBody {
    uint16_t sweepStart = 100, gateStart = 500, gateLength = 300;
    uint8_t rangeCode = 3, gain = 42, gateLevel = 127, flags = 0;
    uint16_t echoWord = 400;
    uint8_t tcgPoints = 2;
    uint16_t prismDelay = 250, frequency = 2500, velocity = 3240;
    uint8_t angle = 65;   // whole degrees in the normal format, half-degrees extended
    uint16_t probeNumber = 0x1357;
    uint8_t temperature = 200;

    // A body of L bytes: the records, then a trace of a ramp, a name, the last byte.
    std::vector<uint8_t> Make(uint32_t L) const
    {
        std::vector<uint8_t> b(std::max<uint32_t>(L, 320), 0);
        PutU16(&b[0], sweepStart);
        PutU16(&b[2], gateStart);
        PutU16(&b[4], gateLength);
        b[6] = rangeCode, b[7] = gain, b[8] = gateLevel, b[9] = flags;
        for (int i = 0; i < 8; ++i) {
            b[10 + size_t(i)] = uint8_t(3 * i + 1);
            PutU16(&b[18 + 2 * size_t(i)], uint16_t(100 * i + 5));
        }
        PutU16(&b[34], echoWord);
        b[36] = tcgPoints;
        PutU16(&b[37], prismDelay);
        PutU16(&b[39], frequency);
        PutU16(&b[41], velocity);
        b[43] = angle;
        PutU16(&b[44], probeNumber);
        b[46] = temperature;
        PutU16(&b[47], 150);   // AGC gate
        PutU16(&b[49], 60);
        b[51] = 254, b[52] = 1;
        PutU16(&b[53], 700);   // additional gate
        PutU16(&b[55], 80);
        b[57] = 127, b[58] = 1, b[59] = 0x11, b[60] = 0x22;
        const size_t trace = L > 228 ? 61 : 53;
        for (size_t i = trace; i < b.size(); ++i)
            b[i] = uint8_t(i % 200 + 1);
        b.resize(L);
        if (L > 0)
            b[L - 1] = 0x5C;
        return b;
    }
};

struct AutoBody {
    uint16_t diameter = 1020, thickness = 125;
    uint8_t block = 7, temperature = 20;
    uint16_t length = 100;
    uint8_t channels = 3;
    uint8_t endDay = 6, endMonth = 3, endYear = 4, endHour = 12, endMinute = 30, endSecond = 10;

    std::vector<uint8_t> Make(uint8_t kind, uint32_t L) const
    {
        std::vector<uint8_t> b(std::max<uint32_t>(L, 100), 0);
        PutU16(&b[0], diameter);
        PutU16(&b[2], thickness);
        b[4] = block;
        const std::string place = "Шов 1", product = "Труба";
        std::memcpy(&b[5], place.data(), place.size());
        std::memcpy(&b[37], product.data(), product.size());
        b[69] = temperature;
        PutU16(&b[70], length);
        PutU16(&b[72], uint16_t(endHour << 11 | endMinute << 5 | endSecond / 2));
        PutU16(&b[74], uint16_t(endYear << 9 | endMonth << 5 | endDay));
        b[76] = channels;
        size_t first = 78;
        if (kind == 8) {
            for (int s = 0; s < 4; ++s)
                PutU16(&b[78 + 2 * size_t(s)], uint16_t(200 + s));
            PutU16(&b[86], 5920);
            first = 88;
        }
        for (size_t i = first; i + 1 < b.size(); i += 2)
            PutU16(&b[i], kind == 8 ? uint16_t(1000 + i) : uint16_t(0x5A93 ^ (i & 0x0F)));
        b.resize(L);
        if (L >= 2)
            b[L - 2] = 0xA7;   // trailer word's low byte, when there is one
        return b;
    }
};
