/*
 * Packs an HTML page and its local pictures into one MIME message. SaveWebArchive reads the page,
 * collects each distinct picture source that resolves to a readable file, and hands both to
 * BuildWebArchive, which rewrites the matching sources and writes the parts. Both passes find
 * sources with the same expression and compare them as written in the page, so a source that was
 * not collected keeps its original text.
 */
#include "ui/UWebArchive.h"

#include <QFile>
#include <QSaveFile>

#include <optional>
#include <regex>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Base64 has neither hyphens nor underscores, so no encoded body can contain this text.
const char* const Boundary = "----=_NextPart_Korvana_Report";

// The type follows from the name alone, in any case: "A.JPG" gives image/jpeg.
std::string ContentTypeOf(const fs::path& aFile) {
  std::string ext = aFile.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".png") return "image/png";
  if (ext == ".bmp") return "image/bmp";
  if (ext == ".gif") return "image/gif";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".svg") return "image/svg+xml";
  return "application/octet-stream";
}

// Base64 in lines of 76 characters, each ending with CR LF.
QByteArray Base64Lines(const QByteArray& aBytes) {
  // For example, 100 bytes become 136 characters, in lines of 76 and 60.
  const QByteArray text = aBytes.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < text.size(); i += 76) out += text.mid(i, 76) + "\r\n";
  return out;
}

// A header value: plain printable ASCII as it is, anything else as a UTF-8 encoded word.
QByteArray HeaderText(const std::string& aText) {
  // Control characters fail the test too, so a title with a line break is encoded and cannot split
  // the header.
  bool plain = true;
  for (unsigned char c : aText) plain = plain && c >= 32 && c < 127;
  if (plain) return QByteArray::fromStdString(aText);
  return "=?utf-8?B?" + QByteArray::fromStdString(aText).toBase64() + "?=";
}

std::string ContentId(std::size_t aIndex) { return "picture" + std::to_string(aIndex + 1) + "@korvana.report"; }

// Group 1 is the tag up to the value, group 2 the value with its quotes, and groups 3 to 5 the
// bare value when double-quoted, single-quoted or unquoted.
const std::regex& ImageSource() {
  static const std::regex re(R"re((<img\b[^>]*?\bsrc\s*=\s*)("([^"]*)"|'([^']*)'|([^\s>"']+)))re",
                             std::regex::icase);
  return re;
}

std::string SourceOf(const std::smatch& aMatch) {
  for (int g = 3; g <= 5; ++g)
    if (aMatch[g].matched) return aMatch[g].str();
  return "";
}

std::string TitleOf(const std::string& aHtml) {
  static const std::regex re(R"(<title[^>]*>([^<]*)</title>)", std::regex::icase);
  std::smatch m;
  return std::regex_search(aHtml, m, re) ? m[1].str() : std::string();
}

// A picture file of the page: the source resolved within the page's folder, or nothing for an
// address, an absolute path or one that leaves the folder.
std::optional<fs::path> LocalPicture(const fs::path& aFolder, const std::string& aSource) {
  std::string path = aSource.substr(0, aSource.find_first_of("?#"));
  // The colon rules out addresses with a scheme as well as drive letters.
  if (path.empty() || path.find(':') != std::string::npos || path[0] == '/' || path[0] == '\\')
    return std::nullopt;
  // Normalising first brings hidden climbs to the front: "a/../../b.png" becomes "../b.png" and is
  // refused, while "a/../b.png" becomes "b.png".
  const fs::path relative = fs::path(path).lexically_normal();
  if (relative.empty() || *relative.begin() == "..") return std::nullopt;
  return aFolder / relative;
}

}  // namespace

QByteArray BuildWebArchive(const std::string& aHtml, const std::string& aTitle,
                           const std::vector<TWebArchivePicture>& aPictures) {
  // Every SRC of a picture given becomes its cid: address; the rest of the page stays as it is.
  std::string page;
  auto from = aHtml.cbegin();
  for (std::sregex_iterator it(aHtml.begin(), aHtml.end(), ImageSource()), end; it != end; ++it) {
    const std::smatch& m = *it;
    page.append(from, m[0].first);
    page += m[1].str();
    const std::string source = SourceOf(m);
    std::size_t i = 0;
    while (i < aPictures.size() && aPictures[i].Source != source) ++i;
    page += i < aPictures.size() ? "\"cid:" + ContentId(i) + "\"" : m[2].str();
    from = m[0].second;
  }
  page.append(from, aHtml.cend());

  QByteArray out;
  out += "From: <Saved by Korvana>\r\n";
  out += "Subject: " + HeaderText(aTitle) + "\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += QByteArray("Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"") + Boundary + "\"\r\n";
  out += "\r\nThis is a multi-part message in MIME format.\r\n\r\n";
  out += QByteArray("--") + Boundary + "\r\n";
  // The bytes of aHtml are not converted, so they must already be UTF-8.
  out += "Content-Type: text/html; charset=\"utf-8\"\r\n";
  out += "Content-Transfer-Encoding: base64\r\n";
  out += "Content-Location: http://korvana.report/page.htm\r\n\r\n";
  out += Base64Lines(QByteArray::fromStdString(page));
  for (std::size_t i = 0; i < aPictures.size(); ++i) {
    // The line break before the hyphens belongs to the delimiter, not to the part above it.
    out += QByteArray("\r\n--") + Boundary + "\r\n";
    out += "Content-Type: " + QByteArray::fromStdString(aPictures[i].ContentType) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-ID: <" + QByteArray::fromStdString(ContentId(i)) + ">\r\n\r\n";
    out += Base64Lines(aPictures[i].Bytes);
  }
  out += QByteArray("\r\n--") + Boundary + "--\r\n";
  return out;
}

void SaveWebArchive(const fs::path& aPage, const fs::path& aTarget) {
  QFile pageFile(QString::fromStdString(aPage.string()));
  if (!pageFile.open(QIODevice::ReadOnly)) throw std::runtime_error("Cannot read " + aPage.string());
  const std::string html = pageFile.readAll().toStdString();

  std::vector<TWebArchivePicture> pictures;
  for (std::sregex_iterator it(html.begin(), html.end(), ImageSource()), end; it != end; ++it) {
    const std::string source = SourceOf(*it);
    bool known = false;
    // A picture shown twice is stored once, and both elements refer to the same part.
    for (const TWebArchivePicture& p : pictures) known = known || p.Source == source;
    const std::optional<fs::path> file = LocalPicture(aPage.parent_path(), source);
    if (known || !file) continue;
    QFile picture(QString::fromStdString(file->string()));
    if (!picture.open(QIODevice::ReadOnly)) continue;  // the page shows it missing; so does the archive
    pictures.push_back({source, ContentTypeOf(*file), picture.readAll()});
  }

  const QByteArray archive = BuildWebArchive(html, TitleOf(html), pictures);
  QSaveFile target(QString::fromStdString(aTarget.string()));
  // The target is replaced only by commit, so a failed or short write before it leaves an existing
  // archive untouched.
  if (!target.open(QIODevice::WriteOnly) || target.write(archive) != archive.size() || !target.commit())
    throw std::runtime_error("Cannot write " + aTarget.string());
}
