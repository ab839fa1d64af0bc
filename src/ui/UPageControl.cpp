/*
 * Gives tabs a common width through the bar's size hint. The page control installs its own bar and
 * casts tabBar() back to it, so no other bar may take its place. Each resize has the hints
 * computed again, as they depend on the parent's width.
 */
#include "ui/UPageControl.h"

#include <QTabBar>
#include <algorithm>

namespace {

class TFixedWidthTabBar : public QTabBar {
 public:
  TFixedWidthTabBar(int aWidth, QWidget* aParent) : QTabBar(aParent), FWidth(aWidth) {}
  int Width() const { return FWidth; }
  void SetWidth(int aWidth) {
    FWidth = aWidth;
    Relayout();
  }
  // The tab sizes follow the width of the tab widget: they are computed anew.
  void Relayout() { setIconSize(iconSize()); }

 protected:
  QSize tabSizeHint(int aIndex) const override {
    const QSize natural = QTabBar::tabSizeHint(aIndex);
    // The tab widget keeps a few pixels of frame beside its bar.
    constexpr int kFrameMargin = 8;
    const int available = (parentWidget() != nullptr ? parentWidget()->width() : width()) - kFrameMargin;
    int wanted = FWidth;
    // Five tabs of 100 in a parent 408 wide: 500 exceeds the 400 available, so each wants 80; a
    // caption needing 90 still gets 90.
    if (count() > 0 && count() * FWidth > available) wanted = available / count();
    return {std::max(wanted, natural.width()), natural.height()};
  }

 private:
  int FWidth;
};

}  // namespace

TPageControl::TPageControl(int aTabWidth, QWidget* aParent) : QTabWidget(aParent) {
  setTabBar(new TFixedWidthTabBar(aTabWidth, this));
  // Expanding tabs could stretch beyond the fixed width to fill the bar.
  tabBar()->setExpanding(false);
}

int TPageControl::TabWidth() const { return static_cast<const TFixedWidthTabBar*>(tabBar())->Width(); }

void TPageControl::SetTabWidth(int aWidth) { static_cast<TFixedWidthTabBar*>(tabBar())->SetWidth(aWidth); }

void TPageControl::resizeEvent(QResizeEvent* aEvent) {
  QTabWidget::resizeEvent(aEvent);
  static_cast<TFixedWidthTabBar*>(tabBar())->Relayout();
}
