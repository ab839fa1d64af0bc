/*
 * Draws a short horizontal line sample into a transparent pixmap and returns it in a label that
 * the given parent owns.
 */
#include "app/UDataPageLegend.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

QLabel* MakeLineLegend(QWidget* aParent, const char* aName, const QColor& aColour, TChartPen aPen) {
  QPixmap picture(28, 12);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QPen pen(aColour, 2);
  pen.setStyle(aPen == TChartPen::Dotted ? Qt::DotLine : Qt::SolidLine);
  painter.setPen(pen);
  painter.drawLine(1, 6, 27, 6);
  // Ending the painter releases the pixmap before the label takes it.
  painter.end();
  auto* label = new QLabel(aParent);
  label->setObjectName(aName);
  label->setPixmap(picture);
  return label;
}
