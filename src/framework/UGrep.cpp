/*
 * Holds one compiled PCRE2 pattern, replaced by SetRegExp and run by MatchString, which turns the
 * library's 0-based byte offsets into 1-based positions that stay until the next successful match.
 */
#include "framework/UGrep.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

TGrep::TGrep(TObject* aOwner) { (void)aOwner; }

TGrep::~TGrep() { pcre2_code_free(static_cast<pcre2_code*>(FRegEx)); }

void TGrep::SetRegExp(const std::string& aPattern) {
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(aPattern.data()), aPattern.size(), 0,
                                 &code, &offset, nullptr);
  if (re == nullptr) {
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    throw std::runtime_error("Invalid regular expression " + aPattern + ": " +
                             reinterpret_cast<const char*>(buffer));
  }
  // Freed only once the new pattern has compiled, so a bad pattern leaves the old one and its text
  // in force.
  pcre2_code_free(static_cast<pcre2_code*>(FRegEx));
  FRegEx = re;
  FRegExpStr = aPattern;
}

bool TGrep::MatchString(const std::string& aInstring, int& aMatchPos) {
  if (aInstring.empty() || static_cast<int>(aInstring.size()) < aMatchPos || FRegEx == nullptr)
    return false;
  auto* re = static_cast<pcre2_code*>(FRegEx);
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(re, nullptr), &pcre2_match_data_free);
  // Position 5 becomes offset 4; 1, 0 and negative positions start at the first byte.
  const PCRE2_SIZE start = aMatchPos > 1 ? static_cast<PCRE2_SIZE>(aMatchPos - 1) : 0;
  const int rc = pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(aInstring.data()), aInstring.size(),
                             start, 0, data.get(), nullptr);
  // Negative covers both no match and a matching error; the positions of the previous match are
  // kept.
  if (rc < 0) return false;
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  FMatchStartPos = static_cast<int>(ovector[0]) + 1;
  FMatchEndPos = static_cast<int>(ovector[1]) + 1;
  return true;
}
