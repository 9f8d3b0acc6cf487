// A string grid on a model: the cells come from a TGridCells and their texts
// are made only for the rows on screen, so the cost of a table follows the
// rows shown, not the rows it holds. Grid row 0 is the fixed header row (the
// horizontal header); the rows below it are the view's rows 0, 1, ...
#pragma once

#include <QTableView>
#include <functional>
#include <memory>
#include <string>

#include "platform/base/color.h"
#include "platform/base/gridcells.h"

class TStringGridModel;

class TStringGrid : public QTableView {
public:
    // Blank cells: `rows` rows below the header row, `columns` columns.
    TStringGrid(int rows, int columns, QWidget* parent = nullptr);
    ~TStringGrid() override;

    // Shows these cells (not owned: they stay alive while shown); null shows
    // an empty grid.
    void ShowCells(const TGridCells* cells);
    // Shows these cells after `change` has filled them, which may be the
    // cells on show: the view learns before they change and after.
    void ChangeCells(const TGridCells* cells, const std::function<void()>& change);
    const TGridCells* Cells() const;

    int rowCount() const;      // rows below the header row
    int columnCount() const;
    QString Text(int row, int column) const;   // a row below the header row
    QString HeaderText(int column) const;

    // The header row's colour and the colour of the other cells.
    void SetFixedColor(TColor color);
    TColor FixedColor() const { return fixedColor_; }
    void SetColor(TColor color);
    TColor Color() const { return color_; }

private:
    void UpdateColors();

    TStringGridModel* model_;
    std::unique_ptr<TGridTexts> blank_;
    TColor fixedColor_ = clBtnFace;
    TColor color_ = clWhite;
};
