#pragma once
// TIndicatorsFrameMavg: the "Indicators" sub-page of the moving-average analysis. The moving
// average uses no indicators, so the page only says so; the base's list stays hidden and "Next"
// leads on to the options.

#include <QLabel>
#include <QPushButton>

#include "analysis/UIndicatorsFrame.h"

class TIndicatorsFrameMavg : public TIndicatorsFrame {
  Q_OBJECT
 public:
  explicit TIndicatorsFrameMavg(QWidget* aParent = nullptr);

  int GetStatus(const std::string&) override { return -1; }
  void SetButtons() override {}
  std::string GetSelectedIndicators() override { return ""; }

  QLabel* LblNoNeed;
  QPushButton* BitBtnNext;
};
