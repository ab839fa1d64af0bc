#pragma once
// The data view, the first tab of the data-analysis page ("View data"): one row per campaign year
// with the official yield and the values of every indicator with data for the dekad, and the
// include boxes. The same frame on TFormDataview gives the maximised full-screen view.

#include <QDialog>
#include <functional>

#include "app/UDataDefSubFrame.h"
#include "framework/UStringList.h"

class QLabel;
class QPushButton;
class TFormDataview;

class TFrameDataview : public TDataDefSubFrame {
  Q_OBJECT
 public:
  // aShowLabels: the frame sits on the full-screen window (labels and Cancel shown, no "Full
  // Screen", OK captioned "OK"); embedded it reads "Next".
  TFrameDataview(QWidget* aParent, bool aShowLabels);
  ~TFrameDataview() override;

  void FillIndicatorValues(const TYearArray& aYears, const TIndicatorMatrix& aMatrix, int n) override;
  void ShowData() override;
  void ResetChart() override;

  bool IsPeriodLongEnough() const;
  bool EnoughYearsIncluded() const;
  int MinWindowSize() const { return FMinWindowSize; }
  // "OK" / "Next": true when the analyst's choice was accepted.
  bool BitBtnOkClick();
  // 1 when the full-screen window closed with OK and its exclusions were taken over, else 0.
  int BitBtnFullScreenClick();
  void BitBtnResetClick();
  void BitBtnExcludeMissingClick();
  void BitBtnCopyClick();
  const TStringList& IndicatorCodes() const { return FIndicatorCodes; }

  QWidget* PanelForLabels = nullptr;
  QLabel* LblActualNutsname = nullptr;
  QLabel* LblActualCrop = nullptr;
  QLabel* LblActualDecade = nullptr;
  QLabel* LblActualYears = nullptr;
  QPushButton* BitBtnExcludeMissing = nullptr;
  QPushButton* BitBtnReset = nullptr;
  QPushButton* BitBtnCopy = nullptr;
  QPushButton* BitBtnFullScreen = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QPushButton* BitBtnOk = nullptr;

 signals:
  void OkClicked();
  void FullScreenClicked();

 protected:
  void IncludeClicked(int aRow, bool aChecked) override;

 private:
  bool CanToggle(int aRow) const;
  TFormDataview* FullScreenWindow() const;

  TStringList FIndicatorCodes;
  bool FShowLabels = false;
  int FMinWindowSize = 4;
  bool FDestroying = false;
};

// The full-screen data view: "Data view", maximised, at least 736 x 736. At most one exists; it
// is reached through FormDataview() while it lives.
class TFormDataview : public QDialog {
  Q_OBJECT
 public:
  explicit TFormDataview(QWidget* aParent = nullptr);
  ~TFormDataview() override;

  TFrameDataview* FrameDataview1 = nullptr;
  int NutsCode() const;
  void SetNutsCode(int aValue);
  int StatCropNo() const;
  void SetStatCropNo(int aValue);
  int Decade() const;
  void SetDecade(int aValue);
  int StartYear() const;
  void SetStartYear(int aValue);
  int EndYear() const;
  void SetEndYear(int aValue);
  int TargetYear() const;
  void SetTargetYear(int aValue);
  std::string ExcludedYears() const;
  void SetExcludedYears(const std::string& aValue);

  // Prepares the view (FormShow) and shows it modally; through the runner while one is set.
  int ShowModal();
  using TRunner = std::function<int(TFormDataview& aForm)>;
  static void SetRunner(TRunner aRunner);
  // The window's FormShow: buttons, grid width, Dirty and the data.
  void FormShow();
};

TFormDataview* FormDataview();
