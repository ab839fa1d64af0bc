#pragma once
// TIndicatorsFrame: the "Indicators" sub-page of every analysis frame. It lists the indicators
// with data for the page's region, crop and dekad, each with the years it misses in the period,
// owns the page's copy of the selection, checks that chosen indicators leave enough years for the
// time trend and excludes their missing years when the analyst agrees. The rules live in
// TIndicatorSelection; this page shows them in its lists (three texts per row: name, missing count,
// code, the code not shown).

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "analysis/UIndicatorSelection.h"

class QLabel;
class QPushButton;
class TFormCorrelation;

class TIndicatorsFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TIndicatorsFrame(QWidget* aParent = nullptr);
  ~TIndicatorsFrame() override;

  // Where the indicator is on the page (the regression page: 0 available, 1 free, 2 forced, -1 none).
  virtual int GetStatus(const std::string& aIndicatorCode) = 0;
  virtual void SetButtons() = 0;
  virtual void SetCalibrationMode(bool aValue) { FSelection.CalibrationMode = aValue; }
  bool CalibrationMode() const { return FSelection.CalibrationMode; }
  virtual std::string GetSelectedIndicators() = 0;
  // Empties the available list (descendants also their own lists). aSender: the control whose
  // handler resets the page, nullptr for the host.
  virtual void Reset(QObject* aSender);

  TIndicatorSelection& Selection() { return FSelection; }
  std::string GetExcludedYears() const { return FSelection.GetExcludedYears(); }
  void SetExcludedYears(const std::string& aSource) { FSelection.SetExcludedYears(aSource); }

  // Fills the available list (does not empty it first).
  void ShowIndicators();
  // Before chosen rows are moved out: false (after a warning) when too few years would remain.
  bool CheckForMissingValues(bool aFlagAll, bool& SyncNeeded);
  void CorrectForMissingValues(bool aFlagAll);
  void UpdateMissingYears();
  int MinimumWindowSize() const { return FMinimumWindowSize; }

  QTreeWidget* ColumnListBoxAvailable;

  // Gives the correlation window the current settings' selection (when they have a region):
  // region, crop, target year, dekad, period (1975 and last year when not a number), excluded
  // years, year transform and offset (1965 when not a number). False without a region.
  static bool PrepareCorrelationForm(TFormCorrelation& aForm);

  // --- list helpers shared with the descendants -----------------------------------------------
  static QTreeWidget* NewList(QWidget* aParent, const QString& aName, bool aMultiSelect);
  // A narrow button that moves rows between the lists ("<", ">>", ...).
  static QPushButton* NewMoveButton(QWidget* aParent, const char* aName, const QString& aCaption);
  static void AddRow(QTreeWidget* aList, const TIndicatorRow& aRow);
  static std::string CodeOf(const QTreeWidgetItem* aItem);
  static int GetFirstSelection(QTreeWidget* aList);
  // After rows were moved out: focus, index -1 becomes 0, past the end the last row; the row is
  // selected only when the index is above 0; then SetButtons.
  void SetItem(QTreeWidget* aList, int aIndex);
  // Moves the selected (all) rows, last first, into aTarget by the insertion rule on aSource's
  // sort column; then the target is sorted on its own sort column (unless aSortTarget is false).
  static void MoveSelectedItems(QTreeWidget* aSource, QTreeWidget* aTarget, bool aSortTarget = true);
  static void MoveAllItems(QTreeWidget* aSource, QTreeWidget* aTarget);
  // Moves the rows of the listed codes from the available list into aTarget.
  void MoveListedCodes(const std::string& aCodes, QTreeWidget* aTarget);
  static bool ListHoldsCode(const std::string& aCode, QTreeWidget* aList);
  static void SortList(QTreeWidget* aList);
  // The rows' codes and Missing texts (all, or the selected ones).
  static std::vector<std::pair<std::string, std::string>> CodesAndMissing(QTreeWidget* aList, bool aAll);

 protected:
  // A button handler's failure: the error as a user message, then the abort.
  void Handle(const std::function<void()>& aBody);
  // What the move buttons do, for the descendants' lists. The selected available rows into
  // aTarget; when the first of them was the top row ("all years"), every row of aTarget shows no
  // missing years.
  void AddSelected(QTreeWidget* aTarget);
  // The selected rows of aSource back into the available list, sorted again unless aSortAvailable
  // is false.
  void RemoveSelected(QTreeWidget* aSource, bool aSortAvailable = true);
  // Every row of aSource into aTarget.
  void MoveAll(QTreeWidget* aSource, QTreeWidget* aTarget);

 private:
  static void MoveItem(QTreeWidget* aSource, QTreeWidgetItem* aItem, QTreeWidget* aTarget);
  TIndicatorSelection FSelection;
  int FMinimumWindowSize = 4;
};
