// Reader of the text drawing format: the whole drawing, its settings
// records, materials and entity records.

#include "files/asciiread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/olddims.h"
#include "core/plane.h"
#include "document/blocktable.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/draw/symbol.h"

using namespace ascii;

namespace {

constexpr double kPi = 3.1415926535898;
// Numbers one line yields at most where a record needs them (an entity
// header has 30 fields with a texture).
constexpr std::size_t kLineNumbers = 40;
// Lines of the long form of record 20 that carry values.
constexpr std::size_t kLongSettingsLines = 40;
// Text room of the document's appends (stored text, font suffix, zero).
constexpr std::size_t kAppendTextBytes = 260;

bool IsOpenCommand(std::uint16_t command) {
  return command == nativeread::kCmdFileOpen || command == nativeread::kCmdFileOpenAlias;
}

bool IsMergeLike(std::uint16_t command) { return command == kCmdMerge || command == kCmdInsertWithHandles; }

bool ScalesPen(unsigned type) { return IsCurveEntityType(static_cast<int>(type)) != 0; }

std::uint8_t ClampByte(double value) { return static_cast<std::uint8_t>(std::clamp(TruncToInt(value), 0, 255)); }

float ToFloat(double value, float fallback) {
  if (!std::isfinite(value) || std::fabs(value) > 3.0e38) return fallback;
  return static_cast<float>(value);
}

PointRecord Pt(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

bool SamePoint(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

double Distance(const PointRecord& a, const PointRecord& b) {
  double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
  PointDelta3D(a, b, &dx, &dy, &dz, &d);
  return d;
}

}  // namespace

// State of one ReadDrawing call.
struct CHALVRetrieveAscii::ReadState {
  bool open = false;
  bool merging = false;
  bool groupsInUse = false;
  bool solidsInUse = false;
  bool groupsRead = false;
  bool solidsRead = false;
  bool damaged = false;
  bool cancelled = false;
  std::int32_t firstEntity = 0;
  PointRecord targets[3]{};
  int targetCount = 0;
  double yExtent = 0.0;
  MergeTransform merge;
  int layer = 0;
  bool gridOpen = false;
  int gridRowsLeft = 0;
  std::int32_t gridFirstEntity = 0;
  std::int32_t gridFirstPoint = 0;
  // Entity records read so far, the one being handled included.
  std::int64_t entityNumber = 0;
  AsciiEntity entity;
};

CHALVRetrieveAscii::CHALVRetrieveAscii(CHALVDoc& doc, NativeReadHost* host, OldBinaryOpenHost* openHost)
    : m_doc(doc),
      m_pHost(host ? host : &m_defaultHost),
      m_pOpenHost(openHost ? openHost : &m_defaultOpenHost),
      m_pApp(HalvApp()),
      m_wCommand(doc.m_wRunningCommand) {}

bool CHALVRetrieveAscii::OpenMode() const { return IsOpenCommand(m_wCommand); }

// The overflow bits are the old binary reader's, and so is their report.
static_assert(kOverflowMemory == oldbinary::kOverflowMemory && kOverflowEntities == oldbinary::kOverflowEntities &&
              kOverflowPoints == oldbinary::kOverflowPoints && kOverflowStrings == oldbinary::kOverflowStrings &&
              kOverflowCharacters == oldbinary::kOverflowCharacters &&
              kOverflowMaterials == oldbinary::kOverflowMaterials);
void CHALVRetrieveAscii::ReportReadOverflow(std::uint16_t bits) { CHALVRetrieveBinary::ReportReadOverflow(bits); }

void CHALVRetrieveAscii::TakeStoreFailures(std::uint16_t before) {
  const std::uint16_t now = m_doc.GetStoreStatus();
  const std::uint16_t fresh = static_cast<std::uint16_t>(now & ~before);
  if (fresh & kStoreOutOfMemory) m_wOverflow |= kOverflowMemory;
  if (fresh & kStoreTableFull) {
    // Which directory ran out: the point table's when it holds all its blocks.
    const bool pointsFull = m_doc.GetPointCapacity() >= PointTable::kPerBlock * PointTable::kMaxBlocks;
    m_wOverflow |= pointsFull ? kOverflowPoints : kOverflowEntities;
  }
  if (fresh & kStoreNoStringIds) m_wOverflow |= kOverflowStrings;
  if (fresh & kStorePoolFull) m_wOverflow |= kOverflowCharacters;
  if (fresh & kStoreMaterialsFull) m_wOverflow |= kOverflowMaterials;
}

// ---- Lines shared by every reader -------------------------------------------------------

namespace {

// Reads up to the extents line: the first line of two characters or more
// that is not the title line. False at the end of the data.
bool ReadUpToExtentsLine(AsciiLineSource& in, std::string& line, std::size_t lineChars) {
  bool titleSeen = false;
  for (;;) {
    if (!in.ReadLine(line, lineChars)) return false;
    std::string trimmed = line;
    TrimSpaces(trimmed);
    if (trimmed.size() < 2) continue;
    if (!titleSeen) {
      std::string upper = trimmed;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      titleSeen = true;
      if (upper.find(kTitleMarker) != std::string::npos) continue;
    }
    return true;
  }
}

// Whether the data's first bytes may begin a text drawing: its extents line
// ends within them (or they are all the data) and no zero byte comes
// before its end. A large file of anything else is so refused after its
// head, not read to its end line by line.
bool HeadMayBeTextDrawing(AsciiLineSource& in, std::size_t lineChars) {
  const std::uint64_t size = in.BytesLeft();
  const std::string_view head = in.Head(kTextHeadBytes);
  AsciiMemorySource lines(head);
  std::string line;
  if (!ReadUpToExtentsLine(lines, line, lineChars)) return false;
  const std::size_t used = head.size() - static_cast<std::size_t>(lines.BytesLeft());
  const bool ended = lines.BytesLeft() > 0 || head.ends_with('\n') || head.size() >= size;
  return ended && head.substr(0, used).find('\0') == std::string_view::npos;
}

}  // namespace

int CHALVRetrieveAscii::ReadExtentsLine(AsciiLineSource& in, double* values, std::size_t lineChars) {
  std::string line;
  if (!HeadMayBeTextDrawing(in, lineChars) || !ReadUpToExtentsLine(in, line, lineChars)) return 0;
  const int n = ParseStrict(line, std::span<double>(values, 8));
  if (n >= 4) m_bFile2D = n < 7;
  return n;
}

bool CHALVRetrieveAscii::SkipLines(AsciiLineSource& in, long long count) {
  std::string line;
  for (long long i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
  }
  return true;
}

bool CHALVRetrieveAscii::ReadHandleLines(AsciiLineSource& in, long long count, PointRecord* handles, int& found) {
  found = 0;
  std::string line;
  double v[kLineNumbers];
  for (long long i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    if (found >= 3) continue;
    const int n = ParseStrict(line, v);
    if (n < 2) continue;
    // A handle beyond the coordinate range places nothing: it is passed over.
    const PointRecord handle = Pt(v[0], v[1], n >= 3 ? v[2] : 0.0);
    if (InCoordinateRange(handle)) handles[found++] = handle;
  }
  return true;
}

// ---- Settings records -----------------------------------------------------------------------

bool CHALVRetrieveAscii::ReadSettingsRecord(int code, long long wholeCount, double& scale, double& fileUnit, int targetCount,
                                            bool apply, AsciiLineSource& in) {
  const int count = static_cast<int>(std::clamp<long long>(wholeCount, -1, 0x7FFFFFFF));
  bool ok = true;
  double unit = 0.0;
  switch (code) {
    case kRecSettings:
      ok = ReadSettings42(count, unit, apply, in);
      break;
    case kRecShortSettings:
      ok = ReadSettings20(unit, apply, in);
      break;
    case kRecOldSettings40:
    case kRecOldSettings41:
      ok = ReadSettings41(code, count, unit, scale, apply, in);
      break;
    default:
      return true;
  }
  if (!(unit > 1e-20) || !std::isfinite(unit)) return ok;
  fileUnit = unit;
  m_dFileUnit = unit;
  const bool originalScale = m_pHost->UseOriginalScale();
  // Every settings record states the unit of the coordinates that follow
  // (record 42 as much as the older ones): keep the file's geometry at its
  // size in the document's units.
  if (targetCount < 2 || originalScale) {
    const double ratio = m_doc.m_dDrawingUnit / unit;
    if (std::isfinite(ratio) && ratio > 0.0) scale = ratio;
  }
  return ok;
}

namespace {

// The lights of the document as they are set from the settings lines.
struct LightValues {
  LightRecord lights[kDocLightCount]{};
  bool changed = false;
};

void SetLightField(LightValues& lights, int first, const double* v, int n, int field) {
  for (int k = 0; k < n && k < 4; ++k) {
    const int index = first + k;
    if (index >= kDocLightCount) break;
    LightRecord& l = lights.lights[index];
    const float value = ToFloat(v[k], 0.0f);
    if (field == 0) l.horizontalAngle = value;
    if (field == 1) l.verticalAngle = value;
    if (field == 2) l.intensity = value;
  }
  lights.changed = true;
}

}  // namespace

bool CHALVRetrieveAscii::ReadSettings42(int count, double& fileUnit, bool apply, AsciiLineSource& in) {
  LightValues lights;
  for (int i = 0; i < kDocLightCount; ++i) m_doc.GetLight(i, lights.lights[i]);
  CHALVApp* app = m_pApp;
  std::string line;
  double v[kLineNumbers];
  int position = 0;
  for (int i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    if (BeginsWith(line, ';')) continue;
    const int n = ParseLenient(line, v);
    if (n == 0) continue;
    ++position;
    if (position == 1) fileUnit = v[0];
    if (!apply || position > 19) continue;
    switch (position) {
      case 1:
        if (v[0] > 1e-20 && std::isfinite(v[0])) m_doc.m_dDrawingUnit = v[0];
        break;
      case 2:
        if (v[0] > 0.0) {
          m_doc.m_dLCursorStepSize = v[0];
          if (app) app->m_dCursorStepLarge = v[0];
        }
        if (n >= 2 && v[1] > 0.0) {
          m_doc.m_dSCursorStepSize = v[1];
          if (app) app->m_dCursorStepSmall = v[1];
        }
        break;
      case 3:
        if (v[0] > 0.0) m_doc.m_dSnapGridSpacing = v[0];
        break;
      case 4:
        m_doc.m_nDimPrecision = static_cast<std::int16_t>(TruncToInt(v[0]));
        break;
      case 5:
        m_doc.m_dTextSize = v[0];
        if (app) app->m_dTextSize = v[0];
        break;
      case 6:
        m_doc.m_dTextAngle = v[0] * 180.0 / kPi;
        if (app) app->m_nTextAngle = TruncToInt(m_doc.m_dTextAngle * 100.0);
        break;
      case 7:
        m_pHost->SetPrintScale(v[0] != 0.0 ? 1.0 / v[0] : 0.0, v[0] == 0.0);
        break;
      case 8:
        if (app) app->m_dPrintUnit = v[0];
        break;
      case 9:
        m_doc.m_bShowAttribute = v[0] != 0.0;
        if (app) app->m_nShowAttribute = v[0] != 0.0 ? 1 : 0;
        break;
      case 10:
        m_doc.m_bShowSnapGrid = v[0] != 0.0;
        break;
      case 11:
        m_doc.m_nDimensionType = static_cast<std::int16_t>(TruncToInt(v[0]) - 1);
        break;
      case 13:
      case 14:
        SetLightField(lights, position == 13 ? 0 : 4, v, n, 0);
        break;
      case 15:
      case 16:
        SetLightField(lights, position == 15 ? 0 : 4, v, n, 1);
        break;
      case 17:
        for (int k = 0; k < n && k < kDocLightCount; ++k) lights.lights[k].on = v[k] != 0.0 ? 1 : 0;
        lights.changed = true;
        break;
      case 18:
      case 19:
        SetLightField(lights, position == 18 ? 0 : 4, v, n, 2);
        break;
      default:
        break;
    }
  }
  if (lights.changed) {
    for (int i = 0; i < kDocLightCount; ++i) m_doc.SetLight(i, lights.lights[i]);
  }
  return true;
}

bool CHALVRetrieveAscii::ReadSettings20(double& fileUnit, bool apply, AsciiLineSource& in) {
  // The record ends at the first line that begins with "*" (the count is
  // not used); the lines before it are kept by their number.
  std::vector<std::string> lines;
  std::string line;
  bool ended = false;
  for (std::size_t number = 1;; ++number) {
    if (!in.ReadLine(line, kLineChars)) break;
    if (BeginsWith(line, '*') && number >= 3) {
      ended = true;
      break;
    }
    if (lines.size() < kLongSettingsLines) lines.push_back(line);
    // A reader that only wants the unit gives up after 52 lines without an end.
    if (!apply && number >= 3 + 9 + 40) {
      ended = true;
      break;
    }
  }
  auto numbers = [&](std::size_t number, double* v) {
    return number <= lines.size() ? ParseLenient(lines[number - 1], std::span<double>(v, kLineNumbers)) : 0;
  };
  double v[kLineNumbers];
  const bool shortForm = lines.size() <= 2;
  if (numbers(shortForm ? 2 : 12, v) >= 1) fileUnit = v[0];
  if (!apply) return ended;
  CHALVApp* app = m_pApp;
  const int n1 = numbers(1, v);
  if (n1 >= 1 && v[0] > 0.0) {
    m_doc.m_dLCursorStepSize = v[0];
    if (app) app->m_dCursorStepLarge = v[0];
  }
  if (n1 >= 2 && v[1] > 0.0) {
    m_doc.m_dSCursorStepSize = v[1];
    if (app) app->m_dCursorStepSmall = v[1];
  }
  if (fileUnit > 1e-20 && std::isfinite(fileUnit)) m_doc.m_dDrawingUnit = fileUnit;
  if (shortForm) return ended;
  if (numbers(4, v) >= 1 && v[0] > 0.0) m_doc.m_dSnapGridSpacing = v[0];
  if (numbers(5, v) >= 1) m_doc.m_nDimPrecision = static_cast<std::int16_t>(TruncToInt(v[0]));
  if (numbers(6, v) >= 1) m_doc.m_dTextSize = v[0];
  if (numbers(7, v) >= 1) m_doc.m_dTextAngle = v[0] * 180.0 / kPi;
  if (numbers(8, v) >= 1) m_pHost->SetPrintScale(v[0] != 0.0 ? 1.0 / v[0] : 0.0, v[0] == 0.0);
  if (numbers(11, v) >= 1) m_doc.m_bShowAttribute = v[0] != 0.0;
  if (numbers(15, v) >= 1) m_doc.m_bShowSnapGrid = v[0] != 0.0;
  if (numbers(23, v) >= 1) m_doc.m_nDimensionType = static_cast<std::int16_t>(TruncToInt(v[0]) - 1);
  // Lights: lines 28 to 33, or the intensities on line 26 when line 25
  // carries no viewing parameters.
  LightValues lights;
  for (int i = 0; i < kDocLightCount; ++i) m_doc.GetLight(i, lights.lights[i]);
  const bool viewing = numbers(25, v) >= 2;
  if (viewing) {
    for (int half = 0; half < 2; ++half) {
      const int h = numbers(static_cast<std::size_t>(28 + half), v);
      if (h > 0) SetLightField(lights, half * 4, v, h, 0);
      const int vv = numbers(static_cast<std::size_t>(30 + half), v);
      if (vv > 0) SetLightField(lights, half * 4, v, vv, 1);
    }
    const int on = numbers(32, v);
    for (int k = 0; k < on && k < kDocLightCount; ++k) lights.lights[k].on = v[k] != 0.0 ? 1 : 0;
  }
  const int in33 = numbers(viewing ? 33 : 26, v);
  for (int k = 0; k < in33 && k < kDocLightCount; ++k) lights.lights[k].intensity = ToFloat(v[k], 0.0f);
  if (viewing || in33 > 0) {
    for (int i = 0; i < kDocLightCount; ++i) m_doc.SetLight(i, lights.lights[i]);
  }
  return ended;
}

bool CHALVRetrieveAscii::ReadSettings41(int code, int count, double& fileUnit, double scale, bool apply,
                                        AsciiLineSource& in) {
  std::string line;
  double v[kLineNumbers];
  if (!in.ReadLine(line, kLineChars)) return false;
  int n = ParseLenient(line, v);
  if (n >= 1) fileUnit = v[0];
  if (apply && n >= 1 && fileUnit > 1e-20 && std::isfinite(fileUnit * scale)) m_doc.m_dDrawingUnit = fileUnit * scale;
  if (code == kRecOldSettings40) return SkipLines(in, static_cast<long long>(count) - 1);

  CHALVApp* app = m_pApp;
  if (apply) {
    if (n >= 3 && v[2] != 0.0) {
      m_doc.m_dLCursorStepSize = v[2];
      if (app) app->m_dCursorStepLarge = v[2];
    }
    if (n >= 4 && v[3] != 0.0) {
      m_doc.m_dSCursorStepSize = v[3];
      if (app) app->m_dCursorStepSmall = v[3];
    }
  }
  // Line 2 (integers) and line 3.
  if (!in.ReadLine(line, kLineChars)) return false;
  int ints[kLineNumbers] = {};
  n = ParseIntList(line, ints);
  if (apply) {
    if (n >= 2) m_doc.m_nGridType = static_cast<std::int16_t>(ints[1]);
    if (n >= 3) m_doc.m_bShowGrid = ints[2] != 0;
    if (n >= 4) m_doc.m_nDimPrecision = static_cast<std::int16_t>(ints[3]);
    if (n >= 5) m_doc.m_bShowSnapGrid = ints[4] != 0;
    if (n >= 6) m_doc.m_nDimensionType = static_cast<std::int16_t>(ints[5] - 1);
    if (n >= 9) m_doc.m_nDimArrowheadType = static_cast<std::int16_t>(ints[8] - 1);
    if (n >= 11) m_doc.m_nDimPrecision = static_cast<std::int16_t>(ints[10]);
    if (n > 13) {
      m_doc.m_nDimensionType = static_cast<std::int16_t>(ints[12] - 1);
      m_doc.m_nDimPrecision = static_cast<std::int16_t>(ints[13]);
      if (n >= 15) m_doc.m_nPointType = static_cast<std::int16_t>(ints[14]);
    }
  }
  if (!in.ReadLine(line, kLineChars)) return false;
  n = ParseLenient(line, v);
  if (apply) {
    if (n >= 1 && v[0] > 0.0) m_doc.m_dGridSize = v[0];
    if (n >= 2 && v[1] > 0.0) m_doc.m_dTextSize = v[1];
    if (n >= 3) m_doc.m_dTextAngle = v[2] * 180.0 / kPi;
    if (n >= 4) m_pHost->SetPrintScale(v[3] != 0.0 ? 1.0 / v[3] : 0.0, v[3] == 0.0);
    if (n >= 5 && v[4] > 0.0) m_doc.m_dSnapGridSpacing = v[4];
  }
  if (count < 4) return true;
  if (count != 9) return SkipLines(in, static_cast<long long>(count) - 3);
  // Lines 4 to 9 of the long form: the dimension sizes.
  for (int number = 4; number <= 9; ++number) {
    if (!in.ReadLine(line, kLineChars)) return false;
    if (!apply) continue;
    if (number == 7) {
      n = ParseLenient(line, v);
      if (n >= 1) m_doc.m_dDimensionTextSize = v[0];
      if (n >= 5) m_doc.m_dDimensionOvershoot = v[4];
    } else if (number == 8) {
      n = ParseLenient(line, v);
      if (n >= 1) m_doc.m_dDimensionGap = v[0];
      if (n >= 3) m_doc.m_dArrowSize = v[2];
    } else if (number == 9) {
      n = ParseIntList(line, ints);
      if (n >= 6) m_doc.m_nAngDimPrecision = static_cast<std::int16_t>(ints[5]);
    }
  }
  return true;
}

// ---- Layer names, materials, working plane --------------------------------------------------

bool CHALVRetrieveAscii::ReadLayerNames(AsciiLineSource& in, long long count, bool open) {
  std::string line;
  for (long long i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    if (!open || i >= kLayerCount) continue;
    m_doc.SetLayerName(static_cast<int>(i), std::string_view(line).substr(0, kLayerNameChars));
  }
  return true;
}

bool CHALVRetrieveAscii::ReadOldMaterials(AsciiLineSource& in, long long count) {
  std::string line;
  double v[kLineNumbers];
  for (long long i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    const long long index = m_wBaseMaterial + i;
    if (index > 0xFFFE) continue;
    const int n = ParseStrict(line, v);
    if (n < 4) continue;
    const auto at = static_cast<std::uint16_t>(index);
    m_doc.SetMaterialAmbient(at, ClampByte(v[0] * 100.0));
    m_doc.SetMaterialDiffuse(at, ClampByte(v[1] * 100.0));
    m_doc.SetMaterialContrast(at, ClampByte(v[2] / 5.0));
    m_doc.SetMaterialSpecular(at, ClampByte(v[3] * 20.0));
    if (n == 6) {
      m_doc.SetMaterialTextureScale(at, ClampByte(v[4] * 100.0));
      m_doc.SetMaterialTextureType(at, ClampByte(v[5]));
    }
  }
  return true;
}

bool CHALVRetrieveAscii::ReadMaterials(AsciiLineSource& in, long long count) {
  std::vector<MaterialRecord> read;
  std::string line;
  double v[kLineNumbers];
  MaterialRecord general{};
  m_doc.GetMaterial(0, general);
  for (long long i = 0; i < count; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    const int n = ParseStrict(line, v);
    // Every line names a file material, so the file's indices stay in step
    // even where a line is too short to set one.
    MaterialRecord m = general;
    std::memset(m.name, 0, sizeof m.name);
    m.libraryFlag = 0;
    if (n > 5) {
      m.ambient = ClampByte(v[0] * 100.0);
      m.diffuse = ClampByte(v[1] * 100.0);
      m.contrast = ClampByte(v[2] / 5.0);
      m.specular = ClampByte(v[3] * 20.0);
      m.textureScale = ClampByte(v[4] * 100.0);
      m.textureType = ClampByte(v[5]);
    }
    if (n > 10) {
      m.red = ClampByte(v[6]);
      m.green = ClampByte(v[7]);
      m.blue = ClampByte(v[8]);
      m.byte9 = ClampByte(v[9]);
      m.byte10 = ClampByte(v[10]);
    }
    // More materials than any table holds are read and dropped.
    if (read.size() < 0xFFFF) read.push_back(m);
  }
  m_materialRemap.Clear();
  for (std::size_t j = 0; j < read.size(); ++j) {
    MaterialRecord& m = read[j];
    const std::uint16_t next = m_doc.Materials().GetCount();
    if (m_doc.IsNewMaterial(m)) {
      if (m.name[0] == '\0') std::snprintf(m.name, sizeof m.name, "MAT%u", static_cast<unsigned>(next));
      if (m_doc.SetMaterial(next, m)) {
        m_pHost->MaterialAdded(m_doc, m.name);
      } else {
        m_wOverflow |= kOverflowMaterials;
      }
    }
    std::uint16_t index = 0;
    if (m.name[0] != '\0') {
      index = m_doc.FindMaterial(m.name);
    } else {
      // An unnamed material that is not new has a twin of the same values.
      for (std::uint16_t k = 0; k < m_doc.Materials().GetCount(); ++k) {
        MaterialRecord d{};
        m_doc.GetMaterial(k, d);
        if (std::memcmp(&d, &m, 11) == 0) {
          index = k;
          break;
        }
      }
    }
    m_materialRemap.Set(j, index == 0xFFFF ? 0 : index);
  }
  return true;
}

bool CHALVRetrieveAscii::ReadWorkingPlane(AsciiLineSource& in, long long count, bool open) {
  if (count != 3) return SkipLines(in, count);
  std::string line;
  double v[3][kLineNumbers];
  bool whole = true;
  for (int i = 0; i < 3; ++i) {
    if (!in.ReadLine(line, kLineChars)) return false;
    if (ParseStrict(line, v[i]) != 3) whole = false;
  }
  if (!whole || !open) return true;
  NativeWorkingPlane plane;
  plane.set = true;
  plane.origin = Pt(v[0][0], v[0][1], v[0][2]);
  plane.rotation = PlaneRotation{v[1][0], v[1][1], v[2][0], v[2][1]};
  plane.depth = 0.0;
  m_pHost->StoreWorkingPlane(m_doc, plane);
  return true;
}

// ---- Entity records ---------------------------------------------------------------------------

bool CHALVRetrieveAscii::ReadEntityRecord(const double* f, int n, AsciiLineSource& in, AsciiEntity& out) {
  EntityRecord& r = out.record;
  r = EntityRecord{};
  out.fields = n;
  out.flat = false;
  out.text.clear();
  out.points.clear();
  const unsigned type = EntityTypeOfCode(TruncToInt(f[0]));
  // A negative count describes no record: how many lines belong to it is
  // not known, so nothing after it can be trusted.
  if (TruncToInt(f[1]) < 0) return false;
  const int count = TruncToInt(f[1]);
  auto field = [&](int k) { return k <= n ? f[k - 1] : 0.0; };
  r.entityType = static_cast<std::uint8_t>(type);
  r.lineScale = ToFloat(field(3), 1.0f);
  r.lineThickness = ToFloat(field(4), 0.0f);
  if (n < 6) {
    const int packed = TruncToInt(field(5));
    int index = 0;
    if (packed < 1) {
      r.lineType = static_cast<std::int8_t>(-1);  // 255
      index = packed + 32;
    } else {
      r.lineType = static_cast<std::int8_t>(packed / 32);
      index = packed % 32;
    }
    out.colorIndex = index;
    r.color = static_cast<std::int32_t>(StandardColor(index));
  } else {
    r.lineType = static_cast<std::int8_t>(TruncToInt(field(5)));
    out.colorIndex = TruncToInt(field(6));
    if (n >= 12) {
      r.color = type == kEntGridRow ? m_carriedColor
                                     : static_cast<std::int32_t>(0x02000000u | ClampByte(field(10)) |
                                                                 (ClampByte(field(11)) << 8) |
                                                                 (ClampByte(field(12)) << 16));
    } else {
      r.color = static_cast<std::int32_t>(StandardColor(out.colorIndex));
    }
  }
  m_carriedColor = r.color;
  r.solid = n >= 7 && field(7) > 0 ? static_cast<std::int16_t>(std::min(TruncToInt(field(7)), 0x7FFF)) : 0;
  r.group = n >= 9 && field(9) > 0 ? static_cast<std::int16_t>(std::min(TruncToInt(field(9)), 0x7FFF)) : 0;
  out.fileMaterial = n >= 13 ? TruncToInt(field(13)) : -1;
  r.smooth = n >= 14 ? static_cast<std::uint8_t>(TruncToInt(field(14)) != 0 ? 1 : 0) : 1;
  r.firstPoint = -1;

  if (type == kEntGridHeader) {
    r.pointCount = static_cast<std::uint16_t>(std::min(count, 0xFFFF));
    return in.LastLineEnded();
  }
  std::string& line = m_pointLine;
  double v[kLineNumbers];
  out.points.reserve(static_cast<std::size_t>(std::min(count, 64)));
  for (int read = 0; read < count;) {
    if (!in.ReadLine(line, kLineChars)) return false;
    const int k = ParseStrict(line, v);
    if (k < 2) continue;
    ++read;
    if (out.points.size() >= static_cast<std::size_t>(kMaxPoints)) continue;
    if (k < 3) out.flat = true;
    PointRecord p = Pt(v[0], v[1], k >= 3 ? v[2] : 0.0);
    p.flag = k >= 4 ? static_cast<std::uint8_t>(TruncToInt(v[3])) : 0;
    out.points.push_back(p);
  }
  r.pointCount = static_cast<std::uint16_t>(out.points.size());
  if (HasTextLine(type)) {
    if (!in.ReadLine(out.text, kLineChars)) return false;
    // A stored text ends at its first zero byte, so none may come from the
    // file: the text would be longer than its record says.
    if (const std::size_t zero = out.text.find('\0'); zero != std::string::npos) out.text.resize(zero);
    if (EntityTypeHasText(static_cast<int>(type))) {
      if (TidyTextLine(out.text) == 0 && m_pApp) m_pApp->AppendTextFontSuffix(out.text);
    }
    if (out.text.size() > kStoredTextMax) out.text.resize(kStoredTextMax);
  }
  // The record's last line (header, point or text) was cut off when it has
  // no line end: its numbers or text may miss their end.
  return in.LastLineEnded();
}

void CHALVRetrieveAscii::RebuildOldDimension(AsciiEntity& e, bool rebuildAngular) {
  EntityRecord& r = e.record;
  std::vector<PointRecord>& p = e.points;
  const bool linear = r.entityType == kEntOldLinearDim && p.size() >= kOldLinearDimensionPoints;
  const bool angular = rebuildAngular && r.entityType == kEntOldAngularDim && p.size() >= kOldAngularDimensionPoints;
  if (!linear && !angular) return;
  // The rebuilders work on coordinate arrays with room for the rebuilt
  // points.
  const std::size_t room = std::max<std::size_t>(p.size(), kRebuiltLinearDimensionPoints);
  std::vector<double> x(room, 0.0), y(room, 0.0), z(room, 0.0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    x[i] = p[i].x;
    y[i] = p[i].y;
    z[i] = p[i].z;
  }
  std::string fontPart;
  if (m_pApp) m_pApp->AppendTextFontSuffix(fontPart);
  int type = r.entityType;
  int count = static_cast<int>(p.size());
  if (linear) {
    RebuildLinearDimension(type, x.data(), y.data(), z.data(), count, e.text, fontPart);
  } else if (RebuildAngularDimension(type, x.data(), y.data(), z.data(), count, e.text, fontPart) == 0) {
    return;
  }
  p.resize(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = Pt(x[i], y[i], z[i]);
  r.entityType = static_cast<std::uint8_t>(type);
}

void CHALVRetrieveAscii::FixEntityGeometry(AsciiEntity& e, bool rebuildAngular) {
  EntityRecord& r = e.record;
  std::vector<PointRecord>& p = e.points;
  RebuildOldDimension(e, rebuildAngular);
  // A text in space of three corners gets its fourth. A 2-D text keeps its
  // type: it is stored with three points, and this writer puts it out so.
  if (r.entityType == kEntText3D && p.size() == 3) {
    p.push_back(Pt(p[2].x + p[1].x - p[0].x, p[2].y + p[1].y - p[0].y, p[2].z + p[1].z - p[0].z));
    r.entityType = kEntText3D;
  } else if (r.entityType == kEntCircleArc && p.size() >= 3) {
    FitArcEndToRadius(p.data(), static_cast<int>(p.size()));
  }
  // A grid header counts its rows there.
  if (r.entityType != kEntGridHeader) r.pointCount = static_cast<std::uint16_t>(p.size());
}

void CHALVRetrieveAscii::HandleEntity(ReadState& st, AsciiEntity& e) {
  EntityRecord& r = e.record;
  const unsigned type = r.entityType;
  // Grid bookkeeping: a grid cut short by another record is dropped.
  if (type == kEntGridHeader) {
    if (st.gridOpen) {
      DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
      st.damaged = true;
    }
    st.gridOpen = r.pointCount > 0;
    st.gridRowsLeft = r.pointCount;
    st.gridFirstEntity = m_doc.GetEntityCount();
  } else if (type != kEntGridRow && st.gridOpen) {
    DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
    st.gridOpen = false;
    st.damaged = true;
  }
  if (!IsStorableEntityType(type)) return;
  if (IsDimensionType(type)) {
    if (type == kEntDimFirst + 1 && e.text.size() >= 7) e.text[6] = '(';
    TurnDimensionCharactersBack(e.text);
  }
  for (PointRecord& p : e.points) p = st.merge.Apply(p);
  FixEntityGeometry(e, true);
  // Beyond the coordinates the drawing can hold (or not a number after the
  // placement and the fixes): the entity is left out and named at the end.
  if (!std::all_of(e.points.begin(), e.points.end(), [](const PointRecord& p) { return InCoordinateRange(p); })) {
    m_outOfRange.Refuse(st.entityNumber, type);
    return;
  }
  // An older dimension too short to rebuild describes nothing drawable.
  if (r.entityType == kEntOldLinearDim || r.entityType == kEntOldAngularDim) return;

  const std::uint16_t materials = m_doc.Materials().GetCount();
  const int layer = st.layer != 0 ? st.layer : m_doc.m_nLayer;
  r.layer = static_cast<std::uint8_t>(std::clamp(layer, 0, kLayerCount - 1));
  long long material = e.fileMaterial >= 0 ? m_materialRemap.Map(e.fileMaterial)
                                           : static_cast<long long>(m_wBaseMaterial) + r.layer;
  if (material >= materials) material = 0;
  r.material = static_cast<std::uint16_t>(material);
  r.mark = m_wCommand == kCmdInsertWithHandles ? kMarkSelected : 0;
  if (type == kEntText3D && e.flat && e.points.size() >= 2) {
    double angle = 0.0;
    VectorAngle(e.points[1].x - e.points[0].x, e.points[1].y - e.points[0].y, &angle);
    r.entityType = kEntText2D;
    r.lineScale = ToFloat(angle * 180.0 / kPi, 0.0f);
    if (e.points.size() > 3) r.lineType = 0;
  }
  const double g = st.merge.active ? st.merge.scale : 1.0;
  const unsigned now = r.entityType;
  if (ScalesPen(now)) {
    r.lineThickness = ToFloat(r.lineThickness * g, 0.0f);
    r.lineScale = ToFloat(r.lineScale * g, 1.0f);
  } else if (now == kEntAttribute || now == kEntHatch) {
    r.lineScale = ToFloat(r.lineScale * g, 1.0f);
    if (r.lineScale == 0.0f) r.lineScale = 1.0f;
  } else if (now != kEntText2D && !IsDimensionType(now)) {
    // A dimension keeps its arrow size factor there.
    r.lineScale = 1.0f;
  }
  if (r.solid > 0) {
    st.solidsRead = true;
    if (!st.solidsInUse) m_doc.UseSolidId(r.solid);
  }
  if (r.group > 0) {
    st.groupsRead = true;
    if (!st.groupsInUse) m_doc.UseGroupId(r.group);
  }
  r.filled = m_doc.m_bFilledWideLine ? 1 : 0;
  if (now == kEntSymbol || now == kEntBitmap) r.lineType = 2;  // a link still to be resolved

  char buffer[kAppendTextBytes];
  const std::size_t length = std::min(e.text.size(), kStoredTextMax);
  std::memcpy(buffer, e.text.data(), length);
  buffer[length] = '\0';
  const std::int32_t index = m_doc.GetEntityCount();
  const std::uint16_t before = m_doc.GetStoreStatus();
  const std::int32_t count = now == kEntGridHeader ? r.pointCount : static_cast<std::int32_t>(e.points.size());
  if (!m_doc.AppendEntityWithPoints(r, buffer, e.points.data(), count, 0, 0)) {
    // The document refused it (a table full, memory short): it is left
    // out and the read goes on; the overflow is reported at the end.
    TakeStoreFailures(before);
    if (m_wOverflow == 0) m_wOverflow |= kOverflowEntities;
    return;
  }
  if (now == kEntGridRow && st.gridOpen && --st.gridRowsLeft <= 0) st.gridOpen = false;
  if (now == kEntSymbol || now == kEntBitmap) {
    std::string name = e.text;
    m_pHost->FindMissingLinkedFile(m_doc, name, static_cast<int>(now));
    if (now == kEntSymbol) {
      m_pHost->AcquireSymbol(m_doc, name, 9);
      if (m_pHost->IsSymbolCached(m_doc, name)) {
        m_doc.UpdateSymbolExtents(index);
      } else {
        m_bAllSymbolsFound = false;
      }
    } else {
      m_pHost->AcquirePicture(m_doc, name, 9);
    }
  }
}

// ---- The whole drawing -----------------------------------------------------------------------

AsciiReadStatus CHALVRetrieveAscii::ReadDrawing(AsciiLineSource& in, const PointRecord* targets, int targetCount,
                                                bool nameSays2D) {
  ReadState st;
  st.open = OpenMode();
  st.merging = IsMergeLike(m_wCommand);
  m_bFile2D = nameSays2D;
  m_doc.m_wRunningCommand = nativeread::kCmdNone;
  if (st.open) {
    m_doc.ClearGroupIds();
    m_doc.ClearSolidIds();
  }
  st.groupsInUse = m_doc.AnyGroupIdUsed();
  st.solidsInUse = m_doc.HasSolidIds() != 0;
  st.firstEntity = m_doc.GetEntityCount();
  st.targetCount = targets ? std::clamp(targetCount, 0, 3) : 0;
  std::copy_n(targets ? targets : st.targets, st.targetCount, st.targets);
  st.layer = m_doc.m_nLayer;
  m_wBaseMaterial = m_doc.Materials().GetCount();
  m_materialRemap.Clear();
  m_wOverflow = 0;
  m_outOfRange = OutOfRangeEntities{};

  AsciiReadStatus status = AsciiReadStatus::kComplete;
  bool fitNeeded = false;
  PointRecord fitLower{}, fitUpper{};
  double ext[8] = {};
  const std::uint64_t total = in.BytesLeft();  // of the whole file, for the progress
  const int n = ReadExtentsLine(in, ext, kLineChars);
  // A file of nothing but its extents line may leave that line unended.
  const bool onlyTheExtentsLine = !in.LastLineEnded();
  if (n < 4) {
    status = AsciiReadStatus::kNotDrawing;
  } else {
    const double zLow = n >= 7 ? ext[5] : 0.0;
    if (st.open) {
      if ((m_doc.m_n2DDrawing != 0) != m_bFile2D) {
        m_pOpenHost->SwitchDrawingMode(m_doc, m_bFile2D);
        if (m_pApp) m_pApp->m_nStartAs2D = m_doc.m_n2DDrawing;
      }
      // The windows of the drawing's side file; without one the views
      // were tiled afresh and show the extents once the drawing is read.
      fitNeeded = m_pOpenHost->RestoreWindowLayout(m_doc, m_doc.GetPathString(0), m_bFile2D) && st.targetCount == 0;
      fitLower = Pt(ext[0], ext[1], zLow);
      // A flat drawing's box runs in z from 0 to 1 (as the thumbnail's),
      // so that it has an area in every view.
      fitUpper = Pt(ext[0] + ext[2], ext[1] + ext[3], n >= 7 ? zLow + ext[6] : 1.0);
    }
    MergeTransform& mt = st.merge;
    mt.source[0] = Pt(ext[0], ext[1], zLow);
    mt.source[1] = Pt(ext[0] + ext[2], ext[1], zLow);
    mt.source[2] = Pt(ext[0] + ext[2], ext[1] + ext[3], zLow);
    st.yExtent = ext[3];
    if (st.targetCount > 0) {
      mt.active = true;
      mt.target[0] = st.targets[0];
      mt.target[1] = st.targetCount >= 2 ? st.targets[1]
                                         : Pt(mt.target[0].x + ext[2], mt.target[0].y, mt.target[0].z);
      mt.target[2] = st.targetCount >= 3 ? st.targets[2]
                                         : Pt(mt.target[1].x, mt.target[1].y + st.yExtent, mt.target[1].z);
      mt.scale = MergeTransform::FrameRatio(Distance(mt.target[0], mt.target[1]), Distance(mt.source[0], mt.source[1]));
      mt.ComputeRotations(false);
    }

    // A long read keeps the window answering: the status bar shows how far
    // it has come, and the cancel strip's button (or Esc) stops it.
    const bool strip = m_wCommand != kCmdPaste && m_pHost->CreateCancelStrip(m_doc);
    unsigned sincePoll = 0;
    std::string line;
    double f[kLineNumbers];
    RecordHeader header;
    while (ReadRecordHeader(in, line, f, header)) {
      if (strip && ++sincePoll == kRecordsPerProgress) {
        sincePoll = 0;
        if (total >= kReadProgressFromBytes) m_pHost->ShowReadProgress(m_doc, total - in.BytesLeft(), total);
        m_pHost->PumpMessages();
        if (m_pHost->CancelRequested()) {
          st.cancelled = true;
          break;
        }
      }
      const int code = header.code;
      const long long count = header.count;
      const int k = header.n;
      bool ok = true;
      switch (KindOfRecord(code)) {
        case RecordKind::kHandles: {
          PointRecord handles[3]{};
          int found = 0;
          ok = ReadHandleLines(in, count, handles, found);
          if (ok) HandleHandles(st, handles, found);
          break;
        }
        case RecordKind::kSettings: {
          double fileUnit = 0.0;
          ok = ReadSettingsRecord(code, count, mt.scale, fileUnit, st.targetCount, st.open, in);
          break;
        }
        case RecordKind::kLayer:
          st.layer = static_cast<int>(std::clamp<long long>(count, 0, kLayerCount - 1));
          if (st.layer == 0) st.layer = m_doc.m_nLayer;
          break;
        case RecordKind::kLayerNames:
          ok = ReadLayerNames(in, count, st.open);
          break;
        case RecordKind::kOldMaterials:
          ok = ReadOldMaterials(in, count);
          break;
        case RecordKind::kMaterials:
          ok = ReadMaterials(in, count);
          break;
        case RecordKind::kWorkingPlane:
          ok = ReadWorkingPlane(in, count, st.open);
          break;
        case RecordKind::kSkipped:
          ok = SkipLines(in, count);
          break;
        case RecordKind::kEntity:
          ++st.entityNumber;
          ok = ReadEntityRecord(f, k, in, st.entity);
          if (ok) HandleEntity(st, st.entity);
          break;
        case RecordKind::kIgnored:
          break;
      }
      if (!ok) {
        // The file ended inside a record: what came before stays.
        st.damaged = true;
        break;
      }
    }
    if (strip) m_pHost->DestroyCancelStrip(m_doc);
    if (st.gridOpen) {
      DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
      st.damaged = true;
    }
    // The writer ends every line: a file whose last line after the extents
    // line has no line end was cut off inside that line, whatever record it
    // belongs to.
    if (!in.LastLineEnded() && !onlyTheExtentsLine) st.damaged = true;
    if (st.groupsInUse && st.groupsRead) m_doc.RenumberGroups(st.firstEntity, m_doc.GetEntityCount());
    m_doc.FreshenForeignSolidIds(st.firstEntity);
    if (st.solidsInUse && st.solidsRead) m_doc.RenumberSolids(st.firstEntity, m_doc.GetEntityCount());
  }
  m_doc.RemoveDuplicateMaterials();
  m_doc.m_wRunningCommand = m_wCommand;
  if (m_wOverflow != 0) {
    ReportReadOverflow(m_wOverflow);
    st.damaged = true;
  }
  if (status == AsciiReadStatus::kNotDrawing) return status;
  if (fitNeeded && InCoordinateRange(fitLower) && InCoordinateRange(fitUpper))
    m_pOpenHost->FitBoxInAllViews(m_doc, fitLower, fitUpper);
  if (st.open) m_pOpenHost->ShowReadDrawing(m_doc);
  m_bDamagedOtherwise = st.damaged;
  if (m_outOfRange.Any()) {
    m_pHost->ReportProblem(m_outOfRange.Message());
    st.damaged = true;
  }
  if (st.damaged || st.cancelled) {
    // A drawing not read whole stays marked modified: a save must not pass
    // for saving the original.
    m_doc.SetModifiedFlag(true);
    return st.cancelled ? AsciiReadStatus::kCancelled : AsciiReadStatus::kIncomplete;
  }
  m_doc.SetModifiedFlag(false);
  return AsciiReadStatus::kComplete;
}

int DropRepeatedHandles(const PointRecord* handles, int count) {
  if (count >= 2 && SamePoint(handles[1], handles[0])) count = 1;
  if (count >= 3 && SamePoint(handles[2], handles[1])) count = 2;
  return count;
}

void CHALVRetrieveAscii::HandleHandles(ReadState& st, PointRecord* handles, int count) {
  count = DropRepeatedHandles(handles, count);
  if (count <= 0) return;
  if (st.open) m_pHost->StoreDrawingHandles(m_doc, handles, count);
  if (st.targetCount <= 0) return;
  MergeTransform& mt = st.merge;
  const double previous = mt.scale;
  mt.active = true;
  const PointRecord delta{mt.target[1].x - mt.target[0].x, mt.target[1].y - mt.target[0].y,
                          mt.target[1].z - mt.target[0].z, 0.0, 0};
  mt.source[0] = handles[0];
  if (st.targetCount == 1) {
    // One target point: only the translation changes.
    return;
  }
  mt.source[1] = count >= 2 ? handles[1]
                            : Pt(handles[0].x + delta.x, handles[0].y + delta.y, handles[0].z + delta.z);
  mt.source[2] = count >= 3 ? handles[2]
                            : Pt(mt.source[1].x - (mt.source[1].y - mt.source[0].y),
                                 mt.source[1].y + (mt.source[1].x - mt.source[0].x), mt.source[1].z);
  const double ratio =
      MergeTransform::FrameRatio(Distance(mt.target[0], mt.target[1]), Distance(mt.source[0], mt.source[1]));
  mt.scale = m_pHost->UseOriginalScale() ? ratio * previous : ratio;
  mt.ComputeRotations(false);
}
