#include "app/UAboutForm.h"

#include <QLabel>
#include <QPainter>

#include "app/USplashForm.h"
#include "ui/UWindowCaption.h"

TfrmAbout::TfrmAbout(QWidget* aParent) : QDialog(aParent) {
  setObjectName("frmAbout");
  setWindowTitle("About Ferrow Statistical Tool");
  KeepCaptionWhole(*this);
  // White whatever the desktop's colours and style: the box paints its own background, and its
  // texts take dark colours that read on it, also under a dark colour scheme.
  setAutoFillBackground(true);
  QPalette p = palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, Qt::white);
    p.setColor(group, QPalette::WindowText, Qt::black);
  }
  setPalette(p);
  FLabel = new QLabel(this);
  FLabel->setObjectName("Label");
  AddVersionPanel(this, FLabel);
}

void TfrmAbout::showEvent(QShowEvent* aEvent) {
  FLabel->setText(TfrmSplash::VersionLine());
  QDialog::showEvent(aEvent);
}

void TfrmAbout::paintEvent(QPaintEvent* aEvent) {
  QPainter(this).fillRect(rect(), Qt::white);
  QDialog::paintEvent(aEvent);
}
