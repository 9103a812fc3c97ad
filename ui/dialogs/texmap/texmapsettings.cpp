/*
 * Packs the texture settings into a 16-byte descriptor, unpacks them again, and moves descriptors
 * between the document's selected planes and grids and the caller. BuildDescriptor and
 * ReadDescriptor share one byte layout, in which the meaning of bytes 4 to 12 depends on the kind
 * in byte 3, so a change to one needs the same change in the other. SelectedSurfaces supplies the
 * entity list for the reading, writing and clearing functions, which therefore agree on what
 * counts as selected. The functions keep no state between calls; what lasts is in the settings
 * passed in or in the document.
 */
#include "ui/dialogs/texmap/texmapsettings.h"

#include <algorithm>
#include <cmath>

#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "render/texmap.h"

namespace texmap {

namespace {

constexpr double kUnit32 = 4294967295.0;
constexpr std::uint8_t kTextured = 0x80;
constexpr std::uint8_t kTile = 0x40;
constexpr std::uint8_t kSeamless = 0x20;
constexpr std::uint8_t kMirrorAcross = 0x10;
constexpr std::uint8_t kMirrorDown = 0x08;
constexpr std::uint8_t kCornersPresent = 0x01;
constexpr std::uint8_t kBySize = 0x80;
constexpr int kAngleStep = 12;  // degrees a step of the world kinds' axis angle
constexpr int kTurnStep = 2;    // degrees a step of the turned rectangle
constexpr int kMaxAngle = 360;

// The kinds that store a texture axis: for them byte 4 holds the signs and the angle step, and
// bytes 5 to 12 hold the two axis fractions.
bool IsWorldKind(int kind) {
  return kind == render::kTexSpherical || kind == render::kTexCylindrical ||
         (kind >= render::kTexBoxTop && kind <= render::kTexBoxBack);
}

// The high byte goes first whatever the machine's own byte order, so 0x01020304 is stored as 01 02
// 03 04.
void PutBe32(std::uint8_t* b, std::uint32_t v) {
  b[0] = static_cast<std::uint8_t>(v >> 24);
  b[1] = static_cast<std::uint8_t>(v >> 16);
  b[2] = static_cast<std::uint8_t>(v >> 8);
  b[3] = static_cast<std::uint8_t>(v);
}
std::uint32_t Be32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}
void PutBe16(std::uint8_t* b, unsigned v) {
  b[0] = static_cast<std::uint8_t>(v >> 8);
  b[1] = static_cast<std::uint8_t>(v);
}
std::uint16_t Be16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] << 8 | b[1]); }

// A float's value times the factor, truncated into 16 bits.
unsigned Fixed16(float value, float factor) {
  const float v = value * factor;
  // Written as a negated test so that a value that is not a number gives 0 along with zero and the
  // negatives; casting it to unsigned would be undefined.
  if (!(v > 0.0f)) return 0;
  return v >= 65535.0f ? 65535u : static_cast<unsigned>(v);
}

bool IsSurface(unsigned type) { return type == kEntPlane || type == kEntGridHeader; }

}  // namespace

int MappingOptionCount(int mapping) {
  switch (mapping) {
    case kMappingSpherical: return 1;
    case kMappingGridPatch: return 2;
    case kMappingBox: return 6;
    case kMappingCylindrical: return 1;
    case kMappingPlaneWarp: return 2;
    default: return 0;
  }
}

// The slots do not follow the order of the mapping values: box is mapping 2 but slot 3,
// cylindrical is mapping 3 but slot 2. A caller must test for -1 before indexing the angles.
int AngleSlot(int mapping) {
  switch (mapping) {
    case kMappingSpherical: return 0;
    case kMappingPlaneWarp: return 1;
    case kMappingCylindrical: return 2;
    case kMappingBox: return 3;
    default: return -1;
  }
}

// Whatever is not copied into the fresh settings, the axis and the kept angles included, falls
// back to the defaults of its declaration.
void ResetSettings(TexMapSettings& s, bool keepStretching) {
  TexMapSettings fresh;
  if (keepStretching) {
    fresh.imageScale = s.imageScale;
    fresh.aspectRatio = s.aspectRatio;
    fresh.customise = s.customise;
  }
  // The picked corners belong to the plane, not to the texture.
  fresh.cornersSet = s.cornersSet;
  fresh.corners = s.corners;
  s = fresh;
}

TextureDescriptor BuildDescriptor(const TexMapSettings& s) {
  TextureDescriptor d{};
  std::uint8_t* b = d.bytes;
  // The quarter turns sit in bits 1 and 2. An untiled texture mirrored horizontally with three
  // turns gives 0x80 + 0x10 + 0x06 = 0x96.
  b[0] = static_cast<std::uint8_t>(kTextured | (s.mirrorHorizontally ? kMirrorAcross : 0) |
                                   (s.mirrorVertically ? kMirrorDown : 0) | ((s.quarterTurns & 3) << 1));
  if (s.tile) b[0] |= kTile;
  // The seamless bit is written only together with the tile bit, so a seamless setting without
  // tiling is not stored.
  if (s.tile && s.seamless) b[0] |= kSeamless;
  if (s.customise) {
    // Bytes 1 and 2 hold either one 16-bit image scale or two tile counts, and this flag tells the
    // reader which. A scale of 1.0 is stored as 640, an aspect ratio of 1.0 as 500.
    b[15] = kBySize;
    PutBe16(b + 1, Fixed16(s.imageScale, 640.0f));
    PutBe16(b + 13, Fixed16(s.aspectRatio, 500.0f));
  } else {
    b[1] = static_cast<std::uint8_t>(std::clamp(s.tilesAcross, 1, 255));
    b[2] = static_cast<std::uint8_t>(std::clamp(s.tilesDown, 1, 255));
  }
  b[3] = static_cast<std::uint8_t>(s.kind);
  const int angle = std::clamp(s.angle, 0, kMaxAngle);
  if (IsWorldKind(s.kind)) {
    // The signs take the low three bits and the angle step the upper five. The division drops the
    // remainder: 90 degrees becomes step 7 and reads back as 84. The largest angle, 360, is step
    // 30, which still fits.
    b[4] = static_cast<std::uint8_t>((s.axisSigns & 7) | (angle / kAngleStep) << 3);
    PutBe32(b + 5, s.axisX);
    PutBe32(b + 9, s.axisY);
  } else if (s.kind == render::kTexPlaneWarp && s.setBoundary && s.cornersSet) {
    b[0] |= kCornersPresent;
    for (int k = 0; k < 4; ++k) PutBe16(b + 4 + 2 * k, s.corners[static_cast<std::size_t>(k)]);
  } else if (s.kind == render::kTexPlaneCutOff) {
    b[4] = static_cast<std::uint8_t>(angle / kTurnStep);
  }
  return d;
}

void ReadDescriptor(const TextureDescriptor& d, TexMapSettings& s) {
  const std::uint8_t* b = d.bytes;
  s.tile = (b[0] & kTile) != 0;
  s.seamless = (b[0] & kSeamless) != 0;
  s.setBoundary = (b[0] & kCornersPresent) != 0;
  s.kind = b[3];
  // The mapping is the upper half of the kind byte, so kind 0x23 gives mapping 2 with option 3.
  s.mapping = s.kind >> 4;
  if (IsWorldKind(s.kind)) {
    s.axisSigns = static_cast<std::uint8_t>(b[4] & 7);
    s.angle = (b[4] >> 3) * kAngleStep;
    s.axisX = Be32(b + 5);
    s.axisY = Be32(b + 9);
  } else if (s.kind == render::kTexPlaneCutOff) {
    // A byte can hold up to 255 steps, or 510 degrees, so the result is capped at 360.
    s.angle = std::min(b[4] * kTurnStep, kMaxAngle);
  } else if (s.kind == render::kTexPlaneWarp && s.setBoundary) {
    // The corners the texture was applied with: applying the texture again
    // keeps them (they are not picked anew each time).
    for (int k = 0; k < 4; ++k) s.corners[static_cast<std::size_t>(k)] = Be16(b + 4 + 2 * k);
    s.cornersSet = true;
  }
  // The kept angle is replaced only when the kind stores one; otherwise the slot keeps the angle
  // from before.
  if (const int slot = AngleSlot(s.mapping); slot >= 0 && (IsWorldKind(s.kind) || s.kind == render::kTexPlaneCutOff))
    s.angles[static_cast<std::size_t>(slot)] = s.angle;
  s.mirrorHorizontally = (b[0] & kMirrorAcross) != 0;
  s.mirrorVertically = (b[0] & kMirrorDown) != 0;
  s.quarterTurns = (b[0] >> 1) & 3;
  s.customise = (b[15] & kBySize) != 0;
  if (s.customise) {
    // The seamless state is copied to the mode the descriptor uses, stretching here and tile
    // counts below, and the other mode keeps its own.
    s.seamlessStretch = s.seamless;
    s.imageScale = static_cast<float>(Be16(b + 1)) / 640.0f;
    s.aspectRatio = static_cast<float>(Be16(b + 13)) / 500.0f;
  } else {
    // A count of 0 (a drawing's damaged bytes) is the one tile it maps as.
    s.tilesAcross = std::max<int>(b[1], 1);
    s.tilesDown = std::max<int>(b[2], 1);
    s.seamlessTile = s.seamless;
  }
}

bool SameTextureSettings(const TextureDescriptor& a, const TextureDescriptor& b) {
  return a.bytes[0] == b.bytes[0] && a.bytes[3] == b.bytes[3] && a.bytes[15] == b.bytes[15];
}

float ClampImageScale(float scale, float ratio, int imageWidth) {
  const float w = static_cast<float>(std::max(imageWidth, 1));
  if (!(scale == scale)) scale = 1.0f;  // not a number
  scale = std::min(scale, 100.0f);
  // The lower limit is applied last and so wins over the 100 above. For a width of 640 and a ratio
  // of 2 the three candidates are about 0.00157, 0.0016 and 0.00314, and the last one counts.
  const float lower = std::max({1.0f / w + 0.00001f, 0.0016f, ratio / w + 0.00001f});
  return scale < lower ? lower : scale;
}

float ClampAspectRatio(float ratio, float scale, int imageWidth) {
  const float w = static_cast<float>(std::max(imageWidth, 1));
  if (!(ratio == ratio)) ratio = 1.0f;
  // With a width of 100 and a scale of 0.01 the ratio may reach 0.99999. The floor of 0.002 is
  // applied afterwards and holds even if this limit is lower.
  const float upper = std::min(w * scale - 0.00001f, 100.0f);
  if (ratio > upper) ratio = upper;
  return ratio < 0.002f ? 0.002f : ratio;
}

bool DirectionFromPoints(const PointRecord& p, const PointRecord& q, TexMapSettings& s) {
  if (std::fabs(p.w) < 1e-15 || std::fabs(q.w) < 1e-15) return false;
  const double d[3] = {q.x / q.w - p.x / p.w, q.y / q.w - p.y / p.w, q.z / q.w - p.z / p.w};
  const double squared = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Points less than about 0.003 apart are refused, because the division by the length below needs
  // a usable direction. The negated comparison also turns away a result that is not a number.
  if (!(squared >= 1e-5) || !std::isfinite(squared)) return false;
  const double length = std::sqrt(squared);
  const auto fraction = [&](double v) {
    // The direction (3, 4, 0) has length 5 and stores 0.6 and 0.8 of the full 32-bit range.
    // Rounding may bring the product up to the limit, so it is capped before the cast. The size of
    // z is not stored: it follows from the unit length, and its sign from bit 2.
    const double f = std::fabs(v) / length * kUnit32;
    return f >= kUnit32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(f);
  };
  s.axisX = fraction(d[0]);
  s.axisY = fraction(d[1]);
  s.axisSigns = static_cast<std::uint8_t>((d[0] < 0 ? 1 : 0) | (d[1] < 0 ? 2 : 0) | (d[2] < 0 ? 4 : 0));
  return true;
}

std::vector<std::int32_t> SelectedSurfaces(const CHALVDoc& doc) {
  std::vector<std::int32_t> out;
  const std::int32_t listed = doc.GetSelectionListCount();
  const std::int32_t count = doc.GetEntityCount();
  // A count above the list's limit, or a negative one, leads to the scan of the selected marks
  // further down. A count of 0 returns an empty result without looking at the marks.
  if (listed >= 1 && listed <= kSelectionListMax) {
    for (const std::int32_t e : doc.GetSelectionListIndices())
      if (e >= 0 && e < count && IsSurface(doc.GetEntityType(e))) out.push_back(e);
    return out;
  }
  if (listed == 0) return out;
  doc.Entities().ForEach(0, std::min(count, doc.GetEntityCapacity()), [&](const EntityRecord& r, std::int32_t i) {
    if ((r.mark & kMarkSelected) && IsSurface(r.entityType)) out.push_back(i);
    return true;
  });
  return out;
}

SelectionTextures ReadSelectionTextures(const CHALVDoc& doc) {
  SelectionTextures t;
  const std::int32_t listed = doc.GetSelectionListCount();
  t.any = listed > 0;
  if (listed == 1) {
    const std::vector<std::int32_t> one = doc.GetSelectionListIndices();
    if (!one.empty() && doc.GetEntityType(one.front()) == kEntPlane) t.singlePlane = one.front();
  }
  bool same = true;
  for (const std::int32_t e : SelectedSurfaces(doc)) {
    EntityRecord r;
    doc.GetEntityRecord(e, r);
    // A grid header, or a plane with a number in the low 14 bits of its solid field, rules out
    // planeOnly.
    if (r.entityType == kEntGridHeader || (r.solid & 0x3FFF) != 0) t.planeOnly = false;
    std::string name;
    if (r.stringId > 0) doc.GetStringCString(name, r.stringId);
    if (!t.surface) {
      t.surface = true;
      t.textured = (r.texture.bytes[0] & kTextured) != 0;
      if (t.textured) {
        t.first = r.texture;
        t.fileName = name;
      }
      continue;
    }
    // Later surfaces are compared with the first. A missing name counts as different even when
    // both are missing, so two untextured surfaces do not match, while a single surface gives
    // allSame whether textured or not.
    if (!SameTextureSettings(r.texture, t.first) || name.empty() || name != t.fileName) {
      same = false;
      break;
    }
  }
  t.allSame = same && t.surface;
  t.planeOnly = t.planeOnly && t.surface;
  return t;
}

bool WriteTextureToSelection(CHALVDoc& doc, const TextureDescriptor& d, const std::string& fileName) {
  const std::vector<std::int32_t> surfaces = SelectedSurfaces(doc);
  if (surfaces.empty()) return true;
  // The scope lives until the function returns, so the failure return inside the loop is covered
  // by the same undo step.
  const UndoStepScope step(doc, kCmdTextureMapping, nullptr, 0);
  for (const std::int32_t e : surfaces) {
    const std::int32_t old = doc.GetEntityStringId(e);
    // The old name goes before the new one is added. Each surface's id is deleted on its own, so
    // two surfaces must not hold the same string id, or it would be deleted twice.
    if (old > 0) doc.DeleteString(old);
    const std::int32_t id = fileName.empty() ? 0 : doc.AddString(fileName);
    if (!fileName.empty() && id <= 0) {
      // The texture goes without its name rather than with another's.
      doc.SetEntityTexture(e, TextureDescriptor{}, 0);
      return false;
    }
    doc.SetEntityTexture(e, d, id);
  }
  return true;
}

void ClearTextureOfSelection(CHALVDoc& doc) {
  const std::vector<std::int32_t> surfaces = SelectedSurfaces(doc);
  // Leaving before the scope is made means that an empty selection opens no undo step.
  if (surfaces.empty()) return;
  const UndoStepScope step(doc, kCmdTextureMapping, nullptr, 0);
  for (const std::int32_t e : surfaces) {
    const std::int32_t old = doc.GetEntityStringId(e);
    if (old > 0) doc.DeleteString(old);
    doc.SetEntityTexture(e, TextureDescriptor{}, 0);
  }
}

platform::Image ArrangePreview(const platform::Image& source, int quarterTurns, bool mirrorHorizontally,
                               bool mirrorVertically) {
  if (source.IsNull()) return {};
  render::TextureFields f;
  f.textured = true;
  f.quarterTurns = quarterTurns & 3;
  f.mirrorAcross = mirrorHorizontally;
  f.mirrorDown = mirrorVertically;
  // The preview goes through the mapper's own Arrange, so a change to turning or mirroring there
  // shows up here without a second copy of the rules.
  const render::TextureMapper mapper(f);
  const bool turned = (f.quarterTurns & 1) != 0;
  // An odd number of quarter turns swaps the sides: a 200 x 100 source gives a 100 x 200 preview.
  const int w = turned ? source.Height() : source.Width();
  const int h = turned ? source.Width() : source.Height();
  platform::Image out(w, h);
  // Each shown pixel takes the texel the lookup gives its centre.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w, v = (y + 0.5) / h;
      mapper.Arrange(&u, &v);
      // The clamp keeps a coordinate of exactly 1, or one slightly outside 0 to 1 after Arrange,
      // on the nearest edge texel.
      const int column = std::clamp(static_cast<int>(u * source.Width()), 0, source.Width() - 1);
      const int row = std::clamp(static_cast<int>(v * source.Height()), 0, source.Height() - 1);
      out.SetPixel(x, y, source.Pixel(column, row));
    }
  }
  return out;
}

}  // namespace texmap
