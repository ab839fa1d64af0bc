/*
 * Fills and runs a panel where region, crop and dekad are chosen, and passes the choice on to the
 * settings, the message line and the main window. Activate must run before the panel is usable: it
 * reads the character set and the start month, lists the countries and builds the dekad grid;
 * Suspend takes this back. The region list is a flat picture of a tree: LevelXSelection holds the
 * selected code per level, LevelXCollection the loaded children of those codes, and FillList
 * redraws the list from both. A region click updates the tree first, then the crops, the message
 * line and the crop calendar, because later steps read what earlier ones set.
 */
#include "app/ULeftFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "framework/UCalendar.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UPersistentObject.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "framework/UApplication.h"
#include "ui/UClock.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"
#include "ui/ULogLines.h"
#include "ui/UWebBrowser.h"
#include "ui/UWindowMessages.h"

namespace {

constexpr const char* kSection = "LeftFrame";
const QColor kReproductive(238, 232, 170);
const QColor kVegetative(152, 251, 152);
const QColor kHeaderYellow(255, 255, 153);
// Indexed by month number minus 1, so month 10 takes the letter at index 9, "O".
const char kMonthLetters[] = "JFMAMJJASOND";

// Re-raises the error in flight with aSuffix appended to its message.
[[noreturn]] void RaiseWith(const std::string& aSuffix) {
  // May be called only from inside a catch block, as the bare throw needs an error in flight.
  // Nested calls stack their suffixes: a failed query under AdaptNutsareaListBox ends in " (method
  // GetNutsArea) (method RetrieveNutsName) (method AdaptNutsareaListBox)". The new error is a
  // plain runtime_error, so the original type is lost.
  try {
    throw;
  } catch (const std::exception& e) {
    throw std::runtime_error(e.what() + aSuffix);
  }
}

// Three spaces per level, so level 2 gives six; a negative level counts as 0. GetNutsareaIndex and
// AdaptNutsareaListBox find items by comparing this text, so they and AddItem must indent in the
// same way.
QString Indentation(int aLevel) { return QString(3 * std::max(aLevel, 0), ' '); }

// Each triple is name, value as text and type name. The caller owns the list and keeps it alive
// until the query call has returned.
std::unique_ptr<TAggregationList> Params(std::initializer_list<std::tuple<const char*, std::string, const char*>> aParams) {
  auto list = std::make_unique<TAggregationList>();
  for (const auto& [name, value, type] : aParams) list->add(new TSqlParameter(name, value, type));
  return list;
}

// Orders areas by their names lowered, compared as the locale compares text.
class TCaselessComparison : public TComparison {
 public:
  int compare(TObject* aObject1, TObject* aObject2) const override {
    const auto* a = dynamic_cast<TNutsArea*>(aObject1);
    const auto* b = dynamic_cast<TNutsArea*>(aObject2);
    const QString x = QString::fromStdString(a->GetNutsName()).toLower();
    const QString y = QString::fromStdString(b->GetNutsName()).toLower();
    const int c = QString::localeAwareCompare(x, y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
};

// Works in place on a list of TNutsArea objects. The collection counts from 1 and the vector from
// 0, hence the shift by one when writing back.
void SortCaseless(TAggregationList& aAreas) {
  // Stable, so that names equal but for case keep the query's order beside each other.
  std::vector<TObject*> items;
  for (int i = 1; i <= aAreas.size(); ++i) items.push_back(aAreas.getItem(i));
  const TCaselessComparison comparison;
  std::stable_sort(items.begin(), items.end(),
                   [&](TObject* a, TObject* b) { return comparison.compare(a, b) < 0; });
  for (int i = 1; i <= aAreas.size(); ++i) aAreas.setItem(i, items[i - 1]);
}

// Accepts the text only when the number reaches its end: "12" gives 12, while "12a", an empty text
// and a number too large for an int give aDefault.
int ToInt(const std::string& aText, int aDefault) {
  try {
    size_t used = 0;
    const int value = std::stoi(aText, &used);
    return used == aText.size() ? value : aDefault;
  } catch (const std::exception&) {
    return aDefault;
  }
}

}  // namespace

TLeftFrame::TLeftFrame(QWidget* aParent) : QWidget(aParent) {
  setObjectName("LeftFrame");
  try {
    BuildControls();
    ShowMapPage();
    DataAvailable = false;
  } catch (...) {
    RaiseWith(" (method Create)");
  }
}

TLeftFrame::~TLeftFrame() = default;

void TLeftFrame::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  FNavigationMapBrowser = new TWebBrowser(this);
  FNavigationMapBrowser->setObjectName("NavigationMapBrowser");
  FNavigationMapBrowser->setMinimumHeight(170);
  // The target address is ignored: the guard decides from the page now shown and the count of
  // navigations.
  FNavigationMapBrowser->SetNavigationGuard(
      [this](const QUrl& aCurrent, const QUrl&) { return NavigationAllowed(aCurrent); });
  LblArea = new QLabel("Area:", this);
  LblArea->setObjectName("LblArea");
  FNutsareaListbox = new QListWidget(this);
  FNutsareaListbox->setObjectName("NutsareaListbox");
  LblArea->setBuddy(FNutsareaListbox);
  LblCrop = new QLabel("Crop:", this);
  LblCrop->setObjectName("LblCrop");
  FCropComboBox = new QComboBox(this);
  FCropComboBox->setObjectName("CropComboBox");
  FCropComboBox->setEditable(false);
  LblCrop->setBuddy(FCropComboBox);
  LblPeriod = new QLabel("Period:", this);
  LblPeriod->setObjectName("LblPeriod");
  DecSelectorPanel = new QWidget(this);
  DecSelectorPanel->setObjectName("DecSelectorPanel");
  auto* gridLayout = new QVBoxLayout(DecSelectorPanel);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  FGridModel = new TGridModel(this);
  // Column 0 holds the dekad numerals and row 0 the month letters, which leaves columns 1 to 12
  // and rows 1 to 3 for the radio buttons.
  FGridModel->SetSize(13, 4);
  FGridModel->SetFixed(1, 1);
  FGridModel->SetCellColorRule([this](int c, int r) { return CellColor(c, r); });
  FGrid = new TGridView(DecSelectorPanel);
  FGrid->setObjectName("AdvStringGrid");
  FGrid->SetGridModel(FGridModel);
  FGrid->SetDefaultSizes(18, 22);
  FGrid->SetColWidth(0, 24);  // the grid fits the frame's width
  FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FGrid->SetDrawCell([this](QPainter& p, const QRect& r, int c, int row) { return DrawHeaderCell(p, r, c, row); });
  // Both scroll bars are off, so the view has to show the whole grid. FullSize is taken after the
  // column widths and row heights are set.
  FGrid->setFixedSize(FGrid->FullSize());
  LblPeriod->setBuddy(FGrid);
  gridLayout->addWidget(FGrid);
  FBtnRetrieveUserDefaults = new QPushButton("Retrieve Analyst Settings", this);
  FBtnRetrieveUserDefaults->setObjectName("BtnRetrieveUserDefaults");

  layout->addWidget(FNavigationMapBrowser, 2);
  layout->addWidget(LblArea);
  layout->addWidget(FNutsareaListbox, 3);
  layout->addWidget(LblCrop);
  layout->addWidget(FCropComboBox);
  layout->addWidget(LblPeriod);
  layout->addWidget(DecSelectorPanel, 0, Qt::AlignLeft);
  layout->addWidget(FBtnRetrieveUserDefaults);

  // Together with the event filter this serves the tooltip that shows the selected area's code.
  FNutsareaListbox->setMouseTracking(true);
  FNutsareaListbox->installEventFilter(this);
  ConnectGuarded(FGridModel, &TGridModel::RadioClicked, this, [this](int c, int r) { DekadChosen(c, r); });
  // Stays disabled until BuildDekadGrid has put radio buttons into the cells.
  FGrid->setEnabled(false);
}

bool TLeftFrame::DrawHeaderCell(QPainter& aPainter, const QRect& aRect, int aCol, int aRow) const {
  // Only the month row is painted here; false reports that the cell was not drawn.
  if (aRow != 0) return false;
  aPainter.fillRect(aRect, kHeaderYellow);
  aPainter.setPen(palette().mid().color());
  // drawRect with a thin pen reaches one pixel past the right and bottom edges, so the frame is
  // drawn one pixel smaller to stay inside the cell.
  aPainter.drawRect(aRect.adjusted(0, 0, -1, -1));
  aPainter.setPen(palette().text().color());
  aPainter.drawText(aRect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, FGridModel->Text(aCol, aRow));
  return true;
}

// --- the current choice -----------------------------------------------------------------------

int TLeftFrame::NutsCode() const {
  try {
    const QListWidgetItem* item = FNutsareaListbox->currentItem();
    // A list can have a current item that is not selected, so both are tested.
    if (item == nullptr || !item->isSelected()) return 0;
    return item->data(Qt::UserRole).toInt();
  } catch (...) {
    RaiseWith(" (method GetNutsCode)");
  }
}

QString TLeftFrame::NutsName() const {
  const QListWidgetItem* item = FNutsareaListbox->currentItem();
  if (item == nullptr || !item->isSelected()) return "Unknown";
  return item->text().trimmed();
}

QString TLeftFrame::RegCode() {
  const int code = NutsCode();
  if (code == 0) return "EUR";
  // Loaded areas are looked up first to spare a query; the database is asked for the others, and
  // "EUR" also covers a code it does not know.
  if (const TNutsArea* area = GetNutsArea(code)) return QString::fromStdString(area->GetRegCode());
  const auto area = QueryNutsArea(code);
  return area ? QString::fromStdString(area->GetRegCode()) : QString("EUR");
}

int TLeftFrame::StatCropNo() const {
  const int i = FCropComboBox->currentIndex();
  return i < 0 ? 0 : FCropComboBox->itemData(i).toInt();
}

QString TLeftFrame::StatCropName() const {
  const int i = FCropComboBox->currentIndex();
  return i < 0 ? QString("Unknown crop") : FCropComboBox->itemText(i);
}

int TLeftFrame::Decade() const {
  // Reads the choice from the grid itself, so it gives 0 while the cells are cleared. The first
  // button found on wins, which is why callers switch the others off before setting a new one.
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 12; ++c)
      if (FGridModel->Cell(c, r).Kind == TCellKind::Radio && FGridModel->IsChecked(c, r))
        return dekadgrid::DekadOfCell(c, r, FCalendarStartDekad);
  return 0;
}

QColor TLeftFrame::CellColor(int aCol, int aRow) const {
  const QColor window = palette().base().color();
  if (!FCropCalendarShown || aCol < 1 || aCol > 12 || aRow < 1 || aRow > 3) return window;
  // Turns the cell into a dekad of the year, since the stages are indexed by that and not by
  // column. With a start dekad of 28, column 1 row 1 gives 64 % 36 = 28 and column 4 row 1 gives
  // 73 % 36 = 1. A remainder of 0 stands for dekad 36.
  int d = (3 * aCol + aRow + FCalendarStartDekad + 32) % 36;
  if (d == 0) d = 36;
  switch (FCropCalendarModel[d]) {
    case 'R': return kReproductive;
    case 'V': return kVegetative;
    default: return window;
  }
}

// --- activation -------------------------------------------------------------------------------

void TLeftFrame::Activate() {
  // A suspension whose blank page the guard let through leaves the map empty; the panel shows it
  // again as at its creation.
  ShowMapPage();
  std::string start;
  try {
    TDatabaseBroker& broker = IniDatabaseBroker();
    if (!broker.TestDatabase(TDatabaseBroker::StrToDbmsType(IniDbmsName()))) RequestProgramEnd();
    // Must be known before LoadCountries, which sorts by name only for "UTF8".
    FCharSet = broker.GetServerCharSet();
    // The query's value serves only as a check that a start is defined: anything but a non-empty
    // text raises the error below. The month used is then taken from GetAgriculturalYearStart.
    const TFieldValue value = broker.GetScalarResult(".\\Queries\\CalendarStart.sql", nullptr);
    if (const auto* text = std::get_if<std::string>(&value)) start = *text;
    if (start.empty()) throw std::runtime_error("Calendar start undefined!");
    start = GetAgriculturalYearStart();
  } catch (...) {
    RaiseWith(" (method Activate)");
  }
  const int selected = FNutsareaListbox->currentRow();
  (void)selected;
  LoadCountries();
  FillList();
  // Makes crop number 1 the one AdaptCropCombobox looks for at the next refill.
  StatCropState = 1;
  const int m = start == "JAN" ? 1 : MonthNumberOf(start);
  // Set before the grid is used, because CellOfDekad, Decade and CellColor all convert between
  // cells and dekads with it.
  FCalendarStartDekad = dekadgrid::CalendarStartDekad(m);
  BuildDekadGrid(m);
  const dekadgrid::TCell cell = dekadgrid::CellOfDekad(dekadgrid::DefaultDekad(ClockToday()), FCalendarStartDekad);
  // Needs the buttons made by BuildDekadGrid. The button is set directly and not through
  // DekadChosen, so no selection message goes out during activation.
  FGridModel->SetChecked(cell.Col, cell.Row, true);
  TSettings& settings = TSettingsManager::Instance().Settings();
  settings.SetSTAT_CROP_NO(StatCropNo());
  settings.SetDECADE(Decade());
}

void TLeftFrame::BuildDekadGrid(int aStartMonth) {
  FGrid->setEnabled(true);
  FGridModel->ClearCells();
  const char* rows[] = {"I", "II", "III"};
  for (int r = 1; r <= 3; ++r) {
    FGridModel->SetText(0, r, rows[r - 1]);
    FGridModel->SetAlignment(0, r, Qt::AlignCenter);
  }
  for (int k = 1; k <= 12; ++k) {
    // k is the calendar month and c its column, so letters and buttons move together when the year
    // starts in another month.
    const int c = dekadgrid::ColumnOfMonth(k, aStartMonth);
    FGridModel->SetText(c, 0, QString(QChar(kMonthLetters[k - 1])));
    FGridModel->SetAlignment(c, 0, Qt::AlignCenter);
    for (int r = 1; r <= 3; ++r) FGridModel->AddRadioButton(c, r, false);
  }
  // 'N' is a stage without a colour of its own, so CellColor gives the plain background for it.
  FCropCalendarModel.fill('N');
  FCropCalendarShown = false;
  FGridModel->Repaint();
}

void TLeftFrame::ShowMapPage() {
  // A page still shown counts as loaded, so that the guard cancels navigations away from it.
  if (FNavigationMapBrowser->LocationURL().toString().contains("plugincheck")) {
    // Raises a count of 0 to 1 but keeps a higher one.
    FTimesNavigated = std::max(FTimesNavigated, 1);
    return;
  }
  QString page = "file:///" + QDir::currentPath() + "/maps/plugincheck.htm";
  // The page loads at once here (the guard counts its load), so the next navigation is the
  // first after the load.
  FTimesNavigated = 0;
  FNavigationMapBrowser->Navigate(QUrl(page.replace("file:////", "file:///")));
}

void TLeftFrame::Suspend() {
  FBusy = false;
  DataAvailable = false;
  FNutsareaListbox->clear();
  FNavigationMapBrowser->Navigate(QUrl("about:blank"));
  // Zeroed after the navigation, which the guard has counted. If the guard kept the map page,
  // ShowMapPage lifts the count to 1 again at the next activation.
  FTimesNavigated = 0;
  CountryCollection.reset();
  // Selections and child lists are dropped together, as each list belongs to the selected code of
  // its level. The next activation starts with a closed tree.
  LevelXSelection = {-1, -1, -1, -1};
  for (auto& slot : LevelXCollection) slot.reset();
  FCropComboBox->clear();
  CropCollection.reset();
  StatCropState = 0;
  FGridModel->ClearCells();
  FCropCalendarShown = false;
  FGrid->setEnabled(false);
}

// --- the region list --------------------------------------------------------------------------

void TLeftFrame::LoadCountries() {
  try {
    CountryCollection = IniDatabaseBroker().GetObjects(TNutsArea::ClassType(), ".\\Queries\\Countries.sql",
                                                       static_cast<const TIndexedCollection*>(nullptr));
    // For other character sets the order of the query stands. A failed query is shown as a message
    // and not passed on, so Activate continues, and FillList leaves the list empty if no countries
    // were loaded before.
    if (FCharSet == "UTF8") SortCaseless(*CountryCollection);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TLeftFrame::LoadChildren(int aParentCode, int aLevel) {
  try {
    // aLevel is the parent's level: for a parent of level 1 the query asks for level 2 and the
    // result goes into slot 1. If the query fails the slot stays empty and the next FillList tries
    // again.
    const auto params = Params({{"ParentNuts", std::to_string(aParentCode), "Integer"},
                                {"NutsLevel", std::to_string(aLevel + 1), "Integer"}});
    LevelXCollection[aLevel] =
        IniDatabaseBroker().GetObjects(TNutsArea::ClassType(), ".\\Queries\\LowerNutsareas.sql", params.get());
    SortCaseless(*LevelXCollection[aLevel]);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TLeftFrame::AddItem(const TNutsArea& aArea, int aLevel) {
  auto* item = new QListWidgetItem(Indentation(aLevel) + QString::fromStdString(aArea.GetNutsName()));
  // The code is stored beside the text because names need not be unique. The list widget owns the
  // item once it is added.
  item->setData(Qt::UserRole, aArea.GetNutsCode());
  FNutsareaListbox->addItem(item);
}

void TLeftFrame::FillList() {
  FNutsareaListbox->clear();
  if (!CountryCollection) return;
  // The children of the selection at aLevel - 1, each followed by its own when it is selected.
  std::function<void(int)> addChildren = [&](int aLevel) {
    // Level 3 is the lowest, and a code of -1 means that nothing is selected above this level.
    if (aLevel > 3 || LevelXSelection[aLevel - 1] < 0) return;
    // Children are loaded on first need and kept until their parent is deselected or the panel is
    // suspended.
    if (!LevelXCollection[aLevel - 1]) LoadChildren(LevelXSelection[aLevel - 1], aLevel - 1);
    if (!LevelXCollection[aLevel - 1]) return;
    const TAggregationList& children = *LevelXCollection[aLevel - 1];
    for (int i = 1; i <= children.size(); ++i) {
      const auto* child = children.getItemAs<TNutsArea>(i);
      AddItem(*child, aLevel);
      if (aLevel < 3 && child->GetNutsCode() == LevelXSelection[aLevel]) addChildren(aLevel + 1);
    }
  };
  // Items are appended in display order, so a selected area's children must be added right after
  // it. With the selection {5, 51, -1, -1}, country 5 is followed by its level 1 areas, and area
  // 51 among them by its level 2 areas.
  for (int i = 1; i <= CountryCollection->size(); ++i) {
    const auto* country = CountryCollection->getItemAs<TNutsArea>(i);
    AddItem(*country, 0);
    if (country->GetNutsCode() == LevelXSelection[0]) addChildren(1);
  }
}

TNutsArea* TLeftFrame::GetNutsArea(int aNutsCode) const {
  auto find = [aNutsCode](const TAggregationList* aList) -> TNutsArea* {
    if (!aList) return nullptr;
    for (int i = 1; i <= aList->size(); ++i)
      if (auto* area = aList->getItemAs<TNutsArea>(i); area && area->GetNutsCode() == aNutsCode) return area;
    return nullptr;
  };
  // The pointer belongs to the collection searched and dies with it, so it must not be kept across
  // AdaptNutsareaListBox, LoadCountries or Suspend.
  if (TNutsArea* area = find(CountryCollection.get())) return area;
  for (const auto& slot : LevelXCollection)
    if (TNutsArea* area = find(slot.get())) return area;
  return nullptr;
}

int TLeftFrame::GetNutsLevel(int aNutsCode) const {
  const TNutsArea* area = GetNutsArea(aNutsCode);
  // -1 means not loaded; AdaptNutsareaListBox takes it as the sign to expand the parents first.
  return area ? area->GetNutsLevel() : -1;
}

std::unique_ptr<TNutsArea> TLeftFrame::QueryNutsArea(int aNutsCode) {
  try {
    // Asks the database whether or not the area is loaded, and hands the caller an object of its
    // own; null when no area is found.
    const auto params = Params({{"NutsCode", std::to_string(aNutsCode), "Integer"}});
    auto object = IniDatabaseBroker().GetObject(TNutsArea::ClassType(), ".\\Queries\\Nutsarea.sql", params.get());
    return std::unique_ptr<TNutsArea>(dynamic_cast<TNutsArea*>(object.release()));
  } catch (...) {
    RaiseWith(" (method GetNutsArea)");
  }
}

QString TLeftFrame::RetrieveNutsName(int aNutsCode) {
  try {
    const auto area = QueryNutsArea(aNutsCode);
    return area ? QString::fromStdString(area->GetNutsName()) : QString();
  } catch (...) {
    RaiseWith(" (method RetrieveNutsName)");
  }
}

int TLeftFrame::GetNutsareaIndex(int aNutsCode) {
  // An area that is not loaded is searched for as if it were of level 0.
  const int level = std::max(GetNutsLevel(aNutsCode), 0);
  const QString text = Indentation(level) + RetrieveNutsName(aNutsCode);
  for (int i = 0; i < FNutsareaListbox->count(); ++i)
    if (FNutsareaListbox->item(i)->text() == text && FNutsareaListbox->item(i)->data(Qt::UserRole).toInt() == aNutsCode)
      return i;
  return -1;
}

void TLeftFrame::AdaptNutsareaListBox(int aNutsCode) {
  if (FBusy) return;
  if (!CountryCollection) LoadCountries();
  // Must come before FBusy is set: ExpandParentsOf calls this method for each parent, and those
  // calls would return at once.
  if (aNutsCode != 0 && GetNutsLevel(aNutsCode) < 0) ExpandParentsOf(aNutsCode);
  // Refilling the list and moving its current row can set off handlers; while this is set, a
  // nested call or NutsareaListboxClick does nothing.
  FBusy = true;
  try {
    int level = aNutsCode == 0 ? 0 : GetNutsLevel(aNutsCode);
    if (aNutsCode != 0 && level >= 0) {
      int deepest = 0;
      if (LevelXSelection[3] >= 0) {
        deepest = 3;
      } else {
        for (int l = 0; l < 4 && LevelXSelection[l] >= 0; ++l) deepest = l;
      }
      // Slot l holds the children of the selection at level l, so a new selection at aLevel makes
      // slots aLevel and below stale, but selections only from aLevel + 1 down.
      auto dropBelow = [this](int aLevel) {
        for (int l = aLevel + 1; l < 4; ++l) LevelXSelection[l] = -1;
        for (int l = aLevel; l < 3; ++l) LevelXCollection[l].reset();
      };
      // At the deepest level another area replaces the selected one, and choosing the same one
      // again changes nothing.
      if (level == deepest) {
        if (LevelXSelection[level] != aNutsCode) {
          LevelXSelection[level] = aNutsCode;
          if (level < 3) dropBelow(level);
        }
      } else {
        // Going one level deeper only adds a selection. Going up, say to level 1 while level 2 is
        // selected, drops what lies below, even when the level 1 area was selected already; that
        // closes its branch.
        LevelXSelection[level] = aNutsCode;
        if (level < deepest) dropBelow(level);
      }
      FillList();
    }
    level = std::max(level, 0);
    NutsareaState = -1;
    // The item of that text; of two with the same text, the one of the area.
    const QString text = Indentation(level) + RetrieveNutsName(aNutsCode);
    for (int i = 0; i < FNutsareaListbox->count(); ++i) {
      const QListWidgetItem* item = FNutsareaListbox->item(i);
      if (item->text() != text) continue;
      // The first item with the text stands until one with the right code replaces it: with equal
      // texts in rows 4 and 9 and the code in row 9, the result is 9.
      if (NutsareaState < 0 || item->data(Qt::UserRole).toInt() == aNutsCode) NutsareaState = i;
    }
    if (NutsareaState >= 0) FNutsareaListbox->setCurrentRow(NutsareaState);
    FBusy = false;
  } catch (...) {
    // Cleared before the error goes on, or the list would ignore later clicks.
    FBusy = false;
    RaiseWith(" (method AdaptNutsareaListBox)");
  }
}

void TLeftFrame::ExpandParentsOf(int aNutsCode) {
  // An area not loaded yet (a remembered one below the countries) is reached through its
  // parents, each selected in turn from the top.
  std::vector<int> parents;
  // Climbs from the area towards the country, collecting at most four parents, and stops at the
  // first one already loaded. An unknown area or a parent code that is missing or not a number
  // ends the attempt with the list unchanged.
  for (int code = aNutsCode; parents.size() < 4;) {
    const auto area = QueryNutsArea(code);
    if (!area) return;
    code = ToInt(area->GetParentCode(), 0);
    if (code == 0) return;
    parents.push_back(code);
    if (GetNutsLevel(code) >= 0) break;
  }
  // Runs from the topmost parent down, because selecting a parent is what loads the children among
  // which the next one is found.
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) AdaptNutsareaListBox(*it);
}

void TLeftFrame::AdaptNavigationMap(int aListIndex) {
  try {
    // Only the message line is written; the browser is not called. An index outside the list does
    // nothing.
    if (aListIndex < 0 || aListIndex >= FNutsareaListbox->count()) return;
    SendSelectionLine(FNutsareaListbox->item(aListIndex)->text().trimmed());
  } catch (...) {
    RaiseWith(" (method AdaptNavigationMap)");
  }
}

void TLeftFrame::SendSelectionLine(const QString& aAreaName) {
  GetUserMessage().setText(SelectionLine(aAreaName, StatCropName(), Decade()).toStdString(), umtInfo);
}

void TLeftFrame::NutsareaListboxClick() {
  if (FBusy) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    const QListWidgetItem* item = FNutsareaListbox->currentItem();
    if (item != nullptr) {
      // Copied now because the refill in AdaptNutsareaListBox deletes the item. For the same
      // reason the row is read afresh afterwards.
      const int code = item->data(Qt::UserRole).toInt();
      AdaptNutsareaListBox(code);
      // The line names the crop, so it follows the refill of the crop list.
      AdaptCropCombobox(code);
      AdaptNavigationMap(FNutsareaListbox->currentRow());
      // Follows the crop refill so that StatCropNo gives a crop of the new area.
      ShowCropCalendar(code, StatCropNo());
      QApplication::processEvents();
      TSettingsManager& manager = TSettingsManager::Instance();
      manager.Settings().SetNUTS_CODE(code);
      manager.SetAppliesTo('N');
      FNutsareaListbox->setToolTip(QString::number(code));
    }
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
  QApplication::restoreOverrideCursor();
}

bool TLeftFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aWatched == FNutsareaListbox) {
    if (aEvent->type() == QEvent::Enter) FNutsareaListbox->setToolTip(QString::number(NutsCode()));
    if (aEvent->type() == QEvent::Leave) FNutsareaListbox->setToolTip({});
  }
  // The event is passed on in both cases, so the list still handles it.
  return QWidget::eventFilter(aWatched, aEvent);
}

// --- crops ------------------------------------------------------------------------------------

void TLeftFrame::AdaptCropCombobox(int aNutsCode) {
  try {
    CropCollection.reset();
    FCropComboBox->clear();
    if (aNutsCode == 0) {
      DataAvailable = false;
      SendToMainWindow(UM_SelectionChanged, this, 0);
      return;
    }
    const auto params = Params({{"NutsCode", std::to_string(aNutsCode), "Integer"}});
    CropCollection = IniDatabaseBroker().GetObjects(TStatCrop::ClassType(), ".\\Queries\\StatCrops.sql", params.get());
    for (int i = 1; i <= CropCollection->size(); ++i) {
      const auto* crop = CropCollection->getItemAs<TStatCrop>(i);
      FCropComboBox->addItem(QString::fromStdString(crop->GetStatCropName()), crop->GetStatCropNo());
    }
    if (FCropComboBox->count() > 0) {
      // Keeps the earlier crop when the new area has it, else takes the first. StatCropState is
      // not written here.
      const int i = FCropComboBox->findData(StatCropState);
      FCropComboBox->setCurrentIndex(i >= 0 ? i : 0);
      DataAvailable = true;
    } else {
      GetUserMessage().setText("No crop statistics available for this area", umtInfo);
      DataAvailable = false;
    }
  } catch (...) {
    RaiseWith(" (AdaptCropCombobox)");
  }
}

void TLeftFrame::AdaptCropSelection(int aStatCropNo, const QObject* aSender) {
  if (aSender == nullptr || aSender != FMainWindow) return;
  try {
    const int i = FCropComboBox->findData(aStatCropNo);
    // A crop the area lacks leaves the selection as it is; the change handler below still runs and
    // stores the crop shown.
    if (i >= 0) FCropComboBox->setCurrentIndex(i);
    CropComboBoxChange();
  } catch (...) {
    RaiseWith(" (method AdaptCropSelection)");
  }
}

void TLeftFrame::CropComboBoxChange() {
  try {
    // Remembered so that the next refill of the crop list can look for the same crop.
    StatCropState = StatCropNo();
    TSettingsManager& manager = TSettingsManager::Instance();
    manager.Settings().SetSTAT_CROP_NO(StatCropState);
    manager.Settings().SetTimestamp("");
    manager.SetAppliesTo('N');
    ShowCropCalendar(NutsCode(), StatCropState);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
}

void TLeftFrame::ShowCropCalendar(int aNutsCode, int aStatCropNo) {
  const auto params = Params({{"NutsCode", std::to_string(aNutsCode), "String"},
                              {"StatCropNo", std::to_string(aStatCropNo), "String"}});
  const auto object =
      IniDatabaseBroker().GetObject(TCropCalendar::ClassType(), ".\\Queries\\CropCalendar.sql", params.get());
  const auto* calendar = dynamic_cast<const TCropCalendar*>(object.get());
  // Without a usable calendar only the flag is cleared. The old stages may stay in the model, as
  // CellColor tests the flag first.
  if (calendar == nullptr ||
      !dekadgrid::IsValidCalendar(calendar->GetSowing(), calendar->GetFlowering(), calendar->GetMaturity())) {
    FCropCalendarShown = false;
  } else {
    FCropCalendarModel =
        dekadgrid::CropCalendarStages(calendar->GetSowing(), calendar->GetFlowering(), calendar->GetMaturity());
    FCropCalendarShown = true;
  }
  // Needed in both cases, since colours of the previous calendar may still be on screen.
  FGridModel->Repaint();
}

// --- dekads -----------------------------------------------------------------------------------

void TLeftFrame::AdaptDecadePanel(int aDekad, const QObject* aSender) {
  if (aSender == nullptr || aSender != FMainWindow) return;
  try {
    const dekadgrid::TCell cell = dekadgrid::CellOfDekad(aDekad, FCalendarStartDekad);
    FGridModel->ClearRadioButtons();
    FGridModel->SetChecked(cell.Col, cell.Row, true);
    HandleChosenDekad();
  } catch (...) {
    RaiseWith(" (method AdaptDecadePanel)");
  }
}

void TLeftFrame::DekadChosen(int aCol, int aRow) {
  // Switched off first so that Decade finds no older button in an earlier cell.
  FGridModel->ClearRadioButtons();
  FGridModel->SetChecked(aCol, aRow, true);
  HandleChosenDekad();
}

void TLeftFrame::HandleChosenDekad() {
  TSettingsManager& manager = TSettingsManager::Instance();
  TSettings& settings = manager.Settings();
  settings.SetTimestamp("");
  // Decade reads the grid, so the chosen button must be on before this method is called. The
  // settings are complete before the main window is told, so that it can read the new choice from
  // them.
  settings.SetDECADE(Decade());
  settings.SetExcludedYears("1900");
  manager.SetAppliesTo('N');
  SendToMainWindow(UM_SelectionChanged, this, 1);
  SendSelectionLine(NutsName());
}

// --- the map ----------------------------------------------------------------------------------

bool TLeftFrame::NavigationAllowed(const QUrl& aCurrent) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool allowed = true;
  try {
    // The first load starts from another page and is allowed, and the count goes to 1. A later
    // navigation away from the map page then meets a count above 0 and is refused.
    allowed = !(aCurrent.toString().contains("plugincheck") && FTimesNavigated > 0);
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
  }
  // Refused navigations are counted too.
  ++FTimesNavigated;
  QApplication::restoreOverrideCursor();
  return allowed;
}

// --- the remembered choice --------------------------------------------------------------------

int TLeftFrame::DefaultDekadForRestore() {
  try {
    const std::string start = GetAgriculturalYearStart();
    // Worked out afresh, since FCalendarStartDekad holds its initial 1 until Activate has run.
    return dekadgrid::CalendarStartDekad(start == "JAN" ? 1 : MonthNumberOf(start));
  } catch (const std::exception&) {
    return 1;
  }
}

void TLeftFrame::RetrieveState(int& aNutsCode, int& aStatCropNo, int& aDekad) {
  aNutsCode = 0;
  aStatCropNo = 1;
  aDekad = FCalendarStartDekad;
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  // The defaults set above are then the result: no region, crop 1 and the start dekad.
  if (!cookie.isRelevant()) return;
  aNutsCode = std::max(ToInt(cookie.getSetting(kSection, "RegMapId"), 0), 0);
  aStatCropNo = ToInt(cookie.getSetting(kSection, "StatCropNo"), 1);
  // A missing entry is read as 0, which is outside 1 to 36 and so leads to the default in the next
  // step.
  aDekad = ToInt(cookie.getSetting(kSection, "DekadNo"), 0);
  if (aDekad < 1 || aDekad > 36) aDekad = DefaultDekadForRestore();
  // A region that no longer exists is no choice; a crop it lacks leaves its first crop.
  if (aNutsCode != 0 && !QueryNutsArea(aNutsCode)) aNutsCode = 0;
}

void TLeftFrame::SaveState() {
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  if (!cookie.isRelevant()) return;
  const int storedCode = ToInt(cookie.getSetting(kSection, "RegMapId"), 0);
  const int storedCrop = ToInt(cookie.getSetting(kSection, "StatCropNo"), 1);
  // A missing dekad counts as the first of the current month: August gives 3 * 8 - 2 = 22.
  const int storedDekad = ToInt(cookie.getSetting(kSection, "DekadNo"), 3 * ClockToday().month() - 2);
  // The file is written only when something differs from what it holds or from the defaults for
  // missing entries.
  if (storedCode == NutsCode() && storedCrop == StatCropNo() && storedDekad == Decade()) return;
  TStringList values;
  values.Add("RegMapId=" + std::to_string(NutsCode()));
  values.Add("StatCropNo=" + std::to_string(StatCropNo()));
  // With no button on, this stores 0, which RetrieveState replaces by its default.
  values.Add("DekadNo=" + std::to_string(Decade()));
  cookie.updateFile(kSection, &values);
}
