/*
 * Shows a TGridCells in a read-only QTableView through a table model that copies nothing and
 * converts each text only when the view asks for it. Grid row 0 feeds the horizontal header, and
 * grid rows 1, 2, ... become view rows 0, 1, .... ShowCells and ChangeCells swap or refill the
 * cells inside a model reset. The two colours reach the header through a style sheet and the body
 * through the palette.
 */
#include "platform/qt/stringgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>

#include "platform/qt/syscolors.h"

// Holds a pointer to cells it does not own and reads counts and texts from them on each request.
class TStringGridModel : public QAbstractTableModel {
public:
    explicit TStringGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    // The change runs between beginResetModel and endResetModel, so the view drops what it holds
    // before the cells change and reads them again after. Without a change, only the pointer is
    // swapped.
    void Show(const TGridCells* cells, const std::function<void()>& change = nullptr)
    {
        beginResetModel();
        if (change)
            change();
        cells_ = cells;
        endResetModel();
    }
    const TGridCells* Cells() const { return cells_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // The header takes one grid row: 5 grid rows give 4 view rows, and a grid with no rows
        // gives 0, not -1.
        return parent.isValid() || !cells_ ? 0 : std::max(0, cells_->RowCount() - 1);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() || !cells_ ? 0 : std::max(0, cells_->ColCount());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !cells_ || !index.isValid())
            return QVariant();
        // View row r reads grid row r + 1.
        return QString::fromStdString(cells_->Cell(index.row() + 1, index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !cells_)
            return QVariant();
        return QString::fromStdString(cells_->Cell(0, section));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells can be selected but never edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const TGridCells* cells_ = nullptr;
};

TStringGrid::TStringGrid(int rows, int columns, QWidget* parent)
    : QTableView(parent), model_(new TStringGridModel(this)), blank_(std::make_unique<TGridTexts>(rows + 1, columns))
{
    setModel(model_);
    model_->Show(blank_.get());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A string grid clips a long text at its cell's edge; it never shortens it with "...".
    setTextElideMode(Qt::ElideNone);
    horizontalHeader()->setTextElideMode(Qt::ElideNone);
    UpdateColors();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::ShowCells(const TGridCells* cells)
{
    model_->Show(cells);
}

void TStringGrid::ChangeCells(const TGridCells* cells, const std::function<void()>& change)
{
    model_->Show(cells, change);
}

const TGridCells* TStringGrid::Cells() const { return model_->Cells(); }

int TStringGrid::rowCount() const { return model_->rowCount(); }

int TStringGrid::columnCount() const { return model_->columnCount(); }

QString TStringGrid::Text(int row, int column) const
{
    const TGridCells* cells = model_->Cells();
    // A negative row gives an empty text.
    return cells && row >= 0 ? QString::fromStdString(cells->Cell(row + 1, column)) : QString();
}

QString TStringGrid::HeaderText(int column) const
{
    const TGridCells* cells = model_->Cells();
    return cells ? QString::fromStdString(cells->Cell(0, column)) : QString();
}

namespace {
// Black text on a light colour, white on a dark one.
QColor TextOn(const QColor& background)
{
    // Lightness runs from 0 to 255: 95 gives white text, 96 gives black.
    return background.lightness() < 96 ? QColor(Qt::white) : QColor(Qt::black);
}
}   // namespace

void TStringGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    UpdateColors();
}

void TStringGrid::SetColor(TColor color)
{
    color_ = color;
    UpdateColors();
}

// The header row's cells in the fixed colour; the rest of the grid, the
// header strip beyond the last column too, in the grid's colour.
void TStringGrid::UpdateColors()
{
    const QColor fixed = ToQColor(fixedColor_), body = ToQColor(color_);
    // The QHeaderView background fills the strip beyond the last section with the body colour,
    // while the sections themselves take the fixed colour.
    horizontalHeader()->setStyleSheet(
        QString("QHeaderView { background-color: %1; } "
                "QHeaderView::section { background-color: %2; color: %3; border: none; }")
            .arg(body.name(), fixed.name(), TextOn(fixed).name()));
    QPalette p = palette();
    p.setColor(QPalette::Base, body);
    p.setColor(QPalette::Text, TextOn(body));
    setPalette(p);
}
