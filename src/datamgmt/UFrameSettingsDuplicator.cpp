/*
 * Lets the analyst copy the settings of one source region and dekad, held in a settings file, to
 * chosen target areas and dekads in a new CSV file. The caller sets the input file and the public
 * properties (region, crop, dekad, analysis, model), then calls FrameActivate, which fills the
 * captions, area lists and dekad grid and loads the file into the text view. Ticks in the grid go
 * into FPeriod, ticks in the target list stay in the list items, and both are read back on
 * writing. Writing goes in the order CheckInput, SelectOutputFile, Execute, since Execute takes
 * the name that SelectOutputFile left in FOutputFile.
 */
#include "datamgmt/UFrameSettingsDuplicator.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UCookieTool.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/UTextUtilities.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace fs = std::filesystem;

namespace {

// CookieFolder and RememberFolder share this section and key; if either string changes, a folder
// remembered earlier is no longer found.
constexpr const char* kSection = "FrameSettingsDuplicator";
constexpr const char* kFolderKey = "FolderWithSettingsFiles";
const QColor kPeriodColour(135, 206, 235);

// Turns name and number pairs into query parameters; the numbers travel as text beside the type
// name "Integer", so {"NutsCode", 12} is passed as the text "12".
std::unique_ptr<TAggregationList> Params(std::initializer_list<std::pair<const char*, int>> aParams) {
  auto list = std::make_unique<TAggregationList>();
  for (const auto& [name, value] : aParams) list->add(new TSqlParameter(name, std::to_string(value), "Integer"));
  return list;
}

// Reads one area by its code. The result is null when the query gives no object or one of another
// type, so callers test it before use.
std::unique_ptr<TNutsArea> ReadArea(int aNutsCode) {
  const auto params = Params({{"NutsCode", aNutsCode}});
  auto object = IniDatabaseBroker().GetObject(TNutsArea::ClassType(), ".\\Queries\\NutsArea.sql", params.get());
  auto* area = dynamic_cast<TNutsArea*>(object.get());
  if (area == nullptr) return nullptr;
  // Ownership moves only after the cast has succeeded; on the early return above, the object still
  // frees what it holds. Without the release two smart pointers would delete the same area.
  object.release();
  return std::unique_ptr<TNutsArea>(area);
}

using TAreas = std::vector<std::pair<std::string, int>>;  // name, code

TAreas Areas(const std::string& aQuery, const TAggregationList* aParams) {
  auto list = IniDatabaseBroker().GetObjects(TNutsArea::ClassType(), aQuery, aParams);
  TAreas areas;
  // The list counts from 1, so the loop runs up to and including size(). Entries that are not a
  // TNutsArea are skipped.
  for (int i = 1; i <= list->size(); ++i)
    if (const auto* area = list->getItemAs<TNutsArea>(i)) areas.emplace_back(area->GetNutsName(), area->GetNutsCode());
  return areas;
}

// The result can be empty; FillTargetRegions and SpinButtonAreaUpClick then fall back on the
// single area read by its own code.
TAreas SiblingAreas(int aNutsCode, int aNutsLevel) {
  const auto params = Params({{"NutsCode", aNutsCode}, {"NutsLevel", aNutsLevel}});
  return Areas(".\\Queries\\NutsAreas.sql", params.get());
}

// The areas directly below a parent of level aParentLevel.
TAreas LowerAreas(int aParent, int aParentLevel) {
  // The query wants the level of the areas sought, not that of the parent: a parent at level 1
  // asks for areas at level 2.
  const auto params = Params({{"ParentNuts", aParent}, {"NutsLevel", aParentLevel + 1}});
  return Areas(".\\Queries\\LowerNutsAreas.sql", params.get());
}

// Gives 0 when the parent code is blank or not a number. Callers take 0 to mean that there is no
// area above.
int ParentCodeOf(const TNutsArea& aArea) {
  long long code = 0;
  return TryStrToIntFixed(Trim(aArea.GetParentCode()), code) ? static_cast<int>(code) : 0;
}

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

std::string TrendLabel(int aTimetrend) {
  if (aTimetrend == 1) return "linear";
  if (aTimetrend == 2) return "quadratic";
  return "no trend";
}

// Gives an empty string when there is no relevant cookie file or reading it throws. The folder is
// a mere convenience, so a failure here must not stop the choice of an output file.
std::string CookieFolder() {
  try {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    if (cookie.HasFile() && cookie.isRelevant()) return cookie.getSetting(kSection, kFolderKey);
  } catch (const std::exception&) {
  }
  return "";
}

// Failures are swallowed here as in CookieFolder: the output file is already chosen, and the worst
// result is that the next dialog opens in another folder.
void RememberFolder(const std::string& aFolder) {
  try {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    if (cookie.HasFile() && cookie.isRelevant()) cookie.updateSetting(kSection, kFolderKey, aFolder);
  } catch (const std::exception&) {
  }
}

// Sets the current folder back to the program folder when the scope ends, also on an early return
// or an exception. The current folder belongs to the whole process and a file dialog may move it.
// It has to be a named local, as an unnamed temporary would run its destructor at once.
struct TProgramFolderAfterwards {
  ~TProgramFolderAfterwards() {
    // The overload with an error code is used because an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    fs::current_path(platform::ProgramFolder(), ec);
  }
};

QLabel* Caption(const char* aText, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

// Builds the widgets and connects the handlers; no data is read yet. The period grid that starts
// in month 1 keeps FPeriod from being null until FrameActivate replaces it with one for the actual
// agricultural year.
TFrameSettingsDuplicator::TFrameSettingsDuplicator(QWidget* aParent)
    : QWidget(aParent), FPeriod(std::make_unique<TDekadPeriodGrid>(1)) {
  setObjectName("FrameSettingsDuplicator");
  // The input file on a line across the frame, so that its path shows whole.
  auto* frame = new QVBoxLayout(this);
  auto* input = new QHBoxLayout;
  frame->addLayout(input);
  auto* layout = new QHBoxLayout;
  frame->addLayout(layout, 1);

  auto* left = new QGridLayout;
  EdtInputFile = new QLineEdit(this);
  EdtInputFile->setObjectName("EdtInputFile");
  EdtInputFile->setReadOnly(true);
  // The widget itself stores the path that InputFile returns, so the analyst must not be able to
  // edit it; it changes only through SetInputFile.
  EdtInputFile->setEnabled(false);
  SettingsView = new QPlainTextEdit(this);
  SettingsView->setObjectName("SettingsView");
  SettingsView->setReadOnly(true);
  SettingsView->setLineWrapMode(QPlainTextEdit::NoWrap);
  input->addWidget(Caption("Input file:", this));
  input->addWidget(EdtInputFile, 1);
  auto* settingsCaption = Caption("Settings:", this);
  settingsCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  left->addWidget(settingsCaption, 0, 0);
  left->addWidget(SettingsView, 0, 1);
  left->setRowStretch(0, 1);
  layout->addLayout(left, 1);

  auto* right = new QGridLayout;
  int row = 0;
  // Puts a caption and its widget on one line and moves the shared counter on. The blocks further
  // down use the same counter, so the order of the statements decides the order on screen.
  const auto addRow = [&](const char* aCaption, QWidget* aWidget) {
    right->addWidget(Caption(aCaption, this), row, 0);
    right->addWidget(aWidget, row++, 1);
  };
  const auto valueLabel = [this](const char* aName) {
    auto* label = new QLabel(this);
    label->setObjectName(aName);
    return label;
  };
  LblActualSource = valueLabel("LblActualSource");
  LblActualNutsname = valueLabel("LblActualNutsname");
  LblActualCrop = valueLabel("LblActualCrop");
  LblActualDekad = valueLabel("LblActualDekad");
  LblActualAnalysis = valueLabel("LblActualAnalysis");
  addRow("Source:", LblActualSource);
  addRow("Area:", LblActualNutsname);
  addRow("Crop:", LblActualCrop);
  addRow("Dekad:", LblActualDekad);
  addRow("Analysis:", LblActualAnalysis);

  GridModel = new TGridModel(this);
  AdvStringGrid = new TGridView(this);
  AdvStringGrid->setObjectName("AdvStringGrid");
  AdvStringGrid->SetGridModel(GridModel);
  BuildGrid();
  auto* dekadsCaption = Caption("Dekads:", this);
  dekadsCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  right->addWidget(dekadsCaption, row, 0);
  right->addWidget(AdvStringGrid, row++, 1);

  auto* parent = new QHBoxLayout;
  CbParentArea = new QComboBox(this);
  CbParentArea->setObjectName("CbParentArea");
  SpinButtonAreaUp = new QToolButton(this);
  SpinButtonAreaUp->setObjectName("SpinButtonAreaUp");
  SpinButtonAreaUp->setArrowType(Qt::UpArrow);
  SpinButtonAreaUp->setToolTip("A level up");
  SpinButtonAreaDown = new QToolButton(this);
  SpinButtonAreaDown->setObjectName("SpinButtonAreaDown");
  SpinButtonAreaDown->setArrowType(Qt::DownArrow);
  SpinButtonAreaDown->setToolTip("A level down");
  parent->addWidget(CbParentArea, 1);
  parent->addWidget(SpinButtonAreaUp);
  parent->addWidget(SpinButtonAreaDown);
  right->addWidget(Caption("Parent area:", this), row, 0);
  right->addLayout(parent, row++, 1);

  CbTargetRegions = new QListWidget(this);
  CbTargetRegions->setObjectName("CbTargetRegions");
  CbTargetRegions->setMinimumHeight(CbTargetRegions->fontMetrics().height() * 6);
  auto* targets = new QVBoxLayout;
  targets->addWidget(CbTargetRegions, 1);
  auto* buttons = new QHBoxLayout;
  BtnSelectAll = new QPushButton("&Select all", this);
  BtnDeselectAll = new QPushButton("&Deselect all", this);
  BtnInvertAll = new QPushButton("&Invert all", this);
  for (QPushButton* b : {BtnSelectAll, BtnDeselectAll, BtnInvertAll}) buttons->addWidget(b);
  buttons->addStretch();
  targets->addLayout(buttons);
  auto* targetsCaption = Caption("Target area(s):", this);
  targetsCaption->setAlignment(Qt::AlignRight | Qt::AlignTop);
  right->addWidget(targetsCaption, row, 0);
  right->addLayout(targets, row++, 1);

  ChkFixTrendType = new QCheckBox("Fix trend type:", this);
  ChkFixTrendType->setObjectName("ChkFixTrendType");
  LblActualTrend = valueLabel("LblActualTrend");
  ChkForceIndicators = new QCheckBox("Force indicators:", this);
  ChkForceIndicators->setObjectName("ChkForceIndicators");
  LblActualModel = valueLabel("LblActualModel");
  right->addWidget(ChkFixTrendType, row, 0);
  right->addWidget(LblActualTrend, row++, 1);
  right->addWidget(ChkForceIndicators, row, 0);
  right->addWidget(LblActualModel, row++, 1);
  // After the last increment the counter points at an unused row. Giving that row the stretch lets
  // it take the spare height, so the rows above stay together.
  right->setRowStretch(row, 1);
  layout->addLayout(right);

  ConnectGuarded(GridModel, &TGridModel::CheckBoxClicked, this,
                 [this](int aCol, int aRow, bool aChecked) { GridCheckClicked(aCol, aRow, aChecked); });
  // QComboBox::activated comes from a choice by the user and not from setCurrentIndex. The two
  // spin button handlers therefore call CbParentAreaChange themselves after filling the box.
  ConnectGuarded(CbParentArea, &QComboBox::activated, this, [this] { CbParentAreaChange(); });
  ConnectGuarded(SpinButtonAreaUp, &QToolButton::clicked, this, [this] { SpinButtonAreaUpClick(); });
  ConnectGuarded(SpinButtonAreaDown, &QToolButton::clicked, this, [this] { SpinButtonAreaDownClick(); });
  // Mode 0 ticks all areas, 1 clears all and 2 inverts. In mode 2 a ticked item fails both
  // conditions and is cleared, while an unticked one passes the second and is ticked.
  const auto setAll = [this](int aMode) {
    for (int i = 0; i < CbTargetRegions->count(); ++i) {
      QListWidgetItem* item = CbTargetRegions->item(i);
      const bool checked = aMode == 0 || (aMode == 2 && item->checkState() != Qt::Checked);
      item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
  };
  ConnectGuarded(BtnSelectAll, &QPushButton::clicked, this, [setAll] { setAll(0); });
  ConnectGuarded(BtnDeselectAll, &QPushButton::clicked, this, [setAll] { setAll(1); });
  ConnectGuarded(BtnInvertAll, &QPushButton::clicked, this, [setAll] { setAll(2); });
  // QListWidget emits itemChanged for changes to an item's data as well as its tick, so code that
  // fills the list blocks the signals and refreshes the hints once at the end.
  ConnectGuarded(CbTargetRegions, &QListWidget::itemChanged, this, [this] { UpdateHints(); });
}

TFrameSettingsDuplicator::~TFrameSettingsDuplicator() = default;

// Only stores the path. The file is read by FrameActivate through ReadInputFile, so set the path
// before activating.
void TFrameSettingsDuplicator::SetInputFile(const std::string& aFile) { EdtInputFile->setText(Q(aFile)); }

std::string TFrameSettingsDuplicator::InputFile() const { return EdtInputFile->text().toStdString(); }

// --- the dekad grid --------------------------------------------------------------------------------

void TFrameSettingsDuplicator::BuildGrid() {
  // Twelve month columns and three dekad rows, plus one column and one row for the headings. The
  // loops over the cells therefore run from 1 to 12 and from 1 to 3.
  GridModel->SetSize(13, 4);
  GridModel->SetFixed(1, 1);
  AdvStringGrid->SetDefaultSizes(26, 22);
  AdvStringGrid->SetColWidth(0, 34);
  // Must follow the column and row sizes above, as the full size is taken from them.
  AdvStringGrid->setFixedSize(AdvStringGrid->FullSize());
}

// Clearing a box is always passed on, but FPeriod can refuse a tick. The box is then cleared again
// with a beep, so that the grid keeps showing what FPeriod holds.
void TFrameSettingsDuplicator::GridCheckClicked(int aCol, int aRow, bool aChecked) {
  const int g = TDekadPeriodGrid::GridDekad(aCol, aRow);
  if (!aChecked) {
    FPeriod->Uncheck(g);
  } else if (!FPeriod->Check(g)) {
    QApplication::beep();
    GridModel->SetChecked(aCol, aRow, false);
  }
  PaintPeriod();
}

void TFrameSettingsDuplicator::PaintPeriod() {
  // Goes over all 36 cells, not just the one clicked, because one click can change which cells
  // belong to the period, and those that drop out must lose their colour.
  for (int col = 1; col <= 12; ++col)
    for (int row = 1; row <= 3; ++row)
      GridModel->SetColors(col, row, FPeriod->Painted(TDekadPeriodGrid::GridDekad(col, row)) ? kPeriodColour : QColor());
}

std::vector<int> TFrameSettingsDuplicator::SelectedDekads() const {
  // FPeriod works with positions in the grid, which starts at the agricultural year; WrittenDekad
  // converts them to the dekad numbers for the output. FCalendarStart must have been set by
  // FrameActivate. The cell hints use the same conversion, so a hint names the dekad that will be
  // written.
  std::vector<int> dekads;
  for (const int g : FPeriod->PeriodGridDekads()) dekads.push_back(TDekadPeriodGrid::WrittenDekad(FCalendarStart, g));
  return dekads;
}

// --- areas -----------------------------------------------------------------------------------------

void TFrameSettingsDuplicator::FillTargetRegions(int aNutsCode, int aNutsLevel, bool aFromViewer) {
  // Adds to the target list without clearing it, so call it with an empty list, as FrameActivate
  // does. When no siblings are found the area itself becomes the single target. The area caption
  // is set in that case, or when coming from the viewer; otherwise it keeps its text.
  TAreas areas = SiblingAreas(aNutsCode, aNutsLevel);
  if (areas.empty()) {
    if (auto area = ReadArea(aNutsCode)) {
      areas.emplace_back(area->GetNutsName(), area->GetNutsCode());
      LblActualNutsname->setText(Q(area->GetNutsName()));
    }
  } else if (aFromViewer) {
    for (const auto& [name, code] : areas)
      if (code == NutsCode) LblActualNutsname->setText(Q(name));
  }
  // Setting the code and tick of an item already in the list would emit itemChanged and run
  // UpdateHints for it, so signals stay off while filling.
  const QSignalBlocker blocker(CbTargetRegions);
  for (const auto& [name, code] : areas) {
    auto* item = new QListWidgetItem(Q(name), CbTargetRegions);
    item->setData(Qt::UserRole, code);
    item->setCheckState(Qt::Unchecked);
  }
}

void TFrameSettingsDuplicator::SetParents(const TAreas& aParents) {
  const QSignalBlocker blocker(CbParentArea);
  CbParentArea->clear();
  for (const auto& [name, code] : aParents) CbParentArea->addItem(Q(name), code);
  // The dash carries no code. CbParentAreaChange and SpinButtonAreaUpClick recognise it by its
  // text as the top, above the countries, so the text must be the same in all three places.
  if (CbParentArea->count() == 0) CbParentArea->addItem("-");
  CbParentArea->setCurrentIndex(0);
}

std::vector<int> TFrameSettingsDuplicator::CheckedTargets() const {
  std::vector<int> codes;
  for (int i = 0; i < CbTargetRegions->count(); ++i)
    if (CbTargetRegions->item(i)->checkState() == Qt::Checked)
      codes.push_back(CbTargetRegions->item(i)->data(Qt::UserRole).toInt());
  return codes;
}

// Shows the area codes behind the names: with targets 12 and 15 ticked the list's hint reads
// "12,15". The dash entry has no data and gets an empty hint.
void TFrameSettingsDuplicator::UpdateHints() {
  const QVariant parent = CbParentArea->currentData();
  CbParentArea->setToolTip(parent.isValid() ? QString::number(parent.toInt()) : QString());
  QStringList codes;
  for (const int code : CheckedTargets()) codes << QString::number(code);
  CbTargetRegions->setToolTip(codes.join(","));
}

// Replaces the target list with the areas directly below the chosen parent, or with the countries
// when the dash is chosen. Earlier ticks are lost.
void TFrameSettingsDuplicator::CbParentAreaChange() {
  if (CbParentArea->currentIndex() < 0) return;
  TAreas targets;
  if (CbParentArea->currentText() != "-") {
    const QVariant data = CbParentArea->currentData();
    const int code = data.isValid() ? data.toInt() : NutsCode;
    const auto area = ReadArea(code);
    // A parent that cannot be read counts as level 0, so the search is for areas at level 1.
    targets = LowerAreas(code, area ? area->GetNutsLevel() : 0);
  } else {
    targets = Areas(".\\Queries\\Countries.sql", nullptr);
  }
  {
    const QSignalBlocker blocker(CbTargetRegions);
    CbTargetRegions->clear();
    for (const auto& [name, code] : targets) {
      auto* item = new QListWidgetItem(Q(name), CbTargetRegions);
      item->setData(Qt::UserRole, code);
      item->setCheckState(Qt::Unchecked);
    }
    // The first area starts ticked, so that a non-empty list has a target from the outset. It is
    // done while signals are blocked; UpdateHints follows once for the whole list.
    if (CbTargetRegions->count() > 0) CbTargetRegions->item(0)->setCheckState(Qt::Checked);
  }
  UpdateHints();
}

void TFrameSettingsDuplicator::SpinButtonAreaUpClick() {
  if (CbParentArea->currentText() == "-" || CbParentArea->count() == 0) {
    QApplication::beep();
    return;
  }
  // The step up starts from the first entry in the box. If that area is at level 2 with parent
  // code 7, the box is refilled with the areas around 7 at level 1, and the targets with those
  // below the first of them.
  const QVariant data = CbParentArea->itemData(0);
  const auto area = ReadArea(data.isValid() ? data.toInt() : NutsCode);
  const int grandParent = area ? ParentCodeOf(*area) : 0;
  const int level = (area ? area->GetNutsLevel() : 0) - 1;
  TAreas parents;
  if (grandParent != 0) {
    parents = SiblingAreas(grandParent, level);
    if (parents.empty())
      if (auto own = ReadArea(grandParent)) parents.emplace_back(own->GetNutsName(), own->GetNutsCode());
  }
  // An empty result replaces the box only at the top, where SetParents shows the dash: a level 1
  // area without a parent gives level 0. Deeper down, an area whose parent is not found leaves the
  // box as it was.
  if (!parents.empty() || level <= 0) SetParents(parents);
  CbParentAreaChange();
}

void TFrameSettingsDuplicator::SpinButtonAreaDownClick() {
  // The step down starts from the first target, or from the source region when the list is empty.
  const int code = CbTargetRegions->count() > 0 ? CbTargetRegions->item(0)->data(Qt::UserRole).toInt() : NutsCode;
  const auto area = ReadArea(code);
  if (!area) {
    QApplication::beep();
    return;
  }
  long long deepest = 0;
  TryStrToIntFixed(FieldValueToStr(IniDatabaseBroker().GetScalarResult(".\\Queries\\MaxNutsLevel.sql", nullptr)), deepest);
  if (area->GetNutsLevel() >= deepest) {
    QApplication::beep();
    return;
  }
  // Parents must stay above the deepest level, or there would be no areas below them to offer.
  // With deepest level 3, a level 1 target gives the level 2 areas below it as parents; a level 2
  // target gives its siblings, as its lower areas are already at level 3.
  const TAreas parents = area->GetNutsLevel() < deepest - 1 ? LowerAreas(code, area->GetNutsLevel())
                                                           : SiblingAreas(code, area->GetNutsLevel());
  if (parents.empty()) {
    QApplication::beep();
    return;
  }
  SetParents(parents);
  CbParentAreaChange();
}

// --- activation ----------------------------------------------------------------------------------

std::vector<std::string> TFrameSettingsDuplicator::GetModelIndicatorCodes() const {
  // ModelIndicators is a comma-separated list of numbers. Parts that are not a number are skipped,
  // so the result can be shorter than the list.
  std::vector<std::string> codes;
  TStringList numbers;
  numbers.SetCommaText(ModelIndicators);
  for (int i = 0; i < numbers.Count(); ++i) {
    long long number = 0;
    if (TryStrToIntFixed(Trim(numbers[i]), number))
      codes.push_back(TArrayManager::Instance().GetIndicatorCode(static_cast<int>(number)));
  }
  return codes;
}

// Reads the public properties, so these must be set first. It can run again: the target list is
// filled only when empty, which keeps its areas and ticks, whereas the parent box, the captions
// and the dekad selection start anew.
void TFrameSettingsDuplicator::FrameActivate(bool aFromViewer) {
  LblActualSource->clear();
  if (CbTargetRegions->count() == 0) FillTargetRegions(NutsCode, NutsLevel, aFromViewer);
  {
    const QSignalBlocker blocker(CbTargetRegions);
    // Ticks the source area among the targets by comparing names, so the area caption must have
    // its text by now, either from FillTargetRegions or from before the call.
    for (int i = 0; i < CbTargetRegions->count(); ++i)
      if (CbTargetRegions->item(i)->text() == LblActualNutsname->text())
        CbTargetRegions->item(i)->setCheckState(Qt::Checked);
  }

  TAreas parents;
  // If the source is not found, has no parent or the parent cannot be read, the list stays empty
  // and SetParents shows the dash.
  if (const auto source = ReadArea(NutsCode))
    if (const int parent = ParentCodeOf(*source))
      if (const auto area = ReadArea(parent)) parents.emplace_back(area->GetNutsName(), area->GetNutsCode());
  SetParents(parents);

  {
    const auto params = Params({{"StatCropNo", StatCropNo}});
    auto crop = IniDatabaseBroker().GetObject(TStatCrop::ClassType(), ".\\Queries\\StatCrop.sql", params.get());
    const auto* statCrop = dynamic_cast<const TStatCrop*>(crop.get());
    LblActualCrop->setText(statCrop ? Q(statCrop->GetStatCropName()) : QString());
  }
  LblActualDekad->setText(Q(DekadLabel(Decade)));
  LblActualAnalysis->setText(Q(TSettingsManager::AnalysisTypeToStr(Analysis)));
  QString model = Q(ModelIndicators);
  // The replacement is made in a local copy for display, "3,17" becoming "3 + 17"; ModelIndicators
  // keeps its commas, which GetModelIndicatorCodes needs.
  LblActualModel->setText(model.replace(",", " + "));
  LblActualTrend->setText(Q(TrendLabel(Timetrend)));
  const bool haveModel = !ModelIndicators.empty();
  ChkForceIndicators->setVisible(haveModel);
  LblActualModel->setVisible(haveModel);

  // The grid of the agricultural year.
  const std::string start = GetAgriculturalYearStart();
  FCalendarStart = TDekadPeriodGrid::CalendarStartOf(start);
  // A new period object drops the earlier selection, so the cells are cleared and get unticked
  // boxes below; otherwise the grid would show ticks that FPeriod does not hold.
  FPeriod = std::make_unique<TDekadPeriodGrid>(MonthNumberOf(start));
  GridModel->ClearCells();
  for (int row = 1; row <= 3; ++row) {
    // Repeats the letter row times, giving the headings I, II and III.
    GridModel->SetText(0, row, QString(row, 'I'));
    GridModel->SetAlignment(0, row, Qt::AlignCenter);
  }
  for (int col = 1; col <= 12; ++col) {
    GridModel->SetText(col, 0, QString(QChar(FPeriod->ColumnInitial(col))));
    GridModel->SetAlignment(col, 0, Qt::AlignCenter);
    for (int row = 1; row <= 3; ++row) {
      GridModel->AddCheckBox(col, row, false);
      GridModel->SetHint(col, row, Q(DekadLabel(TDekadPeriodGrid::WrittenDekad(FCalendarStart, TDekadPeriodGrid::GridDekad(col, row)))));
    }
  }
  PaintPeriod();
  UpdateHints();
  // Comes last because it may show a warning, by which time the rest of the frame is up to date.
  ReadInputFile();
}

void TFrameSettingsDuplicator::ReadInputFile() {
  // The view is emptied first and filled only when the file passes the check. An empty view thus
  // marks a refused file, and CheckInput relies on that to stop the writing.
  SettingsView->clear();
  const std::string file = InputFile();
  std::error_code ec;
  // A missing file passes without a message here; CheckInput reports it when the analyst wants to
  // write.
  if (file.empty() || !fs::is_regular_file(file, ec)) return;
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  switch (TSettingsDuplication::CheckInputText(text, NutsCode, StatCropNo)) {
    case TDuplicatorInput::NoSettings:
      ShowWarning("No settings found in the file. No need to duplicate it!");
      return;
    case TDuplicatorInput::MoreThanOneModel:
      ShowWarning("The lines in the file apply to more than one model. Not able to work with the settings from this file!");
      return;
    case TDuplicatorInput::OtherAreaOrCrop:
      ShowWarning("The lines in the file do not apply to the same area and crop as are currently selected. Not able "
                  "to proceed!");
      return;
    case TDuplicatorInput::Ok: break;
  }
  SettingsView->setPlainText(Q(text));
}

// --- input check, output file and writing --------------------------------------------------------

bool TFrameSettingsDuplicator::CheckInput() {
  std::error_code ec;
  if (!fs::is_regular_file(InputFile(), ec)) {
    ShowError("Input file does not exist!");
    return false;
  }
  // A header and one settings line, trimmed, hold one line break and pass; a header alone or an
  // empty view holds none. There is no message, since ReadInputFile has already warned about a
  // file it refused.
  if (SettingsView->toPlainText().trimmed().count('\n') < 1) return false;  // no line beside the header
  if (FPeriod->PeriodGridDekads().empty()) {
    ShowError("No dekad selected!");
    return false;
  }
  if (CheckedTargets().empty()) {
    ShowError("No target region selected!");
    return false;
  }
  return true;
}

bool TFrameSettingsDuplicator::SelectOutputFile() {
  // Must stay alive during the dialog, so that the current folder is restored on both returns.
  const TProgramFolderAfterwards afterwards;
  const std::string remembered = CookieFolder();
  std::error_code ec;
  TFileDialogRequest request;
  request.Caption = "Indicate output file";
  // A remembered folder may have been removed since, so it is used only if it still exists;
  // otherwise the dialog opens in the application data folder.
  request.Folder = Q(!remembered.empty() && fs::is_directory(remembered, ec) ? remembered
                                                                              : TSettingsBroker::GetAppDataFolder());
  request.Filter = "CSV Files (*.csv)";
  request.DefaultSuffix = "csv";
  const std::optional<QString> chosen = Dialogs().SaveFileName(request);
  // Cancelling leaves both FOutputFile and the remembered folder as they were.
  if (!chosen) return false;
  FOutputFile = chosen->toStdString();
  RememberFolder(fs::path(FOutputFile).parent_path().string());
  return true;
}

bool TFrameSettingsDuplicator::Execute() {
  const TProgramFolderAfterwards afterwards;
  // The extension is settled before the comparison; otherwise "a" would not match the input
  // "a.csv" and the input could be overwritten.
  FOutputFile = TSettingsDuplication::WithCsvExtension(FOutputFile);
  if (TSettingsDuplication::SameFile(InputFile(), FOutputFile)) {
    ShowError("Input and output file cannot be the same!");
    FOutputFile.clear();
    return false;
  }
  TSettingsDuplication::TOptions options;
  options.SourceNuts = NutsCode;
  options.SourceDekad = Decade;
  options.Targets = CheckedTargets();
  options.Dekads = SelectedDekads();
  options.FixTrendType = ChkFixTrendType->isChecked();
  options.Timetrend = Timetrend;
  // The box is hidden when there is no model but can still be ticked from an earlier activation,
  // so the indicators are tested as well.
  options.ForceIndicators = !ModelIndicators.empty() && ChkForceIndicators->isChecked();
  if (options.ForceIndicators) options.ModelIndicatorCodes = GetModelIndicatorCodes();
  // Gives up without a message; CheckInput is the place that tells the analyst that no target is
  // selected.
  if (options.Targets.empty()) return false;
  try {
    // Works from the input path, not from the text in SettingsView. A failure is shown to the
    // analyst and returned as false, so no exception reaches the caller from here.
    TSettingsDuplication(InputFile()).Write(options, FOutputFile);
  } catch (const std::exception& e) {
    ShowError(Q(e.what()));
    return false;
  }
  return true;
}
