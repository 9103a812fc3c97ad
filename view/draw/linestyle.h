#pragma once
// Patterned lines: the dash walk that runs a line style's pattern (or the
// dash list of a hatch line) along world-space segments and draws every
// dash as a short line of its own. The pattern phase (current entry and the
// length of it still to run) lives in EntityDrawState, so a pattern runs on
// across the segments of a list, across batches of a curve and across hatch
// lines that the hatch drawer aligns.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/records.h"
#include "view/draw/drawcontext.h"

namespace platform {
class DeviceContext;
}
class CHALVView;
class CHALVDoc;
class PointWorkBuffer;

// Most entries walked along one segment after its carried entry.
inline constexpr int kDashWalkLimit = 29999;
// Smallest pattern repetition, in pixels, that is drawn dashed.
inline constexpr double kMinPatternPixels = 5.0;

// One dash pattern: entry lengths (even positions drawn, odd ones skipped)
// and the length of one entry unit in drawing units.
struct DashPattern {
  const std::uint8_t* entries = nullptr;
  std::int32_t count = 0;
  double unit = 1.0;
};

// Receives each drawn dash (world points, both at full precision).
using DashSink = std::function<void(const PointRecord& from, const PointRecord& to)>;

// Walks the pattern along the segment p0 -> p1, advancing position and
// carry (the phase) and handing each drawn piece to the sink. A segment of
// length 0 leaves the phase unchanged. An entry that ends exactly at the
// segment's end hands the following entry, whole, to the next segment. A
// pattern without length (no entries, all of them 0, or no positive unit)
// cannot advance: the segment is handed over whole, the phase unchanged.
void WalkDashSegment(const PointRecord& p0, const PointRecord& p1, const DashPattern& pattern,
                     std::int32_t& position, double& carry, const DashSink& sink);

// Draws the count - 1 segments of the list in the current line style of the
// program's EntityDrawState, with the main frame's line-style table. Lines
// whose pattern would be finer than 5 pixels, or whose style has no pattern,
// are drawn solid (thin, or wide by the state's line width). The points are
// the caller's work buffer: the solid forms project them in place.
void DrawPatternedPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                           PointRecord* points, int count);

// Draws one segment in the dash list of the current hatch line (entries in
// units of the state's line scale), thin. With a null device context each
// dash is added to the view's document as a Vector entity instead (explode
// mode). Returns the number of dashes drawn or added.
int DrawDashedSegment(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord start,
                      PointRecord end);

// Explode mode of the shape drawers: instead of drawing, the lines and
// circles of a shape are added to a document as ordinary entities (with the
// document's current settings, an empty text and the last flag 1). The work
// buffer the store needs is had on the first add.
class ExplodeEntityAdder {
 public:
  explicit ExplodeEntityAdder(CHALVDoc* doc);
  ~ExplodeEntityAdder();
  ExplodeEntityAdder(const ExplodeEntityAdder&) = delete;
  ExplodeEntityAdder& operator=(const ExplodeEntityAdder&) = delete;

  // A Vector entity (type 1) through the points; 1 added, 0 refused.
  int AddVector(const PointRecord* points, int count);
  // A Circle/Arc entity (type 16) from its centre, a point on the circle and
  // a point that fixes its plane; 1 added, 0 refused or degenerate.
  int AddCircle(const PointRecord& centre, const PointRecord& onCircle, const PointRecord& planePoint);
  // Entities added so far.
  int Added() const { return added_; }

 private:
  PointRecord* Buffer();

  CHALVDoc* doc_;
  std::unique_ptr<PointWorkBuffer> buffer_;
  int added_ = 0;
};
