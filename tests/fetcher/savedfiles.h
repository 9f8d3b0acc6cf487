// What a download against the simulated instrument should leave behind, and
// bodies whose shifted block ends still add up.
#pragma once

#include <string>
#include <vector>

#include "common/resultfile.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"

// Where a run puts file `index` of the kind.
inline std::string SavedPath(InstrumentSim& sim, const TempDir& dir, uint8_t kind, unsigned index)
{
    const SimFile f = sim.File(kind, index);
    return ResultFilePath(dir.Path(), ResultKindOfDevice(kind), index, f.day, f.month, f.year);
}

// What the run writes there.
inline std::vector<uint8_t> SavedBytes(InstrumentSim& sim, uint8_t kind, unsigned index)
{
    const SimFile f = sim.File(kind, index);
    DirectoryRecord d {};
    d.FileDate = uint16_t(f.year << 9 | f.month << 5 | f.day);
    d.FileTime = uint16_t(f.hour << 11 | f.minute << 5 | f.second / 2);
    return kind == DevHandFlaw || kind == DevHandThick
               ? BuildHandFile(kind, f.body.data(), uint32_t(f.body.size()), d, 1234)
               : BuildAutoFile(kind, f.body.data(), uint32_t(f.body.size()), d, 1234);
}

// A body of three blocks (256, 256 and the rest) whose block ends, each
// read one byte late, still give the announced lengths: the host takes the
// last byte of a block for the length of the next.
inline std::vector<uint8_t> ShiftProof(std::vector<uint8_t> body, uint8_t last)
{
    body[255] = 0xFF;
    body[511] = uint8_t(body.size() - 512 - 1);
    body.back() = last;
    return body;
}
