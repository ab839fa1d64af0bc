#include "ui/UGridView.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/UGuardedSlot.h"

namespace {

class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TGridView* aView) : QStyledItemDelegate(aView), FView(aView) {}

  void paint(QPainter* aPainter, const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    const TGridModel* model = FView->GridModel();
    const int c = aIndex.column(), r = aIndex.row();
    const TGridCell& cell = model->Cell(c, r);
    aPainter->save();
    if (model->IsFixed(c, r)) {
      if (!(FView->DrawCell() && FView->DrawCell()(*aPainter, aOption.rect, c, r)))
        PaintHeader(*aPainter, aOption, cell, FView->HeaderTextRect(aOption.rect, c, r));
      aPainter->restore();
      return;
    }
    const QColor background = model->BackgroundOf(c, r);
    aPainter->fillRect(aOption.rect, background.isValid() ? background : aOption.palette.base().color());
    if (aOption.state & QStyle::State_HasFocus) {
      aPainter->setPen(QPen(aOption.palette.highlight().color(), 1, Qt::DotLine));
      aPainter->drawRect(aOption.rect.adjusted(0, 0, -1, -1));
    }
    if (cell.Kind != TCellKind::Text) {
      PaintIndicator(*aPainter, aOption, cell);
    } else {
      QFont font = aOption.font;
      font.setBold(cell.Bold);
      QColor pen = cell.Foreground.isValid() ? cell.Foreground : aOption.palette.text().color();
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
    aPainter.drawText(aTextRect.adjusted(3, 0, -3, 0), int(aCell.Alignment), aCell.Text);
  }

  void PaintIndicator(QPainter& aPainter, const QStyleOptionViewItem& aOption, const TGridCell& aCell) const {
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled | (aCell.Checked ? QStyle::State_On : QStyle::State_Off);
    if (!FView->isEnabled()) button.state &= ~QStyle::State_Enabled;
    const bool radio = aCell.Kind == TCellKind::Radio;
    QStyle* style = FView->style();
    const QRect indicator = style->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &button, FView);
    button.rect = QRect(aOption.rect.center() - indicator.center() + indicator.topLeft() - QPoint(0, 0),
                        indicator.size());
    button.rect.moveCenter(aOption.rect.center());
    style->drawPrimitive(radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox, &button, &aPainter,
                         FView);
  }

  TGridView* FView;
};

}  // namespace

TGridView::TGridView(QWidget* aParent) : QTableView(aParent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setItemDelegate(new TGridDelegate(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setMouseTracking(true);
}

void TGridView::SetGridModel(TGridModel* aModel) {
  FModel = aModel;
  setModel(aModel);
}

void TGridView::SetDefaultSizes(int aColWidth, int aRowHeight) {
  horizontalHeader()->setMinimumSectionSize(4);
  verticalHeader()->setMinimumSectionSize(4);
  horizontalHeader()->setDefaultSectionSize(aColWidth);
  verticalHeader()->setDefaultSectionSize(aRowHeight);
}

QRect TGridView::HeaderTextRect(const QRect& aCellRect, int aCol, int aRow) const {
  if (rowSpan(aRow, aCol) == 1 && columnSpan(aRow, aCol) == 1) return aCellRect;
  const QRect visible = aCellRect.intersected(viewport()->rect());
  return visible.isEmpty() ? aCellRect : visible;
}

void TGridView::scrollContentsBy(int aDx, int aDy) {
  QTableView::scrollContentsBy(aDx, aDy);
  // The text of a spanned header follows the visible part of its cell: paint it anew.
  if (aDx != 0) viewport()->update();
}

QSize TGridView::FullSize() const {
  int w = 2 * frameWidth(), h = 2 * frameWidth();
  if (FModel) {
    for (int c = 0; c < FModel->ColCount(); ++c) w += columnWidth(c);
    for (int r = 0; r < FModel->RowCount(); ++r) h += rowHeight(r);
  }
  return {w, h};
}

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
      if (!aByKey && !cell.Anchor.isEmpty()) emit FModel->AnchorClicked(aCol, aRow, cell.Anchor);
      break;
  }
}

void TGridView::mouseReleaseEvent(QMouseEvent* aEvent) {
  QTableView::mouseReleaseEvent(aEvent);
  if (aEvent->button() != Qt::LeftButton || !isEnabled()) return;
  const QModelIndex i = indexAt(aEvent->position().toPoint());
  if (i.isValid()) CellActivated(i.column(), i.row(), false);
}

void TGridView::keyPressEvent(QKeyEvent* aEvent) {
  if ((aEvent->key() == Qt::Key_Space || aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) &&
      currentIndex().isValid()) {
    CellActivated(currentIndex().column(), currentIndex().row(), true);
    return;
  }
  QTableView::keyPressEvent(aEvent);
}
