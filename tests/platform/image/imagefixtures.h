#pragma once
// Pictures, files and ImageMagick's view of them for the image reader
// tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "support/commandoutput.h"
#include "support/tempdir.h"

namespace imagetest {

inline constexpr const char* kMagick = "/usr/bin/convert";

// w x h of colour bands, a plain run over the right half and one white
// pixel: runs and literals for every coder.
inline platform::Image Picture(int w, int h) {
  platform::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint32_t p = 0xFF000000u | (static_cast<std::uint32_t>(x * 7 % 256) << 16) |
                        (static_cast<std::uint32_t>(y * 23 % 256) << 8) | static_cast<std::uint32_t>((x / 5) * 40 % 256);
      if (x > w / 2) p = 0xFF2050C0u;
      if (x == w * 3 / 4 && y == h / 2) p = 0xFFFFFFFFu;
      image.SetPixel(x, y, p);
    }
  return image;
}

// Red, green, blue bytes per pixel, rows top first.
inline std::string RawOf(const platform::Image& image) {
  std::string raw;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      raw += static_cast<char>(p >> 16), raw += static_cast<char>(p >> 8), raw += static_cast<char>(p);
    }
  return raw;
}

// Where two raw decodes first differ, for the failure message.
inline std::string FirstDifference(const std::string& ours, const std::string& theirs) {
  if (ours.size() != theirs.size()) return "sizes " + std::to_string(ours.size()) + " and " + std::to_string(theirs.size());
  for (std::size_t i = 0; i + 2 < ours.size(); i += 3)
    if (ours.compare(i, 3, theirs, i, 3) != 0) {
      auto rgb = [&](const std::string& s) {
        return std::to_string(static_cast<unsigned char>(s[i])) + "," + std::to_string(static_cast<unsigned char>(s[i + 1])) +
               "," + std::to_string(static_cast<unsigned char>(s[i + 2]));
      };
      return "pixel " + std::to_string(i / 3) + ": ours " + rgb(ours) + ", theirs " + rgb(theirs);
    }
  return "none";
}

inline std::string WriteBytes(const testsupport::TempDir& dir, const std::string& name,
                              const std::vector<std::uint8_t>& bytes) {
  return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  const std::string s = testsupport::ReadFile(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The picture as a binary PPM, which ImageMagick turns into the others.
inline std::string WritePpm(const testsupport::TempDir& dir, const std::string& name, const platform::Image& image) {
  return dir.Write(name, "P6\n" + std::to_string(image.Width()) + " " + std::to_string(image.Height()) + "\n255\n" +
                             RawOf(image));
}

// A Photoshop file's flat composite is its first frame, before its
// layers (a Photo CD pack's first frame is its smallest image).
inline std::string FirstFrame(const std::string& path) {
  return path.size() > 4 && path.compare(path.size() - 4, 4, ".psd") == 0 ? path + "[0]" : path;
}

// ImageMagick's decode as raw 8-bit RGB, and its "width height".
inline std::string MagickRgb(const std::string& path) {
  // Turned as the file's orientation says: ImageMagick keeps a Targa's
  // rows in file order and only notes where they start.
  return testsupport::CommandOutput(std::string(kMagick) + " '" + FirstFrame(path) + "' -auto-orient -depth 8 rgb:- 2>/dev/null");
}
inline std::string MagickSize(const std::string& path) {
  return testsupport::CommandOutput(std::string(kMagick) + " '" + FirstFrame(path) + "' -format '%w %h' info: 2>/dev/null");
}
// Runs convert with the options; false when it failed or wrote nothing.
inline bool MagickConvert(const std::string& from, const std::string& options, const std::string& to) {
  testsupport::CommandOutput(std::string(kMagick) + " '" + from + "' " + options + " '" + to + "' 2>&1");
  return !testsupport::ReadFile(to).empty();
}

}  // namespace imagetest
