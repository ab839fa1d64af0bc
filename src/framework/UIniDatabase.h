#pragma once
// The database broker with the connection values that the INI file selects: with UseDps "Y" the
// data source DbxProviderStr with Username, Password and Dbms; otherwise the file database
// DbQualifier with TempUsername, TempPassword and TempDbms.

#include <string>

#include "framework/UDatabaseBroker.h"

TDatabaseBroker& IniDatabaseBroker();
// The database kind's name that those connection values give (Dbms or TempDbms).
std::string IniDbmsName();
