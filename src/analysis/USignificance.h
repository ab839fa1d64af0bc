#pragma once
// The fixed ladder of significance levels that the spin buttons of the options pages step
// through. Stepping past either end gives a position outside the ladder, which ToFloat refuses.

enum TSignificanceLevel : int {
  slEenDuizendste,   // 0.001
  slVijfDuizendste,  // 0.005
  slEenHonderste,    // 0.01
  slEenVeertigste,   // 0.025
  slVijfHonderdste,  // 0.05
  slEenTiende        // 0.1
};

class TSignificance {
 public:
  // The position below the first level and the one past the last, as the stepping answers them.
  static constexpr TSignificanceLevel BeforeFirst = static_cast<TSignificanceLevel>(slEenDuizendste - 1);
  static constexpr TSignificanceLevel PastLast = static_cast<TSignificanceLevel>(slEenTiende + 1);

  // The value of a level; any other position raises "Request for unusual significance level -
  // ignored".
  static double ToFloat(TSignificanceLevel aLevel);
  // The first level from 0.001 upwards whose value is greater than aValue; PastLast when none.
  static TSignificanceLevel GetNextLevel(double aValue);
  // The first level from 0.1 downwards whose value is smaller than aValue; BeforeFirst when none.
  static TSignificanceLevel GetPrevLevel(double aValue);
};
