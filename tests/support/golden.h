#pragma once
// Compares an image with a golden PNG under the test data folder's
// "golden/" (HALV_UPDATE_GOLDEN=1 writes the image there instead). A
// differing image is saved beside the test's temporary files for a look.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <cstdlib>
#include <string>

namespace testsupport {

inline bool UpdateGolden() {
  const char* v = std::getenv("HALV_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

inline std::string GoldenPath(const std::string& name) { return std::string(HALV_TEST_DATA_DIR) + "/golden/" + name; }

// `tolerance`: the fraction of pixels that may differ (screens of a real
// window system may shift a little).
inline void CompareWithGolden(const QImage& image, const std::string& name, double tolerance = 0.0) {
  ASSERT_FALSE(image.isNull()) << name << ": nothing was drawn";
  const std::string path = GoldenPath(name);
  if (UpdateGolden()) {
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG")) << path;
    return;
  }
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << "missing " << path << " (run with HALV_UPDATE_GOLDEN=1)";
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(golden.size(), image.size()) << name;
  int differing = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) != (golden.pixel(x, y) & 0xFFFFFFu)) ++differing;
  if (differing > tolerance * image.width() * image.height()) {
    const std::string actual = ::testing::TempDir() + "actual_" + name;
    image.save(QString::fromStdString(actual), "PNG");
    ADD_FAILURE() << differing << " pixels differ from " << path << "; this build's image: " << actual;
  }
}

}  // namespace testsupport
