/*
 * Checks FormatFloat, which renders a double by a pattern with the given decimal and group
 * separators, and the user locale that the two-argument call falls back to. The rows cover
 * required 0 and optional # digits, grouping with ',', quoted literals, and ';' sections for
 * negative and zero values.
 */
#include <gtest/gtest.h>

#include "platform/base/numberformat.h"

TEST(NumberFormat, Patterns)
{
    // The rows expect extra integer digits to widen the result (123456 under "00000") and a lone #
    // to drop a zero integer part (".5").
    const NumberLocale dot{".", ","};
    const struct { const char* pattern; double value; const char* expected; } rows[] = {
        {"00000", 42, "00042"},
        {"00000", 0, "00000"},
        {"00000", 123456, "123456"},
        {"00000", 41.5, "00042"},
        {"##.0", 12.5, "12.5"},
        {"##.0", 0.5, ".5"},
        {"##.0", 0, ".0"},
        {"##.0", 5 * 0.1, ".5"},
        {"##.0", 125 * 0.1, "12.5"},
        {"##.0", 1234.56, "1234.6"},
        {"##0.0", 0.5, "0.5"},
        {"##0.0", 0.04, "0.0"},
        {"##0.0", 0.05, "0.1"},
        {"##0.0", 0.15, "0.2"},    // half away from zero on the decimal value
        {"##0.0", 2.25, "2.3"},
        {"##0.0", 9.96, "10.0"},
        {"##0.0", -0.18, "-0.2"},
        {"##0.0", -0.04, "0.0"},   // a value that rounds to zero has no sign
        {"###.0", 0.18, ".2"},
        {"###.0", 99.95, "100.0"},
        {"#0.0", 1.8, "1.8"},
        {"#0.0", 0, "0.0"},
        {"#,##0.#", 1234567.25, "1,234,567.3"},
        {"#,##0.#", 1250, "1,250"},
        {"#,##0.#", 0, "0"},
        {"#,##0.#", 999.96, "1,000"},
        {"#.##.#", 3.14159, "3.142"},
        {"#.##.#", 2, "2"},
        {"##0.#", 12.0, "12"},
        {"##0.#", 12.34, "12.3"},
        {"#0.#", 0.04, "0"},
        {"#", 0, ""},
        {"#", 7.5, "8"},
        {"0", -2.5, "-3"},
        {"0.0 'mm'", 1.25, "1.3 mm"},
        {"0;(0)", -4, "(4)"},
        {"0;(0);zero", 0, "zero"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FormatFloat(r.pattern, r.value, dot), r.expected) << r.pattern << " " << r.value;
}

TEST(NumberFormat, LocaleSeparators)
{
    const NumberLocale ru{",", "\xC2\xA0"};
    EXPECT_EQ(FormatFloat("##.0", 0.5, ru), ",5");
    EXPECT_EQ(FormatFloat("#,##0.#", 1234.5, ru), "1\xC2\xA0" "234,5");
    // This makes ru the default for calls without a locale, and the reset restores the default for
    // later tests.
    SetUserNumberLocale(ru);
    EXPECT_EQ(FormatFloat("##0.0", 12.5), "12,5");
    ResetUserNumberLocale();
}
