/*
 * Lets the analyst pick a stored settings set from the database or from a settings file, or
 * duplicate settings on a third page. The first two pages are twins built by BuildPage, and their
 * members end in D or F. Filters and lists change the shared Decade and Analysis, after which the
 * grid of that page is filled again from the settings store. A clicked row is remembered outside
 * the window so that a refill can select it again. OK copies the selected row into the public
 * fields, which the caller reads after the dialog closes. The store has to be handed over through
 * Activate before the window is shown.
 */
#include "datamgmt/UFormSettingsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "datamgmt/UFrameSettingsDuplicator.h"
#include "datamgmt/USettingsViewRows.h"
#include "framework/UArrayManager.h"
#include "framework/UCalendar.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"
#include "framework/USqlTimeStamp.h"
#include "ui/UDialogs.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace {

// OK without a chosen set would otherwise do nothing the analyst can see.
void AskForARow() { ShowInformation("Please select a row first."); }

// The choice remembered across windows of this kind (reset when one is created) and the store.
struct TRemembered {
  // The value -1 and the letter "N" stand for no choice made yet. The run id serves the database
  // page; dekad and letter together serve the file page.
  int RunId = -1;
  int Dekad = -1;
  std::string Letter = "N";
  TSettingsBroker* Broker = nullptr;
};
TRemembered& Remembered() {
  static TRemembered remembered;
  return remembered;
}

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

std::string Today() {
  // The time is cut down to whole days before it is split into a date. The fifth of March 2024
  // gives "05/03/2024", ten characters plus the terminator, which fits the buffer.
  const auto day = std::chrono::floor<std::chrono::days>(Now());
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%02u/%02u/%04d", static_cast<unsigned>(date.day()),
                static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
  return text;
}

TSettingsBroker& Broker() {
  // The grid refills get the store through here, so showing the window without a store ends in
  // this exception instead of a null access.
  if (Remembered().Broker == nullptr) throw std::runtime_error("Component for brokering settings was not assigned!");
  return *Remembered().Broker;
}

// One title for each of the nine columns. The blank ones are column 0, the radio button, and
// column 8, the hidden run id.
const char* const kTitles[] = {"", "Included indicators", "Dekad", "Analysis", "Date saved", "Author", "Target year",
                               "Description", ""};

// Reverses AnalysisTypeToStr by comparing names, so it keeps working when the display names
// change. Text that matches no kind gives atNone.
TAnalysisType KindOfName(const QString& aName) {
  for (const TAnalysisType kind : {atRegression, atScenario, atMovingAverage})
    if (aName.toStdString() == TSettingsManager::AnalysisTypeToStr(kind)) return kind;
  return atNone;
}

TAnalysisType KindOfLetter(char aLetter) {
  switch (aLetter) {
    case 'R': return atRegression;
    case 'S': return atScenario;
    case 'M': return atMovingAverage;
    default: return atNone;
  }
}

}  // namespace

std::string TFormSettingsView::GetModelFileName() { return TFrameSettingsDuplicator::GetModelFileName(); }

TFormSettingsView::TFormSettingsView(QWidget* aParent) : QDialog(aParent) {
  setObjectName("FormSettingsView");
  setWindowTitle("Settings view");
  // A new window starts without a remembered row. The store pointer is left alone, so one handed
  // over earlier stays in use.
  Remembered().RunId = -1;
  Remembered().Dekad = -1;
  Remembered().Letter = "N";
  auto* layout = new QVBoxLayout(this);
  PageControlSettings = new QTabWidget(this);
  PageControlSettings->setObjectName("PageControlSettings");
  TabSheetDatabase = BuildPage(true);
  TabSheetFilebased = BuildPage(false);
  TabsheetsDuplicate = new QWidget(PageControlSettings);
  TabsheetsDuplicate->setObjectName("TabsheetsDuplicate");
  auto* duplicate = new QVBoxLayout(TabsheetsDuplicate);
  FrameSettingsDuplicator = new TFrameSettingsDuplicator(TabsheetsDuplicate);
  duplicate->addWidget(FrameSettingsDuplicator);
  PageControlSettings->addTab(TabSheetDatabase, "Database settings");
  PageControlSettings->addTab(TabSheetFilebased, "File based settings");
  PageControlSettings->addTab(TabsheetsDuplicate, "Duplicate settings");
  layout->addWidget(PageControlSettings, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  BitBtnCancel = new QPushButton("Cancel", this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  layout->addLayout(buttons);
  resize(980, 620);

  // The dekad number travels as item data beside its label. SelectDekadIn and DekadListChange rely
  // on that number and not on the label or the position.
  for (QComboBox* list : {DecadeComboBoxD, DecadeComboBoxF})
    for (int d = 1; d <= 36; ++d) list->addItem(Q(DekadLabel(d)), d);

  ConnectGuarded(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  ConnectGuarded(BitBtnCancel, &QPushButton::clicked, this, [this] { reject(); });
  // Connected after the tabs are added, because adding the first tab already emits currentChanged.
  ConnectGuarded(PageControlSettings, &QTabWidget::currentChanged, this, [this] { PageControlSettingsChange(false); });
}

// RadioClicked tests this flag and leaves the grids alone once destruction has begun.
TFormSettingsView::~TFormSettingsView() { FProcessingDestroy = true; }

QWidget* TFormSettingsView::BuildPage(bool aDatabase) {
  auto* page = new QWidget(PageControlSettings);
  page->setObjectName(aDatabase ? "TabSheetDatabase" : "TabSheetFilebased");
  // The suffix makes the object names unique for each page; FormShow looks up the area and crop
  // labels by these names.
  const QString s = aDatabase ? "D" : "F";
  auto* layout = new QVBoxLayout(page);
  auto* top = new QGridLayout;
  auto* source = new QLineEdit(page);
  source->setReadOnly(true);
  // The database field is disabled altogether, while the file field is only read-only, so its path
  // can still be selected and copied.
  if (aDatabase) {
    source->setEnabled(false);
    source->setObjectName("EdtDatabase");
    EdtDatabase = source;
  } else {
    source->setObjectName("EdtSettingsFile");
    EdtSettingsFile = source;
  }
  top->addWidget(new QLabel(aDatabase ? "Database:" : "File:", page), 0, 0);
  top->addWidget(source, 0, 1, 1, 3);
  auto* area = new QLabel(page);
  area->setObjectName("LblArea" + s);
  auto* crop = new QLabel(page);
  crop->setObjectName("LblCrop" + s);
  top->addWidget(new QLabel("Area:", page), 1, 0);
  top->addWidget(area, 1, 1);
  top->addWidget(new QLabel("Crop:", page), 1, 2);
  top->addWidget(crop, 1, 3);
  auto* dekadBox = new QCheckBox("Dekad:", page);
  dekadBox->setObjectName("CbDecade" + s);
  // Dekad and analysis start ticked, so the first fill already works with both filters on.
  dekadBox->setChecked(true);
  auto* analysisBox = new QCheckBox("Analysis:", page);
  analysisBox->setObjectName("CbAnalysis" + s);
  analysisBox->setChecked(true);
  auto* userBox = new QCheckBox("Username:", page);
  userBox->setObjectName("CbUsername" + s);
  auto* dekads = new QComboBox(page);
  dekads->setObjectName("DecadeComboBox" + s);
  auto* analyses = new QComboBox(page);
  analyses->setObjectName("AnalysisComboBox" + s);
  auto* users = new QComboBox(page);
  for (QComboBox* list : {dekads, analyses, users}) list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  users->setObjectName("UsernameComboBox" + s);
  auto* filters = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{dekadBox, dekads, analysisBox, analyses, userBox, users}) filters->addWidget(w);
  filters->addStretch();
  top->addLayout(filters, 2, 0, 1, 4);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  layout->addLayout(top);
  auto* model = new TGridModel(page);
  auto* grid = new TGridView(page);
  grid->setObjectName("AdvStringGrid" + s);
  grid->SetGridModel(model);
  layout->addWidget(grid, 1);
  WriteTitles(*model);
  grid->SetColWidth(0, 28);
  grid->SetColWidth(1, 190);
  grid->SetColWidth(2, 50);
  grid->SetColWidth(3, 100);
  grid->SetColWidth(4, 85);
  grid->SetColWidth(5, 90);
  grid->SetColWidth(6, 80);
  grid->horizontalHeader()->setStretchLastSection(false);
  grid->SetColWidth(7, 260);
  // Hiding affects the view only. The run id stays in the model, where RadioClicked and
  // BitBtnOkClick read it.
  grid->setColumnHidden(8, true);

  // The local pointers go to the members of the page being built. The constructor fills the dekad
  // lists through these members, so both pages must be built before that.
  if (aDatabase) {
    CbDecadeD = dekadBox, CbAnalysisD = analysisBox, CbUsernameD = userBox;
    DecadeComboBoxD = dekads, AnalysisComboBoxD = analyses, UsernameComboBoxD = users;
    GridD = model, AdvStringGridD = grid;
  } else {
    CbDecadeF = dekadBox, CbAnalysisF = analysisBox, CbUsernameF = userBox;
    DecadeComboBoxF = dekads, AnalysisComboBoxF = analyses, UsernameComboBoxF = users;
    GridF = model, AdvStringGridF = grid;
  }
  // The signals clicked and activated come from the user's actions only. Code can therefore set
  // boxes and lists without starting a refill.
  ConnectGuarded(dekadBox, &QCheckBox::clicked, this, [this, aDatabase] { FilterToggled(aDatabase, true); });
  ConnectGuarded(analysisBox, &QCheckBox::clicked, this, [this, aDatabase] { FilterToggled(aDatabase, false); });
  ConnectGuarded(userBox, &QCheckBox::clicked, this, [this, userBox] { UsernameFilterClicked(userBox); });
  ConnectGuarded(dekads, &QComboBox::activated, this, [this, aDatabase] { DekadListChange(aDatabase); });
  ConnectGuarded(analyses, &QComboBox::activated, this, [this, aDatabase] { AnalysisListChange(aDatabase); });
  ConnectGuarded(users, &QComboBox::activated, this, [this, aDatabase] { UsernameChosen(aDatabase); });
  ConnectGuarded(model, &TGridModel::RadioClicked, this, [this, aDatabase](int, int aRow) { RadioClicked(aDatabase, aRow); });
  return page;
}

void TFormSettingsView::Activate(TSettingsBroker* aSettingsBroker) { Remembered().Broker = aSettingsBroker; }

void TFormSettingsView::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  // Only the first showing fills the window; hiding and showing it again keeps the lists and the
  // selection.
  if (FShown) return;
  FShown = true;
  RunGuarded(this, [this] { FormShow(); });
}

// --- showing -------------------------------------------------------------------------------------

void TFormSettingsView::FormShow() {
  // While this flag is set, the handlers that test it ignore the user. The local struct clears it
  // even when a refill throws; otherwise those handlers would stay dead for the life of the
  // window.
  FBusy = true;
  struct TClear {
    bool& Flag;
    ~TClear() { Flag = false; }
  } clear{FBusy};
  FUsername = TSettings().GetUsername();
  AddUsername(FUsername);
  for (QComboBox* list : {AnalysisComboBoxD, AnalysisComboBoxF}) {
    list->clear();
    for (const TAnalysisType kind : {atRegression, atScenario, atMovingAverage})
      list->addItem(Q(TSettingsManager::AnalysisTypeToStr(kind)));
  }
  // The database name is for display only, so a failure here leaves the field empty and the rest
  // of the window still fills.
  try {
    const TDatabaseBroker& broker = IniDatabaseBroker();
    EdtDatabase->setText(broker.UseDps() ? Q(TIniObject::Instance().getValue("DbxProviderStr"))
                                         : Q(broker.DataSourceName()));
  } catch (const std::exception&) {
  }
  for (const char* name : {"LblAreaD", "LblAreaF"}) findChild<QLabel*>(name)->setText(Q(NutsName));
  for (const char* name : {"LblCropD", "LblCropF"}) findChild<QLabel*>(name)->setText(Q(StatCropName));
  SelectDekadIn(DecadeComboBoxD);
  SelectDekadIn(DecadeComboBoxF);
  SelectAnalysisIn(AnalysisComboBoxD);
  SelectAnalysisIn(AnalysisComboBoxF);
  if (Remembered().Broker != nullptr) {
    const std::string file = Broker().GetFilename();
    // A file name without a slash gets the store's current location in front; a name with one is
    // shown as it is.
    EdtSettingsFile->setText(Q(file.find('/') == std::string::npos ? Broker().GetCurrentLocation() + file : file));
  }
  RefillFileGrid();
  RefillDatabaseGrid();
  // Waiting events are handled while FBusy is still set, so a list choice made during the filling
  // is dropped and not acted on late.
  QApplication::processEvents();
}

void TFormSettingsView::SelectDekadIn(QComboBox* aList) {
  // A Decade outside 1 to 36 is not found. The index then becomes -1 and the list shows no
  // selection.
  aList->setCurrentIndex(aList->findData(Decade));
  aList->setToolTip(QString("Dekad %1").arg(Decade));
}

void TFormSettingsView::SelectAnalysisIn(QComboBox* aList) {
  // A kind whose name is not in the list likewise clears the selection.
  aList->setCurrentIndex(aList->findText(Q(TSettingsManager::AnalysisTypeToStr(Analysis))));
}

void TFormSettingsView::AddUsername(const std::string& aName) {
  for (QComboBox* list : {UsernameComboBoxD, UsernameComboBoxF}) {
    // Each list is checked on its own, and the comparison is case-sensitive. Sorting after an
    // insertion moves entries, so a name has to be found by its text and not by a stored index.
    if (list->findText(Q(aName)) >= 0) continue;
    list->addItem(Q(aName));
    list->model()->sort(0);
  }
}

// --- the grids -----------------------------------------------------------------------------------

void TFormSettingsView::WriteTitles(TGridModel& aGrid) {
  // Shrinks the grid to the title row alone. AddRow appends after the last row, so a refill that
  // skipped this would add to the old listing.
  aGrid.SetSize(9, 1);
  aGrid.SetFixed(0, 1);
  for (int c = 0; c < 9; ++c) aGrid.SetText(c, 0, kTitles[c]);
}

void TFormSettingsView::AddRow(TGridModel& aGrid, const TSettings& aSettings) {
  // Row 0 holds the titles, so the first set lands in row 1.
  const int row = aGrid.RowCount();
  aGrid.SetSize(9, row + 1);
  const TSettingsViewRow texts = SettingsViewRow(
      aSettings, [](const std::string& aCode) { return TArrayManager::Instance().GetIndicatorNumber(aCode); }, Today());
  aGrid.AddRadioButton(0, row, false);
  const std::string cells[] = {texts.Indicators, texts.Dekad,       texts.Analysis, texts.DateSaved,
                               texts.Author,     texts.TargetYear, texts.Description, texts.RunId};
  // Column 0 is the radio button, hence the shift by one: column 1 takes cells[0], the indicators,
  // and column 8 takes cells[7], the run id.
  for (int c = 1; c <= 8; ++c) aGrid.SetText(c, row, Q(cells[c - 1]));
  for (const int c : {2, 6}) aGrid.SetAlignment(c, row, Qt::AlignRight | Qt::AlignVCenter);
  // The author of each listed set becomes a choice in both username lists.
  AddUsername(texts.Author);
}

// Returns 0 when nothing is selected. That cannot be mistaken for a set, because row 0 is the
// title row.
int TFormSettingsView::SelectedRow(const TGridModel& aGrid) {
  for (int r = 1; r < aGrid.RowCount(); ++r)
    if (aGrid.IsChecked(0, r)) return r;
  return 0;
}

void TFormSettingsView::SelectRow(TGridModel& aGrid, int aRow) {
  // Clearing first keeps at most one row selected. A row out of range selects nothing: in a grid
  // with only titles RowCount is 1, so asking for row 1 leaves no selection and OK then asks for a
  // row.
  aGrid.ClearRadioButtons();
  if (aRow >= 1 && aRow < aGrid.RowCount()) aGrid.SetChecked(0, aRow, true);
}

void TFormSettingsView::RefillDatabaseGrid() {
  // The store is fetched before the grid is cleared, so a missing store throws with the old rows
  // still in place.
  TSettingsBroker& store = Broker();
  GridD->ClearCells();
  WriteTitles(*GridD);
  auto all = store.RetrieveFromDb(NutsCode, StatCropNo);
  // The vector holds plain pointers to the items of the retrieved list, whose positions count from
  // 1. That list stays in scope until the last row has been written.
  std::vector<const TSettings*> sets;
  for (int i = 1; i <= all->size(); ++i) sets.push_back(all->getItemAs<TSettings>(i));
  const TSettingsListing listing = ListDatabaseSets(sets, CbDecadeD->isChecked(), CbAnalysisD->isChecked(), Decade, Analysis);
  int chosen = 0;
  for (std::size_t i = 0; i < listing.Rows.size(); ++i) {
    AddRow(*GridD, *listing.Rows[i]);
    // Listing positions count from 0 and grid rows from 1, so the set at position 2 is row 3.
    if (listing.Rows[i]->GetRUN_ID() == Remembered().RunId) chosen = static_cast<int>(i) + 1;
  }
  FDbRows = static_cast<int>(listing.Rows.size());
  AdvStringGridD->setProperty("Tag", FDbRows);
  // A column narrower than a listed model's text grows to hold it.
  const QFontMetrics metrics(AdvStringGridD->font());
  // The present width is the lower bound, so a column widened for one listing stays wide in the
  // next. A text of 250 pixels in the 190 pixel column makes it 258. The hidden run id column is
  // skipped.
  for (int c = 1; c < GridD->ColCount(); ++c)
    for (int r = 1; r < GridD->RowCount() && !AdvStringGridD->isColumnHidden(c); ++r)
      AdvStringGridD->SetColWidth(c, std::max(AdvStringGridD->columnWidth(c), metrics.horizontalAdvance(GridD->Text(c, r)) + 8));
  // The remembered set comes first, then the proposed one, then the first row. A negative Proposed
  // means there is none, while position 0 is a real proposal for row 1.
  if (chosen == 0) chosen = listing.Proposed >= 0 ? listing.Proposed + 1 : 1;
  SelectRow(*GridD, chosen);
}

void TFormSettingsView::RefillFileGrid() {
  TSettingsBroker& store = Broker();
  GridF->ClearCells();
  WriteTitles(*GridF);
  int proposed = 0, chosen = 0;
  const char letter = TSettingsManager::AnalysisTypeToChar(Analysis);
  // Each pair of kind and dekad is a separate lookup in the settings file.
  for (const auto& [kind, dekad] : FileSetsToTry(CbDecadeF->isChecked(), CbAnalysisF->isChecked(), Decade, Analysis)) {
    const std::unique_ptr<TSettings> set = store.RetrieveFromFile(static_cast<int>(kind), NutsCode, StatCropNo, dekad);
    // Absent and incomplete sets get no row, so the row number below is taken from the grid and
    // not from the number of pairs tried.
    if (!set || !set->IsComplete) continue;
    AddRow(*GridF, *set);
    const int row = GridF->RowCount() - 1;
    const std::string analysis = GridF->Text(3, row).toStdString();
    // The first row that matches the current dekad and analysis becomes the proposal; later
    // matches do not replace it.
    if (dekad == Decade && TSettingsManager::AnalysisTypeToChar(kind) == letter && proposed == 0) proposed = row;
    // A file set is recognised by its dekad and the first letter of its analysis name, the same
    // two values that RadioClicked stores.
    if (dekad == Remembered().Dekad && !analysis.empty() && Remembered().Letter == analysis.substr(0, 1)) chosen = row;
  }
  FFileRows = GridF->RowCount() - 1;
  AdvStringGridF->setProperty("Tag", FFileRows);
  if (chosen == 0) chosen = proposed > 0 ? proposed : 1;
  SelectRow(*GridF, chosen);
}

// --- filters, lists and radio buttons ----------------------------------------------------------

void TFormSettingsView::FilterToggled(bool aDatabase, bool aDekad) {
  QCheckBox* box = aDekad ? (aDatabase ? CbDecadeD : CbDecadeF) : (aDatabase ? CbAnalysisD : CbAnalysisF);
  QComboBox* list = aDekad ? (aDatabase ? DecadeComboBoxD : DecadeComboBoxF) : (aDatabase ? AnalysisComboBoxD : AnalysisComboBoxF);
  const QSignalBlocker blocker(list);
  if (!box->isChecked()) {
    // An unticked filter shows as a blank last entry in a disabled list. Decade and Analysis keep
    // their values, so ticking the box again can restore the choice.
    list->addItem("");
    list->setCurrentIndex(list->count() - 1);
  } else {
    const int blank = list->findText("");
    // The blank has to go before the selection is restored, or each round of unticking and ticking
    // would leave another one. With Decade 12 the dekad list returns from the blank at index 36 to
    // index 11.
    if (blank >= 0) list->removeItem(blank);
    if (aDekad)
      SelectDekadIn(list);
    else
      SelectAnalysisIn(list);
  }
  list->setEnabled(box->isChecked());
  if (aDatabase)
    RefillDatabaseGrid();
  else
    RefillFileGrid();
}

void TFormSettingsView::DekadListChange(bool aDatabase) {
  if (FBusy) return;
  QComboBox* own = aDatabase ? DecadeComboBoxD : DecadeComboBoxF;
  QComboBox* other = aDatabase ? DecadeComboBoxF : DecadeComboBoxD;
  // The blank entry carries no data and must not reach Decade, where it would be converted to 0.
  if (!own->currentData().isValid()) return;
  Decade = own->currentData().toInt();
  own->setToolTip(QString("Dekad %1").arg(Decade));
  const QSignalBlocker blocker(other);
  // Both pages share one Decade, so the list on the other page is moved along with it.
  SelectDekadIn(other);
  if (aDatabase)
    RefillDatabaseGrid();
  else
    RefillFileGrid();
}

void TFormSettingsView::AnalysisListChange(bool aDatabase) {
  if (FBusy) return;
  QComboBox* own = aDatabase ? AnalysisComboBoxD : AnalysisComboBoxF;
  QComboBox* other = aDatabase ? AnalysisComboBoxF : AnalysisComboBoxD;
  // The blank entry would turn Analysis into atNone.
  if (own->currentText().isEmpty()) return;
  Analysis = KindOfName(own->currentText());
  const QSignalBlocker blocker(other);
  SelectAnalysisIn(other);
  if (aDatabase)
    RefillDatabaseGrid();
  else
    RefillFileGrid();
}

void TFormSettingsView::UsernameFilterClicked(QCheckBox* aBox) {
  if (FBusy) return;
  ShowInformation("Filtering on username is not implemented yet");
  // Unticking from code emits no clicked signal, so this handler does not call itself.
  aBox->setChecked(false);
}

void TFormSettingsView::UsernameChosen(bool aDatabase) {
  QComboBox* own = aDatabase ? UsernameComboBoxD : UsernameComboBoxF;
  QComboBox* other = aDatabase ? UsernameComboBoxF : UsernameComboBoxD;
  FUsername = own->currentText().toStdString();
  const int index = other->findText(own->currentText());
  // A name that the other page lacks leaves that list as it was. Setting the index emits no
  // activated signal, so the two lists do not keep answering each other.
  if (index >= 0) other->setCurrentIndex(index);
}

void TFormSettingsView::RadioClicked(bool aDatabase, int aRow) {
  if (FProcessingDestroy) return;
  TGridModel& grid = aDatabase ? *GridD : *GridF;
  // Selecting through SelectRow clears the other radio buttons, so the grid keeps a single choice.
  SelectRow(grid, aRow);
  if (aDatabase) {
    Remembered().RunId = grid.Text(8, aRow).toInt();
  } else {
    Remembered().Dekad = grid.Text(2, aRow).toInt();
    Remembered().Letter = grid.Text(3, aRow).left(1).toStdString();
  }
}

// --- pages and OK ------------------------------------------------------------------------------

void TFormSettingsView::PageControlSettingsChange(bool aFromWindow) {
  // Only the duplicator page needs preparing. Its values are copied on each visit, because Decade
  // and Analysis may have changed on the other pages in the meantime.
  if (PageControlSettings->currentWidget() == TabsheetsDuplicate) {
    TFrameSettingsDuplicator& frame = *FrameSettingsDuplicator;
    frame.NutsCode = NutsCode;
    frame.NutsLevel = NutsLevel;
    frame.StatCropNo = StatCropNo;
    frame.Decade = Decade;
    frame.Analysis = Analysis;
    frame.Timetrend = Timetrend;
    frame.ModelIndicators = ModelIndicators;
    // When the window itself asks for the page, the input is the model file in the Temp folder. On
    // a tab change an input that already names the model file is kept, and anything else is
    // replaced by the file shown on the file page.
    if (aFromWindow)
      frame.SetInputFile(TSettingsBroker::GetAppDataFolder() + "Temp/" + GetModelFileName());
    else if (frame.InputFile().find(GetModelFileName()) == std::string::npos)
      frame.SetInputFile(EdtSettingsFile->text().toStdString());
    // Comes last, so that the frame starts with the copied values and the input file in place.
    frame.FrameActivate(true);
  }
  FPrevPage = PageControlSettings->currentIndex();
}

void TFormSettingsView::BitBtnOkClick() {
  QWidget* page = PageControlSettings->currentWidget();
  if (page == TabSheetFilebased) {
    const int row = SelectedRow(*GridF);
    if (row == 0) {
      AskForARow();
      return;
    }
    const std::string analysis = GridF->Text(3, row).toStdString();
    // An empty analysis cell counts as 'N', which KindOfLetter turns into atNone.
    Analysis = KindOfLetter(analysis.empty() ? 'N' : analysis[0]);
    Decade = GridF->Text(2, row).toInt();
    // Text that is not a number converts to 0, so a blank target year arrives as 0.
    TargetYear = GridF->Text(6, row).toInt();
    accept();
  } else if (page == TabSheetDatabase) {
    const int row = SelectedRow(*GridD);
    if (row == 0) {
      AskForARow();
      return;
    }
    // The run id alone identifies a database set; Decade, Analysis and TargetYear are not taken
    // from the row here.
    RUN_ID = GridD->Text(8, row).toInt();
    accept();
  } else {
    TFrameSettingsDuplicator& frame = *FrameSettingsDuplicator;
    // The input is checked before the analyst is asked for an output file. A failed check, a
    // cancelled file choice or a failed run each leave the window open for another try.
    if (!frame.CheckInput() || !frame.SelectOutputFile()) return;
    if (!frame.Execute()) return;
    GetUserMessage().setText("The settings were saved to file " + frame.OutputFile(), umtInfo);
    // Outside RoutineTestMode a successful duplication also ends in reject(), so a caller cannot
    // read success from the dialog's result. The message above is what reports it.
    if (RoutineTestMode)
      accept();
    else
      reject();
  }
}
