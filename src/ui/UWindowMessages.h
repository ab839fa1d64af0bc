#pragma once
// Window messages of the user range: how pages and frames talk to the window that hosts them
// (the main window, or the data-management window). A message is sent synchronously with the
// sending frame as first parameter and a number as second; the receiving window finds its
// handler in a table of message numbers. Nothing the handling throws reaches the sender: it goes
// to the handler of unhandled exceptions with the receiving window as sender.

#include <QObject>
#include <cstddef>

// Messages of the main window.
enum TMainWindowMessage : int {
  UMLogMessage = 0x0401,            // a user message (the sink's, handled through its receiver)
  UM_RegressionSubChange = 0x0402,  // sub-page change of the regression frame
  UM_ScenarioSubChange = 0x0403,    // sub-page change of the scenario frame
  UM_SyncExcludedYears = 0x0404,    // merge excluded years; 0 regression, 1 scenario, 2 nothing
  UM_SelectionChanged = 0x0405,     // 1 a dekad was chosen, 0 the crop list was emptied
  UM_DataChanged = 0x0406,          // years or exclusions changed
  UM_TargetYearChanged = 0x0407,    // the target year changed
  UM_TimetrendChanged = 0x0408,     // a trend option changed
  UM_SaveModel = 0x0409,            // save the current model
  UM_ShowDataAnalysis = 0x040A,     // show the data-analysis page
  UM_ShowTimetrend = 0x040B,        // show the time-trend page
  UM_ExportSettings = 0x040C,       // export the current settings
  UM_MovingAvgSubChange = 0x040D,   // sub-page change of the moving-average frame
};

struct TWindowMessage {
  int Msg = 0;
  QObject* Sender = nullptr;  // the sending frame
  long long LParam = 0;
};

// A window that receives window messages. It must also be a QObject (the sender reported for
// what its handling throws).
class TMessageWindow {
 public:
  virtual ~TMessageWindow();
  // Handles the message; false when the window has no handler for its number.
  virtual bool WindowMessage(const TWindowMessage& aMessage) = 0;
};

// Sends a message to aWindow and returns once it is handled; false when aWindow is nullptr or has
// no handler for it. Never throws.
bool SendWindowMessage(TMessageWindow* aWindow, int aMsg, QObject* aSender, long long aLParam = 0);

// The main window, registered while it exists; pages send to it.
void SetMainMessageWindow(TMessageWindow* aWindow);
TMessageWindow* MainMessageWindow();
inline bool SendToMainWindow(int aMsg, QObject* aSender, long long aLParam = 0) {
  return SendWindowMessage(MainMessageWindow(), aMsg, aSender, aLParam);
}

// A window's table of handlers: a message number and the member that handles it.
template <class W>
struct TMessageHandler {
  int Msg;
  void (W::*Handler)(const TWindowMessage& aMessage);
};

// Runs the handler of aMessage's number from aTable; false when the table has none.
template <class W, std::size_t N>
bool DispatchWindowMessage(W& aWindow, const TMessageHandler<W> (&aTable)[N], const TWindowMessage& aMessage) {
  for (const TMessageHandler<W>& entry : aTable)
    if (entry.Msg == aMessage.Msg) {
      (aWindow.*entry.Handler)(aMessage);
      return true;
    }
  return false;
}
