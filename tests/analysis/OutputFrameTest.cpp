// The output base: the excluded-year list, number parsing, and the input dialog's three ways of
// closing with and without its "append" check box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <stdexcept>

#include "UiTestApplication.h"
#include "analysis/UOutputFrame.h"
#include "framework/UIniObject.h"
#include "TestFiles.h"
#include "TestFolders.h"

namespace {

class TOutput : public TOutputFrame {
 public:
  double GetResidualMeanSquareFull() override { return 0; }
  void Reset() override {}
  bool ResultIsAvailable(double& Prediction, std::string& Anchor) override {
    if (!Selected) return false;
    Prediction = 1;
    Anchor = "03,07&412";
    return true;
  }
  bool Selected = false;
};

const std::filesystem::path& Root() {
  static const auto root = testfolders::ProcessRoot("output-frame");
  return root;
}

// Removes the process's folder when the program ends.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(Root()));

class OutputFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::Application();
    testfolders::PointFoldersAt(Root());
    const auto ini = testfolders::IniFileUnder(Root());
    testfiles::WriteFile(ini, "[analysis defaults]\nYearOffset=1980.5\n");
    TIniObject::FreeInstance();
  }
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    TIniObject::FreeInstance();
  }
};

}  // namespace

TEST_F(OutputFrameTest, TakesTheYearOffsetAndTheExcludedYears) {
  TOutput frame;
  EXPECT_DOUBLE_EQ(frame.YearOffset(), 1980.5);
  frame.SetExcludedYears("1900,2001,1995");
  EXPECT_EQ(frame.GetExcludedYears(), "2001,1995");
  frame.SetExcludedYears("1900");
  EXPECT_EQ(frame.GetExcludedYears(), "1900");
  EXPECT_EQ(frame.GetModelSpec(), "");
  frame.Selected = true;
  EXPECT_EQ(frame.GetModelSpec(), "03,07&412");
}

TEST_F(OutputFrameTest, ParseFloatTakesThePointOnly) {
  EXPECT_DOUBLE_EQ(TOutputFrame::ParseFloat(" 6.25 "), 6.25);
  try {
    TOutputFrame::ParseFloat("6,25");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "6,25 is not a valid floating point number!");
  }
}

TEST_F(OutputFrameTest, InputBoxAnswersByTheWayItIsClosed) {
  TOutput frame;
  struct Case {
    int answer;
    bool untick;
    const char* result;
    bool append;
  };
  const Case cases[] = {
      {QDialog::Accepted, false, "typed", true},  // OK: the edit's text
      {2, true, "Canceled", false},               // Cancel, and the box state is still taken
      {QDialog::Rejected, false, "Model 1", true},  // closed otherwise: the default
  };
  for (const auto& c : cases) {
    TOutputFrame::SetDialogRunner([&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Save model");
      auto* edit = d.findChild<QLineEdit*>("Edit");
      EXPECT_EQ(edit->text(), "Model 1");
      EXPECT_EQ(edit->selectedText(), "Model 1");
      edit->setText("typed");
      auto* box = d.findChild<QCheckBox*>();
      EXPECT_NE(box, nullptr);
      if (box && c.untick) box->setChecked(false);
      return c.answer;
    });
    EXPECT_EQ(frame.WideInputBox("Save model", "Description:", "Model 1", "X"), c.result);
    EXPECT_EQ(frame.AppendSettings(), c.append);
  }
  TOutputFrame::SetDialogRunner([](QDialog& d) {
    EXPECT_EQ(d.findChild<QCheckBox*>(), nullptr);  // only mode "X" has the box
    return 2;
  });
  EXPECT_EQ(frame.WideInputBox("Save model", "Description:", "Model 1", ""), "Canceled");
}
