#pragma once
// TFrameWithPageControl: the analysis frame of the main window's regression, scenario and
// moving-average pages. Its sub-pages are walked from left to right (0 indicators, 1 options,
// 2 output, 3 model details, 4 saved models); moving forward to a sub-page runs that sub-page's
// step once, and PageReachedByUser tells how far the analyst has come (-1: nothing since the last
// reset). The host (the main window) prepares a sub-page and then calls PageControlChange; it is
// told of every change of the page control through the host handler.

#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>

#include "ui/UMainPages.h"

class TIndicatorsFrame;
class TOptionsFrame;
class TOutputFrame;
class TSettings;
class TModelIndicatifs;
class TOutputFrame;
class TSavedModelsFrame;

class TFrameWithPageControl : public QWidget, public IAnalysisPage {
  Q_OBJECT
 public:
  enum TSubPage { spIndicators = 0, spOptions = 1, spOutput = 2, spModelDetails = 3, spSavedModels = 4 };

  explicit TFrameWithPageControl(QWidget* aParent = nullptr);

  // Runs a step or settings operation; what it throws goes on as a plain error with its message.
  template <class F>
  static void RunPlain(F&& aBody) {
    try {
      aBody();
    } catch (const std::exception& e) {
      throw std::runtime_error(e.what());
    }
  }

  // Fills the indicators page from the settings (region, crop, dekad, excluded years, period,
  // target year); a start or end year that is no number raises the conversion error.
  void AssignSettings(const TSettings& ASettings) override;
  virtual void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare) = 0;
  virtual std::unique_ptr<TModelIndicatifs> GetIndicatifs() = 0;
  virtual TIndicatorsFrame* GetIndicatorsFrame() = 0;
  virtual TOptionsFrame* GetOptionsFrame() = 0;
  virtual TOutputFrame* GetOutputFrame() = 0;
  virtual QWidget* GetModelDetailsFrame() = 0;
  virtual QWidget* GetSavedModelsFrame() = 0;
  virtual double GetResidualMeanSquareFull() = 0;
  virtual bool IsResultAvailable(double& Prediction, std::string& Anchor) = 0;
  // Runs the step of the active sub-page when the analyst has moved forward to it.
  void PageControlChange() override = 0;
  virtual void PrepareModelDetailsFrame(const std::string& Anchor) = 0;
  virtual void PrintResults() = 0;
  virtual void RetrieveSettings(TSettings& ASettings) = 0;

  // --- as the main window drives it
  QWidget* Widget() override { return this; }
  // DebugLevel from the settings manager.
  void Activate() override;
  int ActivePageIndex() const override { return GetActivePageIndex(); }
  int DebugLevel() const { return FDebugLevel; }

  int GetActivePageIndex() const;
  // Shows a sub-page without raising the change event; an index below 0 shows the first one.
  void SetActivePageIndex(int aIndex) override;
  int PageReachedByUser() const override { return FPageReachedByUser; }
  void SetPageReachedByUser(int aIndex) override;

  // 0 when the output and model-details pages name the same model; otherwise asks which to save:
  // 1 for Yes, -1 for anything else.
  int CompareResultViews();
  // The identifier of the model the model-details page shows (empty when none).
  virtual std::string DetailsModelSpec() const { return {}; }
  // Field aIndex (from 0) of aInput cut at aDelimiter, double quotes grouping and blanks also
  // separating; an index beyond the last field raises the list's index error.
  static std::string Split(char aDelimiter, const std::string& aInput, int aIndex);

  // The host's handler of a change of the sub-page, for a frame without the main window.
  using THostHandler = std::function<void(TFrameWithPageControl& aFrame)>;
  void SetHostHandler(THostHandler aHandler) { FHostHandler = std::move(aHandler); }
  // What a change of the sub-page runs (the analyst's click, a Next button): the host handler
  // when one is set, else the frame's sub-change message to the main window, else the step alone.
  void SubPageChanged();
  // The message that announces a change of the frame's sub-page to the main window.
  virtual int SubChangeMessage() const = 0;

  QTabWidget* PageControl;

 protected:
  // The output page takes the main window's selection, its trend settings and aExcludedYears.
  static void PassSelection(TOutputFrame& aOutput, const TAnalysisPageContext& aValues,
                            const std::string& aExcludedYears);
  // The saved-models page takes the main window's region, crop and dekad.
  static void PassSelection(TSavedModelsFrame& aSaved, const TAnalysisPageContext& aValues);

  // The print of the output page as a form: the page moves onto a temporary form of the frame's
  // size with aSaveButton hidden, and the form prints on the default printer; afterwards the page
  // is back on its tab with the button shown, also when the print fails.
  void PrintOutputPage(QWidget& aSaveButton);
  // The report of the model-details page prints with the print dialog (nothing while that page
  // holds no report frame).
  void PrintModelDetails();

  int FPageReachedByUser = 0;
  int FDebugLevel = 0;
  THostHandler FHostHandler;
};
