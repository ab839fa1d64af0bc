// The output base: the excluded-year list, number parsing, and the input dialog left by each way
// the analyst has, with and without its "append" check box.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

#include "UiTestApplication.h"
#include "analysis/UOutputFrame.h"
#include "framework/UIniObject.h"
#include "TestFiles.h"
#include "TestFolders.h"

namespace {

// A small concrete class, so that the base's own methods can run without an analysis behind them.
// The test drives it through Selected.
class TOutput : public TOutputFrame {
 public:
  double GetResidualMeanSquareFull() override { return 0; }
  void Reset() override {}
  // GetModelSpec gets its text through this answer: the anchor when it is true, an empty text when
  // it is false. On false both output arguments are left as the caller set them.
  bool ResultIsAvailable(double& Prediction, std::string& Anchor) override {
    if (!Selected) return false;
    Prediction = 1;
    Anchor = "03,07&412";
    return true;
  }
  bool Selected = false;
};

// The static inside the function is built on first use, so the folder is there for the
// namespace-level kEnvironment, which calls Root() before main runs.
const std::filesystem::path& Root() {
  static const auto root = testfolders::ProcessRoot("output-frame");
  return root;
}

// Removes the process's folder when the program ends.
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testfolders::TFolderEnvironment(Root()));

class OutputFrameTest : public ::testing::Test {
 protected:
  // The INI file is written before the TIniObject instance is dropped, so the next use reads
  // YearOffset=1980.5 and not what an earlier test left in memory.
  void SetUp() override {
    uitest::Application();
    testfolders::PointFoldersAt(Root());
    const auto ini = testfolders::IniFileUnder(Root());
    testfiles::WriteFile(ini, "[analysis defaults]\nYearOffset=1980.5\n");
    TIniObject::FreeInstance();
  }
  // The dialog runner is static and outlives the test, while its lambdas hold references to the
  // test's locals. It has to be emptied here.
  void TearDown() override {
    TOutputFrame::SetDialogRunner({});
    TIniObject::FreeInstance();
  }
};

}  // namespace

TEST_F(OutputFrameTest, TakesTheYearOffsetAndTheExcludedYears) {
  TOutput frame;
  EXPECT_DOUBLE_EQ(frame.YearOffset(), 1980.5);
  // 1900 is dropped while other years stand beside it and kept when it is alone. The rest keeps
  // its given order: 2001 stays before 1995.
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
    // FAIL() is reached only if the comma was accepted, since the exception leaves the try block
    // before it.
    TOutputFrame::ParseFloat("6,25");
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "6,25 is not a valid floating point number!");
  }
}

TEST_F(OutputFrameTest, InputBoxAnswersByTheWayItIsClosed) {
  TOutput frame;
  // The analyst types over the proposal, unticks the box, then leaves the shown dialog.
  const auto clickButton = [](QDialog& d, const QString& aText) {
    for (QPushButton* b : d.findChildren<QPushButton*>())
      if (b->text() == aText) QTest::mouseClick(b, Qt::LeftButton);
  };
  // Leave closes the open dialog in one way, and Result is what WideInputBox must then return.
  const struct {
    const char* Way;
    std::function<void(QDialog&)> Leave;
    const char* Result;
  } cases[] = {
      {"OK", [&](QDialog& d) { clickButton(d, "OK"); }, "typed"},
      {"Return", [](QDialog& d) { QTest::keyClick(d.findChild<QLineEdit*>("Edit"), Qt::Key_Return); }, "typed"},
      {"Cancel", [&](QDialog& d) { clickButton(d, "Cancel"); }, "Canceled"},
      {"Escape", [](QDialog& d) { QTest::keyClick(d.findChild<QLineEdit*>("Edit"), Qt::Key_Escape); }, "Canceled"},
      {"the window's close button", [](QDialog& d) { d.close(); }, "Canceled"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Way);
    // The runner stands in for the plain exec() call, so the test can look at the dialog before it
    // opens. Its return value is the dialog code from which WideInputBox picks its answer.
    TOutputFrame::SetDialogRunner([&](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Save model");
      auto* edit = d.findChild<QLineEdit*>("Edit");
      EXPECT_EQ(edit->text(), "Model 1");
      EXPECT_EQ(edit->selectedText(), "Model 1");
      // exec() blocks until the dialog closes, so the typing and leaving are queued first and run
      // once its event loop turns. The references stay valid because exec() returns only after
      // they have been used.
      QTimer::singleShot(0, &d, [&] {
        edit->setText("typed");
        if (auto* box = d.findChild<QCheckBox*>()) box->setChecked(false);
        c.Leave(d);
      });
      return d.exec();
    });
    EXPECT_EQ(frame.WideInputBox("Save model", "Description:", "Model 1", "X"), c.Result);
    EXPECT_FALSE(frame.AppendSettings()) << "the box's state is taken however the dialog is left";
  }
  // This runner rejects without showing the dialog at all: the returned code alone is enough for
  // "Canceled".
  TOutputFrame::SetDialogRunner([](QDialog& d) {
    EXPECT_EQ(d.findChild<QCheckBox*>(), nullptr);  // only mode "X" has the box
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(frame.WideInputBox("Save model", "Description:", "Model 1", ""), "Canceled");
}
