// The selection panel on a copy of the demo database (calendar start October, fixed clock
// 15 July 2020): the dekad grid, the region tree of NUTS levels 0 to 3, crops and their calendar,
// and the choice kept in Cookie.ini.
#include <QComboBox>
#include <QListWidget>
#include <fstream>

#include "TestFiles.h"
#include "WindowTestSupport.h"
#include "app/ULeftFrame.h"
#include "framework/UCookieTool.h"
#include "framework/USettingsManager.h"
#include "framework/UUserMessage.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"
#include "ui/UWebBrowser.h"

namespace fs = std::filesystem;

namespace {

// Collects the user messages.
class TMessages : public TUserMessageReceiver {
 public:
  // Registers the collector for as long as it exists; the destructor takes the pointer back, so
  // the message target does not outlive the object.
  TMessages() { SetMessageTarget(this); }
  ~TMessages() override { SetMessageTarget(nullptr); }
  void UMLogMessage(TUserMessage& aSink) override { Texts.push_back(aSink.text()); }
  bool Has(const std::string& aText) const { return std::find(Texts.begin(), Texts.end(), aText) != Texts.end(); }
  std::vector<std::string> Texts;
};

// The panel is made in SetUp but not activated, so that a test can change the database first and
// activate afterwards. MainWindow is a bare QObject: the panel needs it here only as the identity
// of the accepted sender. Messages is built with the fixture, before SetUp runs, and so collects
// from the start.
class SelectionPanel : public windowtest::TWindowTest {
 protected:
  void SetUp() override {
    TWindowTest::SetUp();
    Panel = std::make_unique<TLeftFrame>();
    Panel->SetMainWindow(&MainWindow);
  }
  void TearDown() override {
    // The panel goes before the base class tears down what SetUp laid under it, the reverse of the
    // order in SetUp.
    Panel.reset();
    TWindowTest::TearDown();
  }
  // The texts keep their indentation of three spaces a level, so comparing the list checks the
  // level of each region as well as the order.
  QStringList ListTexts() const {
    QStringList texts;
    for (int i = 0; i < Panel->NutsareaListbox()->count(); ++i) texts << Panel->NutsareaListbox()->item(i)->text();
    return texts;
  }
  // Clicks the list item with this text (indentation included).
  void Click(const QString& aText) {
    const auto items = Panel->NutsareaListbox()->findItems(aText, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << aText.toStdString();
    // Setting the current item does not make Qt send a click, so the handler is called directly
    // afterwards. An item can be found only when its parents have been opened, which is why the
    // tests click down level by level.
    Panel->NutsareaListbox()->setCurrentItem(items[0]);
    Panel->NutsareaListboxClick();
  }
  QString HeaderRow() const {
    QString letters;
    for (int c = 1; c <= 12; ++c) letters += Panel->GridModel()->Text(c, 0);
    return letters;
  }
  QObject MainWindow;
  TMessages Messages;
  std::unique_ptr<TLeftFrame> Panel;
};

TEST_F(SelectionPanel, DekadGridFollowsTheCalendarStart) {
  // Dekads are numbered through the calendar year, three a month, so the start dekad is (month -
  // 1) * 3 + 1: October gives 9 * 3 + 1 = 28, September 8 * 3 + 1 = 25. September must stay the
  // last case, because the checks after the loop use the panel it leaves.
  const struct {
    const char* Start;
    const char* Header;
    int StartDekad;
  } cases[] = {{"OCT", "ONDJFMAMJJAS", 28}, {"JAN", "JFMAMJJASOND", 1}, {"SEP", "SONDJFMAMJJA", 25}};
  for (const auto& c : cases) {
    windowtest::Exec(Database, std::string("UPDATE AGRICULTURAL_YEAR SET START_MONTH = '") + c.Start + "'");
    // A new panel for each start month, made after the table is changed, so that nothing of the
    // previous case is carried over.
    Panel = std::make_unique<TLeftFrame>();
    Panel->SetMainWindow(&MainWindow);
    Panel->Activate();
    EXPECT_EQ(HeaderRow(), c.Header) << c.Start;
    EXPECT_EQ(Panel->GridModel()->Text(0, 1), "I");
    EXPECT_EQ(Panel->GridModel()->Text(0, 3), "III");
    EXPECT_EQ(Panel->CalendarStartDekad(), c.StartDekad);
    // The fixed clock: 15 July gives the first dekad of July, whatever the start.
    EXPECT_EQ(Panel->Decade(), 19) << c.Start;
    // The panel also passes its dekad on to the shared settings, which must agree with the button
    // that is on.
    EXPECT_EQ(TSettingsManager::Instance().Settings().GetDECADE(), 19);
  }
  // September start: choosing dekad 2 turns on column 5, row 2, and only that button.
  Panel->AdaptDecadePanel(2, &MainWindow);
  // Dekad 2 is the second of January, and counting from September (S, O, N, D, J) January is the
  // fifth column.
  EXPECT_TRUE(Panel->GridModel()->IsChecked(5, 2));
  int on = 0;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 12; ++c) on += Panel->GridModel()->IsChecked(c, r);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(Panel->Decade(), 2);
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetExcludedYears(), "1900");
  // Another sender than the main window changes nothing.
  QObject other;
  // Dekad 30 is itself within range, so only the sender can be the reason that dekad 2 stays.
  Panel->AdaptDecadePanel(30, &other);
  EXPECT_EQ(Panel->Decade(), 2);
  // The right sender this time, with the first number beyond 12 * 3 = 36: out of range throws
  // instead of being ignored.
  EXPECT_THROW(Panel->AdaptDecadePanel(37, &MainWindow), std::runtime_error);
}

TEST_F(SelectionPanel, RegionListWorksAsATreeOfFourLevels) {
  Panel->Activate();
  EXPECT_EQ(ListTexts(), QStringList{"Korvana"});
  Click("Korvana");
  EXPECT_EQ(ListTexts(), (QStringList{"Korvana", "   Nordmark", "   Suderland"}));
  Click("   Nordmark");
  Click("      Aalvik");
  EXPECT_EQ(ListTexts(), (QStringList{"Korvana", "   Nordmark", "      Aalvik", "         Aalvik Coast",
                                      "         Aalvik Uplands", "      Brennholm", "   Suderland"}));
  Click("         Aalvik Uplands");
  EXPECT_EQ(Panel->NutsCode(), 9);
  EXPECT_EQ(Panel->NutsName(), "Aalvik Uplands");
  EXPECT_EQ(Panel->RegCode(), "KV112");
  // A region of the lowest level has nothing to unfold, so the click selects it and the list keeps
  // its seven lines.
  EXPECT_EQ(ListTexts().size(), 7);
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetNUTS_CODE(), 9);
  // Another branch at level 1 closes the first one.
  Click("   Suderland");
  EXPECT_EQ(ListTexts(), (QStringList{"Korvana", "   Nordmark", "   Suderland", "      Corvale", "      Dunmere"}));
  EXPECT_EQ(Panel->GetNutsLevel(7), 2);
  // -1 is the answer for a code that is not in the loaded tree.
  EXPECT_EQ(Panel->GetNutsLevel(8), -1);  // Aalvik Coast is no longer loaded
  // Crops of the area, the first selected; the line of the selection was reported.
  EXPECT_EQ(Panel->CropComboBox()->count(), 2);
  EXPECT_EQ(Panel->StatCropName(), "Soft wheat");
  EXPECT_TRUE(Panel->DataAvailable);
  ASSERT_FALSE(Messages.Texts.empty());
  // Only the end is compared, as the line begins with the moment of the selection.
  EXPECT_TRUE(QString::fromStdString(Messages.Texts.back()).endsWith(": new selection for Suderland, Soft wheat, dekad 19"))
      << Messages.Texts.back();
}

TEST_F(SelectionPanel, ChildrenSortWithoutRegardToCase) {
  // The names mix upper and lower case on purpose: sorted by character code, "alder" would come
  // after "Ostmark" instead of first. They are inserted before Activate, so that the panel meets
  // them when it loads.
  windowtest::Exec(Database,
                   "INSERT INTO REGION VALUES (20, 'KV23', 'ostmark', 2, 'KV2');"
                   "INSERT INTO REGION VALUES (21, 'KV24', 'Bergen', 2, 'KV2');"
                   "INSERT INTO REGION VALUES (22, 'KV25', 'Ostmark', 2, 'KV2');"
                   "INSERT INTO REGION VALUES (23, 'KV26', 'alder', 2, 'KV2');");
  Panel->Activate();
  Click("Korvana");
  Click("   Suderland");
  const QStringList texts = ListTexts();
  // Skips Korvana, Nordmark and Suderland. Suderland is the last region of its level, so all that
  // follows is its children: the two of the demo data and the four inserted.
  const QStringList children = texts.mid(3);
  ASSERT_EQ(children.size(), 6);
  EXPECT_EQ(children.mid(0, 4), (QStringList{"      alder", "      Bergen", "      Corvale", "      Dunmere"}));
  // The two names equal but for case stand next to each other.
  EXPECT_EQ(QStringList(children.mid(4)).join(",").toLower(), "      ostmark,      ostmark");
}

TEST_F(SelectionPanel, AnAreaWithoutCropStatistics) {
  windowtest::Exec(Database, "INSERT INTO REGION VALUES (30, 'KV3', 'Westmark', 1, 'KV')");
  Panel->Activate();
  Click("Korvana");
  // Checked before the click on Westmark, to show that it is this click that turns the flag off.
  EXPECT_TRUE(Panel->DataAvailable);
  Click("   Westmark");
  EXPECT_TRUE(Messages.Has("No crop statistics available for this area"));
  EXPECT_EQ(Panel->CropComboBox()->count(), 0);
  EXPECT_FALSE(Panel->DataAvailable);
  EXPECT_EQ(Panel->StatCropNo(), 0);
  EXPECT_EQ(Panel->StatCropName(), "Unknown crop");
  EXPECT_FALSE(Panel->CropCalendarShown());
}

TEST_F(SelectionPanel, TheLineOfARegionClickNamesTheCropItsListHolds) {
  windowtest::Exec(Database, "INSERT INTO REGION VALUES (30, 'KV3', 'Westmark', 1, 'KV')");
  Panel->Activate();
  // The order of the clicks matters, as each case starts from the crop list the one before left:
  // empty, then filled, then empty again.
  const struct {
    const char* Item;
    const char* Line;
  } clicks[] = {
      {"Korvana", "Korvana, Soft wheat"},       // the crop list was empty before
      {"   Westmark", "Westmark, Unknown crop"},  // no crops: not those of the area before
      {"   Nordmark", "Nordmark, Soft wheat"},
  };
  for (const auto& c : clicks) {
    // Cleared for each click, so that the count below covers this click alone; refilling the crop
    // list must not add a second selection line.
    Messages.Texts.clear();
    Click(c.Item);
    std::vector<std::string> lines;
    for (const std::string& text : Messages.Texts)
      if (text.find(": new selection for ") != std::string::npos) lines.push_back(text);
    ASSERT_EQ(lines.size(), 1u) << c.Item;
    EXPECT_EQ(lines[0], windowtest::FixedMomentText() + ": new selection for " + c.Line + ", dekad 19") << c.Item;
  }
}

TEST_F(SelectionPanel, CropCalendarShadesTheGrid) {
  Panel->Activate();
  Click("Korvana");  // soft wheat: sowing 29, flowering 15, maturity 20
  ASSERT_TRUE(Panel->CropCalendarShown());
  // The base colour of the palette is that of a cell outside the crop's season.
  const QColor window = Panel->palette().base().color();
  // October start: column 1 holds dekads 28..30, column 7 (April) holds 10..12.
  EXPECT_EQ(Panel->CellColor(1, 1), window);              // dekad 28
  EXPECT_EQ(Panel->CellColor(1, 2), QColor(152, 251, 152));  // dekad 29: sowing
  EXPECT_EQ(Panel->CellColor(9, 3), QColor(238, 232, 170));  // dekad 18: flowering to maturity
  // Sowing 29 is a higher number than flowering 15, so the growing period runs over the turn of
  // the year: 29 to 36, then on from 1. Dekad 13 lies in it.
  EXPECT_EQ(Panel->CellColor(8, 1), QColor(152, 251, 152));  // dekad 13
  // The second crop has its own calendar: sowing 12, flowering 20, maturity 27.
  Panel->CropComboBox()->setCurrentIndex(1);
  // Qt reports a choice made by code differently from one made by the user, so the handler is
  // called here as after a user's choice.
  Panel->CropComboBoxChange();
  // Dekad 29 was the first crop's sowing; for the second it lies after maturity at 27 and is
  // unshaded again.
  EXPECT_EQ(Panel->CellColor(1, 2), window);
  EXPECT_EQ(Panel->CellColor(7, 3), QColor(152, 251, 152));  // dekad 12
  EXPECT_EQ(TSettingsManager::Instance().Settings().GetSTAT_CROP_NO(), 2);
}

TEST_F(SelectionPanel, ChoiceIsKeptInTheCookie) {
  Panel->Activate();
  Click("Korvana");
  Click("   Nordmark");
  // The crop is chosen after the region, because a click on a region fills the crop list anew.
  Panel->CropComboBox()->setCurrentIndex(1);
  Panel->CropComboBoxChange();
  Panel->AdaptDecadePanel(12, &MainWindow);
  Panel->SaveState();
  TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
  EXPECT_EQ(cookie.getSetting("LeftFrame", "RegMapId"), "2");
  EXPECT_EQ(cookie.getSetting("LeftFrame", "StatCropNo"), "2");
  EXPECT_EQ(cookie.getSetting("LeftFrame", "DekadNo"), "12");
  int code = 0, crop = 0, dekad = 0;
  Panel->RetrieveState(code, crop, dekad);
  EXPECT_EQ(std::vector<int>({code, crop, dekad}), std::vector<int>({2, 2, 12}));

  // An unchanged choice leaves the file as it is.
  const auto before = fs::last_write_time(CookieFile());
  // The file is dated an hour back, so that a rewrite would show as a clear jump in time, however
  // coarse the file system's clock is.
  fs::last_write_time(CookieFile(), before - std::chrono::hours(1));
  Panel->SaveState();
  EXPECT_EQ(fs::last_write_time(CookieFile()), before - std::chrono::hours(1));
}

TEST_F(SelectionPanel, StoredValuesThatNameNothingGiveTheDefaults) {
  Panel->Activate();
  // Starting from -1, which is no expected result, shows that RetrieveState sets all three values.
  int code = -1, crop = -1, dekad = -1;
  Panel->RetrieveState(code, crop, dekad);  // the shipped cookie holds empty values
  EXPECT_EQ(std::vector<int>({code, crop, dekad}), std::vector<int>({0, 1, 28}));
  // Each value falls back on its own: region 777 gives 0 while its dekad 5 is kept, and dekad 40
  // gives 28 while region 3 stays.
  const struct {
    const char *RegMapId, *StatCropNo, *DekadNo;
    int Code, Crop, Dekad;
    const char* Why;
  } cases[] = {
      {"3", "2", "7", 3, 2, 7, "a valid choice"},
      {"3", "1", "40", 3, 1, 28, "a dekad beyond 36: the calendar-start dekad"},
      {"3", "1", "0", 3, 1, 28, "dekad 0"},
      {"3", "1", "x", 3, 1, 28, "a dekad that is no number"},
      {"777", "1", "5", 0, 1, 5, "a region that does not exist"},
      {"abc", "y", "z", 0, 1, 28, "nothing readable"},
  };
  for (const auto& c : cases) {
    TCookieTool cookie(TCookieTool::getIniDir() + "Cookie.ini");
    TStringList values;
    values.Add(std::string("RegMapId=") + c.RegMapId);
    values.Add(std::string("StatCropNo=") + c.StatCropNo);
    values.Add(std::string("DekadNo=") + c.DekadNo);
    cookie.updateFile("LeftFrame", &values);
    int code = -1, crop = -1, dekad = -1;
    Panel->RetrieveState(code, crop, dekad);
    EXPECT_EQ(code, c.Code) << c.Why;
    EXPECT_EQ(crop, c.Crop) << c.Why;
    EXPECT_EQ(dekad, c.Dekad) << c.Why;
  }
}

TEST_F(SelectionPanel, SuspendEmptiesThePanel) {
  Panel->Activate();
  Click("Korvana");
  Panel->Suspend();
  EXPECT_EQ(Panel->NutsareaListbox()->count(), 0);
  EXPECT_EQ(Panel->CropComboBox()->count(), 0);
  EXPECT_FALSE(Panel->DataAvailable);
  EXPECT_FALSE(Panel->AdvStringGrid()->isEnabled());
  // 0 lies outside the dekads 1 to 36 and so cannot be mistaken for a choice.
  EXPECT_EQ(Panel->Decade(), 0);  // no button is on
  EXPECT_EQ(Panel->NutsCode(), 0);
  // Activated again (after a change of database) it starts over.
  Panel->Activate();
  // Korvana was unfolded before Suspend; only the root is listed now, so the open branches are not
  // restored.
  EXPECT_EQ(ListTexts(), QStringList{"Korvana"});
  EXPECT_EQ(Panel->Decade(), 19);
}

TEST_F(SelectionPanel, TheMapPageLoadsOnceAndRefusesFurtherNavigation) {
  // Activate is not called: the page is already there once SetUp has made the panel and given it
  // its main window.
  TWebBrowser* browser = Panel->NavigationMapBrowser();
  EXPECT_TRUE(browser->LocationURL().toString().endsWith("/maps/plugincheck.htm"));
  EXPECT_EQ(browser->Title(), "Navigation map");
  EXPECT_FALSE(browser->Navigate(QUrl("file:///elsewhere.htm")));
  EXPECT_TRUE(browser->LocationURL().toString().endsWith("/maps/plugincheck.htm"));
  std::vector<QString> titles;
  QObject::connect(browser, &TWebBrowser::TitleChanged, [&](const QString& t) { titles.push_back(t); });
  // Sent as if the user had clicked a region on the map: the link's target is handed on as a title
  // and reaches the listener that way.
  emit browser->anchorClicked(QUrl("KV12.htm"));
  EXPECT_EQ(titles, std::vector<QString>{"KV12.htm"});
}

}  // namespace
