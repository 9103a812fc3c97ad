// The VRML 2.0 export: every entity a Transform holding a Shape with an
// IndexedLineSet or IndexedFaceSet and its Material; a compound entity
// (dimension, point mark, symbol, hatch, text arc, text, arrow) the
// pieces it breaks into, inside one named Transform, each piece broken up
// once and removed again at once. Coordinates are written a tenth of the
// drawing's units. An entity the keyframes move is written after the rest,
// in its pose at its first keyframe, its Transform driven by a position,
// an orientation and a scale interpolator that one looping time sensor
// feeds. The drawing, its selection and its light table are left as they
// were.
#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/textout.h"
#include "exchange/vrml2anim.h"
#include "exchange/vrmltext.h"
#include "frame/curvework.h"
#include "platform/storage/outputfile.h"

namespace {

const ExchangeFormat kVrml2Format = {
    {64346, "VRML Files (*.wrl)|*.wrl|All Files (*.*)|*.*||"},
    {533, "WRL"},
    {532, ".WRL"},
    {64348, "Save VRML File"},
    {64347, "Halvorine VRML Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_strPathDir[kVRMLDir] : nullptr; },
};

// The command Compound passes on for kinds other than texts and text arcs.
constexpr std::uint16_t kSelectionExplode = 10153;

bool IsCurve(unsigned t) {
  return t == kEntEllipse || t == kEntCurve || t == kEntEllipseArc5 || t == kEntEllipseArc || t == kEntBezier ||
         t == kEntBezierCurve || t == kEntCircleArc;
}
bool IsText(unsigned t) { return t == kEntText3D || t == kEntText2D || t == kEntAttribute; }
bool IsDimension(unsigned t) { return t >= kEntDimFirst && t <= kEntDimLast; }
// These kinds have no shape of their own and are written through their pieces. Write and Compound
// both branch on this test, so a new kind added here also needs a rule in Compound for the pieces
// it may have.
bool IsCompound(unsigned t) {
  return IsText(t) || IsDimension(t) || t == kEntHatch || t == kEntTextArc || t == kEntArrow || t == kEntSymbol ||
         t == kEntPointMark;
}

// Header comes first, then one call of Entities, which sends each entity through Write. A shape is
// framed by Open and Close around its geometry and Appearance, and those four must be called in
// that order for the braces to match. The pose and the animation are set by Entities just for the
// moving entities; at other times they are null and points are written as stored.
class Vrml2Writer {
 public:
  // With a drawing unit of 2 the scale is 20, so a coordinate of 100 is written as 5. A unit of
  // zero counts as 1, which keeps the divisions valid.
  Vrml2Writer(CHALVDoc& doc, TextOut& out, ExchangeProgress& progress)
      : m_doc(doc), m_out(out), m_progress(progress),
        m_scale(10.0 * (doc.m_dDrawingUnit != 0.0 ? doc.m_dDrawingUnit : 1.0)) {
    const CHALVApp* app = HalvApp();
    m_zSign = app && app->m_nCoordSystem == -1 ? -1.0 : 1.0;
  }
  void Header(const std::string& path);
  // False on a cancel.
  bool Entities();

 private:
  // `animated`: the entity moves; its Transform gets the interpolators.
  void Write(std::int32_t index, bool animated);
  // An entity's points, moved to the pose being written.
  void ReadPoints(std::int32_t index, int n, PointRecord* points) {
    // Goes through Posed as well, so callers must not apply the pose a second time.
    if (n > 0) m_doc.GetEntityPointRange(index, 0, n, points);
    Posed(points, n);
  }
  void Posed(PointRecord* points, int n) const {
    if (m_pose && n > 0) TransformPoints(m_pose, points, points, n);
  }
  // A Transform opened, named after the entity when `named` is one.
  void Open(std::int32_t named) {
    if (named < 0) {
      m_out.Put("  Transform {\n    children [\n");
      return;
    }
    // Close routes the interpolators to this name, so both must build it from the same index.
    m_out.Put("  DEF Entity_");
    m_out.Int(named);
    m_out.Put(" Transform {\n    children [\n");
  }
  // The Transform closed; an animated one's interpolators come before its
  // end and their routes after it.
  void Close(std::int32_t animated);
  void TimeSensor();
  void Interpolators(std::int32_t index);
  void KeyList();
  // A left-handed drawing gets its z turned over here, point by point, where the VRML 1.0 export
  // uses one matrix for the whole file.
  void Point(const PointRecord& p, bool last) {
    m_out.Put("              ");
    m_out.Triple(p.x / m_scale, p.y / m_scale, m_zSign * p.z / m_scale, 5, ' ', last ? "\n" : ",\n");
  }
  void Appearance(std::int32_t color) {
    if (color == 0x02000000) color = 0x02808080;
    m_out.Put("        appearance Appearance {\n          material Material {\n            diffuseColor ");
    m_out.Triple((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0, 3, ' ',
                 "\n            }\n          }\n        }\n");
  }
  // For n = 4 the reversed list is 3, 2, 1, 0. The closing text ends both the index list and the
  // geometry node, so Appearance has to follow directly.
  void Indices(int n, bool reversed) {
    m_out.Put("            ");
    for (int i = 0; i < n; ++i) {
      m_out.Put(' ');
      m_out.Int(reversed ? n - 1 - i : i);
      if (i + 1 < n) m_out.Put(',');
    }
    m_out.Put("]\n          }\n");
  }
  // `animated`: the entity index whose interpolators the shape carries, or -1.
  void LineShape(const EntityRecord& r, const PointRecord* p, int n, std::int32_t animated);
  void Curve(const EntityRecord& r, PointRecord* p, int n, std::int32_t animated);
  void Plane(const EntityRecord& r, PointRecord* p, int n, std::int32_t animated);
  void Grid(const EntityRecord& r, std::int32_t header, std::int32_t animated);
  void Compound(std::int32_t index, const EntityRecord& r, int depth, bool animated);

  CHALVDoc& m_doc;
  TextOut& m_out;
  ExchangeProgress& m_progress;
  double m_scale;
  double m_zSign = 1.0;
  // Used by Write only; Compound has a buffer of its own at each level.
  PointWorkBuffer m_buffer;  // an entity's points, for the run
  const Vrml2Animation* m_animation = nullptr;
  // Points into a local of the loop in Entities, so it must be null again before that turn of the
  // loop ends.
  const double* m_pose = nullptr;  // the animated entity's first keyframe matrix
};

void Vrml2Writer::Header(const std::string& path) {
  m_out.Put("#VRML V2.0 utf8\n#  WorldInfo {\n#    info [\"VRML V2.0 file translated by Halvorine 97\"]\n#    title \"");
  m_out.Put(VrmlString(path));
  m_out.Put("\"\n#    }\n  NavigationInfo {\n    headlight FALSE\n    type \"EXAMINE\"\n    }\n"
            "  Background {\n    groundColor [1 1 1]\n    skyColor [1 1 1]\n    }\n");
  const auto light = [&](double x, double y, double z, double intensity) {
    m_out.Put("  DirectionalLight {\n    ambientIntensity 0.1\n    color            1 1 1\n    direction        ");
    m_out.Triple(x, y, z, 3, ' ', "\n    intensity        ");
    m_out.Fixed(intensity, 3);
    m_out.Put("\n    on               TRUE\n    }\n");
  };
  // Four pairs of opposite lights along the diagonals of a cube reach faces of any orientation,
  // which matters because the headlight is switched off.
  static constexpr int kFixed[8][3] = {{1, 1, 1},  {-1, -1, -1}, {1, 1, -1},  {-1, -1, 1},
                                       {1, -1, 1}, {-1, 1, -1},  {-1, 1, 1}, {1, -1, -1}};
  for (const auto& d : kFixed) light(d[0], d[1], d[2], 0.3);
  for (int i = 0; i < 8; ++i) {
    LightRecord l{};
    // The drawing's own lights are added to the eight fixed ones; empty slots and lights that are
    // off write nothing.
    if (!m_doc.GetLight(i, l)) continue;
    // The first light always shines, in the file only.
    if (i == 0) {
      l.on = 1;
      if (l.intensity == 0.0f) l.intensity = 1.0f;
    }
    if (!l.on) continue;
    const double h = l.horizontalAngle, v = l.verticalAngle;
    // The direction has length 1 for any angles; with both at 0 it is (0, 0, 1).
    light(std::sin(h) * std::cos(v), std::sin(v), std::cos(h) * std::cos(v), l.intensity);
  }
}

// Joins the points into one line in stored order. Without points it returns before Open, so no
// empty Transform is left, and for a moving entity no interpolators or routes either.
void Vrml2Writer::LineShape(const EntityRecord& r, const PointRecord* p, int n, std::int32_t animated) {
  if (n < 1) return;
  Open(animated);
  m_out.Put("      Shape {\n        geometry IndexedLineSet {\n"
            "          coord Coordinate {\n            point [\n");
  for (int i = 0; i < n; ++i) Point(p[i], i + 1 == n);
  m_out.Put("              ]\n            }\n          coordIndex [\n");
  Indices(n, false);
  Appearance(r.color);
  Close(animated);
}

// Replaces the stored points by points along the curve, in the same buffer, and lets LineShape
// write them. The early returns come before anything has been written.
void Vrml2Writer::Curve(const EntityRecord& r, PointRecord* p, int n, std::int32_t animated) {
  switch (r.entityType) {
    case kEntCurve: ExpandSplineCurve(p, n, nullptr, 200); break;
    case kEntBezier:
      if (!ExpandBezierPoints(p, n, 36)) return;
      break;
    case kEntBezierCurve:
      if (!ExpandBezierChain(p, n, 36)) return;
      break;
    case kEntCircleArc:
      if (n < 2) return;
      ExpandArc(p, n, 18);
      break;
    // IsCurve lets only the ellipse and its two arc kinds get this far.
    default: ExpandEllipse(r.entityType, p, n, 18); break;
  }
  LineShape(r, p, n, animated);
}

// Expects a ring whose last point repeats the first. Planes of a solid get a consistent winding,
// so that the smoothing by crease angle has matching normals to work with; other planes keep their
// stored order.
void Vrml2Writer::Plane(const EntityRecord& r, PointRecord* p, int n, std::int32_t animated) {
  if (n < 2) return;
  // A non-zero value in the low 14 bits marks the plane as part of a solid.
  const bool solid = (r.solid & 0x3FFF) != 0;
  bool reversed = false;
  if (solid) {
    PlaneRotation rotation{};
    PolygonPlaneRotation(p, n, &rotation, 1);
    RotatePointsToPlane(p, n, rotation, 1, 0.0);
    double sum = 0;
    // Twice the signed area of the ring in its own plane. The unit square (0,0), (1,0), (1,1),
    // (0,1), (0,0) gives 0 + 1 + 1 + 0 = 2 and keeps its order; run the other way it gives -2 and
    // the indices are reversed.
    for (int i = 0; i + 1 < n; ++i) sum += p[i].x * p[i + 1].y - p[i].y * p[i + 1].x;
    // The points were turned in place and are written below, so they must be turned back first.
    RotatePointsFromPlane(p, n, rotation, 1, 0.0);
    reversed = sum < 0;
  }
  Open(animated);
  m_out.Put("      Shape {\n        geometry IndexedFaceSet {\n");
  m_out.Put(solid ? "          ccw TRUE\n" : "          ccw FALSE\n");
  m_out.Put("          convex FALSE\n          solid FALSE\n");
  if (solid) m_out.Put("          creaseAngle 0.5\n");
  m_out.Put("          coord Coordinate {\n            point [\n");
  const int m = n - 1;  // the ring's closing point is left out
  for (int i = 0; i < m; ++i) Point(p[i], i + 1 == m);
  m_out.Put("              ]\n            }\n          coordIndex [\n");
  Indices(m, reversed);
  Appearance(r.color);
  Close(animated);
}

void Vrml2Writer::Grid(const EntityRecord& r, std::int32_t g, std::int32_t animated) {
  // Rows that the document no longer holds are not counted. Fewer than two rows or two columns
  // make no cell, and nothing is written.
  const int rows = std::min<int>(r.pointCount, m_doc.GetEntityCount() - 1 - g);
  if (rows < 2) return;
  const int columns = m_doc.GetEntityPointCount(g + 1);
  if (columns < 2) return;
  // The winding of the first cell, seen with z turned over.
  bool reversed = false;
  {
    PointRecord cell[6];
    std::int32_t n = 0;
    // The first cell decides for the whole grid. If the second row is too short to form it, the
    // stored order is kept.
    if (m_doc.GetEntityPointCount(g + 2) >= 2) {
      m_doc.GetGridCellPolygon(cell, n, g + 1, 0);
      // The pose is applied before measuring because it could turn the winding over, and the
      // points written below carry it too.
      Posed(cell, n);
      for (int i = 0; i < n; ++i) cell[i].z = -cell[i].z;
      PlaneRotation rotation{};
      PolygonPlaneRotation(cell, n, &rotation, 1);
      RotatePointsToPlane(cell, n, rotation, 1, 0.0);
      double sum = 0;
      for (int i = 0; i + 1 < n; ++i) sum += cell[i].x * cell[i + 1].y - cell[i].y * cell[i + 1].x;
      reversed = sum < 0;
    }
  }
  Open(animated);
  m_out.Put("      Shape {\n        geometry IndexedFaceSet {\n"
            "          ccw TRUE\n          convex FALSE\n          solid FALSE\n");
  m_out.Put((r.solid & 0x3FFF) != 0 ? "          creaseAngle 0.5\n" : "          creaseAngle 0.3\n");
  m_out.Put("          coord Coordinate {\n            point [\n");
  // These stay true while the first or last point of each row falls on the same spot, as at the
  // pole of a sphere. A single row more than 1e-5 away on one axis clears the flag for the whole
  // grid.
  bool firstShared = true, lastShared = true;
  PointRecord first{}, last{};
  std::vector<PointRecord> row;
  for (int k = 1; k <= rows; ++k) {
    row.assign(static_cast<std::size_t>(std::max(0, m_doc.GetEntityPointCount(g + k))), PointRecord{});
    ReadPoints(g + k, static_cast<int>(row.size()), row.data());
    // Every row takes the first row's columns, so the indices hold.
    row.resize(static_cast<std::size_t>(columns), row.empty() ? PointRecord{} : row.back());
    const auto apart = [](const PointRecord& a, const PointRecord& b) {
      return std::fabs(a.x - b.x) > 1e-5 || std::fabs(a.y - b.y) > 1e-5 || std::fabs(a.z - b.z) > 1e-5;
    };
    if (k == 1) {
      first = row.front();
      last = row.back();
    } else {
      if (apart(row.front(), first)) firstShared = false;
      if (apart(row.back(), last)) lastShared = false;
    }
    for (const PointRecord& q : row) {
      m_out.Put("              ");
      // The comma after the last point is allowed, as VRML 2.0 reads commas as blanks.
      m_out.Triple(q.x / m_scale, q.y / m_scale, m_zSign * q.z / m_scale, 5, ' ', ",\n");
    }
  }
  m_out.Put("              ]\n            }\n          coordIndex [\n            ");
  const auto index = [&](int v, const char* after) {
    m_out.Put(' ');
    m_out.Int(v);
    m_out.Put(after);
  };
  for (int s = 0; s + 1 < rows; ++s) {
    for (int c = 0; c + 1 < columns; ++c) {
      // The indices count through the rows as written. With 4 columns, s = 1 and c = 2 give a = 6,
      // b = 7, e = 10 and d = 11, and the ring goes a, b, d, e.
      const int a = s * columns + c, b = a + 1, e = (s + 1) * columns + c, d = e + 1;
      const bool firstColumn = c == 0 && firstShared, lastColumn = c == columns - 2 && lastShared;
      // This can happen only with two columns. Both sides of the cell are then single points, and
      // what remains is a line without area.
      if (firstColumn && lastColumn) continue;
      int v[4] = {a, b, d, e};
      int n = 4;
      // With a shared first column a and e are the same point, so e is dropped. With a shared last
      // column b and d coincide, and e takes the place of d.
      if (firstColumn) n = 3;  // A, B, D
      if (lastColumn) {
        v[2] = e;
        n = 3;  // A, B, E
      }
      // Swapping both pairs makes a, b, d, e into b, a, e, d, the same ring run backwards. In a
      // triangle the first swap alone does that.
      if (reversed) std::swap(v[0], v[1]);
      if (reversed && n == 4) std::swap(v[2], v[3]);
      index(v[0], ",");
      for (int k = 1; k < n; ++k) index(v[k], "");
      m_out.Put(" -1,\n");
    }
  }
  m_out.Put("]\n          }\n");
  Appearance(r.color);
  Close(animated);
}

// Breaks the entity up, writes the pieces from start to end inside one Transform, then deletes
// them so the entity count is back at start. A nested call adds its pieces behind end and removes
// them before returning, so the indices of this loop stay valid. The Transform is named even for a
// still entity.
void Vrml2Writer::Compound(std::int32_t index, const EntityRecord& r, int depth, bool animated) {
  const unsigned type = r.entityType;
  const std::uint16_t command = IsText(type) || type == kEntTextArc ? kCmdVectorConvert : kSelectionExplode;
  const std::int32_t start = m_doc.GetEntityCount();
  ExplodeDocumentEntity(m_doc, index, command);
  const std::int32_t end = m_doc.GetEntityCount();
  Open(index);
  // Each level has its own buffer. If it is not valid no piece is written, but the Transform is
  // still closed and the pieces are still deleted.
  PointWorkBuffer buffer;
  for (std::int32_t k = start; k < end && buffer.IsValid(); ++k) {
    EntityRecord piece;
    m_doc.GetEntityRecord(k, piece);
    const unsigned t = piece.entityType;
    // What each kind's pieces may be.
    bool takes = t == kEntVector;
    // Texts allow vectors alone, and hatches, arrows and point marks also allow circle arcs. Grid
    // rows are refused even inside a symbol, since Grid reads them from their header.
    if (type == kEntSymbol) takes = takes || IsCurve(t) || IsCompound(t) || t == kEntPlane || t == kEntGridHeader;
    else if (IsDimension(type)) takes = takes || t == kEntCircleArc || IsText(t) || t == kEntArrow;
    else if (type == kEntTextArc) takes = takes || IsText(t);
    else if (!IsText(type)) takes = takes || t == kEntCircleArc;
    if (!takes) continue;
    // The entity in the drawing has depth 0, and a compound found at depth 8 is dropped, which
    // bounds the recursion. Nested pieces are passed on as not animated because the Transform
    // around them already moves them.
    if (IsCompound(t)) {
      // A piece that breaks up again is written once, through its own pieces.
      if (depth < 8) Compound(k, piece, depth + 1, false);
      continue;
    }
    if (t == kEntGridHeader) {
      Grid(piece, k, -1);
      continue;
    }
    const int n = std::min<int>(piece.pointCount, PointWorkBuffer::kCapacity / 2);
    // The pieces come from the entity as stored in the drawing, so the pose is applied to their
    // points here.
    ReadPoints(k, n, buffer.data());
    if (t == kEntVector) LineShape(piece, buffer.data(), n, -1);
    else if (t == kEntPlane) Plane(piece, buffer.data(), n, -1);
    else Curve(piece, buffer.data(), n, -1);
  }
  Close(animated ? index : -1);
  // The mark is set only from start on, behind the entities that were there before. With no pieces
  // the delete call is skipped.
  for (std::int32_t k = start; k < m_doc.GetEntityCount(); ++k) m_doc.SetEntityFlags(k, 0x80);
  if (m_doc.GetEntityCount() > start) m_doc.DeleteMarkedEntities(0x80, 1);
}

// A moving entity needs the interpolators inside its list of children and the routes after the
// node, because a ROUTE may only name nodes defined earlier in the file. Three routes pass the
// time fraction to the interpolators, and three pass their values to the Transform's fields.
void Vrml2Writer::Close(std::int32_t animated) {
  if (animated < 0) {
    m_out.Put("      ]\n    }\n");
    return;
  }
  Interpolators(animated);
  m_out.Put("      ]\n    }\n");
  static constexpr const char* kInterpolators[3] = {"Position_", "Rotation_", "Scale_"};
  static constexpr const char* kFields[3] = {".translation\n", ".rotation\n", ".scale\n"};
  for (const char* name : kInterpolators) {
    m_out.Put("  ROUTE TimeSource.fraction_changed TO ");
    m_out.Put(name);
    m_out.Int(animated);
    m_out.Put(".set_fraction\n");
  }
  for (int k = 0; k < 3; ++k) {
    m_out.Put("  ROUTE ");
    m_out.Put(kInterpolators[k]);
    m_out.Int(animated);
    m_out.Put(".value_changed TO Entity_");
    m_out.Int(animated);
    m_out.Put(kFields[k]);
  }
}

// Has to be written before the first moving entity, whose routes refer to TimeSource by name.
void Vrml2Writer::TimeSensor() {
  m_out.Put("\n#  Set time source for animation\n\n  Transform {\n    children [\n"
            "      DEF TimeSource TimeSensor {\n        loop TRUE\n        cycleInterval ");
  m_out.Fixed(m_animation->CycleInterval(), 3);
  m_out.Put("\n        }\n      ]\n    }\n");
}

// Leaves the keyValue list open: the caller must add one value for each of the KeyCount keys and
// then close the list and the node.
void Vrml2Writer::KeyList() {
  m_out.Put("        key [\n          ");
  for (int q = 0; q < m_animation->KeyCount(); ++q) {
    m_out.Fixed(m_animation->KeyFraction(q), 3);
    m_out.Put(", ");
  }
  m_out.Put("          ]\n        keyValue [\n");
}

void Vrml2Writer::Interpolators(std::int32_t index) {
  const Vrml2Animation& keys = *m_animation;
  const int count = keys.KeyCount();
  // The file's axes: a tenth of the drawing's units, z turned over in a
  // left-hand system, where a turn about (x, y, z) becomes one by the same
  // angle about (-x, -y, z).
  m_out.Put("\n      DEF Position_");
  m_out.Int(index);
  m_out.Put(" PositionInterpolator {\n");
  KeyList();
  // Declared outside the loop, so a key for which the call sets nothing repeats the value before
  // it, or the origin at the start.
  double position[3] = {0.0, 0.0, 0.0};
  for (int q = 0; q < count; ++q) {
    keys.Vrml2PositionKey(index, q, position);
    m_out.Put("          ");
    // + 0.0: a mirrored zero is written 0, not -0.
    m_out.Triple(position[0] / m_scale, position[1] / m_scale, m_zSign * position[2] / m_scale + 0.0, 6, ' ', ",\n");
  }
  m_out.Put("          ]\n        }\n\n      DEF Rotation_");
  m_out.Int(index);
  m_out.Put(" OrientationInterpolator {\n");
  KeyList();
  // Starts as a turn by angle 0 about x, which is no turn at all.
  double turn[4] = {1.0, 0.0, 0.0, 0.0};
  for (int q = 0; q < count; ++q) {
    keys.Vrml2RotationKey(index, q, turn);
    m_out.Put("          ");
    m_out.Triple(m_zSign * turn[0] + 0.0, m_zSign * turn[1] + 0.0, turn[2], 6, ' ', " ");
    m_out.Fixed(turn[3], 6);
    m_out.Put(",\n");
  }
  m_out.Put("          ]\n        }\n\n      DEF Scale_");
  m_out.Int(index);
  m_out.Put(" PositionInterpolator {\n");
  KeyList();
  double scale = 1.0;
  for (int q = 0; q < count; ++q) {
    keys.Vrml2ScaleKey(index, q, &scale);
    m_out.Put("          ");
    // One factor serves all three axes, so the scaling is uniform.
    m_out.Triple(scale, scale, scale, 6, ' ', ",\n");
  }
  m_out.Put("          ]\n        }\n\n");
}

// Sends one entity to the method for its kind. Grid rows are skipped because their header writes
// them, and kinds without a branch here write nothing.
void Vrml2Writer::Write(std::int32_t index, bool animated) {
  EntityRecord r;
  m_doc.GetEntityRecord(index, r);
  const unsigned t = r.entityType;
  if (t == kEntGridRow) return;
  // Compound needs the index in any case and gets the flag beside it; the other shapes take -1 to
  // mean a still entity.
  const std::int32_t named = animated ? index : -1;
  if (IsCompound(t)) {
    Compound(index, r, 0, animated);
    return;
  }
  if (t == kEntGridHeader) {
    Grid(r, index, named);
    return;
  }
  if (t != kEntVector && t != kEntPlane && !IsCurve(t)) return;
  if (!m_buffer.IsValid()) return;
  // Half the buffer is left free for the points that Curve adds in place.
  const int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity / 2);
  ReadPoints(index, n, m_buffer.data());
  if (t == kEntVector) LineShape(r, m_buffer.data(), n, named);
  else if (t == kEntPlane) Plane(r, m_buffer.data(), n, named);
  else Curve(r, m_buffer.data(), n, named);
}

// Makes two passes, first the still entities and then the moving ones. Compounds remove their
// pieces before returning, so the count taken here stays right throughout.
bool Vrml2Writer::Entities() {
  const std::int32_t count = m_doc.GetEntityCount();
  // Both passes share one progress scale. With 100 entities the first polls 0 to 99 of 200, and
  // moving entity 30 polls at 130, so the value does not go back.
  const std::uint64_t total = 2 * static_cast<std::uint64_t>(count);
  // The keyframes stay as they are for the whole export.
  const Vrml2Animation animation(m_doc.m_animationKeys.frames);
  std::vector<std::int32_t> moving;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!m_progress.Poll(static_cast<std::uint64_t>(i), total)) return false;
    if (m_doc.GetEntityType(i) != kEntGridRow && animation.IsAnimated(i)) {
      moving.push_back(i);
      continue;
    }
    Write(i, false);
  }
  // A drawing without motion gets no time sensor.
  if (moving.empty()) return true;
  m_animation = &animation;
  TimeSensor();
  for (const std::int32_t i : moving) {
    if (!m_progress.Poll(static_cast<std::uint64_t>(count) + static_cast<std::uint64_t>(i), total)) return false;
    double pose[16];
    // Without a first matrix the entity is written where it stands in the drawing.
    m_pose = animation.FirstMatrix(i, pose) ? pose : nullptr;
    Write(i, true);
    m_pose = nullptr;
  }
  m_animation = nullptr;
  return true;
}

}  // namespace

int CHVExport::ExportVrml2File(const std::string& path) {
  m_lastError.clear();
  if (!document) return 0;
  platform::OutputFile file;
  if (!BeginTextExport(file, path)) return 0;
  const std::int32_t before = document->GetEntityCount();
  bool ok = true;
  {
    // The writer and its output go out of scope before EndTextExport takes the file.
    TextOut out(file);
    Vrml2Writer writer(*document, out, progress);
    writer.Header(path);
    ok = writer.Entities();
  }
  // Pieces of a compound the cancel interrupted go too.
  return EndTextExport(*document, before, ok, file);
}

int CHVExport::ExportVrml2() {
  ExportFlow flow(*this, kVrml2Format);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ExportVrml2File(flow.Path()));
}
