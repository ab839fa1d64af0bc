#pragma once
// Orderings of regression records by one statistics criterion (a column of the statistics
// matrix): largest first for the R-squared criteria, smallest first for the others.

#include <memory>

#include "framework/UCollection.h"

// compare(object1, object2): the sign of the difference of the criterion's property; both objects
// must be regression records (else EInvalidCast).
class TRsqComparison : public TComparison {  // criterion 3, RSQ, largest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TRsqAdjComparison : public TComparison {  // criterion 4, RSQ_ADJ, largest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TMalCpComparison : public TComparison {  // criterion 5, MALLOWS_CP, smallest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TRsdComparison : public TComparison {  // criterion 6, RES_STD_DEV, smallest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TRmsqComparison : public TComparison {  // criterion 8, RMSQ_ERR_PRED, smallest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TSepMeanComparison : public TComparison {  // criterion 10, STD_ERR_PRED_MEAN, smallest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};
class TSepNewComparison : public TComparison {  // criterion 11, STD_ERR_PRED_NEW, smallest first
 public:
  int compare(TObject* object1, TObject* object2) const override;
};

class TComparatorFactory : public TObject {
 public:
  // The comparison of criterion aCriterion, or nullptr for a criterion without one.
  static std::unique_ptr<TComparison> CreateComparator(int aCriterion);
};
