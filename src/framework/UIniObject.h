#pragma once
// The main INI file, read once into one list of name=value lines so that every part asks for a
// key by name alone, whatever section holds it; its careful rewrite through a ".tmp" and a ".bak"
// file; the same rewrite for one section of another INI file; and the value boxes that callers
// attach to the lines of string lists.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/UObject.h"
#include "framework/UStringList.h"
#include "platform/IniFile.h"

using platform::TIniFile;

// Value boxes attached to the lines of string lists; owned by whoever owns the list.
class TIntObject : public TObject {
 public:
  explicit TIntObject(int aValue = 0) : value(aValue) {}
  int value;
};

class TFloatObject : public TObject {
 public:
  explicit TFloatObject(double aValue = 0) : value(aValue) {}
  double value;
};

class TStringObject : public TObject {
 public:
  explicit TStringObject(std::string aValue = {}) : value(std::move(aValue)) {}
  std::string value;
};

// The main INI file is missing: the program has been asked to end, and nothing can be read.
class EIniFileNotFound : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised by the section rewrite ("Unable to create directory %s. Error number: %d", write errors).
class EIniObjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TIniObject : public TObject {
 public:
  // The object on the main INI file, created (and the file read) at the first call. A missing
  // file shows its error dialogs, asks the program to end and raises EIniFileNotFound; the next
  // call tries again, without showing the dialogs again while the file is still missing.
  static TIniObject& Instance();
  // Frees the object; the next Instance reads the file anew.
  static void FreeInstance();

  // Reads aFileName. A missing file shows "Fatal error! Ini-file could not be located in folder
  // <folder>", asks the program to end and raises EIniFileNotFound with that text.
  explicit TIniObject(const std::filesystem::path& aFileName);

  // The program's short name (its file name up to the first '.') followed by ".ini".
  static std::string getIniName();
  // The application-data folder with a trailing delimiter; when no file IniName lies in it, the
  // error "Ini-file not found! Check common documents folder ..." is shown and the program asked
  // to end.
  static std::string getIniDir(const std::string& IniName);
  // The INI folder, the value of ResourceSubDir and a trailing delimiter.
  std::string getResourceDir() const;

  // The value of the first line named Name (without regard to case); empty text when none.
  std::string getValue(const std::string& Name) const;
  // The value of SettingName in the first section named exactly SectionName; empty when absent.
  static std::string getSetting(const TIniFile& Inifile, const std::string& SectionName,
                                const std::string& SettingName);

  // Rewrites the main file with new values of the keys it already holds, keeping sections and
  // keys in order; the former file becomes the ".bak" file. New values: "Name=Value" lines, or a
  // line holding only the name with a TIntObject or TFloatObject attached. The values read at
  // creation stay in effect. A failure is reported as the error message "Writing of ini-file
  // failed. Please check whether it is intact" and answers false; the file then keeps its content.
  bool updateFile(const TStringList* NewValues);
  // The same rewrite for the section SectionName (compared with regard to case) of the file that
  // Inifile has open; Inifile is then open on the rewritten file. Errors are raised, except a
  // failed rename, which is only reported (as information, when DebugLevel is above 0).
  void updateFile(const std::string& SectionName, const TStringList* NewValues,
                  std::unique_ptr<TIniFile>& Inifile);

  // Every name=value line of every section, sections in file order, keys in section order.
  const TStringList& InitParams() const { return FInitParams; }
  const std::filesystem::path& FileName() const { return FFileName; }

 private:
  int DebugLevel() const;

  std::filesystem::path FFileName;
  TStringList FInitParams;
};
