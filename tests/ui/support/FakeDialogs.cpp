/*
 * Plays the user for code that opens dialogs. A call first records or counts the request, then
 * takes the front answer of the queue for its sort, so tests must script answers in the order the
 * dialogs will open. Opening one file, saving and choosing a folder share one queue through
 * NextFile. An object registers itself when constructed and takes itself out when destroyed, so it
 * must outlive the code that uses it.
 */
#include "FakeDialogs.h"

#include <QPrinter>

TFakeDialogs::TFakeDialogs() { SetDialogs(this); }

// Sets no service rather than restoring an earlier one, so the lifetimes of two such objects
// should not overlap.
TFakeDialogs::~TFakeDialogs() { SetDialogs(nullptr); }

std::vector<QString> TFakeDialogs::MessageTexts() const {
  std::vector<QString> texts;
  for (const TMessageBoxRequest& m : Messages) texts.push_back(m.Text);
  return texts;
}

TDialogButton TFakeDialogs::MessageBox(const TMessageBoxRequest& aRequest) {
  Messages.push_back(aRequest);
  // A scripted answer is returned as it is, even if the request does not offer that button.
  if (!FMessageAnswers.empty()) {
    const TDialogButton answer = FMessageAnswers.front();
    FMessageAnswers.pop_front();
    return answer;
  }
  if (aRequest.Buttons & dbOk) return dbOk;
  // Tries the bits from the lowest up: for buttons with bits 4 and 8 it returns 4. With no buttons
  // at all the loop does not run and OK is the answer.
  for (unsigned b = 1; b != 0 && b <= aRequest.Buttons; b <<= 1)
    if (aRequest.Buttons & b) return static_cast<TDialogButton>(b);
  return dbOk;
}

std::optional<QString> TFakeDialogs::NextFile(const TFileDialogRequest& aRequest) {
  FileDialogs.push_back(aRequest);
  if (FFileAnswers.empty()) return std::nullopt;
  const QString answer = FFileAnswers.front();
  FFileAnswers.pop_front();
  // An empty name has already left the queue, so it cancels exactly one dialog and the next one
  // gets the answer after it.
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

std::optional<QString> TFakeDialogs::OpenFileName(const TFileDialogRequest& aRequest) { return NextFile(aRequest); }

std::optional<QStringList> TFakeDialogs::OpenFileNames(const TFileDialogRequest& aRequest) {
  // Logged together with the other file dialogs, though the answers come from a separate queue of
  // lists.
  FileDialogs.push_back(aRequest);
  if (FFilesAnswers.empty()) return std::nullopt;
  const QStringList answer = FFilesAnswers.front();
  FFilesAnswers.pop_front();
  if (answer.isEmpty()) return std::nullopt;
  return answer;
}

std::optional<QString> TFakeDialogs::SaveFileName(const TFileDialogRequest& aRequest) { return NextFile(aRequest); }

std::optional<QString> TFakeDialogs::ExistingFolder(const TFileDialogRequest& aRequest) { return NextFile(aRequest); }

std::optional<QColor> TFakeDialogs::Color(const QColor&, const QString&) {
  // Only the number of colour dialogs is kept, not the initial colour or the caption.
  ++ColorDialogs;
  if (FColorAnswers.empty()) return std::nullopt;
  const QColor answer = FColorAnswers.front();
  FColorAnswers.pop_front();
  if (!answer.isValid()) return std::nullopt;
  return answer;
}

namespace {

// The next scripted PDF file as the printer; false when none is left or it is empty.
bool PrintToNext(std::deque<QString>& aAnswers, QPrinter& aPrinter) {
  if (aAnswers.empty()) return false;
  const QString file = aAnswers.front();
  aAnswers.pop_front();
  if (file.isEmpty()) return false;
  // Setting the format explicitly gives a PDF whatever the suffix of the name. On the false paths
  // above, the printer stays untouched.
  aPrinter.setOutputFormat(QPrinter::PdfFormat);
  aPrinter.setOutputFileName(file);
  return true;
}

}  // namespace

bool TFakeDialogs::Print(QPrinter& aPrinter) {
  ++PrintDialogs;
  return PrintToNext(FPrintAnswers, aPrinter);
}

bool TFakeDialogs::DefaultPrinter(QPrinter& aPrinter) {
  ++DefaultPrinters;
  // Has its own queue, so an answer meant for the print dialog is not used up by a print without
  // one.
  return PrintToNext(FPrinterAnswers, aPrinter);
}

std::optional<TLoginAnswer> TFakeDialogs::Login(const TLoginRequest& aRequest) {
  Logins.push_back(aRequest);
  if (FLoginAnswers.empty()) return std::nullopt;
  const TLoginAnswer answer = FLoginAnswers.front();
  FLoginAnswers.pop_front();
  return answer;
}

std::optional<QString> TFakeDialogs::InputText(const TInputRequest& aRequest) {
  TextDialogs.push_back(aRequest);
  if (FTextAnswers.empty()) return std::nullopt;
  // The entry itself may be empty, which cancels this dialog; an empty string is passed on as a
  // real answer, unlike in the file dialogs.
  const std::optional<QString> answer = FTextAnswers.front();
  FTextAnswers.pop_front();
  return answer;
}
