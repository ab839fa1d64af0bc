#pragma once
// TExcludedYearSaveForm: the small modal dialog of the yield check that stores the exclusion of a
// year with a reason in STAT_REGION_EXCLUSIONS, or removes a stored one. One instance is created
// at start-up and reached through ExcludedYearSaveForm(). A write that fails, or that touches no
// row, is reported as an error and ends the dialog with kFailed, so that the caller leaves its
// grid as it was.

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

enum TSaveMode { smSave, smRestore, smNone };

class TExcludedYearSaveForm : public QDialog {
  Q_OBJECT
 public:
  // The modal result of a failed database write (OK is QDialog::Accepted, Cancel 2).
  static constexpr int kOk = QDialog::Accepted;
  static constexpr int kCancel = 2;
  static constexpr int kFailed = 3;

  explicit TExcludedYearSaveForm(QWidget* aParent = nullptr);

  TSaveMode SaveMode() const { return FSaveMode; }
  void SetSaveMode(TSaveMode aValue);
  int NutsCode = 0;
  int StatCropNo = 0;
  int Year() const { return FYear; }
  void SetYear(int aValue);
  float Yield() const { return FYield; }
  void SetYield(float aValue);
  std::string GetReason() const;
  void SetReason(const std::string& aValue);

  // Shows the dialog modally (through the runner while one is set) and answers its result.
  int ShowModal();
  // Test seam: runs the shown dialog instead of the event loop.
  using TRunner = std::function<int(TExcludedYearSaveForm& aForm)>;
  static void SetRunner(TRunner aRunner);

  // The OK button: stores or removes the row; closes the dialog unless the reason is empty.
  void BitBtnOkClick();
  // One tick of the reason timer: a reason above 128 characters is cut and the program beeps.
  void Timer1Timer();

  QLineEdit* AdvEditYear = nullptr;
  QLineEdit* AdvEditYield = nullptr;
  QLineEdit* edtReason = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QTimer* Timer1 = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void Prepare();
  TSaveMode FSaveMode = smSave;
  int FYear = 0;
  float FYield = 0;
};

// The instance made at start-up; nullptr before (and after) it.
TExcludedYearSaveForm* ExcludedYearSaveForm();
void SetExcludedYearSaveForm(TExcludedYearSaveForm* aForm);
