/*
 * Builds the dialog and drives its two buttons. Showing it displays the number the stored name is
 * due to get; OK checks the input without the database and then hands it to AddNewIndicator. A
 * fault is shown in a message and leaves the dialog open with the typed text in place. Both
 * buttons clear the fields when they close the dialog, so the same form object opens empty the
 * next time.
 */
#include "datamgmt/UNewIndicatorForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "datamgmt/UNewIndicator.h"
#include "framework/UIniDatabase.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"
#include "ui/UWindowCaption.h"

TNewIndicatorForm::TNewIndicatorForm(QWidget* aParent) : QDialog(aParent) {
  setObjectName("NewIndicatorForm");
  setWindowTitle("New Indicator");
  edtNewCode = new QLineEdit(this);
  edtNewCode->setObjectName("edtNewCode");
  edtNewName = new QLineEdit(this);
  edtNewName->setObjectName("edtNewName");
  // With the three characters of number and blank, 64 typed ones make at most 67, within the 100
  // of kIndicatorNameLength.
  edtNewName->setMaxLength(64);
  LblNote = new QLabel("Note: pressing OK will cause that a new record is added to table Indicators", this);
  LblNote->setObjectName("LblNote");
  LblNote->setWordWrap(true);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");

  // The stored name is the number and the description: the number stands before the field.
  LblNumber = new QLabel(this);
  LblNumber->setObjectName("LblNumber");
  LblNumber->setToolTip("The number put before the description in the stored name");
  auto* name = new QHBoxLayout;
  name->addWidget(LblNumber);
  name->addWidget(edtNewName, 1);
  auto* form = new QFormLayout;
  form->addRow("&Code:", edtNewCode);
  form->addRow("&Description:", name);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(LblNote);
  layout->addLayout(buttons);
  setMinimumWidth(360);
  KeepCaptionWhole(*this);

  // The row's field is a layout and not a widget, so QFormLayout sets no buddy itself; without
  // this line the label's shortcut would not lead to the edit field.
  if (auto* label = qobject_cast<QLabel*>(form->labelForField(name))) label->setBuddy(edtNewName);
  ConnectGuarded(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  ConnectGuarded(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

// The number is asked for at each showing, not in the constructor, so a reopened form takes
// indicators added meanwhile into account.
void TNewIndicatorForm::showEvent(QShowEvent* aEvent) {
  QDialog::showEvent(aEvent);
  try {
    LblNumber->setText(QString::fromStdString(NewIndicatorNumber(IniDatabaseBroker())));
  } catch (const std::exception&) {
    LblNumber->clear();  // no database to ask: the OK reports that
  }
}

void TNewIndicatorForm::btnOKClick() {
  // The code is trimmed here, while the name goes on as typed, since the check and the insert trim
  // it themselves.
  const QString code = edtNewCode->text().trimmed();
  const QString name = edtNewName->text();
  const std::string fault = CheckNewIndicator(code.toStdString(), name.toStdString());
  if (!fault.empty()) {
    ShowError(QString::fromStdString(fault));
    return;
  }
  try {
    const TNewIndicatorResult result =
        AddNewIndicator(IniDatabaseBroker(), code.toStdString(), name.toStdString());
    if (!result.Added) {
      ShowError(QString::fromStdString(result.Error));
      return;
    }
  } catch (const std::exception& e) {
    // Raised errors, such as a closed connection, end here with their text shown and nothing
    // cleared, so OK can be pressed again.
    TMessageBoxRequest request;
    request.Text = QString::fromStdString(e.what());
    Dialogs().MessageBox(request);
    return;
  }
  // Set before accept, so a caller can read them as soon as the dialog closes; they come from the
  // local copies, which clearing the fields does not change.
  FIndicatorCode = code;
  FIndicatorName = name;
  edtNewCode->clear();
  edtNewName->clear();
  accept();
}

// The stored code and name are left alone: after Cancel they still hold those of an earlier OK, or
// are empty.
void TNewIndicatorForm::btnCancelClick() {
  edtNewCode->clear();
  edtNewName->clear();
  reject();
}
