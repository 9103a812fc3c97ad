#pragma once
// The drawing state shared by every entity drawer: the per-entity drawers
// fill it before each entity, the primitives (polylines, wide lines, line
// patterns, arrows, hatches) read it. One instance lives in the main frame for
// the whole run; reach it through GetEntityDrawState().

#include <array>
#include <cstdint>

namespace platform {
class DeviceContext;
}

// Area the primitives may draw into, in view coordinates; the drawers set it
// one pixel outside the area to be drawn.
struct DrawClipBox {
  double minX = -3000.0;
  double minY = -3000.0;
  double maxX = 3000.0;
  double maxY = 3000.0;
};

// Bits of EntityDrawState::endCaps.
enum WideLineCap : std::int32_t {
  kCapStart = 1,
  kCapEnd = 2,
  kCapBoth = 3,
};

// The hatch pattern fields that the hatch drawer loads per pattern and family
// (lengths in pattern units, the angle in radians).
struct HatchFamilyState {
  std::int32_t familyCount = 0;
  std::int32_t firstFamily = 0;
  double angle = 0.0;
  double originX = 0.0;
  double originY = 0.0;
  double shift = 0.0;
  double spacing = 0.0;
};

struct EntityDrawState {
  static constexpr int kMaxHatchDashes = 10;

  // Dash walk: index of the current entry of the line pattern (or hatch dash
  // list) and the length of it still to run, in drawing units (0 = none).
  std::int32_t patternPosition = 0;
  double patternCarry = 0.0;

  // Line style: 0 solid, 1..12 a pattern of the line-style table.
  std::int32_t lineStyle = 0;
  // Length of one pattern repetition in drawing units; for hatches the unit
  // of the hatch dash entries (the hatch scale).
  double lineScale = 1.0;
  // Line width in drawing units (thin when it is at most 2 pixels).
  double lineWidth = 0.0;
  // Palette-relative colour 0x02bbggrr of the entity being drawn.
  std::int32_t color = 0x02000000;
  // The record's filled byte (wide lines drawn as one filled band).
  std::uint8_t filled = 0;
  // Wide-line end caps (WideLineCap bits); kCapBoth except while a Bezier
  // curve chain is drawn segment by segment.
  std::int32_t endCaps = kCapBoth;

  // Dash list of the current hatch line: entry lengths in units of lineScale,
  // even positions drawn, odd ones skipped.
  std::int32_t hatchDashCount = 0;
  std::int32_t hatchDashTotal = 0;
  std::array<std::uint8_t, kMaxHatchDashes> hatchDashes{};
  // Non-zero while the hatch line's dashes are aligned to its pattern origin
  // (99 + the dash index the alignment chose).
  std::int32_t hatchMarker = 0;
  // Pattern and family of the hatch being drawn (left at the last family).
  HatchFamilyState hatch;

  // Clip box and the origin subtracted from view coordinates before drawing
  // into the back buffer (or a drag image being composed).
  DrawClipBox clipBox;
  std::int32_t originX = 0;
  std::int32_t originY = 0;

  // Extra targets that receive the same drawing: the view's back buffer and
  // a dialog's preview picture. Not owned.
  platform::DeviceContext* backBufferDC = nullptr;
  platform::DeviceContext* secondTargetDC = nullptr;

  // Non-zero (-1) once a symbol's contents are drawn: their colours were
  // already adjusted for the paper colour.
  std::int32_t symbolMarker = 0;

  // Starts the dash walk of a new entity.
  void ResetDashWalk() {
    patternPosition = 0;
    patternCarry = 0.0;
  }
};

// The program's drawing state (held by the main frame); null while there is
// no application object or main frame.
EntityDrawState* GetEntityDrawState();
