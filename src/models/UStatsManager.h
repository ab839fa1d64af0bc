#pragma once
// The statistics manager knows which summary statistic of a fit stands at which position of the
// library's summary-statistics array, under which key and label: line n (from 1) of
// resources/statistics.txt after its header names statistic 10 + n. It turns a fit's statistics
// into key=value lines and into regression records, and groups of records into the result
// matrices that the library's model searches fill.

#include <memory>
#include <string>

#include "framework/UModelHelpers.h"
#include "models/UModelIndicatifs.h"
#include "framework/UStringList.h"
#include "framework/UTextUtilities.h"

class TStatsManager : public TObject {
 public:
  // Created on first use from resources/statistics.txt of the current folder; a missing file
  // raises "File statistics.txt cannot be found" and leaves no instance.
  static TStatsManager& Instance();
  static void FreeInstance();

  // Line idx (from 0) as it stands: key "=" label. An index out of range raises EListError.
  const std::string& Strings(int idx) const { return FStatistics.Get(idx); }
  int Count() const { return FStatistics.Count(); }

  // Appends one line per statistic: key "=" the value as "%7.3f", or key "=*" for the missing
  // value unless ShowMissingValCode is set.
  void LoadStats(const TStatisticsArray& aStatsArray, bool ShowMissingValCode, TStringList& aKeyValues) const;
  // Sets each writable property of the record whose name is a key.
  void LoadStats(const TStatisticsArray& aStatsArray, TModelIndicatifs& ModelIndicatifs) const;
  // The constant and trend coefficients, and for a regression record its indicators' t- and
  // p-values (coefficient slots Timetrend + 2 on).
  void LoadExtraStats(int Timetrend, const TCoefficientsMatrix& Coefficients,
                      TModelIndicatifs& ModelIndicatifs) const;
  // A new regression record of one fit; its indicator list holds indicator numbers.
  std::unique_ptr<TRegressionIndicatifs> GetIndicatifs(int NumObs, int Trend, int NumIncluded, double Offset,
                                                       const TIndicatorArray& Included,
                                                       const TStatisticsArray& Statistics,
                                                       const TCoefficientsMatrix& Coefficients) const;
  // ResultTree's objects are groups (TIndexedCollection of TRegressionIndicatifs); each group is
  // sorted by the ordering criterion (option 1; Mallows Cp orders by adjusted R-squared) and
  // its first 40 records fill rows 2, 3, ... Position p (from 0) of IndicatorList is t-value
  // column p + 1. Answers the last row written (0 without a ResultTree).
  int GetStatistics(const TStringList* ResultTree, const TIntegerList& IndicatorList,
                    const TOptionsArray& Options, const TIndicatorPropArray& CoeffSigns,
                    TStatisticsMatrix& SummaryStats, TTValuesMatrix& TValues, TTCodesMatrix& TCodes) const;

 private:
  TStatsManager() = default;
  TStringList FStatistics;
};
