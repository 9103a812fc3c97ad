#pragma once
// The program's own arrangement of a drawing's windows: for a 3-D drawing
// a large perspective "main" window on the right and the parallel views
// "front", "top" and "side" stacked on its left, for a 2-D drawing one
// maximised window; and the user's tiles, kept in a file beside the program
// for each mode. The operations themselves are CHALVZoom's (view/zoom.h).

#include <array>
#include <cstdint>
#include <string>

#include "platform/draw/dc.h"

class CHALVDoc;

// The command engine's tile commands.
inline constexpr std::uint16_t kCmdBringViewsToFront = 10027;
inline constexpr std::uint16_t kCmdTileViews = 10353;
inline constexpr std::uint16_t kCmdStoredWindowLayout = 10521;
inline constexpr std::uint16_t kCmdSetAsTile = 10709;
inline constexpr std::uint16_t kCmdRestoreTile = 10710;

// One slot of the 3-D tiling.
struct TileSlot {
  platform::IntRect rect;    // in the MDI client
  std::int32_t viewProj;     // 0 perspective, 1 parallel
  double angles[3];          // viewXAngle, viewYAngle, viewZAngle (radians)
  double zoom;
  unsigned labelString;      // string id of the label
  const char* label;         // the label when the string is missing
};
inline constexpr std::size_t kTileSlotCount = 4;

// The slots main, front, top and side of an MDI client of width x height:
// c and r are a third of each, rounded up; the main slot is 2c x height,
// the others c x r.
std::array<TileSlot, kTileSlotCount> TileSlots(std::int32_t width, std::int32_t height);
// The slot's label ("main", "front", "top", "side").
std::string TileLabel(const TileSlot& slot);

// The user tile file of the drawing's mode in `folder` (the program's
// folder).
std::string UserTileFile(const CHALVDoc& doc, const std::string& folder);
// The folder the user tile files are kept in: the application's program
// folder.
std::string UserTileFolder();
