// Textures in the built program under a real X server: the Texture Mapping
// dialog, opened by its typed command on a selected plane, loads a picture
// through the file dialog and Apply shades the plane with it; a drawing
// whose plane names a picture is shown textured while "ShadingMode" is on.
// Each shot is kept for a look with HALV_KEEP_DUMPS=folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "render/texmap.h"
#include "ui/dialogs/texmap/texmapsettings.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kOpenbox;

// The drawing window's client area in the main window, a little inside.
constexpr platform::IntRect kViewArea{60, 90, 840, 650};

// A 16 x 16 24-bit BMP in four quarters: red, green on top; blue, yellow
// below.
void WriteQuarters(const std::string& path) {
  constexpr int kSide = 16, kRow = kSide * 3, kSize = 54 + kRow * kSide;
  std::vector<std::uint8_t> b(kSize, 0);
  const auto put32 = [&b](int at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, kSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  b[26] = 1;
  b[28] = 24;
  put32(34, kRow * kSide);
  for (int row = 0; row < kSide; ++row) {  // bottom row first
    const bool top = row >= kSide / 2;
    for (int x = 0; x < kSide; ++x) {
      const bool left = x < kSide / 2;
      const std::uint32_t rgb = top ? (left ? 0xFF0000u : 0x00FF00u) : (left ? 0x0000FFu : 0xFFFF00u);
      const std::size_t at = static_cast<std::size_t>(54 + row * kRow + x * 3);
      b[at] = static_cast<std::uint8_t>(rgb), b[at + 1] = static_cast<std::uint8_t>(rgb >> 8);
      b[at + 2] = static_cast<std::uint8_t>(rgb >> 16);
    }
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), kSize);
}

// Pixels of the area whose colour is plainly one of the picture's four:
// one channel pair strong, the rest weak (shading darkens or lightens
// them, it keeps their hue).
struct Quarters {
  int red = 0, green = 0, blue = 0, yellow = 0;
  int Least() const { return std::min({red, green, blue, yellow}); }
};
Quarters QuartersIn(const platform::Image& shot, const platform::IntRect& area) {
  Quarters q;
  for (int y = std::max(0, area.top); y < std::min(area.bottom, shot.Height()); ++y)
    for (int x = std::max(0, area.left); x < std::min(area.right, shot.Width()); ++x) {
      const std::uint32_t p = shot.Pixel(x, y);
      const int r = static_cast<int>(p >> 16 & 255), g = static_cast<int>(p >> 8 & 255),
                b = static_cast<int>(p & 255);
      const auto strong = [](int c) { return c > 90; };
      const auto weak = [](int c) { return c < 60; };
      if (strong(r) && weak(g) && weak(b)) ++q.red;
      if (strong(g) && weak(r) && weak(b)) ++q.green;
      if (strong(b) && weak(r) && weak(g)) ++q.blue;
      if (strong(r) && strong(g) && weak(b) && std::abs(r - g) < 60) ++q.yellow;
    }
  return q;
}

class XvfbTexture : public xvfbtest::XvfbFixedLook {
 protected:
  void SetUp() override {
    XvfbFixedLook::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The command names the typed strip knows live beside the program.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
    picture = sandbox_.root.File("quarters.bmp");
    WriteQuarters(picture);
    // Drawings start in 3-D.
    settings = "[Startup Settings]\nStartAs2D=0\n";
  }
  void TearDown() override { Keep(); }

  // One grey plane, seen from the top (as a new drawing's view shows it),
  // textured with the picture when asked.
  std::string SavePlane(bool textured) {
    const std::string path = sandbox_.root.File(textured ? "textured.hv" : "plain.hv");
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    const PointRecord corners[5] = {{0, 0, 0, 1, 0}, {200, 0, 0, 1, 0}, {200, 200, 0, 1, 0}, {0, 200, 0, 1, 0},
                                    {0, 0, 0, 1, 0}};
    std::copy(corners, corners + 5, b.begin());
    EXPECT_EQ(doc.AddEntity(kEntPlane, b.data(), 5, {}, 0), 1);
    doc.SetEntityColor(0, 0x02A0A0A0);
    if (textured) {
      texmap::TexMapSettings s;
      s.mapping = texmap::kMappingPlaneWarp;
      s.kind = render::kTexPlaneWarp;
      EXPECT_EQ(doc.SetEntityTexture(0, texmap::BuildDescriptor(s), doc.AddString(picture)), 1);
    }
    EXPECT_EQ(CompoundDocument(doc).SaveDocument(path, ContainerSaveOptions{}), 1);
    return path;
  }
  DrivenRun Run(const std::vector<std::string>& steps, const std::string& drawing) {
    sandbox_.root.Write("HALV97.INI", settings);
    DrivenRun run = Drive(kOpenbox, steps, drawing);
    kept_.push_back(run);
    return run;
  }
  // The shots for a look (HALV_KEEP_DUMPS=folder).
  void Keep() {
    const char* folder = std::getenv("HALV_KEEP_DUMPS");
    if (!folder) return;
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (const DrivenRun& run : kept_)
      for (const char* n : {"before", "dialog", "applied", "shaded", "plain"})
        std::system(("cp '" + run.DumpPath(std::string(n) + ".xwd") + "' '" + folder + "/" + test + "-" + n +
                     ".xwd' 2>/dev/null")
                        .c_str());
  }

  std::string picture;
  std::string settings;
  std::vector<DrivenRun> kept_;
};

// The typed command opens the dialog on the selected plane; Load Texture
// asks for the picture and Apply shades the plane with its four colours.
TEST_F(XvfbTexture, TheDialogLoadsAPictureAndApplyShadesThePlaneWithIt) {
  const std::string drawing = SavePlane(false);
  const std::vector<std::string> steps = {
      "focus", "key:space", "wait:1", "type:FitToWindow", "key:Return", "wait:2",
      "key:space", "wait:1", "type:SelectAll", "key:Return", "wait:1", "shot:before",
      "key:space", "wait:1", "type:TextureMapping", "key:Return", "wait:2",
      "waitwindow:Texture Mapping", "wait:1", "screen:dialog",
      // Load Texture: the file dialog has the name field's focus.
      "key:alt+l", "wait:2", "type:" + picture, "key:Return", "wait:2",
      "waitwindow:Texture Mapping", "key:alt+y", "wait:3", "shot:applied"};
  const DrivenRun run = Run(steps, drawing);
  EXPECT_EQ(run.Value("Texture Mapping"), "shown");
  const platform::Image before = run.Shot("before"), applied = run.Shot("applied");
  ASSERT_FALSE(before.IsNull() || applied.IsNull());
  EXPECT_LT(QuartersIn(before, kViewArea).Least(), 20) << "the plane starts plain";
  const Quarters q = QuartersIn(applied, kViewArea);
  EXPECT_GT(q.Least(), 2000) << "red " << q.red << " green " << q.green << " blue " << q.blue << " yellow "
                             << q.yellow;
}

// "ShadingMode" on: the view's own drawing shows the plane's picture; off,
// the plane is its outline.
TEST_F(XvfbTexture, ATexturedPlaneIsDrawnWithItsPictureInShadingMode) {
  const std::string drawing = SavePlane(true);
  const std::vector<std::string> steps = {"focus", "key:space", "wait:1", "type:FitToWindow", "key:Return",
                                          "wait:3", "shot:shaded"};
  settings += "[General Options]\nShadingMode=1\n";
  const platform::Image shaded = Run(steps, drawing).Shot("shaded");
  settings = "[Startup Settings]\nStartAs2D=0\n";
  std::vector<std::string> plainSteps = steps;
  plainSteps.back() = "shot:plain";
  const platform::Image plain = Run(plainSteps, drawing).Shot("plain");
  ASSERT_FALSE(shaded.IsNull() || plain.IsNull());
  const Quarters q = QuartersIn(shaded, kViewArea);
  EXPECT_GT(q.Least(), 2000) << "red " << q.red << " green " << q.green << " blue " << q.blue << " yellow "
                             << q.yellow;
  EXPECT_LT(QuartersIn(plain, kViewArea).Least(), 20);
}

}  // namespace
