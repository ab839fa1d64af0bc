#include "OdbcInstaller.h"

#include <strings.h>

#include <cstring>

#include <odbcinst.h>
#include <odbcinstext.h>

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
