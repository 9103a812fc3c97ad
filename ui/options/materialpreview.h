#pragma once
// What the Material page and the New Material dialog share for their
// previews: the preview sphere (real entities of the drawing, marked 0x40,
// at the end of its tables for the time of the page), its picture in a
// material rendered in the drawing's view, the preview files, and the
// preview box's painting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records.h"
#include "document/materialtable.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmap.h"

class CHALVDoc;
class CHALVView;

// The mark the preview's entities carry.
inline constexpr std::uint8_t kPreviewMark = 0x40;
// The preview box of the page and the dialog.
inline constexpr int kPreviewBox = 3854;

// Where the sphere lies in the drawing's tables.
struct PreviewSphere {
  std::int32_t firstEntity = -1;  // -1: no sphere
  std::int32_t firstPoint = 0;
  PointRecord centre{};
  bool Exists() const { return firstEntity >= 0; }
};

// Builds the sphere in the view: its centre the point of the cursor plane
// under the middle of the view, its outline (boxWidth / 2 - 17) pixels to
// the right of it; 16 by 16 faces, smooth. It makes no undo step and
// leaves the layers' used marks as they were. False when it could not be
// built (nothing is left behind then).
bool AddPreviewSphere(CHALVDoc& doc, CHALVView& view, int boxWidth, PreviewSphere& sphere);

// Removes the marked entities from `firstEntity` on with their points
// (those before it keep their marks, whatever a drawing read from a file
// holds there); nothing when none are there.
void RemovePreviewEntities(CHALVDoc& doc, std::int32_t firstEntity, std::int32_t firstPoint);
// The sphere's removal, the drawing's modified flag then set to `modified`.
void RemovePreviewSphere(CHALVDoc& doc, PreviewSphere& sphere, bool modified);

// The first entity of the trailing run of marked entities (the count when
// the last one is unmarked).
std::int32_t FindPreviewStart(const CHALVDoc& doc);

// The sphere's picture in the material and colour at the box's size on
// the button face, in the drawing's active view; nullopt when there is no
// view or nothing could be shaded.
std::optional<platform::Bitmap> RenderSpherePreview(CHALVDoc& doc, const PointRecord& centre,
                                                    const MaterialRecord& material, std::int32_t colour, int width,
                                                    int height);

// Writes the picture as the material's preview file in the user's preview
// folder (made when missing); false when the name is not a plain file name
// or the file cannot be written.
bool WriteMaterialPreviewFile(const platform::Bitmap& picture, std::string_view material);

// Paints the preview box: the button face, then `shown` when given, else
// the material's preview file or the program's own picture of it, then the
// sunken frame.
void PaintPreviewBox(const platform::DrawItem& item, std::string_view material, const platform::Bitmap* shown);

// The preview box's client size in the dialog (0 x 0 without one).
platform::IntPoint PreviewBoxSize(const platform::Dialog& dialog);
