#pragma once
// Trimming of text, the one definition for the whole program: blanks and control characters
// (every byte up to and including the space) go; everything else, UTF-8 bytes included, stays.
// The framework's text helpers (framework/UTextUtilities.h) hand these on.

#include <string>
#include <string_view>

// True for a blank or a control character.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

// aText without blanks and control characters at either end (TrimView: a view into aText).
std::string_view TrimView(std::string_view aText);
std::string Trim(std::string_view aText);
// Only at the start, only at the end.
std::string TrimLeft(std::string_view aText);
std::string TrimRight(std::string_view aText);
