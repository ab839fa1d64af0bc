/*
 * Compares a time-trend forecast with a simple moving average and shows both in a grid and a
 * chart. ShowOutput empties the page, lets the base class pass on the selection and calls Run,
 * which computes both models, stores the outcome in FResult, FTrendComputed and FForecastList, and
 * then has FillGrid and DrawChart display it. The radio buttons in grid column 0 hold the
 * selection: FillGrid sets it, SelectRow changes it, and ResultIsAvailable and CheckValidModel
 * read it back. Grid row 1 is the trend and row 2 the moving average, matching entries 0 and 1 of
 * FForecastList.
 */
#include "analysis/UOutputFrameMavg.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QVBoxLayout>
#include <cmath>
#include <stdexcept>

#include "analysis/UGraphHelper.h"
#include "analysis/UMovingAverageDetails.h"
#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "models/UTimeTrendModel.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

// Run compares the result's message with this text, so that the same sentence is not logged twice.
constexpr const char* kNotEnoughWindows = "Not able to use enough windows!";
// Column 0 holds the radio buttons.
constexpr int kModelColumn = 1, kForecastColumn = 2, kRmseColumn = 3;

// Qt stacks override cursors, so each one set needs its own restore. Doing that in the destructor
// covers early returns and exceptions too.
struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

// "%<width>.3f" with '.' whatever the locale.
std::string Fixed(int aWidth, double aValue) { return FormatFixed(aValue, aWidth, 3); }

QLineEdit* ReadOnlyEdit(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit(aParent);
  edit->setObjectName(aName);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(70);
  return edit;
}

// A whole number of the current settings ("1980" or "1980.0"); anything else raises.
int SettingsInteger(const std::string& aText, const char* aName) {
  double value = 0;
  // The isfinite test is needed for NaN, which would pass the comparison with 1e6. That limit
  // keeps the rounded value well inside the range of int.
  if (!TryStrToFloatFixed(aText, value) || !std::isfinite(value) || std::fabs(value) > 1e6)
    throw std::runtime_error("'" + aText + "' is not a valid integer value for " + aName);
  // A fraction is rounded to the nearest integer, so "1.6" gives 2.
  return static_cast<int>(std::lround(value));
}

}  // namespace

// The initialisers create the widgets as children of this frame, so Qt deletes them with it. The
// body has to attach GridModel to the view and build the layout before Reset fills them with the
// empty state; the signals are connected last.
TOutputFrameMavg::TOutputFrameMavg(QWidget* aParent)
    : TOutputFrame(aParent),
      AdvEdtNumWindowsUsed(ReadOnlyEdit(this, "AdvEdtNumWindowsUsed")),
      AdvEdtMinWindowSize(ReadOnlyEdit(this, "AdvEdtMinWindowSize")),
      AdvEdtModellingEfficiency(ReadOnlyEdit(this, "AdvEdtModellingEfficiency")),
      LblModellingEfficiency(new QLabel("Modelling efficiency:", this)),
      AdvStringGridOutput(new TGridView(this)),
      GridModel(new TGridModel(this)),
      RChart(new TChart(this)),
      BitBtnSave(new QPushButton("Save", this)),
      BitBtnExport(new QPushButton("Export", this)),
      FBeep([] { QApplication::beep(); }) {
  AdvStringGridOutput->setObjectName("AdvStringGridOutput");
  RChart->setObjectName("RChart");
  BitBtnSave->setObjectName("BitBtnSave");
  BitBtnExport->setObjectName("BitBtnExport");
  FForecastList.SetDelimiter(',');
  AdvStringGridOutput->SetGridModel(GridModel);
  AdvStringGridOutput->horizontalHeader()->hide();
  AdvStringGridOutput->verticalHeader()->hide();
  RChart->SetAxisCaptions("Year", "Yield");
  RChart->EnableSaveToFile("OutputFrameMavg", "sma_model.bmp");
  RChart->setMinimumSize(420, 260);
  // The efficiency is computed and kept, but not shown.
  LblModellingEfficiency->hide();
  AdvEdtModellingEfficiency->hide();

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* figures = new QFormLayout;
  figures->addRow("Number of moving windows used:", AdvEdtNumWindowsUsed);
  figures->addRow("Minimum window size used:", AdvEdtMinWindowSize);
  figures->addRow(LblModellingEfficiency, AdvEdtModellingEfficiency);
  top->addLayout(figures);
  top->addStretch(1);
  layout->addLayout(top);
  // The model grid on a line of its own, as large as its cells: beside the figures it would
  // scroll in a small box.
  AdvStringGridOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AdvStringGridOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(AdvStringGridOutput, 0, Qt::AlignLeft);
  layout->addWidget(RChart, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnExport);
  layout->addLayout(buttons);
  Reset();

  // Both buttons send this frame along with the message, and do so only after CheckValidModel has
  // accepted the selection.
  ConnectGuarded(BitBtnSave, &QPushButton::clicked, this, [this] {
    if (CheckValidModel()) SendToMainWindow(UM_SaveModel, this);
  });
  ConnectGuarded(BitBtnExport, &QPushButton::clicked, this, [this] {
    if (CheckValidModel()) SendToMainWindow(UM_ExportSettings, this);
  });
  ConnectGuarded(GridModel, &TGridModel::RadioClicked, this, [this](int, int aRow) { SelectRow(aRow); });
  ConnectGuarded(GridModel, &TGridModel::AnchorClicked, this,
                 [this](int, int, const QString& aAnchor) { emit AnchorClicked(aAnchor); });
}

// From here on SelectRow returns at once. The child widgets still exist at this point, since the
// QWidget destructor deletes them after this body.
TOutputFrameMavg::~TOutputFrameMavg() { FProcessingDestroy = true; }

// Returns the page to the state before a run: one heading row, blank cells, zero figures and no
// forecasts. With FForecastList empty, ResultIsAvailable answers false whatever is checked.
// FTrendComputed may keep its old value, because Run sets it before using it.
void TOutputFrameMavg::Reset() {
  GridModel->SetSize(4, 4);
  GridModel->SetFixed(0, 1);
  GridModel->ClearCells();
  RChart->ClearChart();
  RChart->replot();
  FChartData = TMavgChart{};
  FResult = TMovingAverageResult{};
  AdvEdtNumWindowsUsed->setText("0");
  AdvEdtMinWindowSize->setText("0");
  AdvEdtModellingEfficiency->setText("0.000");
  FForecastList.Clear();
}

// Checks the button of aRow and unchecks the others, which keeps the two models mutually
// exclusive. Rows outside 1 to 2 are ignored, and cells without a radio button are skipped.
void TOutputFrameMavg::SelectRow(int aRow) {
  if (FProcessingDestroy || aRow < 1 || aRow > 2) return;
  for (int r = 1; r < GridModel->RowCount(); ++r)
    if (GridModel->Cell(0, r).Kind == TCellKind::Radio) GridModel->SetChecked(0, r, r == aRow);
}

// The first checked row decides. An empty forecast text means that this model has no result, and
// both outputs then stay untouched. The prediction is read back from the stored text, so it has
// three decimals: a forecast of 5.12345 is stored as "  5.123" and returned as 5.123.
bool TOutputFrameMavg::ResultIsAvailable(double& Prediction, std::string& Anchor) {
  for (int row = 1; row <= 2 && row < GridModel->RowCount(); ++row) {
    if (!GridModel->IsChecked(0, row)) continue;
    if (row - 1 >= FForecastList.Count() || FForecastList[row - 1].empty()) return false;
    Prediction = ParseFloat(FForecastList[row - 1]);
    Anchor = GridModel->Cell(kModelColumn, row).Anchor.toStdString();
    return true;
  }
  return false;
}

// A blank error cell in row 2 is the sign that the moving average was not computed, so FillGrid
// must leave it blank in that case. A selected trend row is accepted without a look at its cells.
bool TOutputFrameMavg::CheckValidModel() {
  if (GridModel->RowCount() > 2 && GridModel->IsChecked(0, 2) && GridModel->Text(kRmseColumn, 2).trimmed().isEmpty()) {
    GetUserMessage().setText("Not able to export settings for an invalid model!", umtWarning);
    return false;
  }
  return true;
}

void TOutputFrameMavg::ShowOutput() {
  // Emptied before the selection is handed over, so a failure there or an early return from Run
  // leaves a blank page and not the figures of the previous run.
  Reset();
  TOutputFrame::ShowOutput();
  const TBusyCursor busy;
  try {
    Run();
  } catch (const std::exception& e) {
    // Whatever standard exception Run raised, the caller gets a std::runtime_error with the same
    // text.
    throw std::runtime_error(e.what());
  }
}

// Checks the selection, fits the trend, computes the moving average, then fills grid and chart.
// The early returns come before anything is displayed, so the page stays as Reset left it.
void TOutputFrameMavg::Run() {
  TArrayManager& arrays = TArrayManager::Instance();
  // The exclusions go in before the years, yields and their number are read from the same array
  // manager below.
  arrays.SetExcludedYears(GetExcludedYears());
  if (NutsCode == 0 || StatCropNo == 0 || Decade == 0) {
    GetUserMessage().setText("Check selection of area, crop and dekad please.", umtWarning);
    return;
  }
  const std::string offsetProblem = LogarithmicOffsetProblem(TransformType(), YearOffset(), StartYear);
  // A non-empty text is the reason for refusing this combination of transformation, offset and
  // start year.
  if (!offsetProblem.empty()) {
    GetUserMessage().setText(offsetProblem, umtWarning);
    return;
  }
  const TYearArray years = arrays.GetCropYears();
  const TYieldArray yields = arrays.GetYields();
  const int n = arrays.NumObservations();
  if (n == 0) return;

  // The time trend of the settings, as the time-trend page chose it.
  const TSettings& current = TSettingsManager::Instance().Settings();
  TTimeTrendModel trend;
  // Order, offset and target year have to be set before CalcModelStats, whose results are read
  // afterwards.
  trend.SetUserTrend(SettingsInteger(current.GetOrderOfTimetrend(), "OrderOfTimetrend"));
  trend.SetYearOffset(SettingsInteger(current.GetYearOffset(), "YearOffset"));
  trend.SetTargetYear(TargetYear);
  trend.CalcModelStats();
  FResidualMeanSquareFull = trend.ResidualMeanSquare();

  TMovingAverageOptions options;
  options.WindowSize = WindowSize;
  options.MinNumYearsWithData = MinNumYearsWithData;
  options.MinNumWindows = MinNumWindows;
  options.TargetYear = TargetYear;
  // A trend needs at least three past years (the fitter refuses fewer and says so); without it the
  // row shows no number rather than a forecast of 0.
  FTrendComputed = n - 1 >= 3 && std::isfinite(trend.PRED()) && std::isfinite(trend.RMSQ_ERR_PRED());
  if (!FTrendComputed) GetUserMessage().setText("The number of yield observations is insufficient", umtWarning);
  // Without a trend the moving average is still computed. The call then gets 0 and an error of one
  // million as placeholders, and FTrendComputed keeps them out of the grid.
  FResult = ComputeMovingAverageOutput(options, FTrendComputed ? trend.PRED() : 0,
                                       FTrendComputed ? trend.RMSQ_ERR_PRED() : 1000000.0);
  if (!FResult.Computed) {
    // A specific reason is logged as an error ahead of the general warning; if the reason is the
    // general text itself, the warning alone appears.
    if (FResult.Message != kNotEnoughWindows) GetUserMessage().setText(FResult.Message, umtError);
    GetUserMessage().setText(kNotEnoughWindows, umtWarning);
    if (FBeep) FBeep();
  } else {
    AdvEdtNumWindowsUsed->setText(QString::number(FResult.NumWindowsUsed));
    AdvEdtMinWindowSize->setText(QString::number(FResult.MinWindowSizeUsed));
    AdvEdtModellingEfficiency->setText(QString::fromStdString(Fixed(0, FResult.ModelEfficiency)));
  }

  // Two entries are added in either case, since ResultIsAvailable finds a forecast by row number
  // minus one. A missing forecast is an empty string that holds its place.
  FForecastList.Clear();
  FForecastList.Add(FTrendComputed ? Fixed(7, FResult.TrendForecast) : "");
  FForecastList.Add(FResult.Computed ? Fixed(7, FResult.Forecast) : "");
  FillGrid();

  TMavgChartInput chart;
  chart.Years = years;
  chart.Yields = yields;
  chart.NumObs = n;
  chart.FittedTrend = TSettingsManager::Instance().GetFittedTrend();
  chart.TrendOrder = Timetrend();
  chart.FirstYear = StartYear;
  chart.TargetYear = TargetYear;
  chart.YearOffset = YearOffset();
  chart.Transform = TransformType();
  chart.WindowSize = WindowSize;
  chart.MovingAverageComputed = FResult.Computed;
  chart.MovingAverageForecast = FResult.Forecast;
  chart.LastObsYear = FResult.LastObsYear;
  chart.TrendForecast = FResult.TrendForecast;
  chart.TrendComputed = FTrendComputed;
  // Kept as a member because DrawChart reads its data from there and ChartData() exposes it.
  FChartData = BuildMovingAverageChart(chart);
  DrawChart();
}

// Rebuilds the grid from FResult and FTrendComputed, so both must be set beforehand. A model
// without a result keeps blank number cells, which CheckValidModel relies on.
void TOutputFrameMavg::FillGrid() {
  GridModel->SetSize(4, 4);
  GridModel->SetFixed(0, 1);
  GridModel->ClearCells();
  const auto set = [&](int aCol, int aRow, const std::string& aText, Qt::Alignment aAlign = Qt::AlignRight) {
    GridModel->SetText(aCol, aRow, QString::fromStdString(aText));
    GridModel->SetAlignment(aCol, aRow, aAlign | Qt::AlignVCenter);
  };
  set(kModelColumn, 0, "Model", Qt::AlignLeft);
  set(kForecastColumn, 0, "Forecast");
  set(kRmseColumn, 0, "RMSE for prediction");
  // Writes the model name and gives it a target such as "1&537": the model number, then a random
  // number from 0 to 999.
  const auto link = [&](int aRow, const char* aText, int aModel) {
    set(kModelColumn, aRow, aText, Qt::AlignLeft);
    const int number = static_cast<int>(QRandomGenerator::global()->bounded(1000));
    GridModel->SetAnchor(kModelColumn, aRow, QString("%1&%2").arg(aModel).arg(number));
  };
  // The buttons must exist before SelectRow is called below, because it passes over cells that are
  // not radio buttons.
  GridModel->AddRadioButton(0, 1);
  GridModel->AddRadioButton(0, 2);
  link(1, "none", 0);
  GridModel->SetHint(kModelColumn, 1, QString::fromStdString(MovingAverageTrendYearsNote(TransformType())));
  if (FTrendComputed) {
    set(kForecastColumn, 1, Fixed(6, FResult.TrendForecast));
    set(kRmseColumn, 1, Fixed(6, FResult.TrendRmse));
  }
  if (FResult.Computed) {
    link(2, "Simple moving average", 1);
    set(kForecastColumn, 2, Fixed(6, FResult.Forecast));
    set(kRmseColumn, 2, Fixed(6, FResult.Rmse));
  } else {
    set(kModelColumn, 2, "Simple moving average", Qt::AlignLeft);
  }
  // The preselection reads the errors as the grid shows them.
  double trendRmse = 1000000, mavgRmse = 1000000;
  TryStrToFloatFixed(GridModel->Text(kRmseColumn, 1).trimmed().toStdString(), trendRmse);
  TryStrToFloatFixed(GridModel->Text(kRmseColumn, 2).trimmed().toStdString(), mavgRmse);
  // A tie goes to the trend. As the shown texts have three decimals, errors of 0.1234 for the
  // trend and 0.1231 for the moving average both read 0.123, and row 1 is chosen.
  SelectRow(trendRmse <= mavgRmse ? 1 : 2);
  // Records the automatic choice; a later click on a radio button does not change it.
  FResult.Preselected = trendRmse <= mavgRmse ? 1 : 2;
  // The minimum widths come after the automatic fit, which would override them. The fixed size
  // comes last because it is taken from the final widths, and with the scroll bars off a cell
  // outside it could not be reached.
  AdvStringGridOutput->resizeColumnsToContents();
  AdvStringGridOutput->SetColWidth(0, 28);
  AdvStringGridOutput->SetColWidth(kModelColumn, std::max(AdvStringGridOutput->columnWidth(kModelColumn), 150));
  AdvStringGridOutput->setFixedSize(AdvStringGridOutput->FullSize());
}

// Draws from FChartData alone, so it can be called again without a new computation.
void TOutputFrameMavg::DrawChart() {
  const TMavgChart& c = FChartData;
  RChart->ClearChart();
  RChart->SetXLogarithmic(c.Logarithmic);
  // A logarithmic axis cannot reach 0.
  RChart->SetXRange(c.Logarithmic && c.XLower <= 0 ? 0.5 : c.XLower, c.XUpper);
  RChart->SetYRange(c.YLower, c.YUpper);
  RChart->SetYGridStep(c.YGridStep);
  QMap<double, QString> ticks;
  if (!c.TickText.empty()) {
    const QStringList labels = QString::fromStdString(c.TickText).split('|', Qt::SkipEmptyParts);
    const std::vector<int> values = TGraphHelper::GetTickValues(c.TickStart, c.TickEnd);
    // Labels and tick values are paired by position, and the surplus of the longer list is
    // dropped. On a logarithmic axis the values of 0 or less are left out together with their
    // labels.
    for (int i = 0; i < labels.size() && i < static_cast<int>(values.size()); ++i)
      if (!c.Logarithmic || values[static_cast<std::size_t>(i)] > 0) ticks.insert(values[static_cast<std::size_t>(i)], labels[i]);
  }
  RChart->SetXTickTexts(ticks);
  RChart->xAxis->grid()->setPen(QPen(QColor(140, 140, 140), 0, Qt::DotLine));
  for (const TMavgChartPoint& p : c.Observed) RChart->AddPoint(p.X, p.Y, 6, Qt::blue);
  // The moving average is a line between two points, with its forecast as a separate red dot.
  if (c.HasMovingAverage) {
    RChart->AddSegment(c.MovingAverage[0].X, c.MovingAverage[0].Y, c.MovingAverage[1].X, c.MovingAverage[1].Y,
                       Qt::darkGreen, TChartPen::Solid, 2);
    RChart->AddPoint(c.MovingAverageForecast.X, c.MovingAverageForecast.Y, 3, Qt::red);
  }
  if (!c.Trend.empty()) {
    QVector<double> x, y;
    for (const TMavgChartPoint& p : c.Trend) {
      x.push_back(p.X);
      y.push_back(p.Y);
    }
    RChart->AddLine(x, y, QColor(0, 0, 128));
    RChart->AddPoint(c.TrendForecast.X, c.TrendForecast.Y, 3, Qt::red);
  }
  RChart->replot();
}
