// Storing and removing the exclusion of a year through the dialog, on SQLite and on the Firebird
// test server: a reason with a comma and a quote goes in and comes back as typed; a failing write
// or a removal that finds nothing is reported as failed and nothing claims success; an empty
// reason is refused; a long reason is cut to the column's 128 characters.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "DbTestSupport.h"
#include "FakeDialogs.h"
#include "UiTestApplication.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UStatRegionExclusions.h"
#include "framework/UUserMessage.h"

namespace fs = std::filesystem;
using namespace dbtest;

namespace {

struct TCollector : TUserMessageReceiver {
  std::vector<std::pair<std::string, TUserMessageType>> Messages;
  void UMLogMessage(TUserMessage& aSink) override { Messages.emplace_back(aSink.text(), aSink.MessageType()); }
};

std::string KindName(const testing::TestParamInfo<TDbmsType>& aInfo) { return DbmsTypeName(aInfo.param); }

class ExcludedYearSave : public testing::TestWithParam<TDbmsType> {
 protected:
  void SetUp() override {
    if (GetParam() == TDbmsType::Firebird) REQUIRE_FIREBIRD();
    uitest::Application();
    SetUpProgramFolder();
    // The program reads its query files from the current folder, its program folder.
    FFormerFolder = fs::current_path();
    fs::current_path(ProgramFolder());
    FDb = BuildFixture(GetParam(), FFolder.Path());
    Activate(FDb);
    FForm = std::make_unique<TExcludedYearSaveForm>();
    Form().NutsCode = 4;
    Form().StatCropNo = 1;
  }
  void TearDown() override {
    TExcludedYearSaveForm::SetRunner({});
    TDatabaseBroker::FreeInstance();
    std::error_code ec;
    if (!FFormerFolder.empty()) fs::current_path(FFormerFolder, ec);
    if (GetParam() == TDbmsType::Firebird) fs::remove(FDb.File, ec);
  }
  // Shows the dialog for a year; the analyst types aReason (in save mode) and clicks OK.
  int Answer(TSaveMode aMode, int aYear, const std::string& aReason) {
    Form().SetSaveMode(aMode);
    Form().SetYear(aYear);
    Form().SetYield(6.125f);
    if (aMode == smRestore) Form().SetReason(aReason);
    TExcludedYearSaveForm::SetRunner([&](TExcludedYearSaveForm& f) {
      if (aMode == smSave) f.edtReason->setText(QString::fromStdString(aReason));
      f.BitBtnOkClick();
      return f.result();
    });
    return Form().ShowModal();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& m : FMessages.Messages) texts.push_back(m.first);
    return texts;
  }

  fs::path FFormerFolder;
  TTempFolder FFolder;
  TFixtureDb FDb;
  TFakeDialogs FDialogs;
  TCollector FMessages;
  TMessageTargetScope FScope{&FMessages};
  std::unique_ptr<TExcludedYearSaveForm> FForm;
  TExcludedYearSaveForm& Form() { return *FForm; }
};

INSTANTIATE_TEST_SUITE_P(Kinds, ExcludedYearSave, testing::Values(TDbmsType::Sqlite, TDbmsType::Firebird), KindName);

}  // namespace

TEST_P(ExcludedYearSave, StoresAndRemovesAYearWithItsReason) {
  const std::string reason = "Hail, then \"provisional\" statistics; O'Brien's note";
  EXPECT_EQ(Answer(smSave, 2003, "  " + reason + " "), TExcludedYearSaveForm::kOk);
  EXPECT_EQ(Form().windowTitle(), "Save year exclusion to database");
  EXPECT_EQ(Form().AdvEditYield->text(), "6.125");
  EXPECT_EQ(Answer(smSave, 1992, "Frost"), TExcludedYearSaveForm::kOk);
  auto stored = statregionexclusions::Load(4, 1);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Year, 1992);
  EXPECT_EQ(stored[1].Year, 2003);
  EXPECT_EQ(stored[1].Reason, reason);  // trimmed, comma and quotes kept
  EXPECT_TRUE(statregionexclusions::Load(4, 2).empty());

  EXPECT_EQ(Answer(smRestore, 2003, reason), TExcludedYearSaveForm::kOk);
  EXPECT_EQ(Form().windowTitle(), "Remove year exclusion from database");
  EXPECT_EQ(Form().BitBtnOk->text(), "Remove");
  EXPECT_FALSE(Form().edtReason->isEnabled());
  stored = statregionexclusions::Load(4, 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Year, 1992);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Exclusion of year 2003 was saved successfully to the database.",
                                               "Exclusion of year 1992 was saved successfully to the database.",
                                               "Exclusion of year 2003 was removed successfully from the database."}));
}

TEST_P(ExcludedYearSave, FailedWritesAreReportedAndClaimNothing) {
  ASSERT_EQ(Answer(smSave, 2003, "Drought"), TExcludedYearSaveForm::kOk);
  FMessages.Messages.clear();
  // The year is stored already: the database refuses the second row.
  EXPECT_EQ(Answer(smSave, 2003, "Again"), TExcludedYearSaveForm::kFailed);
  // Nothing is stored for 1999: the removal finds no row.
  EXPECT_EQ(Answer(smRestore, 1999, "Never stored"), TExcludedYearSaveForm::kFailed);
  ASSERT_EQ(FMessages.Messages.size(), 2u);
  for (const auto& [text, type] : FMessages.Messages) {
    EXPECT_EQ(type, umtError) << text;
    EXPECT_EQ(text.find("successfully"), std::string::npos) << text;
  }
  EXPECT_NE(FMessages.Messages[0].first.find("could not be saved"), std::string::npos);
  EXPECT_NE(FMessages.Messages[1].first.find("was not removed"), std::string::npos);
  const auto stored = statregionexclusions::Load(4, 1);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Reason, "Drought");
}

TEST_P(ExcludedYearSave, AnEmptyReasonKeepsTheDialogOpen) {
  for (const char* reason : {"", "   "}) {
    EXPECT_EQ(Answer(smSave, 2010, reason), 0) << "[" << reason << "]";
  }
  EXPECT_EQ(FDialogs.MessageTexts(), (std::vector<QString>{"Reason cannot be empty!", "Reason cannot be empty!"}));
  EXPECT_TRUE(statregionexclusions::Load(4, 1).empty());
  EXPECT_TRUE(FMessages.Messages.empty());
}

TEST_P(ExcludedYearSave, LongReasonsAreCutTo128Characters) {
  const std::string pasted(200, 'r');
  Form().SetSaveMode(smSave);
  Form().edtReason->setText(QString::fromStdString(pasted));
  Form().Timer1Timer();
  EXPECT_EQ(Form().GetReason().size(), 128u);
  // OK before the timer ran stores 128 characters all the same.
  EXPECT_EQ(Answer(smSave, 2011, pasted), TExcludedYearSaveForm::kOk);
  EXPECT_EQ(statregionexclusions::Load(4, 1).at(0).Reason, std::string(128, 'r'));
}

