/*
 * Gathers log lines in memory and writes them out in one go; the list is swapped away before
 * writing, so a failed write also leaves it empty.
 */
#include "app/ULogComponent.h"

#include <fstream>
#include <stdexcept>

void TLogComponent::Output(int, const std::string& aMessage) { FLogStrings.push_back(aMessage); }

void TLogComponent::SaveToFile(const std::string& aFile) {
  std::vector<std::string> lines;
  lines.swap(FLogStrings);
  if (lines.empty()) return;
  std::ofstream out(aFile, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out.close();
  if (!out) throw std::runtime_error("Cannot write the program log " + aFile);
}
