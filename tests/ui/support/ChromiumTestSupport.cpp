/*
 * Starts headless Chromium through the shell and collects what it produces: standard output for
 * the DOM, a PNG file for a screenshot. Both ways go through Run, which does not raise on failure;
 * callers see an empty string or a null image instead. The pixel functions need no browser and
 * work on RGB32 copies, so pictures of different formats can be compared.
 */
#include "ChromiumTestSupport.h"

#include <unistd.h>

#include <cstdio>
#include <map>

namespace fs = std::filesystem;

namespace chromiumtest {

std::string Run(const fs::path& aFile, const std::string& aArguments, const fs::path& aProfile) {
  // The time limit ends a browser that hangs, so the test cannot wait for it forever. Quotes keep
  // paths with spaces in one piece.
  std::string command = "timeout 120 /usr/bin/chromium --headless --disable-gpu --disable-quic --no-first-run "
                        "--disable-background-networking --disable-component-update --disable-sync "
                        "--user-data-dir='" + aProfile.string() + "' ";
  // Chromium refuses to start as root while its sandbox is on.
  if (geteuid() == 0) command += "--no-sandbox ";
  command += aArguments + " 'file://" + aFile.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    // Reads until the pipe ends, so output longer than the buffer is joined whole before pclose
    // waits for the process.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

std::string DumpDom(const fs::path& aFile, const fs::path& aProfile) { return Run(aFile, "--dump-dom", aProfile); }

QImage Screenshot(const fs::path& aFile, const fs::path& aShot, int aWidth, int aHeight, const fs::path& aProfile) {
  std::error_code ec;
  // Without this, a failed run would load the picture of an earlier one. The error code form keeps
  // a failed removal from throwing.
  fs::remove(aShot, ec);
  Run(aFile,
      "--force-color-profile=srgb --force-device-scale-factor=1 --hide-scrollbars --window-size=" +
          std::to_string(aWidth) + "," + std::to_string(aHeight) + " --screenshot='" + aShot.string() + "'",
      aProfile);
  QImage image;
  image.load(QString::fromStdString(aShot.string()));
  return image;
}

bool ShowsPicture(const QImage& aImage, const QImage& aPicture) {
  const QImage image = aImage.convertToFormat(QImage::Format_RGB32);
  const QImage picture = aPicture.convertToFormat(QImage::Format_RGB32);
  const int w = picture.width(), h = picture.height();
  if (w == 0 || h == 0 || image.width() < w || image.height() < h) return false;
  const int mid = h / 2;
  const auto* probe = reinterpret_cast<const QRgb*>(picture.constScanLine(mid));
  // Here y is the image row compared with the picture's middle row, and the bounds keep the whole
  // picture inside. With h 250 and an image 700 high, y runs from 125 to 575, so top runs from 0
  // to 450.
  for (int y = mid; y + (h - mid) <= image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x + w <= image.width(); ++x) {
      int i = 0;
      while (i < w && row[x + i] == probe[i]) ++i;
      if (i < w) continue;
      const int top = y - mid;
      // One matching row says nothing about the height, so the top left and bottom right corners
      // must match too.
      if (image.pixel(x, top) == picture.pixel(0, 0) && image.pixel(x + w - 1, top + h - 1) == picture.pixel(w - 1, h - 1))
        return true;
    }
  }
  return false;
}

// Counts each colour and subtracts the largest count: 10000 pixels with 9000 white ones give 1000.
// An empty or single-coloured picture gives 0.
int DrawnPixels(const QImage& aPicture) {
  const QImage picture = aPicture.convertToFormat(QImage::Format_RGB32);
  std::map<QRgb, int> counts;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) ++counts[picture.pixel(x, y)];
  int most = 0;
  for (const auto& [colour, count] : counts) most = std::max(most, count);
  return picture.width() * picture.height() - most;
}

}  // namespace chromiumtest
