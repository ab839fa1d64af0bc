#pragma once
// What the saved-models pages ask of the main window: the stored settings of a run, moving the
// selection and the pages to a saved run and opening its model there, and refreshing the other
// analyses' saved-models pages after a change. Made with the analysis pages; it installs itself
// as the pages' host for its lifetime (a child of the main window).

#include <QObject>

#include "analysis/USavedModelsFrame.h"

class TFormMain;

class TSavedModelsHost : public QObject, public ISavedModelsHost {
  Q_OBJECT
 public:
  explicit TSavedModelsHost(TFormMain& aForm);
  ~TSavedModelsHost() override;

  std::unique_ptr<TSettings> RetrieveSettingsFromDb(int aRunId) override;
  void ViewSavedModel(TAnalysisType aType, const TSettings& aSettings, const std::string& aAnchor,
                      QObject* aSender) override;
  void SavedModelsChanged(TAnalysisType aType, QObject* aSender) override;

 private:
  TFormMain& FForm;
};
