// The lists of values supplied ahead of a command: parameters kept as text,
// and points converted into drawing coordinates as they are added.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"
#include "view/pick/snaps.h"

namespace {

constexpr std::size_t kCountSize = sizeof(std::int32_t);
constexpr double kPi = 3.1415926535898;
constexpr double kSnapEntityAperture = 20.0;
constexpr std::size_t kMaxPointNumbers = 6;

// Copies the bytes out instead of casting the pointer, so the block needs no particular alignment.
// Both lists begin with this count. The caller must hold the block locked and must have checked
// that the lock succeeded.
std::int32_t ReadCount(const std::uint8_t* block) {
  std::int32_t count = 0;
  std::memcpy(&count, block, kCountSize);
  return count;
}

void WriteCount(std::uint8_t* block, std::int32_t count) { std::memcpy(block, &count, kCountSize); }

// A point record as the list keeps it: four doubles and the flag byte, packed.
PointRecord ReadPackedPoint(const std::uint8_t* at) {
  // The fields are copied one at a time because the struct may be padded in memory while the
  // stored record is not: four doubles fill bytes 0 to 31 and the flag sits at byte 32.
  // WritePackedPoint must keep the same offsets.
  PointRecord p{};
  std::memcpy(&p.x, at, 8);
  std::memcpy(&p.y, at + 8, 8);
  std::memcpy(&p.z, at + 16, 8);
  std::memcpy(&p.w, at + 24, 8);
  p.flag = at[32];
  return p;
}

void WritePackedPoint(std::uint8_t* at, const PointRecord& p) {
  std::memcpy(at, &p.x, 8);
  std::memcpy(at + 8, &p.y, 8);
  std::memcpy(at + 16, &p.z, 8);
  std::memcpy(at + 24, &p.w, 8);
  at[32] = p.flag;
}

// Slot 0 starts right after the four-byte count. Passing the current count as index gives the
// place for the next record, and count - 1 gives the last one stored.
std::uint8_t* PointSlot(std::uint8_t* block, std::size_t index) {
  return block + kCountSize + index * kPendingPointRecordSize;
}

// For these ids the text must hold six numbers: the first three give the first pick and the last
// three the second.
bool NeedsTwoPoints(std::uint16_t paramId) {
  return paramId == kParamSnapTwoLines || paramId == kParamSnapLinePlane;
}

// The object snap that follows a supplied point, done in the document's
// active view; false when it found nothing (the point stays). The two-pick
// snaps pick their first entity at the point and their second at second.
bool SnapPendingPoint(std::uint16_t paramId, CHALVDoc& doc, PointRecord& point, const PointRecord& second) {
  CHALVView* view = ActiveViewOf(doc);
  if (!view) return false;
  // The snaps work on a copy, so a search that fails cannot disturb the supplied point.
  PointRecord probe = point;
  bool found = false;
  switch (paramId) {
    case kParamSnapVertex: found = SnapToNearestPoint(view, probe) != 0; break;
    case kParamSnapEntity: {
      // All three pick points start at the supplied point, and only the first is read back. The
      // request needs somewhere to put entity, index and part, but their values are not used here.
      PointRecord picked[3] = {point, point, point};
      std::int32_t entity = -1, index = 0, part = 0;
      // Flags 0: every pickable kind, as the line snap takes them.
      const PickRequest request{*view, picked, &entity, &index, &part, 0, kSnapEntityAperture, nullptr, -1};
      found = PickEntity(request) != 0;
      probe = picked[0];
      break;
    }
    case kParamSnapIntersection: found = SnapToIntersection(view, probe) != 0; break;
    case kParamSnapTwoLines:
    case kParamSnapLinePlane: {
      const auto snap = paramId == kParamSnapTwoLines ? SnapToIntersectionOfTwoLines : SnapToLinePlane;
      // The two picks are told apart by the pick list: it starts empty.
      doc.ClearPickList();
      PointRecord first = point;
      // The first snap serves to put one entity in the pick list, and its coordinates are dropped.
      // The second snap runs only when exactly one entry is there, and the point kept is the one
      // it returns.
      if (snap(view, first) && doc.GetPickListCount() == 1) {
        probe = second;
        found = snap(view, probe) != 0;
      }
      // Clears the list after failure as well as success, so these picks do not stay behind for
      // whatever uses the list next.
      doc.ClearPickList();
      break;
    }
    case kParamSnapMidpoint: found = SnapToMidpoint(view, probe) != 0; break;
    case kParamSnapGravity: found = SnapToCenterOfGravity(view, probe) != 0; break;
    case kParamSnapPlane: {
      std::int32_t entity = -1;
      double distance = -1.0;
      found = SnapToNearestPlane(*view, probe, entity, distance, 0) != 0;
      break;
    }
    default: return false;
  }
  // Only the coordinates are taken over; w and the flag of the supplied point stay as they were.
  if (found) {
    point.x = probe.x;
    point.y = probe.y;
    point.z = probe.z;
  }
  return found;
}

}  // namespace

// Appends one fixed-size record to a block made of a count and the records after it, growing the
// block by one record per call. If memory or a lock cannot be had, the parameter is dropped
// without a message.
void CHALVApp::AddPendingParameter(std::uint16_t paramId, std::string_view text) {
  std::int32_t count = 0;
  if (m_hPendingParams) {
    {
      // The inner scope gives up the lock before the reallocation below, which may move the block.
      // That is also why the block is locked afresh before the record is written.
      platform::MemLockGuard<std::uint8_t> block(m_hPendingParams.get());
      if (!block) return;
      count = ReadCount(block.get());
    }
    // Room for the count and one more record than is stored: with two parameters held, the new
    // size covers three.
    const std::size_t grown = kCountSize + kPendingParamRecordSize * (static_cast<std::size_t>(count) + 1);
    if (!platform::MemReAlloc(m_hPendingParams.get(), grown, platform::kMemMoveable | platform::kMemZeroInit))
      return;
  } else {
    platform::MemHandle made = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit,
                                                  kCountSize + kPendingParamRecordSize);
    if (!made) return;
    m_hPendingParams.reset(made);
  }
  platform::MemLockGuard<std::uint8_t> block(m_hPendingParams.get());
  if (!block) return;
  std::uint8_t* record = block.get() + kCountSize + kPendingParamRecordSize * static_cast<std::size_t>(count);
  std::memcpy(record, &paramId, sizeof paramId);
  // One byte of the field is reserved for the terminator, so longer text is cut to
  // kPendingParamTextSize - 1 characters.
  const std::size_t kept = std::min(text.size(), kPendingParamTextSize - 1);
  char* field = reinterpret_cast<char*>(record + sizeof paramId);
  std::memcpy(field, text.data(), kept);
  field[kept] = '\0';
  // The count goes up last, once the record is complete, because readers rely on it to know which
  // records exist.
  WriteCount(block.get(), count + 1);
}

// Turns two to six typed numbers into one point, read as relative, polar or absolute according to
// paramId. Input that cannot give a point leaves the list unchanged, and the caller is not told.
void CHALVApp::AddPendingPoint(std::uint16_t paramId, std::string_view text) {
  std::array<double, kMaxPointNumbers> c{};
  const int numbers = ParseDoubleList(text, std::span<double>(c));
  if (numbers < 2) return;
  // A number that is not finite gives no point: the command asks for it.
  for (int i = 0; i < numbers && i < static_cast<int>(kMaxPointNumbers); ++i)
    if (!std::isfinite(c[static_cast<std::size_t>(i)])) return;
  if (NeedsTwoPoints(paramId) && numbers < static_cast<int>(kMaxPointNumbers)) return;
  // The third number is z, or the plane for a polar point. With two numbers it is 0, which for a
  // polar point means the x-y plane.
  if (numbers == 2) c[2] = 0.0;
  CHALVDoc* doc = GetCurrentDocument();
  // Supplied numbers are in the drawing's units: without a drawing there is
  // no scale to read them with.
  if (!doc) return;

  if (!m_hPendingPoints) {
    // Unlike the parameter list, this block is allocated once at full size and does not grow. The
    // zero fill matters: the count read from a new block below must be 0.
    platform::MemHandle made = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit,
                                                  kPendingPointListSize);
    if (!made) return;
    m_hPendingPoints.reset(made);
  }
  platform::MemLockGuard<std::uint8_t> block(m_hPendingPoints.get());
  if (!block) return;
  const std::int32_t count = ReadCount(block.get());
  // A full list drops the new point, since the block has no room past kPendingPointMax records.
  if (count < 0 || static_cast<std::size_t>(count) >= kPendingPointMax) return;

  const double u = doc->m_dDrawingUnit;
  const std::array<double, 3>& R = m_referencePoint;
  PointRecord base{R[0], R[1], R[2], 0.0, 0};
  const bool baseFromList = count > 0;
  // Relative and polar points chain from the last listed point, and from the reference point when
  // the list is empty. Listed points are already in drawing coordinates, so the base is not scaled
  // again.
  if (baseFromList) base = ReadPackedPoint(PointSlot(block.get(), static_cast<std::size_t>(count) - 1));

  PointRecord p{};
  if (paramId == kParamRelativePoint || paramId == kParamPolarPoint) {
    p = base;  // w and the flag of a listed base carry over
    if (paramId == kParamRelativePoint) {
      // Only the typed offset is scaled. With u = 25.4 and a base of (10, 10, 0), the text 1,2
      // gives (35.4, 60.8, 0).
      p.x = base.x + c[0] * u;
      p.y = base.y + c[1] * u;
      p.z = base.z + c[2] * u;
    } else {
      // The numbers are distance, angle in degrees and plane: 0 is x-y, 1 is z-y and 2 is x-z, and
      // the coordinate outside the plane stays at the base. With u = 1 and base (1, 1, 1), 2,90
      // gives about (1, 3, 1). Another plane number leaves the point on the base.
      const double r = c[0] * u;
      const double a = c[1] * kPi / 180.0;
      const double plane = c[2];
      if (plane == 0.0) {
        p.x = base.x + r * std::cos(a);
        p.y = base.y + r * std::sin(a);
      } else if (plane == 1.0) {
        p.z = base.z + r * std::cos(a);
        p.y = base.y + r * std::sin(a);
      } else if (plane == 2.0) {
        p.x = base.x + r * std::cos(a);
        p.z = base.z + r * std::sin(a);
      }
    }
  } else {
    const double* O = doc->GetOrigin();
    const auto absolute = [&](const double* n) {
      // In coordinate system 1 the typed z changes sign before scaling and before the reference
      // point and origin are added, so those two offsets keep their own signs.
      const double z = m_nCoordSystem == 1 ? -n[2] : n[2];
      return PointRecord{n[0] * u + R[0] + O[0], n[1] * u + R[1] + O[1], z * u + R[2] + O[2], 0.0, 0};
    };
    p = absolute(&c[0]);
    // The test relies on the snap ids forming one unbroken range. The result is ignored on
    // purpose: when nothing is found, the typed point is stored. The second point comes from
    // numbers four to six and is used only by the two-pick snaps.
    if (paramId >= kParamSnapVertex && paramId <= kParamSnapPlane) SnapPendingPoint(paramId, *doc, p, absolute(&c[3]));
  }

  // Finite input can still overflow when scaled or added, so the result is checked again before it
  // is stored.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
  WritePackedPoint(PointSlot(block.get(), static_cast<std::size_t>(count)), p);
  WriteCount(block.get(), count + 1);
}

void CHALVApp::FreePendingParameters() { m_hPendingParams.reset(); }

void CHALVApp::FreePendingPoints() { m_hPendingPoints.reset(); }

std::size_t CHALVApp::PendingParameterCount() const {
  platform::MemLockGuard<const std::uint8_t> block(m_hPendingParams.get());
  return block ? static_cast<std::size_t>(std::max(ReadCount(block.get()), 0)) : 0;
}

// Returns a copy, so the result stays valid after the list is freed. An index past the count, or a
// block that cannot be locked, gives nullopt.
std::optional<CHALVApp::PendingParameter> CHALVApp::PendingParameterAt(std::size_t index) const {
  platform::MemLockGuard<const std::uint8_t> block(m_hPendingParams.get());
  if (!block || index >= static_cast<std::size_t>(std::max(ReadCount(block.get()), 0))) return std::nullopt;
  const std::uint8_t* record = block.get() + kCountSize + kPendingParamRecordSize * index;
  PendingParameter out;
  std::memcpy(&out.paramId, record, sizeof out.paramId);
  const char* field = reinterpret_cast<const char*>(record + sizeof out.paramId);
  out.text.assign(field, strnlen(field, kPendingParamTextSize));
  return out;
}

std::size_t CHALVApp::PendingPointCount() const {
  platform::MemLockGuard<const std::uint8_t> block(m_hPendingPoints.get());
  return block ? static_cast<std::size_t>(std::max(ReadCount(block.get()), 0)) : 0;
}

std::optional<PointRecord> CHALVApp::PendingPointAt(std::size_t index) const {
  platform::MemLockGuard<const std::uint8_t> block(m_hPendingPoints.get());
  if (!block || index >= static_cast<std::size_t>(std::max(ReadCount(block.get()), 0))) return std::nullopt;
  return ReadPackedPoint(block.get() + kCountSize + index * kPendingPointRecordSize);
}
