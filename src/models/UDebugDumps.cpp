/*
 * Turns arrays into CR LF text and writes each to its own file in the temporary folder. The dump
 * functions read their arrays from 1, build the whole text in memory and pass it through Dump to
 * WriteFileNoFollow, so a file is opened only once its content is complete.
 */
#include "models/UDebugDumps.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "framework/UFixedFormat.h"
#include "framework/UPersistentObject.h"
#include "platform/PlatformFolders.h"

namespace {

constexpr const char* kEol = "\r\n";

void Dump(const std::string& aFileName, const std::string& aContent) {
  WriteFileNoFollow(std::filesystem::path(GetTempFolder()) / aFileName, aContent);
}

}  // namespace

std::string GetTempFolder() {
  std::string folder = platform::TempFolder().string();
  // The empty test must come first, since back() on an empty string is undefined.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

void WriteFileNoFollow(const std::filesystem::path& aFile, const std::string& aContent) {
  // O_NOFOLLOW concerns the last path component. The mode 0600 applies only on creation; an
  // existing file is emptied and keeps its permissions.
  const int fd = ::open(aFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "Cannot create " + aFile.string());
  std::size_t written = 0;
  while (written < aContent.size()) {
    // write may take fewer bytes than offered, so the loop goes on with the rest.
    const ssize_t n = ::write(fd, aContent.data() + written, aContent.size() - written);
    if (n < 0) {
      // Interrupted by a signal before anything was written: the same piece is tried again.
      if (errno == EINTR) continue;
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "Cannot write " + aFile.string());
    }
    written += static_cast<std::size_t>(n);
  }
  // Some write errors surface only at close, so its result counts as well.
  if (::close(fd) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot write " + aFile.string());
}

std::string DumpValueText(double aValue) {
  if (std::fabs(aValue - MissingValue) < 0.001) return "*";
  return FormatFixed(aValue, 4, 3);
}

void DumpOptions(const TOptionsArray& aOptions) {
  std::string text;
  for (int i = 1; i <= TOptionsArray::Size; ++i) text += FloatToStrGeneral(aOptions[i]) + kEol;
  Dump("plv_options.txt", text);
}

void DumpYears(const TYearArray& aYears) {
  std::string text;
  for (int i = 1; i <= TYearArray::Size; ++i) text += FormatFixed(std::round(aYears[i]), 0, 0) + kEol;
  Dump("plv_years.txt", text);
}

void DumpYields(const TYieldArray& aYields) {
  std::string text;
  for (int i = 1; i <= TYieldArray::Size; ++i) text += DumpValueText(aYields[i]) + kEol;
  Dump("plv_yields.txt", text);
}

void DumpIndicatorValues(const TIndicatorMatrix& aValues) {
  std::string text;
  for (int row = 1; row <= TIndicatorMatrix::Rows; ++row) {
    for (int column = 1; column <= TIndicatorMatrix::Columns; ++column) {
      std::string value = DumpValueText(aValues(row, column));
      // Right-aligns to 9 characters: "1.250" gets four blanks, "*" eight; longer text is not cut.
      if (value.size() < 9) value.insert(0, 9 - value.size(), ' ');
      text += '\t' + value;
    }
    text += kEol;
  }
  Dump("plv_indvalues.txt", text);
}

void DumpIndicators(const TIndicatorArray& aIndicators) {
  std::string text;
  bool ended = false;  // the list ends at its first 0
  for (int i = 1; i <= TIndicatorArray::Size; ++i) {
    // Whatever follows the first 0 is written as 0, so 3, 0, 7 becomes 3, 0, 0 and the number of
    // lines stays fixed.
    ended = ended || aIndicators[i] == 0;
    text += std::to_string(ended ? 0 : aIndicators[i]) + kEol;
  }
  Dump("plv_indicators.txt", text);
}

void DumpExplainedVariance(int aCount, const TVector& aValues) {
  std::string text;
  // A count of 0 or less leaves an empty file.
  for (int i = 1; i <= aCount; ++i) text += FloatToStrGeneral(aValues.GetVal(i)) + kEol;
  Dump("vector_expl_var.txt", text);
}
