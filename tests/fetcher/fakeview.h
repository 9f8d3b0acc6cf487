// A main window that records what the connection and the run tell it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "fetcher/core/connection.h"
#include "fetcher/core/resultwriters.h"

// Each call lands in a public field: progress records a reset as -1 among the positions, and memo
// is replaced on each SetMemo, not appended.
struct FakeView : FetcherView {
    std::vector<std::string> statuses;
    std::vector<int> progress;
    std::vector<std::string> memo;
    std::set<uint8_t> ticked;
    bool chooseAnswer = true;
    std::string folder;
    int chooseCalls = 0;
    int closed = 0;
    int waits = 0;

    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ResetProgress() override { progress.push_back(-1); }
    void SetProgress(int position) override { progress.push_back(position); }
    void SetMemo(const std::vector<std::string>& lines) override { memo = lines; }
    bool Ticked(uint8_t kind) override { return ticked.count(kind) != 0; }
    // A yes answer stores folder into SaveDir, an empty string unless a test sets it; a no leaves
    // SaveDir alone, and chooseCalls tells tests whether the dialog was asked at all.
    bool ChooseDirectory() override
    {
        ++chooseCalls;
        if (chooseAnswer)
            SaveDir = folder;
        return chooseAnswer;
    }
    void CloseWindow() override { ++closed; }
    void BeginWait() override { ++waits; }
};
