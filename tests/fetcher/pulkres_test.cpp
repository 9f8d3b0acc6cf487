// The text table: every id once, each reachable by its id.
#include <gtest/gtest.h>
#include <set>

#include "fetcher/core/pulkres.h"

// 30 distinct ids from 65504 to 65535, with 65518 and 65519 absent, fill that range exactly. Every
// entry has non-empty text, and an unknown id such as 12 yields an empty string.
TEST(Pulkres, IdsAndLookups)
{
    std::set<int> ids;
    std::set<std::string> names;
    for (const Pulkres::Entry& e : Pulkres::Table) {
        EXPECT_TRUE(ids.insert(e.id).second) << e.id;
        EXPECT_TRUE(names.insert(e.name).second) << e.name;
        EXPECT_EQ(Pulkres::Text(e.id), *e.text);
        EXPECT_NE(std::string(*e.text), "") << e.name;
    }
    EXPECT_EQ(ids.size(), 30u);
    EXPECT_EQ(*ids.begin(), 65504);
    EXPECT_EQ(*ids.rbegin(), 65535);
    EXPECT_EQ(ids.count(65518) + ids.count(65519), 0u);
    EXPECT_STREQ(Pulkres::Text(65530), "Файл  № ");
    EXPECT_STREQ(Pulkres::Text(12), "");
}
