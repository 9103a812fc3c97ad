/*
 * Finds the drawing entity under or nearest to a point, and the nearest plane face in space. A
 * pick first looks for a defining point that coincides with the probe and takes the first one it
 * meets. Failing that, it measures the admitted entities as polylines, keeps the best hit in one
 * shared record, and finally converts that hit to world coordinates and tests it against the
 * tolerance. Distances are taken in the view or in world space, depending on the document's mode.
 * Large drawings measured in the view may walk an index's candidates instead of all records. The
 * undo store's callbacks at the end reuse both searches.
 */
#include "view/pick.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "frame/curvework.h"
#include "core/pointbuffer.h"
#include "core/plane.h"
#include "dimtext/dimexpand.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"
#include "view/pick/pickindex.h"
#include "view/pick/reach.h"
#include "view/polydist.h"

// ---- Filters -------------------------------------------------------------------------

namespace {

// Divided by the number of stored points to get the steps of one span when a curve is picked span
// by span.
constexpr int kCurveSteps = 200;  // for a whole curve, as the measure expands it
// Also sizes the copy of one span in MeasureEntity, which holds this many steps plus the closing
// point, so the clamp there and that array must change together.
constexpr int kMaxCurveSpanSteps = 12;

// Types the nearest-entity phase measures when the type letters are not used.
constexpr unsigned char kPickableTypes[] = {1,  3,  13, 4,  16, 24, 31, 70, 90, 26, 11, 12, 75,
                                            74, 77, 80, 76, 81, 79, 78, 22, 2,  5,  7,  17};

// The code is narrowed to char just as TypeFilter stored it, so codes above 127 still match where
// char is signed.
bool Contains(const std::string& codes, unsigned type) {
  return codes.find(static_cast<char>(type)) != std::string::npos;
}

// A grid is picked either through its header or through its rows, never both: kPickRowByRow
// decides which of the two types counts.
bool Pickable(unsigned type, std::int32_t flags) {
  if (type == kEntGridHeader) return (flags & kPickRowByRow) == 0;
  if (type == kEntGridRow) return (flags & kPickRowByRow) != 0;
  return std::find(std::begin(kPickableTypes), std::end(kPickableTypes), type) != std::end(kPickableTypes);
}

// Builds the set of admitted type codes from the flags; an empty result means that no type is
// filtered out. With kPickTypeLetters the caller's letters replace the whole set and the other
// type flags are not looked at, so null letters admit every type.
std::string TypeFilter(std::int32_t flags, const char* typeLetters) {
  std::string f;
  if (flags & kPickTypeLetters) return typeLetters ? std::string(typeLetters) : f;
  if (flags & kPickVectors) f += static_cast<char>(kEntVector);
  if (flags & kPickArrows) f += static_cast<char>(kEntArrow);
  if (flags & kPickCurves) f += {static_cast<char>(kEntCurve), static_cast<char>(kEntBezier), static_cast<char>(kEntBezierCurve)};
  if (flags & kPickCircles) f += static_cast<char>(kEntCircleArc);
  // A request for grid cells also admits planes and grid headers. The header must be in the set
  // because the cells are measured from it, not from the rows.
  if (flags & (kPickPlanes | kPickGridCells)) f += static_cast<char>(kEntPlane);
  if (flags & (kPickGridHeaders | kPickGridCells)) f += static_cast<char>(kEntGridHeader);
  if (flags & (kPickGridRows | kPickRowByRow)) f += static_cast<char>(kEntGridRow);
  return f;
}

bool OnCurrentLayer(const CHALVDoc& doc, const EntityRecord& r) {
  return doc.m_bMultipleLayer || r.layer == static_cast<std::uint8_t>(doc.m_nLayer);
}

}  // namespace

namespace {

// Holds the filter rules once for both overloads below; layerStatus gives the status bits of a
// layer, from the document or from a snapshot. Hidden layers are refused whatever the flags say.
template <typename LayerStatus>
bool PassesFilter(const CHALVDoc& doc, const EntityRecord& r, std::int32_t flags, LayerStatus&& layerStatus) {
  if ((flags & kPickSkipMarked) && (r.mark & kMarkSkipDraw)) return false;
  if ((flags & kPickSelectedOnly) && !(r.mark & kMarkSelected)) return false;
  const int status = layerStatus(r.layer);
  if (!(status & kLayerVisible)) return false;
  // An editable pick needs the layer's editable bit and, unless the document works on multiple
  // layers, the current layer as well.
  if (flags & kPickEditableOnly) {
    if (!(status & kLayerEditable) || !OnCurrentLayer(doc, r)) return false;
  }
  return true;
}

}  // namespace

// Asks the document for the layer status on each call, which suits single tests.
bool PassesPickFilter(const CHALVDoc& doc, const EntityRecord& r, std::int32_t flags) {
  return PassesFilter(doc, r, flags, [&doc](std::uint8_t layer) { return doc.GetLayerStatus(layer); });
}

// Reads the layer status from a snapshot taken beforehand, for loops over many entities. A layer
// changed after the snapshot is not noticed.
bool PassesPickFilter(const CHALVDoc& doc, const EntityRecord& r, std::int32_t flags,
                      const LayerStatusSnapshot& layers) {
  return PassesFilter(doc, r, flags, [&layers](std::uint8_t layer) { return layers[layer]; });
}

// ---- PickEntity ----------------------------------------------------------------------

namespace {

bool ViewModeOf(const CHALVDoc& doc) { return PicksMeasureInView(doc); }

// The best hit so far. A negative distance means that nothing has been measured yet. In view mode
// the points in out are view coordinates until Finish converts them. Measure updates distance and
// out, and the caller must then call Record, or the entity named would belong to an earlier hit.
struct Best {
  double distance = -1.0;
  PointRecord out[3]{};
  std::int32_t entity = -1;
  std::int32_t pointIndex = 0;
  std::int32_t part = 0;
  unsigned type = 0;
};

// The state of a single pick. It refers to the request, the document and the work buffer without
// owning them, so all three must outlive it. Both phases and all measuring share the one buffer,
// so points read for one entity are gone once the next is read.
class Picker {
 public:
  // reach_ is built from probe_ and viewMode_, so those members must stay declared before it. The
  // probe is copied because the answer is later written over the request's point.
  Picker(const PickRequest& request, CHALVDoc& doc, PointRecord* work, std::shared_ptr<const PickIndex> index)
      : req_(request), doc_(doc), work_(work), index_(std::move(index)), probe_(*request.point),
        filter_(TypeFilter(request.flags, request.typeLetters)), viewMode_(ViewModeOf(doc)),
        reach_(request.view, probe_, viewMode_), layers_(doc) {
    req_.view.WorldToView(probe_, probeView_);
    for (const char c : filter_) inFilter_[static_cast<unsigned char>(c)] = true;
  }

  int Run();

 private:
  bool Admitted(std::int32_t k, const EntityRecord& r) const;
  // Whether the nearest phase measures entity k.
  bool Measured(std::int32_t k, const EntityRecord& r) const;
  // The phases' work on one entity: 1 when the vertex phase found its
  // answer there.
  int VertexEntity(std::int32_t k, const EntityRecord& r, std::int32_t count);
  void NearestEntity(std::int32_t k, const EntityRecord& r);
  bool ListHolds(std::int32_t entity, std::int32_t pointIndex, std::int32_t part, unsigned type) const;
  int VertexPhase();
  void NearestPhase();
  void MeasureEntity(std::int32_t k, const EntityRecord& r);
  void MeasureGrid(std::int32_t k, const EntityRecord& r);
  void MeasureSymbol(std::int32_t k, int stored);
  // A dimension's expanded list: its lines (work_[0, n - 4)) as a polyline
  // and its text frame (the last four) as a closed box that a probe inside
  // it in the view meets.
  void MeasureDimension(std::int32_t k, unsigned type, int n);
  // Measures points[0..n) for the owner; the segment index of a new best or -1.
  int Measure(PointRecord* points, int n, std::int32_t entity, std::int32_t subIndex);
  void Record(std::int32_t entity, std::int32_t pointIndex, std::int32_t part, unsigned type) {
    best_.entity = entity;
    best_.pointIndex = pointIndex;
    best_.part = part;
    best_.type = type;
  }
  void MoveOntoCircle(const PointRecord& centre, double radius);
  PointRecord ToWorld(const PointRecord& v) const;
  int Finish();
  void Append(std::int32_t entity, std::int32_t pointIndex, std::int32_t part) {
    if (req_.flags & kPickAppendList) doc_.AppendPickList({entity, pointIndex, part});
  }
  bool WithEnds() const { return (req_.flags & kPickWithEnds) != 0; }

  const PickRequest& req_;
  CHALVDoc& doc_;
  PointRecord* work_;
  // The entities worth measuring, when the drawing has an index here.
  const std::shared_ptr<const PickIndex> index_;
  // Filled by the index afresh for each phase that uses it.
  std::vector<std::int32_t> candidates_;
  const PointRecord probe_;
  PointRecord probeView_{};
  const std::string filter_;
  const bool viewMode_;
  // The stored extents of the entity being measured, when it has them: a
  // polyline inside them that cannot beat the best is not measured.
  ReachBound reach_;
  // Whether reach_ holds the box of the entity now being measured. MeasureEntity clears it first,
  // so that a box left from the previous entity cannot rule out this one.
  bool boxLoaded_ = false;
  const LayerStatusSnapshot layers_;
  bool inFilter_[256]{};  // filter_ by type code
  Best best_;
};

// The table lookup comes first, as it is the cheapest test. A negative onlyEntity places no
// restriction.
bool Picker::Admitted(std::int32_t k, const EntityRecord& r) const {
  if (!filter_.empty() && !inFilter_[r.entityType]) return false;
  if (req_.onlyEntity >= 0 && k != req_.onlyEntity) return false;
  return PassesPickFilter(doc_, r, req_.flags, layers_);
}

// Whether the pick list already has this hit. Circles and ellipses count as one piece, so any
// entry of the entity excludes them whole; for other types the point index must match, and for a
// grid row the part too.
bool Picker::ListHolds(std::int32_t entity, std::int32_t pointIndex, std::int32_t part, unsigned type) const {
  const bool wholeEntity = type == kEntEllipse || type == kEntEllipseArc || type == kEntCircleArc;
  CHALVDoc::PickListEntry e;
  for (std::int32_t n = 0; doc_.GetPickListEntry(n, e); ++n) {
    if (e.entity != entity) continue;
    if (wholeEntity) return true;
    if (e.pointIndex == pointIndex && (type != kEntGridRow || e.part == part)) return true;
  }
  return false;
}

// Defining points of an entity as the vertex phase compares them.
int VertexPoints(CHALVDoc& doc, CHALVView& view, std::int32_t k, const EntityRecord& r, std::int32_t flags,
                 PointRecord* p, bool& withBox) {
  // Some types store trailing or derived records that are no pickable vertices; the cases below
  // cut the count so that these are not compared. The buffer p needs room for the work buffer's
  // full capacity.
  withBox = false;
  if (r.entityType == kEntText2D || r.entityType == kEntBitmap) {
    doc.GetTextBoxPoints(&view, k, p);
    return 8;
  }
  const std::int32_t n = ReadStoredPoints(doc, k, r, p, PointWorkBuffer::kCapacity, withBox);
  switch (r.entityType) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCircleArc:
      return std::min(n, 3);
    case kEntHatch:
      return std::max(n - 1, 0);
    case 18:
    case 19:
    case kEntArrow:
    case kEntPointMark:
      return std::max(n - 2, 0);
    case kEntDimLast:
      if (flags & kPickDimensionPoints) return n;
      // Points 4 and 5 move down over 2 and 3, so with six stored points the vertices compared are
      // 0, 1, 4 and 5. Asking for kPickDimensionPoints keeps all of them in place.
      if (n >= 6) {
        p[2] = p[4];
        p[3] = p[5];
      }
      return std::min(n, 4);
    default:
      return n;
  }
}

// Stops at the first entity with a coinciding vertex, so among several the earliest in the walk
// wins.
int Picker::VertexPhase() {
  const std::int32_t count = doc_.GetEntityCount();
  if (index_) {
    index_->VertexCandidates(probeView_.x, probeView_.y, candidates_);
    for (const std::int32_t k : candidates_) {
      // The index may name entities past the present count; reading their records would run beyond
      // the document.
      if (k >= count) break;
      EntityRecord r;
      doc_.GetEntityRecord(k, r);
      if (VertexEntity(k, r, count)) return 1;
    }
    return 0;
  }
  RecordRun records(doc_);
  for (std::int32_t k = 0; k < count; ++k)
    if (VertexEntity(k, records.At(k), count)) return 1;
  return 0;
}

int Picker::VertexEntity(std::int32_t k, const EntityRecord& r, std::int32_t count) {
  // A grid's vertices belong to its rows, so the header has none of its own to compare.
  if (!Admitted(k, r) || r.entityType == kEntGridHeader) return 0;
  bool withBox = false;
  const int n = VertexPoints(doc_, req_.view, k, r, req_.flags, work_, withBox);
  // Projecting every vertex is the cost of this phase: an entity whose
  // box cannot project onto the probe has no vertex that does.
  if (viewMode_ && n > 0) {
    // The box comes from the two records behind the stored points when the read brought them,
    // otherwise from the document. Holds confirms that the points really lie inside it before the
    // entity is skipped.
    const bool box = withBox ? reach_.Load(work_[r.pointCount], work_[r.pointCount + 1]) : reach_.Load(doc_, r);
    if (box && reach_.CannotMeet() && reach_.Holds(work_, n)) return 0;
  }
  for (int pos = 0; pos < n; ++pos) {
    // The match is exact, without tolerance. In view mode depth is left out, so a vertex straight
    // behind the probe matches too.
    bool equal = false;
    if (viewMode_) {
      PointRecord v;
      req_.view.WorldToView(work_[pos], v);
      equal = v.x == probeView_.x && v.y == probeView_.y;
    } else {
      equal = work_[pos].x == probe_.x && work_[pos].y == probe_.y && work_[pos].z == probe_.z;
    }
    if (!equal) continue;
    const bool last = pos == n - 1 && n > 1;
    std::int32_t entity = k;
    // The index names a segment, and the last vertex starts none, so it is reported as the end of
    // the one before. With five points, vertex 4 gives index 3; a lone point keeps index 0.
    std::int32_t index = last ? pos - 1 : pos;
    std::int32_t part = 0;
    if (r.entityType == kEntGridRow && (req_.flags & (kPickGridCells | kPickTypeLetters))) {
      // A cell is named by the row it starts from, and the last row starts none. With rows 11 to
      // 13 of four points each, vertex 2 of row 11 gives entity 11, part 1, while vertex 2 of row
      // 13 gives entity 12, part 4, and its last vertex gives index 2, part 3. With type letters
      // the row itself is always reported.
      const bool nextIsRow = k + 1 < count && doc_.GetEntityType(k + 1) == kEntGridRow;
      if (nextIsRow || (req_.flags & kPickTypeLetters)) {
        part = last ? 2 : 1;
      } else {
        entity = k - 1;
        part = last ? 3 : 4;
      }
    } else if (r.entityType == kEntGridRow && !(req_.flags & (kPickRowByRow | kPickTypeLetters))) {
      while (entity > 0 && doc_.GetEntityType(entity) != kEntGridHeader) --entity;
    }
    // The list is asked about the entity as reported, which may now be the row before or the
    // header. An excluded vertex does not end the search: the entity's later points are still
    // tried.
    if ((req_.flags & kPickExcludeList) && ListHolds(entity, index, part, doc_.GetEntityType(entity))) continue;
    // The stored vertex is returned rather than the probe, since in view mode the two can differ
    // in depth.
    req_.point[0] = work_[pos];
    if (WithEnds()) {
      req_.point[1] = work_[index];
      // The cap matters for an entity with a single point, whose two ends are then the same.
      req_.point[2] = work_[std::min(index + 1, n - 1)];
    }
    *req_.entity = entity;
    *req_.pointIndex = index;
    if (req_.part) *req_.part = part;
    Append(entity, index, part);
    return 1;
  }
  return 0;
}

// Returns -1 both when the box rules the polyline out and when it is no nearer than the best. In
// view mode the points are projected in place, so a caller that needs them afterwards must pass a
// copy.
int Picker::Measure(PointRecord* points, int n, std::int32_t entity, std::int32_t subIndex) {
  if (boxLoaded_ && reach_.CannotBeat(best_.distance) && reach_.Holds(points, n)) return -1;
  const PolylineOwner owner{(req_.flags & kPickExcludeList) ? &doc_ : nullptr, entity, subIndex};
  if (viewMode_)
    return NearestPointOnPolylineView(req_.view, points, n, probeView_.x, probeView_.y, best_.out, best_.distance,
                                      WithEnds(), owner);
  return NearestPointOnPolyline3D(points, n, probe_, best_.out, best_.distance, WithEnds(), owner);
}

// Starts from a copy of v so that the record's other fields are carried along.
PointRecord Picker::ToWorld(const PointRecord& v) const {
  const double in[3] = {v.x, v.y, v.z};
  double w[3];
  req_.view.ViewToWorld(in, w);
  PointRecord out = v;
  out.x = w[0];
  out.y = w[1];
  out.z = w[2];
  return out;
}

// A circle is measured on the chords of its expansion, so the hit lies slightly off the curve. It
// is pushed out along the radius: with the centre at the origin and radius 10, a hit at (3, 4, 0)
// becomes (6, 8, 0). The stored best distance stays that of the chord.
void Picker::MoveOntoCircle(const PointRecord& centre, double radius) {
  PointRecord p = viewMode_ ? ToWorld(best_.out[0]) : best_.out[0];
  const double dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
  const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
  // A hit on the centre has no direction to move along.
  if (length == 0.0) return;
  p.x = centre.x + dx * radius / length;
  p.y = centre.y + dy * radius / length;
  p.z = centre.z + dz * radius / length;
  // Finish expects view coordinates in view mode, so the point goes back to the view.
  if (viewMode_) req_.view.WorldToView(p, p);
  best_.out[0] = p;
}

// Measures a grid from its header; the rows are the entities that follow it. The row count is cut
// to what the document still holds, and the first row sets the points per row for all of them.
void Picker::MeasureGrid(std::int32_t k, const EntityRecord& r) {
  const std::int32_t rows = std::min<std::int32_t>(r.pointCount, doc_.GetEntityCount() - k - 1);
  if (rows <= 0) return;
  EntityRecord first;
  doc_.GetEntityRecord(k + 1, first);
  const int perRow = first.pointCount;
  // With kPickSpans the rows are measured as plain polylines and a hit names the row and its
  // segment, but the recorded type is still the header's.
  if (req_.flags & kPickSpans) {
    for (std::int32_t row = k + 1; row <= k + rows; ++row) {
      std::int32_t n = 0;
      doc_.GetEntityPoints(row, work_, n, std::min(perRow, PointWorkBuffer::kCapacity));
      doc_.ApplyAnimatedMatrix(row, work_, n);
      const int s = Measure(work_, n, row, 0);
      if (s >= 0) Record(row, s, 0, r.entityType);
    }
    return;
  }
  // A cell lies between two neighbouring rows and columns, so the last row and last column start
  // none: three rows of four points give 2 x 3 = 6 cells.
  for (std::int32_t m = k + 1; m < k + rows; ++m) {
    for (int j = 0; j + 1 < perRow; ++j) {
      std::int32_t n = 0;
      doc_.GetGridCellPolygon(work_, n, m, j);
      doc_.ApplyAnimatedMatrix(m, work_, n);
      const int s = Measure(work_, n, m, j);
      if (s < 0) continue;
      // For a cell pick the hit is the upper row, the column and the edge within the cell.
      // Otherwise it is the header with the row's number counted from 1.
      if (req_.flags & kPickGridCells) Record(m, j, s, r.entityType);
      else Record(k, m - k, 0, r.entityType);
    }
  }
}

// A symbol is measured on the edges of its box: the outlines of its faces
// in turn, a hit reporting the edge within its face.
void Picker::MeasureSymbol(std::int32_t k, int stored) {
  int n = stored;
  ExpandSymbolFrame(work_, n);
  if (n < 8) return;
  // The faces share corners, and measuring projects in place, so each face gets points of its own.
  PointRecord faces[kSymbolBoxFaces][kSymbolFacePoints];
  SymbolBoxFaces(work_, faces);
  for (auto& face : faces) {
    const int s = Measure(face, kSymbolFacePoints, k, 0);
    if (s >= 0) Record(k, s, 0, kEntSymbol);
  }
}

// Segments are numbered through both parts, lines first and then the frame. With six line points,
// a hit on frame edge 2 is recorded as index 8.
void Picker::MeasureDimension(std::int32_t k, unsigned type, int n) {
  constexpr int kFrameCorners = 4;
  const int lines = n - kFrameCorners;
  // Measuring projects in place: the frame is copied first.
  PointRecord frame[kFrameCorners + 2];
  std::copy(work_ + lines, work_ + n, frame);
  frame[kFrameCorners] = frame[0];
  bool inside = false;
  if (viewMode_) {
    PointRecord corners[kFrameCorners + 1];
    for (int i = 0; i < kFrameCorners; ++i) req_.view.WorldToView(frame[i], corners[i]);
    // The test runs on projected copies, as the frame itself must stay in world coordinates for
    // Measure. Outside view mode inside stays false and only the frame's edges can be hit.
    inside = PointInPolygon2D(corners, kFrameCorners, probeView_.x, probeView_.y) != -1;
  }
  if (lines >= 2) {
    const int s = Measure(work_, lines, k, 0);
    if (s >= 0) Record(k, s, 0, type);
  }
  if (inside) {
    // A click on the text: the probe itself is the nearest point.
    PointRecord at[2] = {probe_, probe_};
    // The doubled probe gives a segment of no length at distance zero. It still goes through
    // Measure, so the pick list can exclude it.
    if (Measure(at, 2, k, lines) >= 0) Record(k, lines, 0, type);
    return;
  }
  const int s = Measure(frame, kFrameCorners + 1, k, lines);
  if (s >= 0) Record(k, lines + s, 0, type);
}

// Turns one entity into a polyline and measures it. Grids, text, symbols, dimensions and curve
// spans each take their own path; the rest are expanded and measured whole.
void Picker::MeasureEntity(std::int32_t k, const EntityRecord& r) {
  const unsigned type = r.entityType;
  boxLoaded_ = false;
  if (type == kEntGridHeader) return MeasureGrid(k, r);
  if (type == kEntText2D || type == kEntBitmap) {
    boxLoaded_ = reach_.Load(doc_, r);
    PointRecord box[8];
    doc_.GetTextBoxPoints(&req_.view, k, box);
    PointRecord outline[5] = {box[0], box[1], box[2], box[3], box[0]};
    const int s = Measure(outline, 5, k, 0);
    if (s >= 0) Record(k, s, 0, type);
    return;
  }
  bool withBox = false;
  int n = ReadStoredPoints(doc_, k, r, work_, PointWorkBuffer::kCapacity, withBox);
  if (n <= 0) return;
  // Taken before the expansions below write over the box; a moved entity
  // is not where its stored box says.
  boxLoaded_ = withBox ? reach_.Load(work_[n], work_[n + 1]) : !doc_.AnimatesEntities() && reach_.Load(doc_, r);
  if (type == kEntSymbol) return MeasureSymbol(k, n);
  // Centre and radius are taken now because expanding and projecting overwrite the buffer.
  const PointRecord centre = work_[0];
  double radius = 0.0;
  if (type == kEntCircleArc && n >= 2) {
    const double dx = work_[1].x - centre.x, dy = work_[1].y - centre.y, dz = work_[1].z - centre.z;
    radius = std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const int stored = n;
  // A dimension's stored extents hold its expanded geometry (its text frame
  // too): one whose box cannot beat the best is not expanded at all.
  const bool dimension = DimensionLeastPoints(type) > 0 && stored >= DimensionLeastPoints(type);
  if (dimension && boxLoaded_ && reach_.CannotBeat(best_.distance) && reach_.Holds(work_, stored)) return;
  n = ExpandEntityForPickMeasure(doc_, r, work_, n);
  if (dimension) return MeasureDimension(k, type, n);
  if (type == kEntCurve && (req_.flags & kPickSpans)) {
    // Example: 40 stored points give 200 / 40 = 5 steps a span, 10 points give 20, held to 12, and
    // 300 points give 0, raised to 1. stored is above zero here, since empty entities returned
    // earlier.
    const int step = std::clamp(kCurveSteps / stored, 1, kMaxCurveSpanSteps);
    for (int span = 0; span < stored; ++span) {
      const int from = span * step;
      // A span's points run up to the first point of the next span, so
      // that the segment joining two spans is measured too.
      const int length = std::min(step + 1, n - from);
      // The expansion may hold fewer points than the spans call for; the loop ends where they run
      // out.
      if (length <= 0) break;
      // Spans share their end point and view mode projects in place: each
      // span is measured on a copy.
      PointRecord piece[kMaxCurveSpanSteps + 1];
      std::copy(work_ + from, work_ + from + length, piece);
      if (Measure(piece, length, k, -1) >= 0) Record(k, span, 0, type);
    }
    return;
  }
  if (n <= 0) return;
  const int s = Measure(work_, n, k, 0);
  if (s < 0) return;
  Record(k, s, 0, type);
  if (type == kEntCircleArc && radius > 0.0) MoveOntoCircle(centre, radius);
}

// The nearest phase's full test. It is also handed to the index as its predicate, so that the
// index reckons with the same entities that are then measured.
bool Picker::Measured(std::int32_t k, const EntityRecord& r) const {
  // Needed besides Pickable because type letters bypass that test, and a header would otherwise
  // bring its cells into a row-by-row pick.
  if ((req_.flags & kPickRowByRow) && r.entityType == kEntGridHeader) return false;
  if (!Admitted(k, r)) return false;
  if (!(req_.flags & kPickTypeLetters) && !Pickable(r.entityType, req_.flags)) return false;
  // A listed circle is excluded whole, so it can be dropped here before it is expanded.
  return !((req_.flags & kPickExcludeList) && r.entityType == kEntCircleArc && ListHolds(k, 0, 0, kEntCircleArc));
}

void Picker::NearestPhase() {
  const std::int32_t count = doc_.GetEntityCount();
  // The index bounds the distance by any admitted entity's farthest reach,
  // which an entity whose segments the pick list leaves out does not keep.
  if (index_ && !(req_.flags & kPickExcludeList)) {
    const auto measured = [this](std::int32_t k) {
      EntityRecord r;
      doc_.GetEntityRecord(k, r);
      return Measured(k, r);
    };
    index_->NearestCandidates(probeView_.x, probeView_.y, measured, candidates_);
    // In the walk's order, so that ties go the walk's way.
    for (const std::int32_t k : candidates_) {
      // Nothing can be nearer than distance zero, so the first exact hit ends the walk.
      if (k >= count || best_.distance == 0.0) break;
      EntityRecord r;
      doc_.GetEntityRecord(k, r);
      if (Measured(k, r)) MeasureEntity(k, r);
    }
    return;
  }
  RecordRun records(doc_);
  for (std::int32_t k = 0; k < count && best_.distance != 0.0; ++k) {
    const EntityRecord& r = records.At(k);
    if (Measured(k, r)) MeasureEntity(k, r);
  }
}

// Writes the answer out and applies the tolerance. The point is written before the tolerance is
// checked, so after a rejected pick the caller must go by the return value or the entity, not by
// the point.
int Picker::Finish() {
  if (best_.entity < 0) return 0;
  *req_.entity = best_.entity;
  *req_.pointIndex = best_.pointIndex;
  if (!filter_.empty() && !Contains(filter_, best_.type)) {
    *req_.entity = -1;
    return 0;
  }
  if ((req_.flags & kPickGridCells) && req_.part) *req_.part = best_.part;
  // With kPickWithEnds the caller's point must have room for three records: the hit and the two
  // ends of its segment.
  const int written = WithEnds() ? 3 : 1;
  const PointRecord foundView = best_.out[0];
  for (int i = 0; i < written; ++i) req_.point[i] = viewMode_ ? ToWorld(best_.out[i]) : best_.out[i];
  // A tolerance of zero or less accepts the nearest entity at whatever distance.
  if (req_.tolerance > 0.0) {
    bool outside = false;
    if (viewMode_) {
      outside = std::hypot(foundView.x - probeView_.x, foundView.y - probeView_.y) > req_.tolerance;
    } else {
      // The aperture in world units at the found point's depth.
      PointRecord v;
      // The tolerance is in view units, but the distance here is in world units. Shifting the
      // found point sideways by the tolerance in the view and converting it back gives the
      // matching world length: if 20 view units come out as 5, a hit more than 5 away is outside.
      req_.view.WorldToView(req_.point[0], v);
      v.x += req_.tolerance;
      const PointRecord edge = ToWorld(v);
      const PointRecord& f = req_.point[0];
      const double aperture = std::sqrt((edge.x - f.x) * (edge.x - f.x) + (edge.y - f.y) * (edge.y - f.y) +
                                        (edge.z - f.z) * (edge.z - f.z));
      const double d = std::sqrt((probe_.x - f.x) * (probe_.x - f.x) + (probe_.y - f.y) * (probe_.y - f.y) +
                                 (probe_.z - f.z) * (probe_.z - f.z));
      outside = d > aperture;
    }
    if (outside) {
      *req_.entity = -1;
      // With no outline within reach, the probe may still lie inside a filled entity, so hatches,
      // bitmaps and symbols are tried by their area.
      if (req_.flags & kPickRegionFallback) {
        static constexpr char kRegionTypes[] = {static_cast<char>(kEntHatch), static_cast<char>(kEntBitmap),
                                                static_cast<char>(kEntSymbol), 0};
        PointRecord region[3] = {probe_, probe_, probe_};
        std::int32_t segment = 0;
        const std::int32_t found =
            PickEntityInside(req_.view, region, &segment, req_.flags & 0xFFFF, kRegionTypes,
                             (req_.flags & kPickExcludeList) ? &doc_ : nullptr, viewMode_);
        if (found >= 0) {
          // A region hit is an ordinary one: no grid cell edge.
          best_.part = 0;
          if ((req_.flags & kPickGridCells) && req_.part) *req_.part = 0;
          *req_.entity = found;
          *req_.pointIndex = segment;
          for (int i = 0; i < written; ++i) req_.point[i] = region[i];
        }
      }
      if (*req_.entity < 0) return 0;
    }
  }
  Append(*req_.entity, *req_.pointIndex, best_.part);
  return 1;
}

// A coinciding vertex beats every nearest hit and returns at once, without the tolerance test in
// Finish. The outputs are reset first, so a failed pick leaves entity at -1.
int Picker::Run() {
  *req_.entity = -1;
  *req_.pointIndex = 0;
  if (!(req_.flags & kPickNoVertexPhase) && VertexPhase()) return 1;
  NearestPhase();
  return Finish();
}

}  // namespace

// Lets other code see the same vertices as the vertex phase. out must have room for
// PointWorkBuffer::kCapacity records; withBox may be null.
int PickVertexPoints(CHALVDoc& doc, CHALVView& view, std::int32_t entity, const EntityRecord& record,
                     std::int32_t flags, PointRecord* out, bool* withBox) {
  bool box = false;
  const int n = VertexPoints(doc, view, entity, record, flags, out, box);
  if (withBox) *withBox = box;
  return n;
}

int PickEntity(PickRequest request) { return PickEntityBy(request, PickWalk::kAuto); }

int PickEntityBy(PickRequest request, PickWalk walk) {
  CHALVDoc* doc = request.view.GetDocument();
  // The part pointer may be null, but the point, entity and index are required. An early return
  // here leaves the outputs as the caller set them.
  if (!doc || doc->GetEntityCount() <= 0 || !request.point || !request.entity || !request.pointIndex) return 0;
  // Every entity's points are read or expanded into the buffer before they
  // are measured: it needs no zero-fill.
  PointWorkBuffer work(PointWorkBuffer::Fill::kUnfilled);
  if (!work.IsValid()) return 0;
  // The index measures distances in the view, as the 2-D select modes do.
  const bool indexed =
      walk == PickWalk::kIndexed || (walk == PickWalk::kAuto && doc->GetEntityCount() >= PickIndex::kIndexFrom);
  // The index holds the stored places: moved entities are measured all.
  std::shared_ptr<const PickIndex> index =
      indexed && ViewModeOf(*doc) && !doc->AnimatesEntities() ? PickIndex::For(request.view) : nullptr;
  Picker picker(request, *doc, work.data(), std::move(index));
  return picker.Run();
}

// ---- The nearest plane face --------------------------------------------------------------

namespace {

double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The nearest point of one plane face to the probe, kept in out when it is
// strictly nearer than best. polygon needs room for count + 1 records.
bool NearestPointOnPlaneFace(const PointRecord& probe, PointRecord& out, PointRecord* polygon, int count,
                             double& best) {
  // Fewer than three points span no plane; a polygon for which no rotation is found is passed over
  // as well.
  if (count < 3) return false;
  PlaneRotation rotation{};
  if (!PolygonPlaneRotation(polygon, count, &rotation, 0)) return false;
  PointRecord p = probe;
  RotatePointToPlane(&p, rotation);
  // Turning the polygon flat reduces the search to two dimensions plus one height. It overwrites
  // the polygon, so the caller must read the points again for each face.
  RotatePointsToPlane(polygon, count, rotation, 1, 0.0);
  const double planeZ = polygon[0].z;
  const double toPlane = std::fabs(p.z - planeZ);
  // No point of the face is nearer than its plane. With the plane at height 5 and the probe at 12,
  // a best of 6 already rules the face out.
  if (best >= 0.0 && toPlane >= best) return false;
  PointRecord foot = p;
  foot.z = planeZ;
  if (PointInPolygon2D(polygon, count, p.x, p.y) != -1) {
    RotatePointFromPlane(&foot, rotation);
    out = foot;
    best = toPlane;
    return true;
  }
  // The boundary: the first vertex, then each edge's foot or its end vertex.
  bool improved = false;
  PointRecord kept{};
  // Keeps a boundary point only if it is strictly nearer than the best of all faces so far, so an
  // earlier face wins a tie.
  auto offer = [&](double x, double y) {
    PointRecord c = p;
    c.x = x;
    c.y = y;
    c.z = planeZ;
    const double d = Distance3D(c, p);
    if (best < 0.0 || d < best) {
      best = d;
      kept = c;
      improved = true;
    }
  };
  offer(polygon[0].x, polygon[0].y);
  for (int i = 1; i <= count; ++i) {
    const PointRecord& a = polygon[i - 1];
    const PointRecord& b = polygon[i % count];
    // Where the foot falls outside the edge, or the edge has no length in the plane, its end
    // vertex is offered instead. The index wraps at the last edge to close the polygon.
    double fx = 0.0, fy = 0.0;
    if ((a.x != b.x || a.y != b.y) && ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, p.x, p.y, &fx, &fy) != 0)
      offer(fx, fy);
    else
      offer(b.x, b.y);
  }
  if (!improved) return false;
  RotatePointFromPlane(&kept, rotation);
  out = kept;
  return true;
}

}  // namespace

// Moves point onto the nearest plane or grid cell and returns 1, or returns 0 with entity and
// distance at -1. Distances are always in world space, and there is no limit on how far away the
// face may be.
int SnapToNearestPlane(CHALVView& view, PointRecord& point, std::int32_t& entity, double& distance,
                       std::int32_t flags) {
  entity = -1;
  distance = -1.0;
  CHALVDoc* doc = view.GetDocument();
  if (!doc) return 0;
  PointWorkBuffer work;
  if (!work.IsValid()) return 0;
  // A copy is needed because point is rewritten at each improvement, while all faces must be
  // compared with the original position.
  const PointRecord probe = point;
  const std::int32_t count = doc->GetEntityCount();
  for (std::int32_t k = 0; k < count; ++k) {
    EntityRecord r;
    doc->GetEntityRecord(k, r);
    if (r.entityType != kEntPlane && r.entityType != kEntGridHeader) continue;
    // Only these two flags are honoured here; hidden layers are still left out.
    if (!PassesPickFilter(*doc, r, flags & (kPickSkipMarked | kPickSelectedOnly))) continue;
    if (r.entityType == kEntPlane) {
      std::int32_t n = 0;
      // One record is kept free, since the face routine needs room for count + 1.
      doc->GetEntityPoints(k, work.data(), n, PointWorkBuffer::kCapacity - 1);
      doc->ApplyAnimatedMatrix(k, work.data(), n);
      if (NearestPointOnPlaneFace(probe, point, work.data(), n, distance)) entity = k;
      continue;
    }
    const std::int32_t rows = std::min<std::int32_t>(r.pointCount, count - k - 1);
    if (rows < 2) continue;
    // If the entity after the header is no grid row, the count is 0 and the loops below find no
    // cell.
    const int perRow = static_cast<int>(doc->GetEntityType(k + 1) == kEntGridRow ? [&] {
      EntityRecord first;
      doc->GetEntityRecord(k + 1, first);
      return first.pointCount;
    }() : 0);
    for (std::int32_t m = k + 1; m < k + rows; ++m) {
      for (int j = 0; j + 1 < perRow; ++j) {
        std::int32_t n = 0;
        doc->GetGridCellPolygon(work.data(), n, m, j);
        doc->ApplyAnimatedMatrix(m, work.data(), n);
        // A cell hit is reported as the grid's header, not as its row.
        if (NearestPointOnPlaneFace(probe, point, work.data(), n, distance)) entity = k;
      }
    }
  }
  return entity >= 0 ? 1 : 0;
}

// ---- The undo store's picks ------------------------------------------------------------

CHALVView* ActiveViewOf(CHALVDoc& doc) {
  // Falls back to the main frame's active child when the document names no active view; the result
  // is null if that view shows another drawing.
  CHALVView* active = doc.ActiveDrawingView();
  if (!active) {
    CMainFrame* frame = AppMainFrame();
    active = frame ? frame->GetActiveChildView() : nullptr;
  }
  // A view of another drawing is no view of this one.
  return active && active->GetDocument() == &doc ? active : nullptr;
}

// The callbacks keep a reference to the document and the view's pointer, so the picker must not
// outlive either. Without a view, only hitTested is set.
UndoPicker MakeUndoPicker(CHALVDoc& doc, CHALVView* view) {
  constexpr double kUndoAperture = 20.0;
  UndoPicker picker;
  // Read when called, so it gives the drag pick's entity at that time, not at creation.
  picker.hitTested = [&doc] { return doc.m_dragPick.edit.entity; };
  if (!view) return picker;
  picker.pick = [view](const PointRecord& at, std::uint16_t filter) -> std::int32_t {
    // Three records, because a filter with kPickWithEnds makes the pick write the segment's ends
    // as well.
    PointRecord probe[3] = {at, at, at};
    std::int32_t entity = -1, index = 0, part = 0;
    const PickRequest request{*view, probe, &entity, &index, &part, filter, kUndoAperture, nullptr, -1};
    return PickEntity(request) ? entity : -1;
  };
  picker.nearestPlane = [view](const PointRecord& at) -> std::int32_t {
    // The snap moves the point it is given, so it works on a copy and only the entity is passed
    // on.
    PointRecord probe = at;
    std::int32_t entity = -1;
    double distance = -1.0;
    return SnapToNearestPlane(*view, probe, entity, distance, 0) ? entity : -1;
  };
  return picker;
}
