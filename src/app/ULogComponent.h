#pragma once
// TLogComponent: the program log of the window program, a list of lines without levels or time
// stamps, written once, at the end.

#include <string>
#include <vector>

class TLogComponent {
 public:
  // Appends aMessage as one line; aLevel is accepted and not used.
  void Output(int aLevel, const std::string& aMessage);
  // With at least one line, writes all lines to aFile (replacing it), one a line; then empties
  // the list in every case. A file that cannot be written raises.
  void SaveToFile(const std::string& aFile);
  const std::vector<std::string>& Lines() const { return FLogStrings; }

 private:
  std::vector<std::string> FLogStrings;
};
