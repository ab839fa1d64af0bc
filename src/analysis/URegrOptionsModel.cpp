/*
 * Holds the choices behind a regression run: the statistics to show, the criterion for the best
 * model, and a sign and a rank for each indicator, and converts them to and from short strings.
 * Statistics are found by label and criteria by number, because the calibration mode and the
 * method insert and remove entries and so shift positions. The first two characters of an
 * indicator's name give its number, which sorts the indicators and fixes their places in the sign
 * and rank strings. Load the indicators first, then build the rows with ShowIndicators, and only
 * then apply signs and ranks, which change existing rows only.
 */
#include "analysis/URegrOptionsModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "analysis/USignificance.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/UObject.h"

namespace lbl = regrlabels;

namespace {

// The number identifies a criterion and is independent of its place in the list.
// AdaptCriteriaForIndicators takes removed entries back from here, so this list itself must stay
// complete.
const std::vector<TCriterion>& FirstSixCriteria() {
  static const std::vector<TCriterion> criteria = {
      {"R-squared", 3},
      {"R-squared adjusted", 4},
      {"Root mean squared error for prediction", 8},
      {"Standard error of prediction for mean", 10},
      {"Standard error of prediction", 11},
      {"Residual standard deviation", 6},
  };
  return criteria;
}

// Kept apart from the six because it is in the list only while the best-subset method is on.
const TCriterion kMallowsCriterion{"Corrected Mallows Cp", 5};

// Empty entries are dropped, so an empty text gives no codes at all, which ShowIndicators relies
// on to recognise that there is no restriction.
std::vector<std::string> SplitCodes(const std::string& aText) {
  TStringList list;
  list.SetCommaText(aText);
  std::vector<std::string> codes;
  for (int i = 0; i < list.Count(); ++i)
    if (!list[i].empty()) codes.push_back(list[i]);
  return codes;
}

bool Holds(const std::vector<std::string>& aCodes, const std::string& aCode) {
  return std::find(aCodes.begin(), aCodes.end(), aCode) != aCodes.end();
}

// A rank as one character: a digit below 10, else the character with code number + 55.
char RankCharacter(int aRank) { return static_cast<char>(aRank < 10 ? '0' + aRank : aRank + 55); }

// The inverse of RankCharacter: rank 10 is written as 'A' (65) and read back as 65 - 55. The cast
// is needed from rank 73 on, where the code passes 127 and a signed char would turn negative.
int RankOfCharacter(char aCharacter) {
  return aCharacter >= '0' && aCharacter <= '9' ? aCharacter - '0' : static_cast<unsigned char>(aCharacter) - 55;
}

}  // namespace

// --- comparison --------------------------------------------------------------------------------

int TComparisonByName::NumberOf(const std::string& aIndicatorName) {
  // Both characters must be used up: "07 Rain" gives 7, while "7 Rain" stops after one digit and
  // gives 31, as does a shorter name. Such names sort behind numbers up to 30. A minus sign is
  // accepted by from_chars, so callers that use the number as a position test its lower end too.
  int number = 0;
  if (aIndicatorName.size() < 2) return 31;
  const char* first = aIndicatorName.data();
  const auto [end, error] = std::from_chars(first, first + 2, number);
  return error == std::errc() && end == first + 2 ? number : 31;
}

// Negative, zero or positive as the first number is lower, equal or higher. Two-character numbers
// are too small for the subtraction to overflow.
int TComparisonByName::compare(TObject* aObject1, TObject* aObject2) const {
  auto* indicator1 = dynamic_cast<TIndicator*>(aObject1);
  auto* indicator2 = dynamic_cast<TIndicator*>(aObject2);
  Assert(indicator1 != nullptr && indicator2 != nullptr, "TComparisonByName compares indicators only");
  return NumberOf(indicator1->GetIndicatorName()) - NumberOf(indicator2->GetIndicatorName());
}

// --- model -------------------------------------------------------------------------------------

std::string TRegrOptionsModel::TooManyStatisticsText() {
  return "A maximum of " + std::to_string(kMaxShown) + " statistics can be displayed at a time.";
}

// A line reads key=label and the list shows the label. A line without an equals sign is shown
// whole, but it has no key and therefore never appears in GetStatsToDisplay.
TRegrOptionsModel::TRegrOptionsModel(const TStringList& aStatisticLines)
    : FStatisticLines(aStatisticLines), FCriteria(FirstSixCriteria()) {
  for (int i = 0; i < FStatisticLines.Count(); ++i) {
    const std::string& line = FStatisticLines[i];
    const auto eq = line.find('=');
    FStatistics.push_back({eq == std::string::npos ? line : line.substr(eq + 1), false});
  }
}

void TRegrOptionsModel::SetIndicators(std::vector<std::pair<std::string, std::string>> aCodesAndNames) {
  // The stable sort keeps the given order among equal numbers, which matters for names without a
  // number, as they all count as 31.
  std::stable_sort(aCodesAndNames.begin(), aCodesAndNames.end(), [](const auto& a, const auto& b) {
    return TComparisonByName::NumberOf(a.second) < TComparisonByName::NumberOf(b.second);
  });
  FIndicators = std::move(aCodesAndNames);
  FIndicatorsLoaded = true;
}

// --- statistics list ---------------------------------------------------------------------------

int TRegrOptionsModel::IndexOfLabel(const std::string& aLabel) const {
  for (std::size_t i = 0; i < FStatistics.size(); ++i)
    if (FStatistics[i].Label == aLabel) return static_cast<int>(i);
  return -1;
}

// A label already in the list stays where it is with its selection, so repeated calls are
// harmless. A new one starts unselected and cannot push the selection over the limit.
void TRegrOptionsModel::InsertLabel(int aPosition, const std::string& aLabel) {
  if (IndexOfLabel(aLabel) >= 0) return;
  const int position = std::clamp(aPosition, 0, static_cast<int>(FStatistics.size()));
  FStatistics.insert(FStatistics.begin() + position, {aLabel, false});
}

void TRegrOptionsModel::RemoveLabel(const std::string& aLabel) {
  const int index = IndexOfLabel(aLabel);
  if (index >= 0) FStatistics.erase(FStatistics.begin() + index);
}

// Ignores an index outside the list, so the -1 of a failed label search can be passed straight in,
// as Select and MakeShown do.
void TRegrOptionsModel::SetSelected(int aIndex, bool aSelected) {
  if (aIndex >= 0 && aIndex < static_cast<int>(FStatistics.size()))
    FStatistics[static_cast<std::size_t>(aIndex)].Selected = aSelected;
}

void TRegrOptionsModel::Select(const std::string& aLabel, bool aSelected) { SetSelected(IndexOfLabel(aLabel), aSelected); }

int TRegrOptionsModel::SelectedCount() const {
  return static_cast<int>(std::count_if(FStatistics.begin(), FStatistics.end(), [](const auto& s) { return s.Selected; }));
}

// Searches the lines given at construction and not the current list, so a label keeps its key
// while it is removed. The split is at the first equals sign, as in the constructor.
std::string TRegrOptionsModel::KeyOf(const std::string& aLabel) const {
  for (int i = 0; i < FStatisticLines.Count(); ++i) {
    const std::string& line = FStatisticLines[i];
    const auto eq = line.find('=');
    if (eq != std::string::npos && line.substr(eq + 1) == aLabel) return line.substr(0, eq);
  }
  return "";
}

std::string TRegrOptionsModel::LabelOf(const std::string& aKey) const {
  for (int i = 0; i < FStatisticLines.Count(); ++i) {
    const std::string& line = FStatisticLines[i];
    const auto eq = line.find('=');
    if (eq != std::string::npos && line.substr(0, eq) == aKey) return line.substr(eq + 1);
  }
  return "";
}

// The keys follow the current order of the list, not the order in which they were selected.
std::string TRegrOptionsModel::GetStatsToDisplay() const {
  std::string keys;
  for (const TStatisticItem& item : FStatistics) {
    if (!item.Selected) continue;
    const std::string key = KeyOf(item.Label);
    if (!key.empty()) keys += (keys.empty() ? "" : ",") + key;
  }
  return keys;
}

// A key whose label is not in the list at the moment is passed over.
void TRegrOptionsModel::SetStatsToDisplay(const std::string& aKeys) {
  for (TStatisticItem& item : FStatistics) item.Selected = false;
  for (const std::string& key : SplitCodes(aKeys)) Select(LabelOf(key), true);
}

// Reads one flag per item in list order. Flag 2 belongs to Mallows Cp and is skipped while that
// item is absent: "YNYY" then sets item 0 on, item 1 off and item 2 from the last flag. Items
// beyond the end of the text keep their state.
void TRegrOptionsModel::ApplyStatsToDisplayFlags(const std::string& aFlags) {
  const bool hasMallows = IndexOfLabel(lbl::kMallowsCp) >= 0;
  int count = 0;
  std::size_t item = 0;
  for (std::size_t c = 0; c < aFlags.size() && item < FStatistics.size(); ++c) {
    if (c == 2 && !hasMallows) continue;
    const bool shown = aFlags[c] == 'Y';
    FStatistics[item].Selected = shown;
    count += shown ? 1 : 0;
    ++item;
  }
  // With room left under the maximum, the second item is switched on as well, whatever its flag
  // said.
  if (count < kMaxShown && FStatistics.size() > 1) FStatistics[1].Selected = true;
}

void TRegrOptionsModel::SelectDefaultStatistics() {
  for (TStatisticItem& item : FStatistics) item.Selected = false;
  for (const char* label : {lbl::kRSquared, lbl::kResidualStdDev, lbl::kRmsep, lbl::kSePred}) Select(label, true);
}

// Inserting at 6, 7 and 8 in turn gives the order prediction, standard error for the mean,
// standard error. Labels already present are not moved.
void TRegrOptionsModel::AdaptPredictionStatisticsForReset(bool aCalibrationMode) {
  const char* const labels[] = {lbl::kPrediction, lbl::kSePredMean, lbl::kSePred};
  for (int i = 0; i < 3; ++i)
    if (aCalibrationMode)
      RemoveLabel(labels[i]);
    else
      InsertLabel(i + 6, labels[i]);
}

// All three go in at position 3, each pushing the one before it down, so the array is in reverse:
// the prediction comes last and ends up first.
void TRegrOptionsModel::AdaptPredictionStatisticsForIndicators(bool aCalibrationMode) {
  for (const char* label : {lbl::kSePred, lbl::kSePredMean, lbl::kPrediction})
    if (aCalibrationMode)
      RemoveLabel(label);
    else
      InsertLabel(3, label);
}

bool TRegrOptionsModel::LimitSelection(int aIndex) {
  if (SelectedCount() <= kMaxShown) return false;
  // The item at aIndex gives way first. When the selection was one over the limit and this item
  // was selected, that is enough and the loop below does nothing.
  SetSelected(aIndex, false);
  const int size = static_cast<int>(FStatistics.size());
  // The walk begins towards the start if the item just before is selected, else towards the end.
  const bool towardsStart = aIndex > 0 && aIndex - 1 < size && FStatistics[static_cast<std::size_t>(aIndex - 1)].Selected;
  // Walk the chosen side first; when it is used up, the other side (the loop always ends).
  for (int pass = 0; pass < 2 && SelectedCount() > kMaxShown; ++pass) {
    // Pass 0 takes the chosen direction and pass 1 the opposite one, both starting beside aIndex.
    const int step = (pass == 0) == towardsStart ? -1 : 1;
    for (int i = aIndex + step; i >= 0 && i < size && SelectedCount() > kMaxShown; i += step) SetSelected(i, false);
  }
  return true;
}

// --- criteria ----------------------------------------------------------------------------------

int TRegrOptionsModel::IndexOfCriterion(int aNumber) const {
  for (std::size_t i = 0; i < FCriteria.size(); ++i)
    if (FCriteria[i].Number == aNumber) return static_cast<int>(i);
  return -1;
}

// The choice is remembered by number and looked up again, since an insertion shifts positions.
// With criterion 8 chosen at index 2, an insertion at 0 moves FChosen to 3. No choice stays no
// choice.
void TRegrOptionsModel::InsertCriterion(int aPosition, const TCriterion& aCriterion) {
  if (IndexOfCriterion(aCriterion.Number) >= 0) return;
  const int chosen = GetBestModelSelection();
  const int position = std::clamp(aPosition, 0, static_cast<int>(FCriteria.size()));
  FCriteria.insert(FCriteria.begin() + position, aCriterion);
  FChosen = chosen == 0 ? -1 : IndexOfCriterion(chosen);
}

void TRegrOptionsModel::RemoveCriterion(int aNumber) {
  const int index = IndexOfCriterion(aNumber);
  if (index < 0) return;
  const int chosen = GetBestModelSelection();
  FCriteria.erase(FCriteria.begin() + index);
  // Removing the chosen criterion leaves none chosen; SwitchMethod depends on this to fall back to
  // its default.
  FChosen = chosen == aNumber || chosen == 0 ? -1 : IndexOfCriterion(chosen);
}

// 0 stands for no choice, so no criterion may have the number 0.
int TRegrOptionsModel::GetBestModelSelection() const {
  return FChosen >= 0 && FChosen < static_cast<int>(FCriteria.size()) ? FCriteria[static_cast<std::size_t>(FChosen)].Number
                                                                       : 0;
}

// An unknown number clears the choice, because the search then returns -1.
void TRegrOptionsModel::SetBestModelSelection(int aNumber) { FChosen = IndexOfCriterion(aNumber); }

void TRegrOptionsModel::ChooseCriterionIndex(int aIndex) {
  FChosen = aIndex >= 0 && aIndex < static_cast<int>(FCriteria.size()) ? aIndex : -1;
}

void TRegrOptionsModel::AdaptCriteriaForIndicators(bool aCalibrationMode) {
  for (const int number : {10, 11}) {
    if (aCalibrationMode) {
      RemoveCriterion(number);
    } else {
      const auto& all = FirstSixCriteria();
      // The search always succeeds, as 10 and 11 are both among the first six, so the result can
      // be dereferenced.
      const auto it = std::find_if(all.begin(), all.end(), [&](const TCriterion& c) { return c.Number == number; });
      InsertCriterion(3, *it);
    }
  }
}

int TRegrOptionsModel::LastSelected() const {
  for (int i = static_cast<int>(FStatistics.size()) - 1; i >= 0; --i)
    if (FStatistics[static_cast<std::size_t>(i)].Selected) return i;
  return -1;
}

// Swaps one statistic for another so that the number shown stays the same. The first selected
// label in aPreferred gives way, else the last selected item of the list. With nothing selected,
// drop stays -1 and the new label is simply added.
void TRegrOptionsModel::MakeShown(const std::string& aLabel, const std::vector<std::string>& aPreferred) {
  const int index = IndexOfLabel(aLabel);
  if (index < 0 || FStatistics[static_cast<std::size_t>(index)].Selected) return;
  int drop = -1;
  for (const std::string& preferred : aPreferred) {
    const int other = IndexOfLabel(preferred);
    if (other >= 0 && FStatistics[static_cast<std::size_t>(other)].Selected) {
      drop = other;
      break;
    }
  }
  // Chosen before the new label is selected, so that the label cannot be its own replacement.
  if (drop < 0) drop = LastSelected();
  SetSelected(drop, false);
  SetSelected(index, true);
}

void TRegrOptionsModel::CriterionChanged() {
  // By the chosen criterion's statistic (its number), so that the rule holds wherever the
  // calibration mode has moved the items.
  switch (GetBestModelSelection()) {
    // Related statistics replace each other: if R-squared is shown and the adjusted one becomes
    // the criterion, R-squared gives up its place and the other statistics stay.
    case 3: MakeShown(lbl::kRSquared, {lbl::kAdjustedRSquared}); break;
    case 4: MakeShown(lbl::kAdjustedRSquared, {lbl::kRSquared}); break;
    case 8: MakeShown(lbl::kRmsep, {lbl::kSePredMean, lbl::kSePred}); break;
    case 10: MakeShown(lbl::kSePredMean, {lbl::kRmsep, lbl::kSePred}); break;
    case 11: MakeShown(lbl::kSePred, {lbl::kRmsep, lbl::kSePredMean}); break;
    case 6: MakeShown(lbl::kResidualStdDev, {}); break;
    case 5: MakeShown(lbl::kMallowsCp, {}); break;
    default: break;
  }
}

// --- method ------------------------------------------------------------------------------------

void TRegrOptionsModel::SwitchMethod(bool aBestSubset) {
  if (aBestSubset) {
    if (IndexOfCriterion(kMallowsCriterion.Number) < 0) InsertCriterion(static_cast<int>(FCriteria.size()), kMallowsCriterion);
    // Applies only when nothing is chosen; an existing choice survives the change of method.
    if (FChosen < 0) SetBestModelSelection(8);
    // Position 2 is the place that ApplyStatsToDisplayFlags expects for this label.
    InsertLabel(2, lbl::kMallowsCp);
    InsertLabel(static_cast<int>(FStatistics.size()), lbl::kMaxVif);
  } else {
    // Has to come before the test of FChosen: if Mallows Cp was the choice, its removal clears it
    // and criterion 8 takes over.
    RemoveCriterion(kMallowsCriterion.Number);
    if (FChosen < 0) SetBestModelSelection(8);
    RemoveLabel(lbl::kMallowsCp);
    RemoveLabel(lbl::kMaxVif);
  }
}

// --- coefficient grid --------------------------------------------------------------------------

void TRegrOptionsModel::ShowIndicators(int aNutsCode, const std::string& aForced, const std::string& aFree) {
  // The rows are built anew, so signs and moves made earlier are lost and have to be applied
  // again. Without an area the grid stays empty.
  FRows.clear();
  if (aNutsCode == 0) return;
  const std::vector<std::string> forced = SplitCodes(aForced);
  const std::vector<std::string> free = SplitCodes(aFree);
  // With both lists empty every indicator gets a row, marked neither free nor forced.
  const bool all = forced.empty() && free.empty();
  for (const auto& [code, name] : FIndicators) {
    const bool isFree = Holds(free, code);
    const bool isForced = Holds(forced, code);
    if (!all && !isFree && !isForced) continue;
    // A code found in both lists counts as free.
    FRows.push_back({name, TSignChoice::Unknown, isFree ? "Free" : (isForced ? "Forced" : ""), code});
  }
}

void TRegrOptionsModel::SetRowSign(int aRow, TSignChoice aSign) {
  if (aRow >= 0 && aRow < static_cast<int>(FRows.size())) FRows[static_cast<std::size_t>(aRow)].Sign = aSign;
}

void TRegrOptionsModel::SetAllSigns(TSignChoice aSign) {
  for (TCoefficientRow& row : FRows) row.Sign = aSign;
}

// Returns the row's new index, or aRow unchanged if the move would leave the grid, so the caller
// can keep the row selected either way.
int TRegrOptionsModel::MoveRow(int aRow, int aDelta) {
  const int target = aRow + aDelta;
  if (aRow < 0 || aRow >= static_cast<int>(FRows.size()) || target < 0 || target >= static_cast<int>(FRows.size()))
    return aRow;
  std::swap(FRows[static_cast<std::size_t>(aRow)], FRows[static_cast<std::size_t>(target)]);
  return target;
}

std::string TRegrOptionsModel::GetSigns() const {
  // Position k holds the sign of indicator number k; indicators not in the grid have none.
  int highest = 0;
  for (const auto& indicator : FIndicators) {
    const int number = TComparisonByName::NumberOf(indicator.second);
    if (number >= 1 && number <= kMaxIndicators) highest = std::max(highest, number);
  }
  // The length follows the highest number of all loaded indicators, not of the rows. With highest
  // number 4, a positive 02 and a negative 04 give "S0+0-". None and Unknown are both written as
  // 0.
  std::string signs(static_cast<std::size_t>(highest), '0');
  for (const TCoefficientRow& row : FRows) {
    const int number = TComparisonByName::NumberOf(row.Name);
    if (number < 1 || number > highest) continue;
    signs[static_cast<std::size_t>(number - 1)] =
        row.Sign == TSignChoice::Positive ? '+' : (row.Sign == TSignChoice::Negative ? '-' : '0');
  }
  return "S" + signs;
}

std::string TRegrOptionsModel::GetRanks() const {
  // Position k holds the place of indicator number k: its grid row, or the next places after the
  // last row for the indicators not in the grid, in number order.
  int highest = 0;
  for (const auto& indicator : FIndicators) {
    const int number = TComparisonByName::NumberOf(indicator.second);
    if (number >= 1 && number <= kMaxIndicators) highest = std::max(highest, number);
  }
  // -1 marks an indicator without a row until the last loop gives it a place. With indicators 01
  // to 04 and the rows 03, 01, the ranks become 1, 2, 0, 3 and the text "#1203".
  std::vector<int> ranks(static_cast<std::size_t>(highest), -1);
  for (std::size_t r = 0; r < FRows.size(); ++r) {
    const int number = TComparisonByName::NumberOf(FRows[r].Name);
    if (number >= 1 && number <= highest) ranks[static_cast<std::size_t>(number - 1)] = static_cast<int>(r);
  }
  int next = static_cast<int>(FRows.size());
  std::string text = "#";
  for (int& rank : ranks) {
    if (rank < 0) rank = next++;
    text += RankCharacter(rank);
  }
  return text;
}

void TRegrOptionsModel::SetSigns(const std::string& aText) {
  const std::string text = !aText.empty() && aText[0] == 'S' ? aText.substr(1) : aText;
  for (TCoefficientRow& row : FRows) {
    // A row whose number lies beyond the text stays at None, while any character other than plus
    // or minus gives Unknown. The leading S is optional.
    row.Sign = TSignChoice::None;
    const int number = TComparisonByName::NumberOf(row.Name);
    if (number <= 0 || number > static_cast<int>(text.size())) continue;
    const char c = text[static_cast<std::size_t>(number - 1)];
    row.Sign = c == '+' ? TSignChoice::Positive : (c == '-' ? TSignChoice::Negative : TSignChoice::Unknown);
  }
}

void TRegrOptionsModel::SetRanks(const std::string& aText) {
  const std::string text = !aText.empty() && aText[0] == '#' ? aText.substr(1) : aText;
  // Fills the rows from the top. For "#1203" and the rows 01 to 04, rank 0 stands at the third
  // place, so 03 moves to the top; then 01, 02 and 04 are already in place. A rank that is
  // missing, or whose indicator has no row, moves nothing.
  for (int i = 0; i < static_cast<int>(FRows.size()); ++i) {
    int k = 0;
    for (std::size_t pos = 0; pos < text.size(); ++pos)
      if (RankOfCharacter(text[pos]) == i) {
        k = static_cast<int>(pos) + 1;
        break;
      }
    if (k == 0) continue;
    // The row of the indicator numbered k moves to row i.
    std::string code;
    for (const auto& indicator : FIndicators)
      if (TComparisonByName::NumberOf(indicator.second) == k) code = indicator.first;
    for (int r = 0; r < static_cast<int>(FRows.size()); ++r)
      if (!code.empty() && FRows[static_cast<std::size_t>(r)].Code == code && r != i) {
        // Copied first, because the erase destroys the element and shifts those after it.
        TCoefficientRow row = FRows[static_cast<std::size_t>(r)];
        FRows.erase(FRows.begin() + r);
        FRows.insert(FRows.begin() + i, row);
        break;
      }
  }
}

// --- spins -------------------------------------------------------------------------------------

namespace {

// Whether the shortest decimal text of x, taken in single precision, begins with "1".
bool TextBeginsWithOne(double aX) {
  // Single precision removes the rounding noise of the callers: (1.1 - 1) * 10 is slightly above 1
  // as a double but exactly "1" here, and a value just below 1 does not turn into "0.999...".
  const float x = static_cast<float>(aX);
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
  return error == std::errc() && end > buffer && buffer[0] == '1';
}

}  // namespace

bool TRegrOptionsModel::VifUp(double& aMaxVif, double& aEdit) {
  // From 1 itself x would be 0 and the value could never rise, so it is first lifted to 1.1.
  if (std::fabs(aMaxVif - 1) < 0.001) aMaxVif = 1.1;
  const double x = static_cast<float>((aMaxVif - 1) * 10);
  // Steps alternate between factors of 5 and 2 in x: 1.1, 1.5, 2, 6, 11, 51, which is x = 1, 5,
  // 10, 50, 100, 500. A leading 1 means the factor 5 is due.
  aEdit = TextBeginsWithOne(x) ? x * 0.5 + 1 : x * 0.2 + 1;
  aMaxVif = aEdit;
  return true;
}

bool TRegrOptionsModel::VifDown(double& aMaxVif, double& aEdit) {
  // 1.1 is the lowest step; false tells the caller that nothing changed, but only if the edit
  // shows that value too.
  if (std::fabs(aMaxVif - 1.1) < 0.001 && std::fabs(aEdit - aMaxVif) < 0.001) return false;
  const double x = static_cast<float>((aMaxVif - 1) * 10);
  // The steps of VifUp backwards: 2 has x = 10 and gives 10 / 20 + 1 = 1.5, and 1.5 has x = 5 and
  // gives 5 / 50 + 1 = 1.1.
  aEdit = TextBeginsWithOne(x) ? x / 20 + 1 : x / 50 + 1;
  aMaxVif = aEdit;
  return true;
}

// The limits are tested before the step, so the value stays inside them for steps of 1. At a limit
// it is left unchanged and false is returned, while a step back into the range is still allowed.
bool TRegrOptionsModel::StepWithin(int& aValue, int aDelta, int aLow, int aHigh) {
  if ((aDelta < 0 && aValue <= aLow) || (aDelta > 0 && aValue >= aHigh)) return false;
  aValue += aDelta;
  return true;
}

double TRegrOptionsModel::SignificanceStep(double aValue, bool aUp) {
  // 0.001 and 0.1 have no exact binary form; the small tolerance lets both end levels through when
  // they carry a rounding error.
  if (aValue < 0.001 - 1e-12 || aValue > 0.1 + 1e-12) throw std::runtime_error("Significance level not within usual range");
  return TSignificance::ToFloat(aUp ? TSignificance::GetNextLevel(aValue) : TSignificance::GetPrevLevel(aValue));
}
