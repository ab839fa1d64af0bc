/*
 * Maps a numeric status to a fixed English sentence through one stateless switch, so a call
 * depends on nothing but its argument.
 */
#include "models/URegrStatusTexts.h"

std::string TRegrStatusTexts::GetErrorMessage(int aErrNum) {
  switch (aErrNum) {
    // Zero means success; codes 1 to 16 reject the call's arguments or data, such as too few
    // observations or a year that does not increase.
    case 0: return "No errors";
    case 1: return "Array dimensions (n, nmaxobs, nmaxind) not correctly specified";
    case 2: return "Number of observations must be at least 3";
    case 3: return "(nforc+nfree) must be equal to maxp, and nforc and nfree must be >= 0";
    case 4: return "ldstats must be at least (nfree+1)";
    case 5: return "ncolstats must be at least (1+timetrend+nforc)";
    case 6: return "Timetrend and/or orthpol not correctly specified";
    case 7: return "s2full must be positive";
    case 8: return "Options not correctly specified";
    case 9: return "Duplicate values in order are not allowed";
    case 10: return "Values in isign must be -1/0/1";
    case 11: return "values in forc must be in the interval [1,nmaxind]";
    case 12: return "values in free must be in the interval [1,nmaxind]";
    case 13: return "Values in free and forc must be mutually exclusive";
    case 14: return "There are missing values in y or in year";
    case 15: return "There are missing values in the indicator matrix x";
    case 16: return "Year is not increasing";
    // Negative codes describe the outcome of a fit instead of bad input: perfect fits (-1, -3, -4)
    // and near collinearity (-2, -5), some of them with reduced results.
    case -1: return "Perfect fit of forced model; error sums of squares equals zero.";
    case -2:
      return "Near collinearity between forced predictors, some variance inflation factors larger "
             "than 100.";
    case -3: return "Perfect fit of quadratic timetrend model; no results are returned.";
    case -4:
      return "Perfect fit when fitting an indicator. Indicators with lower rankings were not "
             "included.";
    case -5:
      return "Near collinearity between forced predictors. The maximum VIF is exceeded "
             "for the forced model. Only results for the forced model are returned.";
    // Every listed code has a non-empty text, so an empty result, as for 17 or -6, tells the
    // caller the code is unknown.
    default: return "";
  }
}
