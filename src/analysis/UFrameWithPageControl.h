#pragma once
// TFrameWithPageControl: the analysis frame of the main window's regression, scenario and
// moving-average pages. Its sub-pages are walked from left to right (0 indicators, 1 options,
// 2 output, 3 model details, 4 saved models); moving forward to a sub-page runs that sub-page's
// step once, and PageReachedByUser tells how far the analyst has come (-1: nothing since the last
// reset). The host (the main window) prepares a sub-page and then calls PageControlChange; it is
// told of every change of the page control through the host handler.

#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

class TIndicatorsFrame;
class TOptionsFrame;
class TOutputFrame;
class TSettings;
class TModelIndicatifs;

class TFrameWithPageControl : public QWidget {
  Q_OBJECT
 public:
  enum TSubPage { spIndicators = 0, spOptions = 1, spOutput = 2, spModelDetails = 3, spSavedModels = 4 };

  explicit TFrameWithPageControl(QWidget* aParent = nullptr);

  // Fills the indicators page from the settings (region, crop, dekad, excluded years, period,
  // target year); a start or end year that is no number raises the conversion error.
  virtual void AssignSettings(TSettings& ASettings);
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
  virtual void PageControlChange() = 0;
  virtual void PrepareModelDetailsFrame(const std::string& Anchor) = 0;
  virtual void PrintResults() = 0;
  virtual void RetrieveSettings(TSettings& ASettings) = 0;

  // DebugLevel from the settings manager.
  void Activate();
  int DebugLevel() const { return FDebugLevel; }

  int GetActivePageIndex() const;
  // Shows a sub-page without raising the change event; an index below 0 shows the first one.
  void SetActivePageIndex(int aIndex);
  int PageReachedByUser() const { return FPageReachedByUser; }
  void SetPageReachedByUser(int aIndex);

  // 0 when the output and model-details pages name the same model; otherwise asks which to save:
  // 1 for Yes, -1 for anything else.
  int CompareResultViews();
  // The model specification the model-details page shows (empty when none).
  virtual std::string DetailsModelSpec() const { return {}; }
  // Field aIndex (from 0) of aInput cut at aDelimiter, double quotes grouping and blanks also
  // separating; an index beyond the last field raises the list's index error.
  static std::string Split(char aDelimiter, const std::string& aInput, int aIndex);

  // The host's handler of a change of the sub-page (the analyst's click, or its own message).
  using THostHandler = std::function<void(TFrameWithPageControl& aFrame)>;
  void SetHostHandler(THostHandler aHandler) { FHostHandler = std::move(aHandler); }
  // What the page control's change runs: the host handler, else PageControlChange.
  void SubPageChanged();

  QTabWidget* PageControl;

 protected:
  int FPageReachedByUser = 0;
  int FDebugLevel = 0;
  THostHandler FHostHandler;
};
