#pragma once
// A small world for the raster core's tests: a host that records what the
// renderer asks of the program, a mapping that takes world x, y, z as
// pixel column, row and depth, scenes built from planes and grids, and a
// window with its target bitmap.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "render/shade.h"

namespace rendertest {

class RecordingHost : public render::RenderHost {
 public:
  bool PumpMessages() override {
    ++pumps;
    if (onPump) onPump(pumps);
    return !cancel;
  }
  bool TakeEscape() override {
    ++escapeChecks;
    return escapeAt >= 0 && escapeChecks > escapeAt;
  }
  bool HasOptionBox() const override { return optionBox; }
  bool PumpOptionBox() override {
    ++optionPumps;
    return !cancel;
  }
  void FocusCancel() override { ++cancelFocused; }
  void BeginProgress() override { ++progressBegun; }
  void ShowProgress(int done, int total, int start, int span) override {
    progress.push_back(total > 0 ? start + span * done / total : start);
  }
  void EndProgress() override { ++progressEnded; }
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void PostRegenerate() override { ++regenerates; }
  void RedrawView() override { ++redraws; }

  bool cancel = false;
  bool optionBox = false;
  // Esc is found at the check after this many (negative: never).
  int escapeAt = -1;
  std::function<void(int)> onPump;
  int pumps = 0, escapeChecks = 0, optionPumps = 0, cancelFocused = 0;
  int progressBegun = 0, progressEnded = 0, regenerates = 0, redraws = 0;
  std::vector<int> progress;
  std::vector<std::string> messages;
};

// World x, y, z are view column, row and depth.
class IdentityMapping : public render::ViewMapping {
 public:
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override {
    for (int i = 0; i < count; ++i) out[i] = in[i];
  }
  void ViewToWorld(const double* view, double* world) const override {
    world[0] = view[0];
    world[1] = view[1];
    world[2] = view[2];
  }
};

inline PointRecord P(double x, double y, double z, std::uint8_t flag = 0) { return PointRecord{x, y, z, 1.0, flag}; }

// The one light of the tests: from the viewer's direction, a little to the
// left and above.
inline render::LightSet OneLight(float horizontal = 0.4f, float vertical = 0.3f) {
  render::LightSet lights{};
  lights[0].on = true;
  lights[0].horizontalAngle = horizontal;
  lights[0].verticalAngle = vertical;
  lights[0].intensity = 1.0f;
  return lights;
}

struct SceneBuilder {
  render::RenderScene scene;
  SceneBuilder() {
    scene.lights = OneLight();
    render::RenderMaterial plain = render::DefaultRenderMaterial();
    scene.materials.PushBack(plain);
  }
  // A closed ring from the corners (the first repeated at the end).
  std::int32_t Plane(std::vector<PointRecord> corners, std::int32_t colour = 0x020000FF, std::uint16_t material = 0,
                     std::int16_t solid = 0, std::uint8_t smooth = 0) {
    corners.push_back(corners.front());
    render::SceneEntity e;
    e.type = render::kTypePlane;
    e.colour = colour;
    e.material = material;
    e.solid = solid;
    e.smooth = smooth;
    const std::int32_t index = scene.Count();
    EXPECT_TRUE(scene.Add(e, corners.data(), static_cast<std::int32_t>(corners.size())));
    return index;
  }
  // A grid: its header, then one row entity per row.
  std::int32_t Grid(const std::vector<std::vector<PointRecord>>& rows, std::int32_t colour = 0x0200FF00,
                    std::uint16_t material = 0, std::int16_t solid = 0, std::uint8_t smooth = 1) {
    render::SceneEntity h;
    h.type = render::kTypeGridHeader;
    h.colour = colour;
    h.material = material;
    h.solid = solid;
    h.smooth = smooth;
    h.pointCount = static_cast<std::int32_t>(rows.size());
    const std::int32_t index = scene.Count();
    EXPECT_TRUE(scene.Add(h, nullptr, static_cast<std::int32_t>(rows.size())));
    scene.Entity(index).pointCount = static_cast<std::int32_t>(rows.size());
    for (const auto& row : rows) {
      render::SceneEntity r;
      r.type = render::kTypeGridRow;
      r.colour = colour;
      EXPECT_TRUE(scene.Add(r, row.data(), static_cast<std::int32_t>(row.size())));
    }
    return index;
  }
  std::int32_t Line(std::vector<PointRecord> points, std::int32_t colour = 0x02000000) {
    render::SceneEntity e;
    e.type = 1;
    e.colour = colour;
    const std::int32_t index = scene.Count();
    EXPECT_TRUE(scene.Add(e, points.data(), static_cast<std::int32_t>(points.size())));
    return index;
  }
  std::uint16_t Material(const render::RenderMaterial& m) {
    scene.materials.PushBack(m);
    return static_cast<std::uint16_t>(scene.materials.size() - 1);
  }
};

// A window of the size and the bitmap a render keeps its picture in.
struct Canvas {
  explicit Canvas(int width, int height, platform::ColorRef paper = 0xFFFFFF)
      : window(width, height, paper), bitmap(width, height, paper) {
    memory.SelectBitmap(&bitmap);
  }
  render::RenderTargets Targets() {
    render::RenderTargets t;
    t.dc = &window;
    t.target = &memory;
    t.targetBitmap = &bitmap;
    t.origin = {0, 0};
    t.client = {0, 0, window.Image().Width(), window.Image().Height()};
    return t;
  }
  platform::ImageDC window;
  platform::Bitmap bitmap;
  platform::MemoryDC memory;
};

inline std::uint32_t Rgb(const platform::Image& image, int x, int y) { return image.Pixel(x, y) & 0xFFFFFFu; }

// A unit sphere of radius r at (cx, cy, depth cz) as a grid of rows of
// latitude, the depth growing away from the viewer.
inline std::vector<std::vector<PointRecord>> SphereRows(double cx, double cy, double cz, double r, int rows,
                                                        int columns) {
  std::vector<std::vector<PointRecord>> grid;
  const double pi = 3.141592653589793;
  for (int i = 0; i <= rows; ++i) {
    const double lat = -pi / 2 + pi * i / rows;
    std::vector<PointRecord> row;
    for (int j = 0; j <= columns; ++j) {
      const double lon = 2 * pi * j / columns;
      row.push_back(P(cx + r * std::cos(lat) * std::cos(lon), cy + r * std::sin(lat),
                      cz + r * std::cos(lat) * std::sin(lon)));
    }
    grid.push_back(row);
  }
  return grid;
}

}  // namespace rendertest
