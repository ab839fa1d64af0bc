// The regression frame on a copy of the demo database, offscreen: a settings row applied to the
// pages, changed on each page, saved to a settings file and read back; the synchronise dialog's
// three answers; a walk through indicators, options and output to a saved model, leaving a
// picture of each page (regression-frame-*.png) in test-artifacts/ of the build folder; and the
// print of what the output and model-details sub-pages show (regression-output.pdf there).

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>

#include "AnalysisTestSupport.h"
#include "ExpectError.h"
#include "FakeDialogs.h"
#include "PdfTestSupport.h"
#include "UiTestApplication.h"
#include "analysis/UFormSynchronise.h"
#include "analysis/UFrameSaveSource.h"
#include "analysis/UIndicatorSelection.h"
#include "analysis/UIndicatorsFrameRegr.h"
#include "analysis/UModelDetailsFrameRegr.h"
#include "analysis/UModelSave.h"
#include "analysis/UOptionsFrameRegr.h"
#include "analysis/UOutputFrameRegr.h"
#include "analysis/URegressionFrame.h"
#include "framework/UArrayManager.h"
#include "framework/UPersistentObject.h"
#include "framework/USettings.h"
#include "framework/USettingsBroker.h"
#include "framework/USettingsManager.h"

namespace fs = std::filesystem;

namespace {

using analysistest::Query;
using analysistest::TMessages;

// The folder is made on the first call and left alone on later ones, so a test can ask for it
// without regard to which test ran before.
fs::path Artifacts() {
  const fs::path folder = fs::path(KORVANA_BIN_DIR).parent_path() / "test-artifacts";
  fs::create_directories(folder);
  return folder;
}

// The codes in the order the list shows them, which is the order the settings text of a list
// takes.
std::vector<std::string> Codes(QTreeWidget* aList) {
  std::vector<std::string> codes;
  for (int i = 0; i < aList->topLevelItemCount(); ++i) codes.push_back(TIndicatorsFrame::CodeOf(aList->topLevelItem(i)));
  return codes;
}

// The result is null when the code is not in the list, so a caller tests it before using the row.
// Tests look a row up again after a button has moved it and do not keep the pointer.
QTreeWidgetItem* RowOf(QTreeWidget* aList, const std::string& aCode) {
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    if (TIndicatorsFrame::CodeOf(aList->topLevelItem(i)) == aCode) return aList->topLevelItem(i);
  return nullptr;
}

// The tests start from the same demo data and the same current settings row. The row is
// process-wide, and the frame both reads it and writes to it, which is why it is filled anew for
// each test and freed afterwards.
class RegressionFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::Application();
    // These lines are the INI defaults that the options page takes when no settings row has been
    // applied, such as the best-subset method the walk test expects.
    analysistest::FreshDemo(
        "StatsToDisplay=YYNYYNNN\nModelingMethod=BestSubset\nMaxNumFreeIndicators=3\n"
        "IndicatorsWithWrongSign=Highlight\nTermsWithNoSignificance=Highlight");
    // This is a reference to the shared settings, so the calls below change the row the frame will
    // see.
    TSettings& current = TSettingsManager::Instance().Settings();
    current.SetNUTS_CODE(8);
    current.SetSTAT_CROP_NO(1);
    current.SetDECADE(15);
    current.SetTARGET_YEAR(2020);
    current.SetANALYSIS("R");
    // The properties are set by name from text, as a settings file would give them. The values
    // agree with one another: 1990 to 2019 is 30 years, and without the excluded 2003 there are
    // 29, which is NumInclYears.
    for (const auto& [name, value] : std::map<std::string, std::string>{{"TargetYear", "2020"},
                                                                          {"StartYear", "1990"},
                                                                          {"EndYear", "2019"},
                                                                          {"ExcludedYears", "2003"},
                                                                          {"TrendModelType", "Linear"},
                                                                          {"TransformType", "None"},
                                                                          {"YearOffset", "1980"},
                                                                          {"OrderOfTimetrend", "1"},
                                                                          {"NumInclYears", "29"}})
      SetPropValue(current, name, TFieldValue(value));
  }
  void TearDown() override {
    // An answerer left from a test refers to that test's counter and case, which are gone by now.
    TFormSynchronise::SetAnswerer({});
    analysistest::FreeSingletons();
  }

  // The values the main window would pass on. They repeat what SetUp puts in the current settings,
  // and the two have to be changed together, or the pages work with other years than the settings
  // name.
  static TAnalysisPageContext Host() {
    TAnalysisPageContext values;
    values.NutsCode = 8;
    values.StatCropNo = 1;
    values.Decade = 15;
    values.StartYear = 1990;
    values.EndYear = 2019;
    values.TargetYear = 2020;
    values.ExcludedYears = "2003";
    values.YearOffset = 1980;
    values.TransformType = "None";
    values.SelectedTrend = 1;
    return values;
  }

  // A frame as the main window holds it: the host prepares each sub-page the analyst moves to.
  std::unique_ptr<TRegressionFrame> NewFrame() {
    auto frame = std::make_unique<TRegressionFrame>();
    frame->resize(1200, 640);
    // The handler is set before Activate, Reset and the first SubPageChanged, so the first page is
    // prepared like the later ones. The cast holds because the handler is attached only to a
    // TRegressionFrame.
    frame->SetHostHandler([](TFrameWithPageControl& aFrame) {
      static_cast<TRegressionFrame&>(aFrame).HostSubPageChange(Host());
    });
    frame->Activate();
    frame->Reset();
    // Setting the index and reporting the change are two calls; a test that goes back to an
    // earlier page in the analyst's way makes both.
    frame->SetActivePageIndex(0);
    frame->SubPageChanged();
    return frame;
  }

  // The old selection is cleared so that the add or remove button moves this one row. The helper
  // returns nothing because ASSERT_NE needs a void function, and a failed assertion leaves only
  // the helper, not the calling test.
  static void Select(QTreeWidget* aList, const std::string& aCode) {
    aList->clearSelection();
    QTreeWidgetItem* item = RowOf(aList, aCode);
    ASSERT_NE(item, nullptr) << aCode;
    item->setSelected(true);
  }

  // Forced: CWB; free: RAIN, TAVG, RAD, NDVI.
  static void ChooseDemoIndicators(TRegressionFrame& aFrame) {
    Select(aFrame.IndicatorsFrameRegr->ColumnListBoxAvailable, "CWB");
    aFrame.IndicatorsFrameRegr->SpeedButtonAddToForced->click();
    // The free list keeps the order of these clicks, and the walk test compares it in that order.
    for (const char* code : {"RAIN", "TAVG", "RAD", "NDVI"}) {
      Select(aFrame.IndicatorsFrameRegr->ColumnListBoxAvailable, code);
      aFrame.IndicatorsFrameRegr->SpeedButtonAddToFree->click();
    }
  }
};

TEST_F(RegressionFrame, SettingsTravelBetweenPagesAndASettingsFile) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  // A settings row as a settings file holds it.
  TRegressionSettings loaded;
  // The current settings are copied first, so the fields not listed below, such as region 8, crop
  // 1 and dekad 15, hold values. The settings are later found again in the file by those three.
  loaded.Assign(TSettingsManager::Instance().Settings());
  for (const auto& [name, value] : std::map<std::string, std::string>{
           {"FreeIndicators", "RAIN,TAVG,RAD"}, {"ForcedIndicators", "CWB"}, {"ModelingMethod", "BestSubset"},
           {"ModelOrdering", "4"}, {"BestModelSelection", "4"}, {"DisplayFilterSign", "Highlight"},
           {"DisplayFilterSignificance", "Exclude"}, {"TermSignificanceLevel", "0.1"},
           {"StatsToDisplay", "RSQ,RSQ_ADJ,RMSQ_ERR_PRED"}, {"MaxVifMeasure", "6"}, {"MaxNumFreeIndicators", "2"},
           {"MaxNumModelsInSubset", "3"}, {"SignsOfIndicators", "S+-+-0000"}, {"RanksOfIndicators", "#10234567"},
           {"CalibrationMode", "0"}})
    SetPropValue(loaded, name, TFieldValue(value));
  // Applying the row fills both pages at once. The progress then has to stand at the options page
  // or later, because arriving there for the first time would put the page's defaults over the
  // applied values.
  frame->AssignSettings(loaded);
  EXPECT_GE(frame->PageReachedByUser(), 1) << "the applied options are not overwritten by the options step";
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetFreeIndicators(), "RAIN,TAVG,RAD");
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetForcedIndicators(), "CWB");
  EXPECT_EQ(frame->OptionsFrameRegr->GetMethod(), rmBestSubset);
  EXPECT_EQ(frame->OptionsFrameRegr->GetBestModelSelection(), 4);
  EXPECT_EQ(frame->OptionsFrameRegr->cbLimitBySignificance->currentText(), "Exclude");
  EXPECT_EQ(frame->OptionsFrameRegr->MaxNumFreeIndicators(), 2);

  // Changed on each page: NDVI joins the free list, the criterion and one sign change.
  Select(frame->IndicatorsFrameRegr->ColumnListBoxAvailable, "NDVI");
  frame->IndicatorsFrameRegr->SpeedButtonAddToFree->click();
  EXPECT_EQ(frame->PageReachedByUser(), 0);
  frame->OptionsFrameRegr->SetBestModelSelection(8);
  // The row is looked up by code because the ranks order the grid. In "#10234567" indicator 1,
  // RAIN, has rank 1 and indicator 2, TAVG, has rank 0, so RAIN stands in the second row.
  int rainRow = -1;
  for (std::size_t r = 0; r < frame->OptionsFrameRegr->Model().Rows().size(); ++r)
    if (frame->OptionsFrameRegr->Model().Rows()[r].Code == "RAIN") rainRow = static_cast<int>(r);
  ASSERT_EQ(rainRow, 1) << "the ranks put TAVG first";
  // The signal is sent directly, so the test does not depend on where the cell is drawn. Column 2
  // is the negative choice: the sign text started with "S+" and has to start with "S-" afterwards.
  emit frame->OptionsFrameRegr->AdvStringGridCoeffDetails->cellClicked(rainRow, 2);  // RAIN: negative
  EXPECT_EQ(frame->PageReachedByUser(), 1);

  TRegressionSettings changed;
  changed.Assign(TSettingsManager::Instance().Settings());
  // RetrieveSettings gathers what both pages hold now. The statistics and the VIF limit were not
  // touched since AssignSettings and must come out as they went in.
  frame->RetrieveSettings(changed);
  EXPECT_EQ(changed.GetFreeIndicators(), "RAIN,TAVG,RAD,NDVI");
  EXPECT_EQ(changed.GetModelOrdering(), "8");
  EXPECT_EQ(changed.GetSignsOfIndicators().substr(0, 2), "S-");
  EXPECT_EQ(changed.GetStatsToDisplay(), "RSQ,RSQ_ADJ,RMSQ_ERR_PRED");
  EXPECT_EQ(changed.GetMaxVifMeasure(), "6");

  // Saved to a settings file and read back into a fresh frame: the same settings again.
  const fs::path file = analysistest::Root() / "travel.csv";
  std::error_code ec;
  // A file from an earlier run would add its rows to the saved one. LoadSettings has to succeed
  // with no file there, since the next step creates it.
  fs::remove(file, ec);
  {
    // The writing broker lives in its own block, so it is gone before the reading one opens the
    // file.
    TSettingsBroker store;
    ASSERT_TRUE(store.LoadSettings(file.string()));
    store.AddToMemTable(&changed);
    store.Save();
  }
  TSettingsBroker reader;
  ASSERT_TRUE(reader.LoadSettings(file.string()));
  // The last three numbers are the region, the crop and the dekad that SetUp gave the settings,
  // and the saved row carries the same ones.
  std::unique_ptr<TSettings> back = reader.RetrieveFromFile(0, 8, 1, 15);
  ASSERT_TRUE(back);
  // A new frame is used so that a value which was not saved cannot survive in the first frame's
  // pages and hide the loss.
  auto again = NewFrame();
  again->AssignSettings(*back);
  TRegressionSettings reread;
  reread.Assign(TSettingsManager::Instance().Settings());
  again->RetrieveSettings(reread);
  // The fields are compared as text, so one loop serves for fields of different types, and the
  // name in the message tells which one was lost.
  for (const char* name : {"FreeIndicators", "ForcedIndicators", "ModelingMethod", "ModelOrdering",
                           "BestModelSelection", "DisplayFilterSign", "DisplayFilterSignificance",
                           "TermSignificanceLevel", "StatsToDisplay", "MaxVifMeasure", "MaxNumFreeIndicators",
                           "MaxNumModelsInSubset", "SignsOfIndicators", "RanksOfIndicators", "CalibrationMode"})
    EXPECT_EQ(FieldValueToStr(GetPropValue(reread, name)), FieldValueToStr(GetPropValue(changed, name))) << name;
}

// "<" of the free list puts the row back by the insertion rule (on the name) and leaves the
// available list as it is; "<" of the forced list sorts it again on its Missing column.
TEST_F(RegressionFrame, RowsTakenBackFromFreeAndForcedLists) {
  auto frame = NewFrame();
  TIndicatorsFrameRegr* page = frame->IndicatorsFrameRegr;
  QTreeWidget* available = page->ColumnListBoxAvailable;
  ASSERT_GT(available->topLevelItemCount(), 2);
  // The row with the smallest name is taken on purpose. By name it belongs near the top, by its
  // Missing value it will belong at the end, so the two rules give different places.
  QTreeWidgetItem* first = available->topLevelItem(0);
  for (int i = 1; i < available->topLevelItemCount(); ++i)
    if (available->topLevelItem(i)->text(0) < first->text(0)) first = available->topLevelItem(i);
  const std::string code = TIndicatorsFrame::CodeOf(first);
  // The two lists differ only in the last field: whether the available list is sorted again when
  // the row comes back.
  struct TCase {
    const char* why;
    QTreeWidget* list;
    QPushButton* add;
    QPushButton* remove;
    bool sorted;
  } cases[] = {
      {"free", page->ColumnListBoxFree, page->SpeedButtonAddToFree, page->SpeedButtonRemFromFree, false},
      {"forced", page->ColumnListBoxForced, page->SpeedButtonAddToForced, page->SpeedButtonRemFromForced, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    Select(available, code);
    c.add->click();
    ASSERT_NE(RowOf(c.list, code), nullptr);
    // The value is changed while the row is in the other list, so the available list is not
    // disturbed before the button is clicked. The space after the digit is how the column writes
    // its numbers.
    RowOf(c.list, code)->setText(1, "9 ");  // more missing years than any available row
    // The names are read while the row is away, because the insertion place is worked out for the
    // list without it.
    std::vector<std::string> names;
    for (int i = 0; i < available->topLevelItemCount(); ++i)
      names.push_back(available->topLevelItem(i)->text(0).toStdString());
    const int byName = TIndicatorSelection::InsertionIndex(names, RowOf(c.list, code)->text(0).toStdString());
    // If the place by name were the end of the list, both rules would give the same result and the
    // test would show nothing.
    ASSERT_LT(byName, available->topLevelItemCount());
    Select(c.list, code);
    c.remove->click();
    const int at = available->indexOfTopLevelItem(RowOf(available, code));
    // The list is one row longer by now, so the end is the count less one. The free list's row has
    // to be at the place worked out beforehand.
    EXPECT_EQ(at, c.sorted ? available->topLevelItemCount() - 1 : byName);
    // The available list is shared by both cases. The row gets a low value again and the list is
    // sorted, so the forced case does not start from the order the free case left.
    RowOf(available, code)->setText(1, "0 ");
    TIndicatorsFrame::SortList(available);
  }
}

// Settings of the normal mode applied while the page is in calibration mode: the statistics and
// the criterion that only the normal mode offers are chosen as the settings hold them.
TEST_F(RegressionFrame, SettingsOfTheOtherModeKeepTheirStatisticsAndCriterion) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  // The order matters: the page is switched to calibration mode and the options step is taken, so
  // the options page has already lost the prediction statistics and criteria when the normal-mode
  // row arrives.
  frame->IndicatorsFrameRegr->ChkCalibrationMode->click();
  ASSERT_TRUE(frame->IndicatorsFrameRegr->CalibrationMode());
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  TRegressionSettings loaded;
  loaded.Assign(TSettingsManager::Instance().Settings());
  for (const auto& [name, value] : std::map<std::string, std::string>{
           {"FreeIndicators", "RAIN,TAVG,RAD"}, {"ModelingMethod", "BestSubset"}, {"ModelOrdering", "11"},
           {"BestModelSelection", "11"}, {"StatsToDisplay", "RSQ,RES_STD_DEV,RMSQ_ERR_PRED,PRED,STD_ERR_PRED_NEW"},
           {"CalibrationMode", "0"}})
    SetPropValue(loaded, name, TFieldValue(value));
  // The row carries CalibrationMode 0, so the mode has to change before the criterion and the
  // statistics are chosen. Criterion 11 and the prediction statistics are not in the lists until
  // then and could not be selected.
  frame->AssignSettings(loaded);
  EXPECT_FALSE(frame->IndicatorsFrameRegr->ChkCalibrationMode->isChecked());
  EXPECT_EQ(frame->OptionsFrameRegr->BestModelComboBox->currentText(), "Standard error of prediction");
  // selectedItems() promises no order, so the labels are sorted before they are compared. The text
  // below is therefore alphabetical, not in list order.
  QStringList shown;
  for (QListWidgetItem* item : frame->OptionsFrameRegr->ListBoxDisplaySummaryStats->selectedItems())
    shown << item->text();
  shown.sort();
  EXPECT_EQ(shown.join(", ").toStdString(),
            "Prediction for target year, R-squared, Residual standard deviation, Root mean squared error for "
            "prediction, Standard error of prediction");
  TRegressionSettings retrieved;
  retrieved.Assign(TSettingsManager::Instance().Settings());
  frame->RetrieveSettings(retrieved);
  // The prediction statistics come before the residual standard deviation because they return at
  // positions 3 to 5 of the list when calibration mode ends. The loaded text had them at its end.
  EXPECT_EQ(retrieved.GetStatsToDisplay(), "RSQ,PRED,STD_ERR_PRED_NEW,RES_STD_DEV,RMSQ_ERR_PRED") << "in list order";
  EXPECT_EQ(retrieved.GetBestModelSelection(), "11");
}

TEST_F(RegressionFrame, SynchroniseDialogBothWays) {
  // The two years are deleted before a frame is built, so RAIN has two gaps between 1990 and 2019
  // and its Missing column reads "2 ".
  analysistest::Execute(
      "DELETE FROM INDICATOR_DATA WHERE REG_MAP_ID = 8 AND DECADE = 15 AND INDICATOR_CODE = 'RAIN' AND IND_YEAR IN "
      "(1995, 1996)");
  TMessages messages;
  TFakeDialogs dialogs;
  // Cancel and No both leave the row and the years as they were. Yes adds the gap years to the
  // excluded ones, sorted, and moves the row. It comes last because it also writes to the current
  // settings that the cases share.
  struct TCase {
    TFormSynchronise::TAnswer answer;
    std::string excluded;
    bool moved;
  } cases[] = {
      {TFormSynchronise::saCancel, "2003", false},
      {TFormSynchronise::saNo, "2003", false},
      {TFormSynchronise::saYes, "1995,1996,2003", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.answer);
    // The new frame takes 2003 from the host values again, so the excluded years on the page do
    // not carry over from the case before.
    auto frame = NewFrame();
    ASSERT_NE(RowOf(frame->IndicatorsFrameRegr->ColumnListBoxAvailable, "RAIN"), nullptr);
    EXPECT_EQ(RowOf(frame->IndicatorsFrameRegr->ColumnListBoxAvailable, "RAIN")->text(1), "2 ");
    int asked = 0;
    // The answerer takes the dialog's place and counts, so that one click can be seen to ask
    // exactly once.
    TFormSynchronise::SetAnswerer([&] {
      ++asked;
      return c.answer;
    });
    Select(frame->IndicatorsFrameRegr->ColumnListBoxAvailable, "RAIN");
    frame->IndicatorsFrameRegr->SpeedButtonAddToFree->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(frame->IndicatorsFrameRegr->GetExcludedYears(), c.excluded);
    EXPECT_EQ(frame->IndicatorsFrameRegr->GetFreeIndicators(), c.moved ? "RAIN" : "");
    EXPECT_EQ(frame->GetActivePageIndex(), 0) << "never a sub-page before the first";
    if (c.moved) {
      // The page and the current settings must hold the same excluded years, or a later page would
      // count other years than the indicator page shows.
      EXPECT_EQ(TSettingsManager::Instance().Settings().GetExcludedYears(), "1995,1996,2003");
      EXPECT_EQ(frame->PageReachedByUser(), 0);
    }
  }
  // An indicator whose gaps are excluded already asks nothing.
  auto frame = NewFrame();
  // All the gap years of RAIN are excluded beforehand. The answerer would say yes, so only the
  // count of 0 shows that the dialog was left out. The forced list goes through the same test as
  // the free one.
  frame->IndicatorsFrameRegr->SetExcludedYears("1995,1996,2003");
  int asked = 0;
  TFormSynchronise::SetAnswerer([&] {
    ++asked;
    return TFormSynchronise::saYes;
  });
  Select(frame->IndicatorsFrameRegr->ColumnListBoxAvailable, "RAIN");
  frame->IndicatorsFrameRegr->SpeedButtonAddToForced->click();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(frame->IndicatorsFrameRegr->GetForcedIndicators(), "RAIN");
}

TEST_F(RegressionFrame, WalkFromIndicatorsToASavedModel) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  // The frame has to be shown, even offscreen, because the pictures and the mouse click further
  // down need widgets that have been laid out.
  frame->show();
  ChooseDemoIndicators(*frame);
  EXPECT_EQ(Codes(frame->IndicatorsFrameRegr->ColumnListBoxForced), (std::vector<std::string>{"CWB"}));
  EXPECT_EQ(Codes(frame->IndicatorsFrameRegr->ColumnListBoxFree),
            (std::vector<std::string>{"RAIN", "TAVG", "RAD", "NDVI"}));
  // Pending layout and paint events are handled first, so the picture shows the lists as they are
  // after the clicks.
  QApplication::processEvents();
  ASSERT_TRUE(frame->grab().save(QString::fromStdString((Artifacts() / "regression-frame-indicators.png").string())));

  frame->IndicatorsFrameRegr->BitBtnNext->click();
  ASSERT_EQ(frame->GetActivePageIndex(), 1);
  EXPECT_EQ(frame->PageReachedByUser(), 1);
  EXPECT_EQ(frame->OptionsFrameRegr->GetMethod(), rmBestSubset) << "the INI's method";
  // One row for each chosen indicator, one forced and four free; the grid's header is not counted
  // in rowCount.
  EXPECT_EQ(frame->OptionsFrameRegr->AdvStringGridCoeffDetails->rowCount(), 5);
  frame->OptionsFrameRegr->SetBestModelSelection(4);
  QApplication::processEvents();
  ASSERT_TRUE(frame->grab().save(QString::fromStdString((Artifacts() / "regression-frame-options.png").string())));

  frame->OptionsFrameRegr->BitBtnNext->click();
  ASSERT_EQ(frame->GetActivePageIndex(), 2);
  EXPECT_EQ(frame->PageReachedByUser(), 2);
  // The reference follows the frame's own output object, so it also shows the selection made by
  // the click further down.
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << (messages.Lines.empty() ? "" : messages.Lines.back().first);
  ASSERT_GE(output.SelectedRow(), 0);
  // The grid has two header rows above the models. Model i is therefore in grid row i + 2, which
  // is the offset used for the click.
  EXPECT_EQ(frame->OutputFrameRegr->GridModel->RowCount(), static_cast<int>(output.Rows().size()) + 2);
  // The header names the forced indicator by its number: 04 is CWB. The line break inside is
  // "\r\n".
  EXPECT_EQ(output.ModelHeader(), "consists of linear trend + 04 (forced)\r\nand free:");
  // Another model chosen by its radio button.
  // The last model, one with free indicators, chosen by its radio button.
  const int other = static_cast<int>(output.Rows().size()) - 1;
  // If the last model were selected already, clicking it would prove nothing.
  ASSERT_NE(other, output.SelectedRow());
  TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
  // The row is scrolled into sight before its rectangle is taken, because the click goes to a
  // position in the viewport. Note the order of arguments: index takes the row first, CellRect the
  // column first.
  grid->scrollTo(grid->model()->index(other + 2, 0));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, other + 2).center());
  EXPECT_TRUE(frame->OutputFrameRegr->GridModel->IsChecked(0, other + 2));
  EXPECT_EQ(output.SelectedRow(), other);
  grid->scrollToTop();
  QApplication::processEvents();
  ASSERT_TRUE(frame->grab().save(QString::fromStdString((Artifacts() / "regression-frame-output.png").string())));

  // Saved with a description.
  TFrameSaveSource source(*frame, 'R', [&] {
    auto settings = std::make_unique<TRegressionSettings>();
    settings->Assign(TSettingsManager::Instance().Settings());
    frame->RetrieveSettings(*settings);
    return settings;
  });
  const TModelSaveResult result = SaveCurrentModel(source, "Walk", [] { return true; });
  ASSERT_TRUE(result.Saved);
  // The run number ties the queries to the model just saved, apart from the runs the demo database
  // may hold already.
  const std::string run = std::to_string(result.RunId);
  EXPECT_EQ(Query("SELECT ANALYSIS FROM RUN WHERE RUN_ID = " + run), (std::vector<std::string>{"R"}));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MODEL_REGR_INDICATIFS WHERE RUN_ID = " + run).at(0), "1");
  EXPECT_EQ(Query("SELECT STRVALUE FROM MODEL_SETTINGS WHERE DESCRIPTION = 'ForcedIndicators' AND RUN_ID = " + run),
            (std::vector<std::string>{"CWB"}));
  EXPECT_EQ(Query("SELECT EXCLUDED_YEAR FROM MODEL_EXCL_YEARS WHERE RUN_ID = " + run), (std::vector<std::string>{"2003"}));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM FOREYIELD_HIS_REGION WHERE RUN_ID = " + run).at(0), "1");
  // Which free indicators are included depends on the model that was clicked, so only the forced
  // one is looked for.
  const std::vector<std::string> included = Query("SELECT INDICATOR_CODE FROM MODEL_INCL_INDICATORS WHERE RUN_ID = " + run);
  EXPECT_NE(std::find(included.begin(), included.end(), "CWB"), included.end()) << "the forced indicator is in";
}

// A significance level typed out of range stops the run with the option named; a run whose
// preselected model lies below the rows in sight scrolls it into view.
TEST_F(RegressionFrame, RunNamesTheWrongOptionAndShowsThePreselectedModel) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  // A lower window than usual leaves fewer rows in sight, so that the selected model has a place
  // to be hidden.
  frame->resize(1200, 420);
  frame->show();
  ChooseDemoIndicators(*frame);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  QLineEdit* alpha = frame->OptionsFrameRegr->AdvEdtSignificance;
  // The old text is selected so that the typed "7" replaces it and is not added to it.
  alpha->selectAll();
  QTest::keyClicks(alpha, "7");
  frame->OptionsFrameRegr->BitBtnNext->click();
  QApplication::processEvents();
  // The level is tested when the run starts. The bad value leaves the output without a result and
  // puts the option's own message behind the general text.
  EXPECT_FALSE(frame->OutputFrameRegr->Output().HasResult());
  EXPECT_TRUE(messages.Holds("Options not correctly specified: Significance level not within usual range", umtError))
      << (messages.Lines.empty() ? "" : messages.Lines.back().first);

  // The same frame is used again after the failed run: once the level is corrected, the next run
  // must give a result without a reset.
  frame->SetActivePageIndex(1);
  alpha->selectAll();
  QTest::keyClicks(alpha, "0.05");
  // Ordered by R-squared the fullest model is chosen, which sorts last.
  frame->OptionsFrameRegr->SetBestModelSelection(3);
  frame->OptionsFrameRegr->BitBtnNext->click();
  QApplication::processEvents();
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << (messages.Lines.empty() ? "" : messages.Lines.back().first);
  TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
  // The selected row counts models only, so the header rows are added to get the row of the grid.
  const int row = output.SelectedRow() + TOutputFrameRegr::kHeaderRows;
  // This makes sure that the model would be out of sight without scrolling; otherwise the last
  // check would hold by itself.
  ASSERT_GT(row * grid->rowHeight(row), grid->viewport()->height()) << "the model lies below the first rows";
  // visualRect is relative to the viewport and moves with the scrolling, so the cell is in view
  // only if it lies wholly inside the viewport's rectangle.
  const QRect cell = grid->visualRect(grid->model()->index(row, 1));
  EXPECT_TRUE(grid->viewport()->rect().contains(cell)) << cell.top() << " in " << grid->viewport()->height();
}

// At most five statistics, whichever way the analyst selects them, and the settings take what
// the list shows. The list holds ten statistics in best-subset mode.
TEST_F(RegressionFrame, AtMostFiveStatisticsWhateverTheWayOfSelecting) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  frame->show();
  ChooseDemoIndicators(*frame);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  ASSERT_EQ(frame->GetActivePageIndex(), 1);
  TOptionsFrameRegr* options = frame->OptionsFrameRegr;
  QListWidget* list = options->ListBoxDisplaySummaryStats;
  ASSERT_EQ(list->count(), 10);
  // Mouse events have to go to the viewport, where the rows are drawn, while keys go to the list
  // itself.
  QWidget* view = list->viewport();
  // The row is scrolled into view before its centre is taken; in the other order the point would
  // belong to the old scroll position.
  const auto at = [&](int aRow) {
    list->scrollToItem(list->item(aRow));
    return list->visualItemRect(list->item(aRow)).center();
  };
  const auto click = [&](int aRow, Qt::KeyboardModifiers aModifiers = {}) {
    QTest::mouseClick(view, Qt::LeftButton, aModifiers, at(aRow));
  };
  const auto key = [&](Qt::Key aKey, Qt::KeyboardModifiers aModifiers, int aTimes = 1) {
    for (int i = 0; i < aTimes; ++i) QTest::keyClick(list, aKey, aModifiers);
  };
  // The keys of statistics.txt by label: what the settings must hold for the list's selection.
  std::map<QString, std::string> keys;
  {
    std::ifstream in("resources/statistics.txt");
    std::string line;
    while (std::getline(in, line))
      if (const auto eq = line.find('='); eq != std::string::npos)
        keys[QString::fromStdString(line.substr(eq + 1)).trimmed()] = line.substr(0, eq);
  }
  const QString limit = "A maximum of 5 statistics can be displayed at a time.";

  // messages is the number of message boxes the selecting must raise, and after lists the rows
  // still selected when it is done.
  struct TCase {
    const char* why;
    std::function<void()> select;
    std::vector<int> after;
    int messages;
  };
  const std::vector<TCase> cases = {
      {"ctrl-click of a sixth takes it back", [&] {
         // The plain click clears what the case before left selected. The same holds for the first
         // click of the other cases that start with one.
         click(0);
         // Rows 0 to 4 make five. Row 6 is the sixth and lies at the cursor, so it is the one that
         // goes.
         for (int r : {1, 2, 3, 4, 6}) click(r, Qt::ControlModifier);
       }, {0, 1, 2, 3, 4}, 1},
      {"shift-click of a range is cut back from the click towards its start", [&] {
         // Rows 1 to 8 are eight items with the cursor at 8, so 8, 7 and 6 are dropped.
         click(1);
         click(8, Qt::ShiftModifier);
       }, {1, 2, 3, 4, 5}, 1},
      {"a range dragged upwards is cut from where the mouse came up towards the end, once", [&] {
         // The mouse is moved row by row as a hand would. The range passes five long before the
         // button comes up, but the limit must wait for the release, or a message box would open
         // in the middle of the drag. The cursor is then at 2, so 2, 3 and 4 go.
         QTest::mousePress(view, Qt::LeftButton, {}, at(9));
         for (int r = 8; r >= 2; --r) QTest::mouseMove(view, at(r));
         QTest::mouseRelease(view, Qt::LeftButton, {}, at(2));
       }, {5, 6, 7, 8, 9}, 1},
      {"shift with the arrow key, one past five and on", [&] {
         // Four steps reach row 4 without a message. The fifth adds row 5 and the sixth goes on to
         // row 6; both are taken back, which makes two messages.
         click(0);
         key(Qt::Key_Down, Qt::ShiftModifier, 6);
       }, {0, 1, 2, 3, 4}, 2},
      {"shift-end", [&] {
         // Rows 2 to 9 are eight, with the cursor at the last one, so 9, 8 and 7 go.
         click(2);
         key(Qt::Key_End, Qt::ShiftModifier);
       }, {2, 3, 4, 5, 6}, 1},
      {"ctrl-space on a sixth", [&] {
         click(0);
         for (int r : {1, 2, 3, 4}) click(r, Qt::ControlModifier);
         // Ctrl with the arrow moves the cursor to row 5 without selecting it. Only the space bar
         // selects it, as the sixth.
         key(Qt::Key_Down, Qt::ControlModifier);
         key(Qt::Key_Space, Qt::ControlModifier);
       }, {0, 1, 2, 3, 4}, 1},
      {"ctrl-a: the cursor's side first, then the other side", [&] {
         // The click puts the cursor at 3 before everything is selected. Rows 3, 2, 1 and 0 go
         // first and then, with that side used up, row 4: five of ten.
         click(3);
         key(Qt::Key_A, Qt::ControlModifier);
       }, {5, 6, 7, 8, 9}, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.why);
    // The fake dialogs gather the texts of the whole test, so a case is judged by how many were
    // added since this point.
    const std::size_t before = dialogs.MessageTexts().size();
    c.select();
    std::vector<int> rows;
    std::string shown;
    // One pass gathers both the selected rows and the settings text they stand for, so the text is
    // worked out from what the list shows and not from the model behind it.
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) {
        rows.push_back(i);
        shown += (shown.empty() ? "" : ",") + keys.at(list->item(i)->text());
      }
    EXPECT_EQ(rows, c.after);
    const std::vector<QString> texts = dialogs.MessageTexts();
    // Asserted because the next line reads the last text, which must be there.
    ASSERT_EQ(texts.size(), before + static_cast<std::size_t>(c.messages));
    EXPECT_EQ(texts.back(), limit);
    EXPECT_EQ(options->GetStatsToDisplay(), shown);
    // The limit has to reach the saved settings as well: they are compared with the same text as
    // the options page.
    TRegressionSettings settings;
    settings.Assign(TSettingsManager::Instance().Settings());
    frame->RetrieveSettings(settings);
    EXPECT_EQ(settings.GetStatsToDisplay(), shown);
  }
}

// A name too long for its list shows whole on hover, in whichever list it stands.
TEST_F(RegressionFrame, ACutIndicatorNameShowsWholeOnHover) {
  TMessages messages;
  TFakeDialogs dialogs;
  const QString name = "01 Accumulated 09 Vosk test of the spring dekads over the whole season until harvest";
  analysistest::Execute("UPDATE INDICATORS SET INDICATOR_NAME = '" + name.toStdString() + "' WHERE INDICATOR_CODE = 'RAIN'");
  // The array manager is dropped after the update, so the frame built next works from the new name
  // and not from one read before.
  TArrayManager::FreeInstance();
  auto frame = NewFrame();
  frame->show();
  QApplication::processEvents();
  ChooseDemoIndicators(*frame);
  QTreeWidget* list = frame->IndicatorsFrameRegr->ColumnListBoxFree;
  // The row is found by its full name, so the cell still holds the whole text and only its drawing
  // is cut. The tooltip must repeat that text.
  const auto items = list->findItems(name, Qt::MatchExactly, 0);
  ASSERT_EQ(items.size(), 1);
  // The text must be wider than the column for the test to mean something; a shorter name would
  // need no tooltip.
  EXPECT_GT(list->fontMetrics().horizontalAdvance(name), list->header()->sectionSize(0)) << "the name is cut";
  EXPECT_EQ(items[0]->toolTip(0), name);
}

// The output grid shows one column per chosen statistic, none empty before the t-values.
TEST_F(RegressionFrame, OutputGridShowsAColumnPerChosenStatisticOnly) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  frame->show();
  ChooseDemoIndicators(*frame);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  QListWidget* list = frame->OptionsFrameRegr->ListBoxDisplaySummaryStats;
  // Three, one and five statistics in turn: the smaller second run shows that columns are hidden
  // again, the third that they come back.
  for (const std::vector<int>& chosen : {std::vector<int>{0, 2, 5}, std::vector<int>{1}, std::vector<int>{0, 1, 2, 3, 4}}) {
    SCOPED_TRACE(chosen.size());
    ASSERT_EQ(frame->GetActivePageIndex(), 1);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      list->scrollToItem(list->item(chosen[i]));
      // The first click has no modifier and so clears the choice of the run before; the others add
      // to it with Ctrl.
      QTest::mouseClick(list->viewport(), Qt::LeftButton, i == 0 ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                        list->visualItemRect(list->item(chosen[i])).center());
    }
    frame->OptionsFrameRegr->BitBtnNext->click();
    ASSERT_EQ(frame->GetActivePageIndex(), 2);
    const TGridView* grid = frame->OutputFrameRegr->AdvStringGridOutput;
    const TGridModel* cells = frame->OutputFrameRegr->GridModel;
    // The statistic columns are filled from the left. With three chosen, the first three are shown
    // and the rest up to kOutputMaxStats hidden. Row 1 is the header row that holds their titles.
    for (int i = 0; i < kOutputMaxStats; ++i) {
      const int c = kOutputFirstStatColumn + i;
      EXPECT_EQ(grid->isColumnHidden(c), i >= static_cast<int>(chosen.size())) << c;
      EXPECT_EQ(cells->Text(c, 1).isEmpty(), grid->isColumnHidden(c)) << "a shown column has its header: " << c;
    }
    // The t-values follow the statistic columns and stay visible however many of those are hidden.
    EXPECT_FALSE(grid->isColumnHidden(kOutputFirstTValueColumn));
    // Back to the options page, with the change reported as for an analyst's move, so that the
    // next round finds page 1 and can run again.
    frame->SetActivePageIndex(1);
    frame->SubPageChanged();
  }
}

// The output grid's tooltips name the indicators: a link's, where its model has one indicator
// (in best subset) or always (single free), and in best subset a coefficient header's.
TEST_F(RegressionFrame, OutputGridHintsNameTheIndicators) {
  TMessages messages;
  TFakeDialogs dialogs;
  // The keys are the two-digit numbers that the grid uses for model ids and coefficient headers,
  // and the values are the names a tooltip must show.
  const std::map<std::string, std::string> names = {{"01", "01 Cumulated rainfall"}, {"02", "02 Average temperature"},
                                                {"03", "03 Global radiation"}, {"04", "04 Climatic water balance"},
                                                {"05", "05 Vegetation index"}};
  auto frame = NewFrame();
  frame->show();
  ChooseDemoIndicators(*frame);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  // One frame goes through both methods, so tooltips left over from the best-subset run would show
  // up in the single-free run.
  for (const TRegressionMethod method : {rmBestSubset, rmSingleFree}) {
    SCOPED_TRACE(method == rmBestSubset ? "best subset" : "single free");
    ASSERT_EQ(frame->GetActivePageIndex(), 1);
    (method == rmBestSubset ? frame->OptionsFrameRegr->RadioButtonBestSubsetSelection
                            : frame->OptionsFrameRegr->RadioButtonSingleIndicators)
        ->click();
    frame->OptionsFrameRegr->BitBtnNext->click();
    ASSERT_EQ(frame->GetActivePageIndex(), 2);
    const TRegressionOutput& output = frame->OutputFrameRegr->Output();
    ASSERT_TRUE(output.HasResult()) << (messages.Lines.empty() ? "" : messages.Lines.back().first);
    ASSERT_EQ(output.GetRegressionMethod(), method);
    const TGridModel* cells = frame->OutputFrameRegr->GridModel;
    // tip takes the column first, like the grid model's own Text, and turns the two round for
    // index(). A cell without a tooltip gives an empty text.
    const auto tip = [&](int aCol, int aRow) {
      return cells->data(cells->index(aRow, aCol), Qt::ToolTipRole).toString().toStdString();
    };
    int named = 0, unnamed = 0;
    for (int r = 0; r < static_cast<int>(output.Rows().size()); ++r) {
      const std::string id = output.Rows()[static_cast<std::size_t>(r)].ModelId();
      const std::string hint = tip(kOutputModelColumn, r + TOutputFrameRegr::kHeaderRows);
      // An id lists the numbers of the free indicators with commas between them. One number, such
      // as "03", can be named; a list cannot, and "0" is the model with the forced indicator
      // alone.
      if (id.find(',') == std::string::npos && id != "0") {
        EXPECT_EQ(hint, names.at(id)) << id;
        ++named;
      } else {
        EXPECT_EQ(hint, "") << id;
        ++unnamed;
      }
    }
    // Both methods have the four models of one free indicator each. The count also guards the
    // loop, which would pass without comparing a name if it met no such id.
    EXPECT_EQ(named, 4) << "one row per free indicator";
    EXPECT_GE(unnamed, method == rmBestSubset ? 2 : 1) << "the forced model; in best subset larger subsets";
    int headers = 0;
    for (int c = kOutputFirstTValueColumn; c < cells->ColCount(); ++c) {
      const std::string header = cells->Text(c, 1).toStdString();
      // Headers that hold "term" belong to the trend part of the model and have no indicator to
      // name.
      const bool withName = method == rmBestSubset && header.find("term") == std::string::npos;
      EXPECT_EQ(tip(c, 1), withName ? names.at(header) : "") << header;
      headers += withName ? 1 : 0;
    }
    // Five names in best subset: the four free indicators and the forced one. In single free the
    // headers have no tooltip.
    EXPECT_EQ(headers, method == rmBestSubset ? 5 : 0);
    // Only the first round has another one to prepare for; the second leaves the frame on the
    // output page.
    if (method == rmBestSubset) {
      frame->SetActivePageIndex(1);
      frame->SubPageChanged();
    }
  }
}

TEST_F(RegressionFrame, PrintsTheOutputGridOrTheReportOfTheSubPageShown) {
  TMessages messages;
  TFakeDialogs dialogs;
  auto frame = NewFrame();
  frame->show();
  ChooseDemoIndicators(*frame);
  frame->IndicatorsFrameRegr->BitBtnNext->click();
  frame->OptionsFrameRegr->BitBtnNext->click();
  ASSERT_EQ(frame->GetActivePageIndex(), 2);
  const TRegressionOutput& output = frame->OutputFrameRegr->Output();
  ASSERT_TRUE(output.HasResult()) << (messages.Lines.empty() ? "" : messages.Lines.back().first);
  const TGridModel* cells = frame->OutputFrameRegr->GridModel;
  const int selected = output.SelectedRow() + TOutputFrameRegr::kHeaderRows;
  // Column 0 holds the radio buttons and has no text in normal use, so a text found there is a
  // print mark.
  const auto marks = [&] {
    int count = 0;
    for (int r = 0; r < cells->RowCount(); ++r) count += cells->Text(0, r).isEmpty() ? 0 : 1;
    return count;
  };

  // Without a printer the print fails and leaves no mark behind.
  EXPECT_EQ(ErrorOf([&] { frame->PrintResults(); }), "There is no default printer.");
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(dialogs.PrintDialogs, 0) << "the grid prints without the print dialog";

  // The grid on the default printer: landscape pages of the job "Korvana output", the selected
  // model marked by an "x" in its row while it prints.
  const fs::path pdf = Artifacts() / "regression-output.pdf";
  // A file from an earlier run is removed, so the pages read below can come only from this print.
  fs::remove(pdf);
  dialogs.AnswerDefaultPrinter(QString::fromStdString(pdf.string()));
  frame->PrintResults();
  EXPECT_EQ(dialogs.PrintDialogs, 0);
  const std::vector<pdftest::TPdfPage> pages = pdftest::Pages(pdf);
  ASSERT_EQ(pages.size(), 1u) << "the models of this run fit one page";
  EXPECT_TRUE(pages[0].Landscape());
  EXPECT_EQ(pdftest::Title(pdf), "Korvana output");
  const std::string text = pdftest::Text(pdf);
  // The model header wraps in its column, as on screen.
  for (const char* word : {"consists", "linear", "trend", "(forced)"}) EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
  EXPECT_NE(text.find("t-values"), std::string::npos);
  // The model's text is read from the grid, so the test does not depend on which model the run
  // selected.
  const std::string model = cells->Text(1, selected).toStdString();
  // The printed line must start with the mark, followed by the model's text. That text may hold
  // "+", "." and brackets, which mean something in a pattern, so each gets a backslash in front:
  // "+" becomes "\+".
  EXPECT_TRUE(std::regex_search(text, std::regex("(^|\\n) *x +" + std::regex_replace(model, std::regex(R"([+.()])"), R"(\$&)"))))
      << model << "\n" << text;
  // The letter is counted in the whole printed text, so this also needs the headers and model
  // texts to be free of an "x".
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 1) << "one mark, the other rows without";
  EXPECT_EQ(marks(), 0) << "the mark is cleared after printing";
  const QImage picture = pdftest::PageImage(pdf, 1, 100, Artifacts() / "regression-output-print.png");
  // A page can hold text and still be drawn blank, so the picture is tested for a good amount of
  // ink as well.
  EXPECT_GT(pdftest::InkedPixels(picture), 10000);

  // Other sub-pages print nothing; the model-details page prints its report with the dialog.
  for (int page : {0, 1, 4}) {
    frame->SetActivePageIndex(page);
    frame->PrintResults();
  }
  // The two requests for the default printer are the failed print at the start and the one that
  // made the PDF.
  EXPECT_EQ(dialogs.DefaultPrinters, 2);
  EXPECT_EQ(dialogs.PrintDialogs, 0);
  // The output page is made current again, since the anchor of the selected model is asked for
  // from there. OpenModel then moves the frame to page 3 by itself.
  frame->SetActivePageIndex(2);
  double prediction = 0;
  std::string anchor;
  ASSERT_TRUE(frame->IsResultAvailable(prediction, anchor));
  frame->OpenModel(anchor);
  ASSERT_EQ(frame->GetActivePageIndex(), 3);
  ASSERT_TRUE(frame->ModelDetailsFrameRegr->ShowsReport());
  const fs::path report = analysistest::Root() / "report.pdf";
  dialogs.AnswerPrint(QString::fromStdString(report.string()));
  frame->PrintResults();
  EXPECT_EQ(dialogs.PrintDialogs, 1);
  // The count still stands at 2: the report goes through the print dialog alone.
  EXPECT_EQ(dialogs.DefaultPrinters, 2);
  EXPECT_FALSE(pdftest::Pages(report).empty());
  // The report is printed into the test's own folder and copied to the artifacts. Overwriting is
  // allowed because an earlier run may have left its copy there, and the copy would fail
  // otherwise.
  fs::copy_file(report, Artifacts() / "regression-report-print.pdf", fs::copy_options::overwrite_existing);
  // Every year and number of the report's tables, and every word of their headers, printed whole;
  // no heading left at the foot of a page.
  EXPECT_EQ(analysistest::PrintedReportFaults(frame->ModelDetailsFrameRegr->GetURL().toLocalFile().toStdString(), pdftest::Text(report)),
            std::vector<std::string>{});
  EXPECT_NE(pdftest::Text(report).find("Regression model details"), std::string::npos);
}

}  // namespace
