/*
 * Connects the widgets of the regression options with TRegrOptionsModel. The model holds the
 * criteria, the statistics and the coefficient rows, and ShowCriteria, ShowStatistics and ShowGrid
 * redraw them from it; the method, filters, significance and limits live in their widgets and are
 * read back from there. A user action typically changes the model, redraws what depends on it and
 * ends in Changed. The constructor needs the statistics file and fills the page provisionally;
 * ResetPanels then applies the INI defaults while the page is dirty, and ShowIndicators brings in
 * the coefficient rows.
 */
#include "analysis/UOptionsFrameRegr.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <utility>

#include "framework/UFixedFormat.h"
#include "framework/UArrayManager.h"
#include "framework/UEntities.h"
#include "framework/UIniDatabase.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "framework/UUserMessage.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

namespace {

const QString kChosen = QString::fromUtf8("\u25C9");
const QString kNotChosen = QString::fromUtf8("\u25CB");

// Gives one entry for each non-empty line after the first, in file order. The path starts at the
// process's current directory, so starting the program elsewhere can make this throw, and with it
// the constructor of the page, whose initialiser calls it.
TStringList ReadStatisticLines() {
  const std::filesystem::path file = std::filesystem::current_path() / "resources" / "statistics.txt";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("File statistics.txt cannot be found");
  TStringList lines;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // getline can leave the carriage return of a Windows line ending, which would become part of
    // the entry and keep a blank line from being dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      // The first line is skipped whatever it holds, so a statistic placed there would not be
      // listed.
      first = false;
      continue;
    }
    if (!line.empty()) lines.Add(line);
  }
  return lines;
}

// A value that does not parse gives aDefault; a readable one is returned without any range check.
double IniNumber(const char* aKey, double aDefault) {
  double value = 0;
  return TryStrToFloatFixed(TIniObject::Instance().getValue(aKey), value) ? value : aDefault;
}

double EditNumber(const QLineEdit* aEdit, double aDefault = 0) {
  double value = 0;
  return TryStrToFloatFixed(aEdit->text().trimmed().toStdString(), value) ? value : aDefault;
}

// The coefficients' rows the page shows without scrolling.
constexpr int kCoefficientRowsShown = 8;

QToolButton* Spin(QWidget* aParent, const char* aName, bool aUp) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aName);
  button->setArrowType(aUp ? Qt::UpArrow : Qt::DownArrow);
  button->setAutoRaise(true);
  return button;
}

QComboBox* FilterCombo(QWidget* aParent, const char* aName) {
  auto* combo = new QComboBox(aParent);
  combo->setObjectName(aName);
  // FilterCode and ChooseFilter compare these captions as text, so renaming one here changes what
  // is read from the combo. Allow must stay first, as the fallback at index 0.
  combo->addItems({"Allow", "Highlight", "Exclude"});
  return combo;
}

// aReadOnly is true for the two counts, which the user can change only with the arrows, so no
// typed value needs checking there.
QLineEdit* NumberEdit(QWidget* aParent, const char* aName, bool aReadOnly) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setAlignment(Qt::AlignRight);
  edit->setReadOnly(aReadOnly);
  edit->setMaximumWidth(70);
  return edit;
}

// The statistics list tells whether a mouse button is down on it and when it comes up, so that a
// range being dragged or shift-clicked is limited once the analyst has finished choosing it.
class TStatisticsList : public QListWidget {
 public:
  using QListWidget::QListWidget;
  bool MouseDown() const { return FMouseDown; }
  std::function<void()> OnMouseUp;

 protected:
  void mousePressEvent(QMouseEvent* aEvent) override {
    // Set before the base call, because that call can change the selection, and
    // StatisticsSelectionChanged asks MouseDown while it runs.
    FMouseDown = true;
    QListWidget::mousePressEvent(aEvent);
  }
  void mouseReleaseEvent(QMouseEvent* aEvent) override {
    // The base call may still change the selection, so the flag falls after it; OnMouseUp runs
    // last, when the choice is final and can be limited.
    QListWidget::mouseReleaseEvent(aEvent);
    FMouseDown = false;
    if (OnMouseUp) OnMouseUp();
  }

 private:
  bool FMouseDown = false;
};

}  // namespace

TOptionsFrameRegr::TOptionsFrameRegr(QWidget* aParent)
    : TOptionsFrame(aParent),
      RadioButtonSingleIndicators(new QRadioButton("Single free indicators", this)),
      RadioButtonBestSubsetSelection(new QRadioButton("Best subset selection", this)),
      BestModelComboBox(new QComboBox(this)),
      cbLimitBySign(FilterCombo(this, "cbLimitBySign")),
      cbLimitBySignificance(FilterCombo(this, "cbLimitBySignificance")),
      AdvEdtSignificance(NumberEdit(this, "AdvEdtSignificance", false)),
      SpinSignificanceUp(Spin(this, "SpinButtonSignificanceUp", true)),
      SpinSignificanceDown(Spin(this, "SpinButtonSignificanceDown", false)),
      ListBoxDisplaySummaryStats(new TStatisticsList(this)),
      AdvEdtLimitByVifMeasure(NumberEdit(this, "AdvEdtLimitByVifMeasure", false)),
      SpinVifUp(Spin(this, "SpinButtonVifMeasureUp", true)),
      SpinVifDown(Spin(this, "SpinButtonVifMeasureDown", false)),
      AdvEdtMaxNumIndicators(NumberEdit(this, "AdvEdtMaxNumIndicators", true)),
      SpinMaxNumIndicatorsUp(Spin(this, "SpinButtonMaxNumIndicatorsUp", true)),
      SpinMaxNumIndicatorsDown(Spin(this, "SpinButtonMaxNumIndicatorsDown", false)),
      AdvEdtNumOfBestModels(NumberEdit(this, "AdvEdtNumOfBestModels", true)),
      SpinNumOfBestModelsUp(Spin(this, "SpinButtonNumOfBestModelsUp", true)),
      SpinNumOfBestModelsDown(Spin(this, "SpinButtonNumOfBestModelsDown", false)),
      AdvStringGridCoeffDetails(new QTableWidget(0, 6, this)),
      SpeedButtonUp(Spin(this, "SpeedButtonUp", true)),
      SpeedButtonDown(Spin(this, "SpeedButtonDown", false)),
      BitBtnNext(new QPushButton("Next", this)),
      FModel(std::make_unique<TRegrOptionsModel>(ReadStatisticLines())) {
  RadioButtonSingleIndicators->setObjectName("RadioButtonSingleIndicators");
  RadioButtonBestSubsetSelection->setObjectName("RadioButtonBestSubsetSelection");
  BestModelComboBox->setObjectName("BestModelComboBox");
  ListBoxDisplaySummaryStats->setObjectName("ListBoxDisplaySummaryStats");
  // Click, ctrl-click, shift-click, dragging and shift with the cursor keys select, as in a list
  // of the platform; every way ends in the one limit of five (StatisticsSelectionChanged).
  ListBoxDisplaySummaryStats->setSelectionMode(QAbstractItemView::ExtendedSelection);
  AdvStringGridCoeffDetails->setObjectName("AdvStringGridCoeffDetails");
  BitBtnNext->setObjectName("BitBtnNext");
  SpeedButtonUp->setToolTip("Up");
  SpeedButtonDown->setToolTip("Down");
  RadioButtonSingleIndicators->setChecked(true);
  // Provisional texts, written before any signal is connected; ResetPanels replaces them with the
  // INI values.
  AdvEdtSignificance->setText("0.050");
  AdvEdtLimitByVifMeasure->setText("10.00");
  AdvEdtMaxNumIndicators->setText("4");
  AdvEdtNumOfBestModels->setText("5");
  AdvStringGridCoeffDetails->setHorizontalHeaderLabels({"Indicator", "Positive", "Negative", "Unknown", "", ""});
  AdvStringGridCoeffDetails->verticalHeader()->hide();
  AdvStringGridCoeffDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AdvStringGridCoeffDetails->setSelectionBehavior(QAbstractItemView::SelectRows);
  AdvStringGridCoeffDetails->setSelectionMode(QAbstractItemView::SingleSelection);
  AdvStringGridCoeffDetails->setColumnHidden(5, true);
  // cellEntered, which shows the indicator's code as a tooltip, fires without a pressed button
  // only under mouse tracking.
  AdvStringGridCoeffDetails->setMouseTracking(true);
  AdvStringGridCoeffDetails->verticalHeader()->setDefaultSectionSize(20);
  // Eight rows in sight whatever the number of indicators, so that the page does not move with
  // each indicator; more rows scroll within the grid.
  AdvStringGridCoeffDetails->setMinimumHeight(AdvStringGridCoeffDetails->horizontalHeader()->sizeHint().height() +
                                              kCoefficientRowsShown * 20 + 2 * AdvStringGridCoeffDetails->frameWidth());

  // Layout: method and criterion with the filters and significance, the statistics beside them;
  // the best-subset limits; the coefficient grid below.
  const auto label = [this](const char* aText) {
    auto* l = new QLabel(aText, this);
    l->setWordWrap(true);
    return l;
  };
  // The options keep their sizes in a small window: the page scrolls instead.
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  auto* content = new QWidget(scroll);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  auto* grid = new QGridLayout(content);
  // The tab's frame is the page's margin: the options use the whole width before they scroll.
  grid->setContentsMargins(0, 2, 0, 0);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  auto* method = new QGroupBox("Method", this);
  auto* methodLayout = new QVBoxLayout(method);
  methodLayout->setContentsMargins(6, 6, 6, 6);
  methodLayout->addWidget(RadioButtonSingleIndicators);
  methodLayout->addWidget(RadioButtonBestSubsetSelection);
  methodLayout->addWidget(label("Ordering and selection of models:"));
  methodLayout->addWidget(BestModelComboBox);
  auto* terms = new QGroupBox("Terms", this);
  auto* termsLayout = new QGridLayout(terms);
  termsLayout->setContentsMargins(6, 4, 6, 4);
  termsLayout->addWidget(label("Indicators with incorrect sign:"), 0, 0);
  termsLayout->addWidget(cbLimitBySign, 1, 0);
  termsLayout->addWidget(label("Terms which are not significant:"), 0, 1);
  termsLayout->addWidget(cbLimitBySignificance, 1, 1);
  auto* alpha = new QHBoxLayout;
  alpha->addWidget(new QLabel(QString::fromUtf8("\u03B1 ="), this));
  alpha->addWidget(AdvEdtSignificance);
  alpha->addWidget(SpinSignificanceUp);
  alpha->addWidget(SpinSignificanceDown);
  alpha->addStretch();
  termsLayout->addLayout(alpha, 2, 0, 1, 2);
  auto* stats = new QGroupBox("Summary statistics to display (max. 5):", this);
  auto* statsLayout = new QVBoxLayout(stats);
  statsLayout->setContentsMargins(4, 4, 4, 4);
  statsLayout->addWidget(ListBoxDisplaySummaryStats);
  ListBoxDisplaySummaryStats->setMinimumWidth(ListBoxDisplaySummaryStats->fontMetrics().horizontalAdvance(
                                                   "Standard error of prediction for mean") + 8);

  auto* limits = new QGroupBox("Best subset selection", this);
  auto* limitLayout = new QGridLayout(limits);
  limitLayout->setContentsMargins(6, 4, 6, 4);
  // The arrows stand one above the other beside a narrow edit: the long captions keep the width.
  const auto addLimit = [&](int aRow, const char* aLabel, QLineEdit* aEdit, QToolButton* aUp, QToolButton* aDown) {
    limitLayout->addWidget(label(aLabel), aRow, 0);
    aEdit->setMaximumWidth(aEdit->fontMetrics().horizontalAdvance("00.00") + 16);
    limitLayout->addWidget(aEdit, aRow, 1);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    for (QToolButton* arrow : {aUp, aDown}) {
      arrow->setFixedSize(18, 11);
      arrows->addWidget(arrow);
    }
    limitLayout->addLayout(arrows, aRow, 2);
  };
  addLimit(0, "Only display models with VIF measure smaller than:", AdvEdtLimitByVifMeasure, SpinVifUp, SpinVifDown);
  addLimit(1, "Maximum number of free indicators in each model:", AdvEdtMaxNumIndicators, SpinMaxNumIndicatorsUp,
           SpinMaxNumIndicatorsDown);
  addLimit(2, "Maximum number of best models in each subset:", AdvEdtNumOfBestModels, SpinNumOfBestModelsUp,
           SpinNumOfBestModelsDown);
  limitLayout->setColumnStretch(0, 1);

  // Two columns above the coefficients, and Next beside them, so that the whole page, the
  // coefficients' rows with it, is in sight at the main window's default size.
  auto* left = new QVBoxLayout;
  left->addWidget(method);
  left->addWidget(limits);
  left->addStretch(1);
  grid->addLayout(left, 0, 0);
  auto* right = new QVBoxLayout;
  right->addWidget(stats);
  right->addWidget(terms);
  right->addStretch(1);
  grid->addLayout(right, 0, 1);

  auto* coefficients = new QGroupBox("Ordering and Sign of regression coefficients:", this);
  auto* coefLayout = new QGridLayout(coefficients);
  coefLayout->setContentsMargins(4, 2, 4, 2);
  coefLayout->addWidget(AdvStringGridCoeffDetails, 0, 0, 4, 1);
  coefLayout->addWidget(SpeedButtonUp, 0, 1);
  coefLayout->addWidget(SpeedButtonDown, 1, 1);
  coefLayout->setRowStretch(2, 1);
  coefLayout->addWidget(BitBtnNext, 3, 1, Qt::AlignBottom);
  grid->addWidget(coefficients, 1, 0, 1, 2);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(0, 1);
  for (int c = 1; c <= 3; ++c) AdvStringGridCoeffDetails->setColumnWidth(c, 64);
  AdvStringGridCoeffDetails->setColumnWidth(4, 56);
  AdvStringGridCoeffDetails->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

  // The criteria and the INI's defaults of creation.
  FMaxVif = IniNumber("MaxVifMeasure", 1.0);
  // This exact text starts the model with the best-subset method and puts the Mallows label in at
  // place 2; any other text leads to the removal of that statistic.
  if (TIniObject::Instance().getValue("ModelingMethod") == "BestSubset") {
    FModel->SwitchMethod(true);
    FModel->InsertLabel(2, regrlabels::kMallowsCp);
  } else {
    FModel->RemoveMallowsStatistic();
  }
  long long selection = 8;
  if (!TryStrToIntFixed(TIniObject::Instance().getValue("BestModelSelection"), selection)) selection = 8;
  FModel->SetBestModelSelection(static_cast<int>(selection));
  ShowCriteria();
  ShowStatistics();
  // Matches the single-indicators button checked above; the limits are enabled once best subset is
  // chosen.
  EnableBestSubset(false);
  // As high as its statistics, no higher: the page's height is needed for the coefficients.
  if (QListWidget* list = ListBoxDisplaySummaryStats; list->count() > 0) {
    // Ten statistics in rows of 16 pixels with a frame of 1 give 160 + 2 + 4 = 166 pixels. The
    // rows are then all in sight, so the scroll bar can go. An empty list has no row to measure
    // and is left out.
    list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 2 * list->frameWidth() + 4);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }

  // clicked is emitted for the user's click but not by setChecked, so SetMethod can check a button
  // and call MethodClicked itself without running it twice.
  ConnectGuarded(RadioButtonSingleIndicators, &QRadioButton::clicked, this, [this] { MethodClicked(false); });
  ConnectGuarded(RadioButtonBestSubsetSelection, &QRadioButton::clicked, this, [this] { MethodClicked(true); });
  ConnectGuarded(BestModelComboBox, &QComboBox::activated, this, [this](int aIndex) { CriterionChosen(aIndex); });
  for (QComboBox* combo : {cbLimitBySign, cbLimitBySignificance})
    ConnectGuarded(combo, &QComboBox::activated, this, [this] { Changed(); });
  ConnectGuarded(ListBoxDisplaySummaryStats->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                 [this] { StatisticsSelectionChanged(); });
  // The cast holds because the constructor creates the list as a TStatisticsList. Exchanging the
  // flag clears it before LimitStatistics runs, so one pending choice is limited once, and a
  // release without a changed selection does nothing.
  static_cast<TStatisticsList*>(ListBoxDisplaySummaryStats)->OnMouseUp = [this] {
    RunGuarded(this, [this] {
      if (std::exchange(FStatisticsPending, false)) LimitStatistics();
    });
  };
  ConnectGuarded(SpinSignificanceUp, &QToolButton::clicked, this, [this] { SignificanceSpin(true); });
  ConnectGuarded(SpinSignificanceDown, &QToolButton::clicked, this, [this] { SignificanceSpin(false); });
  ConnectGuarded(SpinVifUp, &QToolButton::clicked, this, [this] { VifSpin(true); });
  ConnectGuarded(SpinVifDown, &QToolButton::clicked, this, [this] { VifSpin(false); });
  // The last two arguments are the lowest and highest count; they must agree with the bounds in
  // SetMaxNumFreeIndicators and SetNumOfBestModels.
  ConnectGuarded(SpinMaxNumIndicatorsUp, &QToolButton::clicked, this, [this] { CountSpin(AdvEdtMaxNumIndicators, 1, 1, 4); });
  ConnectGuarded(SpinMaxNumIndicatorsDown, &QToolButton::clicked, this, [this] { CountSpin(AdvEdtMaxNumIndicators, -1, 1, 4); });
  ConnectGuarded(SpinNumOfBestModelsUp, &QToolButton::clicked, this, [this] { CountSpin(AdvEdtNumOfBestModels, 1, 1, 10); });
  ConnectGuarded(SpinNumOfBestModelsDown, &QToolButton::clicked, this, [this] { CountSpin(AdvEdtNumOfBestModels, -1, 1, 10); });
  ConnectGuarded(AdvEdtSignificance, &QLineEdit::textEdited, this, [this] { Changed(); });
  ConnectGuarded(AdvEdtLimitByVifMeasure, &QLineEdit::editingFinished, this, [this] {
    // An unreadable text counts as 1.1 here and so brings no warning. The warning can take the
    // focus from the edit and emit editingFinished again; FBusy keeps that inner call from warning
    // a second time.
    if (EditNumber(AdvEdtLimitByVifMeasure, 1.1) < 1 && !FBusy) {
      FBusy = true;
      ShowWarning("Maximum VIF cannot be smaller than 1.0!");
      AdvEdtLimitByVifMeasure->setText("1.10");
      FBusy = false;
    }
    Changed();
  });
  ConnectGuarded(AdvStringGridCoeffDetails, &QTableWidget::cellClicked, this,
                 [this](int aRow, int aColumn) { GridClicked(aRow, aColumn); });
  ConnectGuarded(AdvStringGridCoeffDetails->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int aColumn) {
    if (aColumn < 1 || aColumn > 3) return;
    // Columns 1, 2 and 3 become the values 0, 1 and 2, so TSignChoice must keep the order
    // Positive, Negative, Unknown of the headings.
    FModel->SetAllSigns(static_cast<TSignChoice>(aColumn - 1));
    ShowGrid();
    Changed();
  });
  ConnectGuarded(AdvStringGridCoeffDetails, &QTableWidget::cellEntered, this, [this](int aRow, int) {
    const auto& rows = FModel->Rows();
    AdvStringGridCoeffDetails->setToolTip(aRow >= 0 && aRow < static_cast<int>(rows.size())
                                              ? QString::fromStdString(rows[static_cast<std::size_t>(aRow)].Code)
                                              : QString());
  });
  ConnectGuarded(SpeedButtonUp, &QToolButton::clicked, this, [this] { MoveGridRow(-1); });
  ConnectGuarded(SpeedButtonDown, &QToolButton::clicked, this, [this] { MoveGridRow(1); });
}

// Common end of a changed option. FDirty means that the next ResetPanels overwrites the page with
// the defaults. Setters called by program code come here too, not only user actions, so listeners
// of OptionChanged hear those as well.
void TOptionsFrameRegr::Changed() {
  FDirty = true;
  emit OptionChanged();
}

// --- showing the model -----------------------------------------------------------------------------

void TOptionsFrameRegr::ShowStatistics() {
  // Selecting items below emits selectionChanged; FUpdating makes StatisticsSelectionChanged
  // ignore it, which would otherwise copy a half-restored selection back into the model. The
  // rollback restores the former value on every way out.
  const QScopedValueRollback updating(FUpdating, true);
  QListWidget* list = ListBoxDisplaySummaryStats;
  const auto& items = FModel->Statistics();
  bool sameLabels = list->count() == static_cast<int>(items.size());
  for (int i = 0; sameLabels && i < list->count(); ++i)
    sameLabels = list->item(i)->text().toStdString() == items[static_cast<std::size_t>(i)].Label;
  // The same labels keep their items, so that the cursor and the anchor of a range stay.
  if (!sameLabels) {
    list->clear();
    for (const TStatisticItem& item : items) list->addItem(QString::fromStdString(item.Label));
  }
  for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(items[static_cast<std::size_t>(i)].Selected);
}

void TOptionsFrameRegr::ShowCriteria() {
  const QSignalBlocker blocker(BestModelComboBox);
  BestModelComboBox->clear();
  // The item data carries the criterion's number, while the model's choice is an index into the
  // same list, so the order of Criteria must be kept.
  for (const TCriterion& criterion : FModel->Criteria())
    BestModelComboBox->addItem(QString::fromStdString(criterion.Text), criterion.Number);
  BestModelComboBox->setCurrentIndex(FModel->ChosenCriterion());
}

void TOptionsFrameRegr::ShowGrid() {
  const QSignalBlocker blocker(AdvStringGridCoeffDetails);
  // Read before setRowCount, which can drop the current row. The row is restored by number, not by
  // coefficient, so a caller that moves a row must select its new place itself.
  const int selected = AdvStringGridCoeffDetails->currentRow();
  const auto& rows = FModel->Rows();
  AdvStringGridCoeffDetails->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TCoefficientRow& row = rows[static_cast<std::size_t>(r)];
    const QString texts[] = {QString::fromStdString(row.Name),
                             row.Sign == TSignChoice::Positive ? kChosen : kNotChosen,
                             row.Sign == TSignChoice::Negative ? kChosen : kNotChosen,
                             row.Sign == TSignChoice::Unknown ? kChosen : kNotChosen,
                             QString::fromStdString(row.Role), QString::fromStdString(row.Code)};
    for (int c = 0; c < 6; ++c) {
      auto* cell = new QTableWidgetItem(texts[c]);
      if (c >= 1 && c <= 3) cell->setTextAlignment(Qt::AlignCenter);
      AdvStringGridCoeffDetails->setItem(r, c, cell);
    }
  }
  if (selected >= 0 && selected < static_cast<int>(rows.size())) AdvStringGridCoeffDetails->selectRow(selected);
}

void TOptionsFrameRegr::EnableBestSubset(bool aEnabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{AdvEdtLimitByVifMeasure, SpinVifUp, SpinVifDown,
                                                   AdvEdtMaxNumIndicators, SpinMaxNumIndicatorsUp,
                                                   SpinMaxNumIndicatorsDown, AdvEdtNumOfBestModels,
                                                   SpinNumOfBestModelsUp, SpinNumOfBestModelsDown})
    w->setEnabled(aEnabled);
}

// --- operations ------------------------------------------------------------------------------------

void TOptionsFrameRegr::Activate() {
  // Reads the indicators from the database into the model. ShowIndicators calls this only while
  // the model has none loaded, so the query is not repeated at each display.
  std::vector<std::pair<std::string, std::string>> indicators;
  auto rows = IniDatabaseBroker().GetObjects(TIndicator::ClassType(), ".\\Queries\\AllIndicators.sql",
                                             static_cast<const TStringList*>(nullptr));
  // This list counts from 1, unlike the standard containers, so the last item is at size().
  for (int i = 1; i <= rows->size(); ++i) {
    const auto* indicator = static_cast<const TIndicator*>(rows->getItem(i));
    std::string code = indicator->GetIndicatorCode();
    // Strips blanks at both ends, the end first: " 12 " becomes "12". For a code of blanks only
    // the search gives npos, whose + 1 wraps to 0, and the whole text is erased.
    code.erase(code.find_last_not_of(' ') + 1);
    code.erase(0, code.find_first_not_of(' '));
    indicators.emplace_back(code, indicator->GetIndicatorName());
  }
  FModel->SetIndicators(std::move(indicators));
}

void TOptionsFrameRegr::ShowIndicators(int aNutsCode, const std::string& aForcedIndicators,
                                       const std::string& aFreeIndicators) {
  // The criteria and statistics are adapted to the calibration mode and the indicators loaded
  // before the model takes the forced and free lists; the three Show calls come last because they
  // draw the finished state.
  FModel->AdaptCriteriaForIndicators(CalibrationMode());
  FModel->AdaptPredictionStatisticsForIndicators(CalibrationMode());
  if (!FModel->IndicatorsLoaded()) Activate();
  FModel->ShowIndicators(aNutsCode, aForcedIndicators, aFreeIndicators);
  ShowCriteria();
  ShowStatistics();
  ShowGrid();
}

void TOptionsFrameRegr::SetCalibrationMode(bool aValue) {
  FCalibrationMode = aValue;
  // The mode affects the prediction statistics that ResetPanels sets up, so its next call has to
  // run in full; the widgets stay as they are until then.
  FDirty = true;
}

// The setters below call Changed, which sets FDirty and emits OptionChanged several times, so the
// flag is cleared only at the very end. An exception on the way leaves the page dirty, and the
// next call starts over.
void TOptionsFrameRegr::ResetPanels() {
  if (!FDirty) return;
  TIniObject& ini = TIniObject::Instance();
  // Any text but SingleFree selects best subset.
  SetMethod(ini.getValue("ModelingMethod") == "SingleFree" ? rmSingleFree : rmBestSubset);
  ChooseFilter(cbLimitBySign, ini.getValue("IndicatorsWithWrongSign"));
  ChooseFilter(cbLimitBySignificance, ini.getValue("TermsWithNoSignificance"));
  SetSignificance(IniNumber("DefaultTermSignificanceLevel", 0.05));
  if (ini.getValue("ModelingMethod") != "BestSubset") FModel->RemoveMallowsStatistic();
  FModel->AdaptPredictionStatisticsForReset(CalibrationMode());
  // The default selection comes first and the INI flags are applied after it; the other order
  // would let the defaults override the INI file. ShowStatistics below brings the outcome into the
  // list.
  FModel->SelectDefaultStatistics();
  FModel->ApplyStatsToDisplayFlags(ini.getValue("StatsToDisplay"));
  SetMaxVif(IniNumber("MaxVifMeasure", 1.0));
  SetMaxNumFreeIndicators(static_cast<int>(IniNumber("MaxNumFreeIndicators", 4)));
  SetNumOfBestModels(static_cast<int>(IniNumber("MaxNumForcedIndicators", 5)));
  ShowStatistics();
  ShowCriteria();
  FDirty = false;
}

TRegressionMethod TOptionsFrameRegr::GetMethod() const {
  return RadioButtonSingleIndicators->isChecked() ? rmSingleFree : rmBestSubset;
}

void TOptionsFrameRegr::SetMethod(TRegressionMethod aMethod) {
  (aMethod == rmSingleFree ? RadioButtonSingleIndicators : RadioButtonBestSubsetSelection)->setChecked(true);
  MethodClicked(aMethod == rmBestSubset);
}

// Switches the limits, the model and the lists over to the method. A failure is shown to the user
// in its own words and then replaced by a general exception, so that the caller stops too instead
// of going on with half a switch.
void TOptionsFrameRegr::MethodClicked(bool aBestSubset) {
  try {
    EnableBestSubset(aBestSubset);
    FModel->SwitchMethod(aBestSubset);
    ShowCriteria();
    ShowStatistics();
    Changed();
    if (aBestSubset) emit MethodSwitchedToBestSubset();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error("Operation initiated by the user was aborted.");
  }
}

// Takes a criterion's number, whereas CriterionChosen takes its index in the combo. The previous
// choice is dropped with -1 before the number is applied.
void TOptionsFrameRegr::SetBestModelSelection(int aNumber) {
  FModel->ChooseCriterionIndex(-1);
  FModel->SetBestModelSelection(aNumber);
  ShowCriteria();
  Changed();
}

void TOptionsFrameRegr::CriterionChosen(int aIndex) {
  try {
    FModel->ChooseCriterionIndex(aIndex);
    FModel->CriterionChanged();
    ShowStatistics();
    Changed();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error("Operation initiated by the user was aborted.");
  }
}

void TOptionsFrameRegr::StatisticsSelectionChanged() {
  if (FUpdating) return;
  // The model takes the whole selection even while the mouse button is down; only the limit waits.
  // The list's rows and the model's statistics share one index.
  for (int i = 0; i < ListBoxDisplaySummaryStats->count(); ++i)
    FModel->SetSelected(i, ListBoxDisplaySummaryStats->item(i)->isSelected());
  // A range still being chosen with the mouse is limited when the button comes up.
  if (static_cast<const TStatisticsList*>(ListBoxDisplaySummaryStats)->MouseDown()) {
    FStatisticsPending = true;
    return;
  }
  LimitStatistics();
}

void TOptionsFrameRegr::LimitStatistics() {
  // The current row is where the user's last click or key ended. A true result means the model cut
  // the selection, so the list is redrawn before the message; FUpdating keeps that redraw from
  // coming back here.
  if (FModel->LimitSelection(ListBoxDisplaySummaryStats->currentRow())) {
    ShowStatistics();
    ShowInformation(QString::fromStdString(TRegrOptionsModel::TooManyStatisticsText()));
  }
  Changed();
}

// SetSigns, SetRanks and SetStatsToDisplay give the model a text and redraw without calling
// Changed: they neither make the page dirty nor emit OptionChanged.
void TOptionsFrameRegr::SetSigns(const std::string& aText) {
  FModel->SetSigns(aText);
  ShowGrid();
}

void TOptionsFrameRegr::SetRanks(const std::string& aText) {
  FModel->SetRanks(aText);
  ShowGrid();
}

void TOptionsFrameRegr::SetStatsToDisplay(const std::string& aText) {
  FModel->SetStatsToDisplay(aText);
  ShowStatistics();
}

double TOptionsFrameRegr::FilterCode(const QComboBox* aCombo) {
  if (aCombo->currentText() == "Highlight") return 1;
  if (aCombo->currentText() == "Exclude") return -1;
  return 0;
}

void TOptionsFrameRegr::ChooseFilter(QComboBox* aCombo, const std::string& aText) {
  // findText gives -1 for a text that is not in the combo, which then falls back to the first
  // entry, Allow.
  const int index = aCombo->findText(QString::fromStdString(aText));
  aCombo->setCurrentIndex(index < 0 ? 0 : index);
}

double TOptionsFrameRegr::Significance() const { return EditNumber(AdvEdtSignificance, 0.05); }

void TOptionsFrameRegr::SetSignificance(double aValue) {
  // Three decimals, so that 0.05 appears as 0.050. Significance reads back this text and not the
  // value passed in: 0.01234 comes back as 0.012.
  AdvEdtSignificance->setText(QString::fromStdString(FormatFixed(aValue, 0, 3)));
  Changed();
}

double TOptionsFrameRegr::MaxVif() const { return EditNumber(AdvEdtLimitByVifMeasure, 1.0); }

void TOptionsFrameRegr::SetMaxVif(double aValue) {
  AdvEdtLimitByVifMeasure->setText(QString::fromStdString(FormatFixed(aValue, 0, 2)));
  Changed();
}

int TOptionsFrameRegr::MaxNumFreeIndicators() const { return static_cast<int>(EditNumber(AdvEdtMaxNumIndicators, 4)); }

void TOptionsFrameRegr::SetMaxNumFreeIndicators(int aValue) {
  AdvEdtMaxNumIndicators->setText(QString::number(TRegrOptionsModel::ClampTyped(aValue, 1, 4)));
  Changed();
}

int TOptionsFrameRegr::NumOfBestModels() const { return static_cast<int>(EditNumber(AdvEdtNumOfBestModels, 5)); }

void TOptionsFrameRegr::SetNumOfBestModels(int aValue) {
  AdvEdtNumOfBestModels->setText(QString::number(TRegrOptionsModel::ClampTyped(aValue, 1, 10)));
  Changed();
}

void TOptionsFrameRegr::SignificanceSpin(bool aUp) {
  try {
    // If the step throws, SetSignificance is not reached: the edit keeps its text and the reason
    // appears as a warning, without a second exception as in MethodClicked.
    SetSignificance(TRegrOptionsModel::SignificanceStep(Significance(), aUp));
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtWarning);
  }
}

void TOptionsFrameRegr::VifSpin(bool aUp) {
  // The step works on a copy, so a refused one beeps and leaves the edit as it is.
  double edit = MaxVif();
  if (!(aUp ? TRegrOptionsModel::VifUp(FMaxVif, edit) : TRegrOptionsModel::VifDown(FMaxVif, edit))) {
    QApplication::beep();
    return;
  }
  SetMaxVif(edit);
}

void TOptionsFrameRegr::CountSpin(QLineEdit* aEdit, int aDelta, int aLow, int aHigh) {
  // Text that does not parse counts as the lowest value. StepWithin changes value in place and
  // returns false for a refused step, in which case neither the edit nor FDirty changes.
  int value = static_cast<int>(EditNumber(aEdit, aLow));
  if (!TRegrOptionsModel::StepWithin(value, aDelta, aLow, aHigh)) {
    QApplication::beep();
    return;
  }
  aEdit->setText(QString::number(value));
  Changed();
}

void TOptionsFrameRegr::GridClicked(int aRow, int aColumn) {
  // The name, role and code columns do not react. Column 2 gives 2 - 1 = 1, the sign of the second
  // heading.
  if (aColumn < 1 || aColumn > 3) return;
  FModel->SetRowSign(aRow, static_cast<TSignChoice>(aColumn - 1));
  ShowGrid();
  Changed();
}

void TOptionsFrameRegr::MoveGridRow(int aDelta) {
  try {
    const int row = AdvStringGridCoeffDetails->currentRow();
    // ShowGrid selects the old row number again, so the moved row is selected after it. When row 2
    // moves up to 1, row 2 is selected first and then row 1, and another click moves the same
    // coefficient on.
    const int moved = FModel->MoveRow(row, aDelta);
    ShowGrid();
    if (moved >= 0) AdvStringGridCoeffDetails->selectRow(moved);
    Changed();
  } catch (const std::exception& e) {
    GetUserMessage().setText(e.what(), umtError);
    throw std::runtime_error("Operation initiated by the user was aborted.");
  }
}
