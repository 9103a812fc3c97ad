// The native reader's section readers: extents, handles, layers, materials,
// lights, working plane, container view, settings, pictures and symbols.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/halvapp.h"
#include "core/settingranges.h"
#include "document/halvdoc.h"
#include "files/nativelayout.h"
#include "files/nativeread.h"
#include "files/nativereaditems.h"

namespace nl = nativelayout;
using nativeitems::ReadDouble;
using nativeitems::ReadInt16;
using nativeitems::ReadInt32;
using nativeitems::ReadPoint;
using nativeitems::ReadSectionItems;

namespace {

// Settings only the reader takes (the writer does not put them).
constexpr std::uint16_t kSetTextSize = 1012;
constexpr std::uint16_t kSetTextAngle = 1013;
constexpr std::uint16_t kSetExtraReal = 1014;
constexpr std::uint16_t kSetBalloonSize = 1036;
constexpr std::uint16_t kSetDroppedList = 3000;
constexpr std::uint16_t kSetDigitizerMode = 6020;

// The largest block a 9000-range item may bring.
constexpr std::uint32_t kMaxLinkedBlock = 256u * 1024u * 1024u;
// ReadLinkedBlock reads a payload in pieces of this size and grows its block by one piece at a
// time.
constexpr std::size_t kBlockPiece = 64 * 1024;
// Entity records store a 16-bit material index, so the remap table is kept within what such an
// index can reach.
constexpr std::size_t kMaxRemapEntries = 0xFFFF;

// Compares the coordinates exactly, with no tolerance, and ignores the record's other fields. A
// coordinate that is NaN makes two points differ.
bool SamePoint(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Display grid centre coordinates beyond this are taken as 0.
double GridCentreCoordinate(double v) { return std::fabs(v) > 100000.0 || std::isnan(v) ? 0.0 : v; }

// Colours are packed with red in the low byte: 0x00FF8040 gives red 0x40 at shift 0, green 0x80 at
// shift 8 and blue 0xFF at shift 16. The mask also drops the sign bits that shifting a negative
// value brings in.
std::uint8_t ColorByte(std::int32_t color, int shift) { return static_cast<std::uint8_t>((color >> shift) & 0xFF); }

}  // namespace

// ---- Extents and handles ------------------------------------------------------------------

bool CRetrieveBinary::ReadExtents(TagSource& in, PointRecord& lower, PointRecord& upper) {
  // The corners may come in either order, and a repeated one overwrites the earlier. A corner the
  // section lacks leaves the caller's value untouched, so the caller has to set both beforehand.
  return ReadSectionItems(in, m_wTag, nl::kExtentsEnd, [&](std::uint16_t tag) {
    if (tag == nl::kExtentsLower) return ReadPoint(in, lower) ? 1 : 0;
    if (tag == nl::kExtentsUpper) return ReadPoint(in, upper) ? 1 : 0;
    return -1;
  });
}

// points needs room for nl::kMaxHandles records; work is scratch space that each list overwrites.
// A section without a list succeeds with count 0.
bool CRetrieveBinary::ReadHandles(TagSource& in, std::span<PointRecord> work, PointRecord* points, int& count) {
  count = 0;
  return ReadSectionItems(in, m_wTag, nl::kHandlesEnd, [&](std::uint16_t tag) {
    if (tag != nl::kHandlePoints) return -1;
    int listed = 0;
    if (!ReadBinPointList(work, listed, in)) return 0;
    // The last list counts; repeated points go, the first is kept.
    count = 0;
    // The limit applies to distinct points, not to listed ones: a list A, A, B yields A, B, and
    // repeats do not use up room that a later distinct point could take.
    for (int i = 0; i < listed && count < nl::kMaxHandles; ++i) {
      const PointRecord& p = work[static_cast<std::size_t>(i)];
      if (std::none_of(points, points + count, [&](const PointRecord& q) { return SamePoint(p, q); })) {
        // The handle is rebuilt from its coordinates, so whatever else the list stored with the
        // point is replaced by zeros.
        points[count++] = PointRecord{p.x, p.y, p.z, 0.0, 0};
      }
    }
    return 1;
  });
}

// ---- Layers -----------------------------------------------------------------------------------

bool CRetrieveBinary::ReadLayers(TagSource& in, bool openMode) {
  // Names are cleared first so that layers the drawing does not name do not keep those of the
  // document's earlier state. Outside open mode the document's layers stay as they are, and the
  // section is merely passed over.
  if (openMode) {
    for (int i = 0; i < kLayerCount; ++i) m_doc.SetLayerName(i, "");
  }
  // Name and status items apply to the layer index read last. Until one arrives the index is -1,
  // which is not valid, so such items are consumed and dropped.
  int layer = -1;
  const bool ok = ReadSectionItems(in, m_wTag, nl::kLayersEnd, [&](std::uint16_t tag) {
    std::int16_t word = 0;
    const bool valid = settingranges::IsLayer(layer);
    switch (tag) {
      case nl::kLayerIndex:
        if (!ReadInt16(in, word)) return 0;
        layer = word;
        return 1;
      case nl::kLayerName: {
        // Returning -1 before anything is read matters: SkipTaggedItem expects the payload still
        // in the stream.
        if (!openMode) return -1;
        std::string name;
        if (!nativeitems::ReadText(in, name, kLayerNameMax)) return 0;
        if (valid) m_doc.SetLayerName(layer, name);
        return 1;
      }
      case nl::kLayerStatus:
        if (!openMode) return -1;
        if (!ReadInt16(in, word)) return 0;
        // Bits other than visible and editable are masked off, so a stored status cannot put
        // unknown flags into the document.
        if (valid) m_doc.SetLayerStatus(layer, word & (kLayerVisible | kLayerEditable));
        return 1;
      case nl::kCurrentLayer:
        if (!openMode) return -1;
        if (!ReadInt16(in, word)) return 0;
        // The current layer is an item of its own and leaves the index for the following name and
        // status items unchanged. A value that is no layer keeps the present current layer.
        if (settingranges::IsLayer(word)) m_doc.m_nLayer = word;
        return 1;
      default:
        return -1;
    }
  });
  // Runs after a failed section too, because the current layer may already have changed by then.
  if (openMode) m_pHost->ShowCurrentLayerInBar(m_doc);
  return ok;
}

// ---- Materials --------------------------------------------------------------------------------

bool CRetrieveBinary::ReadMaterials(TagSource& in) {
  // A material's position in the table is its order in the stream, and the entry is its index in
  // the document. With a table of 0, 5, 3, a stored index 1 becomes 5. ReadSymbols maps through
  // this table, so symbols read while it is empty get material 0 throughout.
  m_materialRemap.clear();
  return ReadSectionItems(in, m_wTag, nl::kMaterialsEnd, [&](std::uint16_t tag) {
    if (tag != nl::kMaterialBegin) return -1;
    if (m_materialRemap.size() >= kMaxRemapEntries) return 0;
    return ReadMaterial(in, static_cast<int>(m_materialRemap.size())) ? 1 : 0;
  });
}

// index must equal the size of the remap table on entry: success appends one entry, while failure
// writes the entry at index. Either way the table grows by exactly one, which keeps later
// positions in step with the stream.
bool CRetrieveBinary::ReadMaterial(TagSource& in, int index) {
  MaterialRecord rec{};
  // Starting from material 0 gives usable values to the properties the stream leaves out.
  m_doc.GetMaterial(0, rec);
  const bool ok = ReadSectionItems(in, m_wTag, nl::kMaterialEnd, [&](std::uint16_t tag) {
    // The byte-sized properties just select their target here and share the read after the switch.
    // The other cases return by themselves, so the pointer is set whenever that read is reached.
    std::uint8_t* byteField = nullptr;
    switch (tag) {
      case nl::kMatAmbient: byteField = &rec.ambient; break;
      case nl::kMatDiffuse: byteField = &rec.diffuse; break;
      case nl::kMatSpecular: byteField = &rec.specular; break;
      case nl::kMatContrast: byteField = &rec.contrast; break;
      case nl::kMatTextureScale: byteField = &rec.textureScale; break;
      case nl::kMatTextureType: byteField = &rec.textureType; break;
      case nl::kMatShading1: byteField = &rec.byte9; break;
      case nl::kMatShading2: byteField = &rec.byte10; break;
      case nl::kMatColor: {
        std::int32_t color = 0;
        if (!ReadInt32(in, color)) return 0;
        rec.red = ColorByte(color, 0);
        rec.green = ColorByte(color, 8);
        rec.blue = ColorByte(color, 16);
        return 1;
      }
      case nl::kMatName: {
        std::string name;
        if (!nativeitems::ReadText(in, name, MaterialTable::kMaxNameLength)) return 0;
        // The copy below brings no terminator; clearing the field first supplies it and removes
        // the rest of the name taken from material 0.
        std::memset(rec.name, 0, sizeof rec.name);
        std::memcpy(rec.name, name.data(), name.size());
        return 1;
      }
      default:
        return -1;
    }
    return ReadBinByte(*byteField, in) ? 1 : 0;
  });
  if (!ok) {
    // The damaged material still gets an entry, pointing to material 0, so that a lookup of its
    // index stays defined.
    m_materialRemap.resize(static_cast<std::size_t>(index) + 1, 0);
    m_materialRemap[static_cast<std::size_t>(index)] = 0;
    return false;
  }
  // A material from a drawing is never one of the built-in ones.
  rec.libraryFlag = 0;
  if (m_doc.IsNewMaterial(rec)) {
    // A new material goes in at the end, at index count. If its name is empty it is numbered from
    // one: with four materials present it becomes MAT5. The name has to be set before the lookup
    // below.
    const std::uint16_t count = m_doc.Materials().GetCount();
    if (rec.name[0] == '\0') std::snprintf(rec.name, sizeof rec.name, "MAT%u", static_cast<unsigned>(count) + 1);
    if (m_doc.SetMaterial(count, rec)) m_pHost->MaterialAdded(m_doc, rec.name);
  }
  // New and already known materials both get their index by name. If the name is not found, for
  // instance because SetMaterial refused the record, the entry falls back to material 0.
  const std::uint16_t found = m_doc.FindMaterial(rec.name);
  m_materialRemap.push_back(found == MaterialTable::kNone ? 0 : found);
  return true;
}

// ---- Lights -----------------------------------------------------------------------------------

bool CRetrieveBinary::ReadLights(TagSource& in) {
  // Lights the section does not mention must not keep their old state, so every light is reset
  // first: light 0 on, the others off, angles 0 and intensity 1. GetLight comes before the changes
  // to preserve the record's remaining fields. A section with two lights thus leaves lights 0 and
  // 1 on.
  for (int i = 0; i < kDocLightCount; ++i) {
    LightRecord light{};
    m_doc.GetLight(i, light);
    light.on = i == 0 ? 1 : 0;
    light.horizontalAngle = 0.0f;
    light.verticalAngle = 0.0f;
    light.intensity = 1.0f;
    m_doc.SetLight(i, light);
  }
  int next = 0;
  return ReadSectionItems(in, m_wTag, nl::kLightsEnd, [&](std::uint16_t tag) {
    // Lights are numbered by their order in the stream. Those beyond the document's count are
    // skipped instead of failing the section.
    if (tag != nl::kLightBegin || next >= kDocLightCount) return -1;
    return ReadLight(in, next++) ? 1 : 0;
  });
}

bool CRetrieveBinary::ReadLight(TagSource& in, int index) {
  LightRecord light{};
  m_doc.GetLight(index, light);
  // Being listed in the section is what switches a light on; no item read here says so.
  light.on = 1;
  const bool ok = ReadSectionItems(in, m_wTag, nl::kLightEnd, [&](std::uint16_t tag) {
    double v = 0.0;
    if (tag != nl::kLightHorizontal && tag != nl::kLightVertical && tag != nl::kLightIntensity) return -1;
    if (!ReadDouble(in, v)) return 0;
    if (tag == nl::kLightHorizontal) light.horizontalAngle = nativeitems::ToFloat(v, 0.0f);
    if (tag == nl::kLightVertical) light.verticalAngle = nativeitems::ToFloat(v, 0.0f);
    // The comparison rejects zero, negative values and NaN alike. A stored -2 therefore leaves the
    // intensity of 1 that ReadLights set.
    if (tag == nl::kLightIntensity && v > 0.0) light.intensity = nativeitems::ToFloat(v, 1.0f);
    return 1;
  });
  // Stored even when the section broke off, so the values read up to that point take effect.
  m_doc.SetLight(index, light);
  return ok;
}

// ---- Working plane and container view -------------------------------------------------------

bool CRetrieveBinary::ReadWorkingPlane(TagSource& in) {
  NativeWorkingPlane plane;
  bool pointRead = false;
  bool rotationRead = false;
  const bool ok = ReadSectionItems(in, m_wTag, nl::kWorkingPlaneEnd, [&](std::uint16_t tag) {
    if (tag == nl::kPlanePoint) {
      if (!ReadPoint(in, plane.origin)) return 0;
      pointRead = true;
      return 1;
    }
    if (tag == nl::kPlaneDepth) return ReadDouble(in, plane.depth) ? 1 : 0;
    if (tag != nl::kPlaneRotation) return -1;
    std::uint16_t n = 0;
    if (!ReadBinWord(n, in)) return 0;
    // A rotation with another number of values is consumed and ignored, and the section goes on.
    // With n = 3, for example, 24 bytes are discarded and rotationRead stays false.
    if (n != 4) return in.Discard(std::uint64_t{n} * sizeof(double)) ? 1 : 0;
    double v[4];
    if (!ReadBinDoubles(v, in, 4)) return 0;
    plane.rotation = PlaneRotation{v[0], v[1], v[2], v[3]};
    rotationRead = true;
    return 1;
  });
  // Storing the plane changes every view of the document, so it needs both an origin and a
  // rotation; the depth is optional. A failure after both were read does not hold the plane back.
  if (pointRead && rotationRead) {
    plane.set = true;
    m_pHost->StoreWorkingPlane(m_doc, plane);
  }
  return ok;
}

bool CRetrieveBinary::ReadContainerView(TagSource& in) {
  ContainerViewRecord view;
  // Marks the record as coming from a drawing. Items missing from the section stay zero.
  view.present = 1;
  const auto readPair = [&](std::int32_t* pair) { return ReadBinInts({pair, 2}, in, 2) ? 1 : 0; };
  const auto readPoint = [&](double* xyz) { return ReadBinDoubles({xyz, 3}, in, 3) ? 1 : 0; };
  const bool ok = ReadSectionItems(in, m_wTag, nl::kContainerViewEnd, [&](std::uint16_t tag) {
    std::int16_t word = 0;
    std::uint8_t byte = 0;
    switch (tag) {
      case nl::kCvProjection:
        if (!ReadInt16(in, word)) return 0;
        view.projection = word;
        return 1;
      case nl::kCvZoom: return ReadDouble(in, view.zoom) ? 1 : 0;
      case nl::kCvAngle1: return ReadDouble(in, view.angles[0]) ? 1 : 0;
      case nl::kCvAngle2: return ReadDouble(in, view.angles[1]) ? 1 : 0;
      case nl::kCvAngle3: return ReadDouble(in, view.angles[2]) ? 1 : 0;
      case nl::kCvViewReference: return readPoint(view.viewReference);
      case nl::kCvProjectionReference: return readPoint(view.projectionReference);
      case nl::kCvBackDepth: return ReadDouble(in, view.backDepth) ? 1 : 0;
      case nl::kCvFrontDepth: return ReadDouble(in, view.frontDepth) ? 1 : 0;
      case nl::kCvPanOffset: return ReadBinDoubles(view.panOffset, in, 2) ? 1 : 0;
      case nl::kCvViewOrigin: return ReadBinDoubles(view.viewOrigin, in, 2) ? 1 : 0;
      case nl::kCvScrollBarsShown:
        if (!ReadBinByte(byte, in)) return 0;
        view.scrollBarsShown = byte != 0 ? 1 : 0;
        return 1;
      case nl::kCvScrollTotal: return readPair(view.scrollTotal);
      case nl::kCvScrollPage: return readPair(view.scrollPage);
      case nl::kCvScrollLine: return readPair(view.scrollLine);
      case nl::kCvScrollPosition: return readPair(view.scrollPosition);
      default: return -1;
    }
  });
  // The host gets the record after a failed read as well, holding what was read before the
  // failure.
  m_pHost->StoreContainerView(m_doc, view);
  return ok;
}

// ---- Settings ---------------------------------------------------------------------------------

bool CRetrieveBinary::ReadSettings(TagSource& in, double scale) {
  // Settings go to two documents that may differ: cursor steps, text size and angle and the
  // fit-to-paper flag go to the application's current document, the others kept in a document to
  // the one being read. Without an application or a current document both are the same.
  CHALVApp* app = m_pApp;
  CHALVDoc* current = app ? app->GetCurrentDocument() : nullptr;
  if (!current) current = &m_doc;
  CHALVDoc& doc = m_doc;
  return ReadSectionItems(in, m_wTag, nl::kSettingsEnd, [&](std::uint16_t tag) {
    // The payload is read by its type before the switch looks at the tag. A tag the switch
    // ignores, or a value it rejects, has therefore been consumed already, and the stream stands
    // at the next item.
    const TagPayload payload = PayloadOfTag(tag);
    double real = 0.0;
    std::int16_t word = 0;
    std::int32_t value = 0;
    std::uint8_t byte = 0;
    if (tag == kSetDroppedList) return -1;
    if (payload == TagPayload::kDouble && !ReadDouble(in, real)) return 0;
    if (payload == TagPayload::kInt16 && !ReadInt16(in, word)) return 0;
    if (payload == TagPayload::kInt32 && !ReadInt32(in, value)) return 0;
    if (payload == TagPayload::kByte && !ReadBinByte(byte, in)) return 0;
    if (payload == TagPayload::kDouble3) {
      PointRecord centre{};
      if (!ReadPoint(in, centre)) return 0;
      // Other three-value items are read to keep the stream in step, and their values are dropped.
      if (tag != nl::kSetDisplayGridCenter) return 1;
      doc.m_displayGridCenter.x = GridCentreCoordinate(centre.x);
      doc.m_displayGridCenter.y = GridCentreCoordinate(centre.y);
      doc.m_displayGridCenter.z = GridCentreCoordinate(centre.z);
      return 1;
    }
    // Types without a variable above, such as text, have not been touched yet, so the caller can
    // skip them whole.
    if (payload != TagPayload::kDouble && payload != TagPayload::kInt16 && payload != TagPayload::kInt32 &&
        payload != TagPayload::kByte) {
      return -1;
    }
    switch (tag) {
      case nl::kUnitScale:
        // scale converts the stored unit: 2.0 with a scale of 25.4 sets 50.8. A stored value
        // outside the range for drawing units keeps the present one.
        if (settingranges::IsDrawingUnit(real)) doc.m_dDrawingUnit = real * scale;
        break;
      case nl::kSetCursorStepLarge:
        if (app) app->m_dCursorStepLarge = real;
        current->m_dLCursorStepSize = real;
        break;
      case nl::kSetCursorStepSmall:
        if (app) app->m_dCursorStepSmall = real;
        current->m_dSCursorStepSize = real;
        break;
      case kSetTextSize:
        if (app) app->m_dDefTextSize = real;
        current->m_dTextSize = real;
        break;
      case kSetTextAngle:
        if (app) app->m_dDefTextAngle = real;
        current->m_dTextAngle = real;
        break;
      case kSetExtraReal: m_pHost->SetExtraReal(real); break;
      case nl::kSetSnapGridSize:
        if (settingranges::IsSnapGridSpacing(real)) doc.m_dSnapGridSpacing = real;
        break;
      case kSetBalloonSize:
        if (app) app->m_cmdOptions.balloonSize = real;
        break;
      case nl::kSetDisplayGridSize: doc.m_dDisplayGridSize = real; break;
      case nl::kSetPrintScale: {
        // Written as a negation so that NaN also means fit to paper. 0 and 0.0000005 select
        // fitting, with a scale of 0 passed on, while 0.5 is kept as the scale.
        const bool fit = !(std::fabs(real) >= 1e-6);
        m_pHost->SetPrintScale(fit ? 0.0 : real, fit);
        if (app) app->m_nPrintFitToPaper = fit ? 1 : 0;
        current->m_bPrintFitToPaper = fit;
        break;
      }
      case nl::kSetDimColorCurrent: doc.m_kindDefaults[kDefaultsDim].useCurrentColor = byte != 0; break;
      case nl::kSetDimLayerCurrent: doc.m_kindDefaults[kDefaultsDim].useCurrentLayer = byte != 0; break;
      case nl::kSetTextColorCurrent: doc.m_kindDefaults[kDefaultsText].useCurrentColor = byte != 0; break;
      case nl::kSetTextLayerCurrent: doc.m_kindDefaults[kDefaultsText].useCurrentLayer = byte != 0; break;
      case nl::kSetAttrColorCurrent: doc.m_kindDefaults[kDefaultsAttr].useCurrentColor = byte != 0; break;
      case nl::kSetAttrLayerCurrent: doc.m_kindDefaults[kDefaultsAttr].useCurrentLayer = byte != 0; break;
      case nl::kSetShowAttribute: doc.SetShowAttribute(word != 0, 0); break;
      case nl::kSetShowSnapGrid: doc.m_bShowSnapGrid = word != 0; break;
      case nl::kSetMultipleLayer: doc.SetMultipleLayer(word != 0); break;
      case nl::kSetFilledWideLine: doc.m_bFilledWideLine = word != 0; break;
      case nl::kSetShowGrid: doc.m_bShowGrid = word != 0; break;
      case nl::kSetGridType: doc.m_nGridType = word; break;
      case nl::kSetPointMarkType:
        if (app) app->m_cmdOptions.pointMarkType = word;
        break;
      case kSetDigitizerMode: break;  // the tablet mapping has no home in the document yet
      case nl::kSetDimLayer: doc.m_kindDefaults[kDefaultsDim].layer = static_cast<std::uint8_t>(word & 0xFF); break;
      case nl::kSetTextLayer: doc.m_kindDefaults[kDefaultsText].layer = static_cast<std::uint8_t>(word & 0xFF); break;
      case nl::kSetAttrLayer: doc.m_kindDefaults[kDefaultsAttr].layer = static_cast<std::uint8_t>(word & 0xFF); break;
      case nl::kSetDimColor:
        doc.m_kindDefaults[kDefaultsDim].color = value;
        doc.m_autoKindDefaults[kDefaultsDim].color = value;
        break;
      case nl::kSetTextColor: doc.m_kindDefaults[kDefaultsText].color = value; break;
      case nl::kSetAttrColor: doc.m_kindDefaults[kDefaultsAttr].color = value; break;
      case nl::kSetDisplayGridExtent: doc.m_nDisplayGridExtent = value; break;
      default: break;  // bearing formats, point mark size and unknown items
    }
    return 1;
  });
}

// ---- Pictures and symbols ----------------------------------------------------------------------

bool CRetrieveBinary::ReadLinkedBlock(TagSource& in, std::string& name, platform::MemHandle& block,
                                      std::uint32_t& size) {
  // Cleared first, so a failed read leaves the caller with no block and size 0. On success the
  // caller owns the block and must free it or pass it on.
  block = nullptr;
  size = 0;
  if (!nativeitems::ReadText(in, name, nl::kMaxLinkName)) return false;
  std::int32_t announced = 0;
  if (!ReadInt32(in, announced)) return false;
  // As an unsigned number a negative length becomes huge, so one comparison refuses it too: -1
  // turns into 4294967295, far above the limit of 268435456.
  const auto total = static_cast<std::uint32_t>(announced);
  if (total > kMaxLinkedBlock) return false;
  // At least one byte is asked for, so that an item of length zero still yields a block, with size
  // 0.
  platform::MemBlockOwner owned(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit,
                                                   std::max<std::size_t>(1, std::min<std::size_t>(total, kBlockPiece))));
  if (!owned) return false;
  std::size_t done = 0;
  // A length of 150000 is read as 65536, 65536 and 18928 bytes. The first piece fits the initial
  // block; then the block grows to 131072 and to 150000, each time just before the data for it is
  // read.
  while (done < total) {
    const std::size_t piece = std::min<std::size_t>(total - done, kBlockPiece);
    if (platform::MemSize(owned.get()) < done + piece &&
        !platform::MemReAlloc(owned.get(), done + piece, platform::kMemMoveable))
      return false;
    // The lock lasts for one pass of the loop. Growing the block may move it, so it must be
    // unlocked by then and its address taken anew.
    const platform::MemLockGuard<std::uint8_t> bytes(owned.get());
    if (!bytes || !in.ReadExact(bytes.get() + done, piece)) return false;
    done += piece;
  }
  block = owned.release();
  size = total;
  return true;
}

bool CRetrieveBinary::ReadPictures(TagSource& in) {
  return ReadSectionItems(in, m_wTag, nl::kPicturesEnd, [&](std::uint16_t tag) {
    if (tag != nl::kPicture) return -1;
    std::string name;
    platform::MemHandle block = nullptr;
    std::uint32_t size = 0;
    if (!ReadLinkedBlock(in, name, block, size)) return 0;
    // The host sees the bytes during the call below and does not take the block, which is freed
    // here afterwards. The lock is declared after the owner and so is released before the block is
    // freed.
    const platform::MemBlockOwner owned(block);
    const platform::MemLockGuard<const std::uint8_t> bytes(owned.get());
    // A block that cannot be locked loses this picture, not the section.
    if (bytes) m_pHost->AddPictureFromData(m_doc, {bytes.get(), size}, name);
    return 1;
  });
}

bool CRetrieveBinary::ReadSymbols(TagSource& in) {
  return ReadSectionItems(in, m_wTag, nl::kSymbolsEnd, [&](std::uint16_t tag) {
    if (tag != nl::kSymbol) return -1;
    std::string name;
    platform::MemHandle block = nullptr;
    std::uint32_t size = 0;
    if (!ReadLinkedBlock(in, name, block, size)) return 0;
    platform::MemBlockOwner owned(block);
    bool valid = false;
    {
      // The inner scope ends the lock before the block is handed to the host, which receives it
      // unlocked.
      platform::MemLockGuard<std::uint8_t> bytes(owned.get());
      valid = bytes && RemapSymbolMaterials({bytes.get(), size});
    }
    if (!valid) {
      // A definition that does not hold together is never handed on.
      m_bDamaged = true;
      // The item itself was read completely, so the stream is in step and the symbols after it can
      // still be read. The damage is remembered in the flag instead of ending the section.
      return 1;
    }
    // The host takes the block.
    m_pHost->RegisterSymbol(m_doc, owned.release(), size, name);
    return 1;
  });
}

// Must run once per block, since a second pass would map indices that already belong to the
// document. ForEachRecord validates the block before the first visit, so an invalid one is left
// unchanged.
bool CRetrieveBinary::RemapSymbolMaterials(std::span<std::uint8_t> block) const {
  return symbolblock::ForEachRecord(block, [&](const symbolblock::RecordView& view) {
    const std::uint16_t stored = view.record.material;
    const std::uint16_t mapped = stored < m_materialRemap.size() ? m_materialRemap[stored] : 0;
    // The view holds a copy of the record, so the new index is written into the block itself,
    // bytewise because records there are not aligned. The field keeps its size, so the offsets
    // used by the walk stay right.
    std::memcpy(block.data() + view.offset + offsetof(EntityRecord, material), &mapped, sizeof mapped);
    return true;
  });
}
