/*
 * Formats a double through a picture pattern. Sections splits the pattern at unquoted ';', and
 * FormatFloat picks the positive, negative or zero section. Analyse measures that section's
 * placeholders, and RoundedDigits rounds the value to its fraction places. The digits are then
 * padded, trimmed, grouped and wrapped in the section's literal text. Separators come from a
 * NumberLocale: by default the one in g_locale, filled on first use from the C library's locale,
 * replaced by SetUserNumberLocale and dropped by ResetUserNumberLocale.
 */
#include "platform/base/numberformat.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// Null until the first UserNumberLocale or SetUserNumberLocale call.
std::unique_ptr<NumberLocale> g_locale;

// Takes localeconv's separators, keeping the NumberLocale defaults for a null or empty field. With
// no thousands separator, the grouping mark is chosen so that it differs from a ',' decimal
// separator.
NumberLocale FromCLibrary()
{
    NumberLocale l;
    const lconv* c = std::localeconv();
    if (c && c->decimal_point && *c->decimal_point)
        l.decimalSeparator = c->decimal_point;
    if (c && c->thousands_sep && *c->thousands_sep)
        l.thousandSeparator = c->thousands_sep;
    else
        l.thousandSeparator = l.decimalSeparator == "," ? "\xC2\xA0" : ",";
    return l;
}

// Quote characters stay in each section for Analyse and Literals to handle. At least one section,
// possibly empty, is always returned; "0;(0);-" gives "0", "(0)" and "-".
std::vector<std::string> Sections(const std::string& pattern)
{
    std::vector<std::string> out(1);
    char quote = 0;
    for (char c : pattern) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out.emplace_back();
            // Skips the append so the ';' itself belongs to no section.
            continue;
        }
        out.back() += c;
    }
    return out;
}

// Filled by Analyse for one section. The firstDigit..lastDigit span also covers '.' and ',' marks,
// so that FormatFloat copies everything outside it as literal text.
struct Picture {
    int minInt = 0;        // digits from the first '0' before the point
    int minFrac = 0;       // up to the last '0' after the point
    int maxFrac = 0;       // placeholders after the point
    bool grouping = false;
    bool hasPoint = false;
    bool anyDigit = false;
    size_t firstDigit = std::string::npos, lastDigit = 0;   // span of the placeholders
};

// For "#,##0.0#" this gives minInt 1, minFrac 1, maxFrac 2 and grouping true. A ',' after the
// point still widens the span but turns no grouping on.
Picture Analyse(const std::string& s)
{
    Picture p;
    char quote = 0;
    int intPlaces = 0;
    int firstZero = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        const bool digit = c == '0' || c == '#';
        if (digit || c == '.' || c == ',') {
            if (p.firstDigit == std::string::npos)
                p.firstDigit = i;
            p.lastDigit = i;
        }
        if (c == '.') {
            p.hasPoint = true;
        } else if (c == ',') {
            if (!p.hasPoint)
                p.grouping = true;
        } else if (digit) {
            p.anyDigit = true;
            if (!p.hasPoint) {
                if (c == '0' && firstZero < 0)
                    firstZero = intPlaces;
                ++intPlaces;
            } else {
                ++p.maxFrac;
                if (c == '0')
                    p.minFrac = p.maxFrac;
            }
        }
    }
    // Every integer place from the first '0' onwards is always shown, so "#0#" gives minInt 2.
    // With no '0', a zero integer part vanishes: 0.5 under "#.0" prints ".5".
    p.minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    return p;
}

// Copies the literal characters of s[begin, end), dropping quotes.
std::string Literals(const std::string& s, size_t begin, size_t end)
{
    std::string out;
    char quote = 0;
    for (size_t i = begin; i < end && i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// Decimal digits of |value| rounded half away from zero to `frac` places:
// integer digits and fraction digits.
void RoundedDigits(double value, int frac, std::string* intDigits, std::string* fracDigits)
{
    char buf[64];
    // One digit, a point and 14 more, so mant always has 15 digits: 2.675 prints as
    // 2.67500000000000e+00, and the decimal string, not the binary value, is then rounded.
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));   // 15 significant digits
    std::string mant;
    for (const char* p = buf; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mant += *p;
    int exp10 = std::atoi(std::strchr(buf, 'e') + 1);   // value = 0.mant * 10^(exp10+1)
    int point = exp10 + 1;                               // digits before the point
    // Keep point + frac digits.
    int keep = point + frac;
    // The value lies wholly below the last kept place: 0.0004 with frac 2 has point -3 and keep
    // -1, giving "" and "00".
    if (keep < 0) {
        *intDigits = "";
        *fracDigits = std::string(size_t(frac), '0');
        return;
    }
    std::string digits = mant;
    if (int(digits.size()) < keep)
        digits.append(size_t(keep - int(digits.size())), '0');
    // Half away from zero on the decimal digits: 2.675 with frac 2 keeps "267", sees '5' and
    // becomes "268".
    bool up = keep < int(digits.size()) && digits[size_t(keep)] >= '5';
    digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
            } else {
                ++digits[size_t(i)];
                break;
            }
        }
        // The carry ran past the first digit: 999.6 with frac 0 turns "999" into "000", then
        // "1000" with point 4. With keep 0, as for 0.006 and frac 2, the loop never runs and the
        // carry alone gives "1" and point -1, hence "01".
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++point;
        }
    }
    // A value below 1: zeros after the point restore its place, so 0.05 with frac 2 gives fraction
    // "05".
    if (point <= 0) {
        *intDigits = "";
        *fracDigits = std::string(size_t(-point), '0') + digits;
    } else {
        *intDigits = digits.substr(0, size_t(point));
        *fracDigits = digits.substr(size_t(point));
    }
    // A zero integer part becomes empty; FormatFloat pads it back to minInt.
    size_t nz = intDigits->find_first_not_of('0');
    *intDigits = nz == std::string::npos ? "" : intDigits->substr(nz);
    fracDigits->resize(size_t(frac), '0');
}
}   // namespace

// Built once from the C library's locale as it stands then; a later setlocale has no effect until
// ResetUserNumberLocale.
const NumberLocale& UserNumberLocale()
{
    if (!g_locale)
        g_locale = std::make_unique<NumberLocale>(FromCLibrary());
    return *g_locale;
}

// Replaces the held object, so a reference earlier returned by UserNumberLocale must not be used
// after this or after ResetUserNumberLocale.
void SetUserNumberLocale(const NumberLocale& locale) { g_locale = std::make_unique<NumberLocale>(locale); }

void ResetUserNumberLocale() { g_locale.reset(); }

std::string FormatFloat(const std::string& pattern, double value) { return FormatFloat(pattern, value, UserNumberLocale()); }

std::string FormatFloat(const std::string& pattern, double value, const NumberLocale& locale)
{
    if (std::isnan(value) || std::isinf(value))
        return std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
    const std::vector<std::string> sections = Sections(pattern);
    std::string section = sections[0];
    bool negative = value < 0;
    bool ownSign = false;   // the negative section carries its own sign
    // An empty negative section, as in "0;;0", falls back to the positive one with a '-' put in
    // front.
    if (negative && sections.size() > 1 && !sections[1].empty()) {
        section = sections[1];
        ownSign = true;
    }
    Picture pic = Analyse(section);
    std::string intDigits, fracDigits;
    RoundedDigits(value, pic.maxFrac, &intDigits, &fracDigits);
    // Zero is judged after rounding, so -0.004 under "0.00" shows "0.00" with no sign.
    const bool zero = intDigits.empty() && fracDigits.find_first_not_of('0') == std::string::npos;
    if (zero) {
        negative = false;
        if (sections.size() > 2 && !sections[2].empty()) {
            section = sections[2];
            ownSign = false;
            pic = Analyse(section);
            RoundedDigits(0.0, pic.maxFrac, &intDigits, &fracDigits);
        } else if (ownSign) {
            section = sections[0];
            ownSign = false;
            pic = Analyse(section);
            RoundedDigits(0.0, pic.maxFrac, &intDigits, &fracDigits);
        }
    }
    // A section with no placeholder is pure text, as the "-" zero section in "0;(0);-".
    if (!pic.anyDigit)
        return Literals(section, 0, section.size());

    if (int(intDigits.size()) < pic.minInt)
        intDigits.insert(0, size_t(pic.minInt - int(intDigits.size())), '0');
    // Drops optional '#' places: 1.5 under "0.0#" rounds to "50" and prints "1.5".
    while (int(fracDigits.size()) > pic.minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();

    std::string number;
    if (pic.grouping) {
        const size_t n = intDigits.size();
        for (size_t i = 0; i < n; ++i) {
            // A separator goes wherever a multiple of three digits remains, so "1234567" becomes
            // 1,234,567, whatever the spacing of ',' in the pattern.
            if (i > 0 && (n - i) % 3 == 0)
                number += locale.thousandSeparator;
            number += intDigits[i];
        }
    } else {
        number = intDigits;
    }
    if (!fracDigits.empty())
        number += locale.decimalSeparator + fracDigits;

    std::string out = Literals(section, 0, pic.firstDigit);
    // The sign goes ahead of the literal prefix: -5 under "$0" gives "-$5".
    if (negative && !ownSign)
        out = "-" + out;
    out += number;
    out += Literals(section, pic.lastDigit + 1, section.size());
    return out;
}
