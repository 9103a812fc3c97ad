#pragma once
// The last step of every shaded pixel: a surface colour and a darkness
// 0..255 become the blue, green and red bytes of the output image, and on
// palette devices they are brought onto the colours the device shows: by
// error diffusion (Floyd-Steinberg shares) onto the standard palette's
// 3-3-2 colour cube, or by random dithering with a step.
//
// The tables are filled by the drivers once per run: the intensity table
// (100 darkening factors by a material's darkness index), the four error
// shares and the three noise tables.

#include <array>
#include <cstdint>

#include "render/shaderandom.h"

namespace render {

// How colours reach the device.
enum ColourMode : std::int32_t {
  kColourDirect = 0,          // 24-bit colour as computed
  kColourPaletteDevice = -1,  // a palette device; the driver picks -2 or 16
  kColourErrorDiffusion = -2,
  kColourRandomDither = 16,   // the step of the random dither
};

inline constexpr int kIntensityEntries = 100;
inline constexpr int kMaxDarknessIndex = kIntensityEntries - 1;
// The intensity table's divisor on screen and when printing.
inline constexpr int kScreenIntensityDivisor = 12;
inline constexpr int kPrintIntensityDivisor = 10;

struct IntensityTable {
  std::array<float, kIntensityEntries> entry{};
  // entry j = ln(j / divisor + 1) / 25 x 16 / 255.
  void Fill(int divisor);
};

// Shares of an error 0..255: 7/16, 3/16, 5/16 and 1/16, cut toward zero.
struct ErrorShares {
  std::array<std::int16_t, 256> seven{}, three{}, five{}, one{};
  void Fill();
};

inline constexpr int kNoiseEntries = 1024;
struct NoiseTables {
  std::array<float, kNoiseEntries> a{};  // [0, 1)
  std::array<float, kNoiseEntries> b{};  // [0, 1)
  std::array<std::int16_t, kNoiseEntries> p{};  // 0..1023
  // a first, then b, then p, each entry r mod 1024 of the generator.
  void Fill(ShadeRandom& random);
};

// One error of error diffusion (red, green, blue).
struct ErrorTriple {
  std::int16_t c[3];
};

// The nearest colour of the 3-3-2 cube, channel by channel.
void QuantiseTo332(int red, int green, int blue, std::uint8_t* outRed, std::uint8_t* outGreen,
                   std::uint8_t* outBlue);

// Everything ColourPixel reads besides the pixel's own values.
struct PixelColourer {
  const IntensityTable* intensity = nullptr;
  const ErrorShares* shares = nullptr;
  const NoiseTables* noise = nullptr;
  bool printing = false;   // no dithering at all
  bool perEntity = false;  // near-white colours lowered (the single-entity drawers)
  // The render rectangle (inclusive), the bounds of the error rows.
  std::int32_t left = 0, right = 0, top = 0, bottom = 0;
  // The current and next error rows, right - left + 1 triples each.
  ErrorTriple* currentErrors = nullptr;
  ErrorTriple* nextErrors = nullptr;

  // Colour is R | G << 8 | B << 16 (the palette bit ignored); darkness
  // index 0..99; darkness 0..255. Writes blue, green, red at `bgr`.
  void ColourPixel(std::int32_t colour, int darknessIndex, int darkness, int jitter, int mode, int x, int y,
                   std::uint8_t* bgr) const;
};

}  // namespace render
