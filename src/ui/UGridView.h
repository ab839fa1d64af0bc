#pragma once
// The view of a TGridModel: a QTableView without its own headers whose fixed cells are drawn as
// headers (or by the page's own drawing), check boxes and radio buttons centred in their cells
// (radio buttons without caption), anchors as links. A click on a check box ticks it and reports
// it, a click on a radio button or Space/Enter on a current radio cell reports it (the page turns
// the buttons on and off), a click on an anchor reports the anchor. The fixed rows and columns
// stay in place while the cells scroll: panes over the viewport show them, drawn and clicked as
// the grid's own cells.

#include <QTableView>
#include <functional>

#include "ui/UGridModel.h"

class TGridView : public QTableView {
  Q_OBJECT
 public:
  ~TGridView() override;
  explicit TGridView(QWidget* aParent = nullptr);
  // The model is borrowed (usually a child of the page).
  void SetGridModel(TGridModel* aModel);
  TGridModel* GridModel() const { return FModel; }

  // Draws a fixed cell instead of the default header look; answers false to leave it to the
  // default.
  using TDrawCell = std::function<bool(QPainter& aPainter, const QRect& aRect, int aCol, int aRow)>;
  void SetDrawCell(TDrawCell aDraw) { FDrawCell = std::move(aDraw); }
  const TDrawCell& DrawCell() const { return FDrawCell; }

  void SetColWidth(int aCol, int aWidth) { setColumnWidth(aCol, aWidth); }
  void SetRowHeight(int aRow, int aHeight) { setRowHeight(aRow, aHeight); }
  void SetDefaultSizes(int aColWidth, int aRowHeight);
  // The size that shows every cell without scrolling.
  QSize FullSize() const;
  // Where the text of the fixed cell at aCol, aRow (drawn in aCellRect) goes: a cell spanning
  // several rows or columns centres its text in its visible part, so that a header wider than
  // the view stays readable; any other cell uses its whole rectangle.
  QRect HeaderTextRect(const QRect& aCellRect, int aCol, int aRow) const;
  // The rectangle of a cell in the viewport.
  QRect CellRect(int aCol, int aRow) const { return visualRect(model()->index(aRow, aCol)); }
  // Sizes every column from aFirstCol to its cells: the widest data cell, and of a header cell
  // (not spanned) its longest word, the header text wrapping at blanks; the fixed rows then grow
  // where a wrapped header needs more height. Columns stay at least aMinWidth wide.
  void FitColumnsToCells(int aFirstCol = 0, int aMinWidth = 0);
  // The height of the fixed rows and the width of the fixed columns, which stay in place.
  int FixedHeight() const;
  int FixedWidth() const;
  // A cell shown: as QTableView, then clear of the fixed rows and columns.
  void scrollTo(const QModelIndex& aIndex, ScrollHint aHint = EnsureVisible) override;

 protected:
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void updateGeometries() override;

 private:
  void CellActivated(int aCol, int aRow, bool aByKey);
  // Places the panes of the fixed cells and gives them the grid's sizes, spans and scrolling.
  void UpdateFixedPanes();
  TGridModel* FModel = nullptr;
  TDrawCell FDrawCell;
  // The fixed rows (scrolling sideways), the fixed columns (scrolling up and down) and their
  // corner.
  QTableView* FTopPane = nullptr;
  QTableView* FLeftPane = nullptr;
  QTableView* FCornerPane = nullptr;
  bool FUpdatingPanes = false;
};
