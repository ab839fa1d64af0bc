/*
 * Passes one of two sets of INI connection values to the broker. The switch is read again at each
 * call, and only an exact "Y" selects the data source; "y" or an absent key selects the file
 * database.
 */
#include "framework/UIniDatabase.h"

#include "framework/UIniObject.h"

namespace {

std::string Ini(const std::string& aKey) { return TIniObject::Instance().getValue(aKey); }

bool UsesDataSource() { return Ini("UseDps") == "Y"; }

}  // namespace

TDatabaseBroker& IniDatabaseBroker() {
  if (UsesDataSource())
    return TDatabaseBroker::Instance(Ini("DbxProviderStr"), Ini("Username"), Ini("Password"),
                                     Ini("Dbms"), true);
  return TDatabaseBroker::Instance(Ini("DbQualifier"), Ini("TempUsername"), Ini("TempPassword"),
                                   Ini("TempDbms"), false);
}

std::string IniDbmsName() { return UsesDataSource() ? Ini("Dbms") : Ini("TempDbms"); }
