// The preview text line by line, and the bytes it is saved as.
#include <gtest/gtest.h>

#include "viewer/core/preview.h"
#include "viewer/res/dorvres.h"

namespace {

ReportLineArray Lines()
{
    ReportLineArray rl;
    for (size_t i = 0; i < 11; ++i)
        rl[i] = "RL" + std::to_string(i);
    return rl;
}

PreviewInput Input(bool thick)
{
    PreviewInput in;
    in.fileName = "/data/0103.dau";
    in.reportLines = Lines();
    in.autoThick = thick;
    in.conclusion = {"Годен", "без замечаний"};
    in.length = 1250;
    in.inspectorCaption = "Дефектоскопист:";
    in.inspector = "Кузнецов";
    return in;
}

// The eleven report lines fold into six. RL1 to RL4 share one line and RL7 to RL10 share another.
// In the first, every join is a space and then a tab; in the second, only the join after RL7 has
// the space.
const std::vector<std::string> Head = {
    "   Файл: /data/0103.dau",
    "RL0",
    "RL1 \tRL2 \tRL3 \tRL4",
    "RL5",
    "RL6",
    "RL7 \tRL8\tRL9\tRL10",
};

// a is taken by value, so the expected list can be built from Head without changing Head.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(PreviewText, FlawFileCarriesTheListingBeforeTheConclusion)
{
    PreviewInput in = Input(false);
    // With autoThick false, the listing lines appear word for word between the header and the
    // conclusion.
    in.listing = {"КООР:  00001 ", "Н ТИП: O     ", "РАЗМ:  5     "};
    in.table = {{"ignored", "", "", "", ""}};   // only the thickness gauge has a table
    // After the listing: the conclusion caption, with a leading space, joined to the first
    // conclusion line; the later conclusion lines on their own; the length followed by "мм."; then
    // the inspector caption after two spaces.
    EXPECT_EQ(ComposePreviewLines(in), Join(Head, {
                                                      "КООР:  00001 ",
                                                      "Н ТИП: O     ",
                                                      "РАЗМ:  5     ",
                                                      " Заключение:Годен",
                                                      "без замечаний",
                                                      "Проконтролировано: 1250мм.",
                                                      "  Дефектоскопист: Кузнецов",
                                                  }));
}

TEST(PreviewText, ThicknessTableHasOneTabPerTitleAndTwoPerValue)
{
    PreviewInput in = Input(true);
    in.listing = {"not used"};
    // The first row is the title row and gets one tab per cell; value rows get two per cell. The
    // empty cell in the second row still gets its pair, which is why that expected line has four
    // tabs in a row.
    in.table = {{"Позиция мм", "Датчик1", "Датчик2", "Датчик3", "Датчик4"},
                {"00000", "9.98", "10.01", "", "Н/Д"},
                {"00002", "9.90", "9.95", "10.00", "9.97"}};
    EXPECT_EQ(ComposePreviewLines(in), Join(Head, {
                                                      "Позиция мм\tДатчик1\tДатчик2\tДатчик3\tДатчик4\t",
                                                      "00000\t\t9.98\t\t10.01\t\t\t\tН/Д\t\t",
                                                      "00002\t\t9.90\t\t9.95\t\t10.00\t\t9.97\t\t",
                                                      " Заключение:Годен",
                                                      "без замечаний",
                                                      "Проконтролировано: 1250мм.",
                                                      "  Дефектоскопист: Кузнецов",
                                                  }));
}

TEST(PreviewText, ThresholdTableThatFoundNoneHasNoLineOfItsOwn)
{
    using namespace Dorvres;
    PreviewInput in = Input(true);
    // Five empty rows, with the words of the none-found table in columns 1 to 4 of the fifth row.
    in.table.assign(5, PreviewTableRow{});
    in.table[4] = {"", _thick, _under, _lev, _no};
    const std::vector<std::string> lines = ComposePreviewLines(in);
    // Head, then five table lines (title row and four value rows), then four tail lines: two
    // conclusion lines, the length and the inspector.
    ASSERT_EQ(lines.size(), Head.size() + 5 + 4);
    EXPECT_EQ(lines[6], "\t\t\t\t\t");
    for (size_t i = 7; i < 10; ++i)
        EXPECT_EQ(lines[i], std::string(10, '\t'));
    EXPECT_EQ(lines[10], "\t\tТОЛЩИНЫ\t\t НИЖЕ  \t\t ПОРОГА\t\t  НЕТ  \t\t");
    EXPECT_EQ(lines[11], " Заключение:Годен");
    // The none-found table gets no extra line of its own, so the _undertol text appears nowhere.
    for (const std::string& l : lines)
        EXPECT_EQ(l.find(_undertol), std::string::npos);
}

TEST(PreviewText, EmptyConclusionAndInspector)
{
    // Each case replaces only the conclusion and the inspector and checks only the last lines, so
    // the body above them need not be written out.
    struct Case {
        bool thick;
        std::vector<std::string> conclusion;
        std::string inspector;
        std::vector<std::string> tail;
    } cases[] = {
        {false, {}, "", {" Заключение:", "Проконтролировано: 1250мм.", "  Дефектоскопист: "}},
        {true, {}, "Иванов", {" Заключение:", "Проконтролировано: 1250мм.", "  Дефектоскопист: Иванов"}},
        // Empty memo lines in between are lines of their own.
        {false, {"", "", "итог"}, "", {" Заключение:", "", "итог", "Проконтролировано: 1250мм.", "  Дефектоскопист: "}},
    };
    for (const Case& c : cases) {
        PreviewInput in = Input(c.thick);
        in.conclusion = c.conclusion;
        in.inspector = c.inspector;
        const std::vector<std::string> lines = ComposePreviewLines(in);
        ASSERT_GE(lines.size(), c.tail.size());
        // The ASSERT_GE above keeps lines.end() minus the tail size inside the vector. An empty
        // conclusion still gives the bare caption line, and an empty inspector leaves its caption
        // with the trailing space.
        EXPECT_EQ(std::vector<std::string>(lines.end() - long(c.tail.size()), lines.end()), c.tail) << c.thick;
    }
    // A thickness file with no table rows still has its header line.
    PreviewInput in = Input(true);
    // Index 6 is the first line after the six header lines.
    EXPECT_EQ(ComposePreviewLines(in)[6], "\t\t\t\t\t");
}

TEST(PreviewText, SavedBytesAreCp1251WithCrLf)
{
    // Four lines give four CR LF pairs, and the empty line becomes a bare CR LF. The tab and the
    // ASCII text pass through unchanged, and each Cyrillic character becomes a single byte.
    const std::string bytes = PreviewFileBytes({"   Файл: a.dau", "a\tб", "", "Ъ№"});
    const std::string expected = "   \xD4\xE0\xE9\xEB: a.dau\r\na\t\xE1\r\n\r\n\xDA\xB9\r\n";
    EXPECT_EQ(bytes, expected);
    // No lines give no bytes, not even a line ending.
    EXPECT_EQ(PreviewFileBytes({}), "");
}

}   // namespace
