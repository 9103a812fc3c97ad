#pragma once
// What the entity drawers read besides the device context and the view: the
// shared drawing state, the colours of the paper and of selections, the
// line-style and hatch tables and the main frame's work blocks. An entry
// point (DrawEntity, DrawDisplayGrid, the marker routines) fills one context
// from the application and the main frame once and hands it down, so no
// drawer looks the application up for itself.

#include <array>
#include <cstdint>

#include "core/colordefaults.h"
#include "core/curves.h"
#include "platform/memory/memory.h"

class CHALVApp;
struct EntityDrawState;
class PatternTables;

// The main frame's shared work blocks (40000 bytes each).
inline constexpr int kDrawWorkBlockCount = 13;
// Doubles in one work block.
inline constexpr int kDrawWorkBlockDoubles = 5000;

struct DrawContext {
  // The drawing state every drawer fills and reads; null when there is no
  // main frame, and then nothing is drawn.
  EntityDrawState* state = nullptr;
  // Line styles and hatch patterns; null without a main frame.
  const PatternTables* patterns = nullptr;
  // The main frame's work blocks (null handles without one).
  std::array<platform::MemHandle, kDrawWorkBlockCount> workBlocks{};
  // The main frame's curve continuation and spline arrays (empty without one:
  // the curve expanders then do nothing).
  CurveWork curveWork;
  // Palette-relative colours of the "Color Options" settings.
  std::int32_t paperColor = kDefaultPaperColor;
  std::int32_t selectionColor = kDefaultSelectionColor;
  std::int32_t selectPointColor = kDefaultSelectPointColor;
  std::int32_t gridColor = kDefaultGridColor;
  // False without an application object (the colours are then the defaults).
  bool haveSettings = false;
};

// The context of an application: its colours and its main frame's state,
// tables and work blocks (the defaults for what is missing).
DrawContext DrawContextOf(const CHALVApp* app);
// The same for the program's application object.
DrawContext ProgramDrawContext();
