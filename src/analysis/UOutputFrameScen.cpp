/*
 * Builds the scenario output page and fills it from one run of the similar-years computation.
 * ShowOutput empties the page through Reset, gathers years, yields, indicators and trend, and
 * hands the computed TScenarioResult to ShowResult and then to ShowChart. FResult and FSelected
 * are the shared state: the selection, the list of similar years and the forecast given to other
 * pages are read from them, so a result has to be stored before it is drawn. Model type t (0 to 2)
 * sits in row t + 1 of the output grid. The yearly arrays are read from index 1, and their last
 * observation is left out of the plotted yields.
 */
#include "analysis/UOutputFrameScen.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QHBoxLayout>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "analysis/UChartAxes.h"
#include "analysis/UGraphHelper.h"
#include "batch/UYearStatistics.h"
#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "models/UDebugDumps.h"
#include "models/UModelFitter.h"
#include "ui/UChart.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// Indexed by model type, so the order has to match the types that SelectModel and
// ResultIsAvailable work with.
constexpr const char* kModelNames[] = {"none", "Equally weighted residuals", "Distance weighted residuals"};

// Restores the cursor on every way out of ShowOutput, early returns and exceptions included. Qt
// stacks override cursors, so each one set needs exactly one restore.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The fixed format can pad with blanks; trimming them leaves the placing of the number to the
// alignment of the cell or edit.
QString Number(double aValue) { return QString::fromStdString(FormatFixedShown(aValue, 6, 3)).trimmed(); }

// The width is measured in the edit's own font from a sample number, plus 16 pixels for the frame
// and margins, so it follows the font size of the system.
QLineEdit* ReadOnlyEdit(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("00000.000") + 16);
  return edit;
}

// Creates a view with its model and returns both, the model through aModel. The constructor calls
// this while it initialises the view member, and the model member is declared after it: a default
// initialiser on the model member would run later and wipe the pointer. The view is the model's
// parent and deletes it.
TGridView* Grid(QWidget* aParent, const char* aName, TGridModel*& aModel) {
  auto* view = new TGridView(aParent);
  view->setObjectName(aName);
  aModel = new TGridModel(view);
  view->SetGridModel(aModel);
  return view;
}

// Right alignment is the default because most cells hold numbers; vertical centring is added to
// whatever the caller passes.
void Set(TGridModel* aModel, int aCol, int aRow, const QString& aText, Qt::Alignment aAlign = Qt::AlignRight) {
  aModel->SetText(aCol, aRow, aText);
  aModel->SetAlignment(aCol, aRow, aAlign | Qt::AlignVCenter);
}

// Min and Max dereference the found position, so the vector must not be empty; ShowResult tests
// that first.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
// An empty vector would give 0 / 0, which is not a number, so the same test is needed here.
double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return sum / static_cast<double>(v.size());
}

}  // namespace

TOutputFrameScen::TOutputFrameScen(QWidget* aParent)
    : TOutputFrame(aParent),
      AdvEdtNumPCompUsed(ReadOnlyEdit(this, "AdvEdtNumPCompUsed")),
      AdvEdtPercOfVarExpl(ReadOnlyEdit(this, "AdvEdtPercOfVarExpl")),
      AdvEdtHighestTolDissim1(ReadOnlyEdit(this, "AdvEdtHighestTolDissim1")),
      AdvEdtHighestTolDissim2(ReadOnlyEdit(this, "AdvEdtHighestTolDissim2")),
      AdvStringGridExplVariance(Grid(this, "AdvStringGridExplVariance", ExplVarianceModel)),
      AdvStringGridResidues(Grid(this, "AdvStringGridResidues", ResiduesModel)),
      AdvStringGridOutput(Grid(this, "AdvStringGridOutput", OutputModel)),
      RChart(new TChart(this)),
      LegendImage(new QLabel(this)),
      LabelNotes(new QLabel(this)),
      BitBtnSave(new QPushButton("Save", this)),
      BitBtnExport(new QPushButton("Export", this)) {
  FIncludedIndicators.SetDelimiter(',');
  RChart->setObjectName("RChart");
  RChart->SetAxisCaptions("Year", "Yield");
  RChart->EnableSaveToFile("OutputFrameScen", "simyears.bmp");
  RChart->setMinimumSize(300, 300);
  LegendImage->setObjectName("LegendImage");
  // The colours repeat those that ShowChart draws with; a change in one place has to be made in
  // the other.
  LegendImage->setText(
      "<span style='color:green'><b>+</b></span> similar years &nbsp; "
      "<span style='color:blue'>&#9679;</span> other years &nbsp; "
      "<span style='color:navy'><b>&#8212;</b></span> time trend &nbsp; "
      "<span style='color:red'><b>+</b></span> forecasts of the target year");
  LabelNotes->setObjectName("LabelNotes");
  LabelNotes->setWordWrap(true);
  LabelNotes->setStyleSheet("color: #a00000;");
  BitBtnSave->setObjectName("BitBtnSave");
  BitBtnExport->setObjectName("BitBtnExport");

  auto* edits = new QGridLayout;
  edits->setColumnStretch(0, 1);
  const auto addEdit = [&](int aRow, const char* aCaption, QLineEdit* aEdit) {
    // The long captions wrap: cut, the two distances could not be told apart.
    auto* label = new QLabel(aCaption, this);
    label->setWordWrap(true);
    // A wrapping label may shrink to its longest word; this keeps the first line long enough to
    // read.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance("Max. tolerated distance for"));
    label->setBuddy(aEdit);
    edits->addWidget(label, aRow, 0);
    edits->addWidget(aEdit, aRow, 1);
  };
  addEdit(0, "Number of principal components used:", AdvEdtNumPCompUsed);
  addEdit(1, "Percentage of variance explained:", AdvEdtPercOfVarExpl);
  addEdit(2, "Max. tolerated distance for prediction of target year:", AdvEdtHighestTolDissim1);
  addEdit(3, "Max. tolerated distance for prediction of other years:", AdvEdtHighestTolDissim2);

  // The figures and the explained variance side by side, the three models (which the analyst
  // chooses from) and the residuals below them and the chart under those, each whole; where the
  // page is too low for all, it scrolls, while the notes and the buttons stay in sight below.
  LegendImage->setWordWrap(true);
  auto* content = new QWidget(this);
  content->setObjectName("OutputContent");
  auto* figures = new QVBoxLayout;
  figures->addLayout(edits);
  // The stretch takes the spare height, so the edits stay together at the top beside a taller
  // variance grid.
  figures->addStretch(1);
  auto* variance = new QVBoxLayout;
  variance->addWidget(new QLabel("Explained variance:", this));
  variance->addWidget(AdvStringGridExplVariance);
  variance->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(figures, 1);
  top->addLayout(variance);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(top);
  // The grids have a fixed size, so without an alignment the layout would not keep them at the
  // left edge. The chart below is the one widget with a stretch factor and takes the height that
  // is left.
  column->addWidget(AdvStringGridOutput, 0, Qt::AlignLeft);
  column->addWidget(AdvStringGridResidues, 0, Qt::AlignLeft);
  column->addWidget(RChart, 1);
  column->addWidget(LegendImage);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("OutputScrollArea");
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content follow the width and height of the page. Without it the content would stay at
  // its size hint and the chart could not grow.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the content. Qt wants the layout of the content to be in
  // place before this call.
  scroll->setWidget(content);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(LabelNotes, 1);
  bottom->addWidget(BitBtnSave);
  bottom->addWidget(BitBtnExport);
  layout->addLayout(bottom);
  // Gives the grids their headers and sizes before the first run. It needs all widgets to exist,
  // and it also resets the shared TScenarioModel.
  Reset();

  ConnectGuarded(BitBtnSave, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_SaveModel, this); });
  ConnectGuarded(BitBtnExport, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_ExportSettings, this); });
  // Row 0 is the header, so a click in row 1 selects type 0, the trend alone.
  ConnectGuarded(OutputModel, &TGridModel::RadioClicked, this, [this](int, int aRow) { SelectModel(aRow - 1); });
  ConnectGuarded(OutputModel, &TGridModel::AnchorClicked, this,
                 [this](int, int, const QString& aAnchor) { emit AnchorClicked(aAnchor); });
}

// --- grids ---------------------------------------------------------------------------------------

void TOutputFrameScen::WriteOutputHeaders() {
  Set(OutputModel, 1, 0, "Model: time trend and", Qt::AlignLeft);
  Set(OutputModel, 2, 0, "Forecast", Qt::AlignHCenter);
  Set(OutputModel, 3, 0, "RMSEp", Qt::AlignHCenter);
  Set(OutputModel, 4, 0, "Std. err.", Qt::AlignHCenter);
  for (int type = 0; type < 3; ++type) {
    const int row = type + 1;
    OutputModel->AddRadioButton(0, row, false);
    Set(OutputModel, 1, row, kModelNames[type], Qt::AlignLeft);
    // The target is the type, an ampersand and a random number from 0 to 999, for example "1&517".
    // The number is drawn anew whenever the grids are cleared, so the text has to be read from the
    // cell and cannot be rebuilt from the type.
    OutputModel->SetAnchor(1, row, QString("%1&%2").arg(type).arg(QRandomGenerator::global()->bounded(1000)));
    OutputModel->SetHint(1, row, type == 0 ? "none" : QString(kModelNames[type]) + " of similar years");
  }
}

// Brings the three grids to their empty form. The cells are cleared before the headers are
// written, and the heights are fitted last because they depend on the texts. The residuals grid
// has a fixed first column for its row captions; in the other two, column 0 is kept for radio
// buttons.
void TOutputFrameScen::ClearGrids() {
  ExplVarianceModel->SetSize(4, 2);
  ExplVarianceModel->SetFixed(0, 1);
  ExplVarianceModel->ClearCells();
  Set(ExplVarianceModel, 1, 0, "Component no.", Qt::AlignHCenter);
  Set(ExplVarianceModel, 2, 0, "Percentage", Qt::AlignHCenter);
  Set(ExplVarianceModel, 3, 0, "Cumulative perc.", Qt::AlignHCenter);
  ResiduesModel->SetSize(5, 3);
  ResiduesModel->SetFixed(1, 1);
  ResiduesModel->ClearCells();
  Set(ResiduesModel, 0, 0, "Residuals relative to trend", Qt::AlignLeft);
  Set(ResiduesModel, 0, 1, "Similar years", Qt::AlignLeft);
  Set(ResiduesModel, 0, 2, "Other years", Qt::AlignLeft);
  const char* headers[] = {"Number", "Minimum", "Average", "Maximum"};
  for (int c = 0; c < 4; ++c) Set(ResiduesModel, c + 1, 0, headers[c], Qt::AlignHCenter);
  OutputModel->SetSize(5, 4);
  OutputModel->SetFixed(0, 1);
  OutputModel->ClearCells();
  WriteOutputHeaders();
  FitGridHeights();
}

// Has to run after each change of texts or row count, since the fixed size is taken from the
// cells. ClearGrids and ShowResult both end with it.
void TOutputFrameScen::FitGridHeights() {
  // The grids show all their cells: columns as wide as their numbers (headers wrap), no scroll
  // bars, as large as their cells.
  for (TGridView* view : {AdvStringGridExplVariance, AdvStringGridResidues, AdvStringGridOutput}) {
    view->FitColumnsToCells(0, 24);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With the scroll bars off, a cell outside this size could not be reached.
    view->setFixedSize(view->FullSize());
  }
}

// Returns to the state before a run. With FResult empty, SelectModel ignores clicks and
// ResultIsAvailable answers false.
void TOutputFrameScen::Reset() {
  FResult.reset();
  FSelected = -1;
  FResidualMeanSquareFull = MissingValue;
  ClearGrids();
  for (QLineEdit* edit : {AdvEdtNumPCompUsed, AdvEdtPercOfVarExpl, AdvEdtHighestTolDissim1, AdvEdtHighestTolDissim2})
    edit->clear();
  LabelNotes->clear();
  RChart->ClearChart();
  RChart->replot();
  TScenarioModel::Instance().Reset();
}

// Joins the years with commas, so 1998 and 2003 give "1998,2003"; the text is empty without a
// result or without similar years.
std::string TOutputFrameScen::GetSimilarYears() const {
  std::string years;
  if (FResult)
    for (int year : FResult->SimilarYears) years += (years.empty() ? "" : ",") + std::to_string(year);
  return years;
}

bool TOutputFrameScen::Enough() const {
  // The last test matters when MinSimYears is 0: an empty list would then pass the comparison, yet
  // there is nothing to average.
  return FResult && static_cast<int>(FResult->SimilarYears.size()) >= MinSimYears && !FResult->SimilarYears.empty();
}

double TOutputFrameScen::GetResidualMeanSquareFull() { return FResidualMeanSquareFull; }

bool TOutputFrameScen::ResultIsAvailable(double& Prediction, std::string& Anchor) {
  // When false is returned here or below, Prediction and Anchor keep the values the caller gave
  // them.
  if (!FResult || FSelected < 0) return false;
  const TScenarioForecast& f = FSelected == smPlain ? FResult->Plain : FSelected == smWeighed ? FResult->Weighted
                                                                                               : FResult->Trend;
  if (!f.Available) return false;
  Prediction = f.Forecast;
  Anchor = OutputModel->Cell(1, FSelected + 1).Anchor.toStdString();
  return true;
}

// A refused choice returns before FSelected changes, so the model selected earlier remains the one
// reported. The weighted model has a second condition, because enough similar years can still have
// weights that sum to 0.
void TOutputFrameScen::SelectModel(int aType) {
  if (!FResult || aType < 0 || aType > 2) return;
  if (aType > 0 && !Enough()) {
    QApplication::beep();
    GetUserMessage().setText("Not enough similar years found!", umtInfo);
    return;
  }
  if (aType == smWeighed && !FResult->Weighted.Available) {
    QApplication::beep();
    GetUserMessage().setText("The weights of the similar years sum to 0: no distance-weighted forecast.", umtInfo);
    return;
  }
  FSelected = aType;
  for (int row = 1; row <= 3; ++row) OutputModel->SetChecked(0, row, row == aType + 1);
}

// The fit is made from the trend order, the transform and the offset; the three years are not
// passed on to it. The binding of the routine is tested first, so that a missing library ends the
// run with a clear message.
double TOutputFrameScen::GetStdErrOfPredMean(int, int, int, int aOffset) const {
  TModelFitter fitter;
  if (!fitter.RoutineBound()) throw std::runtime_error("The numerical library could not be loaded for the trend fit");
  fitter.CalculatePlainTimetrend(Timetrend(), TransformType(), aOffset);
  return fitter.STD_ERR_PRED_MEAN();
}

// --- the run -------------------------------------------------------------------------------------

void TOutputFrameScen::ShowOutput() {
  TOutputFrame::ShowOutput();
  // Cleared before any check, so a run that stops early leaves an empty page and not the figures
  // of the previous run.
  Reset();
  const TBusyCursor busy;
  try {
    TIndicatorArray indicators{};
    FillIndicatorsArray(FIncludedIndicators, indicators);
    TArrayManager& arrays = TArrayManager::Instance();
    // The array manager gets the excluded years and the indicators before its arrays are read
    // further down; keep this order.
    arrays.SetExcludedYears(GetExcludedYears());
    arrays.SetIncludedIndicators(FIncludedIndicators.CommaText());
    if (FIncludedIndicators.Count() == 0) {
      GetUserMessage().setText("Scenario analysis is not possible because no indicators were selected!", umtWarning);
      return;
    }
    // A code of 0 means that nothing is chosen.
    if (NutsCode == 0 || StatCropNo == 0 || Decade == 0) {
      GetUserMessage().setText("Check selection of area, crop and dekad please.", umtWarning);
      return;
    }
    TScenarioInput in;
    in.Years = arrays.GetCropYears();
    in.Yields = arrays.GetYields();
    in.IndicatorData = arrays.GetIndicatorData();
    in.NumObs = arrays.NumObservations();
    // The trend is not fitted here but taken as the settings manager holds it.
    in.Trend = TSettingsManager::Instance().GetFittedTrend();
    in.TrendOrder = Timetrend();
    in.Indicators = indicators;
    in.NumSelected = FIncludedIndicators.Count();
    if (FDebugLevel > 0) {
      DumpYields(in.Yields);
      DumpYears(in.Years);
      DumpIndicatorValues(in.IndicatorData);
      DumpIndicators(in.Indicators);
    }
    // Rounded to a whole year in the same way as in ShowChart, so the computation and the chart
    // use the same offset.
    const int offset = static_cast<int>(std::lround(YearOffset()));
    // The logarithm of year - offset exists only when the offset lies before every year.
    if (TransformType() == tfLogarithmic && in.NumObs > 0) {
      double earliest = in.Years[1];
      for (int i = 1; i <= in.NumObs; ++i) earliest = std::min(earliest, in.Years[i]);
      // The difference must be at least 1 for whole years. With first year 1990, an offset of 1989
      // gives 1 and passes, while 1990 gives 0, which has no logarithm.
      if (earliest - offset <= 0)
        throw std::runtime_error("The year offset " + std::to_string(offset) + " does not lie before every year (first year " +
                                 std::to_string(static_cast<int>(earliest)) +
                                 "), as the logarithmic transform needs; choose an earlier offset on the time-trend page");
    }
    // One observation is not counted towards MinObs: with MinObs 10 at least 11 are needed. The
    // first test still demands two when MinObs is set very low. If this fails, both input fields
    // keep their defaults.
    if (in.NumObs >= 2 && in.NumObs - 1 >= MinObs) {
      // Trend orders above 1 take the standard error from a separate fit; the lower orders use a
      // factor computed directly from the years.
      if (in.TrendOrder > 1)
        in.QuadraticSeMean = GetStdErrOfPredMean(TargetYear, StartYear, EndYear, offset);
      else
        in.PredMeanFactor = CalcPredMeanFactor(TargetYear, StartYear, EndYear, offset, in.TrendOrder);
    }
    TScenarioModel::Instance().SetDebugLevel(FDebugLevel);
    TScenarioOptions options;
    options.MinPCompCount = MinPCompCount;
    options.MinExplVariance = MinExplVariance;
    options.CutoffD1 = CutoffD1;
    options.CutoffOpt = CutoffOpt;
    options.MinSimYears = MinSimYears;
    options.MinObs = MinObs;
    options.MaxWeight = TSettingsManager::Instance().GetMaxWeight();
    // Stored before it is shown, because ShowChart calls Enough, which reads FResult. If the
    // computation throws, FResult stays empty from Reset.
    FResult = ComputeScenarioOutput(in, options);
    FResidualMeanSquareFull = FResult->ResidualMeanSquareFull;
    ShowResult(*FResult);
    ShowChart(*FResult, in.Years, in.Yields, in.Trend, in.NumObs);
  } catch (const std::exception& e) {
    // Callers see one exception type whatever was thrown inside; the text is kept, the original
    // type is not.
    throw std::runtime_error(e.what());
  }
}

void TOutputFrameScen::ShowResult(const TScenarioResult& r) {
  AdvEdtPercOfVarExpl->setText(Number(r.ExplainedPercent));
  AdvEdtNumPCompUsed->setText(QString::number(r.NumCompsUsed));
  AdvEdtHighestTolDissim1->setText(Number(r.MaxDistTarget));
  AdvEdtHighestTolDissim2->setText(Number(r.MaxDistOthers));

  // Explained variance per component.
  const int k = static_cast<int>(r.CumulativeShare.size());
  // One header row plus a row per component, or a single row of dashes when there are no
  // eigenvalues.
  ExplVarianceModel->SetSize(4, r.EigenValuesAvailable ? k + 1 : 2);
  ExplVarianceModel->SetFixed(0, 1);
  if (!r.EigenValuesAvailable) {
    for (int c = 1; c <= 3; ++c) Set(ExplVarianceModel, c, 1, "-");
  }
  for (int i = 1; i <= k && r.EigenValuesAvailable; ++i) {
    // The shares are cumulative fractions, so a component's own part is the difference from the
    // one before. Shares of 0.6 and 0.85 show component 2 as 25 percent, with 85 cumulative.
    const double cumulative = r.CumulativeShare[static_cast<std::size_t>(i - 1)];
    const double previous = i > 1 ? r.CumulativeShare[static_cast<std::size_t>(i - 2)] : 0;
    ExplVarianceModel->AddRadioButton(0, i, i == r.NumCompsUsed);
    Set(ExplVarianceModel, 1, i, QString::number(i));
    Set(ExplVarianceModel, 2, i, Number((cumulative - previous) * 100));
    Set(ExplVarianceModel, 3, i, Number(cumulative * 100));
  }

  // Residuals of the similar and the other years.
  const int s = static_cast<int>(r.SimilarYears.size());
  Set(ResiduesModel, 1, 1, QString::number(s));
  // With no similar years only the count 0 is written. The count comes from SimilarYears and the
  // figures from SimilarResiduals, so the two have to be filled together.
  if (s > 0) {
    Set(ResiduesModel, 2, 1, Number(Min(r.SimilarResiduals)));
    Set(ResiduesModel, 3, 1, Number(Mean(r.SimilarResiduals)));
    Set(ResiduesModel, 4, 1, Number(Max(r.SimilarResiduals)));
  }
  Set(ResiduesModel, 1, 2, QString::number(r.OtherResiduals.size()));
  if (!r.OtherResiduals.empty()) {
    Set(ResiduesModel, 2, 2, Number(Min(r.OtherResiduals)));
    Set(ResiduesModel, 3, 2, Number(Mean(r.OtherResiduals)));
    Set(ResiduesModel, 4, 2, Number(Max(r.OtherResiduals)));
  }

  // The three models.
  Set(OutputModel, 2, 1, Number(r.Trend.Forecast));
  Set(OutputModel, 3, 1, Number(r.Trend.Rmse));
  Set(OutputModel, 4, 1, Number(r.Trend.StdErr));
  // The weighted row is filled only together with the plain one, and its forecast becomes a dash
  // when the weights give none.
  if (r.Plain.Available) {
    Set(OutputModel, 2, 2, Number(r.Plain.Forecast));
    Set(OutputModel, 3, 2, Number(r.Plain.Rmse));
    Set(OutputModel, 4, 2, Number(r.Plain.StdErr));
    Set(OutputModel, 2, 3, r.Weighted.Available ? Number(r.Weighted.Forecast) : QString("-"));
    Set(OutputModel, 3, 3, Number(r.Weighted.Rmse));
    Set(OutputModel, 4, 3, Number(r.Weighted.StdErr));
  }
  // The preselection of the run is taken over directly, without the checks and messages of
  // SelectModel.
  FSelected = r.Chosen;
  for (int row = 1; row <= 3; ++row) OutputModel->SetChecked(0, row, row == r.Chosen + 1);

  QStringList notes;
  for (const std::string& note : r.Notes) notes << QString::fromStdString(note);
  LabelNotes->setText(notes.join(" "));
  FitGridHeights();
}

void TOutputFrameScen::ShowChart(const TScenarioResult& r, const TYearArray& aYears, const TYieldArray& aYields,
                                 const TYieldArray& aTrend, int aNumObs) {
  RChart->ClearChart();
  const bool logarithmic = TransformType() == tfLogarithmic;
  const int offset = static_cast<int>(std::lround(YearOffset()));
  RChart->SetXLogarithmic(logarithmic);
  // The x axis counts years from the offset, with one year of margin at both ends. Start 1990,
  // target 2010 and offset 1989 give 0 to 22; a logarithmic axis cannot begin at 0, so it then
  // starts at 0.5.
  const double low = StartYear - offset - 1, high = TargetYear + 1 - offset;
  ApplyYearAxis(*RChart, logarithmic && low <= 0 ? 0.5 : low, high, offset);
  if (logarithmic && !(StartYear - offset >= 7 || TargetYear - StartYear > 6)) RChart->SetXTickTexts({});

  const int m = aNumObs - 1;
  const bool enough = Enough();
  // The trend forecast is always present, so the maximum and forecasts[0] below never meet an
  // empty list.
  std::vector<double> forecasts{r.Trend.Forecast};
  if (enough && r.Plain.Available) forecasts.push_back(r.Plain.Forecast);
  if (enough && r.Weighted.Available) forecasts.push_back(r.Weighted.Forecast);
  double top = *std::max_element(forecasts.begin(), forecasts.end());
  double bottom = m > 0 ? aYields[1] : forecasts[0];
  for (int i = 1; i <= m; ++i) {
    top = std::max(top, aYields[i]);
    bottom = std::min(bottom, aYields[i]);
  }
  // A margin of 0.75 percent keeps points off the frame; a negative bottom has to grow in size to
  // move down. Then both ends go outwards to whole steps: with step 1, a bottom of 3.2 becomes
  // 3.176 and then 3, and a top of 6.1 becomes 6.146 and then 7.
  top *= 1.0075;
  bottom *= bottom < 0 ? 1.0075 : 0.9925;
  const int order = TGraphHelper::GetOrder(bottom, top);
  const double step = std::pow(10.0, order);
  RChart->SetYRange(std::floor(bottom / step) * step, std::ceil(top / step) * step);
  RChart->SetYGridStep(step);

  for (int i = 1; i <= m; ++i) {
    // SimilarRows holds observation numbers counted from 1, like i, and not years.
    const bool similar = std::find(r.SimilarRows.begin(), r.SimilarRows.end(), i) != r.SimilarRows.end();
    RChart->AddPoint(aYears[i] - offset, aYields[i], similar ? 3 : 6, similar ? Qt::darkGreen : Qt::blue);
  }
  const QColor navy(0, 0, 128);
  // A curved trend is drawn through all observations; a lower order needs only its two ends. Both
  // run to the last observation, one further than the yields.
  if (Timetrend() > 1) {
    QVector<double> x, y;
    for (int i = 1; i <= aNumObs; ++i) {
      x << aYears[i] - offset;
      y << aTrend[i];
    }
    RChart->AddLine(x, y, navy);
  } else if (aNumObs >= 2) {
    RChart->AddSegment(aYears[1] - offset, aTrend[1], aYears[aNumObs] - offset, aTrend[aNumObs], navy);
  }
  for (double forecast : forecasts) RChart->AddPoint(TargetYear - offset, forecast, 3, Qt::red);
  RChart->replot();
}
