#pragma once
// The identifiers of the solid commands and of the internal forms the
// kernel runs inside them.

#include <cstdint>

namespace solidcmd {

inline constexpr std::uint16_t kSolidAdd = 10103;
inline constexpr std::uint16_t kSolidSubtract = 10104;
inline constexpr std::uint16_t kSolidIntersect = 10108;
inline constexpr std::uint16_t kInterference = 10109;        // Interference Check
inline constexpr std::uint16_t kArea = 10179;
inline constexpr std::uint16_t kSubtractFromSelection = 10303;
inline constexpr std::uint16_t kSectionSubtract = 10304;     // the subtract form inside Section Cutoff
inline constexpr std::uint16_t kSlice = 10305;
inline constexpr std::uint16_t kSliceSelected = 10306;       // Slice of the selection only
inline constexpr std::uint16_t kSurfaceArea = 10307;
inline constexpr std::uint16_t kVolume = 10308;
inline constexpr std::uint16_t kSurfaceIntersection = 10309;
inline constexpr std::uint16_t kCutPlane = 10310;
inline constexpr std::uint16_t kPlaneSubtract = 10311;
inline constexpr std::uint16_t kSectionCutoff = 10312;
inline constexpr std::uint16_t kSectionDelete = 10313;
inline constexpr std::uint16_t kCenterOfGravity = 10315;     // the snap
inline constexpr std::uint16_t kMacroVolume = 10424;         // a solid's volume for the macro language
inline constexpr std::uint16_t kMacroGridArea = 10425;       // a grid's area for the macro language
inline constexpr std::uint16_t kAutomationCenter = 10527;    // the centre of gravity for automation

}  // namespace solidcmd
