/*
 * Sets up the renderer and holds the small checks and pixel helpers that its passes lean on.
 * Construction ties the colourer to the intensity, share and noise tables of the same object.
 * Projection and memory failure each have a flag, so the scene is projected once and a failure is
 * reported once.
 */
#include "render/shade.h"

#include <cmath>

namespace render {

CHALVShade::CHALVShade(RenderScene& scene, const ViewMapping& mapping, RenderHost& host, const RenderSettings& settings,
                       std::uint16_t mode, ShadeRandom& random)
    : scene_(scene), mapping_(mapping), host_(host), settings_(settings), mode_(mode), random_(random) {
  colourer.intensity = &intensity;
  colourer.shares = &shares;
  colourer.noise = &noise;
}

CHALVShade::~CHALVShade() = default;

void CHALVShade::OutOfMemory(std::string_view message) {
  if (outOfMemory_) return;
  outOfMemory_ = true;
  host_.Message(message);
  host_.PostRegenerate();
}

bool CHALVShade::ProjectScene() {
  // A failed projection leaves the flag clear, so a later call tries again.
  if (projected_) return true;
  if (!scene_.Project(mapping_)) return false;
  projected_ = true;
  return true;
}

bool CHALVShade::Visible(const SceneEntity& e) const {
  if (!e.layerVisible) return false;
  if (settings_.previewMode && !(e.mark & kMarkPreviewBit)) return false;
  return true;
}

bool CHALVShade::PrintSelected(const SceneEntity& e, bool printer) const {
  return !(printer && settings_.printSelectionOnly && !(e.mark & kMarkSelectedBit));
}

void CHALVShade::CapturePixel(const std::uint8_t* pixel) {
  // Takes one pixel and then shuts itself off; clearing firstPixel beforehand turns capture off
  // altogether.
  if (!firstPixel) return;
  background[0] = pixel[0];
  background[1] = pixel[1];
  background[2] = pixel[2];
  firstPixel = false;
}

void CHALVShade::PutHighlight(std::uint8_t* p) const {
  const std::uint8_t v = !viewDepth_ ? 255 : colourMode == kColourDirect ? 250 : 230;
  p[0] = p[1] = p[2] = v;
}

void CHALVShade::PrepareDeviceColours(const platform::DeviceContext& dc) {
  printing = false;
  colourMode = dc.GetDeviceCaps().palette ? kColourPaletteDevice : kColourDirect;
}

}  // namespace render
