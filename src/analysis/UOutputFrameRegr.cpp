#include "analysis/UOutputFrameRegr.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "framework/UUserMessage.h"
#include "platform/LibraryLoader.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

namespace {

constexpr int kHeaderRows = 2;

struct TBusyCursor {
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
};

QLineEdit* Legend(QWidget* aParent, const QString& aText, const QColor& aColour) {
  auto* edit = new QLineEdit(aText, aParent);
  edit->setFrame(false);
  edit->setReadOnly(true);
  edit->setStyleSheet(QString("background-color: %1;").arg(aColour.name()));
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(aText) + 12);
  return edit;
}

}  // namespace

QColor TOutputFrameRegr::Colour(TColourBgr aColour) {
  return QColor(static_cast<int>(aColour & 0xFF), static_cast<int>((aColour >> 8) & 0xFF),
                static_cast<int>((aColour >> 16) & 0xFF));
}

TOutputFrameRegr::TOutputFrameRegr(QWidget* aParent)
    : TOutputFrame(aParent),
      AdvStringGridOutput(new QTableWidget(5, 7, this)),
      BitBtnCopy(new QPushButton("Copy to clipboard", this)),
      BitBtnSave(new QPushButton("Save", this)),
      BitBtnExport(new QPushButton("Export", this)) {
  AdvStringGridOutput->setObjectName("AdvStringGridOutput");
  BitBtnCopy->setObjectName("BitBtnCopy");
  BitBtnSave->setObjectName("BitBtnSave");
  BitBtnExport->setObjectName("BitBtnExport");
  AdvStringGridOutput->horizontalHeader()->hide();
  AdvStringGridOutput->verticalHeader()->hide();
  AdvStringGridOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
  AdvStringGridOutput->setSelectionMode(QAbstractItemView::NoSelection);
  AdvStringGridOutput->setWordWrap(true);
  try {
    FLibrary = std::make_unique<platform::QuenlibLibrary>();
  } catch (const std::exception&) {
    FLibrary.reset();  // a run reports the missing library
  }

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGridOutput, 1);
  auto* legend = new QHBoxLayout;
  legend->addWidget(new QLabel("Legend:", this));
  legend->addWidget(Legend(this, "       wrong sign", Colour(kOutputWrongSign)));
  legend->addWidget(Legend(this, "     not significant", Colour(kOutputNotSignificant)));
  legend->addWidget(Legend(this, "     both not good", Colour(kOutputBothNotGood)));
  legend->addStretch();
  layout->addLayout(legend);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtnCopy);
  buttons->addWidget(BitBtnSave);
  buttons->addWidget(BitBtnExport);
  layout->addLayout(buttons);
  Reset();

  ConnectGuarded(BitBtnSave, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_SaveModel, this); });
  ConnectGuarded(BitBtnExport, &QPushButton::clicked, this, [this] { SendToMainWindow(UM_ExportSettings, this); });
  ConnectGuarded(BitBtnCopy, &QPushButton::clicked, this, [this] {
    QString text;
    for (int r = 0; r < AdvStringGridOutput->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < AdvStringGridOutput->columnCount(); ++c) {
        const QTableWidgetItem* item = AdvStringGridOutput->item(r, c);
        cells << (item ? item->text() : QString());
      }
      text += cells.join('\t') + "\n";
    }
    QApplication::clipboard()->setText(text);
  });
}

TOutputFrameRegr::~TOutputFrameRegr() = default;

const quenlib::TQuenlibRoutines* TOutputFrameRegr::Routines() const {
  return FLibrary ? &FLibrary->Routines() : nullptr;
}

void TOutputFrameRegr::Reset() {
  FOutput.Reset();
  AdvStringGridOutput->clear();
  AdvStringGridOutput->setRowCount(5);
  AdvStringGridOutput->setColumnCount(7);
  AdvStringGridOutput->setItem(0, 1, new QTableWidgetItem("Model"));
  AdvStringGridOutput->setItem(0, 2, new QTableWidgetItem("Statistics"));
}

bool TOutputFrameRegr::ResultIsAvailable(double& Prediction, std::string& Anchor) {
  return FOutput.ResultIsAvailable(Prediction, Anchor);
}

void TOutputFrameRegr::ShowOutput() {
  const TBusyCursor busy;
  FOutput.SetSelection(NutsCode, StatCropNo, Decade, StartYear, EndYear, TargetYear);
  FOutput.SetExcludedYears(GetExcludedYears());
  FOutput.SetTransformType(TransformType());
  FOutput.SetYearOffset(YearOffset());
  FOutput.SetTimetrend(Timetrend());
  FOutput.SetCalibrationMode(CalibrationMode);
  FOutput.SetDebugLevel(FDebugLevel);
  FOutput.ShowOutput(Routines());
  if (FOutput.HasResult()) ShowGrid();
}

void TOutputFrameRegr::ShowGrid() {
  const auto& rows = FOutput.Rows();
  AdvStringGridOutput->clear();
  AdvStringGridOutput->clearSpans();
  AdvStringGridOutput->setColumnCount(FOutput.ColumnCount());
  AdvStringGridOutput->setRowCount(static_cast<int>(rows.size()) + kHeaderRows);
  const auto set = [&](int aRow, int aColumn, const QString& aText, Qt::Alignment aAlign) {
    auto* item = new QTableWidgetItem(aText);
    item->setTextAlignment(aAlign | Qt::AlignVCenter);
    AdvStringGridOutput->setItem(aRow, aColumn, item);
    return item;
  };
  set(0, kOutputModelColumn, "Model", Qt::AlignLeft);
  set(0, kOutputFirstStatColumn, "Statistics", Qt::AlignHCenter);
  AdvStringGridOutput->setSpan(0, kOutputFirstStatColumn, 1, kOutputMaxStats);
  if (FOutput.NumTValues() > 0) {
    set(0, kOutputFirstTValueColumn, "t-values", Qt::AlignHCenter);
    if (FOutput.NumTValues() > 1) AdvStringGridOutput->setSpan(0, kOutputFirstTValueColumn, 1, FOutput.NumTValues());
  }
  set(1, kOutputModelColumn, QString::fromStdString(FOutput.ModelHeader()).replace("\r\n", "\n"), Qt::AlignLeft);
  for (std::size_t i = 0; i < FOutput.StatisticHeaders().size(); ++i)
    set(1, kOutputFirstStatColumn + static_cast<int>(i), QString::fromStdString(FOutput.StatisticHeaders()[i]),
        Qt::AlignLeft);
  for (std::size_t j = 0; j < FOutput.CoefficientNames().size(); ++j)
    set(1, kOutputFirstTValueColumn + static_cast<int>(j), QString::fromStdString(FOutput.CoefficientNames()[j]),
        Qt::AlignRight);

  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const TOutputModelRow& row = rows[static_cast<std::size_t>(r)];
    const int gridRow = r + kHeaderRows;
    auto* radio = new QRadioButton(AdvStringGridOutput);
    radio->setObjectName(QString("ModelRadio%1").arg(r));
    AdvStringGridOutput->setCellWidget(gridRow, 0, radio);
    ConnectGuarded(radio, &QRadioButton::clicked, this, [this, r] { SelectModel(r); });
    auto* link = new QLabel(QString::fromStdString(row.Link()), AdvStringGridOutput);
    link->setObjectName(QString("ModelLink%1").arg(r));
    link->setTextFormat(Qt::RichText);
    ConnectGuarded(link, &QLabel::linkActivated, this, [this](const QString& aTarget) { emit AnchorClicked(aTarget); });
    // The cell keeps the text for copying; the link shows it.
    set(gridRow, kOutputModelColumn, QString::fromStdString(row.Text), Qt::AlignRight)->setForeground(Qt::transparent);
    AdvStringGridOutput->setCellWidget(gridRow, kOutputModelColumn, link);
    for (std::size_t i = 0; i < row.Statistics.size(); ++i)
      set(gridRow, kOutputFirstStatColumn + static_cast<int>(i), QString::fromStdString(row.Statistics[i]).trimmed(),
          Qt::AlignRight);
    for (std::size_t j = 0; j < row.TValues.size(); ++j)
      set(gridRow, kOutputFirstTValueColumn + static_cast<int>(j), QString::fromStdString(row.TValues[j]).trimmed(),
          Qt::AlignRight);
    ColourRow(r);
  }
  AdvStringGridOutput->resizeColumnsToContents();
  AdvStringGridOutput->setColumnWidth(0, 28);
  // Statistic names wrap in a header row 2.65 times as high as the first.
  for (int c = kOutputFirstStatColumn; c < kOutputFirstTValueColumn; ++c)
    AdvStringGridOutput->setColumnWidth(c, std::min(AdvStringGridOutput->columnWidth(c), 84));
  for (int c = kOutputFirstTValueColumn; c < AdvStringGridOutput->columnCount(); ++c)
    AdvStringGridOutput->setColumnWidth(c, std::max(AdvStringGridOutput->columnWidth(c), 56));
  AdvStringGridOutput->setRowHeight(1, static_cast<int>(std::lround(2.65 * AdvStringGridOutput->rowHeight(0))));
  if (FOutput.SelectedRow() >= 0)
    if (auto* radio = qobject_cast<QRadioButton*>(AdvStringGridOutput->cellWidget(FOutput.SelectedRow() + kHeaderRows, 0)))
      radio->setChecked(true);
}

void TOutputFrameRegr::ColourRow(int aIndex) {
  const TOutputModelRow& row = FOutput.Rows()[static_cast<std::size_t>(aIndex)];
  for (int c = 0; c < static_cast<int>(row.Colours.size()); ++c) {
    QTableWidgetItem* item = AdvStringGridOutput->item(aIndex + kHeaderRows, c);
    if (item == nullptr) {
      item = new QTableWidgetItem;
      AdvStringGridOutput->setItem(aIndex + kHeaderRows, c, item);
    }
    item->setBackground(Colour(row.Colours[static_cast<std::size_t>(c)]));
  }
}

void TOutputFrameRegr::SelectModel(int aIndex) {
  FOutput.SelectRow(aIndex);
  for (int r = 0; r < static_cast<int>(FOutput.Rows().size()); ++r) {
    ColourRow(r);
    if (auto* radio = qobject_cast<QRadioButton*>(AdvStringGridOutput->cellWidget(r + kHeaderRows, 0)))
      radio->setChecked(r == aIndex);
  }
}

void TOutputFrameRegr::PrepareForPrinting() {
  if (FOutput.SelectedRow() >= 0)
    AdvStringGridOutput->setItem(FOutput.SelectedRow() + kHeaderRows, 0, new QTableWidgetItem("x"));
}

void TOutputFrameRegr::ResetAfterPrinting() {
  if (FOutput.SelectedRow() >= 0)
    AdvStringGridOutput->setItem(FOutput.SelectedRow() + kHeaderRows, 0, new QTableWidgetItem(""));
}
