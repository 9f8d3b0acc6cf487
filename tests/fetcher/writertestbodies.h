// Instrument record bodies for the writer tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/resultfile.h"
#include "fetcher/core/bodylayout.h"

// Default field values for a hand-instrument body. Make writes each one at its HandBodyLayout
// offset, so a test changes one field to vary one record and leaves the rest as they are.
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
        namespace O = HandBodyLayout;
        // The buffer is at least 320 bytes so every fixed offset below can be written even for a
        // small L. The resize further down then cuts it back: for L = 100 the records past byte 99
        // are written and then dropped.
        std::vector<uint8_t> b(std::max<uint32_t>(L, 320), 0);
        PutU16(&b[O::SweepStart], sweepStart);
        PutU16(&b[O::GateStart], gateStart);
        PutU16(&b[O::GateLength], gateLength);
        b[O::RangeCode] = rangeCode, b[O::Gain] = gain, b[O::GateLevel] = gateLevel, b[O::Flags] = flags;
        // Eight TCG points with known values. The gains are 1, 4, 7 … 22. The times are two-byte
        // words 5, 105 … 705, laid out two bytes apart.
        for (size_t i = 0; i < 8; ++i) {
            b[O::TcgGains + i] = uint8_t(3 * i + 1);
            PutU16(&b[O::TcgTimes + 2 * i], uint16_t(100 * i + 5));
        }
        PutU16(&b[O::EchoWord], echoWord);
        b[O::TcgPoints] = tcgPoints;
        PutU16(&b[O::PrismDelay], prismDelay);
        PutU16(&b[O::Frequency], frequency);
        PutU16(&b[O::Velocity], velocity);
        b[O::ProbeAngle] = angle;
        PutU16(&b[O::ProbeNumber], probeNumber);
        b[O::Temperature] = temperature;
        PutU16(&b[O::AgcGateStart], 150);
        PutU16(&b[O::AgcGateLength], 60);
        b[O::AgcGateLevel] = 254, b[O::AgcGateOn] = 1;
        // The added gate is a trailer block whose fields sit at TrailerLayout offsets counted from
        // O::AddGate, not from the start of the body.
        uint8_t* add = &b[O::AddGate];
        PutU16(add + TrailerLayout::AddGateStart, 700);
        PutU16(add + TrailerLayout::AddGateLength, 80);
        add[TrailerLayout::AddGateLevel] = 127, add[TrailerLayout::AddGateOn] = 1;
        add[TrailerLayout::Reserved] = 0x11, add[TrailerLayout::Reserved + 1] = 0x22;
        // Bodies longer than ExtendedShortMax put their trace at LongTrace, and shorter ones at
        // ShortTrace. The ramp starts there and overwrites any zeros between the records and the
        // trace.
        const size_t trace = L > O::ExtendedShortMax ? O::LongTrace : O::ShortTrace;
        // The ramp is i % 200 + 1, so its bytes run from 1 to 200 and are never zero. For example,
        // byte 199 holds 200 and byte 200 holds 1.
        for (size_t i = trace; i < b.size(); ++i)
            b[i] = uint8_t(i % 200 + 1);
        b.resize(L);
        // An L of 0 returns an empty vector, and the guard keeps b[L - 1] from indexing before the
        // start.
        if (L > 0)
            b[L - 1] = 0x5C;
        return b;
    }
};

// Default field values for an automatic-instrument body. Make writes them at AutoBodyLayout
// offsets, and its kind argument picks between flaw words and thickness words.
struct AutoBody {
    uint16_t diameter = 1020, thickness = 125;
    uint8_t block = 7, temperature = 20;
    uint16_t length = 100;
    uint8_t channels = 3;
    uint8_t endDay = 6, endMonth = 3, endYear = 4, endHour = 12, endMinute = 30, endSecond = 10;

    std::vector<uint8_t> Make(uint8_t kind, uint32_t L) const
    {
        namespace O = AutoBodyLayout;
        std::vector<uint8_t> b(std::max<uint32_t>(L, 100), 0);
        PutU16(&b[O::Diameter], diameter);
        PutU16(&b[O::Thickness], thickness);
        b[O::Block] = block;
        // The names are copied byte for byte with no terminator. The zeros already in the buffer
        // follow them.
        const std::string place = "Шов 1", product = "Труба";
        std::memcpy(&b[O::Place], place.data(), place.size());
        std::memcpy(&b[O::Product], product.data(), product.size());
        b[O::Temperature] = temperature;
        PutU16(&b[O::Length], length);
        // Packed time: hour in bits 11–15, minute in bits 5–10 and seconds halved in bits 0–4. The
        // defaults 12:30:10 give 24576 + 960 + 5 = 25541.
        PutU16(&b[O::EndTime], uint16_t(endHour << 11 | endMinute << 5 | endSecond / 2));
        // Packed date: year in bits 9 and up, month in bits 5–8 and day in bits 0–4. The defaults
        // give 2048 + 96 + 6 = 2150.
        PutU16(&b[O::EndDate], uint16_t(endYear << 9 | endMonth << 5 | endDay));
        b[O::Channels] = channels;
        size_t first = O::FlawWords;
        // Kind 8 also fills four sensor offsets (200–203) and a velocity. Its words then start at
        // ThickWords instead of FlawWords.
        if (kind == 8) {
            for (size_t s = 0; s < 4; ++s)
                PutU16(&b[O::SensorOffsets + 2 * s], uint16_t(200 + s));
            PutU16(&b[O::Velocity], 5920);
            first = O::ThickWords;
        }
        // The loop writes only whole words: the i + 1 bound stops before a lone last byte. Kind 8
        // words are 1000 + offset. Other kinds XOR 0x5A93 with the offset's low four bits, so
        // offset 0x13 gives 0x5A90.
        for (size_t i = first; i + 1 < b.size(); i += 2)
            PutU16(&b[i], kind == 8 ? uint16_t(1000 + i) : uint16_t(0x5A93 ^ (i & 0x0F)));
        b.resize(L);
        if (L >= 2)
            b[L - 2] = 0xA7;   // trailer word's low byte, when there is one
        return b;
    }
};
