// The VRML 1.0 export: lines and curves as indexed line sets, planes and
// grids as indexed face sets, texts as AsciiText nodes, the lights as
// directional lights, and the entities of the drawing's anchors inside
// WWWAnchor nodes. Compound entities are exploded first and their pieces
// removed again. The drawing itself is not changed: the first light,
// always written as on, is switched on in the file only.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/curves.h"
#include "core/inifile.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/textout.h"
#include "exchange/vrmltext.h"
#include "frame/curvework.h"
#include "platform/storage/outputfile.h"
#include "view/halvview.h"

namespace {

const ExchangeFormat kVrmlFormat = {
    {64346, "VRML Files (*.wrl)|*.wrl|All Files (*.*)|*.*||"},
    {533, "WRL"},
    {532, ".WRL"},
    {64348, "Save VRML File"},
    {64347, "Halvorine VRML Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_strPathDir[kVRMLDir] : nullptr; },
};

// Black is written as grey, which shows on a black background too.
std::int32_t Shown(std::int32_t color) { return color == 0x02000000 ? 0x02808080 : color; }

// Header has to be called once before the first Entity call, because its mirror matrix and lights
// act on the nodes that follow them. The writer keeps references to the document and the output,
// so both must outlive it. One point buffer serves each entity in turn, and its contents last only
// until the next one is read.
class Vrml1Writer {
 public:
  Vrml1Writer(CHALVDoc& doc, TextOut& out)
      : m_doc(doc), m_out(out), m_unit(doc.m_dDrawingUnit != 0.0 ? doc.m_dDrawingUnit : 1.0) {
    // Read once per export; a missing setting counts as 1, which writes faces in both directions.
    m_doublePlane = ReadIniInt(CurrentIniTarget(), "Vrml Setting", "DoublePlane", 1) != 0;
  }

  void Header(const std::string& path);
  void Entity(std::int32_t index);

 private:
  void Rgb(double r, double g, double b) { m_out.Triple(r, g, b, 4, ' ', "\n"); }
  void Material(std::int32_t color) {
    color = Shown(color);
    m_out.Put("Material  { \n diffuseColor ");
    Rgb((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
    m_out.Put("}\n");
  }
  void ShadedMaterial(std::int32_t color, std::uint16_t material);
  void Coordinates(const PointRecord* p, int n) {
    m_out.Put("Coordinate3 { \n point [");
    for (int i = 0; i < n; ++i) m_out.Triple(p[i].x / m_unit, p[i].y / m_unit, p[i].z / m_unit, 5, ' ', ",\n");
    m_out.Put("]\n}\n");
  }
  // The indices refer to the Coordinate3 node written just before and join points 0 to n - 1 into
  // one line. The text breaks after index 8, 16 and so on; the test for 0 keeps a break from
  // following the first index.
  void LineIndex(int n) {
    m_out.Put("IndexedLineSet {\n coordIndex[");
    for (int i = 0; i < n; ++i) {
      m_out.Int(i);
      m_out.Put(',');
      if (i != 0 && i % 8 == 0) m_out.Put('\n');
    }
    m_out.Put("]\n}\n");
  }
  // VRML 1.0 shapes take their points from the latest Coordinate3 node, so the coordinates must
  // come first.
  void Lines(const PointRecord* p, int n) {
    Coordinates(p, n);
    LineIndex(n);
  }
  void PlaneFaces(const PointRecord* p, int n);
  void GridFaces(std::int32_t header);
  void Text(const EntityRecord& r, const PointRecord* p, int n, std::int32_t index);
  // The sixteen values are written row by row. VRML 1.0 multiplies a point as a row vector, so the
  // rows are the images of the x, y and z axes and the last row is the shift.
  void MatrixTransform(const double* m) {
    m_out.Put("MatrixTransform { \n matrix ");
    for (int row = 0; row < 4; ++row) {
      m_out.Triple(m[4 * row], m[4 * row + 1], m[4 * row + 2], 5, ' ', " ");
      m_out.Fixed(m[4 * row + 3], 5);
      m_out.Put('\n');
    }
    m_out.Put("}\n");
  }

  CHALVDoc& m_doc;
  TextOut& m_out;
  double m_unit;
  bool m_doublePlane = true;
  PointWorkBuffer m_buffer;
  std::vector<int> m_kept;  // a plane's corners that repeat none before them
  // Holds all the values that shape the material's text. A further value written into that text
  // must be added here too, or a stale text would be reused.
  struct ShadedKey {
    std::int32_t color;
    double diffuse, ambient, specular;
    bool operator==(const ShadedKey&) const = default;
  };
  ShadedKey m_shadedKey{};
  std::string m_shadedText;  // the last shaded material's text
};

void Vrml1Writer::Header(const std::string& path) {
  m_out.Put("#VRML V1.0 ascii\nDEF Title Info {\n\t string \"");
  m_out.Put(VrmlString(path));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%m/%d/%y, %H:%M:%S", &local);
  m_out.Put("\"\n}\nDEF SceneInfo Info {\n\t string \"by Halvorine File Translator, ");
  m_out.Put(stamp);
  m_out.Put("\"\n}\nDEF BackgroundColor Info {\n\t string \"");
  const std::int32_t paper = AppPaperColor();
  m_out.Triple((paper & 0xFF) / 255.0, ((paper >> 8) & 0xFF) / 255.0, ((paper >> 16) & 0xFF) / 255.0, 4, ' ',
               "\"\n}\n");
  const CHALVApp* app = HalvApp();
  // In this coordinate system z is turned over by a matrix at the top level of the file. It stands
  // outside any Separator and ahead of lights and shapes, so it holds for all of them and the
  // coordinates themselves are written unmirrored.
  if (app && app->m_nCoordSystem == -1) {
    double mirror[16];
    IdentityMatrix4(mirror);
    mirror[10] = -1.0;
    MatrixTransform(mirror);
  }
  // Without an active view both angles are zero and the lights keep their own directions.
  const CHALVView* view = m_doc.ActiveDrawingView();
  const double viewX = view ? view->currentView.viewXAngle : 0.0, viewY = view ? view->currentView.viewYAngle : 0.0;
  for (int i = 0; i < 8; ++i) {
    LightRecord light{};
    // A light slot the document cannot supply is skipped, the first one included.
    if (!m_doc.GetLight(i, light)) continue;
    // The first light always shines, in the file only.
    if (i == 0) {
      light.on = 1;
      if (light.intensity == 0.0f) light.intensity = 1.0f;
    }
    if (!light.on) continue;
    // Light angles are kept relative to the view, so the view's turn is added to get a direction
    // in the drawing.
    const double h = light.horizontalAngle + viewY, v = light.verticalAngle + viewX;
    m_out.Put("DirectionalLight { \non \t TRUE\ncolor \t 1.0 1.0 1.0\nintensity \t ");
    m_out.Fixed(light.intensity * 0.6, 5);
    m_out.Put("\ndirection \t ");
    // The direction has length 1 for any angles. With h and v both 0 it is (0, 0, -1), and with h
    // at a quarter turn it is (1, 0, 0).
    m_out.Triple(std::sin(h) * std::cos(v), std::sin(v), -std::cos(h) * std::cos(v), 5, ' ', "\n}\n");
  }
  m_out.Put("ShapeHints {\n shapeType UNKNOWN_SHAPE_TYPE\n}\n");
}

// The three strengths are percentages. A diffuse value of 80 turns a red byte of 255 into 0.8,
// while ambient and specular are written as greys without the entity's colour.
void Vrml1Writer::ShadedMaterial(std::int32_t color, std::uint16_t material) {
  MaterialRecord m{};
  m_doc.GetMaterial(material, m);
  color = Shown(color);
  const double d = m_doc.GetMaterialDiffuse(material) / 100.0, a = m_doc.GetMaterialAmbient(material) / 100.0,
               s = m_doc.GetMaterialSpecular(material) / 100.0;
  // Planes of one solid share their material: its text is made once.
  const ShadedKey key{color, d, a, s};
  // The test for an empty text is needed because before the first material the stored key
  // describes no text at all.
  if (!m_shadedText.empty() && key == m_shadedKey) {
    m_out.Put(m_shadedText);
    return;
  }
  m_shadedKey = key;
  std::string& t = m_shadedText;
  t.assign("Material  { \n diffuseColor ");
  // Appends to the stored string and not to the output, so that the finished text can be written
  // again for the next equal key.
  const auto rgb = [&t](double r, double g, double b) {
    AppendFixed(t, r, 4);
    t += ' ';
    AppendFixed(t, g, 4);
    t += ' ';
    AppendFixed(t, b, 4);
    t += '\n';
  };
  rgb((color & 0xFF) / 255.0 * d, ((color >> 8) & 0xFF) / 255.0 * d, ((color >> 16) & 0xFF) / 255.0 * d);
  t += " ambientColor ";
  rgb(a, a, a);
  t += " specularColor ";
  rgb(s, s, s);
  t += "\n}\n";
  m_out.Put(t);
}

// Writes the corners of one plane, for which Coordinates must have been called just before. A
// corner equal to its forerunner is left out, and the first one is compared with the last. A
// square stored as five points with the fifth on the first therefore keeps 1, 2, 3 and 4. The
// comparison is exact, so corners that differ by a rounding error both stay.
void Vrml1Writer::PlaneFaces(const PointRecord* p, int n) {
  std::vector<int>& kept = m_kept;
  kept.clear();
  m_out.Put("IndexedFaceSet {\n coordIndex[");
  for (int i = 0; i < n; ++i) {
    const PointRecord& before = p[(i + n - 1) % n];
    if (!(p[i].x == before.x && p[i].y == before.y && p[i].z == before.z)) {
      m_out.Int(i);
      m_out.Put(',');
      kept.push_back(i);
    }
    if (i != 0 && i % 8 == 0) m_out.Put('\n');
  }
  m_out.Put("-1,]\n}\n");
  // The second face set lists the kept corners backwards, 4, 3, 2, 1 in the case of the square, so
  // the plane also has a face towards its other side.
  if (!m_doublePlane) return;
  m_out.Put("IndexedFaceSet {\n coordIndex[");
  for (std::size_t k = 0; k < kept.size(); ++k) {
    m_out.Int(kept[kept.size() - 1 - k]);
    m_out.Put(',');
    if (k != 0 && k % 8 == 0) m_out.Put('\n');
  }
  m_out.Put("-1,]\n}\n");
}

void Vrml1Writer::GridFaces(std::int32_t g) {
  // The header's row count is limited to the entities that follow it: a header at index 10 in a
  // document of 14 entities has at most 3 rows.
  const int rows = std::min<int>(m_doc.GetEntityPointCount(g), m_doc.GetEntityCount() - 1 - g);
  if (rows < 1) return;
  const int columns = m_doc.GetEntityPointCount(g + 1);
  std::vector<PointRecord> all;
  m_out.Put("Coordinate3 { \n point [");
  for (int r = 1; r <= rows; ++r) {
    std::vector<PointRecord> row(static_cast<std::size_t>(std::max(0, m_doc.GetEntityPointCount(g + r))));
    // If the first row has 5 points, a row of 3 repeats its last point twice and a row of 7 loses
    // two. An empty row is filled with default points.
    if (!row.empty()) m_doc.GetEntityPointRange(g + r, 0, static_cast<std::int32_t>(row.size()), row.data());
    // Every row takes the first row's columns, so the indices hold.
    row.resize(static_cast<std::size_t>(columns), row.empty() ? PointRecord{} : row.back());
    for (const PointRecord& q : row) m_out.Triple(q.x / m_unit, q.y / m_unit, q.z / m_unit, 5, ' ', ",\n");
    // The points are kept in the order written, so an index into this list is also an index into
    // the file. They stay undivided by the unit, which means the tolerance below is in drawing
    // units.
    all.insert(all.end(), row.begin(), row.end());
  }
  m_out.Put("]\n}\nIndexedFaceSet {\n coordIndex[");
  const auto differ = [&](int a, int b) {
    const PointRecord &p = all[static_cast<std::size_t>(a)], &q = all[static_cast<std::size_t>(b)];
    return std::fabs(p.x - q.x) > 1e-10 || std::fabs(p.y - q.y) > 1e-10 || std::fabs(p.z - q.z) > 1e-10;
  };
  for (int r = 0; r + 1 < rows; ++r) {
    for (int c = 0; c + 1 < columns; ++c) {
      // The corners go round the cell as a, b, d, e. With 4 columns, row 1 and column 2 this gives
      // a = 6, b = 7, e = 10 and d = 11.
      const int a = r * columns + c, b = a + 1, e = (r + 1) * columns + c, d = e + 1;
      int cell[4] = {a};
      int n = 1;
      if (differ(b, cell[n - 1])) cell[n++] = b;
      if (differ(d, cell[n - 1])) cell[n++] = d;
      // The last corner is also compared with the first, since the ring closes there. At the tip
      // of a cone, where a and b coincide, the cell becomes the triangle a, d, e. Cells left with
      // two corners or fewer have no area and are skipped.
      if (differ(e, cell[n - 1]) && differ(e, a)) cell[n++] = e;
      if (n <= 2) continue;
      for (int k = 0; k < n; ++k) {
        m_out.Int(cell[k]);
        m_out.Put(',');
      }
      m_out.Put("-1, \n");
      // The reversed copy goes into the same face set, unlike the second set that a plane gets.
      if (m_doublePlane) {
        for (int k = n - 1; k >= 0; --k) {
          m_out.Int(cell[k]);
          m_out.Put(',');
        }
        m_out.Put("-1, \n");
      }
    }
  }
  m_out.Put("]\n}\n");
}

// The three points are the text's origin, the end of its baseline and a point above the origin.
// They supply the width, the height and the orientation; with fewer than three nothing is written.
// The output depends on the Separator that Entity opens, because the translation, matrix and font
// would otherwise carry over to the shapes that follow.
void Vrml1Writer::Text(const EntityRecord& r, const PointRecord* p, int n, std::int32_t index) {
  if (n < 3) return;
  std::string text;
  m_doc.GetEntityTextCString(index, text);
  // The string may carry a font suffix behind a marker, which must not show up as text.
  if (const std::size_t cut = text.find(kTextFontSuffixMarker); cut != std::string::npos) text.resize(cut);
  const Vector3 along{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
  const Vector3 up{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
  Vector3 normal{};
  CrossProduct(up, along, &normal);
  NormalizeVector(normal, &normal);
  // A normal within rounding of the z axis is set exactly onto it, so tiny errors do not tilt the
  // frame built from it.
  if (std::fabs(normal.z) > 0.9999) normal = Vector3{0, 0, normal.z < 0 ? -1.0 : 1.0};
  DxfMatrix frame;
  const double direction[3] = {normal.x, normal.y, normal.z};
  CHVExport::ExtrusionMatrix(direction, frame);
  double inverse[16];
  InvertMatrix4(frame.data(), inverse);
  PointRecord q[3] = {p[0], p[1], p[2]};
  // The points are turned into the text's own plane, where lengths and angles can be measured with
  // x and y alone.
  TransformPoints(inverse, q, q, 3);
  const double width = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
  const double height = std::hypot(q[2].x - q[0].x, q[2].y - q[0].y);
  const double a1 = VectorAngle(q[1].x - q[0].x, q[1].y - q[0].y, nullptr);
  const double a2 = VectorAngle(q[2].x - q[0].x, q[2].y - q[0].y, nullptr);
  // Text whose upright is not nearly square to its baseline is left out. The limit lies about 6
  // degrees off the right angle: at 86 degrees the cosine is 0.07 and the text is written, at 80
  // degrees it is 0.17 and it is not.
  if (std::fabs(std::cos(a1 - a2)) > 0.1) return;
  Vector3 u = along, v = up, w{};
  NormalizeVector(u, &u);
  NormalizeVector(v, &v);
  CrossProduct(along, up, &w);
  NormalizeVector(w, &w);
  double m[16];
  IdentityMatrix4(m);
  // The axes go into the columns here and the inverse is written, which for square unit axes has
  // them as rows, as the file needs. For a baseline along y, u is (0, 1, 0) and the first row
  // written is 0 1 0.
  m[0] = u.x, m[4] = u.y, m[8] = u.z;
  m[1] = v.x, m[5] = v.y, m[9] = v.z;
  m[2] = w.x, m[6] = w.y, m[10] = w.z;
  double mi[16];
  InvertMatrix4(m, mi);
  // The translation comes before the matrix so that the letters are first turned about their own
  // origin and then moved to it.
  m_out.Put("Translation  { \n translation ");
  m_out.Triple(p[0].x / m_unit, p[0].y / m_unit, p[0].z / m_unit, 5, ' ', "\n}\n");
  Material(r.color);
  MatrixTransform(mi);
  m_out.Put("FontStyle  { \n size ");
  m_out.Fixed(height * 1.54 / m_unit, 5);
  m_out.Put("\n}\nAsciiText  { \n string \"");
  EncodeControlCodes(text);
  m_out.Put(VrmlString(text));
  m_out.Put("\"\n width ");
  m_out.Fixed(width / m_unit, 5);
  m_out.Put("\n}\n");
}

void Vrml1Writer::Entity(std::int32_t index) {
  EntityRecord r;
  m_doc.GetEntityRecord(index, r);
  const unsigned type = r.entityType;
  PointRecord* p = m_buffer.data();
  // Curves are expanded inside the same buffer, so only half of it is filled with stored points
  // and the rest is left for the points that expansion adds.
  int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity / 2);
  if (type != kEntGridHeader && n > 0) m_doc.GetEntityPointRange(index, 0, n, p);
  switch (type) {
    case kEntVector:
      Material(r.color);
      Lines(p, n);
      break;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      Material(r.color);
      ExpandEllipse(static_cast<int>(type), p, n, 18);
      Lines(p, n);
      break;
    case kEntText3D:
    case kEntText2D:
      // Confines the text's translation, matrix and font to this one entity.
      m_out.Put("Separator {\n");
      Material(r.color);
      Text(r, p, n, index);
      m_out.Put(" } #end of Separator\n");
      break;
    case kEntCurve:
      Material(r.color);
      ExpandSplineCurve(p, n, nullptr, 200);
      Lines(p, n);
      break;
    case kEntBezier:
      Material(r.color);
      // When the expansion fails no line is written. The material already in the file does no
      // harm, since each kind of shape here writes its own first.
      if (ExpandBezierPoints(p, n, 36)) Lines(p, n);
      break;
    case kEntBezierCurve:
      Material(r.color);
      if (ExpandBezierChain(p, n, 36)) Lines(p, n);
      break;
    case kEntCircleArc:
      Material(r.color);
      if (n < 2) break;
      ExpandArc(p, n, 18);
      Lines(p, n);
      break;
    case kEntPlane:
      ShadedMaterial(r.color, r.material);
      Coordinates(p, n);
      PlaneFaces(p, n);
      break;
    case kEntGridHeader:
      ShadedMaterial(r.color, r.material);
      GridFaces(index);
      break;
    default: break;
  }
}

}  // namespace

// Explodes the compounds, writes the anchored entities and then the remaining ones, and hands
// EndTextExport the old entity count so the pieces can be removed. A cancel skips the remaining
// entities but still goes through EndTextExport.
int CHVExport::ExportVrml1File(const std::string& path) {
  m_lastError.clear();
  if (!document) return 0;
  CHALVDoc& doc = *document;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly;
  platform::OutputFile file;
  if (!BeginTextExport(file, path)) return 0;
  const std::int32_t before = doc.GetEntityCount();
  bool ok = true;
  {
    TextOut out(file);
    Vrml1Writer writer(doc, out);
    writer.Header(path);
    // With the selection only, the selected compounds are exploded and
    // all their pieces written.
    const int flags = selectedOnly ? kExplodeSelectedOnly : 0;
    const char symbols[] = {static_cast<char>(kEntSymbol), 0};
    const char dimensions[] = {75, 74, 77, 80, 76, 81, 79, 78, 0};
    const char pieces[] = {static_cast<char>(kEntTextArc), static_cast<char>(kEntArrow),
                           static_cast<char>(kEntPointMark), 0};
    // The order matters: a symbol can contain dimensions, arrows or point marks, and a dimension
    // can contain arrows. Each pass therefore leaves only kinds that a later pass breaks up.
    ExplodeDocumentEntities(doc, symbols, flags, 0);
    ExplodeDocumentEntities(doc, dimensions, flags, 0);
    ExplodeDocumentEntities(doc, pieces, flags, 0);
    const std::int32_t count = doc.GetEntityCount();
    const auto& anchors = doc.m_vrmlAnchors;
    // The group number is the low 14 bits. Zero means no group, so such an entity belongs to no
    // anchor.
    const auto anchored = [&](std::int32_t i) {
      const int group = doc.GetEntityGroup(i) & 0x3FFF;
      if (group <= 0) return false;
      for (const auto& a : anchors)
        if (a.group == group) return true;
      return false;
    };
    // An anchor without a group still gets its node but no entities, as group 0 would otherwise
    // draw in all the ungrouped ones. The loop afterwards leaves out what is written here.
    for (const auto& a : anchors) {
      out.Put("WWWAnchor {\n  name \"");
      out.Put(VrmlString(a.address));
      out.Put("\" \n description \"");
      out.Put(VrmlString(a.description));
      out.Put("\" \n");
      if (a.group > 0)
        for (std::int32_t i = 0; i < count; ++i)
          if ((doc.GetEntityGroup(i) & 0x3FFF) == a.group) writer.Entity(i);
      out.Put("\n} #end of WWWAnchor\n");
    }
    for (std::int32_t i = 0; i < count; ++i) {
      if (!progress.Poll(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(count))) {
        ok = false;
        break;
      }
      if (anchored(i)) continue;
      // Only the drawing's own entities are tested. With before at 100, entity 40 needs the
      // selected mark, while piece 105 passes because only selected compounds were exploded.
      if (selectedOnly && i < before && !(doc.GetEntityFlags(i) & kMarkSelected)) continue;
      writer.Entity(i);
    }
  }
  return EndTextExport(doc, before, ok, file);
}

int CHVExport::ExportVrml1() {
  ExportFlow flow(*this, kVrmlFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ExportVrml1File(flow.Path()));
}
