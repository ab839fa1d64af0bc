#pragma once
// How an import tells what it does. The import itself touches no window: it hands its messages
// and its progress to an observer, which the window program maps to its log (through signals when
// the import runs on a worker thread) and tests collect.

#include <string>

#include "framework/UUserMessage.h"

// Progress of one file: the lines read so far in its first pass (checking every line) or its
// second (writing the values); of a derivation: the records written into its table.
struct TImportProgress {
  std::string FileName;  // without folder
  bool Writing = false;
  long long Lines = 0;
  bool Finished = false;  // the last report of the pass
  std::string Unit = "lines";  // what Lines counts
};

class TImportObserver {
 public:
  virtual ~TImportObserver() = default;
  virtual void Report(const std::string& aText, TUserMessageType aType) = 0;
  // Called per file at its start and end and after every thousand lines of each pass.
  virtual void Progress(const TImportProgress& aProgress) { (void)aProgress; }
};

// Hands the messages to the user-message sink; shows no progress. For use on the GUI thread.
class TSinkObserver : public TImportObserver {
 public:
  void Report(const std::string& aText, TUserMessageType aType) override {
    GetUserMessage().setText(aText, aType);
  }
};
