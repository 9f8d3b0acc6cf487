// Records fetched from the instrument written as result files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fetcher/core/dorvfile.h"

// The folder chosen for a download; empty: the current folder.
extern std::string SaveDir;
// Path of the file written last.
extern std::string FilePath;

// Longest bodies a result file of the kind can take; a longer BodyLength is
// refused before anything is allocated.
constexpr uint32_t MaxHandBody = 1024;
constexpr uint32_t MaxAutoFlawBody = 78 + 2 * 65535 + 256;
constexpr uint32_t MaxAutoThickBody = 88 + 8 * (65535 / 2 + 1) + 256;

struct DosDateTime {
    uint8_t Day, Month, Year, Hour, Minute, Second;
};
DosDateTime UnpackDosDateTime(uint16_t date, uint16_t time);

// Instrument level 0..254 as a percentage, truncated.
uint8_t LevelPercent(uint8_t level);

// Size and type pairs of the channels of one flaw word; channel counts above
// three give three pairs.
void UnpackAutoWord(uint16_t word, uint8_t* out, uint8_t channels);

// The bytes of a result file made from one body (length L). Bytes that a
// short body lacks are taken as 0.
std::vector<uint8_t> BuildHandFile(uint8_t kind, const uint8_t* body, uint32_t length, const DirectoryRecord& dir,
                                   uint16_t deviceNumber);
std::vector<uint8_t> BuildAutoFile(uint8_t kind, const uint8_t* body, uint32_t length, const DirectoryRecord& dir,
                                   uint16_t deviceNumber);

// Fetch record `index` of the kind from Device and write it into SaveDir:
// 0 saved, -1 skipped (each shows its own messages). The file is put in
// place only once the line has shown that it stayed in step after the body
// (Device.WatchStep): outside a run the writer waits for that itself.
int SaveHandFile(uint8_t kind, uint16_t index);
int SaveAutoFile(uint8_t kind, uint16_t index);

// A download of several files. While it lasts, a file whose writer
// returned 0 waits beside its name until the next file's first exchange,
// or a register write of Finish's own, shows the line in step; one found
// shifted then goes as a body that could not be read (its messages, no
// file, an earlier one of its name kept) and its index to `skipped`.
class WriterRun {
public:
    explicit WriterRun(std::function<void(uint16_t index)> skipped);
    ~WriterRun();
    WriterRun(const WriterRun&) = delete;
    WriterRun& operator=(const WriterRun&) = delete;
    // Settles the file still waiting; the run is over.
    void Finish();
};
