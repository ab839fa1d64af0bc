/*
 * Strips blanks and control characters by narrowing a view from its ends, and copies into a string
 * only once the bounds are final. Empty or all-blank text ends as an empty result.
 */
#include "platform/TextTrim.h"

std::string_view TrimView(std::string_view aText) {
  while (!aText.empty() && IsBlankOrControl(aText.front())) aText.remove_prefix(1);
  while (!aText.empty() && IsBlankOrControl(aText.back())) aText.remove_suffix(1);
  return aText;
}

std::string Trim(std::string_view aText) { return std::string(TrimView(aText)); }

std::string TrimLeft(std::string_view aText) {
  while (!aText.empty() && IsBlankOrControl(aText.front())) aText.remove_prefix(1);
  return std::string(aText);
}

std::string TrimRight(std::string_view aText) {
  while (!aText.empty() && IsBlankOrControl(aText.back())) aText.remove_suffix(1);
  return std::string(aText);
}
