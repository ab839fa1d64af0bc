/*
 * Moves regression results between three forms: the numeric arrays of a fit, a record with named
 * properties, and summary matrices with one row per model. A list of statistic names, read from a
 * text file into one shared manager, links the first two: a name's place in the list gives its
 * slot in the statistics array. GetIndicatifs builds a record from one fit by way of LoadStats and
 * LoadExtraStats. GetStatistics sorts groups of such records and copies the leading ones into
 * matrix rows, turning their t and p values back from text into numbers.
 */
#include "models/UStatsManager.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "models/UModelComparators.h"
#include "framework/UPersistentObject.h"
#include "platform/QuenlibApi.h"

namespace {

std::unique_ptr<TStatsManager>& Holder() {
  static std::unique_ptr<TStatsManager> holder;
  return holder;
}

// "%7.3f" with '.' whatever the locale.
std::string Fixed7_3(double aValue) {
  // Short results are padded on the left to seven characters and longer ones keep their full
  // width: 0.8 becomes "0.800" with two blanks in front, while 12345.678 stays at nine characters.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, 3);
  std::string text(buf, res.ptr);
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  return text;
}

int Integer(const std::string& aText) {
  long long value = 0;
  if (!TryStrToIntFixed(aText, value)) throw EConvertError("'" + aText + "' is not a valid integer value");
  return static_cast<int>(value);
}

// An empty range, with aLast below aFirst, gives an empty string, as happens for a model without
// indicators.
std::string JoinGeneral(const TCoefficientsMatrix& aCoefficients, int aColumn, int aFirst, int aLast) {
  std::string text;
  for (int slot = aFirst; slot <= aLast; ++slot) {
    if (!text.empty()) text += ",";
    text += FloatToStrGeneral(aCoefficients(slot, aColumn));
  }
  return text;
}

int Sign(double aValue) { return (aValue > 0) - (aValue < 0); }

}  // namespace

TStatsManager& TStatsManager::Instance() {
  if (Holder()) return *Holder();
  const std::filesystem::path file = std::filesystem::current_path() / "resources" / "statistics.txt";
  if (!std::filesystem::exists(file)) throw std::runtime_error("File statistics.txt cannot be found");
  // The list is loaded into a local manager that reaches the holder only at the end, so a load
  // that throws leaves the holder empty and the next call tries again.
  std::unique_ptr<TStatsManager> manager(new TStatsManager());
  manager->FStatistics.LoadFromFile(file);
  // With the first line dropped, the second line of the file becomes entry 0 and pairs with slot
  // kRSquared; reordering the file would shift values to the wrong names.
  if (manager->FStatistics.Count() > 0) manager->FStatistics.Delete(0);
  Holder() = std::move(manager);
  return *Holder();
}

// References obtained from Instance dangle after this call, and the next Instance reads the file
// again.
void TStatsManager::FreeInstance() { Holder().reset(); }

void TStatsManager::LoadStats(const TStatisticsArray& aStatsArray, bool ShowMissingValCode,
                              TStringList& aKeyValues) const {
  const std::string missingText = FloatToStrGeneral(MissingValue);
  for (int i = 0; i < FStatistics.Count(); ++i) {
    const double v = aStatsArray[quenlib::summary::kRSquared + i];
    const std::string key = FStatistics.Names(i);
    // The missing code is recognised by its printed form, so a value that prints the same counts
    // as missing too.
    if (FloatToStrGeneral(v) != missingText || ShowMissingValCode)
      aKeyValues.Add(key + "=" + Fixed7_3(v));
    else
      aKeyValues.Add(key + "=*");
  }
}

void TStatsManager::LoadStats(const TStatisticsArray& aStatsArray, TModelIndicatifs& ModelIndicatifs) const {
  for (const TPropertyInfo& property : ModelIndicatifs.Properties()) {
    const int line = FStatistics.IndexOfName(property.Name);
    // A property whose name is not in the list keeps the value it had.
    if (line < 0 || !property.Writable()) continue;
    try {
      SetPropValue(ModelIndicatifs, property.Name, aStatsArray[quenlib::summary::kRSquared + line]);
    } catch (const EVariantError&) {
      // a value the property's type refuses is passed over
    }
  }
}

void TStatsManager::LoadExtraStats(int Timetrend, const TCoefficientsMatrix& Coefficients,
                                   TModelIndicatifs& ModelIndicatifs) const {
  // Coefficient rows run constant, linear trend, quadratic trend, then indicators. A trend term
  // beyond the order Timetrend is stored as 0, because its row then belongs to an indicator or to
  // nothing.
  ModelIndicatifs.SetCONST_COEF(Coefficients(1, quenlib::coef::kEstimate));
  ModelIndicatifs.SetTIMETREND_LIN(Timetrend >= 1 ? Coefficients(2, quenlib::coef::kEstimate) : 0);
  ModelIndicatifs.SetTIMETREND_QUAD(Timetrend >= 2 ? Coefficients(3, quenlib::coef::kEstimate) : 0);
  auto* regression = dynamic_cast<TRegressionIndicatifs*>(&ModelIndicatifs);
  if (regression == nullptr) return;
  const int k = regression->GetNumInclIndicators();
  // Indicators start right after the constant and the trend terms: with Timetrend 1 and k = 2 they
  // are rows 3 and 4.
  regression->SetIndicatorTValues(JoinGeneral(Coefficients, quenlib::coef::kTValue, Timetrend + 2, Timetrend + 1 + k));
  regression->SetIndicatorPValues(JoinGeneral(Coefficients, quenlib::coef::kPValue, Timetrend + 2, Timetrend + 1 + k));
}

std::unique_ptr<TRegressionIndicatifs> TStatsManager::GetIndicatifs(
    int NumObs, int Trend, int NumIncluded, double Offset, const TIndicatorArray& Included,
    const TStatisticsArray& Statistics, const TCoefficientsMatrix& Coefficients) const {
  auto record = std::make_unique<TRegressionIndicatifs>();
  record->SetDirty(false);
  TStringList* indicators = nullptr;
  record->GetIncludedIndicators(indicators);
  for (int i = 1; i <= NumIncluded; ++i) indicators->Add(std::to_string(Included[i]));
  record->SetNUMBER_OF_YEARS(NumObs);
  record->SetYEAR_OFFSET(std::nearbyint(Offset));
  record->SetORDER_OF_TIMETREND(Trend);
  LoadStats(Statistics, *record);
  LoadExtraStats(Trend, Coefficients, *record);
  return record;
}

int TStatsManager::GetStatistics(const TStringList* ResultTree, const TIntegerList& IndicatorList,
                                 const TOptionsArray& Options, const TIndicatorPropArray& CoeffSigns,
                                 TStatisticsMatrix& SummaryStats, TTValuesMatrix& TValues,
                                 TTCodesMatrix& TCodes) const {
  int criterion = static_cast<int>(std::nearbyint(Options[quenlib::option::kModelOrdering]));
  if (criterion == 5) criterion = 4;  // Mallows Cp: ordered by adjusted R-squared
  const double significance = Options[quenlib::option::kSignificance];
  constexpr int kMaxPerGroup = 40;

  // Row 1 is left as the caller filled it, except for its Mallows Cp; models are written from row
  // 2 on.
  for (int row = 2; row <= TStatisticsMatrix::Rows; ++row)
    for (int col = 1; col <= TStatisticsMatrix::Columns; ++col) SummaryStats(row, col) = 0;
  SummaryStats(1, quenlib::modelrow::kMallowsCp) = MissingValue;
  TValues.Fill(MissingValue);
  TCodes.Fill(0);

  int r = 1;
  // Tested after the clearing, so a null tree still leaves no old results behind. It returns 0,
  // whereas a tree without models returns 1.
  if (ResultTree == nullptr) return 0;
  for (int g = 1; g <= ResultTree->Count(); ++g) {
    auto* group = dynamic_cast<TIndexedCollection*>(ResultTree->Objects(g - 1));
    // A skipped group still uses up its number g, which is stored below as the number of
    // indicators, so a group's place in the tree has to match its model size.
    if (group == nullptr || group->size() < 1) continue;
    std::unique_ptr<TComparison> comparison = TComparatorFactory::CreateComparator(criterion);
    if (!comparison) throw std::runtime_error("Unable to sort the found regression models");
    // This reorders the caller's own group, and has to precede the cut so that the models kept are
    // the first in the chosen order.
    group->Sort(*comparison);
    const int taken = std::min(group->size(), kMaxPerGroup);
    for (int k = 1; k <= taken; ++k) {
      auto* record = dynamic_cast<TRegressionIndicatifs*>(group->getItem(group->getFirstIndex() + k - 1));
      if (record == nullptr) throw EInvalidCast();
      // r runs on across groups: groups of 50 and 3 models fill rows 2 to 41 and 42 to 44, and 44
      // is returned.
      ++r;
      SummaryStats(r, quenlib::modelrow::kStatus) = quenlib::kStatusOk;
      SummaryStats(r, quenlib::modelrow::kIndicators) = g;
      SummaryStats(r, quenlib::modelrow::kRSquared) = record->GetRSQ();
      SummaryStats(r, quenlib::modelrow::kRSquaredAdj) = record->GetRSQ_ADJ();
      SummaryStats(r, quenlib::modelrow::kMallowsCp) = record->GetMALLOWS_CP();
      SummaryStats(r, quenlib::modelrow::kResStdDev) = record->GetRES_STD_DEV();
      SummaryStats(r, quenlib::modelrow::kResidualDf) = record->GetRES_DF();
      SummaryStats(r, quenlib::modelrow::kRmsqErrPred) = record->GetRMSQ_ERR_PRED();
      SummaryStats(r, quenlib::modelrow::kPrediction) = MissingValue;
      SummaryStats(r, quenlib::modelrow::kStdErrPredMean) = record->GetSTD_ERR_PRED_MEAN();
      SummaryStats(r, quenlib::modelrow::kStdErrPredNew) = record->GetSTD_ERR_PRED_NEW();
      SummaryStats(r, quenlib::modelrow::kMaxVif) = record->GetMAX_VAR_INFL_FACT();
      SummaryStats(r, quenlib::modelrow::kRankInSize) = k;

      TStringList* indicators = nullptr;
      TStringList* tValues = nullptr;
      TStringList* pValues = nullptr;
      record->GetIncludedIndicators(indicators, tValues, pValues);
      for (int i = 0; i < indicators->Count(); ++i) {
        const int p = IndicatorList.IndexOf(Integer(indicators->Get(i)));
        if (p < 0) break;
        const double t = StrToFloatFixed(tValues->Get(i));
        TValues(r, p + 1) = t;
        int code = StrToFloatFixed(pValues->Get(i)) > significance ? 2 : 0;
        // The code adds 2 for a p value above the significance level and 1 for a sign other than
        // the expected one, where 0 means no expectation. With significance 0.05, p = 0.2, t =
        // -1.3 and expected sign 1 the code is 3. A t of exactly 0 also counts as a mismatch.
        if (CoeffSigns[p + 1] != 0 && Sign(t) != CoeffSigns[p + 1]) ++code;
        TCodes(r, p + 1) = code;
      }
    }
  }
  return r;
}
