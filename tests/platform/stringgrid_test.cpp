// The string grid on a model: texts only for the rows on screen, the grid's
// operations as the forms use them, and its two colours on screen.
#include <QHeaderView>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/qt/stringgrid.h"
#include "platform/qt/syscolors.h"

namespace {

// Row r, column c reads "r:c"; counts every text asked for.
class CountingCells : public TGridCells {
public:
    explicit CountingCells(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    int ColCount() const override { return 7; }
    std::string Cell(int row, int column) const override
    {
        ++asked;
        return std::to_string(row) + ":" + std::to_string(column);
    }
    mutable long asked = 0;

private:
    int rows_;
};

TEST(StringGrid, TextsAreMadeForTheRowsOnScreenOnly)
{
    TStringGrid grid(100, 7);
    grid.resize(600, 400);
    grid.horizontalHeader()->setDefaultSectionSize(85);
    grid.verticalHeader()->setDefaultSectionSize(22);
    grid.verticalHeader()->hide();
    CountingCells cells(32768 + 1);
    grid.ShowCells(&cells);
    EXPECT_EQ(grid.rowCount(), 32768);
    EXPECT_EQ(grid.columnCount(), 7);
    const QImage shown = grid.grab().toImage();
    EXPECT_FALSE(shown.isNull());
    // About 18 rows of 7 cells fit: far from the 229 000 cells of the table.
    EXPECT_GT(cells.asked, 0);
    EXPECT_LT(cells.asked, 7 * 100);

    grid.scrollToBottom();
    cells.asked = 0;
    grid.grab();
    EXPECT_LT(cells.asked, 7 * 100);
    // The grid's own operations read the cells they name.
    EXPECT_EQ(grid.Text(0, 0), "1:0");
    EXPECT_EQ(grid.Text(32767, 6), "32768:6");
    EXPECT_EQ(grid.HeaderText(3), "0:3");
    EXPECT_EQ(grid.Cells(), &cells);
}

// Cells refilled in place: the view sees the old rows until the change
// runs, and the new ones once it has run.
TEST(StringGrid, ChangedCellsAreChangedInsideTheReset)
{
    TStringGrid grid(100, 7);
    TGridTexts cells(3, 7);
    grid.ShowCells(&cells);
    QAbstractItemModel* model = grid.model();
    std::vector<std::string> seen;
    QObject watching;
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, &watching,
                     [&] { seen.push_back("before " + std::to_string(model->rowCount())); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &watching,
                     [&] { seen.push_back("after " + std::to_string(model->rowCount())); });
    grid.ChangeCells(&cells, [&] {
        seen.push_back("change");
        cells = TGridTexts(6, 7);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"before 2", "change", "after 5"}));
    EXPECT_EQ(grid.rowCount(), 5);
}

TEST(StringGrid, BlankAtFirstAndEmptyWithoutCells)
{
    TStringGrid grid(100, 7);
    EXPECT_EQ(grid.rowCount(), 100);
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(grid.Text(5, 5), "");
    grid.ShowCells(nullptr);
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_EQ(grid.Text(0, 0), "");
    EXPECT_EQ(grid.HeaderText(0), "");
    const TGridTexts texts({{"a", "b"}, {"c"}});
    grid.ShowCells(&texts);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.HeaderText(1), "b");
    EXPECT_EQ(grid.Text(0, 0), "c");
    EXPECT_EQ(grid.Text(0, 1), "");   // past the end of its row
    EXPECT_EQ(grid.Text(1, 0), "");   // past the last row
    grid.ShowCells(nullptr);
}

TEST(StringGrid, HeaderRowAndCellsInTheirColours)
{
    struct Case {
        const char* what;
        TColor fixed, color;
    } cases[] = {
        {"table with rows", clInfoBk, clInactiveCaptionText},
        {"the none table: header like the grid", clInactiveCaptionText, clInactiveCaptionText},
    };
    for (const Case& c : cases) {
        TStringGrid grid(100, 7);
        grid.resize(900, 300);
        grid.horizontalHeader()->setDefaultSectionSize(85);
        grid.setShowGrid(false);
        grid.verticalHeader()->hide();
        const TGridTexts texts({{"", "", "", "", "", "", ""}, {}, {}, {}, {"", "", "", "", "", "", ""}}, 7);
        grid.ShowCells(&texts);
        grid.SetFixedColor(c.fixed);
        grid.SetColor(c.color);
        EXPECT_EQ(grid.FixedColor(), c.fixed) << c.what;
        EXPECT_EQ(grid.Color(), c.color) << c.what;
        const QImage shown = grid.grab().toImage();
        const QRect header = grid.horizontalHeader()->geometry();
        const QRect body = grid.viewport()->geometry();
        EXPECT_EQ(shown.pixelColor(header.left() + 40, header.center().y()), ToQColor(c.fixed)) << c.what;
        EXPECT_EQ(shown.pixelColor(body.left() + 40, body.top() + 30), ToQColor(c.color)) << c.what;
        // Beyond the last column the header strip is the grid's.
        EXPECT_EQ(shown.pixelColor(header.right() - 5, header.center().y()), ToQColor(c.color)) << c.what;
        grid.ShowCells(nullptr);
    }
}

}   // namespace
