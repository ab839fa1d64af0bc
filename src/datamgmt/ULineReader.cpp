/*
 * Reads a regular file line by line through a fixed buffer and takes a fingerprint of its bytes on
 * the way. Next looks for a line end in the buffer and calls Fill for more; Fill hands each block
 * to Mix before any line of it is given out. Lines that outgrow the buffer, and a last line
 * without a line end, are put together in FCarry. IsReadableText stands apart and checks whether a
 * text is free of NUL bytes and formed like UTF-8.
 */
#include "datamgmt/ULineReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kBufferSize = 1 << 16;

// What a file that is not a regular file is, for the refusal.
const char* KindOf(mode_t aMode) {
  if (S_ISDIR(aMode)) return "a folder";
  if (S_ISFIFO(aMode)) return "a FIFO";
  if (S_ISSOCK(aMode)) return "a socket";
  if (S_ISCHR(aMode) || S_ISBLK(aMode)) return "a device";
  return "a special file";
}

}  // namespace

TLineReader::TLineReader(const std::filesystem::path& aFile)
    : FName(aFile.filename().string()), FBuffer(kBufferSize) {
  // Opened without blocking and looked at before anything is read: a FIFO would wait for a
  // writer, and a device could be read forever.
  const int fd = ::open(aFile.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("Cannot open file " + FName);
  struct stat status {};
  // The open descriptor is examined, not the path, so the file that is checked is the one that is
  // read.
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    throw std::runtime_error("Cannot read file " + FName);
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    throw std::runtime_error("Cannot read file " + FName + ": it is " + KindOf(status.st_mode) +
                             ", not a regular file");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // From here FFile owns the descriptor. Until then each failure closes it itself, because the
  // destructor does not run when a constructor throws.
  FFile = ::fdopen(fd, "rb");
  if (FFile == nullptr) {
    ::close(fd);
    throw std::runtime_error("Cannot open file " + FName);
  }
  FSize = static_cast<long long>(status.st_size);
}

TLineReader::~TLineReader() {
  if (FFile != nullptr) std::fclose(FFile);
}

bool TLineReader::Fill() {
  if (FEof) return false;
  // Keep the unfinished rest of the buffer at its front.
  const size_t rest = FEnd - FBegin;
  // Moves the buffer's content, so views from an earlier Next are no longer valid.
  std::memmove(FBuffer.data(), FBuffer.data() + FBegin, rest);
  FBegin = 0;
  FEnd = rest;
  // There must be room left in the buffer: reading 0 bytes would look like the end of the file.
  // Next empties a full buffer before it calls Fill.
  const size_t got = std::fread(FBuffer.data() + FEnd, 1, FBuffer.size() - FEnd, FFile);
  if (got == 0) {
    if (std::ferror(FFile)) throw std::runtime_error("Cannot read file " + FName);
    FEof = true;
    return false;
  }
  Mix(FBuffer.data() + FEnd, got);
  FEnd += got;
  if (FFirst) {
    FFirst = false;
    // A byte order mark is skipped in the first block, after Mix has seen it, so it counts for the
    // fingerprint but not for the first line.
    if (FEnd >= 3 && std::memcmp(FBuffer.data(), "\xEF\xBB\xBF", 3) == 0) FBegin = 3;
  }
  return true;
}

namespace {

std::uint64_t MixWord(std::uint64_t aHash, std::uint64_t aWord) {
  aHash = (aHash ^ aWord) * 0x9E3779B97F4A7C15u;
  return aHash ^ (aHash >> 29);
}

}  // namespace

// Makes the hash independent of how the reads cut the file, by holding back an incomplete word.
// With blocks of 5 and 6 bytes, the 5 wait in FPending, the next 3 complete the word, and the last
// 3 wait in turn.
void TLineReader::Mix(const char* aBytes, size_t aCount) {
  FBytesRead += aCount;
  size_t i = 0;
  while (i < aCount && FPendingBytes != 0) {
    FPending |= static_cast<std::uint64_t>(static_cast<unsigned char>(aBytes[i++])) << (8 * FPendingBytes);
    if (++FPendingBytes == 8) {
      FHash = MixWord(FHash, FPending);
      FPending = 0;
      FPendingBytes = 0;
    }
  }
  for (; i + 8 <= aCount; i += 8) {
    std::uint64_t word = 0;
    // Shifts put the first byte lowest whatever the machine's byte order, as for the pending bytes
    // above.
    for (unsigned k = 0; k < 8; ++k)
      word |= static_cast<std::uint64_t>(static_cast<unsigned char>(aBytes[i + k])) << (8 * k);
    FHash = MixWord(FHash, word);
  }
  for (; i < aCount; ++i)
    FPending |= static_cast<std::uint64_t>(static_cast<unsigned char>(aBytes[i])) << (8 * FPendingBytes++);
}

std::uint64_t TLineReader::Fingerprint() const {
  // The count of pending bytes and the length are mixed in, so that zero bytes at the end change
  // the result. It covers what has been read so far, which is the whole file once Next has
  // returned false.
  return MixWord(MixWord(FHash, FPending ^ FPendingBytes), FBytesRead);
}

// The line points into FBuffer or FCarry and is valid until the next call.
bool TLineReader::Next(std::string_view& aLine) {
  FCarry.clear();
  bool carried = false;
  for (;;) {
    const char* start = FBuffer.data() + FBegin;
    const void* nl = std::memchr(start, '\n', FEnd - FBegin);
    if (nl != nullptr) {
      // For "ab\r\n" the length is 3, FBegin moves on by 4 and the line becomes "ab".
      const size_t len = static_cast<const char*>(nl) - start;
      std::string_view line(start, len);
      FBegin += len + 1;
      if (carried) {
        FCarry.append(line);
        line = FCarry;
      }
      // Removed after the parts are joined, because the carriage return may have ended the carried
      // part.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      aLine = line;
      ++FLineNumber;
      return true;
    }
    if (FBegin == 0 && FEnd == FBuffer.size()) {
      // A line longer than the buffer: keep what there is and read on.
      FCarry.append(start, FEnd);
      carried = true;
      FBegin = FEnd = 0;
    }
    if (!Fill()) {
      if (FEnd > FBegin) {
        FCarry.append(FBuffer.data() + FBegin, FEnd - FBegin);
        FBegin = FEnd;
        carried = true;
      }
      // Nothing was left over, so a file that ends in a line end yields no extra empty line.
      if (!carried) return false;
      std::string_view line = FCarry;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      aLine = line;
      ++FLineNumber;
      return true;
    }
  }
}

bool IsReadableText(std::string_view aText, std::string& aWhy) {
  for (size_t i = 0; i < aText.size();) {
    // Eight plain ASCII bytes without a NUL at a time: the common case of a value file.
    if (i + 8 <= aText.size()) {
      std::uint64_t word;
      std::memcpy(&word, aText.data() + i, 8);
      constexpr std::uint64_t kLow = 0x0101010101010101u, kHigh = 0x8080808080808080u;
      // The high bit of a byte gets set if it is not ASCII or if it is zero: 0x00 minus 1 borrows
      // to 0xFF, while 0x41 gives 0x40 & 0xBE = 0. A word that fails is examined byte by byte
      // below.
      if (((word | ((word - kLow) & ~word)) & kHigh) == 0) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(aText[i]);
    if (c == 0) {
      aWhy = "it holds a NUL byte";
      return false;
    }
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The lead byte tells how many bytes follow: 0xC3 0xA9 has one, so i moves on by 2. A stray
    // continuation byte gets -1 and is refused.
    int follow = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (c >= 0xF5) follow = -1;
    bool ok = follow > 0;
    // A sequence cut off by the end of the text is refused too.
    for (int k = 1; ok && k <= follow; ++k)
      ok = i + k < aText.size() && (static_cast<unsigned char>(aText[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      aWhy = "it is not UTF-8 text";
      return false;
    }
    i += follow + 1;
  }
  return true;
}
