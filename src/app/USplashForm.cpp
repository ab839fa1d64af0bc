/*
 * Draws the program's picture and builds the version panel and the splash window around it. The
 * panel function installs the vertical layout, into which the splash window then inserts its own
 * waiting line. The version text is set only when the window is shown.
 */
#include "app/USplashForm.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QVBoxLayout>

QString TfrmSplash::VersionLine() {
  return QApplication::applicationDisplayName() + " " + getVersion() + ", " + getVersionDate();
}

QPixmap ProgramPicture(int aSize) {
  // Rising yields: four green bars over a base line.
  QPixmap picture(aSize, aSize);
  // A new pixmap has undefined content, so it is cleared before drawing.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Everything is laid out on a grid of 16 units. At 64 pixels a unit is 4; the last bar is 13
  // units or 52 pixels high and starts 8 pixels from the top.
  const double unit = aSize / 16.0;
  const QColor greens[] = {QColor(165, 214, 167), QColor(102, 187, 106), QColor(56, 142, 60), QColor(27, 94, 32)};
  for (int i = 0; i < 4; ++i) {
    const double height = (4 + 3 * i) * unit;
    painter.fillRect(QRectF((1 + 3.6 * i) * unit, 15 * unit - height, 2.8 * unit, height), greens[i]);
  }
  painter.fillRect(QRectF(0.5 * unit, 15 * unit, 15 * unit, 0.8 * unit), QColor(93, 64, 55));
  return picture;
}

void AddVersionPanel(QWidget* aParent, QLabel* aVersionLabel) {
  auto* layout = new QVBoxLayout(aParent);
  layout->setContentsMargins(32, 24, 32, 24);
  layout->setSpacing(12);
  QFont big = aVersionLabel->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  aVersionLabel->setFont(big);
  aVersionLabel->setAlignment(Qt::AlignCenter);
  auto* image = new QLabel(aParent);
  image->setObjectName("Image");
  image->setAlignment(Qt::AlignCenter);
  image->setPixmap(ProgramPicture(64));
  auto* line1 = new QLabel("Crop-yield forecasting from official statistics and crop indicators", aParent);
  auto* line2 = new QLabel("for regions of NUTS levels 0 to 3", aParent);
  for (QLabel* l : {line1, line2}) l->setAlignment(Qt::AlignCenter);
  layout->addWidget(aVersionLabel);
  layout->addWidget(image);
  layout->addWidget(line1);
  layout->addWidget(line2);
}

TfrmSplash::TfrmSplash(QWidget* aParent) : QWidget(aParent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName("frmSplash");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
  FLabel = new QLabel(this);
  FLabel->setObjectName("Label");
  AddVersionPanel(this, FLabel);
  auto* wait = new QLabel("Please wait ...", this);
  wait->setAlignment(Qt::AlignCenter);
  // Index 1 puts the line between version and picture. The cast is valid because AddVersionPanel
  // has just installed a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->insertWidget(1, wait);
  adjustSize();
}

// Text first, then size, then position: centring uses the final size. Without a primary screen the
// window is not moved.
void TfrmSplash::showEvent(QShowEvent* aEvent) {
  FLabel->setText(VersionLine());
  adjustSize();
  if (const QScreen* screen = QApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  QWidget::showEvent(aEvent);
}
