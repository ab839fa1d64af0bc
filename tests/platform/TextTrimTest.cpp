/*
 * Runs one table of texts through the four trimming functions, holding Trim and TrimView to the
 * same answer and the one-sided forms to leaving the other end alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TextTrim.h"

namespace {

TEST(TextTrim, BlanksAndControlCharactersGoAtTheEndsOnly) {
  // In the table "\x1f" is a literal of its own because a hex escape takes in every hex digit
  // after it, and the c of "code" is one.
  struct Case {
    std::string text, both, left, right;
  } cases[] = {
      {"", "", "", ""},
      {" \t\r\n\f\v\x01 ", "", "", ""},
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\x1f" "code\x7f", "code\x7f", "code\x7f", "\x1f" "code\x7f"},  // DEL is no control here
      {" \xc3\xa9t\xc3\xa9 ", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9 ", " \xc3\xa9t\xc3\xa9"},  // UTF-8 stays
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.both) << '"' << c.text << '"';
    EXPECT_EQ(TrimView(c.text), c.both) << '"' << c.text << '"';
    EXPECT_EQ(TrimLeft(c.text), c.left) << '"' << c.text << '"';
    EXPECT_EQ(TrimRight(c.text), c.right) << '"' << c.text << '"';
  }
}

}  // namespace
