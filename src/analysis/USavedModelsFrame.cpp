/*
 * Shows the saved runs in three grids and carries out view, rename and delete on the one selected.
 * ShowSavedModels loads rows through LoadSavedModels, and FillGrid keeps them in FRows beside the
 * cells, so a checked radio button leads back to its run by position. The buttons fetch the run's
 * stored settings from the host before they act, and rename and delete end in Refresh, which
 * reloads the grid and tells the host. NutsCode, StatCropNo and Decade must be set before
 * ShowSavedModels is called.
 */
#include "analysis/USavedModelsFrame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "framework/UIniDatabase.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"
#include "ui/ULogLines.h"

namespace {

// Not owned: nothing here deletes it, and each use first tests for nullptr, so the page also works
// without a host, with less to offer.
ISavedModelsHost* gHost = nullptr;

// The constructor fills the arrays by position in this list, while the other methods index them by
// the enum value itself. The two must agree, and atNone must be kept away from the arrays.
constexpr TAnalysisType kGridTypes[3] = {atRegression, atScenario, atMovingAverage};
// The rename dialog shows a description of this length whole.
constexpr int kDescriptionChars = 128;

// Restores the cursor in the destructor, so a load that raises does not leave the wait cursor on.
struct TWaitCursor {
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString Q(const std::string& aText) { return QString::fromStdString(aText); }

// Handed to LoadSavedModels as its callback. Missing settings and settings of another analysis
// both fail the cast and give the empty text that stands for unknown.
std::string ModellingMethodOf(int aRunId) {
  if (gHost == nullptr) return "";
  const std::unique_ptr<TSettings> settings = gHost->RetrieveSettingsFromDb(aRunId);
  const auto* regression = dynamic_cast<const TRegressionSettings*>(settings.get());
  return regression ? regression->GetModelingMethod() : "";
}

}  // namespace

void SetSavedModelsHost(ISavedModelsHost* aHost) { gHost = aHost; }
ISavedModelsHost* SavedModelsHost() { return gHost; }

TSavedModelsFrame::TSavedModelsFrame(TAnalysisType aOwnType, QWidget* aParent)
    : QWidget(aParent),
      AdvStringGridR(new TGridView(this)),
      AdvStringGridS(new TGridView(this)),
      AdvStringGridM(new TGridView(this)),
      BitBtnView(new QPushButton("View model details", this)),
      BitBtnRename(new QPushButton("Rename", this)),
      BitBtnDelete(new QPushButton("Delete", this)),
      FOwnType(aOwnType) {
  AdvStringGridR->setObjectName("AdvStringGridR");
  AdvStringGridS->setObjectName("AdvStringGridS");
  AdvStringGridM->setObjectName("AdvStringGridM");
  BitBtnView->setObjectName("BitBtnView");
  BitBtnRename->setObjectName("BitBtnRename");
  BitBtnDelete->setObjectName("BitBtnDelete");
  FGrids = {AdvStringGridR, AdvStringGridS, AdvStringGridM};
  const char* captions[3] = {"Regression models:", "Scenario models:", "Moving average results:"};
  auto* layout = new QVBoxLayout(this);
  for (int g = 0; g < 3; ++g) {
    FModels[g] = new TGridModel(this);
    FGrids[g]->SetGridModel(FModels[g]);
    layout->addWidget(new QLabel(captions[g], this));
    layout->addWidget(FGrids[g], 1);
    const TAnalysisType type = kGridTypes[g];
    // The lambda takes the type by value because the loop variable is gone when the click comes.
    ConnectGuarded(FModels[g], &TGridModel::RadioClicked, this, [this, type](int, int aRow) { RadioClick(type, aRow); });
  }
  // Scrolling one grid sideways scrolls the next: R to S, S to M, M to R.
  for (int g = 0; g < 3; ++g) {
    // The ring does not run forever: a scroll bar emits valueChanged only when its value really
    // changes, so the round stops at the first grid already in place.
    QScrollBar* next = FGrids[(g + 1) % 3]->horizontalScrollBar();
    connect(FGrids[g]->horizontalScrollBar(), &QScrollBar::valueChanged, next, &QScrollBar::setValue);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnView);
  buttons->addWidget(BitBtnRename);
  buttons->addWidget(BitBtnDelete);
  layout->addLayout(buttons);
  ConnectGuarded(BitBtnView, &QPushButton::clicked, this, [this] { BitBtnViewClick(); });
  ConnectGuarded(BitBtnRename, &QPushButton::clicked, this, [this] { BitBtnRenameClick(); });
  ConnectGuarded(BitBtnDelete, &QPushButton::clicked, this, [this] { BitBtnDeleteClick(); });
  // Has to come last, since FillGrid dereferences the models and grids stored above.
  Reset();
}

TSavedModelsFrame::~TSavedModelsFrame() = default;

// An empty row list leaves the headers and one blank row.
void TSavedModelsFrame::ResetAdvStringGrid(TAnalysisType aAT) {
  if (aAT == atNone) return;
  FillGrid(aAT, {});
}

void TSavedModelsFrame::Reset() {
  for (TAnalysisType type : kGridTypes) ResetAdvStringGrid(type);
}

void TSavedModelsFrame::FillGrid(TAnalysisType aAT, const std::vector<TSavedModelRow>& aRows) {
  TGridModel& model = *FModels[aAT];
  TGridView& grid = *FGrids[aAT];
  // Grid row r belongs to FRows[aAT][r - 1]; RadioClick and the selection methods rely on this
  // shift by the header row.
  FRows[aAT] = aRows;
  // At least the header and one blank row: no runs give 2 rows, three runs give 4.
  model.SetSize(kSavedModelColumns, std::max<int>(2, static_cast<int>(aRows.size()) + 1));
  model.SetFixed(0, 1);
  model.ClearCells();
  const std::vector<std::string> headers = SavedModelHeaders(aAT);
  // The headers count from 0 and the columns from 1, so column 4 takes headers[3]. Cells below is
  // indexed by the column itself.
  for (int c = smcModel; c <= smcExtraInfo; ++c) model.SetText(c, 0, Q(headers[c - 1]));
  // Also marks the blank row of an empty grid with run 0, which means no run.
  for (int r = 1; r < model.RowCount(); ++r) model.SetText(smcRunId, r, "0");
  for (std::size_t i = 0; i < aRows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    model.AddRadioButton(0, r, false);
    for (int c = smcModel; c <= smcExtraInfo; ++c) {
      model.SetText(c, r, Q(aRows[i].Cells[c]));
      if (c >= smcTargetYear) model.SetAlignment(c, r, Qt::AlignRight | Qt::AlignVCenter);
    }
    model.SetText(smcRunId, r, QString::number(aRows[i].RunId));
  }
  grid.setColumnHidden(smcRunId, true);
  grid.setColumnHidden(12, true);
  grid.setColumnHidden(13, true);
  grid.SetColWidth(0, 24);
  // Goes before the loop below, which reads the fitted widths: a description needing 180 pixels
  // gets 264, one needing 300 keeps 300.
  grid.resizeColumnsToContents();
  // 264 pixels as the original has them, wider where the font needs more for a whole text.
  for (int c : {smcDescription, smcExtraInfo}) grid.SetColWidth(c, std::max(264, grid.columnWidth(c)));
}

// With atNone nothing is loaded and just the selection is set again. Filling another analysis'
// grid also moves the selection back to the own grid.
void TSavedModelsFrame::ShowSavedModels(TAnalysisType aAT) {
  const TWaitCursor busy;
  if (aAT != atNone)
    FillGrid(aAT, LoadSavedModels(IniDatabaseBroker(), aAT, NutsCode, StatCropNo, Decade, ModellingMethodOf));
  // Every fill ends on the own grid's first run, also a refill after a save, rename or delete.
  if (FOwnType != atNone && !FRows[FOwnType].empty()) RadioClick(FOwnType, 1);
}

// Clearing all three models first is what keeps the selection single across the grids. A click on
// the blank row of an empty grid fails the range test (1 > 0) and leaves nothing selected.
void TSavedModelsFrame::RadioClick(TAnalysisType aAT, int aRow) {
  for (TGridModel* model : FModels) model->ClearRadioButtons();
  if (aAT == atNone || aRow < 1 || aRow > static_cast<int>(FRows[aAT].size())) return;
  FModels[aAT]->SetChecked(0, aRow, true);
}

// The pointer goes into FRows and is no longer valid once FillGrid replaces that grid's rows.
const TSavedModelRow* TSavedModelsFrame::SelectedRow() const {
  for (TAnalysisType type : kGridTypes)
    for (std::size_t i = 0; i < FRows[type].size(); ++i)
      if (FModels[type]->IsChecked(0, static_cast<int>(i) + 1)) return &FRows[type][i];
  return nullptr;
}

// Scans in the same order as SelectedRow, so both name the same run when called together.
int TSavedModelsFrame::SelectedRunId(TAnalysisType& aType) const {
  for (TAnalysisType type : kGridTypes)
    for (std::size_t i = 0; i < FRows[type].size(); ++i)
      if (FModels[type]->IsChecked(0, static_cast<int>(i) + 1)) {
        aType = type;
        return FRows[type][i].RunId;
      }
  aType = atNone;
  return 0;
}

// The type must be that of a grid, as it is used as an index here. The host is told after the
// refill, when this page already shows the new state.
void TSavedModelsFrame::Refresh(TAnalysisType aAT) {
  ShowSavedModels(aAT);
  FGrids[aAT]->horizontalScrollBar()->setValue(0);
  if (gHost) gHost->SavedModelsChanged(aAT, this);
}

void TSavedModelsFrame::BitBtnViewClick() {
  TAnalysisType type = atNone;
  const int runId = SelectedRunId(type);
  if (runId == 0) {
    ShowInformation("Model not found!");
    return;
  }
  if (gHost == nullptr) return;
  const std::unique_ptr<TSettings> settings = gHost->RetrieveSettingsFromDb(runId);
  if (!settings) return;
  GetUserMessage().setText(
      SelectionLineFor(settings->GetNUTS_CODE(), settings->GetSTAT_CROP_NO(), settings->GetDECADE()).toStdString(),
      umtInfo);
  GetUserMessage().setText("Results may differ from those stored, as a result of updates to the yield and indicator data.",
                           umtInfo);
  // An empty anchor means the model cannot be told from the database, so the page stays where it
  // is instead of opening a wrong model.
  const std::string anchor = SavedModelAnchor(IniDatabaseBroker(), type, runId);
  if (anchor.empty()) {
    ShowInformation("Unable to retrieve the complete model ...");
    return;
  }
  // The settings are lent by reference and destroyed when this method returns.
  gHost->ViewSavedModel(type, *settings, anchor, this);
}

void TSavedModelsFrame::BitBtnRenameClick() {
  TAnalysisType type = atNone;
  const int runId = SelectedRunId(type);
  const TSavedModelRow* row = SelectedRow();
  if (runId == 0 || row == nullptr) return;
  // Without a host the pointer is null too, so both cases end in the same exception; view and
  // delete return quietly instead.
  std::unique_ptr<TSettings> settings = gHost ? gHost->RetrieveSettingsFromDb(runId) : nullptr;
  if (!settings) throw std::runtime_error("Unable to retrieve settings for RUN_ID = " + std::to_string(runId));
  TInputRequest request;
  request.Caption = "Change description";
  request.Prompt = "Please enter a new description";
  request.Default = Q(SingleBlanks(settings->GetDescription()));
  request.FieldChars = kDescriptionChars;
  std::optional<QString> answer;
  // An empty answer asks again with the stored description as default; cancelling leaves without a
  // write.
  do {
    answer = Dialogs().InputText(request);
    if (!answer) return;
  } while (answer->isEmpty());
  UpdateSavedModelDescription(runId, answer->toStdString());
  Refresh(type);
}

void TSavedModelsFrame::BitBtnDeleteClick() {
  TAnalysisType type = atNone;
  const int runId = SelectedRunId(type);
  const TSavedModelRow* selected = SelectedRow();
  if (runId == 0 || selected == nullptr || gHost == nullptr) return;
  const std::unique_ptr<TSettings> settings = gHost->RetrieveSettingsFromDb(runId);
  if (!settings) return;
  // Compares with the owner in the stored settings, not with the name shown in the grid.
  if (settings->GetUsername() != platform::UserName()) {
    ShowWarning("Only the user who saved this model can delete it.");
    return;
  }
  const TAnalysisType settingsType = AnalysisTypeOfLetter(settings->GetANALYSIS());
  const TSavedModelRow row = *selected;
  if (!AskOkCancel(Q(DeleteConfirmationText(settingsType == atNone ? type : settingsType, row)))) {
    GetUserMessage().setText("Delete operation aborted ...", umtInfo);
    return;
  }
  // If this raises, the current settings and the grid stay as they were.
  DeleteSavedModel(settingsType, runId);
  // The current settings no longer stand for a saved model when theirs is the run just deleted:
  // what is written of them next takes a time stamp of its own.
  TSettings& current = TSettingsManager::Instance().Settings();
  // Two empty time stamps would be equal without naming the same run, hence the first test.
  if (!settings->GetTimestamp().empty() && current.GetTimestamp() == settings->GetTimestamp())
    current.SetTimestamp("");
  // Uses the type of the grid the row was selected in, since that grid has to lose the row.
  Refresh(type);
}
