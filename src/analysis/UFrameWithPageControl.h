#pragma once
// TFrameWithPageControl: the analysis frame of the main window's regression, scenario and
// moving-average pages. Its sub-pages are walked from left to right (0 indicators, 1 options,
// 2 output, 3 model details, 4 saved models); moving forward to a sub-page runs that sub-page's
// step once, and PageReachedByUser tells how far the analyst has come (-1: nothing since the last
// reset). The host (the main window) prepares a sub-page and then calls PageControlChange; it is
// told of every change of the page control through the host handler. The base holds the five
// sub-pages and does what every analysis does at each step; a descendant adds what its own
// analysis needs (the options it hands to the output, its settings, its model details).

#include <QAbstractButton>
#include <QTabWidget>
#include <QWidget>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>

#include "framework/UUserMessage.h"
#include "ui/UMainPages.h"
#include "ui/UPageControl.h"

class TIndicatorsFrame;
class TModelDetailsFrame;
class TModelIndicatifs;
class TOptionsFrame;
class TOutputFrame;
class TSavedModelsFrame;
class TSettings;

// The tab width of the base form's page control and that of the analyses' drawn tabs.
constexpr int kBaseTabWidth = 186;
constexpr int kDrawnTabWidth = 149;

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
  // The report of the model prepared by PrepareModelDetailsFrame, on the model-details page.
  virtual void GenerateModelDetails(bool ShowOutput, double ResidualMeanSquare);
  // The record of the model the model-details page shows, owned by the caller.
  virtual std::unique_ptr<TModelIndicatifs> GetIndicatifs();
  TIndicatorsFrame* GetIndicatorsFrame() const { return FIndicators; }
  TOptionsFrame* GetOptionsFrame() const { return FOptions; }
  TOutputFrame* GetOutputFrame() const { return FOutput; }
  TModelDetailsFrame* GetModelDetailsFrame() const { return FModelDetails; }
  TSavedModelsFrame* GetSavedModelsFrame() const { return FSavedModels; }
  virtual double GetResidualMeanSquareFull();
  bool IsResultAvailable(double& Prediction, std::string& Anchor);
  // Runs the step of the active sub-page when the analyst has moved forward to it.
  void PageControlChange() override;
  virtual void PrepareModelDetailsFrame(const std::string& Anchor) = 0;
  virtual void PrintResults() = 0;
  virtual void RetrieveSettings(TSettings& ASettings) = 0;

  // Back to no step: every sub-page emptied, the model details closed.
  void Reset() override;
  // What the host hands sub-page aSubPage before its step: the panel's selection and the
  // time-trend page's values.
  void PrepareSubPage(int aSubPage, const TAnalysisPageContext& aContext) override;
  // The host's handling of a change of the sub-page: when the analyst moved forward, the
  // preparation and then the step.
  void HostSubPageChange(const TAnalysisPageContext& aContext);
  std::string ExcludedYears() const override;
  // A click on a model's link (also a saved model's anchor): the model-details tab opens on the
  // report of the model the link names, without running that tab's step.
  virtual void OpenModel(const std::string& aAnchor);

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
  std::string DetailsModelSpec() const { return FDetailsSpec; }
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

  TPageControl* PageControl;

 protected:
  // Creates the sub-pages of the analysis (with the saved-models page of aType) and places them
  // on their tabs in their fixed order, each named for its class with aSuffix ("IndicatorsFrame"
  // + aSuffix, ...); the model details open with a model's link.
  template <class TIndicators, class TOptions, class TOutput, class TDetails>
  void CreateSubPages(const QString& aSuffix, TAnalysisType aType, TIndicators*& aIndicators, TOptions*& aOptions,
                      TOutput*& aOutput, TDetails*& aDetails) {
    aIndicators = new TIndicators(this);
    aOptions = new TOptions(this);
    aOutput = new TOutput(this);
    aDetails = new TDetails(this);
    SetSubPages(aSuffix, aType, aIndicators, aOptions, aOutput, aDetails);
  }
  // What the "Next" buttons of the indicators and options pages do: the following sub-page, and
  // the change announced, since setting the index from code raises no change event.
  void Next();
  // An add button of the indicators page: aMove moves the chosen (aAll: every) indicator when the
  // missing-value check lets it. When it would exclude more years the analyst is asked first:
  // Yes excludes them, announcing it to the main window (aSyncKind: 0 regression, 1 scenario),
  // and moves; No steps back a sub-page.
  void AddCheckedIndicators(bool aAll, int aSyncKind, const std::function<void()>& aMove);
  // A button whose handler changes what a step used: aHandler, then PageReachedByUser goes back
  // to aPage so that the following steps run again.
  void ConnectStepBack(QAbstractButton* aButton, int aPage, std::function<void()> aHandler);
  // The options step and its preparation: the options page's ResetPanels.
  virtual void ResetOptionsPanels();
  // The output step hands the analysis's options from the options and indicators pages to the
  // output page before it runs.
  virtual void PassOptions() = 0;
  // A model link's report: generated with its page shown and the output's full-model residual
  // mean square.
  virtual void GenerateLinkedModelDetails();

  // The output page takes the main window's selection, its trend settings and aExcludedYears.
  static void PassSelection(TOutputFrame& aOutput, const TAnalysisPageContext& aValues,
                            const std::string& aExcludedYears);
  // The saved-models page takes the main window's region, crop and dekad.
  static void PassSelection(TSavedModelsFrame& aSaved, const TAnalysisPageContext& aValues);

  // The print of the output page as a form: the page moves onto a temporary form of the frame's
  // size with aSaveButton hidden, and the form prints on the default printer; afterwards the page
  // is back on its tab with the button shown, also when the print fails.
  void PrintOutputPage(QWidget& aSaveButton);
  // What Print prints of the sub-page shown: the output page as a form (PrintOutputPage), the
  // model-details report; nothing elsewhere.
  void PrintShownPage(QWidget& aSaveButton);
  // The report of the model-details page prints with the print dialog.
  void PrintModelDetails();

  int FPageReachedByUser = 0;
  int FDebugLevel = 0;
  THostHandler FHostHandler;
  std::string FDetailsSpec;

 private:
  void SetSubPages(const QString& aSuffix, TAnalysisType aType, TIndicatorsFrame* aIndicators, TOptionsFrame* aOptions,
                   TOutputFrame* aOutput, TModelDetailsFrame* aModelDetails);

  TIndicatorsFrame* FIndicators = nullptr;
  TOptionsFrame* FOptions = nullptr;
  TOutputFrame* FOutput = nullptr;
  TModelDetailsFrame* FModelDetails = nullptr;
  TSavedModelsFrame* FSavedModels = nullptr;
};
