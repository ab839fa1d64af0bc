#pragma once
// The grid cell model: a table of cells addressed as (column, row) from 0, with the first
// FixedCols columns and FixedRows rows as headers, as the grids of the pages are specified. A
// cell holds a text or a check box or a radio button (drawn without caption), and may carry a
// background and text colour, bold text, an alignment, a hint (the tooltip) and an anchor (a link
// target: the text is drawn as a link and a click reports the anchor). No widgets: pages fill and
// read the model, and tests read it without a view; TGridView shows it.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <functional>
#include <vector>

enum class TCellKind { Text, Check, Radio };

struct TGridCell {
  QString Text;
  TCellKind Kind = TCellKind::Text;
  bool Checked = false;  // check box ticked or radio button on
  QColor Background;     // invalid: the colour callback's, else the view's
  QColor Foreground;
  bool Bold = false;
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QString Hint;
  QString Anchor;
};

class TGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TGridModel(QObject* aParent = nullptr);

  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  // Keeps the cells that stay inside the new size.
  void SetSize(int aColCount, int aRowCount);
  int FixedCols() const { return FFixedCols; }
  int FixedRows() const { return FFixedRows; }
  void SetFixed(int aFixedCols, int aFixedRows);
  bool IsFixed(int aCol, int aRow) const { return aCol < FFixedCols || aRow < FFixedRows; }
  // Empties every cell (the size stays).
  void ClearCells();

  // Raises std::out_of_range outside the grid.
  const TGridCell& Cell(int aCol, int aRow) const;
  void SetCell(int aCol, int aRow, const TGridCell& aCell);
  QString Text(int aCol, int aRow) const { return Cell(aCol, aRow).Text; }
  void SetText(int aCol, int aRow, const QString& aText);
  // A number right-aligned with aDecimals decimals ('.' as separator).
  void SetNumber(int aCol, int aRow, double aValue, int aDecimals);
  void AddCheckBox(int aCol, int aRow, bool aChecked);
  void AddRadioButton(int aCol, int aRow, bool aOn = false);
  bool IsChecked(int aCol, int aRow) const { return Cell(aCol, aRow).Checked; }
  void SetChecked(int aCol, int aRow, bool aChecked);
  // Turns every radio button off.
  void ClearRadioButtons();
  void SetColors(int aCol, int aRow, const QColor& aBackground, const QColor& aForeground = {});
  void SetBold(int aCol, int aRow, bool aBold);
  void SetAlignment(int aCol, int aRow, Qt::Alignment aAlignment);
  void SetHint(int aCol, int aRow, const QString& aHint);
  void SetAnchor(int aCol, int aRow, const QString& aAnchor);

  // Asked for the background of every cell without a colour of its own (a page's cell-colour
  // rule); an invalid answer leaves the view's colour.
  using TCellColorRule = std::function<QColor(int aCol, int aRow)>;
  void SetCellColorRule(TCellColorRule aRule);
  // The background a view shows for a cell: its own, else the rule's, else invalid.
  QColor BackgroundOf(int aCol, int aRow) const;
  // Repaints every cell (after the state behind the colour rule changed).
  void Repaint();

  // The comma-separated text of the grid, one line per row (fields with a comma, a quote or a
  // line break in double quotes).
  QString ToCsv() const;

  // QAbstractTableModel: the display, tooltip, alignment, font, colour and check-state roles.
  int rowCount(const QModelIndex& aParent = {}) const override;
  int columnCount(const QModelIndex& aParent = {}) const override;
  QVariant data(const QModelIndex& aIndex, int aRole) const override;
  Qt::ItemFlags flags(const QModelIndex& aIndex) const override;

 signals:
  // The analyst clicked a cell's check box or radio button (the view reports it; the model has
  // already taken the new state for check boxes, radio buttons are left to the page).
  void CheckBoxClicked(int aCol, int aRow, bool aChecked);
  void RadioClicked(int aCol, int aRow);
  void AnchorClicked(int aCol, int aRow, const QString& aAnchor);

 private:
  TGridCell& At(int aCol, int aRow);
  void Changed(int aCol, int aRow);
  int FColCount = 0;
  int FRowCount = 0;
  int FFixedCols = 1;
  int FFixedRows = 1;
  std::vector<TGridCell> FCells;  // row by row
  TCellColorRule FColorRule;
};
