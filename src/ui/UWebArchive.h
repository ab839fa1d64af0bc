#pragma once
// The web-archive writer: one MIME multipart/related file (CRLF lines, base64 parts) holding an
// HTML page and every picture its <IMG> elements show. The pictures become parts with a
// Content-ID and the page refers to them as "cid:" addresses, which browsers resolve within the
// archive (a part located at a file:/// address would not be shown).

#include <filesystem>
#include <string>
#include <vector>

#include <QByteArray>

struct TWebArchivePicture {
  std::string Source;       // the value of the page's SRC attribute it replaces
  std::string ContentType;  // "image/png", "image/bmp", ...
  QByteArray Bytes;
};

// The archive of aHtml with its pictures; aTitle becomes the message's subject.
QByteArray BuildWebArchive(const std::string& aHtml, const std::string& aTitle,
                           const std::vector<TWebArchivePicture>& aPictures);

// Writes the page file aPage with the pictures it shows from its own folder (and below) as the
// archive aTarget. Returns only when the whole archive is on disk (written to a temporary file
// and renamed, so an existing archive is kept on failure); throws std::runtime_error otherwise,
// "Cannot read " + page or "Cannot write " + target.
void SaveWebArchive(const std::filesystem::path& aPage, const std::filesystem::path& aTarget);
