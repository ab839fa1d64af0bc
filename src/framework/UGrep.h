#pragma once
// TGrep: Perl-compatible regular-expression matching from a start position. The database broker
// finds the textual placeholders of its query files with it; the report templates are scanned
// with it too.

#include <string>

class TObject;

class TGrep {
 public:
  explicit TGrep(TObject* aOwner = nullptr);
  ~TGrep();
  TGrep(const TGrep&) = delete;
  TGrep& operator=(const TGrep&) = delete;

  // Writing the pattern compiles it (with regard to case, no options); a pattern that does not
  // compile raises an error with the compiler's message.
  const std::string& RegExp() const { return FRegExpStr; }
  void SetRegExp(const std::string& aPattern);

  // Whether the pattern occurs in aInstring at or after character position aMatchPos (1 is the
  // first character; 0 also searches the whole text). On success MatchStartPos is the position of
  // the match's first character and MatchEndPos the position just after its last. Answers false
  // without searching when aInstring is empty or shorter than aMatchPos.
  bool MatchString(const std::string& aInstring, int& aMatchPos);
  int MatchStartPos() const { return FMatchStartPos; }
  int MatchEndPos() const { return FMatchEndPos; }

 private:
  void* FRegEx = nullptr;  // pcre2_code_8
  std::string FRegExpStr;
  int FMatchStartPos = 0;
  int FMatchEndPos = 0;
};
