#pragma once
// TImportZeltaFrame: the page "Import Zelta" of the data-management window. The analyst picks a
// Zelta file, which is scanned for its sensors, variables and land-cover classes, one of each,
// an indicator code (or a new one) and a crop; the Import button hands the run to the window.

#include <QLabel>
#include <QPushButton>

#include "datamgmt/UDfyfFrame.h"
#include "datamgmt/UZeltaReader.h"

class TImportZeltaFrame : public TDfyfFrame {
  Q_OBJECT
 public:
  explicit TImportZeltaFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  // The hidden list of land-cover numbers beside the shown names.
  QComboBox* getLandCoverCtrl() override { return cbLandCoverHidden; }
  // The file, the sensor and variable numbers and the land-cover number.
  QStringList getMiscArgs() override;
  void RunFinished() override;

  // Scans the file named in the input field for its combinations.
  void ScanFile();

  QLabel* lblActualAction;
  QLineEdit* edtInputFile;
  QPushButton* btnBrowseFile;
  QComboBox* cbSensor;
  QComboBox* cbVariable;
  QComboBox* cbLandCover;
  QComboBox* cbLandCoverHidden;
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
};
