/*
 * Checks three history helpers. FolderOfFile keeps a path up to its last slash, keeping "/" for a
 * root file and giving an empty folder when there is no slash. IsNoFileName treats only an empty
 * name or "0" as no file. CloseHistoryEntry removes a name from the list and reports which entry
 * to show next.
 */
#include <gtest/gtest.h>

#include "viewer/core/history.h"

TEST(History, FolderStep)
{
    const struct { const char* name; const char* folder; } rows[] = {
        {"/x.dhn", "/"},
        {"/data/x.dhn", "/data"},
        {"/data/sub/x.dhn", "/data/sub"},
        {"x.dhn", ""},
        {"", ""},
        {"rel/x.dhn", "rel"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FolderOfFile(r.name), r.folder) << r.name;
}

TEST(History, NoFileNames)
{
    EXPECT_TRUE(IsNoFileName(""));
    EXPECT_TRUE(IsNoFileName("0"));
    EXPECT_FALSE(IsNoFileName("00"));
    EXPECT_FALSE(IsNoFileName("/a.dhn"));
}

TEST(History, CloseAlgorithm)
{
    using List = std::vector<std::string>;
    // Each row gives the list before and after closing `current`. `removed` is the index the name
    // was deleted from and `shown` the index to show next; -1 means none.
    const struct {
        const char* what;
        List before;
        const char* current;
        List after;
        int removed, shown;
    } rows[] = {
        {"middle of three shows the third", {"a", "b", "c"}, "b", {"a", "c"}, 1, 1},
        {"last of three shows the new last", {"a", "b", "c"}, "c", {"a", "b"}, 2, 1},
        {"first of three shows the second", {"a", "b", "c"}, "a", {"b", "c"}, 0, 0},
        {"only entry empties the history", {"a"}, "a", {}, 0, -1},
        {"empty history", {}, "a", {}, -1, -1},
        {"name not in the history removes nothing, shows the first", {"a", "b"}, "x", {"a", "b"}, -1, 0},
        {"duplicate: the first one goes", {"a", "b", "a"}, "a", {"b", "a"}, 0, 0},
        {"next is a duplicate of an earlier entry", {"b", "a", "b"}, "a", {"b", "b"}, 1, 0},
        {"letter case counts on this file system", {"/d/A.DHN", "/d/a.dhn"}, "/d/a.dhn", {"/d/A.DHN"}, 1, 0},
        {"case differs from every entry", {"/d/A.DHN", "/d/b.dhn"}, "/d/a.dhn", {"/d/A.DHN", "/d/b.dhn"}, -1, 0},
    };
    for (const auto& r : rows) {
        List h = r.before;
        // Only the first exact match goes, and letter case counts. A name not in a non-empty list
        // still yields shown 0. For "last of three", removing index 2 leaves two entries, so the
        // new last, index 1, is shown.
        const CloseStep step = CloseHistoryEntry(h, r.current);
        EXPECT_EQ(h, r.after) << r.what;
        EXPECT_EQ(step.removed, r.removed) << r.what;
        EXPECT_EQ(step.shown, r.shown) << r.what;
    }
}
