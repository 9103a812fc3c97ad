/*
 * Shades the marked entities of a scene into a small bitmap by adapting the scene, the mapping and
 * the settings, then running the ordinary shading class on them. The scene is changed in place: a
 * material is appended, the marked entities are pointed at it and the lights are replaced, and
 * nothing here puts them back. The picture is filled with the face colour first, so early failures
 * leave it blank.
 */
#include "render/preview.h"

#include <cmath>

#include "platform/draw/dc.h"
#include "render/shade.h"

namespace render {

namespace {

constexpr float kPreviewAngle = 0.7853982f;  // 45 degrees
constexpr double kPreviewSmoothingAngle = 1.0471975511966;  // 60 degrees

// The caller's mapping moved across the picture so that the preview's
// centre lands in its middle; the depth stays.
class CentredMapping : public ViewMapping {
 public:
  // Keeps a reference to the mapping, which must outlive this object. With a centre projected to x
  // = 300 and a width of 200, dx is 200 and the centre lands at pixel 100.
  CentredMapping(const ViewMapping& mapping, double dx, double dy) : mapping_(mapping), dx_(dx), dy_(dy) {}
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override {
    mapping_.WorldToView(in, out, count);
    for (int i = 0; i < count; ++i) {
      out[i].x -= dx_;
      out[i].y -= dy_;
    }
  }
  void ViewToWorld(const double* view, double* world) const override {
    // Adds the shift back before the inverse, so both directions stay consistent with each other.
    const double moved[3] = {view[0] + dx_, view[1] + dy_, view[2]};
    mapping_.ViewToWorld(moved, world);
  }

 private:
  const ViewMapping& mapping_;
  double dx_;
  double dy_;
};

}  // namespace

LightSet PreviewLights() {
  LightSet lights{};
  lights[0].on = true;
  lights[0].horizontalAngle = kPreviewAngle;
  lights[0].verticalAngle = kPreviewAngle;
  lights[0].intensity = 1.0f;
  return lights;
}

// Works on its own copy of the settings, so the caller's stay as they were.
RenderSettings PreviewSettings(RenderSettings settings, const MaterialPreview& preview) {
  settings.smoothingLinks = true;
  settings.smoothingAngle = kPreviewSmoothingAngle;
  settings.textureOrigin[0] = preview.centre.x;
  settings.textureOrigin[1] = preview.centre.y;
  settings.textureOrigin[2] = preview.centre.z;
  settings.paperColour = preview.face;
  settings.previewMode = true;
  settings.shadeLines = false;
  return settings;
}

bool RenderMaterialPreview(RenderScene& scene, const ViewMapping& mapping, RenderHost& host,
                           const RenderSettings& settings, const MaterialPreview& preview, platform::Bitmap& picture) {
  if (preview.width <= 0 || preview.height <= 0) return false;
  picture = platform::Bitmap(preview.width, preview.height, preview.face);
  if (!scene.materials.PushBack(preview.material)) {
    host.Message(kMsgNoMemory);
    return false;
  }
  // The appended material is the last one, so the indices of the others still hold.
  const auto material = static_cast<std::uint16_t>(scene.materials.size() - 1);
  bool anySurface = false;
  for (SceneEntity& e : scene.entities) {
    if (!(e.mark & kMarkPreviewBit)) continue;
    e.material = material;
    e.colour = preview.colour;
    // Lines and lone grid rows are recoloured too, but only a plane or a grid header counts as
    // something to shade.
    anySurface = anySurface || e.type == kTypePlane || e.type == kTypeGridHeader;
  }
  if (!anySurface) return false;
  scene.lights = PreviewLights();

  PointRecord centre = preview.centre;
  mapping.WorldToView(&preview.centre, &centre, 1);
  // A centre that is not finite would spoil the shift of every point.
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y)) return false;
  const CentredMapping centred(mapping, centre.x - preview.width / 2.0, centre.y - preview.height / 2.0);

  platform::Bitmap kept(preview.width, preview.height, preview.face);
  platform::MemoryDC window;
  window.SelectBitmap(&picture);
  platform::MemoryDC target;
  target.SelectBitmap(&kept);
  RenderTargets targets;
  targets.dc = &window;
  targets.target = &target;
  targets.targetBitmap = &kept;
  targets.origin = {0, 0};
  targets.client = {0, 0, preview.width, preview.height};
  CHALVShade shade(scene, centred, host, PreviewSettings(settings, preview), kModeShade);
  const int result = shade.Render(targets, nullptr, 1);
  // Both bitmaps are released before the picture is replaced or the local one is destroyed.
  window.SelectBitmap(nullptr);
  target.SelectBitmap(nullptr);
  if (shade.RanOutOfMemory() || result == 0) {
    // Discards whatever a failed run had already drawn.
    picture = platform::Bitmap(preview.width, preview.height, preview.face);
    return false;
  }
  return true;
}

}  // namespace render
