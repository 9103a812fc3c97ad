// Selection by box: the 3-D box of two corners along the view's axis, the
// rectangle they make in the view (window or crossing), and the marking of
// defining points inside a box.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/box.h"
#include "core/entitytypes.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "dimtext/dimexplode.h"
#include "document/doctypes.h"
#include "document/selectionfilter.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr std::int32_t kAddToSelection = 4;  // Shift: toggle what the box takes
constexpr std::int32_t kCrossingBox = 8;     // Ctrl: touching counts
constexpr int kMemberMark = 0x10;            // group or solid already measured in this pass
constexpr int kClearMemberMarks = CHALVDoc::kClearSelectionNoInfoBox | kMemberMark;
// A box that is flat along the view's axis is widened by this on each side.
constexpr double kFlatBoxWidening = 1e-10;
constexpr double kRunFarBound = 1e30;
constexpr double kGroupFarBound = 1e50;
// Densities of the outlines.
constexpr int kOutlineStepsPerHalfTurn = 18;
constexpr int kOutlineCurvePoints = 200;
constexpr int kOutlineBezierPoints = 36;
// The view's normal counts as lying along an axis when its other two
// components are below this share of its length.
constexpr double kAxisTolerance = 1e-9;

struct AppSettings {
  bool twoDSelect = true;
  bool shadingMode = false;
  bool excludeTypes = false;
  std::string excludedTypes;
};

AppSettings ReadSettings() {
  AppSettings s;
  if (const CHALVApp* app = HalvApp()) {
    s.twoDSelect = app->m_n2DSelect != 0;
    s.shadingMode = app->m_nShadingMode != 0;
    s.excludeTypes = app->m_nExcludeBoxTypes != 0;
    s.excludedTypes = app->m_strExcludedBoxTypes;
  }
  return s;
}

bool IsDimension(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }

// Whether a box pass may take the entity at all.
bool Eligible(const CHALVDoc& doc, const AppSettings& settings, std::int32_t e, const EntityRecord& r) {
  const int status = doc.GetLayerStatus(r.layer);
  if (!(status & kLayerVisible) || !(status & kLayerEditable)) return false;
  if (r.mark & kMemberMark) return false;
  if (r.entityType == kEntGridRow) return false;
  if (doc.m_selectionFilter.on && !PassesSelectionFilter(doc, e)) return false;
  if (settings.excludeTypes && settings.excludedTypes.find(static_cast<char>(r.entityType)) != std::string::npos)
    return false;
  return doc.m_bMultipleLayer || r.layer == doc.m_nLayer;
}

// The grid header a row belongs to (walking back over the rows).
std::int32_t GridHeaderOf(const CHALVDoc& doc, std::int32_t e) {
  while (e > 0 && doc.GetEntityType(e) == kEntGridRow) --e;
  return e;
}

// The entity's per-entity matrix in animation mode (a grid row's is its
// header's); false when it has none.
bool AnimationMatrixOf(const CHALVDoc& doc, std::int32_t e, double* m16) {
  if (!doc.m_bAnimationMode || doc.m_entityMatrices.Count() == 0) return false;
  if (doc.GetEntityType(e) == kEntGridRow) e = GridHeaderOf(doc, e);
  const std::int32_t slot = doc.m_entityMatrices.Find(e);
  if (slot < 0) return false;
  doc.m_entityMatrices.MatrixAt(slot, m16);
  return true;
}

struct Box {
  PointRecord min{};
  PointRecord max{};
};

void Widen(Box& box, const PointRecord& p) { WidenBox(box.min, box.max, p, p); }

Box StartingBox(double far) {
  Box b;
  b.min = PointRecord{far, far, far, 0.0, 0};
  b.max = PointRecord{-far, -far, -far, 0.0, 0};
  return b;
}

// The box around the eight corners of lo..hi moved by the matrix.
Box MovedBox(const double* m16, const PointRecord& lo, const PointRecord& hi) {
  PointRecord corners[8];
  for (int k = 0; k < 8; ++k)
    corners[k] = PointRecord{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0, 0};
  TransformPoints(m16, corners, corners, 8);
  Box b = StartingBox(kRunFarBound);
  for (const PointRecord& c : corners) Widen(b, c);
  return b;
}

// The stored extents of one entity, moved by its matrix in animation mode.
// False for an entity without extents (a grid header).
bool StoredBox(const CHALVDoc& doc, std::int32_t e, Box& out) {
  PointRecord lo{};
  PointRecord hi{};
  if (!doc.GetEntityExtents(e, lo, hi)) return false;
  double m[16];
  if (AnimationMatrixOf(doc, e, m)) {
    out = MovedBox(m, lo, hi);
  } else {
    out.min = lo;
    out.max = hi;
  }
  return true;
}

bool Inside3D(const Box& inner, const Box& outer) {
  return inner.min.x >= outer.min.x && inner.max.x <= outer.max.x && inner.min.y >= outer.min.y &&
         inner.max.y <= outer.max.y && inner.min.z >= outer.min.z && inner.max.z <= outer.max.z;
}

// The world axis the view looks along (0 x, 1 y, 2 z), or -1 for a view
// along none of them.
int ViewingAxis(const CHALVView* view) {
  if (!view) return 2;
  const double* n = view->currentView.viewNormal;
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (length <= 0.0) return -1;
  for (int axis = 0; axis < 3; ++axis) {
    const double a = std::fabs(n[(axis + 1) % 3]);
    const double b = std::fabs(n[(axis + 2) % 3]);
    if (a <= kAxisTolerance * length && b <= kAxisTolerance * length) return axis;
  }
  return -1;
}

double& Coord(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The 3-D selection box of two corners, flat along the viewing axis widened.
Box SelectionBox3D(const PointRecord& a, const PointRecord& b, int axis) {
  Box box;
  box.min = PointRecord{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z), 0.0, 0};
  box.max = PointRecord{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z), 0.0, 0};
  if (axis >= 0 && Coord(box.min, axis) == Coord(box.max, axis)) {
    Coord(box.min, axis) -= kFlatBoxWidening;
    Coord(box.max, axis) += kFlatBoxWidening;
  }
  return box;
}

// The view rectangle (left, bottom, right, top) of two world corners.
void ViewRectOf(const CHALVView& view, const PointRecord& a, const PointRecord& b, double* rect) {
  PointRecord in[2] = {a, b};
  PointRecord out[2];
  view.WorldToViewRawArray(in, out, 2);
  rect[0] = std::min(out[0].x, out[1].x);
  rect[1] = std::min(out[0].y, out[1].y);
  rect[2] = std::max(out[0].x, out[1].x);
  rect[3] = std::max(out[0].y, out[1].y);
}

bool InsideRect(double x, double y, const double* rect) {
  return x >= rect[0] && x <= rect[2] && y >= rect[1] && y <= rect[3];
}

// Types whose outline is the geometry their stored extents were taken
// from, so the projected extents box bounds the projected outline.
bool OutlineWithinExtents(unsigned type) {
  return IsCurveEntityType(static_cast<int>(type)) || type == kEntPlane || type == kEntPointMark;
}

// The projected box of the stored extents (parallel views only, where the
// projection is affine and the box bounds the projected geometry): the
// centre projected, widened by the matrix's reach over the half extents.
// False when that cannot be said.
bool ProjectedExtents(const CHALVDoc& doc, const CHALVView& view, std::int32_t e, const EntityRecord& r,
                      double* rect) {
  if (view.currentView.viewProj == 0 || !OutlineWithinExtents(r.entityType)) return false;
  double m[16];
  if (AnimationMatrixOf(doc, e, m)) return false;
  PointRecord lo{};
  PointRecord hi{};
  if (!doc.GetEntityExtents(e, lo, hi)) return false;
  const PointRecord centre{(lo.x + hi.x) / 2.0, (lo.y + hi.y) / 2.0, (lo.z + hi.z) / 2.0, 1.0, 0};
  const double hx = (hi.x - lo.x) / 2.0, hy = (hi.y - lo.y) / 2.0, hz = (hi.z - lo.z) / 2.0;
  const double* t = view.worldToView;
  const double reachX = std::fabs(t[0]) * hx + std::fabs(t[1]) * hy + std::fabs(t[2]) * hz;
  const double reachY = std::fabs(t[4]) * hx + std::fabs(t[5]) * hy + std::fabs(t[6]) * hz;
  PointRecord v;
  view.WorldToViewRaw(centre, v);
  rect[0] = v.x - reachX;
  rect[1] = v.y - reachY;
  rect[2] = v.x + reachX;
  rect[3] = v.y + reachY;
  return true;
}

// The quick answers keep clear of the edges by this much (view units), so
// that rounding never decides an entity lying on an edge: those are
// measured on their outline.
constexpr double kQuickMargin = 1e-6;

bool RectInside(const double* inner, const double* outer) {
  return inner[0] > outer[0] + kQuickMargin && inner[2] < outer[2] - kQuickMargin &&
         inner[1] > outer[1] + kQuickMargin && inner[3] < outer[3] - kQuickMargin;
}

bool RectsDisjoint(const double* a, const double* b) {
  return a[2] < b[0] - kQuickMargin || a[0] > b[2] + kQuickMargin || a[3] < b[1] - kQuickMargin ||
         a[1] > b[3] + kQuickMargin;
}

// Projects the points in place to view x and y (z 0), through the
// entity's matrix first in animation mode.
void ProjectOutline(const CHALVDoc& doc, const CHALVView& view, std::int32_t e, PointRecord* points,
                    std::int32_t count) {
  double m[16];
  if (AnimationMatrixOf(doc, e, m)) TransformPoints(m, points, points, count);
  for (std::int32_t i = 0; i < count; ++i) {
    points[i].w = 1.0;
    PointRecord v;
    view.WorldToViewRaw(points[i], v);
    points[i].x = v.x;
    points[i].y = v.y;
    points[i].z = 0.0;
  }
}

// The points of a selected entity that point selection marks.
int MarkablePointCount(unsigned type, int count) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCircleArc:
      return std::min(count, 3);
    case kEntHatch:
      return std::max(count - 1, 0);
    case kEntArrow:
    case kEntPointMark:
      return std::max(count - 2, 0);
    default:
      return count;
  }
}

bool TakesNoPointMarks(unsigned type) {
  return type == kEntText2D || type == kEntSymbol || type == kEntGridHeader || IsDimension(type) ||
         type == kEntBitmap;
}

// The stored points of one entity as its outline (room for kCapacity).
std::int32_t StoredPoints(const CHALVDoc& doc, std::int32_t e, PointRecord* out, std::int32_t room) {
  std::int32_t n = 0;
  doc.GetEntityPoints(e, out, n, room);
  return n;
}

// The outline of an entity that is not a dimension or grid header.
std::int32_t SimpleOutline(const CHALVDoc& doc, CHALVView* view, std::int32_t e, unsigned type, PointRecord* out,
                           std::int32_t room) {
  if (type == kEntText2D || type == kEntBitmap) {
    if (room < 5) return 0;
    PointRecord box[8];
    doc.GetTextBoxPoints(view, e, box);
    for (int k = 0; k < 4; ++k) out[k] = box[k];
    out[4] = box[0];
    return 5;
  }
  // The expanders read a few records beyond the stored points.
  std::int32_t n = StoredPoints(doc, e, out, room);
  if (n <= 0) return 0;
  if (room == PointWorkBuffer::kCapacity) {
    for (std::int32_t i = n; i < std::min<std::int32_t>(n + 8, room); ++i) out[i] = PointRecord{};
  }
  int count = n;
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc:
      if (!ExpandEllipse(static_cast<int>(type), out, count, kOutlineStepsPerHalfTurn)) {
        count = StoredPoints(doc, e, out, room);
      }
      break;
    case kEntCurve:
      ExpandSplineCurve(out, count, nullptr, kOutlineCurvePoints);
      break;
    case kEntEllipseArc5:
    case kEntBezier:
      if (type == kEntBezier) ExpandBezierPoints(out, count, kOutlineBezierPoints);
      else if (!ExpandEllipse(static_cast<int>(type), out, count, kOutlineStepsPerHalfTurn)) count = n;
      break;
    case kEntBezierCurve:
      ExpandBezierChain(out, count, kOutlineBezierPoints);
      break;
    case kEntCircleArc:
      ExpandArc(out, count, kOutlineStepsPerHalfTurn);
      break;
    case kEntSymbol:
      count = 4;
      ExpandSymbolFrame(out, count);
      break;
    default:
      break;
  }
  return std::clamp<std::int32_t>(count, 0, room);
}

}  // namespace

// ---- The free segment test ------------------------------------------------------------

bool SegmentCrossesRect(const double* segment, const double* rect) {
  const double x1 = segment[0], y1 = segment[1], x2 = segment[2], y2 = segment[3];
  const double left = rect[0], bottom = rect[1], right = rect[2], top = rect[3];
  auto endInside = [&](double x, double y) { return left < x && x < right && bottom <= y && y < top; };
  if (endInside(x1, y1) || endInside(x2, y2)) return true;
  constexpr double kSpan = 0.01;
  const double xLow = std::min(x1, x2), xHigh = std::max(x1, x2);
  if (xHigh - xLow > kSpan) {
    for (const double x : {left, right}) {
      if (x <= xLow || x >= xHigh) continue;
      const double y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      if (bottom <= y && y < top) return true;
    }
  }
  const double yLow = std::min(y1, y2), yHigh = std::max(y1, y2);
  if (yHigh - yLow > kSpan) {
    if (bottom > yLow && bottom < yHigh) {
      const double x = x1 + (x2 - x1) * (bottom - y1) / (y2 - y1);
      if (left <= x && x < right) return true;
    }
    if (top > yLow && top < yHigh) {
      const double x = x1 + (x2 - x1) * (top - y1) / (y2 - y1);
      if (left < x && x < right) return true;
    }
  }
  return false;
}

// ---- Outlines and extents ------------------------------------------------------------

int CHALVCmdExec::GetEntityOutline(std::int32_t entity, PointRecord* points, std::int32_t& count,
                                   std::vector<std::int32_t>* partSizes) {
  CHALVDoc& doc = *m_pDocument;
  count = 0;
  if (partSizes) partSizes->clear();
  if (entity < 0 || entity >= doc.GetEntityCount() || !points) return 0;
  CHALVView* view = ActiveViewOf(doc);
  const unsigned type = doc.GetEntityType(entity);
  const std::int32_t room = PointWorkBuffer::kCapacity;
  int parts = 0;
  auto addPart = [&](std::int32_t n) {
    if (n <= 0) return;
    count += n;
    ++parts;
    if (partSizes) partSizes->push_back(n);
  };

  if (type == kEntGridHeader) {
    // Its rows, each a part.
    const std::int32_t last = std::min(entity + doc.GetEntityPointCount(entity), doc.GetEntityCount() - 1);
    for (std::int32_t row = entity + 1; row <= last && count < room; ++row)
      addPart(StoredPoints(doc, row, points + count, room - count));
    return parts;
  }
  if (IsDimension(type) && view) {
    // The dimension's builder adds its pieces as entities; their outlines
    // are the parts, and the pieces go again.
    const std::int32_t entitiesBefore = doc.GetEntityCount();
    const std::int32_t pointsBefore = doc.GetPointCount();
    const std::int32_t stringsBefore = doc.Strings().GetLastUsedByte();
    const bool modified = doc.IsModified();
    EntityRecord record{};
    doc.GetEntityRecord(entity, record);
    record.mark = 0;
    std::string settings;
    doc.GetEntityTextCString(entity, settings);
    PointWorkBuffer work;
    std::int32_t n = StoredPoints(doc, entity, work.data(), work.capacity());
    if (work.IsValid() && n > 0) RenderDimensionForExplode(doc, *view, record, work.data(), n, settings);
    for (std::int32_t piece = entitiesBefore; piece < doc.GetEntityCount() && count < room; ++piece) {
      addPart(SimpleOutline(doc, view, piece, doc.GetEntityType(piece), points + count, room - count));
    }
    doc.DropEntitiesFrom(entitiesBefore, pointsBefore, stringsBefore);
    doc.SetModifiedFlag(modified);
    if (parts > 0) return parts;
  }
  addPart(SimpleOutline(doc, view, entity, type, points, room));
  return parts;
}

void CHALVCmdExec::GetRunExtents(std::int32_t first, std::int32_t count, PointRecord& min, PointRecord& max) {
  Box box = StartingBox(kRunFarBound);
  const std::int32_t last = std::min(first + count, m_pDocument->GetEntityCount() - 1);
  for (std::int32_t e = first + 1; e <= last; ++e) {
    Box one;
    if (StoredBox(*m_pDocument, e, one)) {
      Widen(box, one.min);
      Widen(box, one.max);
    }
  }
  min = box.min;
  max = box.max;
}

namespace {

// Extents of the members (group or solid number `id` in the field chosen)
// from first on, each member's box from `memberBox`.
template <typename MemberBox>
void MemberExtents(CHALVDoc& doc, std::int32_t first, std::int32_t id, bool bySolid, PointRecord& min,
                   PointRecord& max, int mark, MemberBox memberBox) {
  Box box = StartingBox(kGroupFarBound);
  const std::int32_t n = doc.GetEntityCount();
  EntityRecord r{};
  for (std::int32_t e = std::max(first, 0); e < n; ++e) {
    doc.GetEntityRecord(e, r);
    if ((bySolid ? r.solid : r.group) != id) continue;
    if (mark) doc.OrEntityFlags(e, kMemberMark);
    Box one;
    if (memberBox(e, r, one)) {
      Widen(box, one.min);
      Widen(box, one.max);
    }
  }
  min = box.min;
  max = box.max;
}

}  // namespace

void CHALVCmdExec::GetGroupExtents(std::int32_t first, std::int32_t group, PointRecord& min, PointRecord& max,
                                   int mark) {
  CHALVDoc& doc = *m_pDocument;
  MemberExtents(doc, first, group, false, min, max, mark,
                [&](std::int32_t e, const EntityRecord&, Box& out) { return StoredBox(doc, e, out); });
}

void CHALVCmdExec::GetSolidExtents(std::int32_t first, std::int32_t solid, PointRecord& min, PointRecord& max,
                                   int mark) {
  CHALVDoc& doc = *m_pDocument;
  MemberExtents(doc, first, solid, true, min, max, mark,
                [&](std::int32_t e, const EntityRecord&, Box& out) { return StoredBox(doc, e, out); });
}

void CHALVCmdExec::GetEntityViewExtents(CHALVView& view, std::int32_t entity, PointRecord& min, PointRecord& max,
                                        PointRecord* work) {
  Box box = StartingBox(kGroupFarBound);
  std::int32_t n = 0;
  if (work && GetEntityOutline(entity, work, n) > 0) {
    ProjectOutline(*m_pDocument, view, entity, work, n);
    for (std::int32_t i = 0; i < n; ++i) Widen(box, work[i]);
  }
  min = box.min;
  max = box.max;
}

void CHALVCmdExec::GetRunViewExtents(CHALVView& view, std::int32_t first, std::int32_t count, PointRecord& min,
                                     PointRecord& max, PointRecord* work) {
  CHALVDoc& doc = *m_pDocument;
  Box box = StartingBox(kRunFarBound);
  if (work) {
    double m[16];
    const bool moved = AnimationMatrixOf(doc, first, m);
    const std::int32_t last = std::min(first + count, doc.GetEntityCount() - 1);
    for (std::int32_t row = first + 1; row <= last; ++row) {
      const std::int32_t n = StoredPoints(doc, row, work, PointWorkBuffer::kCapacity);
      if (moved) TransformPoints(m, work, work, n);
      for (std::int32_t i = 0; i < n; ++i) {
        PointRecord v;
        work[i].w = 1.0;
        view.WorldToViewRaw(work[i], v);
        v.z = 0.0;
        Widen(box, v);
      }
    }
  }
  min = box.min;
  max = box.max;
}

void CHALVCmdExec::GetGroupViewExtents(CHALVView& view, std::int32_t first, std::int32_t group, PointRecord& min,
                                       PointRecord& max, int mark, PointRecord* work) {
  MemberExtents(*m_pDocument, first, group, false, min, max, mark,
                [&](std::int32_t e, const EntityRecord& r, Box& out) {
                  if (r.entityType == kEntGridHeader) return false;  // its rows are members too
                  GetEntityViewExtents(view, e, out.min, out.max, work);
                  return out.min.x <= out.max.x;
                });
}

void CHALVCmdExec::GetSolidViewExtents(CHALVView& view, std::int32_t first, std::int32_t solid, PointRecord& min,
                                       PointRecord& max, int mark, PointRecord* work) {
  MemberExtents(*m_pDocument, first, solid, true, min, max, mark,
                [&](std::int32_t e, const EntityRecord& r, Box& out) {
                  if (r.entityType == kEntGridHeader) return false;
                  GetEntityViewExtents(view, e, out.min, out.max, work);
                  return out.min.x <= out.max.x;
                });
}

bool CHALVCmdExec::EntityCrossesBox(CHALVView& view, std::int32_t entity, const double* rect, PointRecord* work) {
  std::int32_t n = 0;
  std::vector<std::int32_t>& parts = m_outlineParts;
  if (!work || GetEntityOutline(entity, work, n, &parts) == 0) return false;
  ProjectOutline(*m_pDocument, view, entity, work, n);
  std::int32_t start = 0;
  for (const std::int32_t size : parts) {
    const PointRecord* p = work + start;
    for (std::int32_t i = 0; i < size; ++i)
      if (p[i].x > rect[0] && p[i].x < rect[2] && p[i].y > rect[1] && p[i].y < rect[3]) return true;
    for (std::int32_t i = 0; i + 1 < size; ++i) {
      const double segment[4] = {p[i].x, p[i].y, p[i + 1].x, p[i + 1].y};
      if (SegmentCrossesRect(segment, rect)) return true;
    }
    start += size;
  }
  return false;
}

// ---- The box passes ------------------------------------------------------------------

void CHALVCmdExec::SelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags) {
  CHALVDoc& doc = *m_pDocument;
  const AppSettings settings = ReadSettings();
  CHALVView* view = ActiveViewOf(doc);
  if (settings.twoDSelect && count >= 2) {
    if (view) SelectInViewBox(*view, corners, count, flags);
    return;
  }
  if (!corners || count < 1) return;
  const int axis = ViewingAxis(view);
  if (axis < 0 && view) {
    // A view along no axis gives the two corners no depth to bound: the
    // box is taken as the window the user drew.
    SelectInViewBox(*view, corners, count, flags & ~kCrossingBox);
    return;
  }
  const Box selection = SelectionBox3D(corners[0], corners[count >= 2 ? 1 : 0], axis);
  doc.ClearSelection(kClearMemberMarks);
  if (!(flags & kAddToSelection)) doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox);

  const std::int32_t n = doc.GetEntityCount();
  EntityRecord r{};
  for (std::int32_t e = 0; e < n; ++e) {
    doc.GetEntityRecord(e, r);
    if (!Eligible(doc, settings, e, r)) continue;
    Box box;
    if (r.group != 0) {
      GetGroupExtents(e, r.group, box.min, box.max, 1);
    } else if (r.solid != 0) {
      GetSolidExtents(e, r.solid, box.min, box.max, 1);
    } else if (r.entityType == kEntGridHeader) {
      GetRunExtents(e, r.pointCount, box.min, box.max);
    } else if (!StoredBox(doc, e, box)) {
      continue;
    }
    if (!Inside3D(box, selection)) continue;
    const bool selected = (r.mark & kMarkSelected) != 0;
    SelectEntity(e, (flags & kAddToSelection) && selected ? 0 : 1, -1, 1);
  }
  doc.ClearSelection(kClearMemberMarks);
  doc.RebuildSelectionList();
}

void CHALVCmdExec::SelectInViewBox(CHALVView& view, PointRecord* corners, std::int32_t count, std::int32_t flags) {
  CHALVDoc& doc = *m_pDocument;
  if (!corners || count < 1) return;
  const AppSettings settings = ReadSettings();
  double rect[4];
  ViewRectOf(view, corners[0], corners[count >= 2 ? 1 : 0], rect);
  doc.ClearSelection(kClearMemberMarks);
  if (!(flags & kAddToSelection)) doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox);
  const bool crossing = (flags & kCrossingBox) != 0;

  PointWorkBuffer work;
  if (!work.IsValid()) return;
  const std::int32_t n = doc.GetEntityCount();
  EntityRecord r{};
  for (std::int32_t e = 0; e < n; ++e) {
    doc.GetEntityRecord(e, r);
    if (!Eligible(doc, settings, e, r)) continue;
    bool taken = false;
    double quick[4];
    const bool member = r.group != 0 || r.solid != 0;
    if (crossing) {
      if (!member && ProjectedExtents(doc, view, e, r, quick) && RectsDisjoint(quick, rect)) continue;
      // A member is tested on its own outline; the first that touches
      // takes its whole group or solid.
      taken = EntityCrossesBox(view, e, rect, work.data());
    } else {
      Box box;
      bool decided = false;
      if (r.group != 0) {
        GetGroupViewExtents(view, e, r.group, box.min, box.max, 1, work.data());
      } else if (r.solid != 0) {
        GetSolidViewExtents(view, e, r.solid, box.min, box.max, 1, work.data());
      } else if (r.entityType == kEntGridHeader) {
        GetRunViewExtents(view, e, r.pointCount, box.min, box.max, work.data());
      } else if (ProjectedExtents(doc, view, e, r, quick) &&
                 (RectInside(quick, rect) || RectsDisjoint(quick, rect))) {
        // The extents box alone answers: wholly inside, or nowhere near.
        taken = RectInside(quick, rect);
        decided = true;
      } else {
        GetEntityViewExtents(view, e, box.min, box.max, work.data());
      }
      if (!decided) {
        taken = box.min.x <= box.max.x && InsideRect(box.min.x, box.min.y, rect) &&
                InsideRect(box.max.x, box.max.y, rect);
      }
    }
    if (!taken) continue;
    const bool selected = (r.mark & kMarkSelected) != 0;
    SelectEntity(e, (flags & kAddToSelection) && selected ? 0 : 1, -1, 1);
  }
  doc.ClearSelection(kClearMemberMarks);
  doc.RebuildSelectionList();
}

void CHALVCmdExec::PointSelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags) {
  CHALVDoc& doc = *m_pDocument;
  if (!corners || count < 1) return;
  const AppSettings settings = ReadSettings();
  CHALVView* view = ActiveViewOf(doc);
  const PointRecord& a = corners[0];
  const PointRecord& b = corners[count >= 2 ? 1 : 0];
  const int axis = ViewingAxis(view);
  // The projected form with "2DSelect" on, and for a view along no axis.
  const bool projected = view && (settings.twoDSelect || axis < 0);
  Box box3 = SelectionBox3D(a, b, axis);
  double rect[4] = {0, 0, 0, 0};
  if (projected) {
    PointRecord va;
    PointRecord vb;
    view->WorldToView(a, va);
    view->WorldToView(b, vb);
    rect[0] = std::min(va.x, vb.x);
    rect[1] = std::min(va.y, vb.y);
    rect[2] = std::max(va.x, vb.x);
    rect[3] = std::max(va.y, vb.y);
  }

  PointWorkBuffer stored;
  PointWorkBuffer moved;
  if (!stored.IsValid() || !moved.IsValid()) return;
  const std::int32_t n = doc.GetEntityCount();
  EntityRecord r{};
  for (std::int32_t e = 0; e < n; ++e) {
    doc.GetEntityRecord(e, r);
    if (!(r.mark & kMarkSelected) || TakesNoPointMarks(r.entityType) || r.firstPoint < 0) continue;
    const std::int32_t pointCount = std::min<std::int32_t>(r.pointCount, stored.capacity());
    doc.GetPoints(stored.data(), pointCount, r.firstPoint);
    const int markable = MarkablePointCount(r.entityType, pointCount);
    if (markable <= 0) continue;
    std::copy(stored.data(), stored.data() + markable, moved.data());
    double m[16];
    if (AnimationMatrixOf(doc, e, m)) TransformPoints(m, moved.data(), moved.data(), markable);
    bool changed = false;
    for (int i = 0; i < markable; ++i) {
      PointRecord& p = stored[i];
      const double before = p.w;
      if (!(flags & kAddToSelection)) p.w = 0.0;
      bool inside = false;
      if (projected) {
        PointRecord v;
        view->WorldToView(moved[i], v);
        inside = InsideRect(v.x, v.y, rect);
      } else {
        const PointRecord& q = moved[i];
        inside = q.x >= box3.min.x && q.x <= box3.max.x && q.y >= box3.min.y && q.y <= box3.max.y &&
                 q.z >= box3.min.z && q.z <= box3.max.z;
      }
      if (inside) p.w = 1.0;
      changed = changed || p.w != before;
    }
    if (changed) doc.PutPoints(stored.data(), markable, r.firstPoint, 1);
  }
}
