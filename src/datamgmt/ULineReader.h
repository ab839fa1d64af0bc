#pragma once
// TLineReader: reads a text file line by line through a fixed buffer, so that a file of any size
// is never held whole in memory. Lines end at LF, CRLF or a lone CR at the end of the file; a
// UTF-8 byte-order mark at the start is dropped. Each line is handed out as a view valid until
// the next call.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TLineReader {
 public:
  // Opens the file; raises "Cannot open file <name>" when it cannot be opened, and refuses
  // anything but a regular file (a FIFO, a device, a folder) with its kind before reading a byte.
  explicit TLineReader(const std::filesystem::path& aFile);
  ~TLineReader();
  TLineReader(const TLineReader&) = delete;
  TLineReader& operator=(const TLineReader&) = delete;

  // The next line without its end; false at the end of the file. Raises on a read error.
  bool Next(std::string_view& aLine);
  // Number of the line handed out last, from 1.
  long long LineNumber() const { return FLineNumber; }
  // Bytes of the file, and bytes read so far.
  long long Size() const { return FSize; }
  // A fingerprint of every byte read so far; two readings of a file to its end give the same one
  // exactly when they read the same bytes, so a file changed between them is noticed.
  std::uint64_t Fingerprint() const;

 private:
  bool Fill();
  std::FILE* FFile = nullptr;
  std::string FName;
  std::vector<char> FBuffer;
  size_t FBegin = 0, FEnd = 0;
  bool FEof = false;
  bool FFirst = true;
  long long FLineNumber = 0;
  long long FSize = 0;
  std::string FCarry;  // a line longer than the buffer
  // The fingerprint's state: bytes are mixed eight at a time, whatever the chunks read.
  void Mix(const char* aBytes, size_t aCount);
  std::uint64_t FHash = 0x243F6A8885A308D3u;
  std::uint64_t FPending = 0;
  unsigned FPendingBytes = 0;
  std::uint64_t FBytesRead = 0;
};

// Whether aText is valid UTF-8 without NUL bytes; aWhy names the fault otherwise.
bool IsReadableText(std::string_view aText, std::string& aWhy);
