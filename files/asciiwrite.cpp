// Writer of the text drawing format.

#include "files/asciiwrite.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/halvapp.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "frame/curvework.h"
#include "view/halvview.h"

using namespace ascii;

namespace {

// Turns degrees into radians for the text angle in the settings and for the rotation of flat text.
constexpr double kPi = 3.1415926535898;
constexpr std::uint16_t kCmdSaveSelection = 10186;
// Lies above the three colour bytes of an entity's colour, so it can be tested without disturbing
// red, green or blue. The entity header carries it as a separate 0 or 1.
constexpr std::int32_t kPaletteBit = 0x02000000;

// The compound entities a projection writes through their pieces.
constexpr char kExplodeSymbols[] = {static_cast<char>(kEntSymbol), 0};
// Like its two neighbours, a list of type letters closed by a 0. WriteDrawing hands the lists over
// in the order symbols, others, texts.
constexpr char kExplodeOthers[] = {'K', 'J', 'M', 'P', 'L', 'Q', 'O', 'N', 'F', ' ', 0};
constexpr char kExplodeTexts[] = {static_cast<char>(kEntText3D), static_cast<char>(kEntTextArc), 0};

// In a projection WriteEntities skips these types even when they were not replaced, so a compound
// that yielded no pieces leaves nothing in the file.
bool StandsForPieces(unsigned type) {
  return type == kEntSymbol || type == kEntGridHeader || type == kEntGridRow || type == kEntPointMark ||
         IsDimensionType(type) || type == kEntText3D || type == kEntTextArc;
}

// Types written with a text line, the dimensions aside.
bool WritesText(unsigned type) {
  // WriteEntity tests the type after conversion, so flat text that became spatial text still gets
  // its line. An entity of these types without a string gets an empty line, which keeps the lines
  // of its record in step.
  return type == kEntText3D || type == kEntText2D || type == kEntAttribute || type == kEntHatch ||
         type == kEntTextArc || type == kEntSymbol || type == kEntBitmap || type == kEntStringBearing;
}

// Keeps what stands before the first marker. Text without a marker passes unchanged, and a marker
// at the very start leaves an empty line.
std::string CutAtFontPart(std::string text) {
  const std::size_t at = text.find(kTextFontSuffixMarker);
  if (at != std::string::npos) text.resize(at);
  return text;
}

// Grows the buffer to the full point capacity plus four and keeps what it holds; a buffer already
// that large is left alone. The room is needed because conversions write beyond the points given,
// such as the fifth point that closes a bitmap's outline.
bool SizeWork(std::vector<PointRecord>& work) {
  if (work.size() < static_cast<std::size_t>(PointWorkBuffer::kCapacity) + 4) {
    work.resize(static_cast<std::size_t>(PointWorkBuffer::kCapacity) + 4);
  }
  return true;
}

}  // namespace

// Rewrites the twelve points of a current linear dimension in place as the eight of the older
// form. The caller must make sure that twelve are there, since points 10 and 11 are read. The
// distance between those two ends up as the x of point 7: (0,0,0) and (3,4,0) give 5.
void ConvertLinearDimForAscii(PointRecord* p) {
  double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
  PointDelta3D(p[10], p[11], &dx, &dy, &dz, &d);
  // Copied aside first, because old points 7 and 9 move to places 0 and 1 and place 7 is then
  // overwritten with the distance. Points 2 to 5 keep their places.
  const PointRecord kept[6] = {p[7], p[9], p[2], p[3], p[4], p[5]};
  std::copy_n(kept, 6, p);
  p[6] = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  p[7] = PointRecord{d, 0.0, 0.0, 0.0, 0};
}

// The view may be null; then projections are refused and the page origin and scale keep their
// initial values. Whether the save-layer command is running is read once here, while WriteHandles
// looks at the running command again when it writes.
CHALVSaveAscii::CHALVSaveAscii(CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
                               const NativeSaveSources* sources, AsciiHiddenLinePass* hiddenLines)
    : m_doc(doc), m_pView(view), m_switches(switches), m_pSources(sources), m_pHiddenLines(hiddenLines) {
  m_bSaveLayer = doc.m_wRunningCommand == kCmdSaveLayer;
  if (view) {
    PointRecord projected{};
    // Where the world origin falls in the view. MapToPage subtracts it, so that the world origin
    // lands on 0,0 of the page.
    view->WorldToView(PointRecord{0.0, 0.0, 0.0, 0.0, 0}, projected);
    m_projectedOrigin[0] = projected.x;
    m_projectedOrigin[1] = projected.y;
    const double scale = view->GetScale();
    // The scale is a divisor in MapToPage and in the extents line, so a zero, negative or
    // non-finite one is not taken over.
    if (std::isfinite(scale) && scale > 0.0) m_dPageScale = scale;
  }
}

// Takes view coordinates to page coordinates: relative to the projected origin, divided by the
// scale, with y turned upwards and z dropped. With origin (100, 200) and scale 2, the view point
// (110, 180) becomes (5, 10). The flag is kept because it is written with the point.
PointRecord CHALVSaveAscii::MapToPage(const PointRecord& v) const {
  return PointRecord{(v.x - m_projectedOrigin[0]) / m_dPageScale, -(v.y - m_projectedOrigin[1]) / m_dPageScale, 0.0,
                     0.0, v.flag};
}

// Formats into the shared m_line and hands it to the sink; false when either step fails. The
// RealText temporaries in the callers live until the call has ended, so their c_str() pointers
// stay valid while formatting.
bool CHALVSaveAscii::Put(AsciiLineSink& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool formatted = FormatLine(format, args);
  va_end(args);
  return formatted && out.PutLine(m_line);
}

// As Put, but the line goes through CleanEntityLine first. Entity headers and points take this
// way; settings, layer and handle lines do not.
bool CHALVSaveAscii::PutEntityLine(AsciiLineSink& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool formatted = FormatLine(format, args);
  va_end(args);
  if (!formatted) return false;
  CleanEntityLine(m_line);
  return out.PutLine(m_line);
}

bool CHALVSaveAscii::FormatLine(const char* format, va_list args) {
  char buffer[kHeaderLineChars + 1];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return false;
  // vsnprintf returns the length the whole text would have had, even when it had to cut it.
  // Without the minimum, a long line would make assign read beyond the buffer.
  m_line.assign(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kHeaderLineChars));
  return true;
}

std::string CHALVSaveAscii::EntityText(const EntityRecord& record) const {
  if (record.stringId == 0) return {};
  char buffer[kStoredTextMax + 8] = {};
  const int n = m_doc.GetStringChars(buffer, record.stringId, 0);
  // The returned count is clamped at both ends: a negative one gives an empty string, and one
  // above the maximum cannot reach past the buffer.
  return std::string(buffer, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(kStoredTextMax))));
}

// ---- The drawing -------------------------------------------------------------------------

bool CHALVSaveAscii::WriteDrawing(AsciiLineSink& out, bool projection) {
  const CHALVDoc::StoredGeometryScope stored(m_doc);
  // A projection cannot be computed without a view, so it is refused before a line is written.
  if (projection && !m_pView) return false;
  // Must be taken before the compounds are taken apart: WriteEntities treats entities from this
  // index on as their pieces. With 10 entities and 4 pieces, indices 10 to 13 are pieces.
  const std::int32_t start = m_doc.GetEntityCount();
  // The extents line has to come first, as the reader recognises a drawing by it. The chain stops
  // at the first part that fails.
  bool ok = WriteExtentsLine(out, projection) && WriteSettings(out, projection) && WriteLayerNames(out) &&
            WriteHandles(out, projection);
  if (!ok) return false;
  if (!projection) return WriteEntities(out, false, start, nullptr);

  // The pieces are not filtered again in WriteEntities, so the selection and save-layer limits
  // must already apply when the compounds are taken apart.
  int flags = 0;
  if (m_switches.selectionOnly) flags |= kExplodeSelectedOnly;
  if (m_bSaveLayer) flags |= kExplodeSaveLayerOnly;
  if (m_switches.hiddenLineRemoval && m_pHiddenLines) {
    // Only the visible pieces of the lines and faces are written; symbols
    // are taken apart first so that their contents take part.
    const char* const symbols[] = {kExplodeSymbols};
    ProjectionPieces pieces(m_doc, symbols, flags);
    // WriteHiddenPiece remembers the layer between its calls. The reset makes the first piece
    // write a layer record.
    m_lastLayer = -1;
    ok = m_pHiddenLines->Run(*this, out, pieces.Start());
    // Remove stands on the left so that it runs even after a failed write; the other way round,
    // the short circuit would leave the pieces in the document.
    return pieces.Remove() && ok;
  }
  const char* const filters[] = {kExplodeSymbols, kExplodeOthers, kExplodeTexts};
  ProjectionPieces pieces(m_doc, filters, flags);
  ok = WriteEntities(out, true, start, &pieces);
  return pieces.Remove() && ok;
}

// An entity must pass both limits when both are on; with neither, everything passes. WriteEntities
// makes the same two tests inline, so the two places have to change together.
bool CHALVSaveAscii::SaveEntityFilter(const EntityRecord& r) const {
  if (m_switches.selectionOnly && !(r.mark & kMarkSelected)) return false;
  if (m_bSaveLayer && !(m_doc.GetLayerStatus(r.layer) & kLayerSaveMark)) return false;
  return true;
}

// Writes one visible piece as a two-point vector without text. Both ends are in view coordinates,
// since they go straight to MapToPage. The record is a copy, so the changes do not reach the
// caller.
bool CHALVSaveAscii::WriteHiddenPiece(AsciiLineSink& out, EntityRecord r, const PointRecord& a, const PointRecord& b) {
  if (!m_pView) return false;
  r.entityType = kEntVector;
  r.pointCount = 2;
  r.stringId = 0;
  std::vector<PointRecord> points{MapToPage(a), MapToPage(b)};
  // A layer record holds for the entities after it, so one is written just where the layer
  // changes: pieces on layers 3, 3, 5 give two records.
  if (r.layer != m_lastLayer) {
    if (!Put(out, "%d %d 0 0 0 0", kRecLayer, r.layer)) return false;
    m_lastLayer = r.layer;
  }
  const auto color = static_cast<ColorRef>(r.color);
  return WriteEntity(out, points, 2, r, NearestStandardColor(color), static_cast<int>(color & 0xFF),
                     static_cast<int>((color >> 8) & 0xFF), static_cast<int>((color >> 16) & 0xFF), true, false);
}

// Writes the lower corner, width and height, a zero, the lowest z and the depth, and last the
// version text.
bool CHALVSaveAscii::WriteExtentsLine(AsciiLineSink& out, bool projection) {
  const bool selectedOnly = m_switches.selectionOnly;
  const bool allLayers = !(selectedOnly || m_bSaveLayer);
  if (projection) {
    double rect[4] = {0.0, 0.0, 0.0, 0.0};
    ComputeProjectedExtents(m_doc, *m_pView, rect, selectedOnly, allLayers);
    const double s = m_dPageScale;
    // The page turns y over, so the largest view y becomes the lower edge. With origin y 200,
    // scale 2 and a view range of 100 to 180, the lower edge is 10 and the height 40.
    return Put(out, "%s %s %s %s 0 0 0 %s", RealText((rect[0] - m_projectedOrigin[0]) / s).c_str(),
               RealText(-(rect[3] - m_projectedOrigin[1]) / s).c_str(), RealText((rect[2] - rect[0]) / s).c_str(),
               RealText((rect[3] - rect[1]) / s).c_str(), std::string(kVersionProjection).c_str());
  }
  PointRecord bounds[2];
  m_doc.GetDrawingBounds(bounds, selectedOnly ? 1 : 0, 1, allLayers ? 1 : 0);
  const double* o = m_doc.GetOrigin();
  const std::string_view version = m_doc.m_n2DDrawing != 0 ? kVersion2D : kVersion3D;
  // The document's origin is taken off the corner but not off the sizes, which are differences: x
  // from 110 to 160 with origin 100 gives 10 and 50.
  return Put(out, "%s %s %s %s 0 %s %s %s", RealText(bounds[0].x - o[0]).c_str(), RealText(bounds[0].y - o[1]).c_str(),
             RealText(bounds[1].x - bounds[0].x).c_str(), RealText(bounds[1].y - bounds[0].y).c_str(),
             RealText(bounds[0].z - o[2]).c_str(), RealText(bounds[1].z - bounds[0].z).c_str(),
             std::string(version).c_str());
}

// A projection, or a save without parameters, gets the short record: cursor steps, drawing unit
// and a closing star. Working plane and materials are then left out too.
bool CHALVSaveAscii::WriteSettings(AsciiLineSink& out, bool projection) {
  if (projection || !m_switches.saveParam) {
    return Put(out, "%1d 0 0 0 0 0", kRecShortSettings) &&
           Put(out, "%s, %s", RealText(m_switches.cursorStepLarge).c_str(), RealText(m_switches.cursorStepSmall).c_str()) &&
           Put(out, "%s", RealText(m_doc.m_dDrawingUnit).c_str()) && out.PutLine("*");
  }
  return WriteSettings42(out) && WriteWorkingPlane(out) && WriteMaterials(out);
}

bool CHALVSaveAscii::WriteSettings42(AsciiLineSink& out) {
  const CHALVApp* app = HalvApp();
  const bool fit = app && app->m_nPrintFitToPaper != 0;
  const double printScale = m_switches.printScale;
  // The file holds the reciprocal of the print scale, so 0.02 is written as 50. Zero stands for
  // fitting to the paper and for a scale that is not above zero, NaN included.
  const double reciprocal = fit || !(printScale > 0.0) ? 0.0 : 1.0 / printScale;
  float h[kDocLightCount] = {}, v[kDocLightCount] = {}, intensity[kDocLightCount] = {};
  int on[kDocLightCount] = {};
  for (int i = 0; i < kDocLightCount; ++i) {
    LightRecord light{};
    // A light that cannot be fetched keeps its zeros and counts as off, as the record has room for
    // eight lights whether they exist or not.
    if (!m_doc.GetLight(i, light)) continue;
    h[i] = light.horizontalAngle;
    v[i] = light.verticalAngle;
    intensity[i] = light.intensity;
    on[i] = light.on != 0 ? 1 : 0;
  }
  auto four = [&](const float* values, int first) {
    return Put(out, "%1.8f %1.8f %1.8f %1.8f", values[first], values[first + 1], values[first + 2], values[first + 3]);
  };
  // The 20 counts the lines after this header, font name and marker line included, so it has to
  // change with any line added or removed. The text angle goes out in radians (90 degrees as about
  // 1.5708) and the dimension type one higher than stored.
  return Put(out, "%d 20 0 0 0 0", kRecSettings) && Put(out, "%s", RealText(m_doc.m_dDrawingUnit).c_str()) &&
         Put(out, "%s, %s", RealText(m_switches.cursorStepLarge).c_str(), RealText(m_switches.cursorStepSmall).c_str()) &&
         Put(out, "%s", RealText(m_doc.m_dSnapGridSpacing).c_str()) && Put(out, "%d", m_doc.m_nDimPrecision) &&
         Put(out, "%s", RealText(m_doc.m_dTextSize).c_str()) &&
         Put(out, "%s", RealText(m_doc.m_dTextAngle * kPi / 180.0).c_str()) &&
         Put(out, "%s", RealText(reciprocal).c_str()) && Put(out, "%s", RealText(app ? app->m_dPrintUnit : 1.0).c_str()) &&
         Put(out, "%d", m_doc.m_bShowAttribute ? 1 : 0) && Put(out, "%d", m_doc.m_bShowSnapGrid ? 1 : 0) &&
         Put(out, "%d", m_doc.m_nDimensionType + 1) && out.PutLine(kVectorFontName) && four(h, 0) && four(h, 4) &&
         four(v, 0) && four(v, 4) &&
         Put(out, "%1d %1d %1d %1d %1d %1d %1d %1d", on[0], on[1], on[2], on[3], on[4], on[5], on[6], on[7]) &&
         four(intensity, 0) && four(intensity, 4) && out.PutLine(kSettingsMarkerComment);
}

// The record is optional: without sources or without a plane set, nothing is written and that
// counts as success. Its three lines are the origin relative to the document's, then cosine and
// sine of each of the two angles.
bool CHALVSaveAscii::WriteWorkingPlane(AsciiLineSink& out) {
  if (!m_pSources) return true;
  const NativeWorkingPlane plane = m_pSources->WorkingPlane();
  if (!plane.set) return true;
  const double* o = m_doc.GetOrigin();
  return Put(out, "%d 3 0 0 0 0", kRecWorkingPlane) &&
         Put(out, "%s %s %s", RealText(plane.origin.x - o[0]).c_str(), RealText(plane.origin.y - o[1]).c_str(),
             RealText(plane.origin.z - o[2]).c_str()) &&
         Put(out, "%s %s 0", RealText(plane.rotation.cosA).c_str(), RealText(plane.rotation.sinA).c_str()) &&
         Put(out, "%s %s 0", RealText(plane.rotation.cosB).c_str(), RealText(plane.rotation.sinB).c_str());
}

bool CHALVSaveAscii::WriteMaterials(AsciiLineSink& out) {
  const std::uint16_t count = m_doc.Materials().GetCount();
  // The same switch decides in WriteEntities whether entities are converted, so the six-number
  // material record goes together with the older entity forms, and the eleven-number one with the
  // current forms.
  const bool full = m_switches.saveDouble;
  if (!Put(out, "%1d %1d 0 0 0 0", full ? kRecMaterials : kRecOldMaterials, count)) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    MaterialRecord m{};
    m_doc.GetMaterial(i, m);
    const bool ok =
        full ? Put(out, "%2.4f %2.4f %2.4f %2.4f %2.4f %d %d %d %d %d %d", m.ambient / 100.0, m.diffuse / 100.0,
                   m.contrast * 5.0, m.specular / 20.0, m.textureScale / 100.0, m.textureType, m.red, m.green, m.blue,
                   m.byte9, m.byte10)
             // The older record keeps the specular value as its readers
             // take it back (times 20), so it survives the round trip.
             : Put(out, "%2.4f %2.4f %2.4f %2.4f %2.4f %d", m.ambient / 100.0, m.diffuse / 100.0, m.contrast * 5.0,
                   m.specular / 20.0, m.textureScale / 100.0, m.textureType);
    if (!ok) return false;
  }
  return true;
}

bool CHALVSaveAscii::WriteLayerNames(AsciiLineSink& out) {
  int last = -1;
  std::vector<std::string> names(kLayerCount);
  // Runs downwards so that the first name found is the highest named layer. Names on layers 0 and
  // 5 alone give a count of 6.
  for (int i = kLayerCount - 1; i >= 0; --i) {
    names[static_cast<std::size_t>(i)] = m_doc.GetLayerName(i);
    if (last < 0 && !names[static_cast<std::size_t>(i)].empty()) last = i;
  }
  if (last < 0) return true;
  if (!Put(out, "%d %d 0 0 0 0", kRecLayerNames, last + 1)) return false;
  // Empty names in between are written as well, because a name's position in the record is its
  // layer number.
  for (int i = 0; i <= last; ++i) {
    if (!out.PutLine(names[static_cast<std::size_t>(i)])) return false;
  }
  return true;
}

bool CHALVSaveAscii::WriteHandles(AsciiLineSink& out, bool projection) {
  std::vector<PointRecord> handles;
  const CHALVDoc::SelectionHandles& selection = m_doc.Handles();
  // The selection's handles win while a selection is being saved. If it has none, or another
  // command runs, the stored handles are used; either way at most three are written.
  if (m_doc.m_wRunningCommand == kCmdSaveSelection && selection.count > 0) {
    handles.assign(selection.points, selection.points + std::min(selection.count, 3));
  } else if (m_pSources) {
    handles = m_pSources->StoredHandles();
    if (handles.size() > 3) handles.resize(3);
  }
  if (handles.empty()) return true;
  if (!Put(out, "%d %d 0 0 0 0", kRecHandles, static_cast<int>(handles.size()))) return false;
  const double* o = m_doc.GetOrigin();
  for (PointRecord p : handles) {
    bool ok = false;
    // Projected handles are two numbers on the page; otherwise three, relative to the document's
    // origin. Both match the coordinates used for the entity points.
    if (projection) {
      PointRecord v{};
      m_pView->WorldToView(p, v);
      p = MapToPage(v);
      ok = Put(out, "%s %s", RealText(p.x).c_str(), RealText(p.y).c_str());
    } else {
      ok = Put(out, "%s %s %s", RealText(p.x - o[0]).c_str(), RealText(p.y - o[1]).c_str(), RealText(p.z - o[2]).c_str());
    }
    if (!ok) return false;
  }
  return true;
}

// ---- Entities ---------------------------------------------------------------------------------

bool CHALVSaveAscii::WriteEntities(AsciiLineSink& out, bool projection, std::int32_t start,
                                   const ProjectionPieces* pieces) {
  std::vector<PointRecord> work;
  SizeWork(work);
  // Read after the compounds were taken apart, so the loop also covers their pieces.
  const std::int32_t count = m_doc.GetEntityCount();
  int lastLayer = -1;
  const bool convert = !m_switches.saveDouble;
  for (std::int32_t i = 0; i < count; ++i) {
    EntityRecord r;
    m_doc.GetEntityRecord(i, r);
    if (pieces && pieces->IsReplaced(i, r)) continue;
    if (i < start) {
      if (m_switches.selectionOnly && !(r.mark & kMarkSelected)) continue;
      if (m_bSaveLayer && !(m_doc.GetLayerStatus(r.layer) & kLayerSaveMark)) continue;
    }
    // Hidden layers are left out of a projection, which shows what the view shows, but stay in a
    // plain save. This test covers pieces as well.
    if (projection && !(m_doc.GetLayerStatus(r.layer) & kLayerVisible)) continue;
    if (projection && StandsForPieces(r.entityType)) continue;
    int n = 0;
    // A grid header's pointCount is not fetched as points; WriteEntity prints it in the header
    // line and stops there. A negative firstPoint also leaves n at 0.
    if (r.entityType != kEntGridHeader && r.firstPoint >= 0 && r.pointCount > 0) {
      n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity);
      m_doc.GetEntityPointRange(i, 0, n, work.data());
    }
    if (projection) {
      // The expansion needs the original type and the world points, so it comes before the type is
      // replaced and before the points go to the view and then to the page.
      ExpandForProjection(r.entityType, work.data(), n);
      r.entityType = static_cast<std::uint8_t>(ProjectedEntityType(r.entityType));
      m_pView->WorldToViewArray(work.data(), work.data(), n, false);
      for (int k = 0; k < n; ++k) work[static_cast<std::size_t>(k)] = MapToPage(work[static_cast<std::size_t>(k)]);
    }
    // Stands after all the skips, so entities that are left out cause no layer records.
    if (r.layer != lastLayer) {
      if (!Put(out, "%d %d 0 0 0 0", kRecLayer, r.layer)) return false;
      lastLayer = r.layer;
    }
    const auto color = static_cast<ColorRef>(r.color);
    const int index = NearestStandardColor(color);
    if (!WriteEntity(out, work, n, r, index, static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                     static_cast<int>((color >> 16) & 0xFF), projection, convert)) {
      return false;
    }
  }
  return true;
}

// Converts when asked, then writes header, points and text in that order from the converted type
// and count. The points buffer is changed in place and may grow; the record is a copy.
bool CHALVSaveAscii::WriteEntity(AsciiLineSink& out, std::vector<PointRecord>& points, int count, EntityRecord r,
                                 int colorIndex, int red, int green, int blue, bool projection, bool convert) {
  SizeWork(points);
  std::string text = EntityText(r);
  bool keepText = true;
  if (convert) {
    switch (r.entityType) {
      case kEntBezier:
        ExpandBezierPoints(points.data(), count, 36);
        r.entityType = kEntVector;
        break;
      case kEntBezierCurve:
        ExpandBezierChain(points.data(), count, 36);
        r.entityType = kEntVector;
        break;
      case kEntText2D:
        // Flat text faces the screen, so its box is rebuilt in view coordinates: width from points
        // 0 and 1, height from 0 and 2, turned about the first corner by lineScale, which here
        // holds degrees. The corners then go back to the world as spatial text.
        if (m_pView && count >= 3) {
          double d1 = 0.0, d2 = 0.0, dx = 0.0, dy = 0.0, dz = 0.0;
          PointDelta3D(points[0], points[1], &dx, &dy, &dz, &d1);
          PointDelta3D(points[0], points[2], &dx, &dy, &dz, &d2);
          const double w = m_pView->WorldToPixels(d1, &points[0]);
          const double h = m_pView->WorldToPixels(d2, &points[0]);
          PointRecord corner[4];
          m_pView->WorldToView(points[0], corner[0]);
          const PointRecord& c = corner[0];
          corner[1] = PointRecord{c.x + w, c.y, c.z, 0.0, 0};
          corner[2] = PointRecord{c.x, c.y - h, c.z, 0.0, 0};
          corner[3] = PointRecord{c.x + w, c.y - h, c.z, 0.0, 0};
          RotatePoints2D(corner + 1, 3, -r.lineScale * kPi / 180.0, c.x, c.y);
          m_pView->ViewToWorldArray(corner, points.data(), 4);
          count = 4;
        }
        r.entityType = kEntText3D;
        break;
      case kEntArrow:
        // Line types above 2 fall back to 1: 4 becomes 1, while 2 stays.
        if (r.lineType > 2) r.lineType = 1;
        break;
      case kEntDimFirst:
        r.entityType = kEntOldAngularDim;
        keepText = false;
        if (count >= 9) {
          points[7] = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
          points[8] = PointRecord{16.0, 0.0, 0.0, 0.0, 0};
        }
        break;
      case kEntDimFirst + 1:
        keepText = false;
        // The conversion reads up to point 11, and its result has eight points, hence the new
        // count.
        if (count >= 12) {
          ConvertLinearDimForAscii(points.data());
          count = 8;
          r.entityType = kEntOldLinearDim;
        }
        break;
      case kEntBitmap:
        r.entityType = kEntVector;
        keepText = false;
        // The four corners become a closed outline by repeating the first as a fifth point;
        // SizeWork has made the room.
        if (count >= 4) {
          points[4] = points[0];
          count = 5;
        }
        break;
      default:
        break;
    }
    // Three corners fix the text's box, so the fourth, including the one computed for flat text
    // above, is not written; the reader restores it.
    if (r.entityType == kEntText3D && count > 3) count = 3;
  }
  const int palette = (r.color & kPaletteBit) ? 1 : 0;
  const int solid = projection ? 0 : r.solid;
  const unsigned type = r.entityType;
  const int shown = type == kEntGridHeader ? r.pointCount : count;
  // Fourteen numbers. The colour goes out twice, as a standard index of at least 1 and as red,
  // green and blue. The count must equal the point lines that follow, except for a grid header,
  // which has none.
  if (!PutEntityLine(out, "%d %d %s %s %d %d %d %d %d %d %d %d %u %d", static_cast<int>(type), shown,
                     RealText(r.lineScale).c_str(), RealText(r.lineThickness).c_str(), r.lineType,
                     std::max(colorIndex, 1), solid, palette, r.group, red, green, blue,
                     static_cast<unsigned>(r.material), r.smooth)) {
    return false;
  }
  if (type == kEntGridHeader) return true;
  const double* o = m_doc.GetOrigin();
  for (int k = 0; k < count; ++k) {
    const PointRecord& p = points[static_cast<std::size_t>(k)];
    // The point's flag byte (edges of planes and grids) follows as a fourth
    // number where it is set; readers take it from there.
    const RealText x(projection ? p.x : p.x - o[0]);
    const RealText y(projection ? p.y : p.y - o[1]);
    const RealText z(projection ? 0.0 : p.z - o[2]);
    const bool ok = p.flag ? PutEntityLine(out, "%s %s %s %d", x.c_str(), y.c_str(), z.c_str(), p.flag)
                           : PutEntityLine(out, "%s %s %s", x.c_str(), y.c_str(), z.c_str());
    if (!ok) return false;
  }
  if (keepText && IsDimensionType(type)) {
    // Characters are turned before the font part is cut, and for dimension texts alone; other
    // texts go out with their characters as stored.
    TurnDimensionCharactersForFile(text);
    return out.PutLine(CutAtFontPart(text));
  }
  if (keepText && WritesText(type)) return out.PutLine(CutAtFontPart(text));
  return true;
}
