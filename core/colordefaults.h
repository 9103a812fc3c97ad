#pragma once
// The colours a drawing is shown in when no settings say otherwise
// (palette-relative: 0x02000000 + red + green*256 + blue*65536).

#include <cstdint>

inline constexpr std::int32_t kDefaultPaperColor = 0x02FFFFFF;
inline constexpr std::int32_t kDefaultSelectionColor = 0x02C800C8;
inline constexpr std::int32_t kDefaultSelectPointColor = 0x02FF0000;
inline constexpr std::int32_t kDefaultGridColor = 0x02C0C0C0;
