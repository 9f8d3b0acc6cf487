/*
 * Maps the user's locale environment to a locale number string. It takes the first set, non-empty
 * variable, strips the encoding and modifier, and matches the full language_territory against a
 * fixed table, then the language alone.
 */
#include "platform/base/localeid.h"

#include <cctype>
#include <cstdlib>

namespace {
struct LocaleNumber {
    const char* name;   // language, or language_TERRITORY
    const char* id;
};

// Longest match first: language and territory, then the language alone.
const LocaleNumber Numbers[] = {
    {"en_GB", "00000809"}, {"en_AU", "00000C09"}, {"en_CA", "00001009"}, {"de_AT", "00000C07"},
    {"de_CH", "00000807"}, {"fr_BE", "0000080C"}, {"fr_CA", "00000C0C"}, {"fr_CH", "0000100C"},
    {"ru", "00000419"}, {"en", "00000409"}, {"de", "00000407"}, {"fr", "0000040C"},
    {"uk", "00000422"}, {"be", "00000423"}, {"kk", "0000043F"}, {"pl", "00000415"},
    {"cs", "00000405"}, {"bg", "00000402"}, {"lt", "00000427"}, {"lv", "00000426"},
    {"et", "00000425"}, {"fi", "0000040B"}, {"it", "00000410"}, {"es", "00000C0A"},
};
}   // namespace

std::string DetermineLocaleId(const EnvironmentLookup& env)
{
    std::string value;
    // An empty variable is skipped as if unset.
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = env(var);
        if (v && *v) {
            value = v;
            break;
        }
    }
    // "ru_RU.UTF-8@euro" -> language "ru", territory "RU".
    const size_t cut = value.find_first_of(".@");
    if (cut != std::string::npos)
        value.resize(cut);
    // Only the language part is lowercased; the full value is compared as written, so "en_gb"
    // misses en_GB but still matches en.
    std::string language = value.substr(0, value.find('_'));
    for (char& c : language)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (language == "ru")
        return "00000419";
    for (const LocaleNumber& n : Numbers)
        if (value == n.name)
            return n.id;
    for (const LocaleNumber& n : Numbers)
        if (language == n.name)
            return n.id;
    // No variable set, or a value such as "C" or "POSIX", matches nothing and gives an empty
    // string.
    return "";
}

std::string DetermineLocaleId()
{
    return DetermineLocaleId([](const char* name) { return std::getenv(name); });
}
