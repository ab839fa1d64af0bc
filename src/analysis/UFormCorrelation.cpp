/*
 * Presents the correlation matrix in a modal dialog with a filter and a trend choice. The filter
 * buttons and the trend box all lead to ShowCorrelation, which recomputes the matrix, updates the
 * labels, refills the grid and fits the window. FFilter and FTrend hold the current choices, so a
 * handler can repeat the run with one of them changed. AdaptForm and ResetForm only switch the
 * mode, and ShowModal computes nothing, so ShowCorrelation has to run before the window has
 * anything to show.
 */
#include "analysis/UFormCorrelation.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/UArrayManager.h"
#include "framework/UFixedFormat.h"
#include "framework/UIniObject.h"
#include "framework/UPersistentObject.h"
#include "platform/LibraryLoader.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"

namespace {

// Does not own the form; the destructor clears it so that no dangling pointer remains.
TFormCorrelation* gForm = nullptr;

// Keeping the runner as a local static ensures it is constructed before its first use. It stays
// empty until SetModalRunner fills it.
TFormCorrelation::TModalRunner& Runner() {
  static TFormCorrelation::TModalRunner runner;
  return runner;
}

// The filter edit shows one decimal, and its value is what it shows.
double OneDecimal(double aValue) { return std::round(aValue * 10.0) / 10.0; }

constexpr int kCellWidth = 56;
constexpr int kCellHeight = 22;
constexpr int kWindowWidth = 740, kWindowHeight = 420;  // the first size

// The hourglass while the matrix is computed, restored also on failure.
class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // Qt stacks override cursors, so a copy would restore once more than was set.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TFormCorrelation* FormCorrelation() { return gForm; }
void SetFormCorrelation(TFormCorrelation* aForm) { gForm = aForm; }

void TFormCorrelation::SetModalRunner(TModalRunner aRunner) { Runner() = std::move(aRunner); }

// Builds and connects the widgets first, then reads the settings and loads the library. A standard
// exception in that last part does not escape: the window exists, and ShowCorrelation reports the
// stored message.
TFormCorrelation::TFormCorrelation(QWidget* aParent) : QDialog(aParent) {
  setObjectName("FormCorrelation");
  setWindowTitle("Correlation matrix of selected indicators");
  setMinimumSize(740, 240);
  setModal(true);

  auto valueLabel = [this](const char* aName) {
    auto* label = new QLabel(this);
    label->setObjectName(aName);
    return label;
  };
  LblActualNutsname = valueLabel("LblActualNutsname");
  LblActualCrop = valueLabel("LblActualCrop");
  LblActualDecade = valueLabel("LblActualDecade");
  LblActualYears = valueLabel("LblActualYears");
  LblActualNumObs = valueLabel("LblActualNumObs");
  LblActualMissing = valueLabel("LblActualMissing");
  auto* left = new QFormLayout;
  left->addRow("Area:", LblActualNutsname);
  left->addRow("Crop:", LblActualCrop);
  left->addRow("Dekad:", LblActualDecade);
  auto* right = new QFormLayout;
  right->addRow("Period:", LblActualYears);
  right->addRow("No. of observations:", LblActualNumObs);
  right->addRow("No. of excl. / missing years:", LblActualMissing);
  auto* info = new QHBoxLayout;
  info->addLayout(left, 1);
  info->addLayout(right, 1);

  AdvEdtFilter = new QLineEdit("0.0", this);
  AdvEdtFilter->setObjectName("AdvEdtFilter");
  // The value changes only through SetFilter, so the text and FFilter cannot drift apart.
  AdvEdtFilter->setReadOnly(true);
  AdvEdtFilter->setAlignment(Qt::AlignRight);
  AdvEdtFilter->setMaximumWidth(48);
  SpinButtonFilter = new QWidget(this);
  SpinButtonFilter->setObjectName("SpinButtonFilter");
  SpinButtonFilterUp = new QToolButton(SpinButtonFilter);
  SpinButtonFilterUp->setObjectName("SpinButtonFilterUp");
  SpinButtonFilterUp->setArrowType(Qt::UpArrow);
  SpinButtonFilterDown = new QToolButton(SpinButtonFilter);
  SpinButtonFilterDown->setObjectName("SpinButtonFilterDown");
  SpinButtonFilterDown->setArrowType(Qt::DownArrow);
  auto* spin = new QVBoxLayout(SpinButtonFilter);
  spin->setContentsMargins(0, 0, 0, 0);
  spin->setSpacing(0);
  for (QToolButton* b : {SpinButtonFilterUp, SpinButtonFilterDown}) {
    b->setFixedSize(18, 11);
    spin->addWidget(b);
  }
  LblCorrelationWithYear = new QLabel("Show correlation with year corrected for:", this);
  LblCorrelationWithYear->setObjectName("LblCorrelationWithYear");
  TimetrendComboBox = new QComboBox(this);
  TimetrendComboBox->setObjectName("TimetrendComboBox");
  // The order is significant: the index of an entry is the trend code given to Compute, 0, 1 or 2.
  TimetrendComboBox->addItems({"No trend", "Linear trend", "Quadratic trend"});
  auto* options = new QGridLayout;
  options->addWidget(new QLabel("Only display correlations with absolute values greater than:", this), 0, 0);
  auto* filter = new QHBoxLayout;
  filter->setSpacing(2);
  filter->addWidget(AdvEdtFilter);
  filter->addWidget(SpinButtonFilter);
  filter->addStretch();
  options->addLayout(filter, 0, 1);
  options->addWidget(LblCorrelationWithYear, 1, 0);
  options->addWidget(TimetrendComboBox, 1, 1, Qt::AlignLeft);
  options->setColumnStretch(1, 1);

  GridModel = new TGridModel(this);
  AdvStringGridCorrMatrix = new TGridView(this);
  AdvStringGridCorrMatrix->setObjectName("AdvStringGridCorrMatrix");
  AdvStringGridCorrMatrix->SetGridModel(GridModel);
  AdvStringGridCorrMatrix->SetDefaultSizes(kCellWidth, kCellHeight);
  // The hidden yield of the scenario analysis is a row and column of one pixel.
  AdvStringGridCorrMatrix->horizontalHeader()->setMinimumSectionSize(1);
  AdvStringGridCorrMatrix->verticalHeader()->setMinimumSectionSize(1);

  BitBtnCopy = new QPushButton("Copy to clipboard", this);
  BitBtnCopy->setObjectName("BitBtnCopy");
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BitBtnCopy);
  buttons->addStretch();
  buttons->addWidget(BitBtnOk);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(info);
  layout->addLayout(options);
  // The stretch factor gives the grid any extra height of the window.
  layout->addWidget(AdvStringGridCorrMatrix, 1);
  layout->addLayout(buttons);
  resize(kWindowWidth, kWindowHeight);

  ConnectGuarded(SpinButtonFilterUp, &QToolButton::clicked, this, [this] { SpinButtonFilterUpClick(); });
  ConnectGuarded(SpinButtonFilterDown, &QToolButton::clicked, this, [this] { SpinButtonFilterDownClick(); });
  // Connected after the entries were added: adding them moves the index from -1 to 0, which would
  // otherwise start a computation during construction.
  ConnectGuarded(TimetrendComboBox, &QComboBox::currentIndexChanged, this, [this] { TimetrendComboBoxChange(); });
  ConnectGuarded(BitBtnOk, &QPushButton::clicked, this, [this] { BitBtnOkClick(); });
  ConnectGuarded(BitBtnCopy, &QPushButton::clicked, this, [this] { BitBtnCopyClick(); });

  // A filter that is no number leaves the window without the library: it then computes nothing.
  try {
    SetFilter(IniFilterValue());
    long long debugLevel = 0;
    // A debug level that is no whole number counts as 0 and is not treated as an error.
    FMatrix.DebugLevel =
        TryStrToIntFixed(TIniObject::Instance().getValue("DebugLevel"), debugLevel) ? static_cast<int>(debugLevel) : 0;
    FLibrary = std::make_unique<platform::QuenlibLibrary>();
  } catch (const std::exception& e) {
    FCreationError = e.what();
    FLibrary.reset();
  }
}

// Another form may have been registered meanwhile; its pointer is then left alone.
TFormCorrelation::~TFormCorrelation() {
  if (gForm == this) gForm = nullptr;
}

double TFormCorrelation::IniFilterValue() {
  const std::string text = TIniObject::Instance().getValue("CorrelationFilterValue");
  double value = 0.0;
  if (!TryStrToFloatFixed(text, value))
    throw std::runtime_error("'" + text + "' is not a valid floating point value (INI key CorrelationFilterValue)");
  return value;
}

// Stores the rounded number and shows that same number: 0.25 becomes 0.3 in both places. Rounding
// at each call also stops errors from building up over repeated steps of 0.1.
void TFormCorrelation::SetFilter(double aValue) {
  FFilter = OneDecimal(aValue);
  AdvEdtFilter->setText(QString::fromStdString(FormatFixed(FFilter, 1, 1)));
}

int TFormCorrelation::Partial() const { return TimetrendComboBox->currentIndex(); }

// A value outside 0 to 2 keeps the present choice. The blocker holds back the change signal, so
// setting the trend from code does not start a computation.
void TFormCorrelation::SetPartial(int aValue) {
  if (aValue < 0 || aValue > 2) return;
  const QSignalBlocker blocker(TimetrendComboBox);
  TimetrendComboBox->setCurrentIndex(aValue);
}

// Hides the trend choice without changing its index. The new mode takes effect at the next
// ShowCorrelation; ResetForm undoes both.
void TFormCorrelation::AdaptForm(TCorrelationMode aMode) {
  LblCorrelationWithYear->hide();
  TimetrendComboBox->hide();
  FMatrix.Mode = aMode;
}

void TFormCorrelation::ResetForm() {
  LblCorrelationWithYear->show();
  TimetrendComboBox->show();
  FMatrix.Mode = cmRegression;
}

void TFormCorrelation::ShowCorrelation(double /*aFilterValue*/, int aTrend) {
  TWaitCursor wait;
  if (!FLibrary)
    throw std::runtime_error(FCreationError.empty() ? "The numerical library is not loaded." : FCreationError);
  FMatrix.Compute(FLibrary->Routines().CORRELATION, aTrend);
  // Stored only after Compute has succeeded, so the filter buttons repeat the last trend that
  // worked. If Compute throws, the labels and the grid keep their earlier contents too.
  FTrend = aTrend;
  const TCorrelationInfo& info = FMatrix.Info();
  LblActualNutsname->setText(QString::fromStdString(info.NutsName));
  LblActualCrop->setText(QString::fromStdString(info.CropName));
  LblActualDecade->setText(QString::fromStdString(info.Decade));
  LblActualYears->setText(QString::fromStdString(info.Period));
  LblActualNumObs->setText(QString::fromStdString(info.NumObs));
  LblActualMissing->setText(QString::fromStdString(info.Missing));
  FillGrid();
  if (const QScreen* shown = screen()) FitToMatrix(shown->availableGeometry().size());
}

// Sizes the window so that the whole matrix fits without scrolling where the screen allows it.
// Actual column widths and row heights are summed, so the one-pixel yield of scenario mode counts
// as one pixel; ten columns of 56 need 560 pixels plus frame and margins.
void TFormCorrelation::FitToMatrix(const QSize& aAvailable) {
  TGridView* grid = AdvStringGridCorrMatrix;
  QSize matrix(2 * grid->frameWidth(), 2 * grid->frameWidth());
  for (int c = 0; c < GridModel->ColCount(); ++c) matrix.rwidth() += grid->columnWidth(c);
  for (int r = 0; r < GridModel->RowCount(); ++r) matrix.rheight() += grid->rowHeight(r);
  if (!grid->verticalHeader()->isHidden()) matrix.rwidth() += grid->verticalHeader()->sizeHint().width();
  if (!grid->horizontalHeader()->isHidden()) matrix.rheight() += grid->horizontalHeader()->sizeHint().height();
  // The parts stand in one column: their heights add up, the widest sets the width.
  const QMargins margins = layout()->contentsMargins();
  // The hint already contains a height for the grid, which is swapped for the height of the real
  // matrix.
  const QSize hint = sizeHint();
  QSize wanted(std::max(hint.width(), matrix.width() + margins.left() + margins.right()),
               hint.height() - grid->sizeHint().height() + matrix.height());
  // The window frame is counted only once the window is visible; before that its size is not
  // reliably known.
  const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
  // The lower bound is applied before the upper one, so a screen smaller than the first size wins.
  wanted = wanted.expandedTo(QSize(kWindowWidth, kWindowHeight)).boundedTo(aAvailable - frame);
  // A visible window only grows towards the wanted size, which preserves an enlargement by the
  // user, unless the screen limit forces it smaller. A hidden one takes the wanted size directly.
  resize(isVisible() ? size().expandedTo(wanted).boundedTo(aAvailable - frame) : wanted);
}

void TFormCorrelation::FillGrid() {
  const int size = FMatrix.GridSize();
  // Passing through size 0 lets the grid be rebuilt from no cells instead of from those of the
  // previous matrix.
  GridModel->SetSize(0, 0);
  GridModel->SetSize(size, size);
  GridModel->SetFixed(1, 1);
  for (int p = 1; p < size; ++p) {
    const QString label = QString::fromStdString(FMatrix.Label(p));
    for (const auto& [col, row] : {std::pair{p, 0}, std::pair{0, p}}) {
      GridModel->SetText(col, row, label);
      GridModel->SetAlignment(col, row, Qt::AlignCenter);
      // Must follow SetText, because HeaderHint reads the label back from the model.
      GridModel->SetHint(col, row, HeaderHint(col, row));
    }
  }
  // Fills the diagonal and the cells below it; size 4 gives 1 + 2 + 3 = 6 cells. The model takes
  // column before row and the matrix row before column, hence the swapped indices.
  for (int i = 1; i < size; ++i)
    for (int j = 1; j <= i; ++j) {
      GridModel->SetText(j, i, QString::fromStdString(FMatrix.CellText(i, j, FFilter)));
      GridModel->SetAlignment(j, i, Qt::AlignRight | Qt::AlignVCenter);
    }
  SizeFirstRowAndColumn();
}

// Resets every size first, because an earlier scenario run may have left position 1 shrunk. One
// loop serves rows and columns since the grid is square.
void TFormCorrelation::SizeFirstRowAndColumn() {
  for (int p = 0; p < GridModel->ColCount(); ++p) {
    AdvStringGridCorrMatrix->SetColWidth(p, kCellWidth);
    AdvStringGridCorrMatrix->SetRowHeight(p, kCellHeight);
  }
  // Without a position 1 there is no yield row or column to size.
  if (GridModel->ColCount() < 2) return;
  // Scenario mode hides the yield: its row and column shrink to one pixel.
  const bool hideYield = FMatrix.Mode == cmScenario;
  // Shrinking the yield instead of removing it keeps grid positions equal to matrix positions in
  // both modes.
  AdvStringGridCorrMatrix->SetColWidth(1, hideYield ? 1 : kCellWidth);
  AdvStringGridCorrMatrix->SetRowHeight(1, hideYield ? 1 : kCellHeight);
}

// Turns a header label back into a number, so "07" looks up indicator 7. The labels "yield" and
// "year", empty labels and cells inside the matrix get no hint.
QString TFormCorrelation::HeaderHint(int aCol, int aRow) const {
  if (aCol != 0 && aRow != 0) return {};
  const QString text = GridModel->Text(aCol, aRow);
  if (text.isEmpty() || text.startsWith('y')) return {};
  long long number = 0;
  if (!TryStrToIntFixed(text.toStdString(), number)) return {};
  return QString::fromStdString(TArrayManager::Instance().GetIndicatorName(static_cast<int>(number)));
}

void TFormCorrelation::SpinButtonFilterUpClick() {
  // SetFilter yields exactly 9.0 / 10.0 for the step from 0.8, so the comparison stops reliably at
  // 0.9.
  if (!(FFilter < 0.9)) return;
  SetFilter(FFilter + 0.1);
  ShowCorrelation(FFilter, FTrend);
}

void TFormCorrelation::SpinButtonFilterDownClick() {
  // The bound lies just below 0.1, so 0.1 can still step down to 0.0, where the next click does
  // nothing.
  if (!(FFilter > 0.09999999)) return;
  SetFilter(FFilter - 0.1);
  ShowCorrelation(FFilter, FTrend);
}

void TFormCorrelation::TimetrendComboBoxChange() { ShowCorrelation(FFilter, Partial()); }

// Puts the filter back to its setting and the trend to none, so the next opening does not inherit
// this session's choices. Neither call recomputes the matrix.
void TFormCorrelation::BitBtnOkClick() {
  SetFilter(IniFilterValue());
  SetPartial(0);
  accept();
}

// Copies the texts as displayed, so correlations hidden by the filter arrive as "-".
void TFormCorrelation::BitBtnCopyClick() { QApplication::clipboard()->setText(GridModel->ToCsv()); }

// An installed runner replaces the event loop of exec and supplies the result itself.
int TFormCorrelation::ShowModal() {
  if (Runner()) return Runner()(*this);
  return exec();
}
