#pragma once
// Vosk files: comma-separated lines without header or quoting, one value per region, land-cover
// class and date; a folder of them with a common extension makes one import. Here are the line
// splitter, the reader of the values of one class, the listing of a folder's files and
// extensions, and the scan for the classes the files hold.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamgmt/UImportReport.h"
#include "datamgmt/UValueFileImport.h"
#include "framework/UEntities.h"
#include "framework/UStringList.h"

// The fields of a line: the texts between commas, blanks included; the text after the last
// comma is a field only when it is not blank.
std::unique_ptr<TStringList> SplitCommaLine(const std::string& aLine);
// A value from the split fields: region (field 0), date (7) and value (10). Raises when a field
// is missing or not of its form.
std::unique_ptr<TIndicatorValue> VoskLineToValue(const TStringList& aFields);

// The names (without folder) of the entries of aFolder that match aMask (letter case ignored)
// and hold a '.', sorted, as comma text. "*.*" raises "Invalid extension given", a missing
// folder "Indicated folder does not exist"; another error of the listing is reported as an error
// message and gives an empty text.
std::string ListFilesByMask(const std::string& aFolder, const std::string& aMask);
// An entry of a folder that matches a mask but cannot be looked at (a looping or dangling
// symbolic link, a file the user may not see), and why.
struct TPassedOverEntry {
  std::string Name;
  std::string Reason;
};
// The same as a list of names; every error of the folder raises (nothing is reported, so that it
// may run on a worker thread). Entries that cannot be looked at are left out and, when
// aPassedOver is given, named there, so that one broken entry does not hide the others.
std::vector<std::string> FilesByMask(const std::filesystem::path& aFolder, const std::string& aMask,
                                     std::vector<TPassedOverEntry>* aPassedOver = nullptr);
// "File <name> is passed over: <reason>" for the log.
std::string PassedOverText(const TPassedOverEntry& aEntry);
// Whether aName matches a mask of '*' and '?' (letter case ignored).
bool MatchesMask(const std::string& aName, const std::string& aMask);
// Every "*.<ext>" of the folder's entries not beginning with '.', sorted and without repeats
// (letter case ignored; the spelling met first stays), then "*.*".
std::vector<std::string> ExtensionMasks(const std::filesystem::path& aFolder);
// The files of a folder an import or a count takes: with "*.*" every entry but sub-folders,
// else FilesByMask.
std::vector<std::string> InputFiles(const std::filesystem::path& aFolder, const std::string& aMask);

// The distinct land-cover classes of the files (the text between the first and second comma of
// each line; lines without a second comma are passed over), ascending. A class that is no whole
// number ends the reading of that file with an error reported.
std::vector<int> ScanVoskLandCovers(const std::filesystem::path& aFolder, const std::string& aMask,
                                    TImportObserver& aObserver);

// The values of one land-cover class of a file. Every line needs at least eleven fields and
// whole numbers for region and class; the date and the value of the lines of the class must be
// well formed.
class TVoskReader : public TValueFileReader {
 public:
  TVoskReader(const std::filesystem::path& aFile, int aLandCoverNo);

 protected:
  TLineKind ParseLine(std::string_view aLine, TImportedValue& aValue, std::string& aFault) override;

 private:
  int FLandCoverNo;
  std::vector<std::string_view> FFields;
};
// Splits a line as SplitCommaLine does, into views of the line.
void SplitCommaFields(std::string_view aLine, std::vector<std::string_view>& aFields);
