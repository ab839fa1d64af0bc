/*
 * Builds a page that shows just a notice and a "Next" button. The base still creates its indicator
 * list, so the constructor hides it and leaves it out of the layout.
 */
#include "analysis/UIndicatorsFrameMavg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TIndicatorsFrameMavg::TIndicatorsFrameMavg(QWidget* aParent)
    : TIndicatorsFrame(aParent),
      LblNoNeed(new QLabel("No need to select indicators.", this)),
      BitBtnNext(new QPushButton("Next", this)) {
  LblNoNeed->setObjectName("LblNoNeed");
  BitBtnNext->setObjectName("BitBtnNext");
  ColumnListBoxAvailable->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(LblNoNeed);
  layout->addStretch(1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnNext);
  layout->addLayout(buttons);
}
