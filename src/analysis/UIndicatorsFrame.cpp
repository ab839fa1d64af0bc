/*
 * Shows the available indicators and moves rows between that list and the lists of chosen ones,
 * leaving decisions about years to FSelection. ShowIndicators fills the list; the add, remove and
 * move-all methods shift rows and refresh the buttons; the missing-year methods pass codes and
 * missing texts to FSelection and write results back into column 1. A row is a tree item that
 * carries its indicator code as hidden data, and each list keeps its sort column in a widget
 * property. MoveItem places a row by comparing texts, and SortList then puts a list into its own
 * order.
 */
#include "analysis/UIndicatorsFrame.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "analysis/UFormCorrelation.h"
#include "framework/UIniObject.h"
#include "framework/USettingsManager.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"

namespace {

constexpr int kCodeRole = Qt::UserRole;
// Dynamic property with the column a list is sorted on. A list that never set it reads as 0, the
// name column.
constexpr const char* kSortColumn = "sortColumn";

// Qt stacks override cursors, so each set needs exactly one restore. Tying the pair to a scope
// keeps it balanced when an exception leaves the block.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

int SortColumn(const QTreeWidget* aList) { return aList->property(kSortColumn).toInt(); }

}  // namespace

TIndicatorsFrame::TIndicatorsFrame(QWidget* aParent)
    : QWidget(aParent), ColumnListBoxAvailable(NewList(this, "ColumnListBoxAvailable", true)) {
  // Replaces the name column set by NewList: this list is ordered by its missing column.
  ColumnListBoxAvailable->setProperty(kSortColumn, 1);
}

TIndicatorsFrame::~TIndicatorsFrame() = default;

QTreeWidget* TIndicatorsFrame::NewList(QWidget* aParent, const QString& aName, bool aMultiSelect) {
  auto* list = new QTreeWidget(aParent);
  list->setObjectName(aName);
  list->setColumnCount(2);
  list->setHeaderLabels({"Indicator name:", "Missing:"});
  list->setRootIsDecorated(false);
  list->setSelectionMode(aMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  // With the last column no longer stretching, column 1 keeps its 64 pixels and the name column
  // takes the remaining width.
  list->header()->setStretchLastSection(false);
  list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list->header()->resizeSection(1, 64);
  list->setProperty(kSortColumn, 0);
  return list;
}

void TIndicatorsFrame::AddRow(QTreeWidget* aList, const TIndicatorRow& aRow) {
  auto* item = new QTreeWidgetItem(aList, {QString::fromStdString(aRow.Name), QString::fromStdString(aRow.Missing)});
  item->setData(0, kCodeRole, QString::fromStdString(aRow.Code));
  item->setToolTip(0, item->text(0));  // a name cut by a narrow list shows whole on hover
  item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
  item->setBackground(1, QColor(0xFF, 0xFF, 0x99));  // light yellow
}

std::string TIndicatorsFrame::CodeOf(const QTreeWidgetItem* aItem) {
  return aItem->data(0, kCodeRole).toString().toStdString();
}

void TIndicatorsFrame::Reset(QObject*) { ColumnListBoxAvailable->clear(); }

bool TIndicatorsFrame::PrepareCorrelationForm(TFormCorrelation& aForm) {
  const TSettings& settings = TSettingsManager::Instance().Settings();
  // Without a region the form is left untouched, and false tells the caller so.
  if (settings.GetNUTS_CODE() == 0) return false;
  // Settings hold these values as text; one that does not parse as a whole number gives way to the
  // default, such as 1975 for the start year.
  auto number = [](const std::string& aText, int aDefault) {
    long long value = 0;
    return TryStrToIntFixed(aText, value) ? static_cast<int>(value) : aDefault;
  };
  aForm.SetNutsCode(settings.GetNUTS_CODE());
  aForm.SetStatCropNo(settings.GetSTAT_CROP_NO());
  aForm.SetTargetYear(settings.GetTARGET_YEAR());
  aForm.SetDecade(settings.GetDECADE());
  aForm.SetStartYear(number(settings.GetStartYear(), 1975));
  aForm.SetEndYear(number(settings.GetEndYear(), CurrentYear() - 1));
  aForm.SetExcludedYears(settings.GetExcludedYears());
  aForm.SetTransformType(TGeneralModelHelper::StrToTransformType(settings.GetTransformType()));
  aForm.SetYearOffset(number(settings.GetYearOffset(), 1965));
  return true;
}

void TIndicatorsFrame::ShowIndicators() {
  if (FSelection.NutsCode == 0) return;
  long long size = 0;
  FMinimumWindowSize =
      TryStrToIntFixed(TIniObject::Instance().getValue("ShrinkingWindowMinimumSize"), size) ? static_cast<int>(size) : 4;
  // The names already shown go to AvailableRows, so a repeated call adds only indicators not yet
  // in the list.
  std::vector<std::string> listed;
  for (int i = 0; i < ColumnListBoxAvailable->topLevelItemCount(); ++i)
    listed.push_back(ColumnListBoxAvailable->topLevelItem(i)->text(0).toStdString());
  const TBusyCursor busy;
  // Sorting and refreshing the buttons happen in a destructor so that they also run when the query
  // raises. The object is declared after busy and is therefore destroyed first, while the wait
  // cursor still shows.
  struct TFinally {
    TIndicatorsFrame& Page;
    ~TFinally() {
      SortList(Page.ColumnListBoxAvailable);
      Page.SetButtons();
    }
  } finally{*this};
  for (const TIndicatorRow& row : FSelection.AvailableRows(listed)) AddRow(ColumnListBoxAvailable, row);
}

std::vector<std::pair<std::string, std::string>> TIndicatorsFrame::CodesAndMissing(QTreeWidget* aList, bool aAll) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 0; i < aList->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = aList->topLevelItem(i);
    if (aAll || item->isSelected()) rows.emplace_back(CodeOf(item), item->text(1).toStdString());
  }
  return rows;
}

bool TIndicatorsFrame::CheckForMissingValues(bool aFlagAll, bool& SyncNeeded) {
  const TIndicatorSelection::TMissingCheck check =
      FSelection.CheckForMissingValues(CodesAndMissing(ColumnListBoxAvailable, aFlagAll), FMinimumWindowSize);
  // Set before the size test, so the caller gets it even when the result is false. Nothing is
  // excluded yet; CorrectForMissingValues does that.
  SyncNeeded = check.SyncNeeded;
  if (!check.Enough) {
    ShowWarning(QString::fromStdString(TIndicatorSelection::TooFewYearsText(check.Remaining)));
    return false;
  }
  return true;
}

void TIndicatorsFrame::CorrectForMissingValues(bool aFlagAll) {
  FSelection.CorrectForMissingValues(CodesAndMissing(ColumnListBoxAvailable, aFlagAll));
  for (int i = 0; i < ColumnListBoxAvailable->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ColumnListBoxAvailable->topLevelItem(i);
    // When only selected rows are handled, row 0 keeps its text here. AddSelected covers that case
    // by writing "0 " to the target's rows when the first selected row was row 0.
    if ((aFlagAll || item->isSelected()) && item->text(1).trimmed() != "0" && (i > 0 || aFlagAll)) item->setText(1, "0 ");
  }
}

void TIndicatorsFrame::UpdateMissingYears() {
  int last = 0;
  for (int i = 0; i < ColumnListBoxAvailable->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = ColumnListBoxAvailable->topLevelItem(i);
    // A row already at 0 is not counted again, which spares a missing-data handler run for it.
    if (item->text(1).trimmed() == "0") continue;
    last = FSelection.CountMissingNotExcluded(CodeOf(item));
    item->setText(1, QString::number(last));
  }
  if (last > 0 || ColumnListBoxAvailable->topLevelItemCount() == 0)
    GetUserMessage().setText("The list with excluded years is now: " + FSelection.GetExcludedYears(), umtInfo);
}

int TIndicatorsFrame::GetFirstSelection(QTreeWidget* aList) {
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    if (aList->topLevelItem(i)->isSelected()) return i;
  return -1;
}

// Moves the selection to the row that took the place of the first moved one, or to the last row if
// the list became too short: with rows 3 and 4 of five moved away, index 3 becomes 2. A negative
// index, which GetFirstSelection returns for no selection, counts as 0, and index 0 receives only
// the focus.
void TIndicatorsFrame::SetItem(QTreeWidget* aList, int aIndex) {
  aList->setFocus();
  int index = aIndex < 0 ? 0 : aIndex;
  if (aList->topLevelItemCount() > 0 && index >= aList->topLevelItemCount()) index = aList->topLevelItemCount() - 1;
  if (index > 0 && index < aList->topLevelItemCount()) aList->topLevelItem(index)->setSelected(true);
  SetButtons();
}

QPushButton* TIndicatorsFrame::NewMoveButton(QWidget* aParent, const char* aName, const QString& aCaption) {
  auto* button = new QPushButton(aCaption, aParent);
  button->setObjectName(aName);
  button->setMaximumWidth(48);
  return button;
}

// Shows the text of the error and then raises a general one, so that the steps after the failed
// body do not run in the caller either.
void TIndicatorsFrame::Handle(const std::function<void()>& aBody) {
  try {
    aBody();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error("Operation initiated by the user was aborted.");
  }
}

void TIndicatorsFrame::AddSelected(QTreeWidget* aTarget) {
  // Has to be read before the move, which takes the selected rows out of the list.
  const int first = GetFirstSelection(ColumnListBoxAvailable);
  MoveSelectedItems(ColumnListBoxAvailable, aTarget);
  SetItem(ColumnListBoxAvailable, first);
  if (first == 0)
    for (int i = 0; i < aTarget->topLevelItemCount(); ++i) aTarget->topLevelItem(i)->setText(1, "0 ");
}

void TIndicatorsFrame::RemoveSelected(QTreeWidget* aSource, bool aSortAvailable) {
  const int first = GetFirstSelection(aSource);
  MoveSelectedItems(aSource, ColumnListBoxAvailable, aSortAvailable);
  SetItem(aSource, first);
}

void TIndicatorsFrame::MoveAll(QTreeWidget* aSource, QTreeWidget* aTarget) {
  MoveAllItems(aSource, aTarget);
  SetButtons();
}

void TIndicatorsFrame::MoveItem(QTreeWidget* aSource, QTreeWidgetItem* aItem, QTreeWidget* aTarget) {
  // The key column is that of the source, while the target may be sorted on another one, so the
  // place found is provisional until SortList runs on the target.
  const int column = SortColumn(aSource);
  std::vector<std::string> keys;
  for (int i = 0; i < aTarget->topLevelItemCount(); ++i) keys.push_back(aTarget->topLevelItem(i)->text(column).toStdString());
  const int at = TIndicatorSelection::InsertionIndex(keys, aItem->text(column).toStdString());
  // A tree item can belong to one widget only. Taking it out hands its ownership to this method,
  // and inserting it passes that on to the target.
  aSource->takeTopLevelItem(aSource->indexOfTopLevelItem(aItem));
  aItem->setSelected(false);
  aTarget->insertTopLevelItem(at, aItem);
}

void TIndicatorsFrame::MoveSelectedItems(QTreeWidget* aSource, QTreeWidget* aTarget, bool aSortTarget) {
  // Runs from the end because taking a row out shifts the rows behind it; the indexes still to be
  // visited stay valid.
  for (int i = aSource->topLevelItemCount() - 1; i >= 0; --i)
    if (aSource->topLevelItem(i)->isSelected()) MoveItem(aSource, aSource->topLevelItem(i), aTarget);
  if (aSortTarget) SortList(aTarget);
}

void TIndicatorsFrame::MoveAllItems(QTreeWidget* aSource, QTreeWidget* aTarget) {
  // Going backwards also keeps rows with equal keys in their source order, since each is inserted
  // before the first equal key in the target.
  for (int i = aSource->topLevelItemCount() - 1; i >= 0; --i) MoveItem(aSource, aSource->topLevelItem(i), aTarget);
  SortList(aTarget);
}

void TIndicatorsFrame::MoveListedCodes(const std::string& aCodes, QTreeWidget* aTarget) {
  TStringList codes;
  codes.SetCommaText(aCodes);
  // Codes are handled in the order of the text, and one that the available list does not hold is
  // passed over.
  for (int c = 0; c < codes.Count(); ++c)
    for (int i = 0; i < ColumnListBoxAvailable->topLevelItemCount(); ++i)
      if (CodeOf(ColumnListBoxAvailable->topLevelItem(i)) == codes[c]) {
        // The move works through the selection, so rows that were selected before this call go to
        // the target as well.
        ColumnListBoxAvailable->topLevelItem(i)->setSelected(true);
        MoveSelectedItems(ColumnListBoxAvailable, aTarget);
        // The move changes the list, so the index no longer points to the same row and the scan
        // must end here.
        break;
      }
}

bool TIndicatorsFrame::ListHoldsCode(const std::string& aCode, QTreeWidget* aList) {
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    if (CodeOf(aList->topLevelItem(i)) == aCode) return true;
  return false;
}

// Takes the rows out, orders them by the text of the list's sort column, not by numeric value, and
// puts them back. The items survive with their codes and colours, but the list loses its
// selection, so a caller that wants one must set it afterwards.
void TIndicatorsFrame::SortList(QTreeWidget* aList) {
  const int column = SortColumn(aList);
  std::vector<QTreeWidgetItem*> items;
  while (aList->topLevelItemCount() > 0) items.push_back(aList->takeTopLevelItem(0));
  // Stable, so rows with equal texts keep the order in which MoveItem placed them.
  std::stable_sort(items.begin(), items.end(), [column](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return a->text(column).toStdString() < b->text(column).toStdString();
  });
  for (QTreeWidgetItem* item : items) aList->addTopLevelItem(item);
}
