#pragma once
// The splash window shown while the program starts, and the version it shows (also in the About
// box): "Ferrow Statistical Tool 3.5.3, 11-10-2019".

#include <QPixmap>
#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* aParent = nullptr);
  static QString getVersion() { return QStringLiteral("3.5.3"); }
  static QString getVersionDate() { return QStringLiteral("11-10-2019"); }
  // The application title, a blank, the version, ", " and the date.
  static QString VersionLine();
  QLabel* Label() const { return FLabel; }

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  QLabel* FLabel = nullptr;
};

// The program's picture (splash window, About box, window icon), aSize pixels square.
QPixmap ProgramPicture(int aSize);

// Builds the fixed lines shared by the splash window and the About box under aParent's layout.
void AddVersionPanel(QWidget* aParent, QLabel* aVersionLabel);
