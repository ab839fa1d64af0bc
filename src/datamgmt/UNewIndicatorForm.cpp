#include "datamgmt/UNewIndicatorForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "datamgmt/UNewIndicator.h"
#include "framework/UIniDatabase.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedSlot.h"

TNewIndicatorForm::TNewIndicatorForm(QWidget* aParent) : QDialog(aParent) {
  setObjectName("NewIndicatorForm");
  setWindowTitle("New Indicator");
  edtNewCode = new QLineEdit(this);
  edtNewCode->setObjectName("edtNewCode");
  edtNewName = new QLineEdit(this);
  edtNewName->setObjectName("edtNewName");
  edtNewName->setMaxLength(64);
  LblNote = new QLabel("Note: pressing OK will cause that a new record is added to table Indicators", this);
  LblNote->setObjectName("LblNote");
  LblNote->setWordWrap(true);
  btnOK = new QPushButton("OK", this);
  btnOK->setObjectName("btnOK");
  btnOK->setDefault(true);
  btnCancel = new QPushButton("Cancel", this);
  btnCancel->setObjectName("btnCancel");

  auto* form = new QFormLayout;
  form->addRow("&Code:", edtNewCode);
  form->addRow("&Description:", edtNewName);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(LblNote);
  layout->addLayout(buttons);
  setMinimumWidth(360);

  ConnectGuarded(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  ConnectGuarded(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TNewIndicatorForm::btnOKClick() {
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
    TMessageBoxRequest request;
    request.Text = QString::fromStdString(e.what());
    Dialogs().MessageBox(request);
    return;
  }
  FIndicatorCode = code;
  FIndicatorName = name;
  edtNewCode->clear();
  edtNewName->clear();
  accept();
}

void TNewIndicatorForm::btnCancelClick() {
  edtNewCode->clear();
  edtNewName->clear();
  reject();
}
