#pragma once
// Material previews of a drawing: its preview entities (those marked
// 0x40, the Material page's sphere) shaded in a material and colour as its
// view shows them, into a picture of the preview box's size on the box's
// face colour, the sphere's centre in the middle. The drawing, its lights
// and materials and the view are left as they were: the material, the
// colour and the preview light live in the run's own scene.

#include <cstdint>

#include "core/records.h"
#include "document/materialtable.h"
#include "platform/draw/bitmap.h"

class CHALVDoc;
class CHALVView;

namespace renderhost {

// False when nothing was shaded (no preview entity, an empty box, no
// memory: the user was told); the picture then shows the face colour.
bool RenderDrawingPreview(CHALVDoc& doc, CHALVView& view, const MaterialRecord& material, std::int32_t colour,
                          const PointRecord& centre, int width, int height, platform::ColorRef face,
                          platform::Bitmap& picture);

}  // namespace renderhost
