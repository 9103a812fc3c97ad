// The previews of Circular Array and Array.

#include "view/preview/arraypreviews.h"

#include <cmath>

#include "core/arrayplacement.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/draw/drawcontext.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

// Two axis points closer than this give no axis.
constexpr double kShortestAxis = 0.00001;
// Corner indices of the box edges in the order BoxCorners produces: the ring at the low z, the
// ring at the high z, then the four uprights that join them.
constexpr int kBoxEdgeEnds[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                     {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Twelve edges with two ends each; no corner is shared between edges in the list.
constexpr int kEdgePoints = 24;

ArrayPreviewCorners BoxCorners(const PointRecord& lo, const PointRecord& hi) {
  ArrayPreviewCorners c;
  c.fill(lo);
  for (int k = 0; k < 8; ++k) {
    // The remainder walks round the rectangle: 0 is low x and low y, 1 high x, 2 high x and high
    // y, 3 high y. From k = 4 the same round is made at the high z, so k = 6 is the corner hi.
    const int face = k % 4;
    if (face == 1 || face == 2) c[k].x = hi.x;
    if (face == 2 || face == 3) c[k].y = hi.y;
    if (k >= 4) c[k].z = hi.z;
  }
  return c;
}

ArrayPreviewBox Moved(const ArrayPreviewBox& b, const PointRecord& from, const PointRecord& to) {
  ArrayPreviewBox out = b;
  // Both corners take the same shift, so the box keeps its size and stays parallel to the axes.
  TranslatePointList(out.data(), 2, from, to);
  return out;
}

// Copies of each box along one line of targets, as the command copies its
// entities: every box moved by (target - handle).
void CopyAlong(const std::vector<ArrayPreviewBox>& from, const std::vector<PointRecord>& targets,
               const PointRecord& handle, std::vector<ArrayPreviewBox>& out) {
  for (const PointRecord& t : targets)
    for (const ArrayPreviewBox& b : from) out.push_back(Moved(b, handle, t));
}

// The first count above 1 from index from on, with its index in at; if there is none, 1 with at
// set to 3. A following search from at + 1 then starts past the end and also yields 1.
std::int32_t FirstAbove1(const std::int32_t* n, int from, int* at) {
  for (int i = from; i < 3; ++i)
    if (n[i] > 1) {
      if (at) *at = i;
      return n[i];
    }
  if (at) *at = 3;
  return 1;
}

}  // namespace

std::vector<ArrayPreviewCorners> CircularArrayPreviewBoxes(const DragBoxBlock& box,
                                                           const CircularArraySettings& settings,
                                                           const PointRecord* points, int count) {
  std::vector<ArrayPreviewCorners> out;
  if (count < 1 || !points) return out;
  if (settings.axis == kArrayAbout2Points) {
    if (count < 2) return out;
    const double dx = points[1].x - points[0].x, dy = points[1].y - points[0].y, dz = points[1].z - points[0].z;
    // So short an axis gives no usable direction to turn about, and the preview stays empty.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < kShortestAxis) return out;
  }
  PointRecord start{}, end{};
  if (!CircularArrayAxisPoints(settings.axis, points, count, start, end)) return out;
  const CircularArrayStepping stepping = CircularArraySteps(settings);
  if (!ArrayCopiesFit(stepping.steps, 1, 0)) return out;
  const RevolveFrame frame(box.handles[0], start, end, stepping);
  const ArrayPreviewCorners source = BoxCorners(box.minimum, box.maximum);
  out.reserve(static_cast<std::size_t>(stepping.steps));
  // Step 0 would be the source itself, so the copies start at 1.
  for (std::int32_t i = 1; i <= stepping.steps; ++i) {
    const PointRecord target = frame.Target(i);
    double sine = 0.0, cosine = 1.0;
    frame.Turn(i, settings.keepPerpendicular, sine, cosine);
    // Each copy starts again from the source corners instead of the previous copy, so rounding
    // errors do not add up round the circle.
    ArrayPreviewCorners c = source;
    for (PointRecord& p : c) MoveRevolvedPoint(p, frame.Handle(), target, sine, cosine, frame.Rotation());
    out.push_back(c);
  }
  return out;
}

std::vector<ArrayPreviewBox> ArrayPreviewBoxes(const DragBoxBlock& box, const ArrayCopySettings& settings,
                                               const PointRecord* points, int count, bool twoD) {
  std::vector<ArrayPreviewBox> out;
  if (count < 1 || !points || settings.alongCurve) return out;
  // A 2D drawing has no third direction, whatever count is set for it.
  std::int32_t n[3] = {settings.counts[0], settings.counts[1], twoD ? 1 : settings.counts[2]};
  const PointRecord& h = box.handles[0];
  std::int32_t c1 = 1, c2 = 1, c3 = 1;
  if (count == 1) {
    // Points are matched to the counts that really repeat: with counts 1, 4, 3, one point spaces
    // the 4, and two points space the 4 and the 3.
    c1 = FirstAbove1(n, 0, nullptr);
  } else if (count == 2) {
    int at = 0;
    c1 = FirstAbove1(n, 0, &at);
    c2 = FirstAbove1(n, at + 1, nullptr);
  } else {
    c1 = n[0];
    c2 = n[1];
    c3 = n[2];
    // Needed only here, as FirstAbove1 never returns less than 1.
    if (c1 < 1 || c2 < 1 || c3 < 1) return out;
  }
  // As many boxes as the command could make copies.
  if (!ArrayCopiesFit(std::int64_t{c1} * c2 * c3 - 1, 1, 0)) return out;
  const std::vector<ArrayPreviewBox> source = {ArrayPreviewBox{box.minimum, box.maximum}};
  // The row, the column and the column's copies along the row; then the
  // grid's boxes and the source along the third direction.
  CopyAlong(source, LinearCopyTargets(h, h, points[0], c1), h, out);
  if (count == 1) return out;
  std::vector<ArrayPreviewBox> column;
  CopyAlong(source, LinearCopyTargets(h, h, points[1], c2), h, column);
  // Row and column are joined, then the column is copied along the row to fill the inside. Counts
  // 3, 2, 2 give 2 + 1 + 2 = 5 boxes here and 5 + 5 + 1 = 11 in the end, which is 3 * 2 * 2 less
  // the source.
  std::vector<ArrayPreviewBox> grid = out;
  grid.insert(grid.end(), column.begin(), column.end());
  CopyAlong(column, LinearCopyTargets(h, h, points[0], c1), h, grid);
  // A copy, so that the tiers below read from grid while out grows; appending to the list being
  // read could move its elements during the loop.
  out = grid;
  if (count == 2) return out;
  const std::vector<PointRecord> tiers = LinearCopyTargets(h, h, points[2], c3);
  CopyAlong(grid, tiers, h, out);
  CopyAlong(source, tiers, h, out);
  return out;
}

void DrawCircularArrayPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points) return;
  const std::vector<ArrayPreviewCorners> boxes =
      CircularArrayPreviewBoxes(doc->m_dragPick.box, CurrentCircularArraySettings(doc->m_n2DDrawing != 0), points, count);
  // The edges and room for their projected copies.
  PointRecord edges[2 * kEdgePoints];
  for (const ArrayPreviewCorners& c : boxes) {
    for (int e = 0; e < 12; ++e) {
      // Corners are written out per edge, since DrawSegmentList takes separate pairs of points and
      // not a connected line.
      edges[2 * e] = c[kBoxEdgeEnds[e][0]];
      edges[2 * e + 1] = c[kBoxEdgeEnds[e][1]];
    }
    DrawSegmentList(ProgramDrawContext(), dc, view, edges, kEdgePoints);
  }
}

void DrawArrayPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points) return;
  const std::vector<ArrayPreviewBox> boxes =
      ArrayPreviewBoxes(doc->m_dragPick.box, CurrentArrayCopySettings(), points, count, doc->m_n2DDrawing != 0);
  // DrawBoxPreview writes its edges over the points it is given.
  PointRecord corners[2 * kEdgePoints];
  for (const ArrayPreviewBox& b : boxes) {
    // Both corners are set again for every box, because the call before has overwritten them.
    corners[0] = b[0];
    corners[1] = b[1];
    DrawBoxPreview(dc, view, corners, 2);
  }
}
