#include "app/UProgramEntry.h"

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/UFormBatch.h"
#include "framework/UUserMessage.h"
#include "models/UModelFitter.h"
#include "platform/PlatformFolders.h"

namespace fs = std::filesystem;

namespace {

bool IsBatchSwitch(std::string aArgument) {
  std::transform(aArgument.begin(), aArgument.end(), aArgument.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return aArgument == "/batch";
}

int RunBatchMode(const std::string& aStartupFolder, const std::string& aArgument) {
  TFormBatch form;
  TModelFitter fitter;  // made as the window program makes it; nothing further is done with it
  SetMessageTarget(&form.Runner());
  form.SetSettingsFileName(TBatchRunner::ResolveCommandLinePath(aStartupFolder, aArgument));
  form.exec();
  SetMessageTarget(nullptr);
  return form.ExitCode();
}

}  // namespace

int KorvanaMain(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Ferrow Statistical Tool");
  // Numbers in files and SQL use '.', whatever the user's locale.
  std::setlocale(LC_NUMERIC, "C");

  std::error_code ec;
  std::string startupFolder = fs::current_path(ec).string();
  while (startupFolder.size() > 1 && startupFolder.back() == '/') startupFolder.pop_back();
  fs::current_path(platform::ProgramFolder(), ec);

  const int count = argc - 1;
  if (count >= 2) {
    if (!IsBatchSwitch(argv[1])) return 0;
    return RunBatchMode(startupFolder, argv[2]);
  }
  std::cerr << "korvana: the window program is not part of this build; run korvana /batch <settings file>\n";
  return 0;
}
