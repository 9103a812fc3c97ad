// The DWG and DXF export: the header, line types, layers and viewport of a
// new drawing, and the drawing's entities as LINE, CIRCLE, ARC, 3DFACE,
// TEXT and ATTDEF.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "app/halvapp.h"
#include "core/inifile.h"
#include "core/plane.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/entitydrop.h"
#include "exchange/exchangefiles.h"
#include "exchange/export.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/stringtable.h"

namespace {

// Builds a toolkit drawing from the document's entities and saves it as DWG or DXF. ExportDwgDxf
// settles the file name and the progress window, then calls ExportDwgDxfFile, which fills the
// header, line types, layers and viewport and hands the entities one by one to WriteDwgEntity. The
// writers share m_target, m_unitScale and m_zSign, so SetTarget has to run before them; they
// convert points with Out, take layer and colour from HeaderOf and pass records to Add. Compound
// entities are first exploded into pieces at the end of the drawing, which are deleted again when
// the export ends.
bool AnyEntitySelected(const CHALVDoc& doc) {
  const std::int32_t count = doc.GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i)
    if (doc.GetEntityFlags(i) & kMarkSelected) return true;
  return false;
}

using platform::DxfEntityData;
using platform::DxfEntityHeader;
using platform::DxfPoint;
using platform::DxfTable;
using platform::DxfTableRecord;

constexpr unsigned kMsgNoNewFile = 64389;
constexpr unsigned kDxfExtensionString = 516;
constexpr unsigned kDwgExtensionString = 526;
constexpr unsigned kEncodeCodesString = 28;
constexpr unsigned kDwgFilterString = 64327;
constexpr unsigned kDxfFilterString = 64382;
constexpr unsigned kDwgSaveTitle = 64330;
constexpr unsigned kDxfSaveTitle = 64384;
constexpr unsigned kDwgCaption = 64331;
constexpr unsigned kDxfCaption = 64387;
constexpr unsigned kExportingString = 64072;
constexpr unsigned kDrawingAsString = 64073;
constexpr double kSamePoint = 1e-8;
constexpr double kPi = 3.14159265358979323846;

DxfPoint D(const PointRecord& p) { return DxfPoint{p.x, p.y, p.z}; }
PointRecord P(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

PointRecord Cross(const PointRecord& a, const PointRecord& b) {
  return P(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
PointRecord Minus(const PointRecord& a, const PointRecord& b) { return P(a.x - b.x, a.y - b.y, a.z - b.z); }
// A zero vector, as from three points on a line, gives (0, 0, 1) and so the plan's normal.
PointRecord Unit(const PointRecord& v) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 0.0 ? P(v.x / l, v.y / l, v.z / l) : P(0, 0, 1);
}
// A normal nearly along z becomes exactly (0, 0, 1) or (0, 0, -1).
PointRecord Snapped(PointRecord n) {
  // 0.9999 is the cosine of about 0.8 degrees. The exact values matter: WriteDwgCircleArc compares
  // the normal with == to find arcs of the plan.
  if (std::fabs(n.z) > 0.9999) return P(0, 0, n.z > 0 ? 1.0 : -1.0);
  return n;
}
// World to a frame's own coordinates (the transpose of its rotation).
PointRecord IntoFrame(const DxfMatrix& m, const PointRecord& p) {
  // The frame's x axis stands in m[0], m[4] and m[8], so each result coordinate is the dot product
  // of the point with one axis. There is no translation.
  return P(m[0] * p.x + m[4] * p.y + m[8] * p.z, m[1] * p.x + m[5] * p.y + m[9] * p.z,
           m[2] * p.x + m[6] * p.y + m[10] * p.z);
}

bool Same(const PointRecord& a, const PointRecord& b, double tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// Types the export reduces to pieces before it writes.
constexpr char kExplodedTypes[] = {static_cast<char>(kEntSymbol),   74, 75, 76, 77, 78, 79, 80, 81,
                                   static_cast<char>(kEntTextArc),  static_cast<char>(kEntArrow),
                                   static_cast<char>(kEntGridHeader), static_cast<char>(kEntHatch),
                                   static_cast<char>(kEntPointMark), static_cast<char>(kEntEllipse),
                                   static_cast<char>(kEntEllipseArc5), static_cast<char>(kEntEllipseArc),
                                   static_cast<char>(kEntCurve),    static_cast<char>(kEntBezier),
                                   static_cast<char>(kEntBezierCurve), 0};

bool IsExplodedType(unsigned type) {
  // The length leaves out the closing 0. memchr compares as unsigned char, so type codes above 127
  // match although they are stored as char.
  return type != 0 && std::memchr(kExplodedTypes, static_cast<int>(type), sizeof kExplodedTypes - 1) != nullptr;
}

}  // namespace

// A null drawing detaches the writers: Add then returns false without a warning. The layer names
// are dropped so that a new target does not get names read for an earlier one.
void CHVExport::SetTarget(platform::DxfDrawing* drawing, double unitScale, double zSign) {
  m_target = drawing;
  m_layerNames.clear();
  m_unitScale = unitScale;
  m_zSign = zSign;
}

// With a unit scale of 25.4 and a z sign of -1, (50.8, 25.4, 25.4) becomes (2, 1, -1). The scale
// is a divisor and must not be 0; ExportDwgDxfFile passes 1 for a drawing unit that is not
// positive.
PointRecord CHVExport::Out(const PointRecord& p) const {
  return P(p.x / m_unitScale, p.y / m_unitScale, m_zSign * p.z / m_unitScale);
}

DxfEntityHeader CHVExport::HeaderOf(const EntityRecord& entity, const char* kind, bool lineType) const {
  DxfEntityHeader h;
  h.kind = kind;
  // Every entity of a layer carries the same name: made once a layer.
  if (m_layerNames.empty()) m_layerNames.resize(kLayerCount);
  std::string& layerName = m_layerNames[entity.layer % kLayerCount];
  if (layerName.empty()) layerName = DwgLayerName(entity.layer);
  h.layer = layerName;
  if (m_lastAci < 0 || entity.color != m_lastColor) {
    m_lastColor = entity.color;
    m_lastAci = ColorToAci(entity.color);
  }
  h.color = m_lastAci;
  h.lineType = lineType ? std::string(LineTypeName(entity.lineType)) : "BYLAYER";
  // A template that could not be read leaves line types missing from the target; a name from there
  // would refer to nothing, so the layer's own is used.
  if (lineType && m_target && !m_target->FindByName(DxfTable::kLineType, h.lineType)) h.lineType = "BYLAYER";
  // The dash scale follows the unit: 50.8 in a drawing of unit 25.4 gives 2. Zero or less counts
  // as unset and gives 1.
  h.lineTypeScale = lineType && entity.lineScale > 0.0f ? entity.lineScale / m_unitScale : 1.0;
  return h;
}

bool CHVExport::Add(DxfEntityHeader& header, const DxfEntityData& data) {
  if (!m_target) return false;
  if (!m_target->FindByName(DxfTable::kLayer, header.layer)) {
    // A layer the table loop did not reach (its usage bit was stale).
    DxfTableRecord layer;
    layer.name = header.layer;
    layer.color = 250;
    m_target->AddRecord(DxfTable::kLayer, layer);
  }
  if (!m_target->AddEntity(header, data)) {
    m_warnings.push_back("the " + header.kind + " on " + header.layer + " could not be added");
    return false;
  }
  return true;
}

bool CHVExport::WriteDwgLines(const EntityRecord& entity, const PointRecord* points, int count) {
  if (count < 2) return true;
  DxfEntityHeader h = HeaderOf(entity, "LINE", true);
  for (int i = 0; i + 1 < count; ++i) {
    DxfEntityData d;
    d.point[0] = D(Out(points[i]));
    d.point[1] = D(Out(points[i + 1]));
    Add(h, d);
  }
  return true;
}

// The points are the centre, the start, the end and one more point of the plane, in that order.
// The normal comes from the cross product of two arms; centre and ends are then turned into the
// normal's own frame, where radius and angles are read off in two dimensions. An index below 0
// skips the lookup of extents.
bool CHVExport::WriteDwgCircleArc(const EntityRecord& entity, const PointRecord* points, std::int32_t index) {
  const PointRecord c = Out(points[0]), s = Out(points[1]), e = Out(points[2]), plane = Out(points[3]);
  const bool full = Same(s, e, 0.001);
  // A full circle starts and ends at the same point, so its two arms span no plane and the fourth
  // point has to stand in.
  PointRecord second = full ? plane : s;
  // A half circle: the chord passes through the centre, so the plane comes
  // from the middle of its extents instead.
  const PointRecord middle = P((s.x + e.x) / 2, (s.y + e.y) / 2, (s.z + e.z) / 2);
  // With centre (0, 0), start (1, 0) and end (-1, 0) the middle of the chord is the centre itself
  // and the cross product of the arms is 0. For the upper half the extents run from (-1, 0) to (1,
  // 1), whose middle (0, 0.5) lies off the chord.
  if (Same(c, middle, 0.0001) && document && index >= 0) {
    PointRecord lo{}, hi{};
    if (document->GetEntityExtents(index, lo, hi)) {
      const PointRecord mid = Out(P((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2));
      second = mid;
    }
  }
  PointRecord n = Unit(Cross(Minus(e, c), Minus(second, c)));
  if (full) n = Unit(Cross(Minus(e, c), Minus(plane, c)));
  n = Snapped(n);
  // Fall back to the plan normal when the points span no plane.
  if (!std::isfinite(n.x)) n = P(0, 0, 1);
  if (m_arcsAboutPlus && n.x == 0.0 && n.y == 0.0 && n.z == -1.0) n = P(0, 0, 1);
  DxfMatrix frame;
  const double direction[3] = {n.x, n.y, n.z};
  ExtrusionMatrix(direction, frame);
  const PointRecord lc = IntoFrame(frame, c), ls = IntoFrame(frame, s), le = IntoFrame(frame, e);
  DxfEntityHeader h = HeaderOf(entity, full ? "CIRCLE" : "ARC", true);
  h.extrusion = D(n);
  DxfEntityData d;
  d.point[0] = D(lc);
  // The arrays are indexed by DXF group code less the first code of their range: group 40, the
  // radius, sits in real[2], and group 72 in integer[2].
  d.real[40 - 38] = std::hypot(ls.x - lc.x, ls.y - lc.y);
  if (!full) {
    double a0 = std::atan2(ls.y - lc.y, ls.x - lc.x) * 180.0 / kPi;
    double a1 = std::atan2(le.y - lc.y, le.x - lc.x) * 180.0 / kPi;
    // DXF arcs run counter-clockwise about their extrusion. Centre at the origin, start (1, 0) and
    // end (0, 1) give the normal (0, 0, -1), whose frame mirrors x: the start lies at 180 degrees
    // and the end at 90. Swapped, the arc runs from 90 to 180, the same quarter. With
    // m_arcsAboutPlus the frame is not mirrored, and 0 to 90 stands unswapped.
    if (n.z < 0.0) std::swap(a0, a1);
    d.angle[0] = a0;
    d.angle[1] = a1;
  }
  return Add(h, d);
}

bool CHVExport::WriteDwgPlane(const EntityRecord& entity, const PointRecord* points, int count) {
  // Coinciding neighbours merge; a closed ring loses its closing copy.
  std::vector<PointRecord> ring;
  for (int i = 0; i < count; ++i)
    if (ring.empty() || !Same(ring.back(), points[i], kSamePoint)) ring.push_back(points[i]);
  if (ring.size() > 1 && Same(ring.front(), ring.back(), kSamePoint)) ring.pop_back();
  if (ring.size() < 3) return true;
  DxfEntityHeader h = HeaderOf(entity, "3DFACE", false);
  h.lineTypeScale = 1.0;
  const auto face = [&](const PointRecord& a, const PointRecord& b, const PointRecord& c) {
    DxfEntityData d;
    d.point[0] = D(Out(a));
    d.point[1] = D(Out(b));
    d.point[2] = D(Out(c));
    d.point[3] = d.point[0];
    Add(h, d);
  };
  // IsConvexPolygon may append a closing point and turns the points in place, so it gets a copy
  // with spare room; the faces take their corners from the untouched ring.
  std::vector<PointRecord> work(ring.size() + 2);
  std::copy(ring.begin(), ring.end(), work.begin());
  int n = static_cast<int>(ring.size());
  if (IsConvexPolygon(work.data(), n)) {
    for (std::size_t i = 1; i + 1 < ring.size(); ++i) face(ring[0], ring[i], ring[i + 1]);
    return true;
  }
  // Ears are cut in the plane of the outline.
  PlaneRotation rotation{};
  PolygonPlaneRotation(ring.data(), static_cast<int>(ring.size()), &rotation, 1);
  // Used for areas alone. The indices in order address flat and ring alike, so the faces keep the
  // original points in space.
  std::vector<PointRecord> flat = ring;
  RotatePointsToPlane(flat.data(), static_cast<int>(flat.size()), rotation, 1, 0.0);
  std::vector<int> order(ring.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  const auto area = [&](const std::vector<int>& idx) {
    double a = 0.0;
    for (std::size_t i = 0; i < idx.size(); ++i) {
      const PointRecord& p = flat[static_cast<std::size_t>(idx[i])];
      const PointRecord& q = flat[static_cast<std::size_t>(idx[(i + 1) % idx.size()])];
      a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2.0;
  };
  std::size_t tries = 0;
  while (order.size() >= 3) {
    if (order.size() == 3) {
      face(ring[static_cast<std::size_t>(order[0])], ring[static_cast<std::size_t>(order[1])],
           ring[static_cast<std::size_t>(order[2])]);
      break;
    }
    std::vector<int> rest = order;
    rest.erase(rest.begin() + 1);
    const double triangle = area({order[0], order[1], order[2]});
    // Corner order[1] is cut when triangle and rest add up to the whole. In the outline (0, 0),
    // (4, 0), (1, 1), (0, 4) of area 4, cutting (4, 0) gives 2 + 2 and passes; cutting the inward
    // corner (1, 1) gives a triangle of 4 and a rest of 8, and fails.
    if (std::fabs(area(order) - triangle - area(rest)) <= 0.001) {
      face(ring[static_cast<std::size_t>(order[0])], ring[static_cast<std::size_t>(order[1])],
           ring[static_cast<std::size_t>(order[2])]);
      order = std::move(rest);
      tries = 0;
      continue;
    }
    // Brings the next corner to position 1. tries goes back to 0 after a cut, so the loop gives up
    // after a whole round without one: with five corners, at the sixth miss.
    std::rotate(order.begin(), order.begin() + 1, order.end());
    if (++tries > order.size()) {
      // No ear left: the rest as its outline.
      std::vector<PointRecord> outline;
      for (int i : order) outline.push_back(ring[static_cast<std::size_t>(i)]);
      outline.push_back(outline.front());
      return WriteDwgLines(entity, outline.data(), static_cast<int>(outline.size()));
    }
  }
  return true;
}

bool CHVExport::WriteDwgText(const EntityRecord& entity, const PointRecord* points, std::string text) {
  // The text without its font part.
  if (const std::size_t cut = text.find('\x14'); cut != std::string::npos) text.resize(cut);
  // This string of the table acts as a switch: "1" or an empty text encodes the control codes,
  // another value leaves the text as it is.
  const std::string encode = platform::ResString(kEncodeCodesString, "1");
  if (encode == "1" || encode.empty()) EncodeControlCodes(text);
  DxfEntityData d;
  d.text = text;
  if (entity.entityType == kEntAttribute) {
    const double height = entity.lineScale;
    PointRecord second = points[0];
    second.x += MeasureTextWidth(height, text);
    DxfEntityHeader h = HeaderOf(entity, "ATTDEF", false);
    d.point[0] = D(Out(points[0]));
    d.point[1] = D(Out(second));
    d.real[40 - 38] = height / m_unitScale;
    // Group 72 with value 5 is the DXF "fit" alignment: the text is stretched between two points,
    // so both have to be set.
    d.integer[72 - 70] = 5;
    std::string tag = text;
    for (char& c : tag)
      if (c == ' ' || c == '%') c = '_';
    d.name = tag.empty() ? "TAG" : tag;
    return Add(h, d);
  }
  PointRecord c1 = points[0], c2 = points[1], c3 = points[2];
  if (entity.entityType == kEntText2D) {
    // The box gives the text's width and height, and the corners are rebuilt from them at the
    // angle, which lineScale holds in degrees. Width 10, height 2 and 90 degrees about (0, 0) give
    // c2 = (0, 10) and c3 = (-2, 0).
    const double a = entity.lineScale * kPi / 180.0;
    const double w = std::sqrt((c2.x - c1.x) * (c2.x - c1.x) + (c2.y - c1.y) * (c2.y - c1.y) + (c2.z - c1.z) * (c2.z - c1.z));
    const double ht = std::sqrt((c3.x - c1.x) * (c3.x - c1.x) + (c3.y - c1.y) * (c3.y - c1.y) + (c3.z - c1.z) * (c3.z - c1.z));
    c2 = P(c1.x + w * std::cos(a), c1.y + w * std::sin(a), c1.z);
    c3 = P(c1.x - ht * std::sin(a), c1.y + ht * std::cos(a), c1.z);
  }
  c1 = Out(c1);
  c2 = Out(c2);
  c3 = Out(c3);
  PointRecord n = Snapped(Unit(Cross(Minus(c2, c1), Minus(c3, c1))));
  DxfMatrix frame;
  const double direction[3] = {n.x, n.y, n.z};
  ExtrusionMatrix(direction, frame);
  const PointRecord l1 = IntoFrame(frame, c1), l2 = IntoFrame(frame, c2), l3 = IntoFrame(frame, c3);
  DxfEntityHeader h = HeaderOf(entity, "TEXT", false);
  h.extrusion = D(n);
  d.point[0] = D(l1);
  d.point[1] = D(l2);
  d.real[40 - 38] = std::hypot(l3.x - l1.x, l3.y - l1.y);
  d.angle[0] = std::atan2(l2.y - l1.y, l2.x - l1.x) * 180.0 / kPi;
  d.integer[72 - 70] = 5;
  // The negated comparison also turns away a height that is not a number. A text with nothing to
  // show counts as done, not as an error.
  if (text.empty() || !(d.real[40 - 38] > 0.0)) return true;
  return Add(h, d);
}

bool CHVExport::WriteDwgEntity(std::int32_t index) {
  EntityRecord entity;
  // One buffer for the whole export: an entity's points and room for the
  // closing copies the writers add.
  std::vector<PointRecord>& points = m_points;
  if (points.size() < static_cast<std::size_t>(CHALVDoc::kCommandMaxPoints + 2))
    points.resize(CHALVDoc::kCommandMaxPoints + 2);
  document->GetEntityRecord(index, entity);
  const unsigned type = entity.entityType;
  // The pieces of the exploded types were added to the drawing beforehand and come by under
  // indices of their own; writing the source as well would double them.
  if (type == kEntGridRow || IsExplodedType(type)) return true;
  std::int32_t count = 0;
  document->GetEntityPoints(index, points.data(), count, CHALVDoc::kCommandMaxPoints);
  switch (type) {
    case kEntVector: return WriteDwgLines(entity, points.data(), count);
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute: {
      // A text has its box's corners, an attribute its one point.
      if (count < (type == kEntAttribute ? 1 : 3)) return true;
      std::string s;
      document->GetEntityTextCString(index, s);
      return WriteDwgText(entity, points.data(), s);
    }
    case kEntCircleArc:
      if (count < 3) return true;
      // WriteDwgCircleArc reads four points, and the shared buffer may still hold the fourth point
      // of an earlier entity.
      if (count < 4) points[3] = points[2];
      return WriteDwgCircleArc(entity, points.data(), index);
    case kEntPlane: return WriteDwgPlane(entity, points.data(), count);
    default: return true;
  }
}

// The order matters: line types go in before HeaderOf looks them up, pieces are made before the
// layers are listed, and the save comes last, so that a cancel in the loop leaves the path alone.
// A refused record or an unreadable template adds a warning and the export goes on; a toolkit that
// does not start, a drawing that is not created or a failed save returns 0 with the reason in
// m_lastError.
int CHVExport::ExportDwgDxfFile(const std::string& path, bool dwg, const std::string& dataFile,
                                const std::string& templateFile) {
  m_lastError.clear();
  m_warnings.clear();
  if (!document) return 0;
  const CHALVApp* app = HalvApp();
  // The setting outlives the selection: in a drawing without one the whole
  // drawing is written, never an empty file.
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly && AnyEntitySelected(*document);
  m_arcsAboutPlus = dwg;
  // Declared before the drawing handle, so the toolkit outlives it: locals are destroyed in
  // reverse order.
  DxfToolkitSession session;
  if (!session.Start(dataFile, m_lastError)) return 0;
  platform::DxfToolkit& toolkit = session.toolkit;
  platform::DxfHandle drawing = toolkit.NewDrawing();
  if (!drawing) {
    m_lastError = platform::ResString(kMsgNoNewFile, "Couldn't open a new file");
    return 0;
  }
  SetTarget(drawing.get(), document->m_dDrawingUnit > 0.0 ? document->m_dDrawingUnit : 1.0,
            app && app->m_nCoordSystem == -1 ? -1.0 : 1.0);

  // Header from the drawing's extents.
  PointRecord bounds[2] = {};
  {
    const CHALVDoc::StoredGeometryScope stored(*document);
    document->GetDrawingBounds(bounds, 0, 1, 1);
  }
  platform::DxfHeader& header = drawing->Header();
  header.extMin = D(Out(bounds[0]));
  header.extMax = D(Out(bounds[1]));
  header.tileMode = 1;
  header.plineGen = 0;
  header.viewCtr = DxfPoint{(header.extMin.x + header.extMax.x) / 2.0, (header.extMin.y + header.extMax.y) / 2.0, 0.0};
  header.viewSize = 9.0;

  // Line types from the template drawing.
  toolkit.SelectDefaultReaders();
  if (platform::DxfHandle source = toolkit.OpenDrawing(templateFile)) {
    for (std::string_view name : TemplateLineTypeNames()) {
      if (const DxfTableRecord* r = source->FindByName(DxfTable::kLineType, name)) {
        DxfTableRecord copy = *r;
        copy.handle = 0;
        if (!drawing->AddRecord(DxfTable::kLineType, copy)) m_warnings.push_back("the line type " + copy.name + " could not be added");
      }
    }
  } else {
    m_warnings.push_back(toolkit.LastErrorText());
  }
  std::string layerLineType = "CONTINUOUS";
  {
    drawing->Rewind(DxfTable::kLineType);
    DxfTableRecord first;
    if (drawing->NextRecord(DxfTable::kLineType, first)) layerLineType = first.name;
  }

  // Pieces of compound entities join the drawing while it is written.
  const std::int32_t before = document->GetEntityCount();
  const bool modified = document->IsModified();
  ExplodeDocumentEntities(*document, kExplodedTypes, selectedOnly ? kExplodeSelectedOnly : 0, 0, nullptr);
  struct DropPieces {
    CHALVDoc& doc;
    std::int32_t first;
    bool modified;
    // Runs on a cancel, a failed save and a success alike. The modified flag comes last, so
    // whatever the two calls before it do to it, the drawing ends with its old mark.
    ~DropPieces() {
      DeleteEntitiesFrom(doc, first);
      doc.UpdateLayerUsage();
      doc.SetModifiedFlag(modified);
    }
  } drop{*document, before, modified};
  document->UpdateLayerUsage();

  // One layer per layer in use.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    if (!(document->GetLayerStatus(layer) & kLayerHasEntities)) continue;
    DxfTableRecord record = toolkit.DefaultLayer();
    record.handle = 0;
    record.name = DwgLayerName(layer);
    record.color = ColorToAci(0x02000000);
    record.lineType = layerLineType;
    if (!drawing->AddRecord(DxfTable::kLayer, record)) m_warnings.push_back("the layer " + record.name + " could not be added");
  }
  DxfTableRecord viewport = toolkit.DefaultViewport();
  viewport.handle = 0;
  viewport.name = "HALVVPORT";
  viewport.lowerLeft = DxfPoint{header.extMin.x, header.extMin.y, 0.0};
  viewport.upperRight = DxfPoint{header.extMax.x, header.extMax.y, 0.0};
  viewport.viewDirection = DxfPoint{0.0, 0.0, 1.0};
  viewport.frontClip = viewport.backClip = 1.0;
  drawing->AddRecord(DxfTable::kViewport, viewport);

  const std::int32_t count = document->GetEntityCount();
  drawing->ReserveEntities(static_cast<std::size_t>(count));  // at least one each, mostly
  constexpr std::int32_t kPollEvery = 512;
  for (std::int32_t i = 0; i < count; ++i) {
    if (progressDialog && i % kPollEvery == 0) {
      progressDialog->UpdateProgress(i, count, 0, 100);
      progressDialog->PumpMessages();
      if (progressDialog->cancelFlag) {
        // Detaches the writers because the drawing handle is destroyed on return. No text is put
        // in m_lastError, so ExportDwgDxf shows no message for a cancel.
        SetTarget(nullptr, 1.0, -1.0);
        return 0;  // cancelled: the old file stays
      }
    }
    // Pieces of selected sources are written with them.
    if (selectedOnly && i < before && !(document->GetEntityFlags(i) & kMarkSelected)) continue;
    WriteDwgEntity(i);
  }
  SetTarget(nullptr, 1.0, -1.0);
  if (!toolkit.SaveDrawing(drawing, path, dwg ? platform::DxfToolkit::SaveAs::kDwg : platform::DxfToolkit::SaveAs::kDxf)) {
    m_lastError = toolkit.LastErrorText();
    return 0;
  }
  return 1;
}

int CHVExport::ExportDwgDxf(std::uint16_t commandId) {
  if (!document) return 0;
  CHALVApp* app = HalvApp();
  const bool dwg = commandId == kCmdExportDwg;
  std::string name;
  document->GetCommandText(name);
  if (!name.empty()) {
    AppendDefaultExtension(name, dwg ? platform::ResString(kDwgExtensionString, ".DWG")
                                     : platform::ResString(kDxfExtensionString, ".DXF"));
  } else {
    platform::FileDialogRequest request;
    request.save = true;
    // The DXF export asks with its own filter, title and extension, so a
    // DXF file never lands under a ".DWG" name.
    request.title = dwg ? platform::ResString(kDwgSaveTitle, "Save DWG File")
                        : platform::ResString(kDxfSaveTitle, "Save DXF File");
    request.filters = platform::ParseFilterText(
        dwg ? platform::ResString(kDwgFilterString, "AutoCAD DWG (*.dwg)|*.dwg|All Files (*.*)|*.*||")
            : platform::ResString(kDxfFilterString, "AutoCAD DXF (*.dxf)|*.dxf|All Files (*.*)|*.*||"));
    request.flags = platform::kOfnHideReadOnly;
    request.defaultExtension = dwg ? "DWG" : "DXF";
    std::string title = document->GetTitle();
    if (const std::size_t cut = title.find_first_of(".:"); cut != std::string::npos) title.resize(cut);
    request.initialName = title + (dwg ? ".DWG" : ".DXF");
    if (app) request.startFolder = app->m_exchange.dwgFolder;
    platform::FileDialogResult result;
    {
      ModalScope modal(AppMainFrame());
      CMainFrame* frame = AppMainFrame();
      result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr,
                                       app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
    }
    if (!result.confirmed || result.paths.empty()) return 0;
    name = result.paths.front();
    if (app) CHALVApp::GetPathDirectory(name, app->m_exchange.dwgFolder);
  }
  filePath = name;
  // Set once a name is known, so it stays even if the export then fails; a cancelled dialog
  // returned earlier and left it alone.
  document->SetCommandText(name);
  std::unique_ptr<CProgressDialog> progress;
  if (app && platform::HaveWindowSystem()) {
    CMainFrame* frame = AppMainFrame();
    progress = std::make_unique<CProgressDialog>(app->m_messageLoop, frame ? frame->Window() : nullptr);
    progress->Create();
    progress->SetCaption(dwg ? platform::ResString(kDwgCaption, "Halvorine DWG Export")
                             : platform::ResString(kDxfCaption, "Halvorine DXF Export"));
    progress->SetDlgItemText(3942, platform::ResString(kExportingString, "Exporting..."));
    progress->SetDlgItemText(3943, platform::ResString(kDrawingAsString, "current drawing as"));
    progress->SetDlgItemText(3944, name);
    progressDialog = progress.get();
  }
  const int result = ExportDwgDxfFile(name, dwg, ExchangeDataFile(), ExchangeTemplateFile());
  // The pointer goes before the window it points at, and the window before the message box.
  progressDialog = nullptr;
  progress.reset();
  if (!result && app && !m_lastError.empty()) {
    ModalScope modal(AppMainFrame());
    app->ShowMessageBox(m_lastError);
  }
  document->m_engine.quietFailure = true;
  return result;
}
