// One session of the protocol fuzz target: a script plays the instrument
// on the fetcher's only port while the fetcher searches, counts and fetches
// the first few files of each kind into a folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "fetcher/core/connection.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/resultwriters.h"
#include "fuzz/protocolscript.h"
#include "platform/base/commapi.h"
#include "platform/base/serialports.h"

// While it lives, the instrument is COM1, the only port, and GetTickCount
// is its clock alone: a session replays the same every time.
class ScriptedLine {
public:
    static constexpr const char* PortName = "fuzz-instrument";

    ScriptedLine()
    {
        RegisterCommTransport(PortName, &instrument);
        SetSerialDevices({PortName});
        SetTickCountVirtual(true);
    }
    ~ScriptedLine()
    {
        Device.Link.ClosePort();
        SetTickCountVirtual(false);
        SetTickCountOffset(0);
        ResetSerialDevices();
        RegisterCommTransport(PortName, nullptr);
    }
    ScriptedLine(const ScriptedLine&) = delete;
    ScriptedLine& operator=(const ScriptedLine&) = delete;

    // The files go into dir; the fetcher's globals start afresh.
    void Run(const uint8_t* data, size_t size, const std::string& dir)
    {
        instrument.Start(data, size);
        Connected = 0;
        ErrorCount = 0;
        DeviceNumber = 0;
        Device.IsOpen = 0;
        SaveDir = dir;
        TInstrumentConnection link;
        if (link.FindDevice()) {
            link.QueryFileCounts();
            // The first few files of each kind: enough for every path of a run.
            for (const FileKind& k : FileKinds)
                for (unsigned i = 0; i < std::min<unsigned>(link.*k.count, 3); ++i)
                    k.writer(k.type, uint16_t(i));
        }
        Device.Link.ClosePort();
        SetTickCountOffset(0);
    }

    ScriptedInstrument instrument;
};
