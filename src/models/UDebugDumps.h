#pragma once
// Text dumps of the arrays handed to the numerical library, written into the temporary folder
// when the INI key DebugLevel is above 0, so that a run can be repeated outside the program.
// The callers decide whether to dump; these functions always write and replace the file.
// Lines end with CR LF; numbers use '.' whatever the locale.

#include <filesystem>
#include <string>

#include "framework/UModelHelpers.h"
#include "platform/UMatrix.h"

// The temporary folder (TMP, TEMP, TMPDIR, else /tmp) with a trailing delimiter.
std::string GetTempFolder();

// Replaces the file aFile with aContent. A symbolic link at aFile is never followed: the write
// fails instead. The new file is readable by its owner only. Raises std::system_error on failure.
void WriteFileNoFollow(const std::filesystem::path& aFile, const std::string& aContent);

void DumpOptions(const TOptionsArray& aOptions);               // "plv_options.txt"
void DumpYears(const TYearArray& aYears);                      // "plv_years.txt"
void DumpYields(const TYieldArray& aYields);                   // "plv_yields.txt"
void DumpIndicatorValues(const TIndicatorMatrix& aValues);     // "plv_indvalues.txt"
void DumpIndicators(const TIndicatorArray& aIndicators);       // "plv_indicators.txt"
void DumpExplainedVariance(int aCount, const TVector& aValues);  // "vector_expl_var.txt"

// "*" for a value within 0.001 of the missing value, otherwise "%4.3f" with '.'.
std::string DumpValueText(double aValue);
