#pragma once
// TOutputFrameRegr: the "Output" sub-page of the regression analysis. ShowOutput runs the search
// (TRegressionOutput) and shows its models in one grid: a radio button per model, its link, up to
// five statistics and the coloured t-values; the best model by the criterion is selected. The
// tooltips of the links and coefficient headers name their indicators. Save and Export hand over
// to the main window by window messages. The page loads the numerical library when it is created.

#include <QLabel>
#include <QPushButton>
#include <memory>

#include "analysis/UOutputFrame.h"
#include "analysis/URegressionOutput.h"
#include "ui/UGridModel.h"
#include "ui/UGridView.h"

namespace platform {
class QuenlibLibrary;
}

class TOutputFrameRegr : public TOutputFrame {
  Q_OBJECT
 public:
  explicit TOutputFrameRegr(QWidget* aParent = nullptr);
  ~TOutputFrameRegr() override;

  double GetResidualMeanSquareFull() override { return FOutput.GetResidualMeanSquareFull(); }
  void Reset() override;
  bool ResultIsAvailable(double& Prediction, std::string& Anchor) override;
  void ShowOutput() override;

  // The parameters of a run, as the regression frame sets them.
  void SetOptions(double aModelOrdering, double aWrongSign, double aNotSignificant, double aSignificance) {
    FOutput.SetOptions(aModelOrdering, aWrongSign, aNotSignificant, aSignificance);
  }
  void SetExtraOptions(double aLimitByVif, double aMaxVif, double aMaxNumFree, double aNumModelsInSubset) {
    FOutput.SetExtraOptions(aLimitByVif, aMaxVif, aMaxNumFree, aNumModelsInSubset);
  }
  void SetFreeIndicators(const std::string& aCodes) { FOutput.SetFreeIndicators(aCodes); }
  void SetForcedIndicators(const std::string& aCodes) { FOutput.SetForcedIndicators(aCodes); }
  void SetStatsToDisplay(const std::string& aKeys) { FOutput.SetStatsToDisplay(aKeys); }
  void SetCoeffSigns(const std::string& aSigns) { FOutput.SetCoeffSigns(aSigns); }
  void SetIndicatorRanks(const std::string& aRanks) { FOutput.SetIndicatorRanks(aRanks); }
  void SetRegressionMethod(TRegressionMethod aMethod) { FOutput.SetRegressionMethod(aMethod); }
  void SetBestModelSelection(int aValue) { FOutput.SetBestModelSelection(aValue); }
  std::string GetNonAliasedIndicators() const { return FOutput.GetNonAliasedIndicators(); }

  // Selects a model row (index into the result's rows) as its radio button does.
  void SelectModel(int aIndex);
  // Marks and unmarks the selected row for printing.
  void PrepareForPrinting();
  void ResetAfterPrinting();

  const TRegressionOutput& Output() const { return FOutput; }
  const quenlib::TQuenlibRoutines* Routines() const;

  TGridView* AdvStringGridOutput;
  TGridModel* GridModel;
  // The grid row of a model row (two header rows above the models).
  static constexpr int kHeaderRows = 2;
  QPushButton* BitBtnCopy;
  QPushButton* BitBtnSave;
  QPushButton* BitBtnExport;

 signals:
  // A click on a model's link, with its target.
  void AnchorClicked(const QString& aAnchor);

 private:
  void ShowGrid();
  void ColourRow(int aIndex);
  void ScrollToSelected();
  static QColor Colour(TColourBgr aColour);

  TRegressionOutput FOutput;
  std::unique_ptr<platform::QuenlibLibrary> FLibrary;
};
