#pragma once
// TNewIndicatorForm: the modal dialog "New Indicator" in which the analyst defines a new
// indicator code and name; OK inserts the row into the indicators table and closes the dialog
// only when the row was inserted.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TNewIndicatorForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNewIndicatorForm(QWidget* aParent = nullptr);
  // Valid after OK: the code trimmed of blanks and the name as typed.
  const QString& IndicatorCode() const { return FIndicatorCode; }
  const QString& IndicatorName() const { return FIndicatorName; }

  QLineEdit* edtNewCode;
  QLineEdit* edtNewName;
  QLabel* LblNumber;  // the number the stored name begins with
  QLabel* LblNote;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  void btnOKClick();
  void btnCancelClick();
  QString FIndicatorCode;
  QString FIndicatorName;
};
