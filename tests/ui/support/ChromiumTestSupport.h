#pragma once
// Headless Chromium for the tests of saved web archives: the page it builds from a file, a
// screenshot of it, and whether a picture shows in that screenshot pixel for pixel.

#include <QImage>
#include <filesystem>
#include <string>

namespace chromiumtest {

// Runs headless Chromium on aFile with aArguments and its own profile folder; its standard output.
std::string Run(const std::filesystem::path& aFile, const std::string& aArguments,
                const std::filesystem::path& aProfile);
// The document Chromium builds from aFile (its DOM as HTML).
std::string DumpDom(const std::filesystem::path& aFile, const std::filesystem::path& aProfile);
// A screenshot of aFile in a window of aWidth x aHeight pixels (sRGB, scale 1), saved as aShot;
// a null image when Chromium made none.
QImage Screenshot(const std::filesystem::path& aFile, const std::filesystem::path& aShot, int aWidth, int aHeight,
                  const std::filesystem::path& aProfile);
// Whether aPicture appears unscaled in aImage (its middle row and its corners match somewhere).
bool ShowsPicture(const QImage& aImage, const QImage& aPicture);
// The pixels of aPicture that differ from its most frequent colour (its background).
int DrawnPixels(const QImage& aPicture);

}  // namespace chromiumtest
