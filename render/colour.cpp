/*
 * Computes the final blue, green and red bytes of a pixel from its packed colour and a darkness,
 * then reduces the levels by error diffusion or noise if the mode asks for it. The darkening,
 * error share and noise tables must be filled before ColourPixel reads them through its pointers.
 * Error diffusion also carries state between calls in two error rows, so pixels have to come left
 * to right and rows top to bottom.
 */
#include "render/colour.h"

#include <algorithm>
#include <cmath>

#include "render/saturate.h"

namespace render {

// Entry 0 is 0, so it darkens nothing. The division by 255 cancels the 0 to 255 scale of the
// darkness: at j = divisor and full darkness the factor is ln 2 * 0.64, about 0.44 of the
// brightest channel. The divisor must be positive.
void IntensityTable::Fill(int divisor) {
  for (int j = 0; j < kIntensityEntries; ++j)
    entry[static_cast<std::size_t>(j)] =
        static_cast<float>(std::log(static_cast<double>(j) / divisor + 1.0) / 25.0 * 16.0 / 255.0);
}

// The four shares are sixteenths with the fraction dropped, so their sum can fall short: an error
// of 10 gives 4, 1, 3 and 0, and 2 is lost.
void ErrorShares::Fill() {
  for (int w = 0; w < 256; ++w) {
    const auto i = static_cast<std::size_t>(w);
    seven[i] = static_cast<std::int16_t>(Trunc(w * 7 * 0.0625));
    three[i] = static_cast<std::int16_t>(Trunc(w * 3 * 0.0625));
    five[i] = static_cast<std::int16_t>(Trunc(w * 5 * 0.0625));
    one[i] = static_cast<std::int16_t>(Trunc(w * 1 * 0.0625));
  }
}

// All three tables draw from one generator, so changing the order of the loops changes the noise
// pattern for the same seed.
void NoiseTables::Fill(ShadeRandom& random) {
  for (float& v : a) v = static_cast<float>(random.Next() % kNoiseEntries) / kNoiseEntries;
  for (float& v : b) v = static_cast<float>(random.Next() % kNoiseEntries) / kNoiseEntries;
  for (std::int16_t& v : p) v = static_cast<std::int16_t>(random.Next() % kNoiseEntries);
}

namespace {

// Picks the nearest of eight levels about 36 apart by cutting at the midpoints: 54 gives 36, 55
// gives 73.
std::uint8_t RedGreenLevel(int v) {
  if (v <= 17) return 0;
  if (v <= 54) return 36;
  if (v <= 91) return 73;
  if (v <= 127) return 109;
  if (v <= 164) return 146;
  if (v <= 200) return 182;
  if (v <= 237) return 219;
  return 255;
}

std::uint8_t BlueLevel(int v) {
  if (v <= 42) return 0;
  if (v <= 127) return 85;
  if (v <= 212) return 170;
  return 255;
}

// The table holds magnitudes only; restoring the sign afterwards makes errors of 10 and -10 give
// opposite shares.
int Share(const std::array<std::int16_t, 256>& table, int error) {
  const int magnitude = std::min(std::abs(error), 255);
  const int share = table[static_cast<std::size_t>(magnitude)];
  return error < 0 ? -share : share;
}

void Spread(ErrorTriple& to, const int* error, const std::array<std::int16_t, 256>& table) {
  for (int c = 0; c < 3; ++c) to.c[c] = static_cast<std::int16_t>(to.c[c] + Share(table, error[c]));
}

// Lowers all three channels by the largest excess over `limit` when all
// three exceed it.
void LowerNearWhite(int* v, int limit) {
  if (v[0] > limit && v[1] > limit && v[2] > limit) {
    // One amount for all channels keeps their differences: with limit 250, 255, 252, 251 become
    // 250, 247, 246.
    const int k = std::max({v[0] - limit, v[1] - limit, v[2] - limit});
    for (int c = 0; c < 3; ++c) v[c] -= k;
  }
}

// The remainder of a negative number is negative in C++, so it is moved up to stay a valid index.
int Wrap1024(int v) {
  const int m = v % kNoiseEntries;
  return m < 0 ? m + kNoiseEntries : m;
}

}  // namespace

void QuantiseTo332(int red, int green, int blue, std::uint8_t* outRed, std::uint8_t* outGreen,
                   std::uint8_t* outBlue) {
  *outRed = RedGreenLevel(red);
  *outGreen = RedGreenLevel(green);
  *outBlue = BlueLevel(blue);
}

void PixelColourer::ColourPixel(std::int32_t colour, int darknessIndex, int darkness, int jitter, int mode, int x,
                                int y, std::uint8_t* bgr) const {
  int v[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  const int m = std::max({v[0], v[1], v[2]});
  darknessIndex = std::clamp(darknessIndex, 0, kMaxDarknessIndex);
  darkness = std::clamp(darkness, 0, 255);
  const float t = static_cast<float>(darkness) * intensity->entry[static_cast<std::size_t>(darknessIndex)] *
                  static_cast<float>(m);
  // Each channel loses the same amount and stops at 0: with t = 88.7, 200, 100, 50 become 111, 11,
  // 0.
  for (int& c : v) c = static_cast<float>(c) >= t ? Trunc(static_cast<float>(c) - t) : 0;

  if (printing || mode == kColourDirect || (mode != kColourErrorDiffusion && mode <= 0)) {
    if (perEntity) LowerNearWhite(v, 250);
  } else if (mode == kColourErrorDiffusion && (!currentErrors || !nextErrors || x < left || x > right)) {
    // No error rows (or a pixel outside them): the colour as computed.
  } else if (mode == kColourErrorDiffusion) {
    const auto k = static_cast<std::size_t>(x - left);
    for (int c = 0; c < 3; ++c) v[c] = std::clamp(v[c] + currentErrors[k].c[c], 0, 255);
    std::uint8_t q[3];
    QuantiseTo332(v[0], v[1], v[2], &q[0], &q[1], &q[2]);
    const int error[3] = {v[0] - q[0], v[1] - q[1], v[2] - q[2]};
    // This share is read by the very next pixel of the row. Shares that would fall outside left to
    // right or below bottom are dropped, which keeps the writes inside the error rows.
    if (x < right) Spread(currentErrors[k + 1], error, shares->seven);
    if (y < bottom) {
      if (x > left) Spread(nextErrors[k - 1], error, shares->three);
      Spread(nextErrors[k], error, shares->five);
      if (x < right) Spread(nextErrors[k + 1], error, shares->one);
    }
    for (int c = 0; c < 3; ++c) v[c] = q[c];
    if (perEntity) LowerNearWhite(v, 230);
  } else {
    const int step = mode;
    const int px = x >= kNoiseEntries ? x % kNoiseEntries : x;
    const int py = y >= kNoiseEntries ? y % kNoiseEntries : y;
    for (int c = 0; c < 3; ++c) {
      int value = v[c];
      // Higher values are only masked below, since adding a step would pass 255.
      if (value < 256 - step) {
        const int rem = value % step;
        const float a = noise->a[static_cast<std::size_t>(Wrap1024(px + 4 * py + noise->p[static_cast<std::size_t>(Wrap1024(px + c))]))];
        const int threshold = Trunc(a * static_cast<float>(step + 1));
        // For step 32 and value 100 the remainder is 4, so thresholds 0 to 4 raise it to 132,
        // masked to 128; the others leave 96.
        if (rem >= threshold) value += step;
        const float b = noise->b[static_cast<std::size_t>(Wrap1024(py + 4 * px + noise->p[static_cast<std::size_t>(Wrap1024(py + c))]))];
        const int shift = step * (Trunc(b * 2.0f * static_cast<float>(jitter) + 0.5f) - jitter);
        // A shift that would leave the byte range is skipped, not clamped.
        if (value + shift >= 0 && value + shift <= 255) value += shift;
      }
      // The mask rounds down to a multiple of step only if step is a power of two: 32 gives 224.
      v[c] = value & (255 ^ (step - 1));
    }
    if (perEntity) LowerNearWhite(v, 230);
  }
  bgr[0] = static_cast<std::uint8_t>(v[2]);
  bgr[1] = static_cast<std::uint8_t>(v[1]);
  bgr[2] = static_cast<std::uint8_t>(v[0]);
}

}  // namespace render
