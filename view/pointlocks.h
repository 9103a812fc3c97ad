#pragma once
// The angle and distance constraints of the main frame applied to a point
// that follows the entered points: one routine for the clicked point and
// for the point the rubber band is drawn through, so the band shows what a
// click enters.

#include <cstdint>

#include "core/records.h"

// The constraint word: the low 15 bits hold one angle mode, bit 0x8000 the
// fixed distance.
inline constexpr std::uint32_t kConstraintHorizontal = 0x0001;
inline constexpr std::uint32_t kConstraintVertical = 0x0010;
inline constexpr std::uint32_t kConstraint30 = 0x0002;
inline constexpr std::uint32_t kConstraint45 = 0x0004;
inline constexpr std::uint32_t kConstraint60 = 0x0008;
inline constexpr std::uint32_t kConstraint120 = 0x0020;
inline constexpr std::uint32_t kConstraint135 = 0x0040;
inline constexpr std::uint32_t kConstraint150 = 0x0080;
inline constexpr std::uint32_t kConstraintPreviousPlusOffset = 0x0100;
inline constexpr std::uint32_t kConstraintPreviousMinusOffset = 0x0200;
inline constexpr std::uint32_t kConstraintPreviousAngle = 0x0400;
inline constexpr std::uint32_t kConstraintCustomAngle = 0x0800;
inline constexpr std::uint32_t kConstraintFixedDistanceBit = 0x8000;

// What the constraints read: the main frame's word and values, the
// document's unit scale and the angle convention.
struct PointLockSettings {
  std::uint32_t constraintWord = 0;
  double customAngleDegrees = 0.0;
  double offsetAngleDegrees = 5.0;
  double fixedDistance = 10.0;  // drawing units
  double unitScale = 1.0;       // world units per drawing unit
  bool geographicAngle = false;
};

// Constrains point (x and y; z unchanged) against the entered points
// (entered[count - 1] the last). True when a constraint applied (the caller
// then moves the cursor onto the point). Nothing with no entered point, and
// nothing for the modes of the previous segment with only one.
bool ApplyPointConstraints(const PointLockSettings& settings, const PointRecord* entered, int enteredCount,
                           PointRecord& point);

class CHALVDoc;
// The settings as they are now: the main frame's word and values, the
// drawing's unit scale and the application's angle convention (defaults
// where the frame or the application is missing).
PointLockSettings CurrentPointLockSettings(const CHALVDoc& document);
