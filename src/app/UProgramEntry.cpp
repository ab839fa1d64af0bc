#include "app/UProgramEntry.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/UFormCorrelation.h"
#include "app/UAboutForm.h"
#include "app/UExcludedYearSaveForm.h"
#include "app/UFormBatch.h"
#include "app/UFormMain.h"
#include "app/USplashForm.h"
#include "framework/UApplication.h"
#include "framework/UDatabaseBroker.h"
#include "framework/UUserMessage.h"
#include "models/UModelFitter.h"
#include "platform/PlatformFolders.h"
#include "ui/UDialogs.h"
#include "ui/UGuardedApplication.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = "Usage: korvana [/batch <settings file>]";

bool IsBatchSwitch(std::string aArgument) {
  std::transform(aArgument.begin(), aArgument.end(), aArgument.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return aArgument == "/batch";
}

// A database whose configuration lacks user name or password asks for them in the login dialog
// (kept in memory).
void AskCredentialsInTheLoginDialog() {
  TDatabaseBroker::SetCredentialsCallback([](TDatabaseLogin& aLogin) {
    const std::optional<TLoginAnswer> answer = Dialogs().Login(
        {"Credentials are required to access the database", QString::fromStdString(aLogin.Username), {}});
    if (!answer) return false;
    aLogin.Username = answer->Username.toStdString();
    aLogin.Password = answer->Password.toStdString();
    return true;
  });
}

int RunBatchMode(const std::string& aStartupFolder, const std::string& aArgument) {
  // Where someone sees the batch window, a server without credentials in the INI asks for them as
  // in the window program; without a display nobody could answer, and the connection goes on
  // with the values it has, as after a login dialog closed without OK.
  if (AsksForCredentials(QGuiApplication::platformName().toStdString())) AskCredentialsInTheLoginDialog();
  TFormBatch form;
  TModelFitter fitter;  // made as the window program makes it; nothing further is done with it
  SetMessageTarget(&form.Runner());
  form.SetSettingsFileName(TBatchRunner::ResolveCommandLinePath(aStartupFolder, aArgument));
  form.exec();
  SetMessageTarget(nullptr);
  TDatabaseBroker::SetCredentialsCallback(nullptr);
  return form.ExitCode();
}

// A platform without a window manager (the offscreen one of the batch mode without a display)
// cannot pass a window's size limits on and says so for every window: no news to the user, whose
// console shows the program's own lines. Every other message goes on as before.
void DropSizeHintsNotice() {
  static QtMessageHandler previous = nullptr;
  previous = qInstallMessageHandler([](QtMsgType aType, const QMessageLogContext& aContext, const QString& aText) {
    if (aText == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    previous(aType, aContext, aText);
  });
}

}  // namespace

std::string MakeProgramFolderCurrent() {
  std::error_code ec;
  std::string startupFolder = fs::current_path(ec).string();
  while (startupFolder.size() > 1 && startupFolder.back() == '/') startupFolder.pop_back();
  fs::current_path(platform::ProgramFolder(), ec);
  return startupFolder;
}

int RunWindowProgram() {
  ClearProgramEndRequest();
  // A request to end stops the message loop once the step in hand has completed.
  SetProgramEndHandler([] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); });
  SetDialogs(&Dialogs());  // the framework's message boxes go through the dialogs service
  AskCredentialsInTheLoginDialog();

  auto splash = std::make_unique<TfrmSplash>();
  splash->show();
  splash->repaint();
  QApplication::processEvents();

  auto main = std::make_unique<TFormMain>();
  QApplication::setWindowIcon(main->windowIcon());
  SetMessageTarget(main.get());
  auto about = std::make_unique<TfrmAbout>(main.get());
  main->SetAboutBox(about.get());
  auto excludedYears = std::make_unique<TExcludedYearSaveForm>(main.get());
  SetExcludedYearSaveForm(excludedYears.get());
  auto correlation = std::make_unique<TFormCorrelation>(main.get());
  SetFormCorrelation(correlation.get());
  splash.reset();

  if (!ProgramEndRequested()) {
    main->show();
    QApplication::exec();
  }
  const int code = ProgramEndRequested() ? 1 : 0;
  // Last created first.
  SetFormCorrelation(nullptr);
  correlation.reset();
  SetExcludedYearSaveForm(nullptr);
  excludedYears.reset();
  about.reset();
  SetMessageTarget(nullptr);
  main.reset();
  SetProgramEndHandler({});
  TDatabaseBroker::SetCredentialsCallback(nullptr);
  return code;
}

bool AsksForCredentials(const std::string& aPlatformName) {
  return aPlatformName != "offscreen" && aPlatformName != "minimal";
}

TStartMode StartModeOf(const std::vector<std::string>& aArguments) {
  // One argument, the switch too, opens the window program; arguments past the second are ignored.
  if (aArguments.size() < 2) return TStartMode::Window;
  return IsBatchSwitch(aArguments[0]) ? TStartMode::Batch : TStartMode::Usage;
}

int KorvanaMain(int argc, char** argv) {
  const TStartMode mode = StartModeOf(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (mode == TStartMode::Usage) {
    std::cerr << kUsage << std::endl;
    return 2;
  }
  const bool batch = mode == TStartMode::Batch;
  DropSizeHintsNotice();
  TGuardedApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Ferrow Statistical Tool");
  // Numbers in files and SQL use '.', whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  const std::string startupFolder = MakeProgramFolderCurrent();
  if (batch) return RunBatchMode(startupFolder, argv[2]);
  return RunWindowProgram();
}
