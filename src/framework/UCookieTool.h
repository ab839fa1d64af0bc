#pragma once
// TCookieTool: the per-user preference file "Cookie.ini" in the user's application-data folder
// (Moswick/<program>/), seeded from the template resources/Cookie.ini of the program folder. Each
// page keeps its keys in a section named after its class and uses them only while the database
// in use is the one the main INI file configures.

#include <memory>
#include <string>

#include "framework/UIniObject.h"
#include "framework/UObject.h"
#include "framework/UStringList.h"

class TCookieTool : public TObject {
 public:
  // Opens aFileName (the preference folder plus "Cookie.ini"); when it is absent, the template is
  // copied to the preference folder first, the folder created when missing. A failure posts the
  // warning "Could not initiate cookie meant for storing preferences." and leaves the tool
  // without a file.
  explicit TCookieTool(const std::string& aFileName);
  ~TCookieTool() override;

  // The preference folder with a trailing delimiter.
  static std::string getIniDir();
  // The class name of anObject without its first character ("TLeftFrame" gives "LeftFrame").
  static std::string getSectionName(const TObject& anObject);

  // The value of a key (section with regard to case, key without); empty when absent.
  std::string getSetting(const std::string& aSectionName, const std::string& aSettingName) const;
  // Rewrites the section with the new values of the keys it holds; the tool stays open on the
  // rewritten file.
  void updateFile(const std::string& aSectionName, const TStringList* NewValues);
  void updateSetting(const std::string& aSectionName, const std::string& aName,
                     const std::string& aValue);
  // Whether the stored preferences belong to the database in use.
  bool isRelevant() const;
  // Every value beginning with "Y" becomes "N", values beginning with "N" stay, all others become
  // empty; the tool has no file afterwards.
  void resetFile();

  bool HasFile() const { return FInifile != nullptr; }

 private:
  const TIniFile& File() const;
  std::unique_ptr<TIniFile> FInifile;
};
