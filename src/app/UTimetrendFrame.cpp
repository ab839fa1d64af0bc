/*
 * Shows the time-trend page and keeps its controls in step with a TTimetrendState, which holds the
 * settings and results. A change by the analyst or a call from the main window mostly runs through
 * Handle, which calls the state under a wait cursor and then lets ShowState copy the state into
 * the controls. The controls are therefore a picture of the state, and a failed change shows what
 * the state holds afterwards. The state must exist before the first ShowState, and so must the
 * controls, which is why the constructor creates the state, builds the controls and only then
 * shows them.
 */
#include "app/UTimetrendFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis/UGraphHelper.h"
#include "app/UFrameDataview.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "platform/PlatformFolders.h"
#include "framework/UModelHelpers.h"
#include "ui/UChart.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowMessages.h"

// The state has its own constants for these messages, and its numbers are passed on unchanged to
// SendToMainWindow. If the two sets ever differ, the build stops here instead of a wrong message
// being sent.
static_assert(TTimetrendState::UM_DataChanged == UM_DataChanged);
static_assert(TTimetrendState::UM_TargetYearChanged == UM_TargetYearChanged);
static_assert(TTimetrendState::UM_TimetrendChanged == UM_TimetrendChanged);

namespace {

// The width at which the form's captions wrap.
constexpr int kCaptionWidth = 160;

// Year box items are the year behind eight blanks.
QString YearItem(int aYear) { return QString(8, ' ') + QString::number(aYear); }

// Brings a year box in line with the state. The items are rebuilt only when the years differ,
// while the selected index is set on every call, since it can change with the same years.
void FillYearBox(QComboBox* aBox, const TYearBox& aYears) {
  // Refilling changes the current index by itself, for example when the first item enters an empty
  // box; no such signal may look like a choice.
  const QSignalBlocker block(aBox);
  // The counts are compared first, so the loop reads item texts only when both lists have the same
  // length, and it stops at the first difference.
  bool same = aBox->count() == aYears.Count();
  for (int i = 0; same && i < aYears.Count(); ++i) same = aBox->itemText(i) == YearItem(aYears.Years[i]);
  if (!same) {
    aBox->clear();
    for (int year : aYears.Years) aBox->addItem(YearItem(year));
  }
  aBox->setCurrentIndex(aYears.ItemIndex);
}

QLineEdit* CountEdit(QWidget* aParent, const char* aName) {
  auto* edit = new QLineEdit("0", aParent);
  edit->setObjectName(aName);
  edit->setReadOnly(true);
  edit->setAlignment(Qt::AlignRight);
  edit->setMaximumWidth(80);
  return edit;
}

QToolButton* SpinButton(QWidget* aParent, const QString& aName, Qt::ArrowType aArrow) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(aName);
  button->setArrowType(aArrow);
  button->setAutoRaise(true);
  button->setFixedSize(18, 12);
  return button;
}

// A numeric edit with its up and down buttons beside it.
QWidget* WithSpin(QWidget* aParent, QLineEdit* aEdit, QToolButton* aUp, QToolButton* aDown) {
  // Adding the edit and buttons to this layout makes the box their parent, although they were
  // created on the page. The page keeps no pointer to the box, so showing and hiding is done on
  // the members themselves.
  auto* box = new QWidget(aParent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(aEdit);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(aUp);
  spin->addWidget(aDown);
  row->addLayout(spin);
  // The stretch takes the spare width, which keeps the buttons right beside the edit.
  row->addStretch();
  return box;
}

}  // namespace

TTimetrendFrame::TTimetrendFrame(QWidget* aParent, std::unique_ptr<TTimetrendDataSource> aSource)
    : QWidget(aParent) {
  setObjectName("TimetrendFrame");
  // Without the library the page still shows itself; every fit then says that TIMETREND is not
  // available (the main window refuses to start without the library file).
  quenlib::TTimeTrendProc proc = nullptr;
  // A failed load and a missing routine both end with a null pointer, which the state accepts; the
  // page can then be built and shown in either case.
  if (FLibrary.Load(platform::ProgramFolder() / quenlib::kLibraryFileName)) {
    try {
      proc = FLibrary.Bind<quenlib::TTimeTrendProc>("TIMETREND");
    } catch (const platform::ELibraryError&) {
      proc = nullptr;
    }
  }
  // The routine's address belongs to FLibrary, so the library must stay loaded as long as the
  // state can start a fit.
  FState = std::make_unique<TTimetrendState>(proc, std::move(aSource));
  // The callback holds a pointer to this page, so the state must not send messages once the page
  // is gone.
  FState->SetSendMessage([this](int aMessage) { SendToMainWindow(aMessage, this); });
  FState->SetBeep([] { QApplication::beep(); });
  BuildControls();
  ShowState();
}

// This runs before the members and the child widgets are destroyed, so the state hears of the end
// while everything its callback could reach still exists.
TTimetrendFrame::~TTimetrendFrame() { FState->BeginDestroy(); }

// Creates the controls, lays them out and connects them, in that order: the layout and the
// connections use the member pointers set in the first part. The values shown come from ShowState
// afterwards.
void TTimetrendFrame::BuildControls() {
  StartyearComboBox = new QComboBox(this);
  StartyearComboBox->setObjectName("StartyearComboBox");
  EndyearComboBox = new QComboBox(this);
  EndyearComboBox->setObjectName("EndyearComboBox");
  TargetyearComboBox = new QComboBox(this);
  TargetyearComboBox->setObjectName("TargetyearComboBox");
  AdvEdtNumYears = CountEdit(this, "AdvEdtNumYears");
  AdvEdtNumYearsWithYields = CountEdit(this, "AdvEdtNumYearsWithYields");
  AdvEdtExcludedYears = CountEdit(this, "AdvEdtExcludedYears");
  ModelComboBox = new QComboBox(this);
  ModelComboBox->setObjectName("ModelComboBox");
  // An item's position is its meaning: the index goes to ModelComboBoxChange as it is and comes
  // back from ModelIndex. Reordering the items therefore means changing the state as well. The
  // same holds for the transform items below.
  for (const char* item : TTimetrendState::kModelItems) ModelComboBox->addItem(item);
  ModelComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // "up to linear" and "up to quadratic" differ at their ends: the box never gets narrower.
  ModelComboBox->setMinimumWidth(ModelComboBox->sizeHint().width());
  TransformComboBox = new QComboBox(this);
  TransformComboBox->setObjectName("TransformComboBox");
  for (const char* item : TTimetrendState::kTransformItems) TransformComboBox->addItem(item);

  AdvEdtSignificance = new QLineEdit(this);
  AdvEdtSignificance->setObjectName("AdvEdtSignificance");
  AdvEdtSignificance->setAlignment(Qt::AlignRight);
  AdvEdtSignificance->setMaximumWidth(70);
  // Accepts 0 to 1 with up to three decimals, with or without the leading zero: 0.05, .05 and
  // 1.000 pass, while 1.5 and 0.0505 do not. An empty text also matches, so the handler can
  // receive one.
  AdvEdtSignificance->setValidator(
      new QRegularExpressionValidator(QRegularExpression(R"(0?(\.\d{0,3})?|1(\.0{0,3})?)"), AdvEdtSignificance));
  SpinSignificanceUp = SpinButton(this, "SpinButtonSignificanceUp", Qt::UpArrow);
  SpinSignificanceDown = SpinButton(this, "SpinButtonSignificanceDown", Qt::DownArrow);
  AdvEdtYearOffset = new QLineEdit(this);
  AdvEdtYearOffset->setObjectName("AdvEdtYearOffset");
  AdvEdtYearOffset->setAlignment(Qt::AlignRight);
  AdvEdtYearOffset->setMaximumWidth(70);
  AdvEdtYearOffset->setMaxLength(5);
  // Digits only, so no sign or decimal point can be typed; an empty text matches here too.
  AdvEdtYearOffset->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(\d{0,5})"), AdvEdtYearOffset));
  SpinOffsetUp = SpinButton(this, "SpinButtonOffsetUp", Qt::UpArrow);
  SpinOffsetDown = SpinButton(this, "SpinButtonOffsetDown", Qt::DownArrow);

  BtnReapply = new QPushButton(tr("&Re-apply"), this);
  BtnReapply->setObjectName("BtnReapply");
  BitBtnViewData = new QPushButton(tr("View data / Exclude more years"), this);
  BitBtnViewData->setObjectName("BitBtnViewData");
  BitBtnViewData->hide();
  BitBtnNext = new QPushButton(tr("Next"), this);
  BitBtnNext->setObjectName("BitBtnNext");
  BitBtnNext->hide();

  RChart = new TChart(this);
  RChart->setObjectName("RChart");
  RChart->SetCaption("Time trend");
  RChart->SetAxisCaptions("Year", "Yield");
  RChart->EnableSaveToFile("TimetrendFrame", "timetrend.bmp");
  RChart->setMinimumSize(220, 300);

  FGridModel = new TGridModel(this);
  // Row 0 is kept for the headers, so window 1 stands in row 1 and a grid row is also the number
  // of its window.
  FGridModel->SetFixed(0, 1);
  TimetrendAdvGrid = new TGridView(this);
  TimetrendAdvGrid->setObjectName("TimetrendAdvGrid");
  TimetrendAdvGrid->SetGridModel(FGridModel);
  LblTestTrend = new QLabel(this);
  LblTestTrend->setObjectName("LblTestTrend");

  // The long captions wrap so that the chart keeps its room beside the form.
  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignRight);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  // Adds one field with a caption of limited width. A caption 90 pixels wide gets 90 as its
  // minimum and stays on one line; one of 300 pixels is held at 160 and wraps. The buddy sends the
  // caption's shortcut key to the field.
  const auto addRow = [&](const QString& aCaption, QWidget* aField) {
    auto* label = new QLabel(aCaption, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(aCaption), kCaptionWidth));
    label->setMaximumWidth(kCaptionWidth);
    label->setBuddy(aField);
    form->addRow(label, aField);
  };
  addRow(tr("&First campaign year:"), StartyearComboBox);
  addRow(tr("&Last campaign year:"), EndyearComboBox);
  addRow(tr("&Target year:"), TargetyearComboBox);
  addRow(tr("Timespan covered by all records in years:"), AdvEdtNumYears);
  addRow(tr("Number of campaign years with crop yields:"), AdvEdtNumYearsWithYields);
  addRow(tr("Number of excluded / missing campaign years:"), AdvEdtExcludedYears);
  {
    // The model's items are longer than the other fields: the box takes the whole width of the
    // form under its caption, so that the chart keeps its room beside it.
    auto* label = new QLabel(tr("&Model for time trend:"), this);
    label->setBuddy(ModelComboBox);
    form->addRow(label);
    form->addRow(ModelComboBox);
  }
  addRow(tr("Transformation for &year:"), TransformComboBox);
  // This label and the offset's are members, unlike the other captions, because ShowState hides or
  // disables them together with their fields.
  LblSignificance = new QLabel(tr("&Significance:"), this);
  LblSignificance->setBuddy(AdvEdtSignificance);
  form->addRow(LblSignificance, WithSpin(this, AdvEdtSignificance, SpinSignificanceUp, SpinSignificanceDown));
  LblYearOffset = new QLabel(tr("&Offset for year:"), this);
  LblYearOffset->setBuddy(AdvEdtYearOffset);
  form->addRow(LblYearOffset, WithSpin(this, AdvEdtYearOffset, SpinOffsetUp, SpinOffsetDown));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnReapply);
  buttons->addWidget(BitBtnViewData);
  buttons->addWidget(BitBtnNext);
  buttons->addStretch();
  form->addRow(buttons);

  auto* left = new QVBoxLayout;
  left->addLayout(form);
  left->addWidget(TimetrendAdvGrid, 1);
  left->addWidget(LblTestTrend);
  auto* page = new QHBoxLayout(this);
  page->addLayout(left);
  // Only the chart has a stretch factor across the page, so a wider window gives its extra room to
  // the chart.
  page->addWidget(RChart, 1);

  // The analyst's changes; changes made from code run no handler.
  ConnectGuarded(StartyearComboBox, &QComboBox::activated, this,
                 [this](int aIndex) { Handle([&] { FState->StartyearComboBoxChange(aIndex); }); });
  ConnectGuarded(EndyearComboBox, &QComboBox::activated, this,
                 [this](int aIndex) { Handle([&] { FState->EndyearComboBoxChange(aIndex); }); });
  ConnectGuarded(TargetyearComboBox, &QComboBox::activated, this,
                 [this](int aIndex) { Handle([&] { FState->TargetyearComboBoxChange(aIndex); }); });
  ConnectGuarded(ModelComboBox, &QComboBox::activated, this,
                 [this](int aIndex) { Handle([&] { FState->ModelComboBoxChange(aIndex); }); });
  ConnectGuarded(TransformComboBox, &QComboBox::activated, this,
                 [this](int aIndex) { Handle([&] { FState->TransformComboBoxChange(aIndex); }); });
  ConnectGuarded(BtnReapply, &QPushButton::clicked, this, [this] { Handle([&] { FState->BtnReapplyClick(); }); });
  // Not wrapped in Handle, since the wait cursor would then stay on while the analyst works in the
  // dialog. The method calls Handle itself once the dialog has closed.
  ConnectGuarded(BitBtnViewData, &QPushButton::clicked, this, [this] { BitBtnViewDataClick(); });
  // A typed significance or offset counts once the analyst has finished typing it (Enter or
  // leaving the field), so that no fit runs on the half-typed number.
  ConnectGuarded(AdvEdtSignificance, &QLineEdit::editingFinished, this, [this] {
    const std::string text = AdvEdtSignificance->text().toStdString();
    // Enter ends the editing even when the number was not changed. The comparison with the state's
    // text keeps such an event from starting another fit.
    if (text != FState->SignificanceText()) Handle([&] { FState->AdvEdtSignificanceChange(text); });
  });
  ConnectGuarded(AdvEdtYearOffset, &QLineEdit::editingFinished, this, [this] {
    const std::string text = AdvEdtYearOffset->text().toStdString();
    if (text != FState->YearOffsetText()) Handle([&] { FState->AdvEdtYearOffsetChange(text); });
  });
  ConnectGuarded(SpinSignificanceUp, &QToolButton::clicked, this,
                 [this] { Handle([&] { FState->SpinButtonSignificanceUpClick(); }); });
  ConnectGuarded(SpinSignificanceDown, &QToolButton::clicked, this,
                 [this] { Handle([&] { FState->SpinButtonSignificanceDownClick(); }); });
  ConnectGuarded(SpinOffsetUp, &QToolButton::clicked, this, [this] { Handle([&] { FState->SpinButtonOffsetUpClick(); }); });
  ConnectGuarded(SpinOffsetDown, &QToolButton::clicked, this,
                 [this] { Handle([&] { FState->SpinButtonOffsetDownClick(); }); });
  // The column tells the trend, 1 for linear and 3 for quadratic, and the row tells the window, as
  // ShowWindowTable laid them out.
  ConnectGuarded(FGridModel, &TGridModel::RadioClicked, this, [this](int aCol, int aRow) {
    Handle([&] { FState->TimetrendAdvGridRadioMouseUp(aCol, aRow); });
  });
}

// Runs one change of the state and redraws the page, whether the change succeeds or fails. After a
// failure the controls would otherwise keep the analyst's input even where the state did not take
// it. The exception goes on to the caller, which decides how to report it.
template <class F>
void TTimetrendFrame::Handle(F&& aBody) {
  try {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    aBody();
  } catch (...) {
    // Override cursors are stacked, so each one set needs exactly one restore on either way out.
    // It is restored before the exception leaves, so that a message box does not appear under the
    // wait cursor.
    QApplication::restoreOverrideCursor();
    ShowState();
    throw;
  }
  QApplication::restoreOverrideCursor();
  ShowState();
}

// Copies the whole state into the controls without changing the state. It may run at any time
// after BuildControls, and it starts no handler: the boxes are connected to activated and the
// edits to editingFinished, which changes from code do not emit.
void TTimetrendFrame::ShowState() {
  const TTimetrendState& s = *FState;
  FillYearBox(StartyearComboBox, s.StartYearBox());
  FillYearBox(EndyearComboBox, s.EndYearBox());
  FillYearBox(TargetyearComboBox, s.TargetYearBox());
  AdvEdtNumYears->setText(QString::number(s.NumYears()));
  AdvEdtNumYearsWithYields->setText(QString::number(s.NumYearsWithYields()));
  AdvEdtExcludedYears->setText(QString::number(s.NumExcludedYears()));
  {
    const QSignalBlocker model(ModelComboBox), transform(TransformComboBox);
    ModelComboBox->setCurrentIndex(s.ModelIndex());
    TransformComboBox->setCurrentIndex(s.TransformIndex());
  }
  // The text is set only when it differs, because setText moves the cursor to the end and drops
  // the selection.
  if (AdvEdtSignificance->text().toStdString() != s.SignificanceText())
    AdvEdtSignificance->setText(QString::fromStdString(s.SignificanceText()));
  if (AdvEdtYearOffset->text().toStdString() != s.YearOffsetText())
    AdvEdtYearOffset->setText(QString::fromStdString(s.YearOffsetText()));
  for (QWidget* w : std::initializer_list<QWidget*>{LblSignificance, AdvEdtSignificance, SpinSignificanceUp,
                                                    SpinSignificanceDown}) {
    // The significance controls can disappear entirely, while the offset controls below stay
    // visible and are only disabled.
    w->setVisible(s.SignificanceVisible());
    w->setEnabled(s.SignificanceEnabled());
  }
  for (QWidget* w :
       std::initializer_list<QWidget*>{LblYearOffset, AdvEdtYearOffset, SpinOffsetUp, SpinOffsetDown})
    w->setEnabled(s.OffsetEnabled());
  LblTestTrend->setText(QString::fromStdString(s.TestTrendText()));
  ShowWindowTable();
  ShowChart();
}

// Fills the table with one row per window and marks the selected trend. The cells are rebuilt only
// when the windows changed since the last call, as ShowState runs after every small change; the
// mark is renewed each time.
void TTimetrendFrame::ShowWindowTable() {
  const TTimetrendState& s = *FState;
  const auto& rows = s.WindowRows();
  // The sizes must be compared first: std::equal gets no end for FShownRows and would read past it
  // if that list were shorter.
  const bool sameRows = rows.size() == FShownRows.size() &&
                        std::equal(rows.begin(), rows.end(), FShownRows.begin(), [](const auto& a, const auto& b) {
                          return a.FirstYear == b.FirstYear && a.LastYear == b.LastYear && a.PLinear == b.PLinear &&
                                 a.PQuadratic == b.PQuadratic;
                        });
  // The second condition matters on the first call without windows. Both lists are empty and count
  // as the same, yet the grid still needs its header row.
  if (!sameRows || FGridModel->RowCount() == 0) {
    FShownRows = rows;
    FGridModel->SetSize(5, static_cast<int>(rows.size()) + 1);
    FGridModel->ClearCells();
    const char* headers[5] = {"years", " ", "pval linear", " ", "pval quadr."};
    for (int c = 0; c < 5; ++c) FGridModel->SetText(c, 0, headers[c]);
    for (int r = 1; r <= static_cast<int>(rows.size()); ++r) {
      const TTimetrendWindow& w = rows[r - 1];
      FGridModel->SetText(0, r, QString::fromStdString(w.YearsText()));
      // Each radio button stands in the column before its p-value: column 1 belongs to the linear
      // value in column 2, column 3 to the quadratic one in column 4.
      FGridModel->AddRadioButton(1, r);
      FGridModel->SetAlignment(1, r, Qt::AlignCenter);
      FGridModel->SetText(2, r, QString::fromStdString(TTimetrendWindow::PValueText(w.PLinear)));
      FGridModel->SetAlignment(2, r, Qt::AlignRight | Qt::AlignVCenter);
      FGridModel->AddRadioButton(3, r);
      FGridModel->SetAlignment(3, r, Qt::AlignCenter);
      FGridModel->SetText(4, r, QString::fromStdString(TTimetrendWindow::PValueText(w.PQuadratic)));
      FGridModel->SetAlignment(4, r, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Headers wrap so that the p-values keep narrow columns; the page gives the grid its width.
    TimetrendAdvGrid->FitColumnsToCells(0, 24);
    // The width of the vertical scroll bar is added so that its appearance does not cover the last
    // column.
    TimetrendAdvGrid->setMinimumWidth(TimetrendAdvGrid->FullSize().width() +
                                      TimetrendAdvGrid->verticalScrollBar()->sizeHint().width());
  }
  // The selection can change while the windows stay the same, so the old mark is cleared outside
  // the rebuild.
  FGridModel->ClearRadioButtons();
  const TTimetrendSelection& selected = s.Selection();
  // Row 0 is the header and cannot be selected, and a row beyond the table is ignored. With three
  // windows the grid has four rows, so rows 1 to 3 are accepted.
  if (selected.Row >= 1 && selected.Row < FGridModel->RowCount()) FGridModel->SetChecked(selected.Column, selected.Row, true);
}

// The data view for the current settings' region and crop; the years excluded there come back to
// the page. The library's "|"-separated messages are told one by one; any other error resets the
// page before it goes on to the analyst.
void TTimetrendFrame::BitBtnViewDataClick() {
  const TSettings& s = TSettingsManager::Instance().Settings();
  // Without a region there is nothing to show, and the click ends silently.
  if (s.GetNUTS_CODE() == 0) return;
  try {
    // An existing data view is borrowed and left alone afterwards. Only a form created here is
    // owned, and it is destroyed when the method returns, so its results must be read before that.
    std::unique_ptr<TFormDataview> owned;
    TFormDataview* form = FormDataview();
    if (!form) {
      owned = std::make_unique<TFormDataview>(window());
      form = owned.get();
    }
    form->SetNutsCode(s.GetNUTS_CODE());
    form->SetStatCropNo(s.GetSTAT_CROP_NO());
    // Counted before the dialog opens, so that the analyst gets a message instead of an empty
    // view.
    if (FState->GetNumIncludedYears(form->NutsCode(), form->StatCropNo()) < 1) {
      GetUserMessage().setText("No crop statistics available for this area", umtInfo);
      return;
    }
    form->SetStartYear(StartYear());
    form->SetEndYear(EndYear());
    form->SetTargetYear(TargetYear());
    form->SetDecade(s.GetDECADE());
    form->SetExcludedYears(FState->GetExcludedYears());
    // Closing the dialog in any other way leaves the page and its excluded years as they were.
    if (form->ShowModal() != QDialog::Accepted) return;
    // The codes are read back from the form, so the years go to the state together with the region
    // and crop they were chosen for.
    Handle([&] { FState->DataViewAccepted(form->ExcludedYears(), form->NutsCode(), form->StatCropNo()); });
  } catch (const std::exception& e) {
    const std::string text = e.what();
    // The bar tells the two kinds of error apart: the fit ends each window's error with one. Those
    // are shown here and not passed on, and Handle has already redrawn the page by then.
    if (text.find('|') == std::string::npos) {
      Reset();
      throw;
    }
    for (const std::string& part : TTimetrendState::ProcessMessages(text)) GetUserMessage().setText(part, umtInfo);
  }
}

// Draws the chart anew from the state's chart data: first the axes, then the points, then the
// trend lines. Nothing of the previous drawing is reused, so a line the state no longer has
// disappears.
void TTimetrendFrame::ShowChart() {
  const TTimetrendChart& c = FState->Chart();
  RChart->ClearChart();
  RChart->SetCaption("Time trend");
  RChart->SetXLogarithmic(c.Logarithmic);
  // Without a real span, as in a chart that has no data, the ranges and ticks are not set.
  if (c.XUpper > c.XLower) {
    // A logarithmic axis cannot reach 0 or below.
    const double lower = c.Logarithmic && c.XLower <= 0 ? 0.5 : c.XLower;
    RChart->SetXRange(lower, c.XUpper);
    RChart->SetYRange(c.YLower, c.YUpper);
    RChart->SetYGridStep(c.YGridStep);
    QMap<double, QString> ticks;
    if (!c.TickText.empty()) {
      // Empty parts are dropped, so a closing bar adds no label: "1990|1995|" gives two. Labels
      // and tick values are paired by position, so the text must not have an empty label between
      // two others.
      const QStringList labels = QString::fromStdString(c.TickText).split('|', Qt::SkipEmptyParts);
      const std::vector<int> values = TGraphHelper::GetTickValues(c.TickStart, c.TickEnd);
      // The loop ends with the shorter list. On a logarithmic axis a tick at 0 or below has no
      // place and is left out, but its label is used up with it, so the later labels keep their
      // own values.
      for (int i = 0; i < labels.size() && i < static_cast<int>(values.size()); ++i)
        if (!c.Logarithmic || values[i] > 0) ticks.insert(values[i], labels[i]);
    }
    RChart->SetXTickTexts(ticks);
  }
  // Excluded years stay visible in red, so the analyst can see what the fit leaves out; the others
  // are blue.
  for (const TTimetrendChartPoint& p : c.Points) RChart->AddPoint(p.X, p.Y, 6, p.Excluded ? Qt::red : Qt::blue);
  // The linear trend is drawn from its two end points and needs exactly two. The quadratic one is
  // a curve and is drawn through all the points the state supplies.
  if (c.LinearLine.size() == 2)
    RChart->AddSegment(c.LinearLine[0].X, c.LinearLine[0].Y, c.LinearLine[1].X, c.LinearLine[1].Y, Qt::darkGreen);
  if (!c.QuadraticLine.empty()) {
    QVector<double> x, y;
    for (const TTimetrendChartPoint& p : c.QuadraticLine) {
      x.push_back(p.X);
      y.push_back(p.Y);
    }
    RChart->AddLine(x, y, QColor(0, 0, 128));
  }
  // Drawn once at the end, after all parts have been added.
  RChart->replot();
}

// --- ITimetrendPage --------------------------------------------------------------------------

void TTimetrendFrame::Activate() { Handle([&] { FState->Activate(); }); }
// Goes straight to the state, without a wait cursor or a redraw.
void TTimetrendFrame::CommitResult() { FState->CommitResult(); }
void TTimetrendFrame::Reset() { Handle([&] { FState->Reset(); }); }
void TTimetrendFrame::Adapt(int aNutsCode, int aStatCropNo) { Handle([&] { FState->Adapt(aNutsCode, aStatCropNo); }); }
void TTimetrendFrame::AdaptComboBoxes(int aNutsCode, int aStatCropNo) {
  Handle([&] { FState->AdaptComboBoxes(aNutsCode, aStatCropNo); });
}
void TTimetrendFrame::ResetOptions() { Handle([&] { FState->ResetOptions(); }); }
void TTimetrendFrame::AdaptTimetrendInfo(int aNutsCode, int aStatCropNo) {
  Handle([&] { FState->AdaptTimetrendInfo(aNutsCode, aStatCropNo); });
}
void TTimetrendFrame::CalculateNumExcludedYears() { Handle([&] { FState->ShowNumExcludedYears(); }); }
// Each of the three year setters redraws the page by itself, so setting all three redraws it three
// times.
void TTimetrendFrame::SetStartYear(int aYear) { Handle([&] { FState->SetStartYear(aYear); }); }
void TTimetrendFrame::SetEndYear(int aYear) { Handle([&] { FState->SetEndYear(aYear); }); }
void TTimetrendFrame::SetTargetYear(int aYear) { Handle([&] { FState->SetTargetYear(aYear); }); }
// Unlike the year setters this does not redraw; the controls show the effect at the next
// ShowState.
void TTimetrendFrame::SetExcludedYears(const std::string& aYears) { FState->SetExcludedYears(aYears); }
std::string TTimetrendFrame::TransformType() const {
  return TGeneralModelHelper::TransformTypeToStr(FState->GetTransformType());
}
// A question to the state that leaves the controls alone, so BitBtnViewDataClick can ask it before
// opening the dialog.
int TTimetrendFrame::GetNumIncludedYears(int aNutsCode, int aStatCropNo) {
  return FState->GetNumIncludedYears(aNutsCode, aStatCropNo);
}
void TTimetrendFrame::ApplyTrendOptions(const TSettings& aSettings) {
  Handle([&] { FState->ApplyTrendOptions(aSettings); });
}
std::vector<std::string> TTimetrendFrame::ProcessMessages(const std::string& aText) {
  return TTimetrendState::ProcessMessages(aText);
}
