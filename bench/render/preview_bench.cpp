// A material preview (the marked 16 x 16 sphere of a scene shaded into a
// 113 x 110 picture with the preview's own material, colour, light and
// centring) against the limit of the same work: the same sphere, already
// in the middle, shaded into a picture of that size by a plain render in
// preview mode. Both build the scene anew each time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/draw/bitmap.h"
#include "render/preview.h"
#include "render/shade.h"

namespace {

constexpr int kWidth = 113;
constexpr int kHeight = 110;
constexpr int kFaces = 16;
constexpr double kRadius = 39.5;
constexpr platform::ColorRef kFace = 0xC0C0C0;

class PixelMapping : public render::ViewMapping {
 public:
  explicit PixelMapping(double dx = 0, double dy = 0) : dx_(dx), dy_(dy) {}
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override {
    for (int i = 0; i < count; ++i) {
      out[i] = in[i];
      out[i].x += dx_;
      out[i].y += dy_;
    }
  }
  void ViewToWorld(const double* view, double* world) const override {
    world[0] = view[0] - dx_, world[1] = view[1] - dy_, world[2] = view[2];
  }

 private:
  double dx_, dy_;
};

void BuildSphere(render::RenderScene& scene) {
  scene.materials.PushBack(render::DefaultRenderMaterial());
  render::SceneEntity header;
  header.type = render::kTypeGridHeader;
  header.mark = render::kMarkPreviewBit;
  header.smooth = 1;
  scene.Add(header, nullptr, kFaces + 1);
  scene.Entity(0).pointCount = kFaces + 1;
  const double pi = 3.141592653589793;
  std::vector<PointRecord> row(kFaces + 1);
  for (int i = 0; i <= kFaces; ++i) {
    const double lat = -pi / 2 + pi * i / kFaces;
    for (int j = 0; j <= kFaces; ++j) {
      const double lon = 2 * pi * j / kFaces;
      row[static_cast<std::size_t>(j)] = PointRecord{kRadius * std::cos(lat) * std::cos(lon), kRadius * std::sin(lat),
                                                     kRadius * std::cos(lat) * std::sin(lon), 1.0, 0};
    }
    render::SceneEntity r;
    r.type = render::kTypeGridRow;
    r.mark = render::kMarkPreviewBit;
    scene.Add(r, row.data(), kFaces + 1);
  }
}

render::MaterialPreview Preview() {
  render::MaterialPreview p;
  p.width = kWidth;
  p.height = kHeight;
  p.face = kFace;
  p.material = render::DefaultRenderMaterial();
  p.material.red = 200, p.material.green = 120, p.material.blue = 40;
  p.colour = 0x022878C8;
  return p;
}

void BM_MaterialPreview(benchmark::State& state) {
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  const render::MaterialPreview preview = Preview();
  for (auto _ : state) {
    render::RenderScene scene;
    BuildSphere(scene);
    render::QuietRenderHost host;
    platform::Bitmap picture;
    benchmark::DoNotOptimize(render::RenderMaterialPreview(scene, PixelMapping{}, host, settings, preview, picture));
  }
}
BENCHMARK(BM_MaterialPreview)->Unit(benchmark::kMicrosecond);

// The limit: the sphere alone, placed in the middle by its mapping.
void BM_PreviewSphereAlone(benchmark::State& state) {
  render::RenderSettings settings;
  settings.shadeMethod = 1;
  settings.previewMode = true;
  settings.smoothingLinks = true;
  settings.paperColour = kFace;
  const PixelMapping mapping(kWidth / 2.0, kHeight / 2.0);
  for (auto _ : state) {
    render::RenderScene scene;
    BuildSphere(scene);
    scene.lights = render::PreviewLights();
    render::QuietRenderHost host;
    platform::Bitmap window(kWidth, kHeight, kFace), kept(kWidth, kHeight, kFace);
    platform::MemoryDC dc, target;
    dc.SelectBitmap(&window);
    target.SelectBitmap(&kept);
    render::RenderTargets t;
    t.dc = &dc;
    t.target = &target;
    t.targetBitmap = &kept;
    t.client = {0, 0, kWidth, kHeight};
    render::CHALVShade shade(scene, mapping, host, settings, render::kModeShade);
    benchmark::DoNotOptimize(shade.Render(t, nullptr, 1));
    dc.SelectBitmap(nullptr);
    target.SelectBitmap(nullptr);
  }
}
BENCHMARK(BM_PreviewSphereAlone)->Unit(benchmark::kMicrosecond);

}  // namespace
