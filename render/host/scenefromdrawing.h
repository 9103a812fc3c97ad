#pragma once
// The raster core's view of the program's drawing: the run's scene taken
// from the document once before a render, and the view's transform as the
// core's mapping.

#include "render/scene.h"

class CHALVDoc;
class CHALVView;
struct MaterialRecord;

namespace renderhost {

// Fills the scene from the drawing: every entity in the drawing's order
// (flag byte, layer visibility, smoothing, solid, material, colour,
// texture), the world points of the planes and grid rows, the line-like
// entities' points with their curves expanded, the eight lights and the
// materials. Symbols and hatches on visible layers are exploded into
// pieces for the run and the pieces taken out of the drawing again at
// once, so that the drawing, its counters and its modified state are what
// they were. False when a table of the scene could not grow.
// What the snapshot takes apart.
enum class SceneExplode { kSymbolsAndHatches, kSymbols, kNothing };
bool TakeSceneFromDrawing(CHALVDoc& doc, CHALVView* view, render::RenderScene& scene,
                          SceneExplode explode = SceneExplode::kSymbolsAndHatches);

// A material of the drawing as the run reads it (its eleven property bytes).
render::RenderMaterial FromRecord(const MaterialRecord& m);

// The view's transform: world to the view's logical pixels and depth (the
// printer page's pixels while the view prints) and back.
class ViewTransformMapping : public render::ViewMapping {
 public:
  explicit ViewTransformMapping(const CHALVView& view) : view_(view) {}
  void WorldToView(const PointRecord* in, PointRecord* out, int count) const override;
  void ViewToWorld(const double* viewPoint, double* world) const override;

 private:
  const CHALVView& view_;
};

}  // namespace renderhost
