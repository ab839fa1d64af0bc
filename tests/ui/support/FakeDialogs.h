#pragma once
// A dialogs service for tests: it records every dialog the code opens and answers from scripted
// queues, one per sort of dialog, without showing anything. A dialog without a scripted answer
// takes its default: a message box the first of its buttons (OK where it has one), a file,
// folder, colour or text dialog "cancelled".

#include <deque>
#include <optional>
#include <vector>

#include "ui/UDialogs.h"

class TFakeDialogs : public IDialogs {
 public:
  // Installs itself for its lifetime.
  TFakeDialogs();
  ~TFakeDialogs() override;

  void AnswerMessage(TDialogButton aButton) { FMessageAnswers.push_back(aButton); }
  // An empty name, list or an invalid colour answers "cancelled".
  void AnswerFile(const QString& aFile) { FFileAnswers.push_back(aFile); }
  void AnswerFiles(const QStringList& aFiles) { FFilesAnswers.push_back(aFiles); }
  void AnswerColor(const QColor& aColor) { FColorAnswers.push_back(aColor); }
  // The print dialog answers by printing to this PDF file; unscripted it is cancelled.
  void AnswerPrint(const QString& aPdfFile) { FPrintAnswers.push_back(aPdfFile); }
  // The default printer prints to this PDF file; unscripted there is no printer.
  void AnswerDefaultPrinter(const QString& aPdfFile) { FPrinterAnswers.push_back(aPdfFile); }
  // A login without a scripted answer is cancelled.
  void AnswerLogin(const QString& aUsername, const QString& aPassword) {
    FLoginAnswers.push_back({aUsername, aPassword});
  }
  // A text dialog's answer; nothing answers "cancelled" (also when no answer is left).
  void AnswerText(const std::optional<QString>& aText) { FTextAnswers.push_back(aText); }

  // What was asked, in order.
  std::vector<TMessageBoxRequest> Messages;
  std::vector<TFileDialogRequest> FileDialogs;  // open, save and folder dialogs
  int ColorDialogs = 0;
  int PrintDialogs = 0;
  int DefaultPrinters = 0;  // prints without a dialog
  std::vector<TLoginRequest> Logins;
  std::vector<TInputRequest> TextDialogs;
  // The texts of the message boxes, in order.
  std::vector<QString> MessageTexts() const;

  TDialogButton MessageBox(const TMessageBoxRequest& aRequest) override;
  std::optional<QString> OpenFileName(const TFileDialogRequest& aRequest) override;
  std::optional<QStringList> OpenFileNames(const TFileDialogRequest& aRequest) override;
  std::optional<QString> SaveFileName(const TFileDialogRequest& aRequest) override;
  std::optional<QString> ExistingFolder(const TFileDialogRequest& aRequest) override;
  std::optional<QColor> Color(const QColor& aInitial, const QString& aCaption) override;
  bool Print(QPrinter& aPrinter) override;
  bool DefaultPrinter(QPrinter& aPrinter) override;
  std::optional<TLoginAnswer> Login(const TLoginRequest& aRequest) override;
  std::optional<QString> InputText(const TInputRequest& aRequest) override;

 private:
  std::optional<QString> NextFile(const TFileDialogRequest& aRequest);
  std::deque<TDialogButton> FMessageAnswers;
  std::deque<QString> FFileAnswers;
  std::deque<QStringList> FFilesAnswers;
  std::deque<QColor> FColorAnswers;
  std::deque<QString> FPrintAnswers;
  std::deque<QString> FPrinterAnswers;
  std::deque<TLoginAnswer> FLoginAnswers;
  std::deque<std::optional<QString>> FTextAnswers;
};
