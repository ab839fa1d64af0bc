#pragma once
// The grid of a data sub-frame and the year lists behind it, free of widgets: row 0 the header,
// column 0 the include boxes, column 1 the year, column 2 the yield (or the indicator value),
// further columns the data view's indicators. Rows 1..k are the consecutive years from the first
// year of the data to TargetYear - 1; row k + 1 is the target-year row ("Horizon", the target
// year, "*"). "*" stands for a missing value in every cell.
//
// Excluded years are a comma list of four-digit years in which "1900" stands for "none": a list
// that would be empty holds "1900" alone, and "1900" never stands beside a real year.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/UModelHelpers.h"
#include "framework/UStringList.h"

enum class TCellColour { White, LightYellow, Silver };

// The cells of a grid, addressed (column, row) from 0.
class TDataGrid {
 public:
  void SetSize(int aRowCount, int aColCount);
  int RowCount() const { return FRows; }
  int ColCount() const { return FCols; }
  // Empties every cell, box, colour and comment; keeps the size.
  void Clear();
  const std::string& Cell(int aCol, int aRow) const;
  void SetCell(int aCol, int aRow, const std::string& aText);
  // The include box of a row (column 0): none, or ticked or not.
  std::optional<bool> Check(int aRow) const;
  void AddCheck(int aRow);
  void SetChecked(int aRow, bool aChecked);
  void RemoveCheck(int aRow);
  TCellColour Colour(int aCol, int aRow) const;
  void SetColour(int aCol, int aRow, TCellColour aColour);
  const std::string& Comment(int aCol, int aRow) const;
  void SetComment(int aCol, int aRow, const std::string& aText);
  bool ValidCell(int aCol, int aRow) const;

 private:
  std::size_t At(int aCol, int aRow) const;
  int FRows = 0, FCols = 0;
  std::vector<std::string> FCells, FComments;
  std::vector<TCellColour> FColours;
  std::vector<std::optional<bool>> FChecks;
};

// The excluded-year rule over a comma list held in aList.
namespace excludedyears {
// Clears the list and fills it from the comma text. Every entry must be a whole year (1 to 9999);
// anything else raises "Invalid excluded year: <entry>" and leaves the list as it was. "1900" is
// removed beside other years; with aAddPlaceholder an empty list gets "1900".
void SetFromText(TStringList& aList, const std::string& aText, bool aAddPlaceholder);
// The comma text: "1900" removed beside other entries, an empty list given as "1900".
std::string ToText(TStringList& aList);
// A list of excluded years with delimiter "," and a blank as quote character.
TStringList MakeList();
}  // namespace excludedyears

class TDataDefSheet {
 public:
  TDataDefSheet();

  int NutsCode = 0, StatCropNo = 0, Decade = 0;
  int StartYear = 0, EndYear = 0, TargetYear = 0;
  // The lists must be rebuilt; set by include clicks, resets and page entries.
  bool Dirty = false;
  TDataGrid Grid;
  // Called for every negative yield (the frame beeps).
  std::function<void()> OnBeep;

  void SetExcludedYears(const std::string& aSource) { excludedyears::SetFromText(FExcluded, aSource, true); }
  std::string GetExcludedYears() { return excludedyears::ToText(FExcluded); }
  bool IsExcluded(int aYear) const;

  // 1-based position of aYear among the first n years, by exact equality (last hit first);
  // -1 when absent.
  int FindYearIndex(const TYearArray& aYears, int n, double aYear);
  // The year, check and yield lists for every year from Round(years[1]) to EndYear.
  void BuildYearLists(const TYearArray& aYears, const TYieldArray& aYields, int n);
  const std::vector<int>& YearList() const { return FYearList; }
  const std::vector<int>& CheckList() const { return FCheckList; }
  const std::vector<double>& YieldList() const { return FYieldList; }

  // The period rule of the sub-frames after their data were loaded (n >= 1): StartYear narrows to
  // the first year, TargetYear becomes the last year with a yield plus five (and years[n] takes
  // it), EndYear the year before. Answers the first year.
  int TakePeriod(TYearArray& aYears, int n);

  // Boxes in column 0 of the year rows, "Horizon" in the row after the last; false (and Dirty)
  // when the grid has fewer rows than years.
  bool AddIncludeCheckBoxes(const TYearArray& aYears, const TYieldArray& aYields, int n);
  void FillYearColumn(const TYearArray& aYears, const TYieldArray& aYields, int n);
  // Yields as text ("*" for a missing one); each negative yield is reported as a warning.
  void FillYieldColumn(const TYearArray& aYears, const TYieldArray& aYields, int n);
  // A box is ticked when its year lies in the period, is not excluded and has a yield.
  void ApplyIncludeStates();
  void ColourRows();
  void ColourRow(int aRow, bool aIncluded);
  void RemoveIncludeCheckBoxes();
  // The include boxes of the year rows of the period into the excluded years.
  void UpdateExcludedYears();
  void SetYearIncluded(int aYear, bool aIncluded);
  int CountIncludedYears() const;
  bool IsYearIncluded(int aYear) const;
  // The year of a row's column 1, or aDefault when it is no whole number.
  int RowYear(int aRow, int aDefault) const;

 private:
  TStringList FExcluded;
  std::vector<int> FYearList, FCheckList;
  std::vector<double> FYieldList;
  int FLastFound = 0;
};

// "*" for the missing value (the text of the value equal to that of the missing value), else the
// value in its shortest form with ".".
std::string ValueText(double aValue);
