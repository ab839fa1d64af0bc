#pragma once
// "Expect this error with this message": the message of the exception of type E (by default any
// std::exception) that aCall raises, or empty text when it raises none, so that
//   EXPECT_EQ(ErrorOf([&] { Call(); }), "the message");
// fails with both texts shown whenever the error is missing or reads otherwise. An exception of
// another type passes through and fails the test as an unexpected exception.

#include <exception>
#include <string>

namespace testsupport {

template <class E = std::exception, class F>
std::string ErrorOf(F&& aCall) {
  try {
    aCall();
  } catch (const E& e) {
    return e.what();
  }
  return "";
}

}  // namespace testsupport

using testsupport::ErrorOf;
