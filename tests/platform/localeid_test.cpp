/*
 * Checks DetermineLocaleId against environment lookups passed in as a function, so no real
 * variable is touched. The rows expect a non-empty LC_ALL first, then LC_MESSAGES, then LANG, with
 * codeset and modifier ignored. C locales, unset variables and an unknown language give an empty
 * string.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/base/localeid.h"

TEST(LocaleId, FromTheEnvironment)
{
    const struct { const char* lcAll; const char* lcMessages; const char* lang; const char* expected; } rows[] = {
        {nullptr, nullptr, "ru_RU.UTF-8", "00000419"},
        {nullptr, nullptr, "ru_UA.KOI8-U", "00000419"},
        {nullptr, nullptr, "en_US.UTF-8", "00000409"},
        {nullptr, nullptr, "en_GB.UTF-8", "00000809"},
        {nullptr, nullptr, "de_DE@euro", "00000407"},
        {"ru_RU.UTF-8", nullptr, "en_US.UTF-8", "00000419"},
        {"", "ru_RU", "en_US.UTF-8", "00000419"},
        {"C", nullptr, "ru_RU.UTF-8", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "xx_YY", ""},
    };
    for (const auto& r : rows) {
        // Names not in the map read as nullptr.
        std::map<std::string, const char*> env{{"LC_ALL", r.lcAll}, {"LC_MESSAGES", r.lcMessages}, {"LANG", r.lang}};
        EXPECT_EQ(DetermineLocaleId([&](const char* n) { return env[n]; }), r.expected)
            << (r.lang ? r.lang : "(unset)");
    }
}
