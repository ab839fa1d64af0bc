/*
 * Widens a running bounding box point by point, the first point replacing its initial zeros.
 */
#include "models/URChart.h"

#include <algorithm>

void TCurveFit::EnterPoint(double aX, double aY) {
  if (FNumPoints == 0) {
    FMinX = FMaxX = aX;
    FMinY = FMaxY = aY;
  } else {
    FMinX = std::min(FMinX, aX);
    FMaxX = std::max(FMaxX, aX);
    FMinY = std::min(FMinY, aY);
    FMaxY = std::max(FMaxY, aY);
  }
  ++FNumPoints;
}
