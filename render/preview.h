#pragma once
// Material previews: the entities of a scene that carry the preview mark
// (0x40), shaded in one material and colour under the preview light into
// a picture of the preview box's size on the box's face colour, the
// preview's centre in the middle of the picture. The run is quiet: it
// never pumps messages, and the scene's other entities take no part.

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/draw/bitmap.h"
#include "render/renderhost.h"
#include "render/scene.h"

namespace render {

// The light of every preview: light 1 on, 45 degrees across and up, at
// full intensity; the other seven off.
LightSet PreviewLights();

// What a preview shows and where.
struct MaterialPreview {
  int width = 0;   // the box's client size in pixels
  int height = 0;
  platform::ColorRef face = 0xC0C0C0;  // the box's face colour (0x00bbggrr)
  RenderMaterial material{};
  std::int32_t colour = 0;  // the entities' colour (palette-relative)
  PointRecord centre{};     // the preview's centre in the world, the texture origin
};

// The settings of a preview run from those of the program: the method
// stays, the rest is the preview's own (smoothing links on, a smoothing
// angle of 60 degrees, the texture origin at the centre, the face colour
// as the paper, preview mode).
RenderSettings PreviewSettings(RenderSettings settings, const MaterialPreview& preview);

// Shades the marked entities of the scene (their material and colour
// replaced in the scene, its lights by PreviewLights) into `picture`,
// made anew of the box's size. False when the box is empty or nothing was
// shaded (no marked surface, no memory: the host was told); the picture
// then shows the face colour alone.
bool RenderMaterialPreview(RenderScene& scene, const ViewMapping& mapping, RenderHost& host,
                           const RenderSettings& settings, const MaterialPreview& preview, platform::Bitmap& picture);

// A host for runs that must not pump or ask: no break, no option box, the
// messages kept for the caller.
class QuietRenderHost : public RenderHost {
 public:
  bool PumpMessages() override { return true; }
  bool TakeEscape() override { return false; }
  bool HasOptionBox() const override { return false; }
  bool PumpOptionBox() override { return true; }
  void Message(std::string_view text) override { messages.emplace_back(text); }
  void PostRegenerate() override {}
  void RedrawView() override {}

  std::vector<std::string> messages;
};

}  // namespace render
