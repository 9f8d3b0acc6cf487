/*
 * Helpers for the main window's file history: which names mean no file, a file's folder, and which
 * entry to show after the current one is closed.
 */
#include "viewer/core/history.h"

#include <algorithm>

bool IsNoFileName(const std::string& name) { return name.empty() || name == "0"; }

std::string FolderOfFile(const std::string& name)
{
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return "";
    return slash == 0 ? "/" : name.substr(0, slash);
}

CloseStep CloseHistoryEntry(std::vector<std::string>& history, const std::string& current)
{
    CloseStep step;
    const auto it = std::find(history.begin(), history.end(), current);
    const int b = it == history.end() ? -1 : int(it - history.begin());
    const int n = int(history.size());
    step.removed = b;
    // b is -1 when current is absent; with an empty history that also equals n - 1, so nothing is
    // erased and shown is -1.
    if (b == n - 1) {
        if (b >= 0)
            history.erase(history.begin() + b);
        step.shown = int(history.size()) - 1;
        return step;
    }
    const std::string next = history[size_t(b + 1)];
    if (b >= 0)
        history.erase(history.begin() + b);
    // The following name is looked up again after the erase: with {a, b, c} and current b, c moves
    // to index 1 and is shown; an absent current removes nothing and shows entry 0.
    step.shown = int(std::find(history.begin(), history.end(), next) - history.begin());
    return step;
}
