// The native drawing writer.

#include "files/nativewrite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "app/halvapp.h"
#include "frame/curvework.h"
#include "document/explode.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/linkcache.h"
#include "files/nativelayout.h"
#include "view/halvview.h"

namespace nl = nativelayout;

// ---- Switches and sources ------------------------------------------------------

NativeSaveSwitches NativeSaveSwitches::FromApp(const CHALVApp* app) {
  NativeSaveSwitches s;
  // Without an application the switches keep the defaults of the struct.
  if (!app) return s;
  s.saveParam = app->m_nSaveParam != 0;
  s.cursorStepLarge = app->m_dCursorStepLarge;
  s.cursorStepSmall = app->m_dCursorStepSmall;
  // The four readout values come in a fixed order: angle format, angle precision, length format,
  // length precision. They are narrowed here because the settings section stores each as a 16-bit
  // word.
  const auto& readout = app->m_cmdOptions.readout;
  s.bearingAngleFormat = static_cast<std::int16_t>(readout[0]);
  s.bearingAnglePrecision = static_cast<std::int16_t>(readout[1]);
  s.bearingLengthFormat = static_cast<std::int16_t>(readout[2]);
  s.bearingLengthPrecision = static_cast<std::int16_t>(readout[3]);
  s.pointMarkType = static_cast<std::int16_t>(app->m_cmdOptions.pointMarkType);
  s.pointMarkSize = app->m_cmdOptions.pointMarkSize;
  return s;
}

// Defaults for a source that has nothing to offer. The false, null and empty answers make the
// writer leave out the sections concerned instead of failing.
bool NativeSaveSources::PictureImage(std::string_view, std::vector<std::uint8_t>&) const { return false; }
const std::vector<std::uint8_t>* NativeSaveSources::SymbolDefinition(std::string_view) const { return nullptr; }
std::vector<PointRecord> NativeSaveSources::StoredHandles() const { return {}; }
NativeWorkingPlane NativeSaveSources::WorkingPlane() const { return {}; }

// Lists the whole records of a definition block with their texts and steps over the points. It is
// lenient: at the first record that does not fit, the walk stops and the records before it are
// still returned.
std::vector<SymbolBlockRecord> ReadSymbolBlockRecords(std::span<const std::uint8_t> block) {
  std::vector<SymbolBlockRecord> records;
  std::size_t pos = kSymbolBlockHeaderBytes;
  while (pos + sizeof(EntityRecord) <= block.size()) {
    SymbolBlockRecord item;
    std::memcpy(&item.record, block.data() + pos, sizeof(EntityRecord));
    if (item.record.entityType == 0) break;
    pos += sizeof(EntityRecord);
    const auto* text = block.data() + pos;
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(text, 0, block.size() - pos));
    if (!end) break;
    item.text.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(end - text));
    pos += item.text.size() + 1;
    if (pos + 2 > block.size()) break;
    // The count is put together low byte first, so the bytes 0x2C 0x01 mean 300 points. Reading
    // single bytes also avoids an unaligned access.
    const std::size_t points = static_cast<std::size_t>(block[pos] | (block[pos + 1] << 8));
    pos += 2;
    if (pos + points * sizeof(PointRecord) > block.size()) break;
    pos += points * sizeof(PointRecord);
    // A record joins the list only after its points were found to fit, so a cut-off last record
    // does not appear.
    records.push_back(std::move(item));
  }
  return records;
}

// ---- Helpers -------------------------------------------------------------------

namespace {

// Types written as point chains of type 1 in a 2-D projection save, with
// the other renamings of that save.
}  // namespace

// The callback projects each world point, so rect comes back in view coordinates.
// WriteProjectedExtents then maps it to the page.
void ComputeProjectedExtents(const CHALVDoc& doc, const CHALVView& view, double* rect, bool selectedOnly,
                             bool allLayers) {
  doc.ComputeViewExtents(
      [&view](const PointRecord& world, double* v) {
        PointRecord p{};
        view.WorldToView(world, p);
        v[0] = p.x;
        v[1] = p.y;
        v[2] = p.z;
      },
      rect, selectedOnly ? 1 : 0, allLayers ? 1 : 0);
}

// Curves and arcs become plain vectors here because ExpandForProjection has turned their points
// into chains. A type added to that switch needs a case here too, or its chain would be read back
// as the points of a curve. The plane is renamed without being expanded.
unsigned ProjectedEntityType(unsigned type) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntCircleArc:
    case kEntPlane:
      return kEntVector;
    case kEntText2D:
      return kEntText3D;
    default:
      return type;
  }
}

// Works in place and changes count. The buffer must have the full size SizeWork gives it, since a
// curve of few points can expand into many. The type passed in must be the original one, before
// ProjectedEntityType renames it.
void ExpandForProjection(unsigned type, PointRecord* points, int& count) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      ExpandEllipse(static_cast<int>(type), points, count, 18);
      break;
    case kEntCurve:
      ExpandSplineCurve(points, count, nullptr, 200);
      break;
    case kEntBezier:
      ExpandBezierPoints(points, count, 36);
      break;
    case kEntBezierCurve:
      ExpandBezierChain(points, count, 36);
      break;
    case kEntCircleArc:
      ExpandArc(points, count, 18);
      break;
    default:
      break;
  }
}

namespace {

// Moves a point into coordinates measured from the document's origin, leaving w and flag alone.
// With the origin at x = 100 a point at x = 130 is written as 30.
PointRecord Relative(const PointRecord& p, const CHALVDoc& doc) {
  const double* o = doc.GetOrigin();
  return PointRecord{p.x - o[0], p.y - o[1], p.z - o[2], p.w, p.flag};
}

// Gives each axis of the box at least the smallest extent.
void WidenFlatAxes(const PointRecord& lower, PointRecord& upper) {
  // Only the upper corner moves. A drawing that lies flat at z = 5 gets an upper z of 5 +
  // kMinExtent, while an axis that is already wide enough stays as it is.
  if (std::fabs(upper.x - lower.x) < nl::kMinExtent) upper.x = lower.x + nl::kMinExtent;
  if (std::fabs(upper.y - lower.y) < nl::kMinExtent) upper.y = lower.y + nl::kMinExtent;
  if (std::fabs(upper.z - lower.z) < nl::kMinExtent) upper.z = lower.z + nl::kMinExtent;
}

bool WriteFlag(TagSink& out, std::uint16_t tag, bool on) { return WriteTagByte(out, tag, on ? 1 : 0); }

// Keeps the low 16 bits, so only values from -32768 to 32767 survive unchanged; 70000 would be
// written as 4464.
std::int16_t Word(std::int32_t v) { return static_cast<std::int16_t>(v); }

// Work buffer of at least the point work buffer's size: the curve expanders
// write up to that many points.
bool SizeWork(std::vector<PointRecord>& work, std::size_t points) {
  // The buffer is not made smaller again, so one vector can serve a whole run of entities and
  // after the first call seldom has to grow.
  const std::size_t wanted = std::max<std::size_t>(points + 4, PointWorkBuffer::kCapacity);
  if (work.size() >= wanted) return true;
  // Running out of memory is turned into false, which ends the save through the same path as a
  // failed write.
  try {
    work.resize(wanted);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Collects small items and hands them to the target in large pieces, so that
// a stream target sees a few big writes instead of one per item. Items are
// copied into the buffer through the sink's window, without a virtual call
// each. A refused piece fails this sink too.
class BufferedTagSink : public TagSink {
 public:
  // The allocation gives null instead of throwing. Without a buffer no window is opened, and
  // WriteBytes hands the data straight to the target.
  explicit BufferedTagSink(TagSink& target) : target_(target), buffer_(new (std::nothrow) std::uint8_t[kPiece]) {
    OpenWindow();
  }
  // The guess is passed on because the target, not this buffer, holds the whole stream.
  void ExpectBytes(std::size_t size) override { target_.ExpectBytes(size); }
  // Has to be called once after the last item: the destructor does not flush, so bytes still
  // waiting in the buffer would be lost. The buffer is opened again even when the target refuses
  // the piece, and the false result reports the refusal.
  bool Flush() {
    if (failed()) return false;
    const std::size_t used = buffer_ ? static_cast<std::size_t>(WindowPosition() - buffer_.get()) : 0;
    const bool ok = used == 0 || target_.Put(buffer_.get(), used);
    OpenWindow();
    return ok && !failed();
  }

 protected:
  // Only bytes that do not fit what is left of the buffer arrive here.
  bool WriteBytes(const void* data, std::size_t size) override {
    if (!buffer_) return target_.Put(data, size);  // no buffer to be had: straight through
    // Waiting bytes go out first, so the stream keeps its order. After that a block of 64 KB or
    // more goes directly to the target, and a smaller one is put into the emptied buffer, where it
    // is sure to fit and cannot lead back here.
    if (!Flush()) return false;
    if (size >= kPiece) return target_.Put(data, size);
    return Put(data, size);
  }

 private:
  // Starts again at the front of the buffer, which drops whatever was in it. The content must have
  // been handed on before.
  void OpenWindow() {
    if (buffer_) SetWindow(buffer_.get(), buffer_.get() + kPiece);
  }

  static constexpr std::size_t kPiece = 64 * 1024;
  TagSink& target_;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

// A generous guess at the size of a whole drawing's stream, so that its
// memory is had once: an entity's items without its points come to about
// 40 to 60 bytes (more with a text), each point to 32. Room reserved and not
// written is never touched, so guessing high costs nothing.
constexpr std::size_t kGuessBytesPerEntity = 128;
constexpr std::size_t kGuessBytesPerPoint = 32;
constexpr std::size_t kGuessBytesOutsideEntities = 64 * 1024;

// Negative counts are raised to 0 before the cast, as they would otherwise become enormous. For
// 1000 entities and 5000 points the guess is 65536 + 128000 + 160000 = 353536 bytes.
std::size_t GuessDrawingBytes(const CHALVDoc& doc) {
  const auto entities = static_cast<std::size_t>(std::max(doc.GetEntityCount(), 0));
  const auto points = static_cast<std::size_t>(std::max(doc.GetPointCount(), 0));
  return kGuessBytesOutsideEntities + entities * kGuessBytesPerEntity + points * kGuessBytesPerPoint;
}

}  // namespace

// ---- The writer ----------------------------------------------------------------

CSaveBinary::CSaveBinary(CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
                         const NativeSaveSources* sources, NativeHiddenLinePass* hiddenLines)
    : m_doc(doc), m_pView(view), m_switches(switches), m_pSources(sources), m_pHiddenLines(hiddenLines) {
  // The kind of save follows from the command running in the document, so that command must be set
  // before the writer is built. A copy to the clipboard overrules the 2-D projection switch.
  m_bClipboard = doc.m_wRunningCommand == kCmdCopy;
  m_bSaveLayer = doc.m_wRunningCommand == kCmdSaveLayer;
  m_bProjection2D = switches.projection2D && !m_bClipboard;
  m_bServingContainer = doc.m_pServerItem != nullptr || doc.m_embedding.createdForContainer;
  if (view) {
    // Finds where the world origin falls in the view. MapToPage measures from this point, so the
    // world origin lands at the page origin.
    PointRecord origin{0.0, 0.0, 0.0, 0.0, 0};
    PointRecord projected{};
    view->WorldToView(origin, projected);
    m_projectedOrigin[0] = projected.x;
    m_projectedOrigin[1] = projected.y;
    m_projectedOrigin[2] = projected.z;
    const double scale = view->GetScale();
    // MapToPage divides by this scale, so a zero, negative or non-finite value is not taken over
    // and the member keeps its initial value.
    if (std::isfinite(scale) && scale > 0.0) m_dPageScale = scale;
  }
}

// The selection rule and the layer rule both have to be met when both are in force. With neither
// in force every entity passes.
bool CSaveBinary::SaveEntityFilter(const EntityRecord& record) const {
  if ((m_bClipboard || m_switches.selectionOnly) && !(record.mark & kMarkSelected)) return false;
  if (m_bSaveLayer && !(m_doc.GetLayerStatus(record.layer) & kLayerSaveMark)) return false;
  return true;
}

// View y runs opposite to page y, hence the swapped subtraction. With the origin projected to
// (100, 200) and a scale of 2, the view point (140, 180) becomes (20, 10) on the page. Depth is
// dropped, w and flag are kept.
PointRecord CSaveBinary::MapToPage(const PointRecord& viewPoint) const {
  return PointRecord{(viewPoint.x - m_projectedOrigin[0]) / m_dPageScale,
                     (m_projectedOrigin[1] - viewPoint.y) / m_dPageScale, 0.0, viewPoint.w, viewPoint.flag};
}

std::string CSaveBinary::EntityText(const EntityRecord& record) const {
  // An id of 0 means the entity has no text. A negative character count from the document is also
  // turned into an empty string.
  if (record.stringId == 0) return {};
  char buffer[256] = {};
  const int n = m_doc.GetStringChars(buffer, record.stringId, 0);
  return std::string(buffer, static_cast<std::size_t>(std::max(n, 0)));
}

bool CSaveBinary::WriteDrawing(TagSink& target, const NativeAlongside& alongside) {
  // A flat projection needs the view it projects through.
  if (m_bProjection2D && !m_pView) return false;
  BufferedTagSink out(target);
  // The cached list belongs to one run. Entities may have changed since the last save, so it is
  // built afresh.
  m_linkingEntities.reset();
  // Has to be decided before the extents are written, because that step also measures the bounds
  // that the work running beside the writer receives later.
  m_bMeasureShown = !m_bProjection2D && WritesBeside(alongside);
  // Only a whole drawing written as it is comes near the guess.
  if (!m_bProjection2D && !m_bClipboard && !m_switches.selectionOnly && !m_bSaveLayer) {
    out.ExpectBytes(GuessDrawingBytes(m_doc));
  }
  // Once a step fails, ok keeps the later ones from running, yet control still reaches the flush
  // at the end. Pictures and symbols are written ahead of the entities, so the definitions stand
  // in the stream before the entities that use them.
  bool ok = WriteTagString(out, nl::kTitle, nl::kTitleText);
  ok = ok && (m_bProjection2D ? WriteProjectedExtents(out) : WriteExtentsSection(out));
  ok = ok && (!m_bServingContainer || WriteContainerView(out));
  ok = ok && (!m_switches.saveParam || WriteSettings(out));
  // A flat projection carries no lights, materials or working plane, and further down no symbol
  // definitions, since its symbols are written as exploded pieces.
  if (!m_bProjection2D) ok = ok && WriteLights(out) && WriteMaterials(out) && WriteWorkingPlane(out);
  ok = ok && WriteHandles(out) && WriteLayers(out) && WritePictures(out);
  if (!m_bProjection2D) ok = ok && WriteSymbols(out);
  ok = ok && (m_bProjection2D ? WriteProjectedEntities(out) : WriteEntitiesBeside(out, alongside));
  ok = ok && WriteTag(out, nl::kEndOfDrawing);
  // Flush stands first so that it runs even after a failure. The target is asked last, because it
  // may have refused a piece handed over at any time before.
  return out.Flush() && ok && !target.failed();
}

// ---- Extents, unit and drawing mode --------------------------------------------------

bool CSaveBinary::WriteExtentsCorners(TagSink& out, PointRecord lower, PointRecord upper, std::uint8_t flag2D) {
  // Both corners are passed by value, so widening them affects what is written and not the
  // caller's box. They must already be relative to the origin or in page units, since they are
  // written without the document.
  WidenFlatAxes(lower, upper);
  return WriteTag(out, nl::kExtentsBegin) && WriteTagPoint(out, nl::kExtentsLower, lower, nullptr) &&
         WriteTagPoint(out, nl::kExtentsUpper, upper, nullptr) && WriteTag(out, nl::kExtentsEnd) &&
         WriteTag(out, nl::kUnitBegin) && WriteTagDouble(out, nl::kUnitScale, m_doc.m_dDrawingUnit) &&
         WriteTag(out, nl::kUnitEnd) && WriteTag(out, nl::kDrawingModeBegin) &&
         WriteTagByte(out, nl::kDrawing2D, flag2D) && WriteTag(out, nl::kDrawingModeEnd);
}

bool CSaveBinary::WriteExtentsSection(TagSink& out) {
  const bool selectedOnly = m_bClipboard || m_switches.selectionOnly;
  // The extents follow the same choice as the entities: all layers count only when neither a
  // selection, a copy nor a layer save limits the drawing.
  const bool allLayers = !(m_switches.selectionOnly || m_bClipboard || m_bSaveLayer);
  PointRecord bounds[2];
  // The second set of bounds is asked for only when other work will run beside the writer;
  // otherwise a null pointer is passed and m_shownBounds is left alone.
  m_doc.GetDrawingBounds(bounds, selectedOnly ? 1 : 0, 1, allLayers ? 1 : 0, m_bMeasureShown ? m_shownBounds : nullptr);
  return WriteExtentsCorners(out, Relative(bounds[0], m_doc), Relative(bounds[1], m_doc),
                             m_doc.m_n2DDrawing != 0 ? 1 : 0);
}

bool CSaveBinary::WriteProjectedExtents(TagSink& out) {
  const bool selectedOnly = m_switches.selectionOnly;
  const bool allLayers = !(m_switches.selectionOnly || m_bSaveLayer);
  double rect[4] = {0.0, 0.0, 0.0, 0.0};
  ComputeProjectedExtents(m_doc, *m_pView, rect, selectedOnly, allLayers);
  const PointRecord a = MapToPage(PointRecord{rect[0], rect[1], 0.0, 0.0, 0});
  const PointRecord b = MapToPage(PointRecord{rect[2], rect[3], 0.0, 0.0, 0});
  // MapToPage turns y over, so the two y values change places and must be sorted again. With a
  // scale of 1 and the origin at 0, view y values of 10 and 50 become -10 and -50, and the lower
  // one is -50. The x values keep their order.
  const PointRecord lower{a.x, std::min(a.y, b.y), 0.0, 0.0, 0};
  const PointRecord upper{b.x, std::max(a.y, b.y), 0.0, 0.0, 0};
  return WriteExtentsCorners(out, lower, upper, 1);
}

// ---- Container view and settings ---------------------------------------------------

bool CSaveBinary::WriteContainerView(TagSink& out) {
  // Without a view there are no viewing parameters to hand the container.
  if (!m_pView) return true;
  const ViewParameters& v = m_pView->currentView;
  const ViewScrollState& s = v.scrollState;
  const PointRecord vrp{v.viewVRP[0], v.viewVRP[1], v.viewVRP[2], 0.0, 0};
  const PointRecord prp{v.viewPRP[0], v.viewPRP[1], v.viewPRP[2], 0.0, 0};
  return WriteTag(out, nl::kContainerViewBegin) && WriteTagWord(out, nl::kCvProjection, Word(v.viewProj)) &&
         WriteTagDouble(out, nl::kCvZoom, v.viewZoom) && WriteTagDouble(out, nl::kCvAngle1, v.viewXAngle) &&
         WriteTagDouble(out, nl::kCvAngle2, v.viewYAngle) && WriteTagDouble(out, nl::kCvAngle3, v.viewZAngle) &&
         WriteTagPoint(out, nl::kCvViewReference, vrp, &m_doc) &&
         WriteTagPoint(out, nl::kCvProjectionReference, prp, &m_doc) &&
         WriteTagDouble(out, nl::kCvFrontDepth, v.viewFront) && WriteTagDouble(out, nl::kCvBackDepth, v.viewBack) &&
         WriteFlag(out, nl::kCvScrollBarsShown, m_pView->scrollBarsShown != 0) &&
         WriteTagLong2(out, nl::kCvScrollTotal, s.totalSize[0], s.totalSize[1]) &&
         WriteTagLong2(out, nl::kCvScrollPage, s.pageSize[0], s.pageSize[1]) &&
         WriteTagLong2(out, nl::kCvScrollLine, s.lineSize[0], s.lineSize[1]) &&
         WriteTagLong2(out, nl::kCvScrollPosition, s.position[0], s.position[1]) &&
         WriteTagDouble2(out, nl::kCvPanOffset, v.panOffset[0], v.panOffset[1]) &&
         WriteTagDouble2(out, nl::kCvViewOrigin, m_pView->viewOrigin[0], m_pView->viewOrigin[1]) &&
         WriteTag(out, nl::kContainerViewEnd);
}

bool CSaveBinary::WriteSettings(TagSink& out) {
  const NativeSaveSwitches& a = m_switches;
  const CHALVDoc& d = m_doc;
  bool ok = WriteTag(out, nl::kSettingsBegin) && WriteTagDouble(out, nl::kSetCursorStepLarge, a.cursorStepLarge) &&
            WriteTagDouble(out, nl::kSetCursorStepSmall, a.cursorStepSmall) &&
            WriteTagWord(out, nl::kSetBearingAngleFormat, a.bearingAngleFormat) &&
            WriteTagWord(out, nl::kSetBearingAnglePrecision, a.bearingAnglePrecision) &&
            WriteTagWord(out, nl::kSetBearingLengthFormat, a.bearingLengthFormat) &&
            WriteTagWord(out, nl::kSetBearingLengthPrecision, a.bearingLengthPrecision) &&
            WriteTagWord(out, nl::kSetShowAttribute, d.m_bShowAttribute ? 1 : 0) &&
            WriteTagWord(out, nl::kSetMultipleLayer, d.m_bMultipleLayer ? 1 : 0) &&
            WriteTagWord(out, nl::kSetFilledWideLine, d.m_bFilledWideLine ? 1 : 0) &&
            WriteTagWord(out, nl::kSetPointMarkType, a.pointMarkType) &&
            WriteTagDouble(out, nl::kSetPointMarkSize, a.pointMarkSize) &&
            WriteTagDouble(out, nl::kSetPrintScale, a.printScale);
  // Grid settings are written only while the grid is shown, so a stream without them stands for a
  // hidden grid.
  if (ok && d.m_bShowGrid) {
    PointRecord centre = Relative(d.m_displayGridCenter, d);
    // In a flat save the grid centre goes through the same projection and page mapping as the
    // entity points, so the two stay in line. The view is present here, because WriteDrawing
    // refuses a projection without one.
    if (m_bProjection2D) {
      PointRecord projected{};
      m_pView->WorldToView(d.m_displayGridCenter, projected);
      centre = MapToPage(projected);
    }
    ok = WriteTagDouble(out, nl::kSetDisplayGridSize, d.m_dDisplayGridSize) &&
         WriteTagWord(out, nl::kSetShowGrid, 1) && WriteTagWord(out, nl::kSetGridType, d.m_nGridType) &&
         WriteTagLong(out, nl::kSetDisplayGridExtent, d.m_nDisplayGridExtent) &&
         WriteTagPoint(out, nl::kSetDisplayGridCenter, centre, nullptr);
  }
  if (ok && d.m_bShowSnapGrid) {
    ok = WriteTagWord(out, nl::kSetShowSnapGrid, 1) && WriteTagDouble(out, nl::kSetSnapGridSize, d.m_dSnapGridSpacing);
  }
  // Each row ties one kind of default to its four tags. A further kind needs a row here to be
  // saved.
  struct KindTags {
    DefaultKind kind;
    std::uint16_t colorCurrent, color, layerCurrent, layer;
  };
  static constexpr KindTags kKinds[] = {
      {kDefaultsDim, nl::kSetDimColorCurrent, nl::kSetDimColor, nl::kSetDimLayerCurrent, nl::kSetDimLayer},
      {kDefaultsText, nl::kSetTextColorCurrent, nl::kSetTextColor, nl::kSetTextLayerCurrent, nl::kSetTextLayer},
      {kDefaultsAttr, nl::kSetAttrColorCurrent, nl::kSetAttrColor, nl::kSetAttrLayerCurrent, nl::kSetAttrLayer},
  };
  for (const KindTags& k : kKinds) {
    // The kind itself is the index, so the order of the rows decides only the order in the stream.
    const KindDefaults& v = d.m_kindDefaults[static_cast<std::size_t>(k.kind)];
    ok = ok && WriteFlag(out, k.colorCurrent, v.useCurrentColor) && WriteTagLong(out, k.color, v.color) &&
         WriteFlag(out, k.layerCurrent, v.useCurrentLayer) && WriteTagWord(out, k.layer, v.layer);
  }
  return ok && WriteTag(out, nl::kSettingsEnd);
}

// ---- Lights, materials, working plane ------------------------------------------------

bool CSaveBinary::WriteLights(TagSink& out) {
  bool ok = WriteTag(out, nl::kLightsBegin);
  for (int i = 0; ok && i < kDocLightCount; ++i) {
    LightRecord light{};
    // Lights that are off are left out. Those written carry no index, so a reader knows them by
    // their order alone.
    if (!m_doc.GetLight(i, light) || light.on == 0) continue;
    ok = WriteTag(out, nl::kLightBegin) && WriteTagDouble(out, nl::kLightHorizontal, light.horizontalAngle) &&
         WriteTagDouble(out, nl::kLightVertical, light.verticalAngle) &&
         WriteTagDouble(out, nl::kLightIntensity, light.intensity) && WriteTag(out, nl::kLightEnd);
  }
  return ok && WriteTag(out, nl::kLightsEnd);
}

bool CSaveBinary::WriteMaterials(TagSink& out) {
  bool ok = WriteTag(out, nl::kMaterialsBegin);
  const std::uint16_t count = m_doc.Materials().GetCount();
  for (std::uint16_t i = 0; ok && i < count; ++i) {
    MaterialRecord m{};
    m_doc.GetMaterial(i, m);
    // Red sits in the lowest byte, then green, then blue, under a fixed top byte. Red 0x10, green
    // 0x20 and blue 0x30 give 0x02302010.
    const std::int32_t color = 0x02000000 | m.red | (m.green << 8) | (m.blue << 16);
    // The name goes out through strnlen because it may fill its array completely, with no closing
    // zero to stop at.
    ok = WriteTag(out, nl::kMaterialBegin) && WriteTagByte(out, nl::kMatAmbient, m.ambient) &&
         WriteTagByte(out, nl::kMatDiffuse, m.diffuse) && WriteTagByte(out, nl::kMatSpecular, m.specular) &&
         WriteTagByte(out, nl::kMatContrast, m.contrast) && WriteTagByte(out, nl::kMatTextureScale, m.textureScale) &&
         WriteTagByte(out, nl::kMatTextureType, m.textureType) && WriteTagLong(out, nl::kMatColor, color) &&
         WriteTagByte(out, nl::kMatShading1, m.byte9) && WriteTagByte(out, nl::kMatShading2, m.byte10) &&
         WriteTagString(out, nl::kMatName, std::string_view(m.name, strnlen(m.name, sizeof m.name))) &&
         WriteTag(out, nl::kMaterialEnd);
  }
  return ok && WriteTag(out, nl::kMaterialsEnd);
}

bool CSaveBinary::WriteWorkingPlane(TagSink& out) {
  // Neither a clipboard copy nor a save without sources has a working plane to write. Leaving it
  // out counts as success, so the save goes on.
  if (m_bClipboard || !m_pSources) return true;
  const NativeWorkingPlane plane = m_pSources->WorkingPlane();
  if (!plane.set) return true;
  const double rotation[4] = {plane.rotation.cosA, plane.rotation.sinA, plane.rotation.cosB, plane.rotation.sinB};
  return WriteTag(out, nl::kWorkingPlaneBegin) && WriteTagPoint(out, nl::kPlanePoint, plane.origin, &m_doc) &&
         WriteTagDoubleArray(out, nl::kPlaneRotation, rotation) &&
         WriteTagDouble(out, nl::kPlaneDepth, plane.depth) && WriteTag(out, nl::kWorkingPlaneEnd);
}

// ---- Handles and layers ----------------------------------------------------------------

bool CSaveBinary::WriteHandles(TagSink& out) {
  std::vector<PointRecord> handles;
  const CHALVDoc::SelectionHandles& selection = m_doc.Handles();
  // The clamp keeps a count outside the valid range from reaching past the handle array.
  const int selected = std::clamp(selection.count, 0, nl::kMaxHandles);
  // A copy takes the selection's handles whenever there are some, while a selection save needs the
  // saveHandles switch too. If neither applies, the source's stored handles are used, again only
  // with that switch on.
  if (selected > 0 && (m_bClipboard || (m_switches.selectionOnly && m_switches.saveHandles))) {
    handles.assign(selection.points, selection.points + selected);
  } else if (m_switches.saveHandles && m_pSources) {
    handles = m_pSources->StoredHandles();
    if (handles.size() > static_cast<std::size_t>(nl::kMaxHandles)) handles.resize(nl::kMaxHandles);
  }
  // An empty section must not be written: ReadDrawingExtents refuses a drawing whose handles
  // section has no handles.
  if (handles.empty()) return true;
  return WriteTag(out, nl::kHandlesBegin) && WriteTagPointList(out, nl::kHandlePoints, handles, &m_doc) &&
         WriteTag(out, nl::kHandlesEnd);
}

bool CSaveBinary::WriteLayers(TagSink& out) {
  bool ok = WriteTag(out, nl::kLayersBegin) && WriteTagWord(out, nl::kCurrentLayer, m_doc.m_nLayer);
  for (int i = 0; ok && i < kLayerCount; ++i) {
    std::string name = m_doc.GetLayerName(i);
    // Without saveDouble the names are cut to the short length. The local string is a copy, so the
    // document keeps the full name.
    if (!m_switches.saveDouble && name.size() > nl::kShortLayerName) name.resize(nl::kShortLayerName);
    // Index, name and status are written as a group for every layer, used or not, and the index
    // comes first to say which layer the other two belong to.
    ok = WriteTagWord(out, nl::kLayerIndex, Word(i)) && WriteTagString(out, nl::kLayerName, name) &&
         WriteTagWord(out, nl::kLayerStatus, Word(m_doc.GetLayerStatus(i)));
  }
  return ok && WriteTag(out, nl::kLayersEnd);
}

// ---- Pictures and symbols ---------------------------------------------------------------

const std::vector<std::uint8_t>* CSaveBinary::CachedSymbol(std::string_view name) const {
  return m_pSources ? m_pSources->SymbolDefinition(name) : nullptr;
}

// Collects the pictures a symbol definition uses, at any depth. Pictures count only with a line
// type of 1, while nested symbols are followed whatever theirs is. The walking set outlives the
// call, so a symbol that contains itself through another ends the recursion, and one used many
// times is read once.
void CSaveBinary::MarkSymbolPictures(std::string_view symbol, std::set<std::string>& pictures,
                                     std::set<std::string>& walking) {
  const std::vector<std::uint8_t>* block = CachedSymbol(symbol);
  // A symbol already being walked (or walked before) is not entered again.
  if (!block || !walking.insert(LinkCache::Key(symbol)).second) return;
  for (const SymbolBlockRecord& item : ReadSymbolBlockRecords(*block)) {
    if (item.record.entityType == kEntBitmap && item.record.lineType == 1) {
      pictures.insert(LinkCache::Key(item.text));
    } else if (item.record.entityType == kEntSymbol) {
      MarkSymbolPictures(item.text, pictures, walking);
    }
  }
}

const std::vector<std::int32_t>& CSaveBinary::LinkingEntities() {
  // The list is built once per save, since both the picture and the symbol section need it, and
  // each would otherwise read every record of the drawing. It holds indexes, so it is valid only
  // while no entity is added or removed.
  if (m_linkingEntities) return *m_linkingEntities;
  std::vector<std::int32_t>& found = m_linkingEntities.emplace();
  const std::int32_t count = m_doc.GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i) {
    EntityRecord r;
    m_doc.GetEntityRecord(i, r);
    // The filter is applied here, so files used only by entities that are not saved do not enter
    // the stream.
    if ((r.entityType == kEntBitmap || r.entityType == kEntSymbol) && SaveEntityFilter(r)) found.push_back(i);
  }
  return found;
}

void CSaveBinary::MarkPicturesToSave(std::set<std::string>& pictures) {
  // One set serves all inserts, so a symbol inserted a hundred times has its definition walked
  // once. The pictures are gathered as keys, which joins repeated uses into one entry.
  std::set<std::string> walked;
  for (const std::int32_t i : LinkingEntities()) {
    EntityRecord r;
    m_doc.GetEntityRecord(i, r);
    if (r.entityType == kEntBitmap && r.lineType == 1) {
      pictures.insert(LinkCache::Key(EntityText(r)));
    } else if (r.entityType == kEntSymbol) {
      MarkSymbolPictures(EntityText(r), pictures, walked);
    }
  }
}

void CSaveBinary::MarkNestedSymbols(std::string_view symbol, std::set<std::string>& symbols,
                                    std::set<std::string>& walking) {
  const std::vector<std::uint8_t>* block = CachedSymbol(symbol);
  if (!block || !walking.insert(LinkCache::Key(symbol)).second) return;
  for (const SymbolBlockRecord& item : ReadSymbolBlockRecords(*block)) {
    if (item.record.entityType != kEntSymbol) continue;
    // A nested symbol is saved only if its line type is 1 and its definition can be had. The walk
    // goes into it in either case, because a deeper one may meet both conditions.
    if (item.record.lineType == 1 && CachedSymbol(item.text)) symbols.insert(LinkCache::Key(item.text));
    MarkNestedSymbols(item.text, symbols, walking);
  }
}

void CSaveBinary::MarkSymbolsToSave(std::set<std::string>& symbols) {
  std::set<std::string> walked;
  for (const std::int32_t i : LinkingEntities()) {
    EntityRecord r;
    m_doc.GetEntityRecord(i, r);
    if (r.entityType != kEntSymbol) continue;
    const std::string name = EntityText(r);
    if (!CachedSymbol(name)) continue;
    // The nested symbols are looked at even when this insert is not itself marked for saving,
    // since something inside it may be.
    MarkNestedSymbols(name, symbols, walked);
    if (r.lineType == 1) symbols.insert(LinkCache::Key(name));
  }
}

namespace {

// The result is a view into key, so the string must live until the name is written. The cut
// applies to the written name alone; lookups use the full key.
std::string_view LinkName(const std::string& key) {
  return std::string_view(key).substr(0, nl::kMaxLinkName);
}

}  // namespace

bool CSaveBinary::WritePictures(TagSink& out) {
  if (!m_pSources) return true;
  std::set<std::string> marked;
  MarkPicturesToSave(marked);
  // The section is opened at the first picture that really has an image. If none has one, neither
  // a begin nor an end tag is written.
  bool opened = false;
  for (const std::string& name : marked) {
    std::vector<std::uint8_t> image;
    // A picture whose image cannot be had is left out.
    if (!m_pSources->PictureImage(name, image)) continue;
    if (!opened && !WriteTag(out, nl::kPicturesBegin)) return false;
    opened = true;
    if (!WriteTagBlock(out, nl::kPicture, LinkName(name), image)) return false;
  }
  return !opened || WriteTag(out, nl::kPicturesEnd);
}

bool CSaveBinary::WriteSymbols(TagSink& out) {
  if (!m_pSources) return true;
  std::set<std::string> marked;
  MarkSymbolsToSave(marked);
  // As with the pictures, the begin tag waits for the first definition, so an empty section cannot
  // arise.
  bool opened = false;
  for (const std::string& name : marked) {
    const std::vector<std::uint8_t>* block = CachedSymbol(name);
    if (!block) continue;
    if (!opened && !WriteTag(out, nl::kSymbolsBegin)) return false;
    opened = true;
    if (!WriteTagBlock(out, nl::kSymbol, LinkName(name), *block)) return false;
  }
  return !opened || WriteTag(out, nl::kSymbolsEnd);
}

// ---- Entity records ----------------------------------------------------------------------

bool CSaveBinary::WriteEntityAttributes(TagSink& out, const EntityRecord& r, std::string_view text, bool hasText) {
  // Group, solid and material are references to other parts of a drawing, and a flat projection
  // writes none of them.
  const bool links = !m_bProjection2D;
  bool ok = WriteTag(out, nl::kAttributesBegin) && WriteTagWord(out, nl::kEntType, r.entityType) &&
            WriteTagWord(out, nl::kEntPointCount, static_cast<std::int16_t>(r.pointCount)) &&
            WriteTagLong(out, nl::kEntColor, r.color);
  // From here on most attributes are written only when they differ from a default: line type 0,
  // scale 1, thickness 0, and so on. The reader has to start from the same values, so a changed
  // default must be changed on both sides.
  if (ok && r.lineType != 0) ok = WriteTagWord(out, nl::kEntLineType, r.lineType);
  if (ok && r.lineScale != 1.0f) ok = WriteTagDouble(out, nl::kEntLineScale, r.lineScale);
  if (ok && r.lineThickness != 0.0f) ok = WriteTagDouble(out, nl::kEntThickness, r.lineThickness);
  if (ok && links && r.group != 0) ok = WriteTagWord(out, nl::kEntGroup, r.group);
  if (ok && links && r.solid != 0) ok = WriteTagWord(out, nl::kEntSolid, r.solid);
  if (ok && links && r.material != 0) ok = WriteTagWord(out, nl::kEntMaterial, static_cast<std::int16_t>(r.material));
  // Smooth works the other way round from its neighbours: it is on by default, and only the value
  // 0 is written.
  if (ok && r.smooth == 0) ok = WriteTagByte(out, nl::kEntSmooth, 0);
  if (ok && r.filled != 0) ok = WriteTagByte(out, nl::kEntFilled, r.filled);
  ok = ok && WriteTagWord(out, nl::kEntLayer, r.layer);
  if (ok && r.texture.bytes[0] != 0) {
    // The texture name is written at the full size of its array, including any zeros after the
    // text.
    ok = WriteTagString(out, nl::kEntTexture,
                        std::string_view(reinterpret_cast<const char*>(r.texture.bytes), sizeof r.texture.bytes));
  }
  // The flag is separate from the text, so an entity with a string id whose text is empty still
  // gets an empty text item.
  if (ok && hasText) ok = WriteTagString(out, nl::kEntText, text);
  return ok && WriteTag(out, nl::kAttributesEnd);
}

bool CSaveBinary::WriteEntityPoints(TagSink& out, std::span<const PointRecord> points) {
  return WriteTag(out, nl::kPointsBegin) && WriteTagPointList(out, nl::kEntPoints4, points, &m_doc) &&
         WriteTag(out, nl::kPointsEnd);
}

bool CSaveBinary::WriteEntity(TagSink& out, std::int32_t entity, std::vector<PointRecord>& work) {
  EntityRecord r;
  m_doc.GetEntityRecord(entity, r);
  const std::string text = EntityText(r);
  if (!WriteTag(out, nl::kEntityBegin) || !WriteEntityAttributes(out, r, text, r.stringId != 0)) return false;
  // A point list of no points would fail the reader, so an entity without
  // points (a grid header, or one stored with none) gets no point block.
  if (r.firstPoint >= 0 && r.entityType != kEntGridHeader && r.pointCount > 0) {
    // The work buffer is passed in and reused, which saves an allocation for each entity. Failing
    // to size it fails the entity and with it the save.
    if (!SizeWork(work, r.pointCount)) return false;
    m_doc.GetPoints(work.data(), r.pointCount, r.firstPoint);
    if (!WriteEntityPoints(out, std::span<const PointRecord>(work.data(), r.pointCount))) return false;
  }
  return WriteTag(out, nl::kEntityEnd);
}

bool CSaveBinary::WriteEntities(TagSink& out) {
  std::vector<PointRecord> work;
  const std::int32_t count = m_doc.GetEntityCount();
  // Without a selection or layer rule every entity is written: no need to
  // read each record twice.
  const bool filtered = m_bClipboard || m_switches.selectionOnly || m_bSaveLayer;
  for (std::int32_t i = 0; i < count; ++i) {
    if (filtered) {
      EntityRecord r;
      m_doc.GetEntityRecord(i, r);
      if (!SaveEntityFilter(r)) continue;
    }
    if (!WriteEntity(out, i, work)) return false;
  }
  return true;
}

namespace {

// Joins a started thread at the end of a scope, however it ends.
class JoinAtEnd {
 public:
  explicit JoinAtEnd(std::thread& thread) : thread_(thread) {}
  // A std::thread destroyed while still joinable ends the program, so the join must also happen
  // when an exception leaves the scope. The thread has to be running already, as joining one that
  // was not started throws.
  ~JoinAtEnd() { thread_.join(); }
  // A copy would try to join the same thread a second time.
  JoinAtEnd(const JoinAtEnd&) = delete;
  JoinAtEnd& operator=(const JoinAtEnd&) = delete;

 private:
  std::thread& thread_;
};

}  // namespace

bool CSaveBinary::WritesBeside(const NativeAlongside& alongside) const {
  // WriteDrawing asks this before the extents and WriteEntitiesBeside asks it again later. Both
  // must get the same answer, or the work beside the writer would run with bounds that were not
  // measured.
  const bool filtered = m_bClipboard || m_switches.selectionOnly || m_bSaveLayer;
  // In the animation mode the caller's pictures show the entities where
  // their matrices put them, which the writer's stored-geometry scope hides.
  return alongside && !filtered && !m_doc.m_bAnimationMode;
}

bool CSaveBinary::WriteEntitiesBeside(TagSink& out, const NativeAlongside& alongside) {
  if (!WritesBeside(alongside)) return WriteEntities(out);
  // The worker reads the records, points and texts through the pins the
  // entry took, so it touches no lock count, and nothing it reads changes
  // meanwhile.
  bool ok = false;
  // While the worker runs, it alone writes to out and ok; this thread must leave both alone until
  // the join.
  std::thread worker;
  try {
    worker = std::thread([this, &out, &ok] {
      // An exception that leaves a thread's function ends the program, so it is caught inside the
      // worker and turned into a failed save.
      try {
        ok = WriteEntities(out);
      } catch (const std::exception&) {
        ok = false;
      }
    });
  } catch (const std::system_error&) {
    // No thread to be had: the records here, the caller's work after.
    return WriteEntities(out);
  }
  {
    // The inner scope makes the join happen before ok is read below. The caller's work runs on the
    // calling thread in the meantime, with the bounds measured for the extents section.
    const JoinAtEnd join(worker);
    alongside(m_shownBounds);
  }
  return ok;
}

// ---- The 2-D projection save ----------------------------------------------------------------

bool CSaveBinary::WritePageList(TagSink& out, std::span<PointRecord> points, bool alreadyView) {
  // Converts the points in place, first to view coordinates if they are still in world ones and
  // then to the page. The caller's buffer therefore holds page points afterwards and cannot be
  // used as input again.
  if (!alreadyView) m_pView->WorldToViewArray(points.data(), points.data(), static_cast<int>(points.size()), false);
  for (PointRecord& p : points) p = MapToPage(p);
  return WriteTag(out, nl::kPointsBegin) && WriteTagPointList(out, nl::kEntPoints3, points, nullptr) &&
         WriteTag(out, nl::kPointsEnd);
}

bool CSaveBinary::WriteProjectedEntity(TagSink& out, std::int32_t entity, std::vector<PointRecord>& work) {
  EntityRecord r;
  m_doc.GetEntityRecord(entity, r);
  const std::string text = EntityText(r);
  int count = 0;
  if (r.firstPoint >= 0 && r.pointCount > 0) {
    if (!SizeWork(work, r.pointCount)) return false;
    count = r.pointCount;
    // Points are fetched and expanded under the entity's own type, and the type is renamed only
    // below. Swapping the two would make a curve look like a vector, and it would be written
    // unexpanded.
    m_doc.GetEntityPointRange(entity, 0, count, work.data());
    ExpandForProjection(r.entityType, work.data(), count);
  }
  // Expansion can change the count a great deal, so it is checked against the tag limit before it
  // is narrowed to 16 bits.
  if (count < 0 || static_cast<std::size_t>(count) > kMaxTagCount) return false;
  r.entityType = static_cast<std::uint8_t>(ProjectedEntityType(r.entityType));
  r.pointCount = static_cast<std::uint16_t>(count);
  if (!WriteTag(out, nl::kEntityBegin) || !WriteEntityAttributes(out, r, text, r.stringId != 0)) return false;
  if (count > 0 && !WritePageList(out, std::span<PointRecord>(work.data(), static_cast<std::size_t>(count)), false)) {
    return false;
  }
  return WriteTag(out, nl::kEntityEnd);
}

namespace {

// Entity type codes the projection explodes before writing: symbols always,
// dimensions, point marks and grids when no hidden-line pass runs.
constexpr char kExplodeSymbols[] = {static_cast<char>(kEntSymbol), 0};
// These lists are passed on as plain char pointers, so the closing zero is what marks their end.
constexpr char kExplodeOthers[] = {74, 75, 76, 77, 78, 79, 80, 81, static_cast<char>(kEntPointMark),
                                   static_cast<char>(kEntGridHeader), 0};

}  // namespace

ProjectionPieces::ProjectionPieces(CHALVDoc& doc, std::span<const char* const> filters, int flags)
    : m_doc(doc), m_start(doc.GetEntityCount()) {
  // The walker marks the entities it converted; the marks of the drawing are
  // kept here and put back once the added pieces are gone again.
  m_marks.resize(static_cast<std::size_t>(m_start));
  for (std::int32_t i = 0; i < m_start; ++i) {
    // The original flags are saved before the work mark is cleared. Once the walker has run, a
    // work mark on one of these entities means that it was converted, not that it was marked
    // earlier.
    m_marks[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(m_doc.GetEntityFlags(i));
    m_doc.SetEntityFlags(i, m_marks[static_cast<std::size_t>(i)] & ~kMarkWork);
  }
  // The filters run one after the other, so pieces added by the first are already in the document
  // when the second starts. All pieces stand at or after m_start.
  for (const char* filter : filters) ExplodeDocumentEntities(m_doc, filter, flags | kExplodeMarkSources, m_doc.m_wRunningCommand);
}

// Covers the paths that leave before Remove was called. A second call does nothing, so calling it
// by hand to learn the result does no harm.
ProjectionPieces::~ProjectionPieces() { Remove(); }

bool ProjectionPieces::Remove() {
  if (m_bRemoved) return true;
  // Set before the work begins, so a removal that fails is not tried again from the destructor.
  m_bRemoved = true;
  bool ok = true;
  // Remove the pieces: only they carry the never-drawn mark now.
  for (std::int32_t i = 0; i < m_start; ++i) {
    // Entities of the drawing may carry the never-drawn mark themselves. It is taken off them for
    // now, or the deletion below would remove them along with the pieces.
    m_doc.SetEntityFlags(i, m_marks[static_cast<std::size_t>(i)] & ~kMarkNeverDrawn);
  }
  const std::int32_t end = m_doc.GetEntityCount();
  if (end > m_start) {
    for (std::int32_t i = m_start; i < end; ++i) m_doc.SetEntityFlags(i, kMarkNeverDrawn);
    m_doc.DeleteMarkedEntities(kMarkNeverDrawn, 1);
    // Pieces that could not be removed would change the drawing: fail.
    if (m_doc.GetEntityCount() != m_start) ok = false;
  }
  // Puts back the complete saved flags, including any never-drawn mark lifted above. This relies
  // on the drawing's own entities having kept their indexes, which holds because the pieces were
  // added behind them.
  for (std::size_t i = 0; i < m_marks.size(); ++i) m_doc.SetEntityFlags(static_cast<std::int32_t>(i), m_marks[i]);
  return ok;
}

bool CSaveBinary::WriteProjectedEntities(TagSink& out) {
  // These flags repeat the rules of SaveEntityFilter for the walker, so that pieces are made only
  // from entities that would be saved.
  int flags = 0;
  if (m_switches.selectionOnly) flags |= kExplodeSelectedOnly;
  if (m_bSaveLayer) flags |= kExplodeSaveLayerOnly;
  // Both the switch and a pass are needed. With hidden-line removal only the first filter is used,
  // so only symbols are exploded and the pass receives the other types whole.
  const bool hidden = m_switches.hiddenLineRemoval && m_pHiddenLines;
  const char* const filters[] = {kExplodeSymbols, kExplodeOthers};
  ProjectionPieces pieces(m_doc, std::span<const char* const>(filters, hidden ? 1 : 2), flags);

  bool ok = true;
  if (hidden) {
    ok = m_pHiddenLines->Run(*this, out, pieces.Start());
  } else {
    std::vector<PointRecord> work;
    const std::int32_t start = pieces.Start();
    // Read after the pieces were made, so the loop covers them too. With 10 entities and 4 pieces
    // added, start is 10 and count is 14.
    const std::int32_t count = m_doc.GetEntityCount();
    for (std::int32_t i = 0; ok && i < count; ++i) {
      EntityRecord r;
      m_doc.GetEntityRecord(i, r);
      // Converted sources are written through their pieces only.
      if (pieces.IsReplaced(i, r)) continue;
      // The selection and layer rules hold for the sources; their pieces
      // were chosen by the same rules when they were made.
      if (i < start && !SaveEntityFilter(r)) continue;
      // Grid headers and rows that were not replaced by pieces are left out of the flat drawing.
      if (r.entityType == kEntGridHeader || r.entityType == kEntGridRow) continue;
      ok = WriteProjectedEntity(out, i, work);
    }
  }
  // Remove comes first so that the document is restored even after a failed write. If it cannot be
  // restored, the save counts as failed although everything was written.
  return pieces.Remove() && ok;
}

bool CSaveBinary::WritePlainEntity(TagSink& out, const EntityRecord& record, std::span<const PointRecord> viewPoints) {
  // The points must be in view coordinates already. A list longer than one tag can count is
  // refused, not cut.
  if (!m_pView || viewPoints.size() > kMaxTagCount) return false;
  EntityRecord r = record;
  // Works on a copy of the record. Values set to zero here are the defaults, so
  // WriteEntityAttributes writes no items for them. The string id stays, and with it the text.
  r.group = 0;
  r.solid = 0;
  r.lineType = 0;
  r.lineThickness = 0.0f;
  r.filled = 0;
  r.pointCount = static_cast<std::uint16_t>(viewPoints.size());
  const std::string text = EntityText(r);
  if (!WriteTag(out, nl::kEntityBegin) || !WriteEntityAttributes(out, r, text, r.stringId != 0)) return false;
  if (!viewPoints.empty()) {
    // WritePageList changes the points in place and the caller's span is read-only, so it gets a
    // copy.
    std::vector<PointRecord> page(viewPoints.begin(), viewPoints.end());
    if (!WritePageList(out, page, true)) return false;
  }
  return WriteTag(out, nl::kEntityEnd);
}

// ---- Entry -------------------------------------------------------------------------------

bool WriteNativeDrawing(TagSink& out, CHALVDoc& doc, CHALVView* view, const NativeSaveSwitches& switches,
                        const NativeSaveSources* sources, NativeHiddenLinePass* hiddenLines,
                        const NativeAlongside& alongside) {
  // Both scopes are created before the writer and end after it, so they cover the whole save,
  // including the worker thread that reads records through the pins they hold.
  const CHALVDoc::StoredGeometryScope stored(doc);
  const CHALVDoc::RecordPassScope pass(doc);
  CSaveBinary writer(doc, view, switches, sources, hiddenLines);
  return writer.WriteDrawing(out, alongside);
}
