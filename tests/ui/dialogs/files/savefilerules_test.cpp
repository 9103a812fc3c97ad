// The name rules of the save and export dialogs and the fitting rule of
// image previews, as tables.
#include <gtest/gtest.h>

#include "ui/dialogs/files/openfilepreview.h"
#include "ui/dialogs/files/savefiledialog.h"

namespace {

constexpr std::string_view kNative = "Halvorine file|*.hv|";
constexpr std::string_view kFlat = "Halvorine 2D ASCII|*.hv2|";
constexpr std::string_view kAscii = "Halvorine 3D ASCII|*.hv3|";

TEST(SaveFileRules, TheChosenTypeGivesTheNameItsExtension) {
  struct Case {
    std::string_view description;
    std::string_view name;
    std::string_view expected;  // the name after the type change
  };
  const Case cases[] = {
      {"Halvorine 2D ASCII", "plan.hv", "plan.hv2"},
      {"Halvorine 3D ASCII", "plan.hv2", "plan.hv3"},
      {"Halvorine file", "plan.hv3", "plan.hv"},
      {"Halvorine file", "house.v1.hv2", "house.v1.hv"},    // only the last extension goes
      {"Halvorine file", "/work/a.b/plan", "/work/a.b/plan"},  // a dot in a folder is no extension
      {"Halvorine", "plan.hv2", "plan.hv"},                 // a description's beginning matches the first type
  };
  for (const Case& c : cases) {
    const std::string extension = SaveTypeExtension(c.description, {kNative, kFlat, kAscii});
    EXPECT_EQ(ReplaceLastExtension(c.name, extension), c.expected) << c.description << " / " << c.name;
  }
  EXPECT_EQ(SaveTypeExtension("DXF Format", {kNative, kFlat, kAscii}), "") << "another type changes nothing";
  EXPECT_EQ(SaveTypeExtension("", {kNative}), "");
  EXPECT_EQ(SaveTypeExtension("All|", {"All|*.hv;*.hw3|"}), ".hv") << "cut at the first ';'";
}

TEST(SaveFileRules, TheExportNameLosesOnlyItsLastExtension) {
  struct Case {
    std::string_view name;
    std::string_view entry;
    std::string_view expected;
  };
  const Case cases[] = {
      {"part.wmf", "DXF Format (*.dxf)", "part.dxf"},
      {"part", "DXF Format (*.dxf)", "part.dxf"},
      {"part.v2.wmf", "DXF Format (*.dxf)", "part.v2.dxf"},
      {"old.dir/part", "IGES (*.igs)", "old.dir/part.igs"},
      {"part.wmf", "Other format", "part"},  // no extension to take: the name loses its own
      {"part.wmf", "Broken (*.x", "part"},
      {"part.wmf", "All Files (*.*)", "part"},  // a wildcard is no extension
  };
  for (const Case& c : cases) EXPECT_EQ(ExportNameForType(c.name, c.entry), c.expected) << c.name << " / " << c.entry;
  const std::string longName(400, 'n');
  EXPECT_EQ(ExportNameForType(longName + ".wmf", "DXF Format (*.dxf)").size(), 259u) << "kept within the buffer";
}

TEST(OpenFilePreviewRules, PicturesFitTheAreaByTheirProportion) {
  const platform::Rect area{10, 20, 110, 120};  // 100 x 100
  struct Case {
    int width;
    int height;
    platform::Rect expected;
  };
  const Case cases[] = {
      {200, 100, {10, 45, 110, 95}},    // wider: full width, centred vertically
      {100, 200, {10, 20, 60, 120}},    // taller: full height at the left edge
      {50, 50, {10, 20, 110, 120}},     // same proportion: the whole area
      {300, 99, {10, 53, 110, 86}},     // height 99 x (100 / 300), truncated
  };
  for (const Case& c : cases) {
    const platform::Rect r = FitPreviewPicture(c.width, c.height, area);
    EXPECT_EQ(r.left, c.expected.left) << c.width << "x" << c.height;
    EXPECT_EQ(r.top, c.expected.top) << c.width << "x" << c.height;
    EXPECT_EQ(r.right, c.expected.right) << c.width << "x" << c.height;
    EXPECT_EQ(r.bottom, c.expected.bottom) << c.width << "x" << c.height;
  }
}

}  // namespace
