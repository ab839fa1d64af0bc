#pragma once
// TLeftFrame: the selection panel on the left of the main window. It holds the analyst's current
// choice of region (a NUTS area of level 0 to 3, chosen in a region list that works as a tree),
// crop (of those with statistics in the region) and dekad (a 12 x 3 grid of radio buttons that
// starts with the month of the agricultural-year start, shaded with the crop calendar), shows the
// navigation map page, stores every change in the current settings, reports it as an information
// message and announces it to the main window (UM_SelectionChanged). The last choice is kept in
// section "LeftFrame" of the preference file.
//
// The main window binds the region list's click, the crop list's change and the map's title
// change to handlers of its own that call NutsareaListboxClick and CropComboBoxChange first.

#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "app/UDekadGrid.h"
#include "framework/UCollection.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TGridModel;
class TGridView;
class TNutsArea;
class TWebBrowser;

class TLeftFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TLeftFrame(QWidget* aParent = nullptr);
  ~TLeftFrame() override;

  // --- the current choice
  // The code of the selected list item; 0 when none or the item has none.
  int NutsCode() const;
  // The selected item's text without its indentation; "Unknown" when none.
  QString NutsName() const;
  // The RegCode of the selected area; "EUR" when none is selected.
  QString RegCode();
  int StatCropNo() const;
  QString StatCropName() const;
  int GetStatCropNo() const { return StatCropNo(); }
  QString GetStatCropName() const { return StatCropName(); }
  // The dekad 1..36 of the radio button that is on; 0 when none is.
  int Decade() const;
  // The selected area has crop statistics (its crop list is not empty).
  bool DataAvailable = false;

  // --- operations
  // The first connection, the region list and the dekad grid; " (method Activate)" on errors.
  void Activate();
  // Empties the panel after the database was disconnected.
  void Suspend();
  void AdaptNutsareaListBox(int aNutsCode);
  void AdaptNavigationMap(int aListIndex);
  void AdaptCropCombobox(int aNutsCode);
  // Act only when aSender is the main window.
  void AdaptCropSelection(int aStatCropNo, const QObject* aSender);
  void AdaptDecadePanel(int aDekad, const QObject* aSender);
  // A loaded area (owned by the panel); nullptr when not loaded.
  TNutsArea* GetNutsArea(int aNutsCode) const;
  int GetNutsLevel(int aNutsCode) const;
  int GetNutsareaIndex(int aNutsCode);
  QString RetrieveNutsName(int aNutsCode);
  // The remembered choice; code 0 when the preference file is for another data source. Values
  // that name nothing are read as their defaults (no region, crop 1, the calendar-start dekad).
  void RetrieveState(int& aNutsCode, int& aStatCropNo, int& aDekad);
  void SaveState();

  // --- handlers (the main window binds the list's click and the crop list's change)
  void NutsareaListboxClick();
  void CropComboBoxChange();

  // The window that sends act on AdaptCropSelection and AdaptDecadePanel (the main window).
  void SetMainWindow(const QObject* aMainWindow) { FMainWindow = aMainWindow; }

  // --- controls, for the main window and tests
  TWebBrowser* NavigationMapBrowser() const { return FNavigationMapBrowser; }
  QListWidget* NutsareaListbox() const { return FNutsareaListbox; }
  QComboBox* CropComboBox() const { return FCropComboBox; }
  TGridView* AdvStringGrid() const { return FGrid; }
  TGridModel* GridModel() const { return FGridModel; }
  QPushButton* BtnRetrieveUserDefaults() const { return FBtnRetrieveUserDefaults; }
  int CalendarStartDekad() const { return FCalendarStartDekad; }
  bool CropCalendarShown() const { return FCropCalendarShown; }
  const dekadgrid::TStages& CropCalendarModel() const { return FCropCalendarModel; }
  // The colour of a dekad cell (the window colour outside the calendar).
  QColor CellColor(int aCol, int aRow) const;

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void BuildControls();
  void BuildDekadGrid(int aStartMonth);
  bool DrawHeaderCell(QPainter& aPainter, const QRect& aRect, int aCol, int aRow) const;
  void LoadCountries();
  void LoadChildren(int aParentCode, int aLevel);
  void FillList();
  void AddItem(const TNutsArea& aArea, int aLevel);
  void ExpandParentsOf(int aNutsCode);
  void ShowCropCalendar(int aNutsCode, int aStatCropNo);
  void DekadChosen(int aCol, int aRow);
  void HandleChosenDekad();
  void SendSelectionLine(const QString& aAreaName);
  bool NavigationAllowed(const QUrl& aCurrent);
  std::unique_ptr<TNutsArea> QueryNutsArea(int aNutsCode);
  int DefaultDekadForRestore();

  // Loads the map page unless the browser shows it.
  void ShowMapPage();
  TWebBrowser* FNavigationMapBrowser = nullptr;
  QLabel* LblArea = nullptr;
  QListWidget* FNutsareaListbox = nullptr;
  QLabel* LblCrop = nullptr;
  QComboBox* FCropComboBox = nullptr;
  QLabel* LblPeriod = nullptr;
  QWidget* DecSelectorPanel = nullptr;
  TGridView* FGrid = nullptr;
  TGridModel* FGridModel = nullptr;
  QPushButton* FBtnRetrieveUserDefaults = nullptr;

  std::unique_ptr<TAggregationList> CountryCollection;
  std::array<std::unique_ptr<TAggregationList>, 3> LevelXCollection;
  std::array<int, 4> LevelXSelection{-1, -1, -1, -1};
  std::unique_ptr<TAggregationList> CropCollection;
  int StatCropState = 0;
  int NutsareaState = -1;
  int FTimesNavigated = 0;
  std::string FCharSet;
  int FCalendarStartDekad = 1;
  bool FBusy = false;
  bool FCropCalendarShown = false;
  dekadgrid::TStages FCropCalendarModel{};
  const QObject* FMainWindow = nullptr;
};
