#pragma once
// The user-message sink: the one channel through which every part of the system reports to the
// analyst. A message goes synchronously to the one registered receiver (the main window, the
// batch window, or the data-management window while it is open); before any receiver is
// registered it is shown in a message box. Beside it stand the enumerations many parts share.

#include <exception>
#include <functional>
#include <string>

#include "framework/UObject.h"

enum TUserMessageType : int { umtInfo, umtWarning, umtError };

// Stored as the letters R, S, M, N (see TSettingsManagerBase).
enum TAnalysisType : int { atRegression, atScenario, atMovingAverage, atNone };

// Kind of a database file chosen in the database switcher.
enum TFileBasedDbSystem : int { fdNone, fdAccess, fdSqlite, fdFirebird };

// File extensions of database files: "mdb", "accdb", "db", "db3", "fdb".
enum TFileBasedExtension : int { feMdb, feAccdb, feDb, feDb3, feFdb };

class TUserMessage;

// A window that handles user messages. It reads the sink's text and MessageType while it
// handles the message. A receiver that is destroyed while registered unregisters itself.
class TUserMessageReceiver {
 public:
  virtual ~TUserMessageReceiver();
  virtual void UMLogMessage(TUserMessage& aSink) = 0;
};

class TUserMessage : public TObject {
 public:
  // Stores text and kind, then hands the sink to the registered receiver and returns after it
  // has finished; an error the receiver raises goes to the receiver-error handler, never to the
  // caller. Without a receiver the text is shown in a message box of the kind.
  void setText(const std::string& aText, TUserMessageType aType);
  const std::string& text() const { return FText; }
  TUserMessageType MessageType() const { return FType; }

 private:
  std::string FText;
  TUserMessageType FType = umtInfo;
};

// The one sink; exists for the whole run of the program.
TUserMessage& GetUserMessage();

// Registers the receiver of user messages (replacing the former one); nullptr unregisters.
void SetMessageTarget(TUserMessageReceiver* aTarget);
TUserMessageReceiver* GetMessageTarget();

// Registers a receiver for the lifetime of the scope and restores the former one afterwards,
// also when the scope is left through an error.
class TMessageTargetScope {
 public:
  explicit TMessageTargetScope(TUserMessageReceiver* aTarget);
  ~TMessageTargetScope();
  TMessageTargetScope(const TMessageTargetScope&) = delete;
  TMessageTargetScope& operator=(const TMessageTargetScope&) = delete;

 private:
  friend class TUserMessageReceiver;
  TUserMessageReceiver* FPrevious;
  TMessageTargetScope* FOuter;
};

// Modal message box with one OK button and the icon of the kind. The window program installs
// its dialogs service here; the default writes the text to standard error.
using TMessageBoxHandler = std::function<void(const std::string& aText, TUserMessageType aType)>;
void SetMessageBoxHandler(TMessageBoxHandler aHandler);  // empty: the default
void ShowMessageBox(const std::string& aText, TUserMessageType aType);

// Where an error raised by a receiver while it handles a message goes (the program's handler of
// unhandled errors); the default writes "<class>: <message>" to standard error.
using TReceiverErrorHandler = std::function<void(const std::exception& aError)>;
void SetReceiverErrorHandler(TReceiverErrorHandler aHandler);  // empty: the default
