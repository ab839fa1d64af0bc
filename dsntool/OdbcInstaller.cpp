#include "OdbcInstaller.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include <odbcinst.h>
#include <odbcinstext.h>

// unixODBC exports the names of its two odbc.ini files (its own tools use them) but declares them
// only for its own sources. Asking it, rather than repeating its rules, names the very file that
// a failed write was meant for.
extern "C" {
BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);
BOOL _odbcinst_SystemINI(char* pszFileName, BOOL bVerify);
}

namespace brellin {

namespace {

constexpr WORD kErrorBufferSize = 4096;
constexpr const char* kOdbcIni = "odbc.ini";

// Restores the installer's configuration mode when the registration ends, however it ends.
class TConfigModeRestorer {
 public:
  TConfigModeRestorer() : saved_(SQLGetConfigMode(&mode_) != 0) {}
  ~TConfigModeRestorer() {
    if (saved_) SQLSetConfigMode(mode_);
  }
  TConfigModeRestorer(const TConfigModeRestorer&) = delete;
  TConfigModeRestorer& operator=(const TConfigModeRestorer&) = delete;

 private:
  UWORD mode_ = ODBC_BOTH_DSN;
  bool saved_;
};

// Sets the installer's configuration mode for the life of the object, then restores it.
class TConfigModeScope {
 public:
  explicit TConfigModeScope(TDsnScope scope)
      : ok_(SQLSetConfigMode(scope == TDsnScope::System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN) != 0) {}
  bool Ok() const { return ok_; }

 private:
  TConfigModeRestorer restorer_;
  bool ok_;
};

// A value of odbc.ini in the current configuration mode, however long; with `section` null, the
// names of the sections, each ended by a NUL. The installer cuts a value to the buffer without
// saying so, so a value that fills it is read again with a larger one.
std::string ReadProfileString(const char* section, const char* key) {
  std::vector<char> buffer(INI_MAX_LINE + 1);
  for (;;) {
    const int length = SQLGetPrivateProfileString(section, key, "", buffer.data(),
                                                   static_cast<int>(buffer.size()), kOdbcIni);
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) + 1 < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

TInstallerError FirstInstallerError() {
  TInstallerError error;
  DWORD code = 0;
  char message[kErrorBufferSize + 1] = {};
  WORD length = 0;
  const SQLRETURN rc = SQLInstallerError(1, &code, message, kErrorBufferSize, &length);
  if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
    error.code = code;
    error.message.assign(message, strnlen(message, kErrorBufferSize));
  }
  return error;
}

const std::string* DataSourceName(const TAttributeList& attributes) {
  for (const auto& attribute : attributes)
    if (attribute.key == "DSN") return &attribute.value;
  return nullptr;
}

bool WriteEntries(const std::string& driver, const TAttributeList& attributes) {
  const std::string* name = DataSourceName(attributes);
  if (name == nullptr) {
    SQLPostInstallerError(ODBC_ERROR_INVALID_DSN, "No data-source name given");
    return false;
  }
  if (!SQLWriteDSNToIni(name->c_str(), driver.c_str())) return false;
  for (const auto& attribute : attributes) {
    if (attribute.key == "DSN") continue;
    if (!SQLWritePrivateProfileString(name->c_str(), attribute.key.c_str(), attribute.value.c_str(), kOdbcIni))
      return false;
  }
  return true;
}

}  // namespace

std::size_t MaxValueLength(const std::string& aKey) {
  // A line holds at most INI_MAX_LINE - 1 characters: the key, "=" and the value.
  const std::size_t line = INI_MAX_LINE - 1;
  return aKey.size() + 1 >= line ? 0 : line - aKey.size() - 1;
}

bool IsReservedSectionName(const std::string& aName) {
  for (const char* reserved : {"ODBC", "ODBC Data Sources", "Default"})
    if (strcasecmp(aName.c_str(), reserved) == 0) return true;
  return false;
}

std::string DataSourceFilePath(TDsnScope scope) {
  // The installer writes at most FILENAME_MAX characters, with a folder and a file name joined.
  std::vector<char> name(2 * FILENAME_MAX + 2, '\0');
  const BOOL ok = scope == TDsnScope::System ? _odbcinst_SystemINI(name.data(), 0)
                                             : _odbcinst_UserINI(name.data(), 0);
  return ok ? std::string(name.data()) : std::string();
}

std::optional<TRegisteredDataSource> FindDataSource(TDsnScope scope, const std::string& name) {
  const TConfigModeScope mode(scope);
  if (!mode.Ok()) return std::nullopt;
  // The installer finds sections without regard to case; the list tells how this one is spelled.
  std::istringstream sections(ReadProfileString(nullptr, nullptr));
  for (std::string section; std::getline(sections, section, '\0');) {
    if (strcasecmp(section.c_str(), name.c_str()) != 0) continue;
    TRegisteredDataSource source{section, ReadProfileString(section.c_str(), "Driver"),
                                 ReadProfileString(section.c_str(), "DBQ")};
    if (source.file.empty()) source.file = ReadProfileString(section.c_str(), "Database");
    return source;
  }
  return std::nullopt;
}

bool AddDataSource(TDsnScope scope, const std::string& driver, const TAttributeList& attributes,
                   TInstallerError& error) {
  TConfigModeRestorer restorer;
  const UWORD mode = scope == TDsnScope::System ? ODBC_SYSTEM_DSN : ODBC_USER_DSN;
  const bool ok = SQLSetConfigMode(mode) && WriteEntries(driver, attributes);
  // Read the error before the mode is restored: a later installer call may clear it.
  if (!ok) error = FirstInstallerError();
  return ok;
}

}  // namespace brellin
