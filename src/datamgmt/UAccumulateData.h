#pragma once
// Accumulated indicators: for each region, year and dekad of a season (a window of dekads that
// may run across the end of the year) the sum of a source indicator's dekadal values from the
// season's start dekad up to that dekad, written under a new code.

#include <string>
#include <vector>

#include "datamgmt/UDerivation.h"

// Running totals within each calendar year over the window's dekads, C(y, d), for a window across
// the year end: the season sums from the start dekad of year y up to dekad d of year y or y+1.
// The rows come ordered by region, year and dekad. The last year of the data starts no season.
// Of several rows of one region, year and dekad the first is taken, and that is reported.
std::vector<TValueRow> AccumulateAcrossYearEnd(const std::vector<TValueRow>& aTotals, int aStartDekad,
                                               int aEndDekad, TImportObserver& aLog);
// Per-dekad totals (daily mean times the dekad's days), ordered by region, year and dekad: the
// third dekad of February of a leap year counts 9 days instead of 8; the running sum restarts at
// every value of the start dekad and covers the window's dekads only.
std::vector<TValueRow> AccumulatePerDay(std::vector<TValueRow> aTotals, int aStartDekad, int aEndDekad);

// The operation of the accumulation page. Refuses equal codes and equal start and end dekads.
class TAccumulation : public TDerivation {
 public:
  TAccumulation(TImportObserver& aLog, TArgs aArgs, int aStartDekad, int aEndDekad, bool aPerDay)
      : TDerivation(aLog, std::move(aArgs)), FStartDekad(aStartDekad), FEndDekad(aEndDekad), FPerDay(aPerDay) {}

 protected:
  void CheckArguments() const override;
  TDerivationTexts Texts() const override;
  std::vector<TValueRow> Compute(int aStep) override;
  void Stored(int aStep, const TStoreOutcome& aOutcome) override;

 private:
  int FStartDekad, FEndDekad;
  bool FPerDay;
  bool FNone = false;  // no source value was read
};
// The same on one thread.
void AccumulateIndicator(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite,
                         int aStartDekad, int aEndDekad, const std::string& aNewCode, bool aPerDay,
                         TImportObserver& aLog, const TConfirm& aConfirm);
