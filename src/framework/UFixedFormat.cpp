/*
 * Writes doubles through std::to_chars, which ignores the locale, then pads the finished text or
 * rewrites a signed zero; NaN and infinities return early as unpadded words.
 */
#include "framework/UFixedFormat.h"

#include <charconv>
#include <cmath>

std::string FormatFixed(double aValue, int aWidth, int aPrecision) {
  if (!std::isfinite(aValue)) return std::isnan(aValue) ? "nan" : (aValue < 0 ? "-inf" : "inf");
  // The largest double has 309 digits before the point, so 400 characters hold it with up to 89
  // decimals.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, aPrecision);
  std::string text(buf, res.ptr);
  if (static_cast<int>(text.size()) < aWidth)
    text.insert(0, static_cast<std::size_t>(aWidth) - text.size(), ' ');
  return text;
}

std::string FormatFixedShown(double aValue, int aWidth, int aPrecision) {
  std::string text = FormatFixed(aValue, aWidth, aPrecision);
  // Tests the rounded text: -0.0004 at three decimals gives "-0.000", which has no digit 1 to 9.
  const bool roundedZero = std::isfinite(aValue) && text.find_first_of("123456789") == std::string::npos;
  return roundedZero && text.find('-') != std::string::npos ? FormatFixed(0.0, aWidth, aPrecision) : text;
}

std::string FormatGeneral6(double aValue) {
  if (!std::isfinite(aValue)) return std::isnan(aValue) ? "nan" : (aValue < 0 ? "-inf" : "inf");
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::general, 6);
  return std::string(buf, res.ptr);
}
