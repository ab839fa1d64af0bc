// brellin DatasourceName PathToMdb
// Registers an ODBC data source for an Access database file and tells each step on the console.
// Exit code: 0 registered, 1 not registered, 2 wrong usage.
#include <exception>
#include <iostream>
#include <string>

#include "DataSourceRegistration.h"

namespace {

constexpr int kExitRegistered = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::cout << "Usage: Brellin.exe DatasourceName PathToMdb" << std::endl;
    return kExitUsage;
  }
  int exitCode = kExitFailed;
  try {
    const std::string name = argv[1];
    const std::string path = argv[2];
    if (brellin::RegisterDataSource(name, path, std::cout)) {
      std::cout << "ODBC datasource created with success!\n";
      exitCode = kExitRegistered;
    } else {
      std::cout << "Could not create ODBC datasource ...\n";
    }
  } catch (const std::exception& error) {
    std::cout << brellin::ClassName(error) << ": " << error.what() << '\n';
  }
  std::cout.flush();
  return exitCode;
}
