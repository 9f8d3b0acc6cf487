// A download against the simulated instrument: the fetcher's globals reset
// around each test, the simulator's line its only port, a folder to fill.
#pragma once

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "fakeview.h"
#include "fetcher/core/dorvfile.h"
#include "fetcher/core/pulkres.h"
#include "platform/base/messages.h"
#include "support/instrumentsim.h"
#include "support/tempdir.h"

struct SimDownload {
    RecordingMessages messages;
    FakeView view;
    TInstrumentConnection link;
    InstrumentSim sim;
    std::unique_ptr<SimPorts> ports;
    TempDir dir;

    explicit SimDownload(SimLine line = SimLine::Terminal) : sim(line) {}

    void Start(int timeoutMs)
    {
        Connected = 0;
        ErrorCount = 0;
        SaveDir.clear();
        Device.Link.Timeout = timeoutMs;
        ports = std::make_unique<SimPorts>(std::vector<std::string> {sim.Path()});
        view.folder = dir.Path();
    }
    void Stop()
    {
        Device.Link.ClosePort();
        Device.Link.Timeout = 4000;
        Connected = 0;
        SaveDir.clear();
    }
};

// The test-name part of a line.
inline std::string LineName(const ::testing::TestParamInfo<SimLine>& info)
{
    return info.param == SimLine::Terminal ? "Terminal" : "Memory";
}
