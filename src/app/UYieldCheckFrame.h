#pragma once
// The yield check, the second tab of the data-analysis page ("Yield data check"): the official
// yields by year, drawn with the 1 % and 5 % confidence bands around the trend that TIMETREND
// chooses (or the mean), so that the analyst spots suspicious yields and excludes their years.
// With "Allow saving of exclusions" an exclusion is also stored in or removed from the database
// through the excluded-year dialog; its reason shows as the hint of the yield cell.

#include <memory>

#include "app/UDataDefSubFrame.h"
#include "app/UYieldCheckBands.h"
#include "framework/UStringList.h"

class QCheckBox;

class TYieldCheckFrame : public TDataDefSubFrame {
  Q_OBJECT
 public:
  explicit TYieldCheckFrame(QWidget* aParent = nullptr);
  ~TYieldCheckFrame() override;

  // Comma text of the stored exclusions, entries year=reason.
  std::string GetStatRegionExclusions() const { return FStatRegionExclusions.DelimitedText(); }
  void SetStatRegionExclusions(const std::string& aSource);

  void FillIndicatorValues(const TYearArray& aYears, const TIndicatorMatrix& aMatrix, int n) override;
  void ShowData() override;
  void ResetChart() override;
  // The trend and bands of the last display.
  const TYieldBands& Bands() const { return FBands; }

  QCheckBox* CheckBoxUseTimeTrend = nullptr;
  QCheckBox* ChkAllowSaving = nullptr;
 protected:
  void IncludeClicked(int aRow, bool aChecked) override;

 private:
  void DrawChart();

  std::unique_ptr<TYieldCheckBands> FTrend;
  TYieldBands FBands;
  int FFirstYear = 0, FLastYear = 0, FNumObs = 0;
  TYearArray FCropYears{};
  TYieldArray FYields{};
  bool FDestroying = false;
  TStringList FStatRegionExclusions;
};
