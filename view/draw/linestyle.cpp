/*
 * Cuts world-space segments into dashes and draws each one as a line of its own, thin or wide.
 * WalkDashSegment does the cutting and knows nothing about drawing: it passes every visible piece
 * to a sink, and the callers decide whether that sink draws it or stores it as an entity. The
 * walk's phase is held by the caller, here in the shared EntityDrawState, so consecutive calls
 * continue one pattern and the order of segments matters. Styles that cannot be walked, or would
 * be too fine to see, fall back to solid lines.
 */
#include "view/draw/linestyle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/arcdefs.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/hatchpatterns.h"
#include "view/draw/clip.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/wideline.h"
#include "view/halvview.h"

namespace {

// The point at fraction t of the way from p0 along (dx, dy, dz).
PointRecord PointAlong(const PointRecord& p0, double dx, double dy, double dz, double t) {
  PointRecord p = p0;
  p.x = p0.x + dx * t;
  p.y = p0.y + dy * t;
  p.z = p0.z + dz * t;
  return p;
}

bool PatternHasLength(const DashPattern& pattern) {
  // The negated comparison also turns away a NaN unit.
  if (!pattern.entries || pattern.count <= 0 || !(pattern.unit > 0.0)) return false;
  for (int i = 0; i < pattern.count; ++i)
    if (pattern.entries[i] != 0) return true;
  return false;
}

// A line is thin when it is at most 2 pixels wide at the view's scale.
bool IsThin(const CHALVView& view, double lineWidth) { return 2.0 / view.GetScale() >= lineWidth; }

const LineStyleTable* LineStylesOf(const DrawContext& context) {
  return context.patterns ? &context.patterns->LineStyles() : nullptr;
}

// The style's record when the line is to be walked at all: a known style
// whose repetition is at least 5 pixels long at some point of the list.
const LineStyleRecord* UsablePattern(const LineStyleTable* table, const CHALVView& view, const PointRecord* points,
                                     int count, const EntityDrawState& state) {
  if (!table || state.lineStyle < 1 || state.lineStyle > std::min(table->count, kLineStyleCount)) return nullptr;
  const LineStyleRecord& record = table->styles[state.lineStyle];
  // The sum is later the divisor that scales the entries, so a style with a sum of 0 must not get
  // past this point.
  if (record.entryCount <= 0 || record.sum <= 0) return nullptr;
  // The line scale is the world length of one whole repetition. At 2 pixels per unit it must be at
  // least 2.5 to cover 5 pixels. This cheap test comes before the one that looks at single points.
  if (!(state.lineScale >= kMinPatternPixels / view.GetScale())) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (view.TestPixelStep(points[i], state.lineScale, kMinPatternPixels) >= 0) return &record;
  }
  return nullptr;
}

void DrawSolid(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
               const EntityDrawState* state) {
  // Without a drawing state there is no line width to go by, so the line is drawn thin.
  if (!state || IsThin(*view, state->lineWidth))
    DrawProjectedPolyline(context, dc, view, points, count, 0, 0);
  else
    DrawWidePolyline(context, dc, view, points, count);
}

}  // namespace

// `position` is the current entry and `carry` the length of it still to run. With entries {3, 1},
// unit 1, a fresh phase and a segment of length 10, the sink gets 0-3, 4-7 and 8-10. The last dash
// is cut short, so `carry` becomes 1 and the next segment begins with that remaining 1 of the
// dash.
void WalkDashSegment(const PointRecord& p0, const PointRecord& p1, const DashPattern& pattern,
                     std::int32_t& position, double& carry, const DashSink& sink) {
  double dx = 0.0, dy = 0.0, dz = 0.0, length = 0.0;
  PointDelta3D(p0, p1, &dx, &dy, &dz, &length);
  // Zero-length segments keep the phase; segments without a usable length
  // (not finite) are left out.
  if (!(length > 0.0) || !std::isfinite(length)) return;
  if (!PatternHasLength(pattern)) {
    sink(p0, p1);
    return;
  }
  // A position left over from a longer pattern could point past this one's entries, so the walk
  // starts again at the first entry.
  if (position < 0 || position >= pattern.count) position = 0;

  auto entryLength = [&](int pos) { return pattern.entries[pos] * pattern.unit; };
  // Only the parity of the position counts. In a pattern with an odd number of entries the last
  // and the first are both drawn, so they join where the pattern wraps.
  auto drawn = [&] { return (position & 1) == 0; };
  auto advance = [&] {
    if (++position >= pattern.count) position = 0;
  };

  PointRecord current = p0;
  double travelled = 0.0;
  if (carry > 0.0) {
    if (carry > length) {
      // The whole segment lies in the current entry.
      carry -= length;
      if (drawn()) sink(p0, p1);
      return;
    }
    // When the lengths are equal p1 itself is used, so the dash ends exactly on the segment's end,
    // without interpolation rounding.
    const PointRecord end = carry == length ? p1 : PointAlong(p0, dx, dy, dz, carry / length);
    if (drawn()) sink(p0, end);
    advance();
    travelled = carry;
    carry = 0.0;
    current = end;
    if (travelled == length) {
      // The entry ended exactly at the segment's end: the next segment
      // starts with the following entry.
      carry = entryLength(position);
      return;
    }
  } else {
    // Reached with a carry of 0, and also with a negative or NaN one, which is set to 0 here.
    carry = 0.0;
  }

  for (int walked = 1; walked <= kDashWalkLimit; ++walked) {
    travelled += entryLength(position);
    if (travelled > length) {
      // The entry is cut by the segment's end. The position stays on it and the part not yet run
      // is carried over.
      carry = travelled - length;
      if (drawn()) sink(current, p1);
      return;
    }
    // Dash ends are interpolated from p0, not from the previous dash end, so rounding in one point
    // is not passed on to the next. An entry of length 0 at an even position gives a dash whose
    // two ends coincide.
    const PointRecord next = travelled == length ? p1 : PointAlong(p0, dx, dy, dz, travelled / length);
    if (drawn()) sink(current, next);
    advance();
    current = next;
    if (travelled == length) {
      carry = entryLength(position);
      return;
    }
  }
  // Walk limit reached: the rest of the segment is left out.
  carry = 0.0;
}

void DrawPatternedPolyline(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                           PointRecord* points, int count) {
  if (!view || !points || count < 2) return;
  EntityDrawState* state = context.state;
  const LineStyleRecord* record = state ? UsablePattern(LineStylesOf(context), *view, points, count, *state) : nullptr;
  if (!record) {
    DrawSolid(context, dc, view, points, count, state);
    return;
  }

  // Dividing by the sum makes one repetition as long as the line scale. Entries {6, 2} with sum 8
  // and scale 4 get unit 0.5: a dash of 3 and a gap of 1.
  const DashPattern pattern{record->entries, record->entryCount, state->lineScale / record->sum};
  const bool thin = IsThin(*view, state->lineWidth);
  auto drawDash = [&](const PointRecord& from, const PointRecord& to) {
    // The line drawers project their points in place, so each dash is a copy and the list stays in
    // world coordinates for the segments that follow.
    PointRecord dash[2] = {from, to};
    if (thin)
      DrawPatternDash(context, dc, view, dash, 2);
    else
      DrawWidePolyline(context, dc, view, dash, 2);
  };
  // The phase is passed by reference and not reset here, so the pattern turns corners without
  // restarting and also runs on into the next call.
  for (int i = 0; i + 1 < count; ++i)
    WalkDashSegment(points[i], points[i + 1], pattern, state->patternPosition, state->patternCarry, drawDash);
}

int DrawDashedSegment(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord start,
                      PointRecord end) {
  if (!view) return 0;
  EntityDrawState* state = context.state;
  if (!state || (!dc && !view->GetDocument())) return 0;

  // The stored count is held to the size of the dash array. A count of 0 leaves a pattern without
  // length, and the segment then comes out as a single dash.
  const int dashCount = std::clamp(state->hatchDashCount, 0, EntityDrawState::kMaxHatchDashes);
  const DashPattern pattern{state->hatchDashes.data(), dashCount, state->lineScale};
  ExplodeEntityAdder adder(view->GetDocument());
  int drawn = 0;
  auto addDash = [&](const PointRecord& from, const PointRecord& to) {
    PointRecord dash[2] = {from, to};
    if (!dc) {
      adder.AddVector(dash, 2);
      return;
    }
    DrawProjectedPolyline(context, dc, view, dash, 2, 0, 0);
    ++drawn;
  };
  WalkDashSegment(start, end, pattern, state->patternPosition, state->patternCarry, addDash);
  // When storing, the adder's count is returned, so dashes the document refused are not included.
  return dc ? drawn : adder.Added();
}

ExplodeEntityAdder::ExplodeEntityAdder(CHALVDoc* doc) : doc_(doc) {}

// Defined here because the header only declares PointWorkBuffer, and unique_ptr needs the complete
// type to delete it.
ExplodeEntityAdder::~ExplodeEntityAdder() = default;

PointRecord* ExplodeEntityAdder::Buffer() {
  if (!buffer_) buffer_ = std::make_unique<PointWorkBuffer>();
  // A buffer that could not be allocated gives null, which both add methods treat as a refusal.
  return buffer_->IsValid() ? buffer_->data() : nullptr;
}

int ExplodeEntityAdder::AddVector(const PointRecord* points, int count) {
  // Counts above the buffer's capacity are refused as a whole, not cut short.
  PointRecord* buffer = doc_ && points && count >= 2 && count <= PointWorkBuffer::kCapacity ? Buffer() : nullptr;
  if (!buffer) return 0;
  std::copy(points, points + count, buffer);
  if (!doc_->AddEntity(kEntVector, buffer, count, std::string(), 1)) return 0;
  ++added_;
  return 1;
}

int ExplodeEntityAdder::AddCircle(const PointRecord& centre, const PointRecord& onCircle,
                                  const PointRecord& planePoint) {
  PointRecord* buffer = doc_ ? Buffer() : nullptr;
  if (!buffer) return 0;
  buffer[0] = centre;
  buffer[1] = onCircle;
  buffer[2] = planePoint;
  int count = 3;
  // Points that do not define a circle stop here, before anything reaches the document or the
  // count of added entities.
  if (!DefineCircleCenterOutside(buffer, count)) return 0;
  if (!doc_->AddEntity(kEntCircleArc, buffer, count, std::string(), 1)) return 0;
  ++added_;
  return 1;
}
