#pragma once
// TPageControl: a tab widget whose tabs share one fixed width (the form's tab width), as long as
// all of them fit side by side; where they do not, they narrow to share the width there is, down
// to what their captions need, so that no tab hides behind scroll arrows.

#include <QTabWidget>

class TPageControl : public QTabWidget {
 public:
  explicit TPageControl(int aTabWidth, QWidget* aParent = nullptr);
  int TabWidth() const;
  void SetTabWidth(int aWidth);

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;
};
