#pragma once
// The ranges of a drawing's settings that the native file reader takes and
// that every other way into the settings (automation puts) holds to.

#include <cmath>

namespace settingranges {

// A drawing has 256 layers.
inline constexpr int kLayers = 256;
inline constexpr bool IsLayer(int layer) { return layer >= 0 && layer < kLayers; }

// The drawing unit: a scale that stays above nothing and is a number.
inline bool IsDrawingUnit(double unit) { return unit > 1e-20 && std::isfinite(unit); }

// A snap grid spacing steps forward.
inline bool IsSnapGridSpacing(double spacing) { return spacing > 0.0 && std::isfinite(spacing); }

}  // namespace settingranges
