#pragma once
// TFormSynchronise: the modal "Synchronise?" dialog shown when chosen indicators miss values in
// years not yet excluded. Its answer: Yes "Synchronise the time trend", No "Back to data analysis
// tab" (which first asks the main window to show the data-analysis page), Cancel.

#include <QDialog>
#include <functional>

class TFormSynchronise : public QDialog {
  Q_OBJECT
 public:
  enum TAnswer { saYes = 1, saNo = 2, saCancel = 3 };  // closing the window otherwise: 0, Cancel
  explicit TFormSynchronise(QWidget* aParent = nullptr);

  // Shows the dialog modally (or asks the installed answerer) and returns the answer; the Back
  // button sends UM_ShowDataAnalysis to the main window before the dialog closes.
  static TAnswer Ask(QWidget* aParent);
  // Test seam: answers instead of the dialog.
  static void SetAnswerer(std::function<TAnswer()> aAnswerer);
};
