// The old binary reader's shared pieces: the header, the settings and
// layer-name records, the colours, the entity records with their sticky
// fields and conversions, and the material import.

#include "files/oldbinary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/entitytypes.h"
#include "core/olddims.h"
#include "core/saturate.h"
#include "document/materialtable.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "view/halvview.h"

using namespace oldbinary;

namespace {

// Half a turn in radians; record 1312 multiplies by 180 and divides by this to turn a stored text
// angle into degrees.
constexpr double kOldHalfTurn = 3.1415926535898;
// Print units the print-unit record chooses between, and how near it must be.
constexpr double kPrintUnits[] = {0.0254, 2.54, 25.4};
// Wide compared with the smallest unit: a stored 0.1 still lies within 0.1 of 0.0254 and takes it,
// while 2.5 takes 2.54.
constexpr double kPrintUnitTolerance = 0.1;
constexpr double kMaxViewerDistance = 1e10;
// The palette-index value of old colour indices from 16 on.
constexpr std::int32_t kPaletteIndexBase = 0x01000000;
// Higher indices wrap around this count, so index 70 becomes palette entry 6.
constexpr int kPaletteIndices = 64;
// Equals the length of kOldColors, so an index below it can subscript that table without a further
// check.
constexpr int kFirstPaletteIndex = 16;
// The texture field: its flag word, then 16 words, then the file name.
constexpr std::size_t kTextureWords = 16;
// A direct colour's palette-relative marker.
constexpr std::int32_t kPaletteRelative = 0x02000000;

// Standard colours 0 to 15 (red, green, blue) and the substitute used when
// the colour equals the paper: 1 black, 0 white.
struct OldColor {
  std::uint8_t r, g, b;
  bool blackSubstitute;
};
constexpr OldColor kOldColors[16] = {
    {0, 0, 0, false},       {255, 255, 255, true}, {128, 0, 0, false},   {0, 128, 0, false},
    {0, 0, 128, false},     {128, 128, 0, false},  {0, 128, 128, false}, {128, 0, 128, false},
    {128, 128, 128, true},  {192, 192, 192, true}, {255, 0, 0, false},   {0, 255, 0, false},
    {0, 0, 255, false},     {255, 255, 0, true},   {0, 255, 255, true},  {255, 0, 255, true},
};

// Red sits in the lowest byte and blue in the third. The masks keep a component outside 0 to 255
// from spilling into its neighbours or the marker: Rgb(255, 0, 0) gives 0x020000FF.
std::int32_t Rgb(int r, int g, int b) { return kPaletteRelative | (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16; }

// Little-endian values of a payload; each read checks the room left.
class PayloadReader {
 public:
  // The reader keeps a view of the payload, not a copy, so the bytes must outlive it.
  explicit PayloadReader(std::span<const std::uint8_t> payload) : p_(payload) {}
  std::size_t Left() const { return p_.size() - at_; }
  // A read that does not fit consumes nothing and leaves the output alone. The position therefore
  // never passes the end, Left cannot wrap below zero, and the list loops can use a false result
  // as their end.
  bool Bytes(void* out, std::size_t n) {
    if (Left() < n) return false;
    std::memcpy(out, p_.data() + at_, n);
    at_ += n;
    return true;
  }
  bool Int16(std::int16_t& v) { return Bytes(&v, 2); }
  bool Int32(std::int32_t& v) { return Bytes(&v, 4); }
  bool Float(float& v) { return Bytes(&v, 4); }
  bool Double(double& v) { return Bytes(&v, 8); }
  // A real of the file's real size (singles when 4).
  bool Real(double& v, bool singles) {
    if (singles) {
      float f = 0.0f;
      if (!Float(f)) return false;
      v = f;
      return true;
    }
    return Double(v);
  }

 private:
  std::span<const std::uint8_t> p_;
  std::size_t at_ = 0;
};

// Copies two header words as one float, because the words give no float alignment. The caller
// checks the header length first: a float at word 7 fills words 7 and 8, so it needs at least 9
// words.
float FloatAt(const std::int16_t* words, int first) {
  float f = 0.0f;
  std::memcpy(&f, words + first, sizeof f);
  return f;
}
// Like FloatAt but over four words: a double at word 7 fills words 7 to 10 and needs at least 11.
double DoubleAt(const std::int16_t* words, int first) {
  double d = 0.0;
  std::memcpy(&d, words + first, sizeof d);
  return d;
}
// A finite value as a float, else the fallback (a damaged field keeps the
// value it had).
float Narrow(double v, float fallback) {
  // The range is tested before the cast because converting a double beyond the float range is
  // undefined in C++.
  return std::isfinite(v) && std::fabs(v) <= 3.4e38 ? static_cast<float>(v) : fallback;
}

// Saturates to an integer before clamping, so a huge value ends at 255 or 0 instead of overflowing
// the conversion.
std::uint8_t ByteOf(double v) { return static_cast<std::uint8_t>(std::clamp(SaturateToInt32(v), 0, 255)); }

}  // namespace

// ---- Colours, modes, hosts ------------------------------------------------------------------

std::int32_t MapOldDrawingColor(int colorWord, std::int32_t paperColor) {
  // The sign is dropped: an index may come as a negative word. The work is done in int, where even
  // -32768 has a positive counterpart. Index 20 gives 0x01000014, and -12 gives entry 12 of the
  // table, pure blue.
  const int index = colorWord < 0 ? -colorWord : colorWord;
  if (index >= kFirstPaletteIndex) return kPaletteIndexBase | (index % kPaletteIndices);
  const OldColor& c = kOldColors[index];
  const std::int32_t color = Rgb(c.r, c.g, c.b);
  // Compares the three colour bytes and leaves out the top byte, since the paper colour may carry
  // another marker than the one Rgb sets.
  if ((color & 0xFFFFFF) != (paperColor & 0xFFFFFF)) return color;
  return c.blackSubstitute ? Rgb(0, 0, 0) : Rgb(255, 255, 255);
}

std::int32_t MapOldDrawingColor(const std::int16_t words[3], std::int32_t paperColor) {
  // The first word decides the form: zero or more means three direct components, a negative value
  // means a colour index and the other two words are ignored.
  if (words[0] >= 0) return Rgb(words[0], words[1], words[2]);
  return MapOldDrawingColor(words[0], paperColor);
}

// Commands not listed here fall through to kAdd.
OldBinaryMode OldBinaryModeFor(std::uint16_t command) {
  if (command == nativeread::kCmdFileOpen || command == nativeread::kCmdFileOpenAlias) return OldBinaryMode::kOpen;
  if (command == kCmdPaste || command == kCmdMerge || command == kCmdInsertWithHandles) return OldBinaryMode::kMerge;
  return OldBinaryMode::kAdd;
}

// Without a host of its own, a caller still gets the document's two mode fields set, and kept in
// step with each other.
void OldBinaryOpenHost::SwitchDrawingMode(CHALVDoc& doc, bool to2D) {
  doc.m_n2DDrawing = to2D ? 1 : 0;
  doc.m_bDraftingMode = to2D;
}
bool OldBinaryOpenHost::RestoreWindowLayout(CHALVDoc&, const std::string&, bool) { return true; }
void OldBinaryOpenHost::FitBoxInAllViews(CHALVDoc&, const PointRecord&, const PointRecord&) {}
void OldBinaryOpenHost::ShowReadDrawing(CHALVDoc&) {}
// With no view here, the reader skips the settings that act on a view (records 1315 to 1317).
CHALVView* OldBinaryOpenHost::ActiveView(CHALVDoc&) { return nullptr; }

// ---- The reader ---------------------------------------------------------------------------------

CHALVRetrieveBinary::CHALVRetrieveBinary(CHALVDoc& doc, NativeReadHost* host, OldBinaryOpenHost* openHost)
    : m_doc(doc),
      m_pHost(host ? host : &m_defaultHost),
      m_pOpenHost(openHost ? openHost : &m_defaultOpenHost),
      m_wCommand(doc.m_wRunningCommand) {
  // Room for a record's points and for the twelve of a rebuilt dimension.
  const std::size_t room = kMaxPoints + kRebuiltLinearDimensionPoints;
  // The arrays get their full size once, here. Later code caps counts at kMaxPoints and then
  // indexes without growing them, and ConvertEntity relies on the extra room when it appends
  // points.
  m_x.resize(room);
  m_y.resize(room);
  m_z.resize(room);
  m_flags.resize(room);
}

CHALVRetrieveBinary::~CHALVRetrieveBinary() = default;

bool CHALVRetrieveBinary::ReadBytes(TagSource& in, void* buffer, std::size_t count) {
  return in.ReadExact(buffer, count);
}

// Returns the number of dimensions, 2 or 3, which the callers use directly; 0 means the kind or
// the version is not one this reader takes.
int CHALVRetrieveBinary::CheckFileHeader(int kind, int version) {
  if (version < kMinVersion) return 0;
  if (kind >= kKind2DFirst && kind <= kKind2DLast) return 2;
  if (kind >= kKind3DFirst && kind <= kKind3DLast) return 3;
  return 0;
}

// Consumes 6 bytes, or 10 for an extended file, and leaves the source at the first record. The
// checks run in order, so the fields derived further down are set only for an accepted kind and
// real size.
bool CHALVRetrieveBinary::ReadFileHeader(TagSource& in, FileHeader& header) {
  std::int16_t words[3]{};
  if (!ReadBytes(in, words, sizeof words)) return false;
  header.kind = words[0];
  header.version = words[1];
  header.realSize = words[2];
  header.dimensions = CheckFileHeader(header.kind, header.version);
  if (header.dimensions == 0) return false;
  // A real is a single or a double: any other size would read reals into
  // a double of another width, so such a file is not taken as this format.
  if (header.realSize != kSingleRealSize && header.realSize != kDoubleRealSize) return false;
  header.singles = header.realSize == kSingleRealSize;
  // Extended files carry extra data that ReadEntity must consume: a flag byte for each point and a
  // texture field. Getting this wrong would shift the reading of the records that follow.
  header.extended = header.dimensions == 3 && header.version >= kExtendedMinVersion && !header.singles;
  header.drawing2D = header.dimensions == 2;
  // An extended file has a 3-D kind even when it holds a 2-D drawing, so the mode pair that
  // follows the header decides. Another code or value there leaves it a 3-D drawing.
  if (header.extended) {
    std::int16_t mode[2]{};
    if (!ReadBytes(in, mode, sizeof mode)) return false;
    header.drawing2D = mode[0] == kCodeDrawingMode && mode[1] == 1;
  }
  return true;
}

// Applies the same test as a real read, so recognition and reading cannot disagree. The head must
// hold the whole header, 10 bytes for an extended file; a shorter one is rejected.
bool CHALVRetrieveBinary::IsOldBinaryDrawing(std::span<const std::uint8_t> head) {
  MemoryTagSource in(head);
  FileHeader header;
  return ReadFileHeader(in, header);
}

// These are the codes whose lists ReadSettingsRecord hands to the material setters; a new material
// list there needs its code added here too.
bool CHALVRetrieveBinary::IsMaterialSettingCode(int code) {
  return (code >= 1322 && code <= 1327) || (code >= 1341 && code <= 1344);
}

// The bits are independent, so one reading can bring up several boxes, in table order. Without an
// application nothing is shown.
void CHALVRetrieveBinary::ReportReadOverflow(std::uint16_t bits) {
  struct Message {
    std::uint16_t bit;
    unsigned id;
    const char* text;
  };
  static constexpr Message kMessages[] = {
      {kOverflowMemory, 64046, "Memory Low!"},
      {kOverflowEntities, 64047, "Too many entities in the drawing!"},
      {kOverflowPoints, 64048, "Too many points in the drawing!"},
      {kOverflowStrings, 64049, "Too many strings in the drawing!"},
      {kOverflowCharacters, 64050, "Too many characters in the drawing!"},
      {kOverflowMaterials, 64051, "Too many material in the drawing!"},
  };
  CHALVApp* app = HalvApp();
  if (!app || bits == 0) return;
  platform::MessageBeep();
  // Constructed once before the loop so that it spans all the boxes.
  const ModalScope modal(AppMainFrame());
  for (const Message& m : kMessages) {
    if (bits & m.bit) app->ShowMessageBox(platform::ResString(m.id, m.text));
  }
}

// Translates the document's store status into the reader's overflow bits. The bits accumulate, so
// an earlier cause stays noted.
void CHALVRetrieveBinary::NoteStoreFailure() {
  const std::uint16_t status = m_doc.GetStoreStatus();
  if (status & 0x01) m_wOverflow |= kOverflowMemory;
  // One status bit covers both entities and points; a full entity table tells which it was, and
  // otherwise the points are blamed.
  if (status & 0x04) {
    m_wOverflow |= m_doc.GetEntityCount() >= m_doc.GetEntityCapacity() ? kOverflowEntities : kOverflowPoints;
  }
  if (status & 0x08) m_wOverflow |= kOverflowStrings;
  if (status & 0x10) m_wOverflow |= kOverflowCharacters;
  if (status & 0x20) m_wOverflow |= kOverflowMaterials;
  // A refusal without a status bit still ends the reading, once.
  if (m_wOverflow == 0) m_wOverflow |= kOverflowEntities;
}

// ---- Settings records -----------------------------------------------------------------------------

void CHALVRetrieveBinary::ReadSettingsRecord(int code, std::span<const std::uint8_t> payload, bool singles) {
  // Applies one settings record. A payload that is too short or holds an unusable number leaves
  // the setting as it was, though list records keep the items read before the end.
  if (code < kCodeSettingsFirst || code > 1360) return;
  CHALVApp* app = HalvApp();
  // Two documents can be involved: settings mirrored in the application go to its current
  // document, the others to the document being read. Without a current document both are the same
  // one.
  CHALVDoc* current = app ? app->GetCurrentDocument() : nullptr;
  if (!current) current = &m_doc;
  CHALVDoc& doc = m_doc;
  PayloadReader in(payload);
  std::int16_t word = 0;
  std::int32_t value = 0;
  double real = 0.0;
  // Reads into the shared variable real and also rejects infinities and NaN, so the cases below
  // test only their own range.
  const auto realOk = [&] { return in.Real(real, singles) && std::isfinite(real); };
  CHALVView* view = nullptr;

  // Per-material and per-light lists: value n of the list.
  const auto materialIndex = [&](std::size_t n) { return static_cast<std::uint16_t>(m_wMaterialBase + n); };
  // The number of material slots left above the base. The inner minimum keeps this unsigned
  // subtraction from wrapping when the base lies past the table's end.
  const std::size_t materialRoom = MaterialTable::kMaxMaterials - std::min<std::size_t>(m_wMaterialBase,
                                                                                        MaterialTable::kMaxMaterials);
  // List values are 4-byte floats whatever the file's real size. A non-finite value is skipped but
  // still counted, so the later values keep their own material or light.
  const auto eachFloat = [&](std::size_t limit, auto&& apply) {
    float f = 0.0f;
    for (std::size_t n = 0; n < limit && in.Float(f); ++n) {
      if (std::isfinite(f)) apply(n, static_cast<double>(f));
    }
  };
  const auto eachByte = [&](std::size_t limit, auto&& apply) {
    std::uint8_t b = 0;
    for (std::size_t n = 0; n < limit && in.Bytes(&b, 1); ++n) apply(n, b);
  };
  // Reads the light, changes one field and writes it back, because each light property arrives in
  // its own record and must not reset the others.
  const auto changeLight = [&](std::size_t n, auto&& change) {
    LightRecord light{};
    if (!doc.GetLight(static_cast<int>(n), light)) return;
    change(light);
    doc.SetLight(static_cast<int>(n), light);
  };

  switch (code) {
    case 1300:
      if (!in.Int32(value)) return;
      if (app) app->m_dimStyle.m_text[0].m_nPrecision = value;
      // The document's field has 16 bits, so the value is clamped; the application's field takes
      // it unclamped.
      current->m_nDimPrecision = static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
      return;
    case 1301:
      if (in.Int16(word)) doc.SetShowAttribute(word != 0 ? 1 : 0, 1);
      return;
    case 1303:
      if (in.Int16(word)) doc.m_bShowSnapGrid = word != 0;
      return;
    case 1306:
      if (!in.Int16(word)) return;
      // Files of singles number the formats one higher: a stored 3 means format 2 there and format
      // 3 in a file of doubles.
      value = singles ? word - 1 : word;
      if (app) app->m_dimStyle.m_text[0].m_nFormat = value;
      current->m_nDimensionType = static_cast<std::int16_t>(value);
      return;
    case 1308:
      // Written as a negated comparison, like the tests in the cases below; zero and negative
      // steps are refused and the old step stays.
      if (!realOk() || !(real > 0.0)) return;
      if (app) app->m_dCursorStepLarge = real;
      current->m_dLCursorStepSize = real;
      return;
    case 1310:
      if (realOk() && real > 0.0) doc.m_dSnapGridSpacing = real;
      return;
    case 1311:
      if (!realOk() || !(real > 0.0)) return;
      if (app) app->m_dDefTextSize = real;
      current->m_dTextSize = real;
      return;
    case 1312:
      if (!realOk()) return;
      real = real * 180.0 / kOldHalfTurn;
      if (app) app->m_dDefTextAngle = real;
      current->m_dTextAngle = real;
      return;
    case 1313: {
      if (!realOk()) return;
      // Zero or a negative number stands for fit to paper, which also keeps the division below
      // from dividing by zero. A stored 50 gives a scale of 0.02.
      const bool fit = !(real > 0.0);
      m_pHost->SetPrintScale(fit ? 0.0 : 1.0 / real, fit);
      if (app) app->m_nPrintFitToPaper = fit ? 1 : 0;
      current->m_bPrintFitToPaper = fit;
      return;
    }
    case 1314: {
      if (!realOk() || !(real > 0.0) || !app) return;
      // A value near none of the listed units falls back to 1.
      double unit = 1.0;
      for (const double u : kPrintUnits) {
        if (std::fabs(real - u) <= kPrintUnitTolerance) {
          unit = u;
          break;
        }
      }
      app->m_dPrintUnit = unit;
      return;
    }
    case 1315:
      if (!realOk() || real < 1.0 || real > kMaxViewerDistance) return;
      // The stored distance counts in drawing units, so the result depends on the document's unit
      // at the moment this record is read.
      if ((view = m_pOpenHost->ActiveView(doc)) != nullptr) view->SetViewerDistance(doc.m_dDrawingUnit * real);
      return;
    case 1316:
    case 1317:
      if (!realOk() || (view = m_pOpenHost->ActiveView(doc)) == nullptr) return;
      (code == 1316 ? view->currentView.viewXAngle : view->currentView.viewYAngle) = real;
      // The changed angle has no effect on the transform until it is rebuilt, so this comes before
      // the view change is noted.
      view->BuildViewTransform();
      view->NoteViewChanged(0);
      return;
    case 1318:
      // Value n belongs to light n; a shorter list leaves the remaining lights unchanged.
      eachFloat(kDocLightCount, [&](std::size_t n, double v) {
        changeLight(n, [&](LightRecord& l) { l.horizontalAngle = static_cast<float>(v); });
      });
      return;
    case 1319:
      eachFloat(kDocLightCount, [&](std::size_t n, double v) {
        changeLight(n, [&](LightRecord& l) { l.verticalAngle = static_cast<float>(v); });
      });
      return;
    case 1320:
      eachFloat(kDocLightCount, [&](std::size_t n, double v) {
        changeLight(n, [&](LightRecord& l) { l.intensity = static_cast<float>(v); });
      });
      return;
    case 1321:
      eachByte(kDocLightCount, [&](std::size_t n, std::uint8_t b) {
        changeLight(n, [&](LightRecord& l) { l.on = b != 0 ? 1 : 0; });
      });
      return;
    case 1322:
      // The file holds fractions where the table holds a byte: 0.5 becomes 50. The next cases
      // differ only in their factor: a contrast of 50 is divided by 5 to give 10, and a specular
      // value of 5 times 20 gives 100.
      eachFloat(materialRoom, [&](std::size_t n, double v) { doc.SetMaterialAmbient(materialIndex(n), ByteOf(v * 100)); });
      return;
    case 1323:
      eachFloat(materialRoom, [&](std::size_t n, double v) { doc.SetMaterialDiffuse(materialIndex(n), ByteOf(v * 100)); });
      return;
    case 1324:
      eachFloat(materialRoom, [&](std::size_t n, double v) { doc.SetMaterialContrast(materialIndex(n), ByteOf(v / 5)); });
      return;
    case 1325:
      eachFloat(materialRoom, [&](std::size_t n, double v) { doc.SetMaterialSpecular(materialIndex(n), ByteOf(v * 20)); });
      return;
    case 1326:
      eachFloat(materialRoom,
                [&](std::size_t n, double v) { doc.SetMaterialTextureScale(materialIndex(n), ByteOf(v * 100)); });
      return;
    case 1327:
      eachByte(materialRoom, [&](std::size_t n, std::uint8_t b) { doc.SetMaterialTextureType(materialIndex(n), b); });
      return;
    case 1329:
      if (realOk()) doc.m_dDisplayGridSize = real;
      return;
    case 1330:
      if (in.Int16(word)) doc.m_nDisplayGridExtent = word;
      return;
    case 1331:
      if (in.Int16(word)) doc.m_nGridType = word;
      return;
    case 1332: {
      double c[3]{};
      // All three coordinates are read before the first is stored, so a short or damaged record
      // cannot leave a half-changed centre.
      for (double& v : c) {
        if (!in.Real(v, singles) || !std::isfinite(v)) return;
      }
      doc.m_displayGridCenter.x = c[0];
      doc.m_displayGridCenter.y = c[1];
      doc.m_displayGridCenter.z = c[2];
      return;
    }
    case 1333:
      if (in.Int16(word)) doc.m_bShowGrid = word != 0;
      return;
    case 1335:
      if (!realOk()) return;
      if (app) app->m_dCursorStepSmall = real;
      current->m_dSCursorStepSize = real;
      return;
    case 1339:
      // The first value is the current layer and the following ones are layer states, so value i
      // belongs to layer i - 1. An out-of-range current layer is ignored, and the states are still
      // read.
      for (int i = 0; i < kMaxLayerValues && in.Int32(value); ++i) {
        if (i == 0) {
          if (value >= 0 && value < kLayerCount) doc.m_nLayer = static_cast<std::int16_t>(value);
        } else {
          // Keeps just the visible and editable bits; other bits of the file's value do not reach
          // the document.
          doc.SetLayerStatus(i - 1, value & (kLayerVisible | kLayerEditable));
        }
      }
      // Runs after the whole list, when both the current layer and the states are in place.
      m_pHost->ShowCurrentLayerInBar(doc);
      return;
    case 1340:
      ReadLayerNames(payload);
      return;
    case 1341:
      for (std::size_t n = 0; n < materialRoom && in.Int32(value); ++n) doc.SetMaterialColor(materialIndex(n), value);
      return;
    case 1342:
      eachByte(materialRoom, [&](std::size_t n, std::uint8_t b) { doc.SetMaterialByte9(materialIndex(n), b); });
      return;
    case 1343:
      eachByte(materialRoom, [&](std::size_t n, std::uint8_t b) { doc.SetMaterialByte10(materialIndex(n), b); });
      return;
    case 1344: {
      char name[MaterialTable::kMaxNameLength + 1]{};
      // Names are fixed-size fields, so a partial last one ends the loop unread. The last byte is
      // then forced to zero because the file need not have terminated the name.
      for (std::size_t n = 0; n < materialRoom && in.Bytes(name, sizeof name); ++n) {
        name[MaterialTable::kMaxNameLength] = '\0';
        doc.SetMaterialName(materialIndex(n), name);
      }
      return;
    }
    case 1356:
      if (in.Int16(word)) doc.m_bFilledWideLine = word != 0;
      return;
    case 1357:
      if (in.Int16(word) && app) app->m_cmdOptions.pointMarkType = word;
      return;
    default:
      // The tablet records (1358 to 1360) belong to a tablet context that
      // this program keeps elsewhere; the rest carry nothing used.
      return;
  }
}

// The names are zero-terminated and packed one after another behind a 16-bit count. After the
// count, the bytes A, 0, B, C, 0 give layer 0 the name A and layer 1 the name BC.
void CHALVRetrieveBinary::ReadLayerNames(std::span<const std::uint8_t> payload) {
  PayloadReader in(payload);
  std::int16_t count = 0;
  if (!in.Int16(count)) return;
  const int names = std::clamp<int>(count, 0, kMaxLayerNames);
  std::size_t at = 2;
  for (int i = 0; i < names; ++i) {
    std::string name;
    // Once the payload is used up the remaining counted names stay empty and are still set. A last
    // name without its zero byte runs to the payload's end.
    if (at < payload.size()) {
      const auto* begin = payload.data() + at;
      const auto* end = std::find(begin, payload.data() + payload.size(), std::uint8_t{0});
      name.assign(begin, end);
      at = static_cast<std::size_t>(end - payload.data()) + 1;
    }
    // Cut only after the position has moved past the full name, so a long name does not disturb
    // the next one.
    if (name.size() > kLayerNameLength) name.resize(kLayerNameLength);
    m_doc.SetLayerName(i, name);
  }
}

// ---- Entity records ---------------------------------------------------------------------------------

bool CHALVRetrieveBinary::ReadPointArrays(TagSource& in, const FileHeader& header, int n, bool& shortX) {
  // Coordinates are stored by axis: all x values, then all y, then all z. Each array is consumed
  // to its full length n even when fewer points are kept, so the next one starts in the right
  // place.
  shortX = false;
  const int kept = std::min(n, kMaxPoints);
  const std::size_t realBytes = header.RealBytes();
  std::vector<double>* arrays[3] = {&m_x, &m_y, &m_z};
  for (int axis = 0; axis < 3; ++axis) {
    std::vector<double>& a = *arrays[axis];
    // A 2-D file has no z array. The zeros replace what the previous record left in the shared
    // work array.
    if (axis == 2 && header.dimensions == 2) {
      std::fill_n(a.begin(), kept, 0.0);
      break;
    }
    // One read per array; the values are unaligned in the file.
    const std::size_t bytes = static_cast<std::size_t>(kept) * realBytes;
    // Uses the source's own bytes when it can offer them, and otherwise copies the block into the
    // reusable m_raw buffer.
    const std::uint8_t* raw = in.TakeInPlace(bytes);
    if (!raw) {
      m_raw.resize(bytes);
      raw = ReadBytes(in, m_raw.data(), bytes) ? m_raw.data() : nullptr;
    }
    bool ok = raw != nullptr;
    for (int i = 0; i < kept && ok; ++i) {
      if (header.singles) {
        float f = 0.0f;
        std::memcpy(&f, raw + static_cast<std::size_t>(i) * 4, 4);
        a[static_cast<std::size_t>(i)] = f;
      } else {
        // Copying 8 bytes is right here because ReadFileHeader accepts no real size other than the
        // single and the double.
        std::memcpy(&a[static_cast<std::size_t>(i)], raw + static_cast<std::size_t>(i) * realBytes, 8);
      }
    }
    // Points past the work arrays are read and dropped.
    if (ok && n > kept) ok = in.Discard(static_cast<std::uint64_t>(n - kept) * realBytes);
    if (!ok) {
      // Tells the caller whether the data ended in the very first array, before any complete
      // coordinate list was read.
      shortX = axis == 0;
      return false;
    }
  }
  return true;
}

// A zero flag word is the whole field. Otherwise 16 words follow, then the file name, which goes
// into the entity's text.
bool CHALVRetrieveBinary::ReadTexture(TagSource& in, OldEntity& out) {
  std::int16_t flag = 0;
  if (!ReadBytes(in, &flag, sizeof flag)) return false;
  out.record.texture = TextureDescriptor{};
  out.record.texture.bytes[0] = static_cast<std::uint8_t>(flag & 0xFF);
  out.textured = false;
  if (flag == 0) return true;
  std::int16_t words[kTextureWords]{};
  if (!ReadBytes(in, words, sizeof words)) return false;
  // Starts at 1 because byte 0 already holds the flag and word 0 is the name's length, not a
  // descriptor value.
  for (std::size_t i = 1; i < kTextureWords; ++i) out.record.texture.bytes[i] = static_cast<std::uint8_t>(words[i] & 0xFF);
  const auto length = static_cast<std::uint16_t>(words[0]);
  // At most kMaxString bytes are kept; the rest of a longer name is discarded below so that the
  // source still ends up behind the field.
  std::string name(std::min<std::size_t>(length, kMaxString), '\0');
  if (!ReadBytes(in, name.data(), name.size())) return false;
  if (length > name.size() && !in.Discard(length - name.size())) return false;
  if (const std::size_t zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
  out.text = std::move(name);
  // Tells ReadEntity that no separate string field follows, and ConvertEntity that the text is a
  // file name that must not get a font part.
  out.textured = true;
  return true;
}

// Reads a 16-bit length and that many bytes, dropping those beyond kMaxString. Zero bytes inside
// are kept for now, since ConvertEntity uses them to find a stored font part.
bool CHALVRetrieveBinary::ReadStringField(TagSource& in, std::string& text) {
  std::uint16_t length = 0;
  if (!ReadBytes(in, &length, sizeof length)) return false;
  text.assign(std::min<std::size_t>(length, kMaxString), '\0');
  if (!ReadBytes(in, text.data(), text.size())) return false;
  return length <= text.size() || in.Discard(length - text.size());
}

// Reads one record in file order: header words, coordinate arrays, point flags, texture, string.
// The coordinates and flags land in the shared work arrays, so they must be used before the next
// call. The sticky fields must be carried from record to record by the caller.
bool CHALVRetrieveBinary::ReadEntity(TagSource& in, const FileHeader& header, int code, int length,
                                     StickyEntityFields& sticky, OldEntity& e, bool keepFlags) {
  e = OldEntity{};
  e.code = code;
  if (length < 0) return false;
  // Words past the longest header are read and dropped.
  const std::size_t kept = std::min<std::size_t>(static_cast<std::size_t>(length), sizeof e.words);
  if (!ReadBytes(in, e.words, kept)) return false;
  if (static_cast<std::size_t>(length) > kept && !in.Discard(static_cast<std::size_t>(length) - kept)) return false;
  // The length counts bytes, so an odd last byte is consumed but makes no word.
  e.headerWords = static_cast<int>(kept / 2);
  const std::int16_t* h = e.words;
  const int words = e.headerWords;
  const bool three = header.dimensions == 3;

  int type = code;
  if (code >= kExtensionFirst) {
    // Extension records: a block of h0 points' coordinates, skipped.
    if (words < 1 || h[0] < 0) return false;
    // Widened to 64 bits before multiplying. Ten points of three doubles make a block of 240
    // bytes.
    const std::uint64_t block = static_cast<std::uint64_t>(h[0]) * header.RealBytes() * header.dimensions;
    if (!in.Discard(block)) return false;
    if (code <= kExtensionPlainLast || (code & 0xFF) != kExtensionSymbolLowByte) {
      // The negative code marks the record as skipped for the caller, although the return value
      // reports a successful read.
      e.code = -code;  // nothing of it is kept
      if (code <= kExtensionPlainLast) return true;
      std::int16_t more = 0;
      if (!ReadBytes(in, &more, sizeof more) || more < 0) return false;
      return in.Discard(static_cast<std::uint64_t>(more));
    }
    type = kEntSymbol;
    // The symbol's own header follows the same layout; its point count is
    // the one of the arrays that follow.
  }

  // Sticky fields: what the header carries replaces the previous record's.
  if (words >= 2) sticky.colorWords[0] = h[1];
  // Each word is taken only if the header is long enough to hold it; a shorter header repeats the
  // earlier record's values.
  if (words >= 3) sticky.colorWords[1] = h[2];
  if (words >= 4) sticky.colorWords[2] = h[3];
  if (three && words >= 5) sticky.solid = h[4];
  if (words >= 6) sticky.group = h[5];
  if (words >= 7) sticky.lineType = static_cast<std::int8_t>(h[6] & 0xFF);
  int material = -1;
  int smooth = -1;
  if (header.singles) {
    // In files of singles the thickness fills words 7 and 8 and the scale words 9 and 10, which
    // puts the material at word 11 and the smoothing at 12.
    if (words >= 9) sticky.thickness = Narrow(FloatAt(h, 7), sticky.thickness);
    if (words >= 11) sticky.lineScale = Narrow(FloatAt(h, 9), sticky.lineScale);
    if (three && words >= 12) material = h[11];
    if (three && words >= 13) smooth = h[12];
  } else if (!three) {
    // In 2-D files of doubles each real takes four words: the thickness words 7 to 10, the scale
    // words 11 to 14. No material is read.
    if (words >= 11) sticky.thickness = Narrow(DoubleAt(h, 7), sticky.thickness);
    if (words >= 15) sticky.lineScale = Narrow(DoubleAt(h, 11), sticky.lineScale);
  } else if (words >= 17) {
    // With two doubles the material and smoothing move to words 15 and 16, hence the 17 words
    // needed for this layout.
    sticky.thickness = Narrow(DoubleAt(h, 7), sticky.thickness);
    sticky.lineScale = Narrow(DoubleAt(h, 11), sticky.lineScale);
    material = h[15];
    smooth = h[16];
  } else if (words >= 9 && words <= 13) {
    // A short header in a 3-D file of doubles holds singles here. Lengths of 14 to 16 words match
    // neither layout and leave these fields as they were.
    sticky.thickness = Narrow(FloatAt(h, 7), sticky.thickness);
    if (words >= 11) sticky.lineScale = Narrow(FloatAt(h, 9), sticky.lineScale);
    if (words == 13) {
      material = h[11];
      smooth = h[12];
    }
  }
  // Negative means the header carried no material. The file's own number is remembered even when
  // the remap has no entry for it; in that case the previous material stays in force.
  if (material >= 0) {
    sticky.fileMaterial = material;
    if (const auto mapped = m_materialRemap.Find(static_cast<std::size_t>(material))) sticky.material = *mapped;
  }
  if (smooth >= 0) sticky.smooth = static_cast<std::uint8_t>(smooth & 0xFF);

  const int n = words >= 1 ? h[0] : 0;
  EntityRecord& r = e.record;
  r.entityType = static_cast<std::uint8_t>(type);
  r.lineThickness = sticky.thickness;
  r.lineScale = sticky.lineScale;
  r.lineType = sticky.lineType;
  r.solid = three ? sticky.solid : 0;
  r.group = sticky.group;
  r.material = three ? sticky.material : 0;
  r.smooth = sticky.smooth;
  r.firstPoint = -1;

  // A layer switch ends with its header, so nothing more may be read from the source.
  if (type == kTypeLayerSwitch) {
    e.pointCount = 0;
    return true;
  }
  // Here the count is a number of rows, not of points, so no coordinate arrays follow and the work
  // arrays are left alone.
  if (type == kEntGridHeader) {
    if (n < 0) return false;
    r.pointCount = static_cast<std::uint16_t>(n);
    return !header.extended || ReadTexture(in, e);
  }
  if (n < 0) return false;
  if (n > 0) {
    bool shortX = false;
    if (!ReadPointArrays(in, header, n, shortX)) return false;
    // The flags come as one byte per point behind the last array; handle records have none.
    if (header.extended && type != kTypeHandles) {
      const int kept = std::min(n, kMaxPoints);
      if (!ReadBytes(in, m_flags.data(), static_cast<std::size_t>(kept))) return false;
      if (n > kept && !in.Discard(static_cast<std::uint64_t>(n - kept))) return false;
      // The bytes had to be read to reach the next field even when the caller does not want them.
      if (!keepFlags) std::fill_n(m_flags.begin(), kept, std::uint8_t{0});
    } else {
      // Clears what an earlier record left, because ConvertEntity's callers share one flag array.
      std::fill_n(m_flags.begin(), std::min(n, kMaxPoints), std::uint8_t{0});
    }
  }
  e.pointCount = std::min(n, kMaxPoints);
  r.pointCount = static_cast<std::uint16_t>(e.pointCount);
  if (type == kTypeHandles) return true;
  if (header.extended && !ReadTexture(in, e)) return false;
  // A textured entity already has its file name in the text, and no string field follows it.
  if (!e.textured && EntityTypeHasString(type) && !ReadStringField(in, e.text)) return false;
  return true;
}

// Brings the entity that ReadEntity just left in the work arrays to the current form. Type and
// count are held in locals while points are added or a dimension is rebuilt, and are written back
// to the record at the end.
void CHALVRetrieveBinary::ConvertEntity(const FileHeader& header, OldEntity& e, bool rebuildDimensions) {
  EntityRecord& r = e.record;
  int type = r.entityType;
  int count = e.pointCount;
  double* x = m_x.data();
  double* y = m_y.data();
  double* z = m_z.data();
  // The text box of a text whose fourth corner the file left out.
  if ((type == kEntText3D || type == kEntText2D) && count == 3) {
    // The missing corner completes the parallelogram opposite the first point: corners (0,0),
    // (10,0) and (0,2) give (10,2).
    x[3] = x[2] + x[1] - x[0];
    y[3] = y[2] + y[1] - y[0];
    z[3] = z[2] + z[1] - z[0];
    m_flags[3] = 0;
    count = 4;
  }
  if (type == kEntCircleArc) FitArcEndToRadiusD(x, y, z, count);
  // The current font's part, only where a text may need it.
  std::string fontPart;
  if (const CHALVApp* app = HalvApp();
      app && (EntityTypeHasText(type) || type == kTypeOldLinearDimension || type == kTypeOldAngularDimension)) {
    app->AppendTextFontSuffix(fontPart);
  }
  bool rebuilt = false;
  if (rebuildDimensions && type == kTypeOldLinearDimension && count >= kOldLinearDimensionPoints) {
    // Needs the full count of old points, checked above. The rebuilding receives the font part
    // itself, so the text step below is skipped for a rebuilt dimension.
    RebuildLinearDimension(type, x, y, z, count, e.text, fontPart);
    std::fill_n(m_flags.begin(), count, std::uint8_t{0});
    rebuilt = true;
  } else if (rebuildDimensions && type == kTypeOldAngularDimension && count >= kOldAngularDimensionPoints) {
    // A zero result means nothing was rebuilt, and the entity goes on through the ordinary text
    // step.
    rebuilt = RebuildAngularDimension(type, x, y, z, count, e.text, fontPart) != 0;
  }
  if (!rebuilt && !e.textured && EntityTypeHasText(type)) {
    // A zero byte joins a stored font part; without one the current font's.
    std::vector<char> buffer(e.text.size() + 2, '\0');
    // The buffer has two zero bytes more than the text, so the text stays terminated while it is
    // tidied in place.
    std::memcpy(buffer.data(), e.text.data(), e.text.size());
    const int joins = TidyReadTextLine(buffer.data(), static_cast<int>(e.text.size()) + 1);
    e.text.assign(buffer.data());
    if (joins == 0) e.text += fontPart;
  }
  if (rebuildDimensions && header.singles && !rebuilt && type >= kEntDimFirst && type <= kEntDimLast &&
      e.text.size() >= 3) {
    // In files of singles the second character goes up by one and the third down by one: 0 and 1
    // become 1 and 0. The length test above guarantees that both exist.
    e.text[1] = static_cast<char>(e.text[1] + 1);
    e.text[2] = static_cast<char>(e.text[2] - 1);
  }
  if (header.singles) {
    // A file of singles keeps single precision through every conversion.
    for (int i = 0; i < count; ++i) {
      // Points added or rebuilt above were computed in double, so they are rounded here like the
      // values read from the file.
      x[i] = static_cast<float>(x[i]);
      y[i] = static_cast<float>(y[i]);
      z[i] = static_cast<float>(z[i]);
    }
  }
  // A stored text ends at its first zero byte.
  if (const std::size_t zero = e.text.find('\0'); zero != std::string::npos) e.text.resize(zero);
  if (e.text.size() > kStoredTextMax) e.text.resize(kStoredTextMax);
  r.entityType = static_cast<std::uint8_t>(type);
  e.pointCount = count;
  // A grid header counts its rows there.
  if (type != kEntGridHeader) r.pointCount = static_cast<std::uint16_t>(count);
}

// ---- Records shared by the readings ----------------------------------------------------------------

bool oldbinary::ReadExtentsRecord(TagSource& in, const FileHeader& header, int length, PointRecord& lower,
                                  PointRecord& upper) {
  // A 3-D record holds x, y, width, height, z and depth, a 2-D one just the first four. The values
  // 10, 20, 30, 40 give the corners (10,20) and (40,60), with z 0 in a 2-D file.
  const int reals = header.dimensions == 3 ? 6 : 4;
  const std::size_t need = header.RealBytes() * static_cast<std::size_t>(reals);
  if (length < 0 || static_cast<std::size_t>(length) < need) return false;
  // The whole record is read, not just the part needed, so the source stands behind it even when
  // it is longer.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!CHALVRetrieveBinary::ReadBytes(in, bytes.data(), bytes.size())) return false;
  PayloadReader payload(bytes);
  double v[6]{};
  for (int i = 0; i < reals; ++i) {
    if (!payload.Real(v[i], header.singles) || !std::isfinite(v[i])) return false;
  }
  const double z0 = reals == 6 ? v[4] : 0.0, depth = reals == 6 ? v[5] : 0.0;
  lower = PointRecord{v[0], v[1], z0, 0.0, 0};
  upper = PointRecord{v[0] + v[2], v[1] + v[3], z0 + depth, 0.0, 0};
  return true;
}

// The output may already hold a non-finite value when this returns false, so callers must test the
// result before using it.
bool oldbinary::FirstReal(std::span<const std::uint8_t> payload, const FileHeader& header, double& out) {
  PayloadReader in(payload);
  return in.Real(out, header.singles) && std::isfinite(out);
}

// Returns how many leading handles count. A handle exactly equal to the one before ends the list:
// if the first two coincide the result is 1, whatever the third is.
int oldbinary::ReduceHandles(const PointRecord* handles, int count) {
  const auto same = [](const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  if (count >= 2 && same(handles[1], handles[0])) return 1;
  if (count >= 3 && same(handles[2], handles[1])) return 2;
  return std::min(count, kMaxHandles);
}

bool CHALVRetrieveBinary::ReadMaterialTable(TagSource& in, bool importItems, bool toBar) {
  std::int16_t itemSize = 0;
  std::uint16_t itemCount = 0;
  if (!ReadBytes(in, &itemSize, 2) || !ReadBytes(in, &itemCount, 2) || itemSize < 0) return false;
  // Items of another size cannot be copied into a record, so the table is skipped as a whole and
  // still counts as read: 3 items of 40 bytes skip 120.
  if (!importItems || itemSize != kMaterialItemBytes) {
    return in.Discard(static_cast<std::uint64_t>(itemSize) * itemCount);
  }
  for (int i = 0; i < itemCount; ++i) {
    MaterialRecord record{};
    if (!ReadBytes(in, &record, sizeof record)) return false;
    // The member counter is passed by reference, so materials from several tables take consecutive
    // slots.
    ImportMaterial(record, m_nMaterialsAdded, toBar);
  }
  return true;
}

// ---- Materials --------------------------------------------------------------------------------------

void CHALVRetrieveBinary::ImportMaterial(MaterialRecord record, int& added, bool toBar) {
  // Works on its own copy of the record. The library flag is cleared and the name terminated
  // first, because the comparison and the name lookup below use both.
  record.libraryFlag = 0;
  record.name[MaterialTable::kMaxNameLength] = '\0';
  if (m_doc.IsNewMaterial(record)) {
    // New materials line up directly behind the base, in the order they are accepted. An unnamed
    // one is named after its slot, for example MAT5 in slot 5, so that the lookup below can find
    // it.
    const auto index = static_cast<std::uint16_t>(m_wMaterialBase + added);
    if (record.name[0] == '\0') std::snprintf(record.name, sizeof record.name, "MAT%u", static_cast<unsigned>(index));
    if (m_doc.SetMaterial(index, record)) {
      // Counted only once stored; after a refusal the next material tries the same slot again.
      ++added;
      if (toBar) m_pHost->MaterialAdded(m_doc, record.name);
    } else {
      NoteStoreFailure();
    }
  }
  std::uint16_t found = MaterialTable::kNone;
  if (record.name[0] != '\0') {
    found = m_doc.FindMaterial(record.name);
  } else {
    // An unnamed material equal to one of the document's is that one.
    for (std::uint16_t i = 0; i < m_doc.Materials().GetCount() && found == MaterialTable::kNone; ++i) {
      MaterialRecord other{};
      m_doc.GetMaterial(i, other);
      if (MaterialTable::SameProperties(other, record)) found = i;
    }
  }
  // Each call adds exactly one entry, also for a duplicate or a refused material, so an entry's
  // position stays equal to the material's number in the file. Materials that cannot be found map
  // to 0.
  m_materialRemap.Add(found == MaterialTable::kNone ? 0 : found);
}

// Settings records fill material slots directly, one property at a time, without checking for
// duplicates. This takes those materials out again and passes them through ImportMaterial, which
// merges equal ones and builds the remap. It must run before entities that refer to the materials
// are read.
void CHALVRetrieveBinary::ImportSettingsMaterials(bool toBar) {
  std::vector<MaterialRecord> made;
  for (std::uint16_t i = m_wMaterialBase; i < m_doc.Materials().GetCount(); ++i) {
    MaterialRecord record{};
    m_doc.GetMaterial(i, record);
    made.push_back(record);
  }
  // They come back below, each only when the document lacks an equal one.
  for (std::uint16_t i = m_doc.Materials().GetCount(); i > m_wMaterialBase; --i) m_doc.DeleteMaterial(i - 1);
  // Entry 0 must belong to the file's first material, so older entries go first.
  m_materialRemap.Clear();
  int added = 0;
  for (const MaterialRecord& record : made) ImportMaterial(record, added, toBar);
  // Replaces the earlier count instead of adding to it, because the materials above the base were
  // all deleted and imported anew.
  m_nMaterialsAdded = added;
}
