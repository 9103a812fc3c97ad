// The DWG and DXF import: single entities and texts.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "commands/create/cmdsave.h"
#include "core/coordrange.h"
#include "core/pointbuffer.h"
#include "files/coordrefusal.h"
#include "document/halvdoc.h"
#include "exchange/dxfimportstate.h"

namespace {

using platform::DxfEntityData;
using platform::DxfEntityHeader;
using platform::DxfPoint;

constexpr double kPi = 3.14159265358979323846;
// Compared in ConvertDwgArc with radii as the file gives them, before any unitScale. An arc or
// ellipse with either radius below it is dropped without stopping the import.
constexpr double kSmallRadius = 0.0001;
// A bulge is the tangent of a quarter of the arc's included angle, so this limit stands for about
// 0.00004 radians. At or below it a segment counts as straight, which keeps ArcFromBulge from
// dividing by the tangent of an angle near zero.
constexpr double kBulgeLimit = 0.00001;
// MTEXT lines are cut to this length before they reach ConvertDwgText, which would shorten
// anything over 260 characters and lose the rest.
constexpr int kMaxTextLine = 241;
constexpr int kMarkCentreLine = 16;
// A text box narrower than this has no width of its own.
constexpr double kNoWidth = 1e-9;

PointRecord P(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }
PointRecord P(const DxfPoint& p) { return P(p.x, p.y, p.z); }

// The transpose of a frame's rotation: world to the frame's coordinates.
PointRecord IntoFrame(const DxfMatrix& m, const PointRecord& p) {
  // Reads only the nine rotation elements, so a translation in the matrix has no effect. The
  // transpose undoes the rotation only while the frame's axes are of unit length and at right
  // angles.
  return P(m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
           m[2] * p.x + m[6] * p.y + m[10] * p.z);
}

double Length(const DxfPoint& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

// The direction at length 1, so (0, 0, -2) becomes (0, 0, -1). The negated test also catches a NaN
// length; that and a zero vector both give the world's z axis.
DxfPoint Unit(DxfPoint p) {
  const double l = Length(p);
  if (!(l > 0.0)) return DxfPoint{0, 0, 1};
  return DxfPoint{p.x / l, p.y / l, p.z / l};
}

}  // namespace

// Sets the state the converters read (extrusion, thickness, current layer, colour, line type and
// its scale), then hands the entity to the converter for its kind. True also covers entities that
// are skipped; false is a converter's failure passed on. When lookahead comes back true,
// nextHeader and nextData hold an entity already taken from the list, which the caller must
// convert next.
bool DxfImportState::ConvertEntity(platform::DxfEntityList& list, const DxfEntityHeader& h, const DxfEntityData& d,
                                   DxfImportBlock* block, bool& lookahead, DxfEntityHeader& nextHeader,
                                   DxfEntityData& nextData) {
  const std::string_view kind = h.kind;
  // These leave before any current state changes. The vertices of a polyline are normally taken
  // from the list by ConvertDwgPolyline and do not arrive here.
  if (kind == "BLOCK" || kind == "ENDBLK" || kind == "SEQEND" || kind == "VERTEX" || kind == "ATTDEF") return true;
  // Made a unit vector, because the converters multiply it by the thickness to get the lift from
  // the base to the top.
  extrusion = Unit(h.extrusion);
  thickness = h.thickness;

  // Line type, layer and colour become current.
  // Entities mostly come in runs of one line type: its number is kept.
  if (h.lineType != lastLineTypeName) {
    lastLineTypeName = h.lineType;
    // A negative result of the lookup becomes line type 0. The result is kept with the name, so a
    // run of equal names is looked up once.
    lastLineType = std::max(LineTypeFromName(h.lineType), 0);
  }
  const int lineType = lastLineType;
  // The layer comes first: the colour and the line type below may be looked up by currentLayer.
  SelectImportLayer(h.layer);
  if (h.color == kColorByLayer) {
    // In the drawing itself BY LAYER is resolved to the layer's colour at once. Inside a block the
    // setting stays, since it can only be settled when an insert is expanded. The line type below
    // follows the same rule.
    if (!block) currentColor = layerColor[static_cast<std::size_t>(currentLayer)];
    else currentColor = kColorByLayer;
  } else if (h.color == kColorByBlock) {
    currentColor = kColorByBlock;
  } else {
    // The sign of the colour number is dropped, so -3 and 3 give the same colour.
    currentColor = AciToColor(std::abs(h.color));
  }
  currentLineType = lineType == kLineTypeByLayer && !block ? layerLineType[static_cast<std::size_t>(currentLayer)]
                                                            : lineType;
  // Only these kinds take the entity's own line type scale, turned into drawing units by
  // unitScale; the others are added at 1.0.
  const bool scaled = kind == "LINE" || kind == "CIRCLE" || kind == "ARC" || kind == "ELLIPSE" || kind == "SPLINE" ||
                      kind == "RAY" || kind == "XLINE" || kind == "POLYLINE" || kind == "MLINE";
  currentLineTypeScale = scaled ? h.lineTypeScale * unitScale : 1.0;
  // The destructor puts the scale back to 1.0 on every return below, so that one entity's scale
  // does not reach the next.
  struct ResetScale {
    double& s;
    ~ResetScale() { s = 1.0; }
  } reset{currentLineTypeScale};

  if (kind == "LINE" || kind == "POINT" || kind == "TRACE" || kind == "SOLID" || kind == "RAY" || kind == "XLINE" ||
      kind == "3DFACE")
    return ConvertDwgSimpleEntity(h, d);
  if (kind == "CIRCLE" || kind == "ARC" || kind == "ELLIPSE") return ConvertDwgArc(h, d);
  if (kind == "TEXT") {
    // A width factor of 0 is taken as not given and becomes 1. The angle comes in degrees and goes
    // on in radians. The closing 0 is the attachment, which tells ConvertDwgText that this is not
    // an MTEXT.
    return ConvertDwgText(h, d.text, P(d.point[0]), P(d.point[1]), d.Real(40), d.Real(41) == 0.0 ? 1.0 : d.Real(41),
                          d.angle[0] * kPi / 180.0, d.Integer(72), d.Integer(71), 0);
  }
  if (kind == "MTEXT") return ConvertDwgMText(h, d);
  if (kind == "ATTRIB") return ConvertDwgAttribute(h, d);
  if (kind == "SPLINE") return ConvertDwgSpline(d);
  if (kind == "MLINE") return ConvertDwgMline(d);
  if (kind == "INSERT") return ConvertDwgInsert(h, d, false);
  if (kind == "DIMENSION") return ConvertDwgInsert(h, d, true);
  // The one conversion that reads on in the list, which is why it gets the list and the lookahead
  // arguments.
  if (kind == "POLYLINE") return ConvertDwgPolyline(list, h, d, lookahead, nextHeader, nextData);
  // Kinds without a conversion are named after the import; those that are
  // parts of others or carry no geometry of their own are not.
  if (kind != "BLOCK" && kind != "ENDBLK" && kind != "SEQEND" && kind != "VERTEX" && kind != "ATTDEF" &&
      kind != "VIEWPORT")
    ++notImported[std::string(kind)];
  return true;
}

bool DxfImportState::ConvertDwgSimpleEntity(const DxfEntityHeader& h, const DxfEntityData& d) {
  // Two points (a line) or four corners, and room for a closed ring.
  PointRecord pts[5];
  int count = 2;
  const std::string_view kind = h.kind;
  if (kind == "LINE") {
    pts[0] = P(d.point[0]);
    pts[1] = P(d.point[1]);
  } else if (kind == "POINT") {
    const PointRecord p = P(d.point[0]);
    // The mark is the point twice and then a third point pointMarkSize above it in y. Thickness
    // and extrusion play no part here.
    PointRecord points[3] = {p, p, P(p.x, p.y + pointMarkSize, p.z)};
    return AddImportedEntity(kEntPointMark, points, 3, std::string());
  } else if (kind == "RAY" || kind == "XLINE") {
    const PointRecord b = P(d.point[0]);
    const DxfPoint dir = d.point[1];
    // Endless lines get a finite length of 20 times their direction vector: a RAY on one side of
    // its base, an XLINE on both. An XLINE through x = 5 along (1, 0, 0) runs from x = -15 to x =
    // 25.
    const PointRecord far = P(b.x + 20 * dir.x, b.y + 20 * dir.y, b.z + 20 * dir.z);
    pts[0] = kind == "RAY" ? b : P(b.x - 20 * dir.x, b.y - 20 * dir.y, b.z - 20 * dir.z);
    pts[1] = far;
  } else {
    count = 4;
    for (int i = 0; i < 4; ++i) pts[i] = P(d.point[i]);
    // A SOLID stores its corners in zigzag order. Without the swap (0,0), (1,0), (0,1), (1,1)
    // would be joined as a bow tie; with it the ring runs (0,0), (1,0), (1,1), (0,1).
    if (kind == "SOLID") std::swap(pts[2], pts[3]);
    // TRACE and SOLID lie in their entity's frame; 3DFACE in the world.
    if (kind != "3DFACE") {
      const DxfMatrix frame = EntityFrame();
      for (int i = 0; i < 4; ++i) pts[i] = TransformPoint(frame, pts[i]);
    }
  }
  // A 3DFACE has no thickness, so one given in its header is ignored.
  const double t = kind == "3DFACE" ? 0.0 : thickness;
  const PointRecord lift = P(t * extrusion.x, t * extrusion.y, t * extrusion.z);
  const auto lifted = [&](const PointRecord& p) { return P(p.x + lift.x, p.y + lift.y, p.z + lift.z); };
  if (count == 2) {
    if (t == 0.0) return AddImportedEntity(kEntVector, pts, 2, std::string());
    // A line with thickness is drawn as the four-sided plane it sweeps along the extrusion. The
    // first corner is repeated to close the outline.
    PointRecord plane[5] = {pts[0], pts[1], lifted(pts[1]), lifted(pts[0]), pts[0]};
    return AddImportedEntity(kEntPlane, plane, 5, std::string());
  }
  std::vector<PointRecord> ring(pts, pts + 4);
  ring.push_back(pts[0]);
  // The ring is closed before this, so only the four corners get flags and the closing point stays
  // unflagged. A value of 5 (bits 1 and 4) flags the first and third corners.
  if (kind == "3DFACE") {
    // Invisible edges (group 70 bits 1 to 8) are flagged on their first corner.
    for (int i = 0; i < 4; ++i) ring[static_cast<std::size_t>(i)].flag = (d.Integer(70) >> i) & 1 ? 1 : 0;
  }
  if (!AddImportedEntity(kEntPlane, ring.data(), 5, std::string())) return false;
  if (t == 0.0) return true;
  std::vector<PointRecord> top;
  for (const PointRecord& p : ring) top.push_back(lifted(p));
  // The base is already in. The two rings go to AddGrid as the rows of the side surface, and the
  // top face closes the body; a failure at one step leaves out the next.
  return AddGrid({ring, top}) && AddImportedEntity(kEntPlane, top.data(), 5, std::string());
}

// Works in the entity's frame and turns the points to world coordinates last. CIRCLE, ARC and
// ELLIPSE are brought to one form: centre, two radii, two angles in radians and a rotation. Equal
// angles mean a full turn, so a CIRCLE simply leaves both at 0.
bool DxfImportState::ConvertDwgArc(const DxfEntityHeader& h, const DxfEntityData& d) {
  const DxfMatrix frame = EntityFrame();
  PointRecord c = P(d.point[0]);
  double rx = 0.0, ry = 0.0, start = 0.0, end = 0.0, rotation = 0.0;
  if (h.kind == "ELLIPSE") {
    // Its centre and major axis are world points: into the entity's frame.
    c = IntoFrame(frame, c);
    const PointRecord major = IntoFrame(frame, P(d.point[1]));
    rx = std::sqrt(major.x * major.x + major.y * major.y + major.z * major.z);
    // Group 40 of an ELLIPSE is the ratio of the minor to the major axis, not a length: a major
    // radius of 10 with 0.5 gives 5.
    ry = rx * d.Real(40);
    start = d.Real(41);
    end = d.Real(42);
    rotation = std::atan2(major.y, major.x);
    // A full ellipse usually comes as 0 to 2 pi. Its end is set equal to its start, the sign of a
    // full turn in the tests below.
    if (std::fabs(end - start - kFullTurn) < 0.0001) end = start;
  } else {
    rx = ry = d.Real(40);
    if (h.kind == "ARC") {
      start = d.angle[0] * kPi / 180.0;
      end = d.angle[1] * kPi / 180.0;
    }
  }
  if (rx < kSmallRadius || ry < kSmallRadius) return true;
  // The arc runs counter-clockwise about its extrusion.
  const bool reversed = ReversedNormal(extrusion.x, extrusion.y, extrusion.z);
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  // A point of the ellipse's plane at offset (u, v) along its own axes.
  const auto at = [&](double u, double v) { return P(c.x + u * cr - v * sr, c.y + u * sr + v * cr, c.z); };
  // The transformed point replaces the whole record, so the flag is kept aside and put back.
  const auto toWorld = [&](PointRecord* p, int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint8_t flag = p[i].flag;
      p[i] = TransformPoint(frame, p[i]);
      p[i].flag = flag;
    }
  };

  if (thickness != 0.0) {
    std::vector<double> xs, ys;
    // The outline is computed about the origin without rotation, because at() adds both the centre
    // and the rotation to each point.
    EllipseArcPoints(0.0, 0.0, start, end, rx, ry, 0.0, xs, ys);
    std::vector<PointRecord> bottom, top;
    for (std::size_t i = 0; i < xs.size(); ++i) {
      PointRecord p = at(xs[i], ys[i]);
      bottom.push_back(p);
      // The z axis of the frame is the extrusion, so the thickness is simply added to z while the
      // point is still in the frame.
      p.z += thickness;
      top.push_back(p);
    }
    toWorld(bottom.data(), static_cast<int>(bottom.size()));
    toWorld(top.data(), static_cast<int>(top.size()));
    return AddImportedEntity(kEntPlane, bottom.data(), static_cast<int>(bottom.size()), std::string()) &&
           AddGrid({bottom, top}) &&
           AddImportedEntity(kEntPlane, top.data(), static_cast<int>(top.size()), std::string());
  }

  PointRecord p[7] = {};
  int count = 0;
  // An exact comparison is enough for circles and arcs, whose radii are set from one value. An
  // ELLIPSE with a ratio of 1 also comes here and keeps its rotation through at().
  if (rx == ry) {
    if (start == end) {
      p[0] = c;
      p[1] = at(rx, 0.0);
      p[2] = at(0.0, rx);
      count = 3;
      toWorld(p, count);
      // When the circle's definition is refused, the line from the centre to the first rim point
      // is added in its place.
      if (!DefineCircleCenterOutside(p, count)) return AddImportedEntity(kEntVector, p, 2, std::string());
      return AddImportedEntity(kEntCircleArc, p, count, std::string());
    }
    p[0] = c;
    p[1] = at(rx * std::cos(start), rx * std::sin(start));
    p[2] = at(rx * std::cos(end), rx * std::sin(end));
    // A turn that is counter-clockwise about the extrusion is clockwise when seen from the
    // opposite side, so the two ends change places. This is done before the points go to the
    // world.
    if (reversed) std::swap(p[1], p[2]);
    count = 3;
    toWorld(p, count);
    if (!DefineArcCenterBeginEnd(p, count)) {
      // The fallback adds a fourth point, the corner of the arc's bounding square. The first three
      // are already in world coordinates, so this one is transformed alone.
      p[3] = TransformPoint(frame, at(rx, ry));
      count = 4;
    }
    return AddImportedEntity(kEntCircleArc, p, count, std::string());
  }
  const bool full = std::fabs(end - start) < 0.0001;
  p[0] = c;
  // The angles of an ELLIPSE are parameters, not directions. The point at a parameter lies towards
  // (rx cos, ry sin), which is the same direction as (cos * rx / ry, sin). With radii 2 and 1 at
  // 45 degrees this gives (141.4, 70.7), in line with the true point (1.414, 0.707). The factor
  // 100 only puts the point at a distance.
  p[1] = at(100.0 * std::cos(start) * rx / ry, 100.0 * std::sin(start));
  p[2] = at(100.0 * std::cos(end) * rx / ry, 100.0 * std::sin(end));
  p[3] = at(rx, 0.0);
  p[4] = at(0.0, ry);
  count = 5;
  if (full) {
    // A full ellipse begins and ends at the end of its major axis.
    p[1] = p[2] = p[3];
  } else if (reversed) {
    std::swap(p[1], p[2]);
  }
  toWorld(p, count);
  const std::uint16_t command = full ? kCmdEllipse : kCmdEllipticalArc;
  // A refused ellipse is left out and the import goes on.
  if (!DefineEllipse(command, p, count)) return true;
  return AddImportedEntity(full ? kEntEllipse : kEntEllipseArc, p, count, std::string());
}

// The points become one curve. Fewer than two make no entity, and those beyond kMaxEntityPoints
// are cut off.
bool DxfImportState::ConvertDwgSpline(const DxfEntityData& d) {
  if (d.longPoints.size() < 2) return true;
  std::vector<PointRecord> pts;
  for (const DxfPoint& p : d.longPoints) pts.push_back(P(p));
  if (pts.size() > static_cast<std::size_t>(kMaxEntityPoints)) pts.resize(kMaxEntityPoints);
  return AddImportedEntity(kEntCurve, pts.data(), static_cast<int>(pts.size()), std::string());
}

bool DxfImportState::ConvertDwgMline(const DxfEntityData& d) {
  // The vertices as one line; an MLINE justified at its top or bottom also
  // gets its parallel copy at its scale, on the side of its other edge.
  if (d.longPoints.size() < 2) return true;
  std::vector<PointRecord> pts;
  for (const DxfPoint& p : d.longPoints) pts.push_back(P(p));
  if (pts.size() > static_cast<std::size_t>(kMaxEntityPoints)) pts.resize(kMaxEntityPoints);
  if (!AddImportedEntity(kEntVector, pts.data(), static_cast<int>(pts.size()), std::string())) return false;
  const int justification = d.Integer(70);
  const double scale = d.Real(40);
  // Inside a block definition the line waits for its inserts; its copy
  // is not made there.
  if (justification == 1 || defining || !(scale > 0.0)) return true;
  // The line just added is the last entity. Its points are read back from the document because the
  // offset works on stored coordinates; for the same reason the distance is multiplied by
  // unitScale.
  const std::int32_t line = doc.GetEntityCount() - 1;
  PointRecord drawn[2];
  doc.GetEntityPointRange(line, 0, 2, drawn);
  CHALVCmdSave::OffsetSource source;
  source.entity = line;
  source.segment = 0;
  source.pick = drawn[0];
  source.color = doc.GetEntityColor(line);
  source.layer = doc.GetEntityLayer(line);
  source.depth2D = drawn[0].z;
  source.distance = scale * unitScale;
  // The side: the second vertex moved down for the top, up for the bottom.
  PointRecord side[2] = {drawn[0], drawn[1]};
  // The shifted vertex only shows the side; the distance of the copy goes separately in
  // source.distance.
  side[1].y += justification == 0 ? -5.0 : 5.0;
  EntityRecord record{};
  std::uint16_t type = 0;
  std::int32_t count = 2;
  // The count before the call marks where new entities begin. If the offset adds none, the loop
  // below has nothing to do.
  const std::int32_t before = doc.GetEntityCount();
  CHALVCmdSave(&doc).OffsetEntityPoints(nullptr, source, record, type, side, count, 1, 0);
  // The copy keeps the MLINE's line type as well.
  const int lineType = doc.GetEntityLineType(line);
  for (std::int32_t k = before; k < doc.GetEntityCount(); ++k) doc.SetEntityLineType(k, lineType);
  return true;
}

// Builds a placeholder for a block reference and then either stores it in the definition being
// read or expands it at once. A DIMENSION is treated as an insert of the block that holds its
// drawn picture.
bool DxfImportState::ConvertDwgInsert(const DxfEntityHeader& h, const DxfEntityData& d, bool dimension) {
  DxfCapturedEntity e;
  e.placeholder = true;
  e.type = kEntStringBearing;
  e.color = currentColor;
  e.layer = currentLayer;
  e.lineType = currentLineType;
  // Inserts keep their BY LAYER and BY BLOCK settings for the expansion.
  if (h.color == kColorByLayer) e.color = kColorByLayer;
  // ConvertEntity may already have replaced BY LAYER with the layer's own value, so the setting is
  // read again from the header.
  if (LineTypeFromName(h.lineType) == kLineTypeByLayer) e.lineType = kLineTypeByLayer;
  if (LineTypeFromName(h.lineType) == kLineTypeByBlock) e.lineType = kLineTypeByBlock;
  DxfInsertPlaceholder& in = e.insert;
  in.blockName = d.name;
  in.extrusion = P(extrusion.x, extrusion.y, extrusion.z);
  if (dimension) {
    // A dimension whose block is not found is skipped. Scale, rotation and spacing stay at the
    // placeholder's defaults for a dimension.
    if (!FindBlockByName(d.name)) return true;
    in.insert = P(d.point[2]);
  } else {
    in.insert = P(d.point[0]);
    // A scale of 0 is taken as not given and becomes 1, separately for each axis.
    in.scale = P(d.Real(41) == 0.0 ? 1.0 : d.Real(41), d.Real(42) == 0.0 ? 1.0 : d.Real(42),
                 d.Real(43) == 0.0 ? 1.0 : d.Real(43));
    in.rotation = d.angle[0] * kPi / 180.0;
    in.columnSpacing = d.Real(44);
    in.rowSpacing = d.Real(45);
    // A missing, zero or negative count becomes 1, so that a plain insert is an array of one.
    in.columns = std::max(1, d.Integer(70));
    in.rows = std::max(1, d.Integer(71));
  }
  if (defining) {
    defining->entities.push_back(std::move(e));
    return true;
  }
  // Outside the definitions an insert is expanded at once: every block it
  // can reach has been read.
  DxfInherited top;
  // The expansion starts from the insert's own layer and that layer's colour and line type. The
  // insert's own settings travel in e. The identity matrix and depth 0 mark the outermost level.
  top.layer = currentLayer;
  top.color = layerColor[static_cast<std::size_t>(currentLayer)];
  top.lineType = layerLineType[static_cast<std::size_t>(currentLayer)];
  return ExpandInsert(e, IdentityMatrix(), top, 0);
}

// Writes one run of a polyline, given in the entity's frame, as a line, a plane or a grid, and
// adds the widened band when there is a width. The points are left as they are; emptying the run
// is the caller's task.
bool DxfImportState::FlushPolyline(std::vector<PointRecord>& points, double startWidth, double endWidth) {
  // A single point is normal here: between two arcs, or after an arc that ends the polyline, the
  // run holds only the shared end point.
  if (points.size() < 2) return true;
  const DxfMatrix frame = EntityFrame();
  std::vector<PointRecord> world;
  world.reserve(points.size());
  for (const PointRecord& p : points) world.push_back(TransformPoint(frame, p));
  // One width above zero is enough, so a taper from 0 to 2 counts as wide. The centre line of a
  // wide run is added with kMarkCentreLine.
  const bool wide = startWidth != 0.0 || endWidth != 0.0;
  if (thickness == 0.0) {
    if (!AddImportedEntity(kEntVector, world.data(), static_cast<int>(world.size()), std::string(),
                           wide ? kMarkCentreLine : 0))
      return false;
  } else if (world.size() == 2) {
    const PointRecord lift = P(thickness * extrusion.x, thickness * extrusion.y, thickness * extrusion.z);
    PointRecord plane[5] = {world[0], world[1], P(world[1].x + lift.x, world[1].y + lift.y, world[1].z + lift.z),
                            P(world[0].x + lift.x, world[0].y + lift.y, world[0].z + lift.z), world[0]};
    if (!AddImportedEntity(kEntPlane, plane, 5, std::string(), wide ? kMarkCentreLine : 0)) return false;
  } else {
    std::vector<PointRecord> top;
    for (const PointRecord& p : world)
      top.push_back(P(p.x + thickness * extrusion.x, p.y + thickness * extrusion.y, p.z + thickness * extrusion.z));
    if (!wide && !AddGrid({world, top})) return false;
  }
  if (wide && !WidenPolyline(world, startWidth, endWidth)) return false;
  return true;
}

bool DxfImportState::WidenPolyline(const std::vector<PointRecord>& centre, double startWidth, double endWidth) {
  // Both sides at half the width, which runs linearly along the line from
  // the start width to the end width; joined at the lines' intersections.
  const std::size_t n = centre.size();
  if (n < 2) return true;
  // The points arrive in world coordinates. They go back into the frame, where the width can be
  // laid off in x and y alone.
  const DxfMatrix frame = EntityFrame();
  std::vector<PointRecord> local;
  for (const PointRecord& p : centre) local.push_back(IntoFrame(frame, p));
  std::vector<double> along(n, 0.0);
  for (std::size_t i = 1; i < n; ++i)
    along[i] = along[i - 1] + std::hypot(local[i].x - local[i - 1].x, local[i].y - local[i - 1].y);
  // When all points coincide the length is 0; dividing by 1 instead gives every point the start
  // width.
  const double total = along[n - 1] > 0.0 ? along[n - 1] : 1.0;
  // With widths 2 and 4 over a length of 10, the half width at 5 is 0.5 * (2 + 2 * 0.5) = 1.5.
  const auto half = [&](std::size_t i) { return 0.5 * (startWidth + (endWidth - startWidth) * along[i] / total); };
  std::vector<PointRecord> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The mean direction of the two segments at the point.
    double dx = 0.0, dy = 0.0;
    // The first and last points have one neighbouring segment and take its direction. A segment
    // without length adds nothing, so a repeated point does not cause a division by zero.
    if (i > 0) {
      const double l = std::hypot(local[i].x - local[i - 1].x, local[i].y - local[i - 1].y);
      if (l > 0.0) {
        dx += (local[i].x - local[i - 1].x) / l;
        dy += (local[i].y - local[i - 1].y) / l;
      }
    }
    if (i + 1 < n) {
      const double l = std::hypot(local[i + 1].x - local[i].x, local[i + 1].y - local[i].y);
      if (l > 0.0) {
        dx += (local[i + 1].x - local[i].x) / l;
        dy += (local[i + 1].y - local[i].y) / l;
      }
    }
    const double l = std::hypot(dx, dy);
    // If the line turns straight back the two directions cancel and stay 0; both sides then meet
    // at the point itself.
    if (l > 0.0) {
      dx /= l;
      dy /= l;
    }
    // Join: the offset grows at a bend so both segments keep the width.
    double scale = 1.0;
    if (i > 0 && i + 1 < n) {
      const double sx = local[i].x - local[i - 1].x, sy = local[i].y - local[i - 1].y;
      const double sl = std::hypot(sx, sy);
      if (sl > 0.0) {
        const double cosine = (sx * dx + sy * dy) / sl;
        // At a right angle the mean direction is 45 degrees from the segment, the cosine is 0.707
        // and the offset grows by 1.414. The limit of 0.1 holds the growth below 10, so a very
        // sharp bend does not throw out a long spike.
        if (cosine > 0.1) scale = 1.0 / cosine;
      }
    }
    const double w = half(i) * scale;
    // The direction (dx, dy) turned a quarter to the left is (-dy, dx): along +x the left side
    // lies at +y.
    left[i] = P(local[i].x - dy * w, local[i].y + dx * w, local[i].z);
    right[i] = P(local[i].x + dy * w, local[i].y - dx * w, local[i].z);
  }
  for (PointRecord& p : left) p = TransformPoint(frame, p);
  for (PointRecord& p : right) p = TransformPoint(frame, p);
  if (n == 2) {
    PointRecord plane[5] = {left[0], left[1], right[1], right[0], left[0]};
    return AddImportedEntity(kEntPlane, plane, 5, std::string());
  }
  return AddGrid({left, right});
}

// Takes both points in the entity's frame. Without thickness or width the result is a true arc;
// otherwise the arc is broken into points and goes through FlushPolyline like a straight run.
bool DxfImportState::ArcFromBulge(const PointRecord& start, const PointRecord& end, double bulge, double startWidth,
                                  double endWidth) {
  const double chord = std::hypot(end.x - start.x, end.y - start.y);
  if (!(chord > 0.0)) return true;
  // The included angle keeps the sign of the bulge: 1 gives a half circle counter-clockwise, -1
  // the same clockwise.
  const double included = 4.0 * std::atan(bulge);
  // The centre on the chord's bisector, to the left for a positive bulge.
  const double mx = (start.x + end.x) / 2.0, my = (start.y + end.y) / 2.0;
  const double ux = (end.x - start.x) / chord, uy = (end.y - start.y) / chord;
  // A bulge of 0.4142 is a quarter circle: on a chord of 2 the offset is 1 / tan(45 degrees) = 1
  // and the radius 1.414. A negative bulge makes the offset negative, and beyond a half circle the
  // tangent changes sign, so the centre moves to the correct side without further cases.
  const double offset = (chord / 2.0) / std::tan(included / 2.0);
  const PointRecord centre = P(mx - uy * offset, my + ux * offset, start.z);
  const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
  const DxfMatrix frame = EntityFrame();
  if (thickness == 0.0 && startWidth == 0.0 && endWidth == 0.0) {
    // The arc's definition expects its ends in counter-clockwise order, so a negative bulge starts
    // from the end point.
    PointRecord p[7] = {centre, bulge > 0 ? start : end, bulge > 0 ? end : start};
    if (ReversedNormal(extrusion.x, extrusion.y, extrusion.z)) std::swap(p[1], p[2]);
    p[2].z = p[1].z = centre.z;
    for (int i = 0; i < 3; ++i) p[i] = TransformPoint(frame, p[i]);
    int count = 3;
    if (!DefineArcCenterBeginEnd(p, count)) {
      p[3] = TransformPoint(frame, P(centre.x + radius, centre.y + radius, centre.z));
      count = 4;
    }
    return AddImportedEntity(kEntCircleArc, p, count, std::string());
  }
  const double a0 = std::atan2(start.y - centre.y, start.x - centre.x);
  std::vector<double> xs, ys;
  // The angles are passed in rising order: for a negative bulge, included is below zero and a0 +
  // included is the smaller one.
  EllipseArcPoints(centre.x, centre.y, bulge > 0 ? a0 : a0 + included, bulge > 0 ? a0 + included : a0, radius, radius,
                   0.0, xs, ys);
  std::vector<PointRecord> pts;
  for (std::size_t i = 0; i < xs.size(); ++i) pts.push_back(P(xs[i], ys[i], start.z));
  // For a negative bulge the points were made from end to start. Turning them round puts the start
  // width back at the start.
  if (bulge < 0) std::reverse(pts.begin(), pts.end());
  // Half the width stays within 0.9 of the radius, so the inner edge does not pass the centre. A
  // radius of 10 allows a width of 18, which leaves an inner radius of 1.
  const double limit = 0.9 * 2.0 * radius;
  return FlushPolyline(pts, std::min(startWidth, limit), std::min(endWidth, limit));
}

// Collects the vertices that follow in the list, then converts them by the flags in group 70: 16
// is a polygon mesh, 64 a polyface mesh, anything else a plain polyline.
bool DxfImportState::ConvertDwgPolyline(platform::DxfEntityList& list, const DxfEntityHeader& h, const DxfEntityData& d,
                                        bool& lookahead, DxfEntityHeader& nextHeader, DxfEntityData& nextData) {
  const int flags = d.Integer(70);
  const double elevation = d.point[0].z;
  const double defaultStart = d.Real(40), defaultEnd = d.Real(41);
  // The vertices that follow, up to SEQEND (a different kind ends them too
  // and is converted next).
  std::vector<std::pair<DxfPoint, DxfEntityData>> vertices;
  DxfEntityHeader vh;
  DxfEntityData vd;
  while (list.Next(vh, vd)) {
    if (vh.kind == "VERTEX") {
      vertices.emplace_back(vd.point[0], vd);
      continue;
    }
    // A SEQEND is used up here. Any other kind has already left the list, so it is handed back
    // through nextHeader and nextData or it would be lost.
    if (vh.kind != "SEQEND") {
      nextHeader = std::move(vh);
      nextData = std::move(vd);
      lookahead = true;
    }
    break;
  }
  if (!list.Error().empty()) return true;  // the walk reports it

  if (flags & 16) {
    // Polygon mesh of M rows of N vertices.
    const int m = d.Integer(71), n = d.Integer(72);
    // A mesh that names more vertices than were read is skipped, since the index r * n + c would
    // run past the end. A mesh of 3 by 4 needs 12; surplus vertices are ignored.
    if (m < 2 || n < 2 || static_cast<long>(m) * n > static_cast<long>(vertices.size())) return true;
    // One place is kept for the point that closes a row.
    if (n + 1 > kMaxEntityPoints) return true;
    std::vector<std::vector<PointRecord>> rows;
    for (int r = 0; r < m; ++r) {
      std::vector<PointRecord> row;
      for (int c = 0; c < n; ++c) row.push_back(P(vertices[static_cast<std::size_t>(r * n + c)].first));
      // Bit 32 closes each row by repeating its first point; bit 1 below closes the mesh the other
      // way by repeating the first row, which by then is closed itself.
      if (flags & 32) row.push_back(row.front());
      rows.push_back(std::move(row));
    }
    if (flags & 1) rows.push_back(rows.front());
    return AddGrid(rows);
  }
  if (flags & 64) {
    // Polyface mesh: numbered vertices, then faces naming them.
    std::vector<PointRecord> numbered;
    for (const auto& [p, v] : vertices) {
      const int vflags = v.Integer(70);
      // Bits 64 and 128 together mark a position, 128 alone a face. Faces can only use positions
      // that came before them.
      if ((vflags & 64) && (vflags & 128)) numbered.push_back(P(p));
      else if ((vflags & 128) && !(vflags & 64)) {
        std::vector<PointRecord> face;
        for (int k = 0; k < 4; ++k) {
          // Groups 71 to 74 number the corners from 1, and 0 means unused. A negative number hides
          // the edge that starts there: 1, -2, 3 is a triangle whose second corner is flagged.
          const int index = v.Integer(71 + k);
          if (index == 0) continue;
          const int at = std::abs(index);
          if (at > static_cast<int>(numbered.size())) continue;  // a face naming a vertex it does not have
          PointRecord q = numbered[static_cast<std::size_t>(at - 1)];
          q.flag = index < 0 ? 1 : 0;
          face.push_back(q);
        }
        if (face.size() < 3) continue;
        // The closing point copies the first corner, so its flag is cleared.
        face.push_back(face.front());
        face.back().flag = 0;
        if (!AddImportedEntity(kEntPlane, face.data(), static_cast<int>(face.size()), std::string())) return false;
      }
    }
    return true;
  }

  // A plain polyline: runs of straight segments and arcs.
  const bool closed = (flags & 1) != 0;
  std::vector<PointRecord> run;
  double runStart = -1.0, runEnd = 0.0;
  // A vertex with both widths 0 takes the polyline's default widths. If one is above zero both are
  // kept, so 0 and 2 is a taper from a point.
  const auto widthsOf = [&](const DxfEntityData& v, double& s, double& e) {
    s = v.Real(40);
    e = v.Real(41);
    if (s == 0.0 && e == 0.0) {
      s = defaultStart;
      e = defaultEnd;
    }
  };
  std::vector<std::pair<PointRecord, DxfEntityData>> pts;
  // Vertices with bit 16 are control points of a spline frame and not part of the drawn line.
  for (const auto& [p, v] : vertices)
    if (!(v.Integer(70) & 16)) pts.emplace_back(P(p.x, p.y, elevation), v);
  if (pts.empty()) return true;
  // Repeating the first vertex lets the last one's bulge and widths shape the closing segment. The
  // repeated vertex's own bulge is not used, because the last point starts no segment.
  if (closed && pts.size() > 1) pts.push_back(pts.front());
  (void)h;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const PointRecord& p = pts[i].first;
    double s, e;
    widthsOf(pts[i].second, s, e);
    if (run.empty()) {
      runStart = s;
    }
    run.push_back(p);
    runEnd = e;
    const double bulge = pts[i].second.Real(42);
    const bool last = i + 1 == pts.size();
    if (!last && std::fabs(bulge) > kBulgeLimit) {
      // The straight run is written up to and including p, and the arc starts there. The run is
      // then emptied; the next round begins it at the arc's end, so the pieces join without a gap.
      if (!FlushPolyline(run, runStart, runEnd)) return false;
      if (!ArcFromBulge(p, pts[i + 1].first, bulge, s, e)) return false;
      run.clear();
      continue;
    }
    // A full run is written and the next one starts at its last point.
    if (run.size() == static_cast<std::size_t>(kMaxEntityPoints)) {
      if (!FlushPolyline(run, runStart, runEnd)) return false;
      run = {p};
    }
  }
  return FlushPolyline(run, runStart, runEnd);
}

// Removes the formatting codes, finds the start and width of the text box in the entity's frame,
// then adds the box in world coordinates with any stacked fraction beside it. p0 is the insertion
// point and p1 the alignment point. An attachment of 1 to 9 selects the MTEXT placing and replaces
// justify.
bool DxfImportState::ConvertDwgText(const DxfEntityHeader& h, std::string text, PointRecord p0, PointRecord p1,
                                    double height, double widthFactor, double rotation, int justify, int generation,
                                    int attachment) {
  (void)h;
  // Braces go; an escaped one stays without its backslash.
  for (char brace : {'{', '}'}) {
    std::size_t at = 0;
    while ((at = text.find(brace, at)) != std::string::npos) {
      if (at > 0 && text[at - 1] == '\\') {
        // Erasing the backslash moves the brace to at - 1, so the search goes on behind it and
        // does not remove it.
        text.erase(at - 1, 1);
      } else {
        text.erase(at, 1);
      }
    }
  }
  if (const std::size_t a = text.find("\\A"); a != std::string::npos) {
    const std::size_t semi = text.find(';', a);
    if (semi != std::string::npos) text.erase(0, semi + 1);
  }
  // The seven characters of the code become one byte, so the text's length counts the sign as a
  // single character.
  for (std::size_t at = 0; (at = text.find("\\U+2205", at)) != std::string::npos;) text.replace(at, 7, 1, '\xD8');
  for (std::size_t at = 0; (at = text.find("\\U+00B1", at)) != std::string::npos;) text.replace(at, 7, 1, '\xB1');
  std::string numerator, denominator;
  // For "5\S+0.1^-0.2;" the text keeps "5", the numerator is "+0.1" and the denominator "-0.2".
  // The fraction is cut off before the length is taken, so it does not widen the main text.
  if (const std::size_t s = text.find("\\S"); s != std::string::npos) {
    const std::size_t caret = text.find('^', s);
    if (caret != std::string::npos) {
      numerator = text.substr(s + 2, caret - s - 2);
      denominator = text.substr(caret + 1);
      if (!denominator.empty() && denominator.back() == ';') denominator.pop_back();
      text.erase(s);
    }
  }
  ReplacePercentCodes(text);
  // This also keeps the length above zero for the division that sizes the fraction.
  if (text.empty()) return true;  // nothing to add
  if (text.size() > 260) text.resize(260);

  const double len = static_cast<double>(text.size());
  if (attachment >= 1 && attachment <= 9) {
    // MTEXT: the insertion point moves by its attachment.
    // The shifts run along the text's own axes.
    const int column = (attachment - 1) % 3, row = (attachment - 1) / 3;
    const double dy = row == 0 ? -height : row == 1 ? -height / 2.0 : 0.0;
    // The width is taken as one height per character. Ten characters of height 2 centred on the
    // point get dx = 10; the centred case below doubles it to 20, and p0 is then set 10 before the
    // point.
    const double dx = column == 0 ? 0.0 : column == 1 ? height * len / 2.0 : height * len;
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    p1 = P(p0.x - dy * sr, p0.y + dy * cr, p0.z);
    p0 = P(p1.x - dx * cr, p1.y - dx * sr, p0.z);
    justify = column == 0 ? 0 : column == 1 ? 1 : 2;
  } else {
    // The alignment point on the text's baseline.
    p1.z = p0.z;
    const double c = std::cos(-rotation), s = std::sin(-rotation);
    // The signed distance of p1 along the baseline through p0. With rotation 0, p0 at (0, 0) and
    // p1 at (3, 4) it is 3, and p1 moves to (3, 0).
    const double rx = c * (p1.x - p0.x) - s * (p1.y - p0.y);
    p1.x = p0.x + std::cos(rotation) * rx;
    p1.y = p0.y + std::sin(rotation) * rx;
  }
  double width = 0.0;
  const double flat = std::hypot(p1.x - p0.x, p1.y - p0.y);
  switch (justify) {
    // Centred text has its alignment point in the middle, so the width is twice the distance from
    // the start; for right-aligned text the distance is the whole width.
    case 1: width = 2.0 * flat; break;
    case 2: width = flat; break;
    case 4: width = 2.0 * std::fabs((p1.x - p0.x) * std::cos(rotation) + (p1.y - p0.y) * std::sin(rotation)); break;
    case 3:
    case 5:
      // Here the two points are the ends of the text and fix both its width and its rotation; the
      // given angle is replaced.
      width = std::sqrt(flat * flat + (p1.z - p0.z) * (p1.z - p0.z));
      rotation = std::atan2(p1.y - p0.y, p1.x - p0.x);
      break;
    default: {
      double x[4], y[4];
      int count = 0;
      imp.MeasureTextBox(x, y, height, text, count);
      width = x[1] * widthFactor;
      break;
    }
  }
  if (!(width > kNoWidth)) {
    // Many writers put the insertion point on the alignment point: the
    // text is measured and placed by its alignment point.
    double x[4], y[4];
    int count = 0;
    imp.MeasureTextBox(x, y, height, text, count);
    width = x[1] * widthFactor;
    // With both points in one place there is nothing to stretch between, so the text is laid from
    // p0 as left-aligned.
    if (justify == 3 || justify == 5) justify = 0;
  }
  if (justify == 1 || justify == 2 || justify == 4) {
    // The box starts where the text does, not at its alignment point.
    const double back = justify == 2 ? width : width / 2.0;
    p0 = P(p1.x - back * std::cos(rotation), p1.y - back * std::sin(rotation), p0.z);
  }
  DxfMatrix m = MultiplyMatrix(MultiplyMatrix(EntityFrame(), TranslationMatrix(p0.x, p0.y, p0.z)), RotationZMatrix(rotation));
  // The mirroring is multiplied in last and so acts first, on the box at its own origin: bit 2
  // turns the text backwards, bit 4 upside down. Rotation, the move to p0 and the entity's frame
  // follow.
  m = MultiplyMatrix(m, ScaleMatrix(generation & 2 ? -1.0 : 1.0, generation & 4 ? -1.0 : 1.0, 1.0));
  // The order is start, end, above start, above end. The fraction below relies on it for the
  // text's direction and height.
  PointRecord box[4] = {TransformPoint(m, P(0, 0, 0)), TransformPoint(m, P(width, 0, 0)),
                        TransformPoint(m, P(0, height, 0)), TransformPoint(m, P(width, height, 0))};
  std::string stored = text;
  if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(stored);
  if (!AddImportedEntity(kEntText3D, box, 4, stored)) return false;
  if (numerator.empty() && denominator.empty()) return true;
  // The stacked fraction right of the text at 0.8 of its size.
  const double n = len;
  // The mean advance of one character at 0.8 size; dividing by the length needs the text without
  // its font suffix.
  const PointRecord step = P((box[1].x - box[0].x) / n * 0.8, (box[1].y - box[0].y) / n * 0.8,
                             (box[1].z - box[0].z) / n * 0.8);
  const PointRecord up = P((box[2].x - box[0].x) * 0.8, (box[2].y - box[0].y) * 0.8, (box[2].z - box[0].z) * 0.8);
  const PointRecord mid = P((box[1].x + box[3].x) / 2, (box[1].y + box[3].y) / 2, (box[1].z + box[3].z) / 2);
  // Lays one part from the middle of the text's right edge. For a height of 10, up is 8: the
  // numerator spans 0.8 to 8.8 above the middle and the denominator 8.8 to 0.8 below it, which
  // leaves a gap of 1.6. An empty part counts as done.
  const auto part = [&](const std::string& s, double lift) {
    if (s.empty()) return true;
    const PointRecord o = P(mid.x + lift * up.x, mid.y + lift * up.y, mid.z + lift * up.z);
    const double k = static_cast<double>(s.size());
    const PointRecord e = P(o.x + k * step.x, o.y + k * step.y, o.z + k * step.z);
    PointRecord corners[4] = {o, e, P(o.x + up.x, o.y + up.y, o.z + up.z), P(e.x + up.x, e.y + up.y, e.z + up.z)};
    return AddImportedEntity(kEntText3D, corners, 4, s);
  };
  return part(numerator, 0.1) && part(denominator, -1.1);
}

bool DxfImportState::ConvertDwgMText(const DxfEntityHeader& h, const DxfEntityData& d) {
  // The paragraphs as plain lines; a stacked fraction stays for the text
  // conversion, which lays it beside its line.
  std::vector<std::string> lines = MTextLines(d.text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (static_cast<int>(lines[i].size()) <= kMaxTextLine) continue;
    // The rest becomes the next line and is checked in the next round: 500 characters give lines
    // of 241, 241 and 18. The pieces take up rows, so the lines after them move down.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i) + 1, lines[i].substr(kMaxTextLine));
    lines[i].resize(kMaxTextLine);
  }
  const double height = d.Real(40);
  const PointRecord p0 = P(d.point[0]);
  const int attachment = d.Integer(71);
  // The direction of the text: its x axis when given, else its rotation.
  const DxfPoint dir = d.point[1];
  const double angle =
      (dir.x == 0.0 && dir.y == 0.0) ? d.angle[0] * kPi / 180.0 : std::atan2(dir.y, dir.x);
  // Later lines step down by 1.4 heights along the text's own up direction;
  // an empty paragraph keeps its place.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    // The index counts empty lines too. At height 10 the third line lies 28 below the first.
    const double down = static_cast<double>(i) * height * 1.4;
    const PointRecord at = P(p0.x + down * std::sin(angle), p0.y - down * std::cos(angle), p0.z);
    // Both points are the same; the attachment works out the alignment from one point. A value
    // outside 1 to 9 leaves the text left-aligned at the point.
    if (!ConvertDwgText(h, lines[i], at, at, height, 1.0, angle, 0, 0, attachment)) return false;
  }
  return true;
}

bool DxfImportState::ConvertDwgAttribute(const DxfEntityHeader& h, const DxfEntityData& d) {
  // An attribute's text at its insertion point, laid by the attribute tool
  // (an Attribute entity); its height stays the current text height.
  if (d.text.empty()) return true;
  const double height = d.Real(40);
  CHALVApp* app = HalvApp();
  // A height of 0 or less leaves the current text height as it was.
  if (app && height > 0.0) app->m_dTextSize = height;
  if (height > 0.0) doc.m_dTextSize = height;
  if (defining || !app) {
    // Inside a block definition it waits for its inserts as a text.
    return ConvertDwgText(h, d.text, P(d.point[0]), P(d.point[0]), height, 1.0, d.angle[0] * kPi / 180.0, 0,
                          d.Integer(71), 0);
  }
  if (!CountWork()) return false;
  PointRecord at = P(d.point[0]);
  // The attribute is placed by the command and not through AddImportedEntity, so the unit scale,
  // the sign of z and the range check are applied here.
  at.x *= unitScale;
  at.y *= unitScale;
  at.z *= zSign * unitScale;
  if (!InCoordinateRange(at)) {
    error = OutOfRangeEntityText(work, kEntAttribute);
    return false;
  }
  // The text's layout writes its outline into the points: a work buffer.
  PointWorkBuffer points;
  if (!points.IsValid()) return false;
  points.data()[0] = at;
  std::string text = d.text;
  ReplacePercentCodes(text);
  // The attribute tool lays its text at the default text size.
  const double defaultSize = app->m_dDefTextSize;
  // The size is lent to the command for this one call. It is put back before the result is tested,
  // so a failure does not leave the user's default changed.
  if (height > 0.0) app->m_dDefTextSize = height * unitScale;
  const std::int32_t before = doc.GetEntityCount();
  const int made = CHALVCmdSave(&doc).Text(points.data(), 1, text, kCmdPlaceAttribute);
  app->m_dDefTextSize = defaultSize;
  if (!made) return false;
  // The command may add more than one entity or none; each new one takes the current colour and
  // layer and is counted as imported.
  for (std::int32_t k = before; k < doc.GetEntityCount(); ++k) {
    doc.SetEntityColor(k, currentColor);
    doc.SetEntityLayer(k, currentLayer);
    ++imp.entitiesAdded;
  }
  return true;
}
