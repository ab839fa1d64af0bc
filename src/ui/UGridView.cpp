/*
 * Shows a TGridModel as a table whose first rows and columns stay in place while the rest scrolls.
 * The grid scrolls all its cells; up to three TFixedPane views lie over its viewport and repeat
 * the top rows, the left columns and their crossing. UpdateFixedPanes copies sizes, spans and
 * scroll positions to them on a geometry update, and scrollContentsBy keeps them in step while
 * scrolling. One TGridDelegate draws for the grid and the panes. Mouse releases and keys meet in
 * CellActivated, which ticks check boxes in the model and sends the model's click signals. The
 * model has to come through SetGridModel, because drawing and measuring read FModel.
 */
#include "ui/UGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "ui/UGuardedSlot.h"

namespace {

// Draws cells in three ways: fixed cells as headers, check boxes and radio buttons as the style's
// indicators, the rest as text. It reads the grid's model, not the index's, so it serves the panes
// as well, which show the same model.
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TGridView* aView) : QStyledItemDelegate(aView), FView(aView) {}

  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    const TGridModel* model = FView->GridModel();
    const int c = aIndex.column(), r = aIndex.row();
    const TGridCell& cell = model->Cell(c, r);
    // Each way out of this method needs its restore, or the pen and font would leak into the next
    // cell.
    aPainter->save();
    if (model->IsFixed(c, r)) {
      // The grid's DrawCell function, when set, gets fixed cells first; PaintHeader draws those it
      // answers with false.
      if (!(FView->DrawCell() && FView->DrawCell()(*aPainter, aOption.rect, c, r)))
        PaintHeader(*aPainter, aOption, cell, FView->HeaderTextRect(aOption.rect, c, r));
      aPainter->restore();
      return;
    }
    const QColor background = model->BackgroundOf(c, r);
    aPainter->fillRect(aOption.rect, background.isValid() ? background : aOption.palette.base().color());
    if (aOption.state & QStyle::State_HasFocus) {
      aPainter->setPen(QPen(aOption.palette.highlight().color(), 1, Qt::DotLine));
      // drawRect with a one-pixel pen reaches one pixel beyond the rectangle's size, hence the -1
      // to stay inside the cell.
      aPainter->drawRect(aOption.rect.adjusted(0, 0, -1, -1));
    }
    if (cell.Kind != TCellKind::Text) {
      PaintIndicator(*aPainter, aOption, cell);
    } else {
      QFont font = aOption.font;
      font.setBold(cell.Bold);
      QColor pen = cell.Foreground.isValid() ? cell.Foreground : aOption.palette.text().color();
      // A link takes the palette's link colour, even when the cell has a text colour of its own.
      if (!cell.Anchor.isEmpty()) {
        font.setUnderline(true);
        pen = aOption.palette.link().color();
      }
      aPainter->setFont(font);
      aPainter->setPen(pen);
      aPainter->drawText(aOption.rect.adjusted(3, 0, -3, 0), int(cell.Alignment), cell.Text);
    }
    aPainter->restore();
  }

 private:
  static void PaintHeader(QPainter& aPainter, const QStyleOptionViewItem& aOption, const TGridCell& aCell,
                          const QRect& aTextRect) {
    aPainter.fillRect(aOption.rect, aCell.Background.isValid() ? aCell.Background : aOption.palette.button().color());
    aPainter.setPen(aOption.palette.mid().color());
    aPainter.drawRect(aOption.rect.adjusted(0, 0, -1, -1));
    aPainter.setPen(aOption.palette.buttonText().color());
    // A header wider than its column wraps at its blanks.
    aPainter.drawText(aTextRect.adjusted(3, 0, -3, 0), int(aCell.Alignment) | Qt::TextWordWrap, aCell.Text);
  }

  void PaintIndicator(QPainter& aPainter, const QStyleOptionViewItem& aOption, const TGridCell& aCell) const {
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled | (aCell.Checked ? QStyle::State_On : QStyle::State_Off);
    if (!FView->isEnabled()) button.state &= ~QStyle::State_Enabled;
    const bool radio = aCell.Kind == TCellKind::Radio;
    QStyle* style = FView->style();
    // The style gives the indicator's size for this kind of button; moveCenter below then puts it
    // in the middle of the cell.
    const QRect indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &button, FView);
    button.rect = QRect(aOption.rect.center() - indicator.center() + indicator.topLeft() - QPoint(0, 0),
                        indicator.size());
    button.rect.moveCenter(aOption.rect.center());
    style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &button, &aPainter,
                         FView);
  }

  // Also the delegate's parent, so the grid outlives it and deletes it.
  TGridView* FView;
};

}  // namespace

// A pane over the grid's viewport that shows its fixed cells in place: the grid's model, drawing,
// sizes and spans (fixed cells take no input; the wheel scrolls the grid).
class TFixedPane : public QTableView {
 public:
  explicit TFixedPane(TGridView* aGrid) : QTableView(aGrid), FGrid(aGrid) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    // Low minimums let the pane copy narrow rows and columns of the grid; a larger minimum would
    // shift its cells against those below.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    setModel(aGrid->model());
    // Shared with the grid, which keeps ownership; setItemDelegate does not take it.
    setItemDelegate(aGrid->itemDelegate());
  }

 protected:
  // The wheel scrolls the grid.
  void wheelEvent(QWheelEvent* aEvent) override { QApplication::sendEvent(FGrid->viewport(), aEvent); }

 private:
  TGridView* FGrid;
};

TGridView::TGridView(QWidget* aParent) : QTableView(aParent) {
  // The headers the user sees are fixed cells of the model. Qt's header views are hidden but still
  // hold the row and column sizes.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setItemDelegate(new TGridDelegate(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setMouseTracking(true);
}

TGridView::~TGridView() = default;

// Adds the visible fixed rows: heights of 20 and 24 give 44. FModel is tested in the loop
// condition, before it is used, so a grid without a model gives 0.
int TGridView::FixedHeight() const {
  int h = 0;
  for (int r = 0; FModel && r < std::min(FModel->FixedRows(), FModel->RowCount()); ++r)
    if (!isRowHidden(r)) h += rowHeight(r);
  return h;
}

int TGridView::FixedWidth() const {
  int w = 0;
  // More fixed columns than the grid has count only as far as the grid goes.
  for (int c = 0; FModel && c < std::min(FModel->FixedCols(), FModel->ColCount()); ++c)
    if (!isColumnHidden(c)) w += columnWidth(c);
  return w;
}

void TGridView::updateGeometries() {
  // Qt's own step comes first, because the panes copy the viewport's place and the scroll bar
  // values it settles.
  QTableView::updateGeometries();
  UpdateFixedPanes();
}

void TGridView::UpdateFixedPanes() {
  // The flag stops a nested call while the panes are being placed. It is cleared on the last line,
  // so a return added in between would leave the panes frozen.
  if (FUpdatingPanes || !FModel) return;
  FUpdatingPanes = true;
  const int fixedRows = std::min(FModel->FixedRows(), FModel->RowCount());
  const int fixedCols = std::min(FModel->FixedCols(), FModel->ColCount());
  // In the grid's coordinates, not the viewport's own, because the panes are children of the grid.
  const QRect port = viewport()->geometry();
  // aRows x aCols: the cells whose sizes and spans the pane needs.
  const auto place = [&](QTableView*& aPane, bool aWanted, const QRect& aRect, int aRows, int aCols) {
    if (!aWanted) {
      // A pane that is no longer wanted is hidden and kept for later use.
      if (aPane) aPane->hide();
      return;
    }
    if (!aPane) aPane = new TFixedPane(this);
    // A pane made for an earlier model would otherwise go on showing it.
    if (aPane->model() != model()) aPane->setModel(model());
    aPane->setHorizontalScrollMode(horizontalScrollMode());
    aPane->setVerticalScrollMode(verticalScrollMode());
    aPane->setShowGrid(showGrid());
    aPane->setGridStyle(gridStyle());
    aPane->setWordWrap(wordWrap());
    // Values are compared before they are set, which spares the pane needless layouts. Hiding
    // comes before sizes: a hidden section reports size 0 in both views, so the size it returns to
    // is left alone.
    for (int c = 0; c < FModel->ColCount(); ++c) {
      if (aPane->isColumnHidden(c) != isColumnHidden(c)) aPane->setColumnHidden(c, isColumnHidden(c));
      if (aPane->columnWidth(c) != columnWidth(c)) aPane->setColumnWidth(c, columnWidth(c));
    }
    for (int r = 0; r < aRows; ++r) {
      if (aPane->isRowHidden(r) != isRowHidden(r)) aPane->setRowHidden(r, isRowHidden(r));
      if (aPane->rowHeight(r) != rowHeight(r)) aPane->setRowHeight(r, rowHeight(r));
    }
    // The first cell of a span is met before the cells it covers. Once its span is set, the
    // covered cells report the same span and are passed over.
    for (int r = 0; r < aRows; ++r)
      for (int c = 0; c < aCols; ++c)
        if (aPane->rowSpan(r, c) != rowSpan(r, c) || aPane->columnSpan(r, c) != columnSpan(r, c))
          aPane->setSpan(r, c, rowSpan(r, c), columnSpan(r, c));
    aPane->setGeometry(aRect.intersected(port));
    // A pane narrower than the viewport stays at the start; one as wide as the viewport follows
    // the grid. With a viewport of 400 pixels and 80 of fixed columns, the left pane stays at 0
    // and the top pane takes the grid's position. The next line does the same for the height.
    aPane->horizontalScrollBar()->setValue(aRect.width() < port.width() ? 0 : horizontalScrollBar()->value());
    aPane->verticalScrollBar()->setValue(aRect.height() < port.height() ? 0 : verticalScrollBar()->value());
    aPane->show();
    aPane->raise();
  };
  const int height = FixedHeight(), width = FixedWidth();
  // The order matters, since place raises each pane above the former ones: the corner comes last
  // and covers the crossing, where the other two would scroll their cells through.
  place(FLeftPane, fixedCols > 0, QRect(port.left(), port.top(), width, port.height()), FModel->RowCount(), fixedCols);
  place(FTopPane, fixedRows > 0, QRect(port.left(), port.top(), port.width(), height), fixedRows, FModel->ColCount());
  place(FCornerPane, fixedRows > 0 && fixedCols > 0, QRect(port.left(), port.top(), width, height), fixedRows, fixedCols);
  FUpdatingPanes = false;
}

void TGridView::scrollTo(const QModelIndex& aIndex, ScrollHint aHint) {
  // Qt brings the cell into the viewport but knows nothing of the panes over its top and left
  // edge, so the cell may still lie beneath them.
  QTableView::scrollTo(aIndex, aHint);
  if (!aIndex.isValid() || !FModel) return;
  // Back by a step (a row, a column or a pixel) until the cell is clear of the fixed cells.
  QScrollBar* bar = verticalScrollBar();
  // A fixed cell is left out, as its pane shows it at the start of the grid. With 20 pixels of
  // fixed rows and rows of 20, a cell at top 0 needs one step back to reach 20. The scroll bar's
  // minimum ends the loop when there is no room.
  while (aIndex.row() >= FModel->FixedRows() && visualRect(aIndex).top() < FixedHeight() && bar->value() > bar->minimum())
    bar->setValue(bar->value() - 1);
  bar = horizontalScrollBar();
  while (aIndex.column() >= FModel->FixedCols() && visualRect(aIndex).left() < FixedWidth() && bar->value() > bar->minimum())
    bar->setValue(bar->value() - 1);
}

// Sets column widths first and the heights of the fixed rows second, because the wrapping of
// header texts depends on the final widths. Columns before aFirstCol keep their width but still
// count for the heights.
void TGridView::FitColumnsToCells(int aFirstCol, int aMinWidth) {
  if (!FModel) return;
  QFont boldFont = font();
  boldFont.setBold(true);
  const QFontMetrics normal(font()), bold(boldFont);
  const int indicator = style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8;
  static const QRegularExpression blanks("\\s+");
  for (int c = aFirstCol; c < FModel->ColCount(); ++c) {
    int width = aMinWidth;
    for (int r = 0; r < FModel->RowCount(); ++r) {
      // A text spread over several columns must not widen one of them alone.
      if (columnSpan(r, c) > 1) continue;
      const TGridCell& cell = FModel->Cell(c, r);
      if (cell.Kind != TCellKind::Text) {
        width = std::max(width, indicator);
        continue;
      }
      const QFontMetrics& metrics = cell.Bold ? bold : normal;
      if (FModel->IsFixed(c, r)) {
        // Header texts wrap at blanks, so the longest word decides: words of 40 and 55 pixels ask
        // for 63. The added 8 covers the 3 pixels the delegate leaves free on either side. Other
        // texts do not wrap and count whole.
        for (const QString& word : cell.Text.split(blanks, Qt::SkipEmptyParts))
          width = std::max(width, metrics.horizontalAdvance(word) + 8);
      } else if (!cell.Text.isEmpty()) {
        width = std::max(width, metrics.horizontalAdvance(cell.Text) + 8);
      }
    }
    setColumnWidth(c, width);
  }
  for (int r = 0; r < std::min(FModel->FixedRows(), FModel->RowCount()); ++r) {
    // Starting from the present height means a row can grow here but never shrink.
    int height = rowHeight(r);
    for (int c = 0; c < FModel->ColCount(); ++c) {
      // Spanned cells have more room than this column and row, and a hidden column has no width to
      // wrap in.
      if (columnSpan(r, c) > 1 || rowSpan(r, c) > 1 || isColumnHidden(c)) continue;
      const TGridCell& cell = FModel->Cell(c, r);
      if (cell.Text.isEmpty()) continue;
      const QFontMetrics& metrics = cell.Bold ? bold : normal;
      // The 6 is the 3 pixels on either side that PaintHeader leaves free, so the text wraps here
      // as it does when drawn. The tall rectangle lets the height grow with the lines.
      const QRect bound =
          metrics.boundingRect(QRect(0, 0, columnWidth(c) - 6, 10000), Qt::TextWordWrap | int(cell.Alignment), cell.Text);
      height = std::max(height, bound.height() + 4);
    }
    setRowHeight(r, height);
  }
}

void TGridView::SetGridModel(TGridModel* aModel) {
  // Set before setModel, which can lead into the overrides here that read FModel.
  FModel = aModel;
  setModel(aModel);
}

void TGridView::SetDefaultSizes(int aColWidth, int aRowHeight) {
  horizontalHeader()->setMinimumSectionSize(4);
  verticalHeader()->setMinimumSectionSize(4);
  horizontalHeader()->setDefaultSectionSize(aColWidth);
  verticalHeader()->setDefaultSectionSize(aRowHeight);
}

// Keeps a spanned header's text in view: a cell from -100 to 300 in a viewport 200 wide gets its
// text between 0 and 200. A cell wholly outside the viewport keeps its own rectangle.
QRect TGridView::HeaderTextRect(const QRect& aCellRect, int aCol, int aRow) const {
  if (rowSpan(aRow, aCol) == 1 && columnSpan(aRow, aCol) == 1) return aCellRect;
  const QRect visible = aCellRect.intersected(viewport()->rect());
  return visible.isEmpty() ? aCellRect : visible;
}

void TGridView::scrollContentsBy(int aDx, int aDy) {
  QTableView::scrollContentsBy(aDx, aDy);
  // The text of a spanned header follows the visible part of its cell: paint it anew.
  if (aDx != 0) viewport()->update();
  // The top pane follows sideways and the left pane up and down; the corner follows neither.
  if (FTopPane && FTopPane->isVisible()) FTopPane->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
  if (FLeftPane && FLeftPane->isVisible()) FLeftPane->verticalScrollBar()->setValue(verticalScrollBar()->value());
  if (aDx != 0 && FTopPane) FTopPane->viewport()->update();
}

// The size at which the grid shows its cells without scrolling: the frame on both sides plus the
// columns and rows. Hidden ones add 0, and scroll bars are not counted.
QSize TGridView::FullSize() const {
  int w = 2 * frameWidth(), h = 2 * frameWidth();
  if (FModel) {
    for (int c = 0; c < FModel->ColCount(); ++c) w += columnWidth(c);
    for (int r = 0; r < FModel->RowCount(); ++r) h += rowHeight(r);
  }
  return {w, h};
}

// Fixed cells do not react. A check box gets its new state before the signal, so a listener reads
// it from the model; for a radio button only the signal is sent, and the listener decides what is
// turned on or off.
void TGridView::CellActivated(int aCol, int aRow, bool aByKey) {
  if (!FModel || FModel->IsFixed(aCol, aRow)) return;
  const TGridCell& cell = FModel->Cell(aCol, aRow);
  switch (cell.Kind) {
    case TCellKind::Check:
      FModel->SetChecked(aCol, aRow, !cell.Checked);
      emit FModel->CheckBoxClicked(aCol, aRow, FModel->IsChecked(aCol, aRow));
      break;
    case TCellKind::Radio: emit FModel->RadioClicked(aCol, aRow); break;
    case TCellKind::Text:
      // Links answer to the mouse alone; a key press on one does nothing.
      if (!aByKey && !cell.Anchor.isEmpty()) emit FModel->AnchorClicked(aCol, aRow, cell.Anchor);
      break;
  }
}

void TGridView::mouseReleaseEvent(QMouseEvent* aEvent) {
  QTableView::mouseReleaseEvent(aEvent);
  if (aEvent->button() != Qt::LeftButton || !isEnabled()) return;
  // The cell under the pointer at release counts. Beyond the last row or column the index is
  // invalid and nothing happens.
  const QModelIndex i = indexAt(aEvent->position().toPoint());
  if (i.isValid()) CellActivated(i.column(), i.row(), false);
}

void TGridView::keyPressEvent(QKeyEvent* aEvent) {
  // With a current cell these keys end here, even when the cell does not react to them; without
  // one they go on to QTableView.
  if ((aEvent->key() == Qt::Key_Space || aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) &&
      currentIndex().isValid()) {
    CellActivated(currentIndex().column(), currentIndex().row(), true);
    return;
  }
  QTableView::keyPressEvent(aEvent);
}
