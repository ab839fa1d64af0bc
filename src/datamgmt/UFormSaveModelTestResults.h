#pragma once
// TFormSaveModelTestResults: the modal dialog "Apply and export model test results?". After the
// settings duplicator wrote a settings file with the current model repeated for other areas and
// dekads, it can apply that file (the batch engine fits and saves every copy, the batch window
// showing its progress) and then export the regression models it saved to a CSV file.

#include <QDialog>
#include <string>

#include "datamgmt/UModelTestApply.h"
#include "datamgmt/UModelTestExport.h"
#include "framework/UUserMessage.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TFormSaveModelTestResults : public QDialog {
  Q_OBJECT
 public:
  // aBatchRun shows the batch window over a settings file; aSelection names areas and crops.
  TFormSaveModelTestResults(TModelTestBatchRun aBatchRun, TExportSelection aSelection, QWidget* aParent = nullptr);

  void SetSettingsFile(const std::string& aFile);
  const std::string& SettingsFile() const { return FSettingsFile; }
  void SetAnalysisType(TAnalysisType aValue);
  std::string GetAnalysisType() const;
  const std::string& OutputFile() const { return FOutputFile; }

  // Applies and/or exports as the boxes say; the dialog closes afterwards. Errors are raised
  // to the caller after the analyst's state is restored.
  void BitBtnOkClick();
  // Asks for the export file; false when none was chosen.
  bool SelectOutputFile();

  QLabel* LblExplanation;
  QLabel* LblFile;
  QLabel* LblActualFile;
  QLabel* LblQuestion;
  QCheckBox* ChkApplyAndSave;
  QCheckBox* ChkExportResults;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;

 protected:
  void resizeEvent(QResizeEvent* aEvent) override;

 private:
  void ChkApplyAndSaveClick();
  void ShowFileName();

  TModelTestBatchRun FBatchRun;
  TExportSelection FSelection;
  std::string FSettingsFile;
  std::string FOutputFile;
  TAnalysisType FAnalysisType = atRegression;
};
