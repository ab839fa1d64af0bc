/*
 * Holds a grid of cells in one vector, row by row, and serves it to Qt views through the table
 * model interface. Callers address cells as (column, row), while Qt's indexes take the row first;
 * the two orders meet in Changed and data. Access to a single cell passes the range check in Cell,
 * and a setter changes the cell before Changed announces it. SetSize and ClearCells announce a
 * model reset instead.
 */
#include "ui/UGridModel.h"

#include <QFont>
#include <stdexcept>

TGridModel::TGridModel(QObject* aParent) : QAbstractTableModel(aParent) {}

void TGridModel::SetSize(int aColCount, int aRowCount) {
  beginResetModel();
  // A cell's place depends on the column count, so the cells are copied one by one: going from 3
  // to 5 columns moves column 1, row 2 from place 7 to place 11. The cast makes the product size_t
  // before it can overflow an int.
  std::vector<TGridCell> cells(static_cast<size_t>(aColCount) * aRowCount);
  for (int r = 0; r < std::min(aRowCount, FRowCount); ++r)
    for (int c = 0; c < std::min(aColCount, FColCount); ++c)
      cells[static_cast<size_t>(r) * aColCount + c] = FCells[static_cast<size_t>(r) * FColCount + c];
  FCells.swap(cells);
  FColCount = aColCount;
  FRowCount = aRowCount;
  endResetModel();
}

// The counts are not limited to the grid's size here; TGridView does that when it measures the
// fixed area.
void TGridModel::SetFixed(int aFixedCols, int aFixedRows) {
  FFixedCols = aFixedCols;
  FFixedRows = aFixedRows;
  Repaint();
}

void TGridModel::ClearCells() {
  beginResetModel();
  for (TGridCell& cell : FCells) cell = TGridCell{};
  endResetModel();
}

const TGridCell& TGridModel::Cell(int aCol, int aRow) const {
  if (aCol < 0 || aRow < 0 || aCol >= FColCount || aRow >= FRowCount)
    throw std::out_of_range("Grid cell " + std::to_string(aCol) + "," + std::to_string(aRow) + " out of range");
  return FCells[static_cast<size_t>(aRow) * FColCount + aCol];
}

// The cast is allowed because this method is not const and the cell lies in the model's own
// vector. It lets writes share Cell's range check.
TGridCell& TGridModel::At(int aCol, int aRow) { return const_cast<TGridCell&>(Cell(aCol, aRow)); }

void TGridModel::Changed(int aCol, int aRow) {
  // index takes the row first. The signal names no roles, which tells views that the whole cell
  // may have changed.
  const QModelIndex i = index(aRow, aCol);
  emit dataChanged(i, i);
}

void TGridModel::SetCell(int aCol, int aRow, const TGridCell& aCell) {
  At(aCol, aRow) = aCell;
  Changed(aCol, aRow);
}

void TGridModel::SetText(int aCol, int aRow, const QString& aText) {
  At(aCol, aRow).Text = aText;
  Changed(aCol, aRow);
}

void TGridModel::SetNumber(int aCol, int aRow, double aValue, int aDecimals) {
  TGridCell& cell = At(aCol, aRow);
  // With 2 decimals 3.14159 becomes "3.14". The right alignment stays when SetText later replaces
  // the number.
  cell.Text = QString::number(aValue, 'f', aDecimals);
  cell.Alignment = Qt::AlignRight | Qt::AlignVCenter;
  Changed(aCol, aRow);
}

void TGridModel::AddCheckBox(int aCol, int aRow, bool aChecked) {
  TGridCell& cell = At(aCol, aRow);
  // The text is kept but not drawn by TGridView. SetText does not turn the cell back into a text
  // cell; SetCell and ClearCells can.
  cell.Kind = TCellKind::Check;
  cell.Checked = aChecked;
  Changed(aCol, aRow);
}

void TGridModel::AddRadioButton(int aCol, int aRow, bool aOn) {
  TGridCell& cell = At(aCol, aRow);
  cell.Kind = TCellKind::Radio;
  cell.Checked = aOn;
  Changed(aCol, aRow);
}

// Sends no CheckBoxClicked, so a state set by the program is not mistaken for a click.
void TGridModel::SetChecked(int aCol, int aRow, bool aChecked) {
  At(aCol, aRow).Checked = aChecked;
  Changed(aCol, aRow);
}

// Treats the radio buttons of the whole grid as one group and announces just those that were on.
void TGridModel::ClearRadioButtons() {
  for (int r = 0; r < FRowCount; ++r)
    for (int c = 0; c < FColCount; ++c)
      if (At(c, r).Kind == TCellKind::Radio && At(c, r).Checked) SetChecked(c, r, false);
}

void TGridModel::SetColors(int aCol, int aRow, const QColor& aBackground, const QColor& aForeground) {
  TGridCell& cell = At(aCol, aRow);
  cell.Background = aBackground;
  cell.Foreground = aForeground;
  Changed(aCol, aRow);
}

void TGridModel::SetBold(int aCol, int aRow, bool aBold) {
  At(aCol, aRow).Bold = aBold;
  Changed(aCol, aRow);
}

void TGridModel::SetAlignment(int aCol, int aRow, Qt::Alignment aAlignment) {
  At(aCol, aRow).Alignment = aAlignment;
  Changed(aCol, aRow);
}

void TGridModel::SetHint(int aCol, int aRow, const QString& aHint) {
  At(aCol, aRow).Hint = aHint;
  Changed(aCol, aRow);
}

void TGridModel::SetAnchor(int aCol, int aRow, const QString& aAnchor) {
  At(aCol, aRow).Anchor = aAnchor;
  Changed(aCol, aRow);
}

void TGridModel::SetCellColorRule(TCellColorRule aRule) {
  FColorRule = std::move(aRule);
  Repaint();
}

QColor TGridModel::BackgroundOf(int aCol, int aRow) const {
  const TGridCell& cell = Cell(aCol, aRow);
  if (cell.Background.isValid()) return cell.Background;
  if (FColorRule) return FColorRule(aCol, aRow);
  return {};
}

void TGridModel::Repaint() {
  // An empty grid has no valid index to announce.
  if (FRowCount > 0 && FColCount > 0) emit dataChanged(index(0, 0), index(FRowCount - 1, FColCount - 1));
}

namespace {
// Inner quotes are doubled before the outer ones are added: a "b", c becomes "a ""b"", c".
QString CsvField(const QString& aText) {
  if (!aText.contains(',') && !aText.contains('"') && !aText.contains('\n')) return aText;
  QString quoted = aText;
  quoted.replace("\"", "\"\"");
  return '"' + quoted + '"';
}
}  // namespace

// Writes the cells' texts, fixed rows and columns included; the state of check boxes and radio
// buttons does not appear. The last line ends with a line break too.
QString TGridModel::ToCsv() const {
  QString csv;
  for (int r = 0; r < FRowCount; ++r) {
    QStringList fields;
    for (int c = 0; c < FColCount; ++c) fields << CsvField(Cell(c, r).Text);
    csv += fields.join(',') + "\r\n";
  }
  return csv;
}

// Qt asks this for cells as parents as well; a table's cells have no children, hence 0.
int TGridModel::rowCount(const QModelIndex& aParent) const { return aParent.isValid() ? 0 : FRowCount; }

int TGridModel::columnCount(const QModelIndex& aParent) const { return aParent.isValid() ? 0 : FColCount; }

QVariant TGridModel::data(const QModelIndex& aIndex, int aRole) const {
  if (!aIndex.isValid()) return {};
  const int c = aIndex.column(), r = aIndex.row();
  const TGridCell& cell = Cell(c, r);
  switch (aRole) {
    case Qt::DisplayRole: return cell.Text;
    case Qt::ToolTipRole: return cell.Hint.isEmpty() ? QVariant() : QVariant(cell.Hint);
    case Qt::TextAlignmentRole: return QVariant(cell.Alignment);
    case Qt::BackgroundRole: {
      const QColor color = BackgroundOf(c, r);
      return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::ForegroundRole: return cell.Foreground.isValid() ? QVariant(cell.Foreground) : QVariant();
    case Qt::FontRole:
      if (cell.Bold) {
        QFont f;
        f.setBold(true);
        return f;
      }
      return {};
    case Qt::CheckStateRole:
      // A text cell must answer an invalid value here: a valid state would make Qt's standard
      // delegate draw a check box.
      if (cell.Kind == TCellKind::Text) return {};
      return cell.Checked ? Qt::Checked : Qt::Unchecked;
    default: return {};
  }
}

Qt::ItemFlags TGridModel::flags(const QModelIndex& aIndex) const {
  if (!aIndex.isValid()) return Qt::NoItemFlags;
  // Cells are not marked as user-checkable, because TGridView::CellActivated changes the state
  // itself.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
