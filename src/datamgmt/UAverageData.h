#pragma once
// Moving sums and averages: for each region, year and dekad d of a range the sum (or mean) of a
// source indicator over the P dekads that end with d; a period that reaches back past dekad 1
// takes its earlier dekads from the previous calendar year.

#include <string>
#include <vector>

#include "datamgmt/UDerivation.h"

// The dekads of the period of aDekad: those of the previous year (empty when aDekad >= aPeriod)
// and those of the same year.
struct TPeriodDekads {
  std::vector<int> PreviousYear, SameYear;
};
TPeriodDekads PeriodDekads(int aDekad, int aPeriod);

// Combines the means of the two parts of a period (one row per region and year, Included = the
// number of the part's dekads with a value) into the results: a row counts only when every dekad
// of its period has a value, and then its Included is the period length.
std::vector<TValueRow> CombinePeriodMeans(const std::vector<TValueRow>& aSameYear,
                                          const std::vector<TValueRow>& aPreviousYear,
                                          const TPeriodDekads& aDekads, bool aMultiply);

// The operation of the moving-sums page; aMultiply true gives sums, false means.
class TMovingSums : public TDerivation {
 public:
  TMovingSums(TImportObserver& aLog, TArgs aArgs, bool aMultiply, int aPeriod, int aStartDekad, int aEndDekad,
              bool aPerDay)
      : TDerivation(aLog, std::move(aArgs)), FMultiply(aMultiply), FPeriod(aPeriod), FStartDekad(aStartDekad),
        FEndDekad(aEndDekad), FPerDay(aPerDay) {}

 protected:
  void CheckArguments() const override;
  TDerivationTexts Texts() const override;
  // The result dekads.
  std::vector<int> Steps() const override;
  std::vector<TValueRow> Compute(int aDekad) override;
  void Stored(int aDekad, const TStoreOutcome& aOutcome) override;

 private:
  std::vector<TValueRow> Read(int aDekad, const std::vector<int>& aPart) const;
  bool FMultiply;
  int FPeriod, FStartDekad, FEndDekad;
  bool FPerDay;
};
// The same on one thread.
void CalcMovingSums(int aCropNo, const std::string& aIndicatorCode, bool aOverwrite, bool aMultiply,
                    int aPeriod, int aStartDekad, int aEndDekad, const std::string& aNewCode, bool aPerDay,
                    TImportObserver& aLog, const TConfirm& aConfirm);
