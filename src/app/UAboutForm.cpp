#include "app/UAboutForm.h"

#include <QLabel>

#include "app/USplashForm.h"

TfrmAbout::TfrmAbout(QWidget* aParent) : QDialog(aParent) {
  setObjectName("frmAbout");
  setWindowTitle("About Ferrow Statistical Tool");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  FLabel = new QLabel(this);
  FLabel->setObjectName("Label");
  AddVersionPanel(this, FLabel);
}

void TfrmAbout::showEvent(QShowEvent* aEvent) {
  FLabel->setText(TfrmSplash::VersionLine());
  QDialog::showEvent(aEvent);
}
