// Thickness data blocks built in memory: with velocity 40 and no sensor
// offsets a raw word is the reading in um.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "viewer/core/thicknesstable.h"
#include "viewer/reader/resultreader.h"

struct ThickBlock {
    TAutoThickHeader header{};
    std::vector<uint8_t> bytes;

    explicit ThickBlock(uint16_t nominal = 100)
    {
        header.Thickness = nominal;
        header.Velocity = 40;
    }
    // One row of four readings (um, or the codes 65535 / 65534).
    ThickBlock& Row(std::initializer_list<uint16_t> readings)
    {
        for (uint16_t w : readings) {
            bytes.push_back(uint8_t(w));
            bytes.push_back(uint8_t(w >> 8));
        }
        header.ItemsRead = uint32_t(bytes.size() / 2);
        return *this;
    }
    ThickBlock& Same(size_t rows, uint16_t reading)
    {
        for (size_t i = 0; i < rows; ++i)
            Row({reading, reading, reading, reading});
        return *this;
    }
    // Length as a whole file of the rows would have it (rows - 1) * 2, plus odd.
    ThickBlock& LengthFromRows(bool odd = false)
    {
        const size_t rows = bytes.size() / 8;
        header.Length = uint16_t(rows ? (rows - 1) * 2 + (odd ? 1 : 0) : 0);
        return *this;
    }
    TThickData Data() const { return ThickDataOf(bytes.empty() ? nullptr : bytes.data(), bytes.size(), header); }
};
