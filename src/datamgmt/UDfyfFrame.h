#pragma once
// TDfyfFrame: the base of the operation frames of the data-management window. Each frame names
// its controls to the window (crop, database, indicator, land cover, overwrite, dekads), hands it
// the page's further arguments, shows the target database, and shares the filling of the
// indicator and crop lists. Crop items carry the crop number (0 for "All") as their data,
// indicator items the indicator's name.

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <vector>

#include "ui/UWindowMessages.h"

// Messages of the data-management window (WParam: the sending frame).
class TNewIndicatorForm;

enum TDataMgmtMessage : int {
  UM_LandCoverChanged = 0x040D,
  UM_IndicatorChanged = 0x040E,
  UM_OverwriteChanged = 0x040F,
  UM_RunProc = 0x0410,
};

class TDfyfFrame : public QWidget {
  Q_OBJECT
 public:
  explicit TDfyfFrame(QWidget* aParent = nullptr);

  // Prepares the page each time it becomes visible or the window is activated.
  virtual void FrameActivate(QObject* aSender) = 0;
  QComboBox* getCropCtrl() { return cbCrops; }
  QLineEdit* getDbFileCtrl() { return edtDbFile; }
  // The indicator the run writes: the page's indicator list unless the page says otherwise.
  virtual QComboBox* getIndicatorCtrl() { return cbIndicatorCode; }
  // The controls a page may lack: nullptr unless it has them.
  virtual QComboBox* getLandCoverCtrl() { return nullptr; }
  QCheckBox* getOverwriteCtrl() { return chkOverwrite; }
  virtual QStringList getMiscArgs() = 0;
  virtual QComboBox* getStartDekadCtrl() { return nullptr; }
  virtual QComboBox* getEndDekadCtrl() { return nullptr; }
  virtual QPlainTextEdit* getMemoCtrl() { return nullptr; }
  // The target database: a file, or a data source name (the hidden "is DSN" switch on).
  void setDbFile(const QString& aPath);
  void setDsn(const QString& aDataSourceName);
  // Empties the database field and the indicator, land-cover and crop lists.
  virtual void Reset();
  // Called by the window when a run this frame started has ended (also after an error).
  virtual void RunFinished() {}

  // The window the frame sends its messages to.
  void SetHostWindow(TMessageWindow* aWindow) { FHost = aWindow; }
  TMessageWindow* HostWindow() const { return FHost; }

  // Fills the indicator list with the indicators that may be overwritten, then IndicatorsFilled.
  void fillIndicators();
  // Sets the source table of an indicator: "CROP_INDICATOR_DATA", "INDICATOR_DATA" or empty.
  void checkSourceTable(const QString& aIndicatorCode);
  void fillCropsForIndicator(const QString& aIndicatorCode);
  void clearCrops();
  // Adds the crops that have yield statistics to the crop list.
  void fillCrops();
  const QString& SrcTable() const { return FSrcTable; }

  // The controls every operation page has, made by newDbFileField and newCodeAndCropFields, and
  // the page's indicator list, which the page makes itself.
  QLineEdit* edtDbFile = nullptr;
  QCheckBox* chkUseDsn = nullptr;
  QComboBox* cbIndicatorCode = nullptr;
  QPushButton* btnNewCode = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QComboBox* cbCrops = nullptr;
  QCheckBox* chkOverwrite = nullptr;

 protected:
  // After fillIndicators has selected the first indicator (its change handler does not fire).
  virtual void IndicatorsFilled() {}
  bool Send(int aMsg) { return SendWindowMessage(FHost, aMsg, this); }
  // Appends a line to the window's log (through the user-message sink).
  static void Log(const QString& aText);
  // Selects the item of that text, else the first.
  static void SelectText(QComboBox* aBox, const QString& aText);

  // The page makes its controls in the order of its focus chain, so the shared ones come from
  // these calls at their place: the read-only database field and its hidden "is DSN" switch; the
  // "New code" button and its hint, the crop list (its hint the crop number) and the overwrite
  // switch.
  void newDbFileField();
  void newCodeAndCropFields();
  // The dialog of the "New code" button, made at its first use.
  TNewIndicatorForm& newIndicatorForm();
  // A flat button that only carries a hint.
  QToolButton* newHintButton(const char* aName, const QString& aHint);
  // The rows of the indicator code to write (aCaption, aCode, with "New code" and its hint
  // beside it), the crop and the overwrite switch.
  void addCodeAndCropRows(const QString& aCaption, QComboBox* aCode);
  // The folder and the overwrite switch an import page keeps in Cookie.ini under aSection. Recall
  // sets the switch and returns the folder when it still exists, else the home folder; without a
  // cookie file in use: the home folder, no overwriting. Remember writes what changed, the folder
  // ending in '/'.
  QString recallImportChoices(const char* aSection);
  void rememberImportChoices(const char* aSection, QString aFolder);

  // The page's layout, row by row: a caption and its field, optionally a widget beside the field.
  // The caption is the field's buddy, so that its "&" key moves the focus there.
  void addRow(const QString& aCaption, QWidget* aField, QWidget* aExtra = nullptr);
  // Ends the rows: the hidden controls (hidden here), free space, and the button that starts the run at the
  // bottom right.
  void addFooter(QPushButton* aRun, const std::vector<QWidget*>& aHidden);
  // Two widgets side by side at the start of one field of a row.
  QWidget* pairOf(QWidget* aFirst, QWidget* aSecond);
  template <class TWidget>
  static TWidget* named(TWidget* aWidget, const char* aName) {
    aWidget->setObjectName(aName);
    return aWidget;
  }

  bool FBusy = false;
  QString FSrcTable;

 private:
  TMessageWindow* FHost = nullptr;
  TNewIndicatorForm* FNewIndicator = nullptr;
  QGridLayout* FRows = nullptr;
  int FRow = 0;
};
