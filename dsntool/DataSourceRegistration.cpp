/*
 * Takes a data-source name and a database path through checking, file lookup and registration, and
 * reports the outcome on a stream. RegisterDataSource drives the sequence: the name is cleaned and
 * checked, the file located, the attributes built, and only then is odbc.ini touched through
 * AddDataSource. The checks raise EDataSourceError, which RegisterDataSource catches and prints
 * with ClassName, so a refused name or path ends the run before anything is written. After the
 * write, either the replaced entry or the obstacle to writing is reported.
 */
#include "DataSourceRegistration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <system_error>
#include <typeinfo>

#include <cxxabi.h>
#include <unistd.h>

#include "DataSourcePaths.h"
#include "platform/PlatformFolders.h"

namespace brellin {

namespace {

// Test seam: CI runs as root, yet the tests must reach the user branch as well. "1" or "0" in this
// variable decides in place of the user id. It grants nothing: a process that is not root and
// claims to be still cannot write the system's odbc.ini and gets the installer's error.
constexpr const char* kAdministratorOverride = "BRELLIN_TEST_ADMINISTRATOR";

// The cast to unsigned char matters where char is signed: the bytes of a UTF-8 letter would be
// negative there and pass for values below 0x20.
bool HasControlCharacter(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The rules of the installer for a data-source name, each with its own message.
void CheckNameRules(const std::string& name) {
  // This check comes first because the later messages quote the name, and a control character must
  // not reach the console through them.
  if (HasControlCharacter(name)) throw EDataSourceError("The data-source name contains a control character");
  if (name.size() > kMaxDataSourceNameLength) {
    // The installer counts bytes; for a plain name they are its characters.
    const std::string unit = IsAscii(name) ? " characters" : " bytes";
    // The size is in bytes: 20 two-byte letters make 40 and are refused, with "bytes" in the
    // message so that the number does not seem wrong.
    throw EDataSourceError("The data-source name \"" + name + "\" is " + std::to_string(name.size()) + unit +
                           " long; ODBC allows at most " + std::to_string(kMaxDataSourceNameLength));
  }
  // Only the first refused character is quoted, even when the name holds several.
  if (const auto at = name.find_first_of(kRefusedNameCharacters); at != std::string::npos)
    throw EDataSourceError("The data-source name \"" + name + "\" contains \"" + name.substr(at, 1) +
                           "\"; ODBC refuses any of " + kRefusedNameCharacters + " in a name");
}

// What keeps `file` from being written, as the file system tells it ("cannot be written: ..."),
// or empty when it shows nothing.
std::string WriteObstacle(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  // Reads errno when called, so it must run directly after the access() that failed, before
  // another call can change it.
  const auto reason = [] { return std::generic_category().message(errno); };
  // The tests go from the outside in: folder, existence, file type, permission. A missing file
  // depends on write access to its folder, an existing one on its own.
  if (!fs::is_directory(folder, ec)) return "cannot be created: its folder " + folder.string() + " does not exist";
  if (!fs::exists(file, ec))
    return access(folder.c_str(), W_OK) != 0 ? "cannot be created in its folder: " + reason() : std::string();
  if (!fs::is_regular_file(file, ec)) return "is not a file";
  return access(file.c_str(), W_OK) != 0 ? "cannot be written: " + reason() : std::string();
}

// Explains a failed registration further; it stays silent when the installer names no file or no
// obstacle is found.
void ReportUnwritableFile(std::ostream& out, TDsnScope scope) {
  const std::string file = DataSourceFilePath(scope);
  if (file.empty()) return;
  if (const std::string obstacle = WriteObstacle(file); !obstacle.empty())
    out << "The data-source file " << file << ' ' << obstacle << '\n';
}

void ReportReplacement(std::ostream& out, const TRegisteredDataSource& previous) {
  out << "Replaced the existing data source \"" << previous.name << "\", which pointed to "
      << (previous.file.empty() ? std::string("no file") : previous.file) << " with the driver \""
      << previous.driver << "\"\n";
}

void PrintError(std::ostream& out, const std::exception& error) {
  out << ClassName(error) << ": " << error.what() << '\n';
}

// Needs the resolved path, since FileNamePart looks for "/" only. The extension just selects the
// wording.
void ReportMissingFile(std::ostream& out, const std::string& resolvedPath) {
  const bool mdb = FileExtension(FileNamePart(resolvedPath)) == ".mdb";
  out << (mdb ? "Unable to locate the given MDB file! Quitting ..."
              : "Unable to locate the given ACCDB file! Quitting ...")
      << '\n';
}

}  // namespace

std::string DescriptionOf(const std::string& name) {
  std::string description = name;
  std::replace(description.begin(), description.end(), '_', ' ');
  return description;
}

std::string CheckedName(const std::string& name, std::ostream& out) {
  const auto first = name.find_first_not_of(" \t");
  // For "  Sales " the first kept character is at 2 and the last at 6, so 5 characters are taken.
  // Tabs at the ends go as well, while one inside the name is refused later as a control
  // character.
  const std::string trimmed = first == std::string::npos ? std::string()
                                                         : name.substr(first, name.find_last_not_of(" \t") - first + 1);
  if (trimmed.empty()) throw EDataSourceError("The data-source name is empty");
  // Compared after trimming, so that " ODBC " is caught too; writing such a section would
  // overwrite the configuration's own.
  if (IsReservedSectionName(trimmed))
    throw EDataSourceError("The data-source name \"" + trimmed +
                           "\" is reserved by the ODBC configuration; choose another name");
  CheckNameRules(trimmed);
  // The note comes last, so it appears only for a name that passed every check.
  if (trimmed != name) out << "The data-source name is taken without its surrounding blanks: \"" << trimmed << "\"\n";
  return trimmed;
}

TAttributeList BuildAttributes(const std::string& name, const std::string& path, const std::string& description) {
  // Repeated here although CheckedName tests it, because this function can be called on its own.
  if (HasControlCharacter(name)) throw EDataSourceError("The data-source name contains a control character");
  if (HasControlCharacter(path)) throw EDataSourceError("The database file path contains a control character");
  // The path is stored under two keys, and "Database" is the longer one, so a path that fits
  // behind it also fits behind "DBQ".
  if (path.size() > MaxValueLength("Database"))
    throw EDataSourceError("The database file path is " + std::to_string(path.size()) +
                           " characters long; odbc.ini keeps at most " + std::to_string(MaxValueLength("Database")));
  // An Access driver reads its file from DBQ; the SQLite ODBC driver, which stands in for it where
  // there is none, from Database.
  return {{"DSN", name}, {"DBQ", path}, {"Database", path}, {"Description", description}};
}

bool IsAdministrator() {
  // Any value other than "1" or "0" is ignored and the effective user id decides.
  if (const auto claimed = platform::GetEnvVar(kAdministratorOverride)) {
    if (*claimed == "1") return true;
    if (*claimed == "0") return false;
  }
  return geteuid() == 0;
}

bool RegisterDataSource(const std::string& givenName, const std::string& path, std::ostream& out) {
  // Declared outside the try block so that an exception raised while reporting a finished
  // registration does not turn the answer into false.
  bool registered = false;
  try {
    const std::string name = CheckedName(givenName, out);
    const std::string description = DescriptionOf(name);
    const std::string resolved = ResolvePath(path, platform::ProgramFolder().string());
    const auto found = LocateDatabaseFile(resolved);
    if (!found) {
      ReportMissingFile(out, resolved);
      return false;
    }
    const TAttributeList attributes = BuildAttributes(name, *found, description);
    out << "About to create an ODBC datasource linked to file:\n" << *found << '\n';
    const TDsnScope scope = IsAdministrator() ? TDsnScope::System : TDsnScope::User;
    // Must be read before AddDataSource, which replaces the section; afterwards the lookup would
    // find the new entry.
    const auto previous = FindDataSource(scope, name);
    TInstallerError error;
    registered = AddDataSource(scope, kAccessDriverName, attributes, error);
    if (!registered) {
      out << "Error #" << error.code << " occurred when trying to add a DSN\n" << error.message << '\n';
      ReportUnwritableFile(out, scope);
    } else if (previous) {
      ReportReplacement(out, *previous);
    }
  } catch (const std::exception& error) {
    PrintError(out, error);
  }
  return registered;
}

std::string ClassName(const std::exception& error) {
  // typeid on a reference to a polymorphic type gives the class actually thrown, not
  // std::exception.
  const char* mangled = typeid(error).name();
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If demangling
  // fails, the mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // The search starts at the first "<", so "::" inside template arguments is not taken:
  // "a::Box<b::Item>" gives "Box<b::Item>". Without a "<" the whole name is searched.
  const auto qualifier = name.rfind("::", name.find('<'));
  return qualifier == std::string::npos ? name : name.substr(qualifier + 2);
}

}  // namespace brellin
