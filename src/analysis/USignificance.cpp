/*
 * Both searches compare strictly, so a value that equals a level moves on to its neighbour: from
 * 0.05 the next is 0.1 and the previous 0.025.
 */
#include "analysis/USignificance.h"

#include <array>
#include <stdexcept>

namespace {

// Indexed by the enum's ordinals, and ascending because the searches take their first hit.
constexpr std::array<double, slEenTiende + 1> kLevels{0.001, 0.005, 0.01, 0.025, 0.05, 0.1};

}  // namespace

double TSignificance::ToFloat(TSignificanceLevel aLevel) {
  if (aLevel < slEenDuizendste || aLevel > slEenTiende)
    throw std::runtime_error("Request for unusual significance level - ignored");
  return kLevels[aLevel];
}

TSignificanceLevel TSignificance::GetNextLevel(double aValue) {
  for (int i = slEenDuizendste; i <= slEenTiende; ++i)
    if (kLevels[i] > aValue) return static_cast<TSignificanceLevel>(i);
  return PastLast;
}

TSignificanceLevel TSignificance::GetPrevLevel(double aValue) {
  for (int i = slEenTiende; i >= slEenDuizendste; --i)
    if (kLevels[i] < aValue) return static_cast<TSignificanceLevel>(i);
  return BeforeFirst;
}
