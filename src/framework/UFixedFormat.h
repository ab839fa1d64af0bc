#pragma once
// printf-style number texts that always use '.' as decimal separator, whatever the locale the
// process runs in (the Qt window sets the user's locale for the C library).

#include <string>

// As "%<aWidth>.<aPrecision>f": fixed, padded on the left with blanks to aWidth characters.
std::string FormatFixed(double aValue, int aWidth, int aPrecision);
// FormatFixed for a text the analyst reads: a value that rounds to zero shows no sign ("0.000",
// where FormatFixed writes "-0.000" as printf does).
std::string FormatFixedShown(double aValue, int aWidth, int aPrecision);
// As "%g": six significant digits, trailing zeros dropped.
std::string FormatGeneral6(double aValue);
