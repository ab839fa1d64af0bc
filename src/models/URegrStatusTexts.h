#pragma once
// Texts of the status codes of the regression searches SINGLE and BESTSUBSET. The regression
// output page shows them; the batch runner writes them to its log.

#include <string>

class TRegrStatusTexts {
 public:
  // The text of a status code; an empty text for a code that has none.
  static std::string GetErrorMessage(int aErrNum);
};
