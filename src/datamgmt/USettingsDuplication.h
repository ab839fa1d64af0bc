#pragma once
// The settings duplicator without widgets: the dekad grid of the agricultural year with the
// period its two check boxes span, the check of an input file, and the writing of a settings file
// in which one model's settings set is repeated for other areas and dekads, optionally with the
// trend type fixed and the model's indicators forced.
//
// The set is read and written through the settings store's CSV reader and writer (every value in
// double quotes, an inner quote doubled), and the line edits work on the rows by setting name, so
// values holding quotes, commas or blanks come out as they went in. A write either completes or
// leaves nothing: it goes to a temporary file beside the output, renamed over the output only when
// every line is written.

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TInMemoryDataset;

// A write or a line edit that cannot be done; the message says why. Nothing has been written.
class ESettingsDuplicationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The 12 month columns by 3 rows of dekads; column 1 is the first month of the agricultural
// year. Grid dekad g = 3 (column - 1) + row counts from that month.
class TDekadPeriodGrid {
 public:
  // aStartMonth: the month number (1..12) that starts the agricultural year.
  explicit TDekadPeriodGrid(int aStartMonth = 1);

  static int GridDekad(int aColumn, int aRow) { return 3 * (aColumn - 1) + aRow; }
  // The initial of the month shown above column aColumn (1..12).
  char ColumnInitial(int aColumn) const;
  // The calendar dekad of grid dekad aGridDekad for the start dekad aStart: (s + g - 1) mod 36,
  // 0 read as 36.
  static int WrittenDekad(int aStart, int aGridDekad);
  // The start dekad s of a calendar-start abbreviation: 1 for "JAN", else 3 x month - 2.
  static int CalendarStartOf(const std::string& aMonthAbbreviation);

  // Checks a box; false (nothing changes) when two boxes are checked already.
  bool Check(int aGridDekad);
  void Uncheck(int aGridDekad);
  bool IsChecked(int aGridDekad) const { return FChecked[Index(aGridDekad)]; }
  int CellsChecked() const { return FCellsChecked; }
  // The grid dekads of the period: one box checked, its dekad alone; two, every dekad from the
  // first to the second, both included.
  const std::array<bool, 36>& CalendarModel() const { return FCalendarModel; }
  std::vector<int> PeriodGridDekads() const;
  // Cells are painted as the period only while two boxes are checked.
  bool Painted(int aGridDekad) const { return FCellsChecked == 2 && FCalendarModel[Index(aGridDekad)]; }

 private:
  static std::size_t Index(int aGridDekad);
  void Recompute();

  int FStartMonth;
  std::array<bool, 36> FChecked{};
  std::array<bool, 36> FCalendarModel{};
  int FCellsChecked = 0;
};

// What the duplicator makes of an input file's text before it shows it.
enum class TDuplicatorInput { Ok, NoSettings, MoreThanOneModel, OtherAreaOrCrop };

// A settings file that holds one model's settings set.
class TSettingsDuplication {
 public:
  struct TOptions {
    int SourceNuts = 0;
    int SourceDekad = 0;
    std::vector<int> Targets;  // area codes, in list order
    std::vector<int> Dekads;   // calendar dekads, in grid order
    bool FixTrendType = false;
    int Timetrend = 0;  // 0 none, 1 linear, 2 quadratic
    bool ForceIndicators = false;
    std::vector<std::string> ModelIndicatorCodes;
  };

  // Reads the file through the store's reader. ESettingsDuplicationError when its header lacks a
  // field of the settings file (INI key Fields) or a line cannot be read.
  explicit TSettingsDuplication(const std::string& aInputFile);
  ~TSettingsDuplication();
  TSettingsDuplication(const TSettingsDuplication&) = delete;
  TSettingsDuplication& operator=(const TSettingsDuplication&) = delete;

  // The text checks made when the page is activated: a file with one line feed holds no
  // settings; more line feeds than a set's lines and two is more than one model; otherwise the
  // first two fields of the second line must be the source area and crop ("Unable to parse the
  // file!" when there is no second line).
  static TDuplicatorInput CheckInputText(const std::string& aText, int aNutsCode, int aStatCropNo);

  int LineCount() const;
  // Writes the header and, for each target (outer), dekad (middle) and setting (inner), the
  // setting with its area and dekad set; the copy for the source area and dekad keeps its keys.
  // The description of every copy names its analysis ("Regression model", ...). Raises
  // ESettingsDuplicationError: "Not enough lines!" for a set without settings, a missing line
  // that a chosen edit needs, no target or no dekad. Answers the number of lines written.
  int Write(const TOptions& aOptions, const std::string& aOutputFile) const;

  // The line edits, on a table of one set (each on the row of its setting name).
  // ExcludedYears: blanks removed.
  static void NormaliseExcludedYears(TInMemoryDataset& aSet);
  // TrendModelType becomes the type of aTimetrend (1 Linear, 2 Quadratic, else None) and
  // OrderOfTimetrend aTimetrend.
  static void FixTrendType(TInMemoryDataset& aSet, int aTimetrend);
  // Each model indicator among the free ones joins the forced ones; the free list is emptied and
  // the counts NumberOfFreeIndicators, NumberOfForcedIndicators, MaxNumFreeIndicators become 0,
  // the number of forced indicators and 0.
  static void ForceModelIndicators(TInMemoryDataset& aSet, const std::vector<std::string>& aModelCodes);

  // The output name with the extension ".csv": ".CSV" lowered, another extension replaced, none
  // appended.
  static std::string WithCsvExtension(const std::string& aFileName);
  // Whether the output lies in the input's folder under its name (letter case ignored).
  static bool SameFile(const std::string& aInput, const std::string& aOutput);

 private:
  std::string FInputFile;
  std::unique_ptr<TInMemoryDataset> FSet;
};
