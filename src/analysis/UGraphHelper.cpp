/*
 * Pure arithmetic for chart axes, with no state kept between calls. GetValueAxis takes a power of
 * ten from GetOrder and cuts the widened bounds to multiples of it. The year labels are built from
 * the same list that GetTickValues returns, so labels and ticks agree in number and order.
 */
#include "analysis/UGraphHelper.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxMultiplications = 4931;

int TickStep(int aStartYear, int aEndYear) { return aEndYear - aStartYear <= 10 ? 2 : 5; }

double Power10(int g) { return std::pow(10.0, g); }

}  // namespace

int TGraphHelper::GetOrder(double Mindata, double Maxdata) {
  double r = std::fabs(Maxdata - Mindata);
  // Without this return an infinite range would be divided by 10 forever, and a zero range would
  // run to the cap and give -4931.
  if (r == 0 || !std::isfinite(r)) return 0;
  int order = 0;
  if (r >= 1) {
    while (r >= 10) {
      r /= 10;
      ++order;
    }
    return order;
  }
  while (r < 1 && order < kMaxMultiplications) {
    r *= 10;
    ++order;
  }
  return -order;
}

int TGraphHelper::GetMinTicksX(double Range) {
  const double n = std::nearbyint(Range);  // the default rounding mode rounds halves to even
  if (n >= 1 && n <= 15) return 2;
  if (n >= 16 && n <= 20) return 3;
  if (n >= 21 && n <= 30) return 4;
  if (n >= 31 && n <= 40) return 5;
  if (n >= 41 && n <= 50) return 6;
  if (n >= 51 && n <= 60) return 7;
  return 10;
}

double TGraphHelper::GetRangeHigh(double MaxY) {
  const double i = std::trunc(MaxY);
  return std::fabs(i + 1 - MaxY) < 0.25 ? i + 2 : i + 1;
}

double TGraphHelper::GetRangeLow(double MinY) {
  const double i = std::trunc(MinY);
  return std::fabs(i - MinY) < 0.25 ? i - 1 : i;
}

std::vector<int> TGraphHelper::GetTickValues(int aStartYear, int aEndYear) {
  std::vector<int> values;
  const int step = TickStep(aStartYear, aEndYear);
  // Ticks are multiples of the step, not offsets from the start: 1 to 13 gives 5 and 10.
  for (int v = aStartYear; v <= aEndYear; ++v)
    if (v % step == 0) values.push_back(v);
  return values;
}

std::string TGraphHelper::GetTickText(int aStartYear, int aEndYear, int aOffset) {
  std::string text;
  for (int v : GetTickValues(aStartYear, aEndYear)) {
    const std::string digits = std::to_string(aOffset + v);
    text += digits.size() > 2 ? digits.substr(digits.size() - 2) : digits;
    text += '|';
  }
  return text;
}

TValueAxis TGraphHelper::GetValueAxis(double Min, double Max) {
  TValueAxis axis;
  const double top = Max * 1.0075;
  if (Min < 0) {
    // Each end has its own order: -30 to 200 gives High 300 (order 2), Low -40 and GridStep 10
    // (order 1).
    const int g1 = GetOrder(top, 0);
    axis.High = (std::trunc(top / Power10(g1)) + 1) * Power10(g1);
    const double bottom = Min * 1.0075;
    const int g2 = GetOrder(0, bottom);
    axis.Low = -(1 - std::trunc(bottom / Power10(g2))) * Power10(g2);
    axis.Order = g2;
  } else {
    // 20 to 80 has a widened spread of 60.65, so order 1, High 90 and Low 10.
    const int g = GetOrder(top, Min * 0.9975);
    axis.High = (std::trunc(top / Power10(g)) + 1) * Power10(g);
    axis.Low = std::trunc(Min * 0.9925 / Power10(g)) * Power10(g);
    axis.Order = g;
  }
  axis.GridStep = Power10(axis.Order);
  return axis;
}
