// Test programs take the locale of their environment, as the window program does, so that the
// suite's run under a comma-decimal locale reaches every number the code formats or reads.

#include <clocale>
#include <locale>
#include <stdexcept>

namespace {

bool AdoptEnvironmentLocale() {
  std::setlocale(LC_ALL, "");
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    // An unknown locale name: stay with the classic one.
  }
  return true;
}

const bool adopted = AdoptEnvironmentLocale();

}  // namespace
