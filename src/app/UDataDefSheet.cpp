/*
 * Keeps the cells, boxes and colours of a data grid together with the list of excluded years, and
 * lays observations out as one row per calendar year. TakePeriod comes first, since it sets
 * StartYear, EndYear and TargetYear; the caller then sizes the grid, the boxes and columns are
 * filled from the year lists, and ticks and colours are derived from cells and exclusions. The
 * year lists are shared by the filling methods and rebuilt when Dirty is set. Ticks changed in the
 * grid count once UpdateExcludedYears or SetYearIncluded has carried them into the excluded list.
 */
#include "app/UDataDefSheet.h"

#include <cmath>
#include <stdexcept>

#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "framework/UTextUtilities.h"

namespace {

// The entry that an excluded list holds when no year is excluded, so that its text is not empty.
const std::string kNone = "1900";
const std::string kMissingText = "*";
const std::string kEmpty;

// Runs backwards so that a deletion does not shift entries still to be visited. The count test
// spares the last entry, so a list of nothing but 1900 keeps one.
void RemovePlaceholderBesideYears(TStringList& aList) {
  for (int i = aList.Count() - 1; i >= 0 && aList.Count() > 1; --i)
    if (aList[i] == kNone) aList.Delete(i);
}

}  // namespace

// --- TDataGrid ------------------------------------------------------------------------------

void TDataGrid::SetSize(int aRowCount, int aColCount) {
  // Negative sizes become 0. Every cell, comment, colour and box is reset, even when the size
  // stays the same, which is what Clear relies on.
  FRows = std::max(aRowCount, 0);
  FCols = std::max(aColCount, 0);
  const auto cells = static_cast<std::size_t>(FRows) * static_cast<std::size_t>(FCols);
  FCells.assign(cells, {});
  FComments.assign(cells, {});
  FColours.assign(cells, TCellColour::White);
  FChecks.assign(static_cast<std::size_t>(FRows), std::nullopt);
}

void TDataGrid::Clear() { SetSize(FRows, FCols); }

bool TDataGrid::ValidCell(int aCol, int aRow) const {
  return aCol >= 0 && aCol < FCols && aRow >= 0 && aRow < FRows;
}

// Cells lie row by row: with 3 columns, column 2 of row 4 is at 4 * 3 + 2 = 14.
std::size_t TDataGrid::At(int aCol, int aRow) const {
  if (!ValidCell(aCol, aRow))
    throw std::out_of_range("Grid index out of range (" + std::to_string(aCol) + ", " +
                            std::to_string(aRow) + ")");
  return static_cast<std::size_t>(aRow) * static_cast<std::size_t>(FCols) + static_cast<std::size_t>(aCol);
}

// Reading outside the grid gives an empty text, whereas writing there throws through At.
const std::string& TDataGrid::Cell(int aCol, int aRow) const {
  return ValidCell(aCol, aRow) ? FCells[At(aCol, aRow)] : kEmpty;
}
void TDataGrid::SetCell(int aCol, int aRow, const std::string& aText) { FCells[At(aCol, aRow)] = aText; }

// No value means that the row has no box or does not exist, which differs from a box that is not
// ticked.
std::optional<bool> TDataGrid::Check(int aRow) const {
  if (aRow < 0 || aRow >= FRows) return std::nullopt;
  return FChecks[static_cast<std::size_t>(aRow)];
}
// A box that is already there keeps its tick.
void TDataGrid::AddCheck(int aRow) {
  auto& box = FChecks.at(static_cast<std::size_t>(aRow));
  if (!box) box = false;
}
// A row without a box stays without one; a row outside the grid throws.
void TDataGrid::SetChecked(int aRow, bool aChecked) {
  auto& box = FChecks.at(static_cast<std::size_t>(aRow));
  if (box) box = aChecked;
}
void TDataGrid::RemoveCheck(int aRow) { FChecks.at(static_cast<std::size_t>(aRow)).reset(); }

TCellColour TDataGrid::Colour(int aCol, int aRow) const { return FColours[At(aCol, aRow)]; }
void TDataGrid::SetColour(int aCol, int aRow, TCellColour aColour) { FColours[At(aCol, aRow)] = aColour; }

const std::string& TDataGrid::Comment(int aCol, int aRow) const {
  return ValidCell(aCol, aRow) ? FComments[At(aCol, aRow)] : kEmpty;
}
void TDataGrid::SetComment(int aCol, int aRow, const std::string& aText) { FComments[At(aCol, aRow)] = aText; }

// --- excluded years -----------------------------------------------------------------------------

namespace excludedyears {

TStringList MakeList() {
  TStringList list;
  list.SetDelimiter(',');
  list.SetQuoteChar(' ');
  return list;
}

void SetFromText(TStringList& aList, const std::string& aText, bool aAddPlaceholder) {
  std::vector<std::string> years;
  std::size_t from = 0;
  // The end position is allowed, so an empty text or a trailing comma yields an empty entry that
  // is skipped: "1998,,2003," gives two years.
  while (from <= aText.size()) {
    const auto comma = aText.find(',', from);
    const auto to = comma == std::string::npos ? aText.size() : comma;
    std::string entry = Trim(std::string_view(aText).substr(from, to - from));
    if (!entry.empty()) {
      long long year = 0;
      if (!TryStrToIntFixed(entry, year) || year < 1 || year > 9999)
        throw std::runtime_error("Invalid excluded year: " + entry);
      // Stored as the number's own text, because IsExcluded looks years up in that form.
      years.push_back(std::to_string(year));
    }
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The list is emptied after the whole text has been read, so an invalid entry throws with the
  // old years intact.
  aList.Clear();
  for (const auto& y : years) aList.Add(y);
  if (aAddPlaceholder && aList.Count() == 0) aList.Add(kNone);
  RemovePlaceholderBesideYears(aList);
}

// Changes the list it is given as well: an empty one comes back holding 1900.
std::string ToText(TStringList& aList) {
  RemovePlaceholderBesideYears(aList);
  if (aList.Count() == 0) aList.Add(kNone);
  std::string text;
  for (int i = 0; i < aList.Count(); ++i) text += (i ? "," : "") + aList[i];
  return text;
}

}  // namespace excludedyears

// --- TDataDefSheet ------------------------------------------------------------------------------

std::string ValueText(double aValue) {
  // Compared as text, so a value that prints like MissingValue shows as missing too.
  const std::string text = FloatToStrGeneral(aValue);
  return text == FloatToStrGeneral(MissingValue) ? kMissingText : text;
}

TDataDefSheet::TDataDefSheet() : FExcluded(excludedyears::MakeList()) { FExcluded.Add(kNone); }

bool TDataDefSheet::IsExcluded(int aYear) const { return FExcluded.IndexOf(std::to_string(aYear)) >= 0; }

int TDataDefSheet::FindYearIndex(const TYearArray& aYears, int n, double aYear) {
  n = std::min(n, kMaxYears);
  // The remembered row is checked against the array passed in, so a stale one leads to a new
  // search rather than a wrong row.
  if (FLastFound >= 1 && FLastFound <= n && aYears[FLastFound] == aYear) return FLastFound;
  for (int i = 1; i <= n; ++i)
    if (aYears[i] == aYear) {
      FLastFound = i;
      return i;
    }
  return -1;
}

void TDataDefSheet::BuildYearLists(const TYearArray& aYears, const TYieldArray& aYields, int n) {
  FYearList.clear();
  FCheckList.clear();
  FYieldList.clear();
  FLastFound = 0;
  // Clears Dirty on every way out, including the early return for an empty selection.
  struct TClean {
    bool& Dirty;
    ~TClean() { Dirty = false; }
  } clean{Dirty};
  if (n < 1) return;
  // Years between or after the observations get an entry too. With observations in 2001 and 2003
  // and EndYear 2007, the check list is 1, 0, 1, 0, 0, 0, 0.
  for (int y = static_cast<int>(std::lround(aYears[1])); y <= EndYear; ++y) {
    FYearList.push_back(y);
    const int at = FindYearIndex(aYears, n, y);
    FCheckList.push_back(at > 0 ? 1 : 0);
    FYieldList.push_back(at > 0 ? aYields[at] : MissingValue);
  }
}

// Needs n of at least 1. The last entry is the target year's place and is overwritten with the
// last past year plus five: 2001, 2003 and a third entry give target 2008 and EndYear 2007. The
// first year is read beforehand, since with n = 1 it is the entry overwritten. StartYear can move
// up but not down.
int TDataDefSheet::TakePeriod(TYearArray& aYears, int n) {
  const int firstYear = static_cast<int>(std::lround(aYears[1]));
  StartYear = std::max(StartYear, firstYear);
  TargetYear = n >= 2 ? static_cast<int>(std::lround(aYears[n - 1])) + 5 : firstYear + 5;
  aYears[n] = TargetYear;
  EndYear = TargetYear - 1;
  return firstYear;
}

bool TDataDefSheet::AddIncludeCheckBoxes(const TYearArray& aYears, const TYieldArray& aYields, int n) {
  if (Dirty) BuildYearLists(aYears, aYields, n);
  const int k = static_cast<int>(FYearList.size());
  for (int i = 0; i < k; ++i) {
    // Too few grid rows: the boxes made so far stay, and Dirty makes the next call rebuild the
    // lists.
    if (i + 1 >= Grid.RowCount()) {
      Dirty = true;
      return false;
    }
    Grid.AddCheck(i + 1);
  }
  if (k + 1 < Grid.RowCount()) Grid.SetCell(0, k + 1, "Horizon");
  return true;
}

void TDataDefSheet::FillYearColumn(const TYearArray& aYears, const TYieldArray& aYields, int n) {
  if (Dirty) BuildYearLists(aYears, aYields, n);
  const int k = static_cast<int>(FYearList.size());
  for (int i = 0; i < k && i + 1 < Grid.RowCount(); ++i) Grid.SetCell(1, i + 1, std::to_string(FYearList[i]));
  // The row after the last year belongs to the target year, which has no value yet.
  if (k + 1 < Grid.RowCount()) {
    Grid.SetCell(1, k + 1, std::to_string(TargetYear));
    Grid.SetCell(2, k + 1, kMissingText);
  }
}

void TDataDefSheet::FillYieldColumn(const TYearArray& aYears, const TYieldArray& aYields, int n) {
  if (Dirty) BuildYearLists(aYears, aYields, n);
  for (std::size_t i = 0; i < FYearList.size() && static_cast<int>(i) + 1 < Grid.RowCount(); ++i) {
    const int row = static_cast<int>(i) + 1;
    if (FCheckList[i] == 0) {
      Grid.SetCell(2, row, kMissingText);
      continue;
    }
    const double yield = FYieldList[i];
    // MissingValue is exempt, so that a gap raises no warning. A negative yield is reported but
    // still shown.
    if (yield < 0 && yield != MissingValue) {
      GetUserMessage().setText("Negative yield detected for year " + std::to_string(FYearList[i]) +
                                   "! Please check your data!",
                               umtWarning);
      if (OnBeep) OnBeep();
    }
    Grid.SetCell(2, row, ValueText(yield));
  }
}

int TDataDefSheet::RowYear(int aRow, int aDefault) const {
  long long year = 0;
  return TryStrToIntFixed(Grid.Cell(1, aRow), year) ? static_cast<int>(year) : aDefault;
}

// A tick needs a year inside the period that is not excluded and has a value; rows without a box
// are passed over.
void TDataDefSheet::ApplyIncludeStates() {
  for (int row = 1; row < Grid.RowCount(); ++row) {
    if (!Grid.Check(row)) continue;
    const int y = RowYear(row, 0);
    const std::string& value = Grid.Cell(2, row);
    Grid.SetChecked(row, IsYearIncluded(y) && !value.empty() && value != kMissingText);
  }
}

void TDataDefSheet::ColourRows() {
  for (int row = 1; row < Grid.RowCount() - 1; ++row) {
    const int y = RowYear(row, 0);
    // Tests the exclusion alone and not the period, so a year before StartYear stays white unless
    // it is excluded or has no value.
    if (!IsExcluded(y) && Grid.Cell(2, row) != kMissingText) {
      for (int col = 0; col < Grid.ColCount(); ++col)
        Grid.SetColour(col, row, col >= 3 && Grid.Cell(col, row) == kMissingText ? TCellColour::LightYellow
                                                                                 : TCellColour::White);
    } else {
      for (int col = 0; col < Grid.ColCount(); ++col) Grid.SetColour(col, row, TCellColour::Silver);
    }
  }
  // The target year's row is not greyed; its missing cells turn yellow and the others keep their
  // colour.
  const int last = Grid.RowCount() - 1;
  if (last >= 1)
    for (int col = 1; col < Grid.ColCount(); ++col)
      if (Grid.Cell(col, last) == kMissingText) Grid.SetColour(col, last, TCellColour::LightYellow);
}

void TDataDefSheet::ColourRow(int aRow, bool aIncluded) {
  for (int col = 0; col < Grid.ColCount(); ++col)
    Grid.SetColour(col, aRow, !aIncluded ? TCellColour::Silver
                              : Grid.Cell(col, aRow) == kMissingText ? TCellColour::LightYellow
                                                                     : TCellColour::White);
}

void TDataDefSheet::RemoveIncludeCheckBoxes() {
  for (int row = 0; row < Grid.RowCount(); ++row) Grid.RemoveCheck(row);
  // Takes away the "Horizon" text that AddIncludeCheckBoxes put into the last row.
  if (Grid.RowCount() > 0 && Grid.ColCount() > 0) Grid.SetCell(0, Grid.RowCount() - 1, "");
}

// Rows outside the period are skipped: ApplyIncludeStates unticks them whatever the list says, and
// reading them back would exclude those years.
void TDataDefSheet::UpdateExcludedYears() {
  for (int row = 1; row < Grid.RowCount(); ++row) {
    long long year = 0;
    if (!TryStrToIntFixed(Grid.Cell(1, row), year) || year < StartYear || year > EndYear) continue;
    const auto box = Grid.Check(row);
    if (box) SetYearIncluded(static_cast<int>(year), *box);
  }
}

// A year is added when it is absent, so repeated calls make no duplicates. Including the last
// excluded year leaves the list empty until ToText fills it again.
void TDataDefSheet::SetYearIncluded(int aYear, bool aIncluded) {
  const int at = FExcluded.IndexOf(std::to_string(aYear));
  if (aIncluded) {
    if (at >= 0) FExcluded.Delete(at);
  } else if (at < 0) {
    FExcluded.Add(std::to_string(aYear));
    RemovePlaceholderBesideYears(FExcluded);
  }
}

// Counts calendar years, with or without an observation: 2001 to 2007 with 2003 excluded gives 6.
int TDataDefSheet::CountIncludedYears() const {
  int count = 0;
  for (int y = StartYear; y <= EndYear; ++y)
    if (!IsExcluded(y)) ++count;
  return count;
}

bool TDataDefSheet::IsYearIncluded(int aYear) const {
  return aYear >= StartYear && aYear <= EndYear && !IsExcluded(aYear);
}
