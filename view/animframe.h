#pragma once
// Frames of the animation drawn away from the window, and the selection's
// look while frames are shown:
// - SelectionDrawnPlain: for a scope no entity is selected or carries the
//   working mark, so every entity is drawn in its own colour; the marks are
//   put back exactly as they were;
// - RenderAnimationFrame / RenderWalkThroughFrame: one frame of the
//   keyframe animation, or one position of a view's walk-through path,
//   drawn through the view's entity drawers into a memory context of the
//   frame's size and read back as a 24-bit bottom-up DIB (rows padded to 4).
//   In the document's hidden-line or shaded style the selected entities
//   are drawn with those styles' depth tests, the rest plainly.
//   The view's back buffer, its size and origin are left as they were.

#include <cstdint>
#include <vector>

class CHALVDoc;
class CHALVView;
namespace platform {
class Bitmap;
}

class SelectionDrawnPlain {
 public:
  explicit SelectionDrawnPlain(CHALVDoc& doc);
  ~SelectionDrawnPlain();
  SelectionDrawnPlain(const SelectionDrawnPlain&) = delete;
  SelectionDrawnPlain& operator=(const SelectionDrawnPlain&) = delete;

 private:
  CHALVDoc& doc_;
  std::vector<std::uint8_t> marks_;  // bits 0 and 3 of every entity
};

// For a scope every entity is selected and none carries the working mark,
// so that the hidden-line and shaded frame styles draw all of them as
// moving; the marks are put back exactly as they were.
class EveryEntityMoving {
 public:
  explicit EveryEntityMoving(CHALVDoc& doc);
  ~EveryEntityMoving();
  EveryEntityMoving(const EveryEntityMoving&) = delete;
  EveryEntityMoving& operator=(const EveryEntityMoving&) = delete;

 private:
  CHALVDoc& doc_;
  std::vector<std::uint8_t> marks_;  // bits 0 and 3 of every entity
};

// The kinds of entity a frame shows (the AVI options' Display boxes); they
// only count in the shaded style.
struct FrameFilters {
  bool text = true;
  bool dimensions = true;
  bool lines = true;
  bool arrows = true;
};

// The frame size of a view: its client area plus one pixel each way.
int FrameWidthOf(const CHALVView& view);
int FrameHeightOf(const CHALVView& view);

// Brings the drawing to `frame` (current frame, entity matrices, the view's
// camera, lights) and renders it: entities on visible layers, no grid rows,
// the filters applied in the shaded style. False when memory fails.
bool RenderAnimationFrame(CHALVDoc& doc, CHALVView& view, std::int32_t frame, int width, int height,
                          const FrameFilters& filters, std::vector<std::uint8_t>& bits);
// Puts the view's camera at walk-through position p and renders every entity
// but grid rows, hidden layers too. False for a position out of range or
// when memory fails.
bool RenderWalkThroughFrame(CHALVDoc& doc, CHALVView& view, int position, int width, int height,
                            std::vector<std::uint8_t>& bits);

// The current frame becomes `frame` and the drawing is brought to it (the
// view's camera too when it is not the active one).
void BringToFrame(CHALVDoc& doc, CHALVView& view, std::int32_t frame);
// The drawing as it stands into a picture whose top-left is the client
// area's: the animation's entities, or every entity for a walk-through.
bool DrawAnimationFrameInto(CHALVDoc& doc, CHALVView& view, platform::Bitmap& picture);
bool DrawWalkThroughFrameInto(CHALVDoc& doc, CHALVView& view, platform::Bitmap& picture);
