#pragma once
// The About box: caption "About Ferrow Statistical Tool", white, the version line of the splash
// window.

#include <QDialog>

class QLabel;

class TfrmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget* aParent = nullptr);
  QLabel* Label() const { return FLabel; }

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;

 private:
  QLabel* FLabel = nullptr;
};
