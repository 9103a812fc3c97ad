#pragma once
// The renderer's own 15-bit pseudo-random generator: seed 1, then
// x = x * 214013 + 2531011 (32-bit wrap), giving (x >> 16) & 0x7FFF. The
// program has one for the whole process (ProcessShadeRandom), never
// reseeded, so the order in which the dither tables and the grain texture
// draw from it is part of what a render shows. Tests that compare pictures
// make their own, which starts from the seed.

#include <cstdint>

namespace render {

class ShadeRandom {
 public:
  static constexpr std::uint32_t kSeed = 1;
  static constexpr int kMax = 0x7FFF;

  int Next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_ = kSeed;
};

// The generator of the process.
ShadeRandom& ProcessShadeRandom();

}  // namespace render
