// The file history of the main window, as plain lists: the folder step and
// which entry a close shows next.
#pragma once

#include <string>
#include <vector>

// Names that mean no file: "" and "0".
bool IsNoFileName(const std::string& name);

// The folder part of a file name: up to its last "/", which is dropped unless
// it is the root ("/x.dhn" gives "/", "/data/x.dhn" gives "/data", "x.dhn" "").
std::string FolderOfFile(const std::string& name);

struct CloseStep {
    int removed = -1;   // index of the entry taken out, -1 for none
    int shown = -1;     // index (after the removal) of the entry to show, -1 for none
};
// Takes the first entry equal to `current` (exactly) out of `history`; the
// entry that followed it is shown, or the new last one when it was the last
// (the first entry equal to that name when it stands more than once).
CloseStep CloseHistoryEntry(std::vector<std::string>& history, const std::string& current);
