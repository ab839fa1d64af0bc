#pragma once
// TDerivationFrame: what the three pages that derive a new indicator from a stored one share. The
// analyst picks the source indicator, a window of dekads, the code the results are written under
// (or a new one), a crop and whether stored values may be overwritten; Go hands the run to the
// window. The pages differ in their further controls, the checks of Go and the proposal for a new
// code.

#include <QLabel>
#include <QToolButton>
#include <initializer_list>
#include <vector>

#include "datamgmt/UDfyfFrame.h"

class TDerivationFrame : public TDfyfFrame {
  Q_OBJECT
 public:
  // aSection: the frame's section of the preference file.
  TDerivationFrame(const QString& aAction, const char* aSection, QWidget* aParent = nullptr);

  // The new indicator; cbIndicatorCode is the source indicator.
  QComboBox* getIndicatorCtrl() override { return cbNewIndicatorCode; }
  QComboBox* getStartDekadCtrl() override { return cbStartDekad; }
  QComboBox* getEndDekadCtrl() override { return cbEndDekad; }
  void RunFinished() override;

  // The dekads of a year in the order of the season that starts with the calendar start month.
  static std::vector<int> SeasonOrder();
  // The number of the selected dekad of a dekad box.
  static int DekadOf(const QComboBox* aBox) { return aBox->currentData().toInt(); }

  QLabel* LblAction;
  QComboBox* cbStartDekad;
  QComboBox* cbEndDekad;
  QComboBox* cbNewIndicatorCode;
  QPushButton* btnImport;

 protected:
  // The rows above the page's own (action, database, source indicator) and below them (dekads,
  // new code, crop, overwrite, Go; aHidden: the page's hidden controls).
  void addHeadRows();
  void addTailRows(std::initializer_list<QWidget*> aHidden = {});
  // Fills a dekad box with the dekads of aDekads, their labels shown, their numbers as data.
  static void fillDekads(QComboBox* aBox, const std::vector<int>& aDekads);
  // The steps every page's activation shares: the source indicators (every one), the overwrite
  // box from the preferences, then the source table, the codes that may be overwritten and the
  // crops for the selected one.
  void fillSources();
  void readOverwritePreference();
  void fillCodes();
  // Empties the boxes without their change handling.
  static void clearBoxes(std::initializer_list<QComboBox*> aBoxes);

  // The proposal of the new-indicator dialog for the selected source.
  virtual QString proposedCode() const = 0;
  virtual QString proposedName() const = 0;
  // The checks of Go; false when the run must not start (the analyst has been told).
  virtual bool goAllowed() = 0;
  // The selected source indicator's name without its number prefix ("07 ").
  QString sourceName() const { return cbIndicatorCode->currentData().toString().mid(3); }
  // Whether source or new code is empty (reported); the common first check of Go.
  bool codesMissing() const;

 private:
  void SourceChange();
  void NewCodeChange(bool aByUser);
  void NewCodeClick();
  void GoClick();
  const char* FSection;
  QString FCropBeforeRun;
};
