#pragma once
// One moving-average item of a batch run: it fits the time trend of the yields and the simple
// moving average of recent yields, keeps the moving average when its error of prediction is not
// larger than the trend's (or when the INI key ForceMovingAvgModel is "Y"), and otherwise saves
// the plain trend in the moving-average record.

#include "batch/UBatchItem.h"
#include "framework/USettings.h"

class TBatchMovingAvgItem : public IBatchItem {
 public:
  TBatchMovingAvgItem(IBatchItemContext& aRunner, TMovingAvgSettings& aSettings) : FRunner(aRunner), FSettings(aSettings) {}
  // kSkipped when the selection holds no observation or the trend could not be fitted (logged);
  // kNotComputed when the moving-average computation failed (its message is logged and nothing is
  // saved: the runner then runs the item as a regression item); otherwise the run identifier of
  // the saved model. Other failures are raised.
  int Run() override;

 private:
  IBatchItemContext& FRunner;
  TMovingAvgSettings& FSettings;
};

// Whether the item keeps the moving average: only with more windows than the least number asked
// for, and then when its error is not larger than the trend's or the model is forced.
bool UseMovingAverage(int aNumWindowsUsed, int aMinNumWindows, double aModelRmse, double aTrendRmse,
                      bool aForced);
