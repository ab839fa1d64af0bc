#pragma once
// TImportZeltaFrame: the page "Import Zelta" of the data-management window. The analyst picks a
// Zelta file, which is scanned for its sensors, variables and land-cover classes, one of each,
// an indicator code (or a new one) and a crop; the Import button hands the run to the window.

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "datamgmt/UDfyfFrame.h"
#include "datamgmt/UZeltaReader.h"

class TNewIndicatorForm;

class TImportZeltaFrame : public TDfyfFrame {
  Q_OBJECT
 public:
  explicit TImportZeltaFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  QComboBox* getCropCtrl() override { return cbCrops; }
  QLineEdit* getDbFileCtrl() override { return edtDbFile; }
  QComboBox* getIndicatorCtrl() override { return cbIndicatorCode; }
  QComboBox* getLandCoverCtrl() override { return cbLandCoverHidden; }
  QCheckBox* getOverwriteCtrl() override { return chkOverwrite; }
  QStringList getMiscArgs() override;
  QComboBox* getStartDekadCtrl() override { return nullptr; }
  QComboBox* getEndDekadCtrl() override { return nullptr; }
  QPlainTextEdit* getMemoCtrl() override { return nullptr; }
  void setDbFile(const QString& aPath) override;
  void setDsn(const QString& aDataSourceName) override;
  void RunFinished() override;

  // Scans the file named in the input field for its combinations.
  void ScanFile();

  QLabel* lblActualAction;
  QLineEdit* edtDbFile;
  QCheckBox* chkUseDsn;
  QLineEdit* edtInputFile;
  QPushButton* btnBrowseFile;
  QComboBox* cbSensor;
  QComboBox* cbVariable;
  QComboBox* cbLandCover;
  QComboBox* cbLandCoverHidden;
  QComboBox* cbIndicatorCode;
  QPushButton* btnNewCode;
  QToolButton* SpeedButton2;
  QComboBox* cbCrops;
  QCheckBox* chkOverwrite;
  QPushButton* btnImport;

 private:
  void FillVariables();
  void FillLandCovers();
  void IndicatorChange();
  void InputFileLeft();
  void BrowseClick();
  void NewCodeClick();
  void ImportClick();
  QString FCurrentFolder;
  TZeltaScan FScan;
  TNewIndicatorForm* FNewIndicator = nullptr;
};
