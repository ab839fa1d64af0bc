/*
 * Orders regression records by one statistic so that a list of fitted models can be ranked. The
 * factory turns a criterion number into a comparison object, whose compare passes its getter to
 * the Descending or Ascending template. Both read the two records through Record and reduce the
 * difference to its sign.
 */
#include "models/UModelComparators.h"

#include "models/UModelIndicatifs.h"

namespace {

// A null pointer fails the cast as well and throws, so the reference returned is bound to a real
// record.
const TRegressionIndicatifs& Record(TObject* aObject) {
  auto* record = dynamic_cast<TRegressionIndicatifs*>(aObject);
  if (record == nullptr) throw EInvalidCast();
  return *record;
}

// Truncating a difference to int would make 0.9 and 0.5 equal; the sign keeps them apart. NaN
// gives 0.
int Sign(double aDifference) { return (aDifference > 0) - (aDifference < 0); }

// Largest first: object2 - object1.
template <auto Get>
int Descending(TObject* a, TObject* b) {
  // With RSQ 0.9 in a and 0.5 in b the difference is -0.4, so the result is -1 and a comes first.
  return Sign((Record(b).*Get)() - (Record(a).*Get)());
}

// Smallest first: object1 - object2.
template <auto Get>
int Ascending(TObject* a, TObject* b) {
  return Sign((Record(a).*Get)() - (Record(b).*Get)());
}

}  // namespace

int TRsqComparison::compare(TObject* a, TObject* b) const { return Descending<&TRegressionIndicatifs::GetRSQ>(a, b); }
int TRsqAdjComparison::compare(TObject* a, TObject* b) const {
  return Descending<&TRegressionIndicatifs::GetRSQ_ADJ>(a, b);
}
int TMalCpComparison::compare(TObject* a, TObject* b) const {
  return Ascending<&TRegressionIndicatifs::GetMALLOWS_CP>(a, b);
}
int TRsdComparison::compare(TObject* a, TObject* b) const {
  return Ascending<&TRegressionIndicatifs::GetRES_STD_DEV>(a, b);
}
int TRmsqComparison::compare(TObject* a, TObject* b) const {
  return Ascending<&TRegressionIndicatifs::GetRMSQ_ERR_PRED>(a, b);
}
int TSepMeanComparison::compare(TObject* a, TObject* b) const {
  return Ascending<&TRegressionIndicatifs::GetSTD_ERR_PRED_MEAN>(a, b);
}
int TSepNewComparison::compare(TObject* a, TObject* b) const {
  return Ascending<&TRegressionIndicatifs::GetSTD_ERR_PRED_NEW>(a, b);
}

std::unique_ptr<TComparison> TComparatorFactory::CreateComparator(int aCriterion) {
  switch (aCriterion) {
    case 3: return std::make_unique<TRsqComparison>();
    case 4: return std::make_unique<TRsqAdjComparison>();
    case 5: return std::make_unique<TMalCpComparison>();
    case 6: return std::make_unique<TRsdComparison>();
    case 8: return std::make_unique<TRmsqComparison>();
    case 10: return std::make_unique<TSepMeanComparison>();
    case 11: return std::make_unique<TSepNewComparison>();
    // Numbers such as 7 and 9 end here, so test the result before calling compare.
    default: return nullptr;
  }
}
