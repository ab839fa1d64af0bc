#pragma once
// TImportVoskFrame: the page "Import Vosk" of the data-management window. The analyst names a
// folder (typing waits until the field has settled for a second), a file extension and a
// land-cover class found in the files, an indicator code (or a new one) and a crop; the Import
// button hands the run to the window.

#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "datamgmt/UDfyfFrame.h"

class TImportVoskFrame : public TDfyfFrame {
  Q_OBJECT
 public:
  explicit TImportVoskFrame(QWidget* aParent = nullptr);

  void FrameActivate(QObject* aSender) override;
  QComboBox* getLandCoverCtrl() override { return cbLandCover; }
  // The folder, the file mask and the land-cover class.
  QStringList getMiscArgs() override;
  void Reset() override;
  void RunFinished() override;

  // "Scan input files for codes".
  void btnFillLccListClick();

  QLabel* LblAction;
  QLineEdit* edtInputFolder;
  QPushButton* btnBrowseFolder;
  QComboBox* cbFileExt;
  QComboBox* cbLandCover;
  QPushButton* btnFillLccList;
  QPushButton* btnImport;
  QTimer* Timer1;

 protected:
  // The crops of the first indicator are shown as soon as the list is filled.
  void IndicatorsFilled() override { IndicatorChange(); }
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  void FolderChange();
  void FillMasks();
  void CountInputFiles();
  void Timer1Timer();
  void BrowseClick();
  void IndicatorChange();
  void NewCodeClick();
  void ImportClick();
  QString FLastFolderText;
  bool FBrowsing = false;
};
