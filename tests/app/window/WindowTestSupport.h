#pragma once
// The set-up of the window tests: a private program folder (the query files, resources and map
// page of the source tree and the numerical library of the build) made the current folder, the
// program's folders and INI file below a temporary root, a copy of the demo database, the
// dialogs double, a fixed clock, and fresh singletons for every test.

#include <gtest/gtest.h>

#include <QMetaObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeDialogs.h"

class QComboBox;
class QDateTime;
class QPushButton;
class QString;
class QWidget;
class TFormMain;
class TRegressionFrame;

namespace windowtest {

// Runs an SQL statement on a database file; fails the test on an error.
void Exec(const std::filesystem::path& aDatabase, const std::string& aSql);
// The rows of a query on the SQLite file aDatabase, "|" between the columns, "NULL" for a null.
std::vector<std::string> Query(const std::filesystem::path& aDatabase, const std::string& aSql);

class TWindowTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Writes the INI file (the demo INI on the database copy, with aExtra lines appended to it).
  void WriteIni(const std::string& aExtra = "");
  void RemoveIni();
  // Frees every singleton, so that the next window starts as a new program would.
  static void FreeSingletons();

  std::filesystem::path Root;        // the temporary root
  std::filesystem::path ProgramDir;  // the program folder, also the current folder
  std::filesystem::path Database;    // the copy of the demo database
  std::filesystem::path CookieFile() const;
  std::filesystem::path LogFolder() const { return ProgramDir / "Log"; }
  std::unique_ptr<TFakeDialogs> Dialogs;
};

// The moment of the tests' fixed clock, and that moment as the log lines write it.
QDateTime FixedMoment();
std::string FixedMomentText();

// Where the walkthroughs save their pictures (build/test-artifacts), created.
std::filesystem::path ArtifactsFolder();

// The width and height in a BMP file's header; {0, 0} when the file is none.
std::pair<int, int> BmpSize(const std::filesystem::path& aFile);
// A number written with '.', whatever the locale; NaN when the text is none.
double Fixed(const std::string& aText);
// The analyst picks the item aText of a box (a test failure when it has none).
void Choose(QComboBox* aBox, const QString& aText);
// The analyst picks region 8 (Aalvik Coast), soft wheat and the third dekad of May (15) in the
// selection panel of aForm.
void PickDemoSelection(TFormMain& aForm);
// The analyst selects the indicator aCode among the available ones of the regression page and
// moves it with aButton (to the free or the forced indicators).
void AddIndicator(TRegressionFrame& aFrame, const std::string& aCode, QPushButton* aButton);

// Runs aBody on the modal window of class aClass once it is shown (database queries let events
// through, so a window may be awaited while the command is still preparing it); a test failure,
// and the modal window shown rejected, when none comes within 30 seconds.
void WhenModal(const QMetaObject& aClass, std::function<void(QWidget&)> aBody);
template <class T>
void WhenModal(std::function<void(T&)> aBody) {
  WhenModal(T::staticMetaObject, [aBody](QWidget& aWindow) { aBody(static_cast<T&>(aWindow)); });
}

}  // namespace windowtest
