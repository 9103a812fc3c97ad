// Texture descriptors byte for byte, and the mapper's lookups: sphere,
// cylinder, box faces, the corner mapping, and the turns, mirrors and
// tiling of the final texel lookup.

#include "render/texmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using render::TextureFields;

// The constant is rounded, about 7e-15 above pi. The angle checks below allow 1e-12, so a full
// turn of 2 * kPi still compares well.
constexpr double kPi = 3.1415926535898;

// Takes at most sixteen values, since nothing here checks the length against the descriptor. A
// shorter list leaves the remaining bytes zero, so a case need only spell out the bytes it uses.
TextureDescriptor Bytes(std::vector<int> b) {
  TextureDescriptor d{};
  for (std::size_t i = 0; i < b.size(); ++i) d.bytes[i] = static_cast<std::uint8_t>(b[i]);
  return d;
}

// Decoding is checked field by field, then the fields are encoded again and must give back the
// same sixteen bytes. The second half also covers bits that have no check of their own, such as
// the 0x40 set in byte 0 of the box case.
TEST(TextureDescriptor, DecodeAndEncodeByteForByte) {
  struct Case {
    const char* what;
    TextureDescriptor bytes;
    int kind;
    double axis[3];
    double angle;
    int tilesAcross, tilesDown;
  };
  // For the first three kinds, byte 4 holds the angle in steps of 12 degrees above three sign
  // bits: (5 << 3) | 0x05 is 60 degrees with x and z negative. Bytes 5-8 and 9-12 are the sizes of
  // x and y as fractions of 0xFFFFFFFF, high byte first, so a leading 0x80 gives
  // 0.5000000001164153. The size of z is not stored but follows from unit length: sqrt(1 - 0.25) =
  // 0.8660254037. Kind 65 reads byte 4 differently, in steps of 2 degrees, so 45 is 90 degrees.
  const std::vector<Case> cases = {
      {"sphere, the default axis", Bytes({0x80, 1, 1, 0, 0x02, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), 0, {0, -1, 0}, 0, 1, 1},
      {"box top, 60 degrees, x and z negative",
       Bytes({0xC0, 3, 2, 32, (5 << 3) | 0x05, 0x80, 0, 0, 0, 0, 0, 0, 0}), 32,
       {-0.5000000001164153, 0, -0.8660254037}, 5 * 12 * kPi / 180, 3, 2},
      {"cylinder, 360 degrees, y negative", Bytes({0x80, 1, 4, 48, (30 << 3) | 0x02, 0, 0, 0, 0, 0x80, 0, 0, 0}), 48,
       {0, -0.5000000001164153, 0.8660254037}, 2 * kPi, 1, 4},
      {"cut off, turned 90 degrees", Bytes({0x80, 1, 1, 65, 45}), 65, {0, -1, 0}, kPi / 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TextureFields f = render::DecodeTextureDescriptor(c.bytes);
    EXPECT_TRUE(f.textured);
    EXPECT_EQ(f.kind, c.kind);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.axis[k], c.axis[k], 1e-9) << k;
    EXPECT_NEAR(f.angle, c.angle, 1e-12);
    EXPECT_EQ(f.tilesAcross, c.tilesAcross);
    EXPECT_EQ(f.tilesDown, c.tilesDown);
    const TextureDescriptor again = render::EncodeTextureDescriptor(f);
    // The cut off case decodes to the default axis although its axis bytes are zero. The encoder
    // must therefore go by the kind: writing that axis out as it does for the sphere would put
    // 0xFF into bytes 9-12.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(again.bytes[i], c.bytes.bytes[i]) << "byte " << i;
  }
}

// Two layouts that reuse the same bytes are covered: corner indices where other kinds keep angle
// and axis, and a scale where others keep the tile counts.
TEST(TextureDescriptor, FlagsCornersAndTilingBySize) {
  // Seamless, mirrored down, three quarter turns, corners present.
  const TextureDescriptor warp = Bytes({0x80 | 0x20 | 0x08 | (3 << 1) | 1, 2, 2, 64, 0, 1, 0, 2, 0, 3, 0, 4});
  const TextureFields w = render::DecodeTextureDescriptor(warp);
  EXPECT_TRUE(w.seamless);
  EXPECT_FALSE(w.mirrorAcross);
  EXPECT_TRUE(w.mirrorDown);
  EXPECT_EQ(w.quarterTurns, 3);
  EXPECT_TRUE(w.cornersPresent);
  // Corners are 16-bit numbers, high byte first, from byte 4 on: the pair 0, 1 is corner 1 and the
  // last pair 0, 4 is corner 4.
  EXPECT_EQ(w.corners[0], 1);
  EXPECT_EQ(w.corners[3], 4);
  const TextureDescriptor wAgain = render::EncodeTextureDescriptor(w);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(wAgain.bytes[i], warp.bytes[i]) << i;
  // Tiling by size: the scale x 640 in bytes 1-2, the aspect x 500 in 13-14.
  const TextureDescriptor bySize = Bytes({0x80, 0x03, 0xC0, 0, 0x02, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0xE8, 0x80});
  // Bytes 1-2 are 0x03C0 = 960, and 960 / 640 = 1.5; bytes 13-14 are 0x03E8 = 1000, and 1000 / 500
  // = 2. Byte 0 is the same 0x80 as in a plain descriptor, so the choice of this layout has to
  // come from the tail of the descriptor.
  const TextureFields s = render::DecodeTextureDescriptor(bySize);
  EXPECT_TRUE(s.tileBySize);
  EXPECT_DOUBLE_EQ(s.textureScale, 1.5);
  EXPECT_DOUBLE_EQ(s.aspect, 2.0);
  const TextureDescriptor sAgain = render::EncodeTextureDescriptor(s);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sAgain.bytes[i], bySize.bytes[i]) << i;
}

// Decoding accepts these bytes without complaint; it is the separate usability check that refuses
// them. It needs the size of the outline because corner indices mean nothing without it: for an
// outline of 5, index 3 passes and index 4 is refused.
TEST(TextureDescriptor, UnusableDescriptorsDrawUntextured) {
  struct Case {
    const char* what;
    TextureDescriptor bytes;
    int outline;
    bool usable;
  };
  const std::vector<Case> cases = {
      {"plain", Bytes({0x80, 1, 1, 0}), 5, true},
      {"not textured", Bytes({0, 1, 1, 0}), 5, false},
      {"an unknown kind", Bytes({0x80, 1, 1, 5}), 5, false},
      {"no tiles across", Bytes({0x80, 0, 1, 0}), 5, false},
      {"a corner past the outline", Bytes({0x81, 1, 1, 64, 0, 0, 0, 1, 0, 2, 0, 4}), 5, false},
      {"corners within it", Bytes({0x81, 1, 1, 64, 0, 0, 0, 1, 0, 2, 0, 3}), 5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(render::UsableTextureDescriptor(render::DecodeTextureDescriptor(c.bytes), c.outline), c.usable) << c.what;
}

// The expected values fix where each mapping starts and which way it runs. Round the sphere, u
// grows from +x through +z, a quarter at a time, and v is 0 at the upper pole and 0.5 level with
// the centre. Points with no direction from the centre or axis, and points exactly on a rim, are
// not found.
TEST(TextureMapper, SphereCylinderAndBoxLookups) {
  struct Case {
    const char* what;
    int kind;
    double p[3];
    bool found;
    double u, v;
  };
  // Smallest x, y, z, then largest x, y, z, which puts the centre at (0, 5, 0). On the box front,
  // (-0.5, 7.5) gives u = (-0.5 + 1) / 2 = 0.25 and v = (10 - 7.5) / 10 = 0.25, so v is measured
  // down from the top. On the box top v runs against z: (1 + 0.5) / 2 = 0.75.
  const double extents[6] = {-1, 0, -1, 1, 10, 1};
  const std::vector<Case> cases = {
      {"sphere, on +x", 0, {1, 5, 0}, true, 0.0, 0.5},
      {"sphere, on +z", 0, {0, 5, 1}, true, 0.25, 0.5},
      {"sphere, on -z", 0, {0, 5, -1}, true, 0.75, 0.5},
      {"sphere, the pole", 0, {0, 7, 0}, true, 0.0, 0.0},
      {"sphere, the centre", 0, {0, 5, 0}, false, 0, 0},
      {"cylinder, half way down", 48, {0, 5, 1}, true, 0.25, 0.5},
      {"cylinder, its top rim", 48, {0, 10, 1}, false, 0, 0},
      {"cylinder, on its axis", 48, {0, 5, 0}, false, 0, 0},
      {"box top", 32, {0.5, 8, -0.5}, true, 0.75, 0.75},
      {"box top, below the centre", 32, {0.5, 2, -0.5}, false, 0, 0},
      {"box front", 36, {-0.5, 7.5, -1}, true, 0.25, 0.25},
      {"box front, on its rim", 36, {-1, 7.5, -1}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureFields f;
    f.kind = c.kind;
    render::TextureMapper m(f);
    // The lookups measure against these extents, so they are set before any of them is called.
    m.SetExtents(extents);
    double u = -1, v = -1;
    const bool found = c.kind == 0 ? m.MapSphere(c.p, &u, &v) : c.kind == 48 ? m.MapCylinder(c.p, &u, &v)
                                                                               : m.MapBoxFace(c.p, &u, &v);
    ASSERT_EQ(found, c.found);
    // A point that is not found has no coordinates to compare, so the zeros in those table rows
    // are only fillers.
    if (!found) continue;
    EXPECT_NEAR(u, c.u, 1e-9);
    EXPECT_NEAR(v, c.v, 1e-9);
  }
}

// Points are made from known (u, v) with the bilinear formula and must solve back to the same
// pair, a result of 0 meaning solved. In the square the u * v term vanishes, while in the skewed
// quad it does not, so both the linear and the curved case are exercised.
TEST(TextureMapper, CornerMappingInvertsTheBilinearPatch) {
  // A square and a skewed quad: every (u, v) goes to a point and back.
  const std::vector<std::vector<PointRecord>> quads = {
      {{0, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {40, 40, 0, 0, 0}, {0, 40, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 0}, {50, 5, 0, 0, 0}, {60, 45, 0, 0, 0}, {-5, 40, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  for (const auto& q : quads) {
    render::TextureMapper m(TextureFields{});
    // SolveAtCorners takes no quad of its own and works from what is prepared here, so this must
    // come before the comparison at the end of the loop.
    m.SetCornerMapping(q.data());
    for (double u0 : {0.2, 0.5, 0.8})
      for (double v0 : {0.3, 0.6}) {
        // u runs from corner 0 to corner 1 and v from corner 0 to corner 3. In the skewed quad, u
        // = 0.5 and v = 0.3 give x = 25 - 1.5 + 0.15 * 15 = 25.75.
        const double x = q[0].x + u0 * (q[1].x - q[0].x) + v0 * (q[3].x - q[0].x) +
                         u0 * v0 * (q[0].x - q[1].x + q[2].x - q[3].x);
        const double y = q[0].y + u0 * (q[1].y - q[0].y) + v0 * (q[3].y - q[0].y) +
                         u0 * v0 * (q[0].y - q[1].y + q[2].y - q[3].y);
        double u = -1, v = -1;
        ASSERT_EQ(m.SolveCornerMapping(q.data(), x, y, &u, &v), 0) << u0 << " " << v0;
        EXPECT_NEAR(u, u0, 1e-9);
        EXPECT_NEAR(v, v0, 1e-9);
      }
    // A pixel at a corner takes the corner's coordinates; one on an edge
    // has that edge's coordinate fixed.
    double u = -1, v = -1;
    // Half a pixel off the corner still has to snap to it, hence the exact comparison with 0
    // instead of a tolerance.
    ASSERT_EQ(m.SolveCornerMapping(q.data(), q[0].x + 0.5, q[0].y + 0.5, &u, &v), 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
    const double mx = (q[1].x + q[2].x) / 2, my = (q[1].y + q[2].y) / 2;
    ASSERT_EQ(m.SolveCornerMapping(q.data(), mx, my, &u, &v), 0);
    EXPECT_EQ(u, 1);
    EXPECT_NEAR(v, 0.5, 0.05);
    // The prepared lookup gives the same answers everywhere, outside too.
    for (double y = -8; y <= 50; y += 0.75)
      for (double x = -8; x <= 65; x += 0.75) {
        // Both pairs start from the same odd value, so if just one of the two solvers writes its
        // outputs for a point it cannot solve, the comparison shows it.
        double u1 = -7, v1 = -7, u2 = -7, v2 = -7;
        ASSERT_EQ(m.SolveAtCorners(x, y, &u2, &v2), m.SolveCornerMapping(q.data(), x, y, &u1, &v1)) << x << " " << y;
        EXPECT_EQ(u1, u2);
        EXPECT_EQ(v1, v2);
      }
  }
}

// Each case gives a place on the surface and the place in the picture it should read. A quarter
// turn takes (u, v) to (v, 1 - u), so (0.2, 0.7) becomes (0.7, 0.8). Mirroring comes before
// turning: (0.2, 0.7) is mirrored to (0.8, 0.7), then turned to (0.7, 0.2); the other order would
// give (0.3, 0.8). With three seamless tiles, 0.4 * 3 = 1.2 lies 0.2 into the odd tile 1, which is
// mirrored to 0.8.
TEST(TextureMapper, TurnsMirrorsAndTiling) {
  struct Case {
    const char* what;
    int turns;
    bool across, down, seamless;
    int tilesAcross, tilesDown;
    double u, v, wantU, wantV;
  };
  const std::vector<Case> cases = {
      {"as it is", 0, false, false, false, 1, 1, 0.2, 0.7, 0.2, 0.7},
      {"a quarter turn", 1, false, false, false, 1, 1, 0.2, 0.7, 0.7, 0.8},
      {"a half turn", 2, false, false, false, 1, 1, 0.2, 0.7, 0.8, 0.3},
      {"three quarters", 3, false, false, false, 1, 1, 0.2, 0.7, 0.3, 0.2},
      {"mirrored across", 0, true, false, false, 1, 1, 0.2, 0.7, 0.8, 0.7},
      {"mirrored down", 0, false, true, false, 1, 1, 0.2, 0.7, 0.2, 0.3},
      {"turned and mirrored across", 1, true, false, false, 1, 1, 0.2, 0.7, 0.7, 0.2},
      {"three tiles", 0, false, false, false, 3, 1, 0.5, 0.7, 0.5, 0.7},
      {"three tiles, seamless: the odd tile mirrored", 0, false, false, true, 3, 1, 0.4, 0.7, 0.8, 0.7},
      {"two tiles down", 0, false, false, false, 1, 2, 0.2, 0.8, 0.2, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextureFields f;
    f.quarterTurns = c.turns;
    f.mirrorAcross = c.across;
    f.mirrorDown = c.down;
    f.seamless = c.seamless;
    f.tilesAcross = c.tilesAcross;
    f.tilesDown = c.tilesDown;
    render::TextureMapper m(f);
    double u = c.u, v = c.v;
    m.Arrange(&u, &v);
    EXPECT_NEAR(u, c.wantU, 1e-9);
    EXPECT_NEAR(v, c.wantV, 1e-9);
  }
}

// Stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN that matches bit for bit, which
// == never would.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Pixels along rows give SolveAtCorners' answers to the bit: on and
// beside every edge and corner, at the exact crossings of the edges, far
// outside, and for level, upright, tiny and far-off quads.
TEST(TextureMapper, TheRowSolveGivesThePixelSolveToTheBit) {
  std::vector<std::vector<PointRecord>> quads = {
      {{0, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, {40, 40, 0, 0, 0}, {0, 40, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{0, 0, 0, 0, 0}, {50, 5, 0, 0, 0}, {60, 45, 0, 0, 0}, {-5, 40, 0, 0, 0}, {0, 0, 0, 0, 0}},
      {{3.5, 2.25, 0, 0, 0}, {3.51, 2.25, 0, 0, 0}, {30, 28.5, 0, 0, 0}, {2, 30, 0, 0, 0}, {3.5, 2.25, 0, 0, 0}},
      {{1e7, 1e7, 0, 0, 0}, {1e7 + 35, 1e7 + 1, 0, 0, 0}, {1e7 + 30, 1e7 + 40, 0, 0, 0}, {1e7 - 2, 1e7 + 33, 0, 0, 0},
       {1e7, 1e7, 0, 0, 0}},
  };
  // The fixed seed makes the same quads on every run with a given standard library. The corners
  // are placed independently, so nothing keeps these quads convex or stops their edges from
  // crossing.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> place(-10, 60);
  for (int k = 0; k < 40; ++k) {
    std::vector<PointRecord> q(5);
    for (int c = 0; c < 4; ++c) q[c] = PointRecord{place(random), place(random), 0, 0, 0};
    // The outline is closed by repeating the first corner, which also lets the edge loop below
    // read q[e + 1] without wrapping round.
    q[4] = q[0];
    quads.push_back(q);
  }
  for (const auto& q : quads) {
    render::TextureMapper m(TextureFields{});
    m.SetCornerMapping(q.data());
    const double x0 = q[0].x, y0 = q[0].y;
    for (double dy = -12; dy <= 62; dy += 1) {
      const double y = std::floor(y0) + dy;
      std::vector<double> xs;
      for (double dx = -12; dx <= 72; dx += 0.5) xs.push_back(std::floor(x0) + dx);
      for (int e = 0; e < 4; ++e) {
        const PointRecord& a = q[e];
        const PointRecord& b = q[e + 1];
        // Places one pixel either side of each corner, plus values a hair away from them, where a
        // comparison against a pixel's width would change its answer.
        for (const double c : {a.x, b.x}) xs.insert(xs.end(), {c - 1, std::nextafter(c - 1, 0.0), c, c + 1, c + 0.999999});
        // A level edge has no single crossing with a row, and the division below would be by zero.
        if (b.y == a.y) continue;
        // The edge is taken as an endless line, so rows above and below it get a crossing too. For
        // the edge from (50, 5) to (60, 45), row 25 gives 50 + 20 * 10 / 40 = 55.
        const double cross = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
        for (const double d : {0.0, 1e-12, -1e-12, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 2.0, -2.0})
          xs.push_back(cross + d);
        xs.push_back(std::nextafter(cross, 1e300));
        xs.push_back(std::nextafter(cross, -1e300));
      }
      // Values that are not finite must also take the same way through both solvers.
      xs.push_back(std::numeric_limits<double>::quiet_NaN());
      xs.push_back(std::numeric_limits<double>::infinity());
      for (const double x : xs) {
        double u1 = -7, v1 = -7, u2 = -7, v2 = -7;
        const int r1 = m.SolveAtCorners(x, y, &u1, &v1);
        // The row stays the same through this loop, but the x values are in no sorted order. The
        // row solver may therefore keep what depends on y, but must not count on x moving
        // forwards.
        const int r2 = m.SolveAtCornersAlongRow(x, y, &u2, &v2);
        ASSERT_EQ(r2, r1) << x << " " << y;
        ASSERT_TRUE(SameBits(u1, u2) && SameBits(v1, v2)) << x << " " << y << ": " << u1 << " " << u2;
      }
    }
  }
}

// Each texel's value names its place, 16 times the row plus the column, so a wrong lookup shows
// which way it went.
class Checker : public render::TextureImage {
 public:
  int Width() const override { return 4; }
  int Height() const override { return 2; }
  std::uint32_t Pixel(int c, int r) const override { return static_cast<std::uint32_t>(r * 16 + c); }
};

// The same pixels, given from memory.
class HeldChecker final : public Checker {
 public:
  // The pixels are stored row by row, so column c of row r lies at r * 4 + c.
  HeldChecker() {
    for (int r = 0; r < Height(); ++r)
      for (int c = 0; c < Width(); ++c) pixels_.push_back(Pixel(c, r));
  }
  // The pointer belongs to this object and holds for its lifetime, as the vector is not changed
  // after construction.
  const std::uint32_t* Pixels() const override { return pixels_.data(); }

 private:
  std::vector<std::uint32_t> pixels_;
};

// The same expectations run on an image that only answers Pixel and on one that hands out its
// memory, so the two ways of reading cannot drift apart.
TEST(TextureMapper, TexelsAreNearestAndClampedToTheEdge) {
  const Checker image;
  const HeldChecker held;
  render::TextureMapper m(TextureFields{});
  for (const render::TextureImage* i : {static_cast<const render::TextureImage*>(&image),
                                        static_cast<const render::TextureImage*>(&held)}) {
    SCOPED_TRACE(i == &held ? "held in memory" : "through Pixel");
    EXPECT_EQ(m.Texel(*i, 0.0, 0.0), 0u);
    // Across, 4.5 * 0.99 is cut to 4 and the texel before it is 3; down, 2.5 * 0.99 is cut to 2,
    // giving row 1.
    EXPECT_EQ(m.Texel(*i, 0.99, 0.99), 16u + 3u);
    EXPECT_EQ(m.Texel(*i, 0.5, 0.9), 16u + 1u);
    EXPECT_EQ(m.Texel(*i, 1.7, -0.4), 3u) << "outside 0..1: the edge texels";
    // C++ gives no defined result for casting NaN or 1e300 to int, so the lookup must deal with
    // both before it casts. NaN gives the first column and 1e300 the last row.
    EXPECT_EQ(m.Texel(*i, std::numeric_limits<double>::quiet_NaN(), 1e300), 16u) << "not a number: the first";
  }
  // Every cut of (w + 0.5) u: the texel before it, the first below 1.
  for (double u = -1.5; u <= 2.5; u += 1.0 / 64) {
    // The lookup as it was first written: cut, less a half, cut again.
    const int cut = static_cast<int>(static_cast<double>(static_cast<int>((4 + 0.5) * u)) - 0.5);
    const std::uint32_t want = static_cast<std::uint32_t>(std::clamp(cut, 0, 3));
    // With v at 0 the row is 0, so the texel's value is simply its column.
    ASSERT_EQ(m.Texel(held, u, 0.0), want) << u;
    ASSERT_EQ(m.Texel(image, u, 0.0), want) << u;
  }
}

}  // namespace

namespace {

// The table is filled once for a screen rectangle and then read per pixel. The order is
// SetScreenRect, one of the Build calls, then LookupTable; the same mapper goes through it twice,
// first for an outline and then for a cell.
TEST(TextureMapper, OutlineAndCellTablesHoldThePatchCoordinates) {
  render::TextureFields f;
  f.textured = true;
  f.kind = render::kTexPlaneWarp;
  render::TextureMapper m(f);
  // A square of eight points from (20, 20) to (100, 100).
  std::vector<PointRecord> o = {{20, 20, 0, 1, 0},  {60, 20, 0, 1, 0},  {100, 20, 0, 1, 0}, {100, 60, 0, 1, 0},
                                {100, 100, 0, 1, 0}, {60, 100, 0, 1, 0}, {20, 100, 0, 1, 0}, {20, 60, 0, 1, 0},
                                {20, 20, 0, 1, 0}};
  // The arguments are left, right, top, bottom, not two corner points; the cell's call further
  // down, with 8, 55, 10, 45, shows the order.
  ASSERT_TRUE(m.SetScreenRect(20, 100, 20, 100));
  ASSERT_TRUE(m.BuildOutlineTable(o.data(), static_cast<int>(o.size())));
  for (int y = 24; y <= 96; y += 8)
    for (int x = 24; x <= 96; x += 8) {
      double u = -1, v = -1;
      ASSERT_TRUE(m.LookupTable(x, y, &u, &v)) << x << " " << y;
      // The square is 80 pixels wide, so 0.02 allows an error of about a pixel and a half.
      EXPECT_NEAR(u, (x - 20) / 80.0, 0.02);
      EXPECT_NEAR(v, (y - 20) / 80.0, 0.02);
    }
  double u, v;
  EXPECT_FALSE(m.LookupTable(10, 50, &u, &v));
  EXPECT_FALSE(m.LookupTable(50, 101, &u, &v));
  // Too short an outline builds nothing.
  EXPECT_FALSE(m.BuildOutlineTable(o.data(), 4));
  // A skewed cell's bilinear patch.
  const PointRecord cell[5] = {{10, 10, 0, 1, 0}, {50, 12, 0, 1, 0}, {55, 40, 0, 1, 0}, {8, 45, 0, 1, 0}, {10, 10, 0, 1, 0}};
  ASSERT_TRUE(m.SetScreenRect(8, 55, 10, 45));
  ASSERT_TRUE(m.BuildCellTable(cell));
  m.SetCornerMapping(cell);
  for (int y = 15; y <= 38; y += 5)
    for (int x = 14; x <= 48; x += 5) {
      double tu, tv, su, sv;
      // Pixels the exact solver does not place in the cell have no reference value, so they are
      // passed over.
      if (m.SolveCornerMapping(cell, x, y, &su, &sv) != 0) continue;
      ASSERT_TRUE(m.LookupTable(x, y, &tu, &tv)) << x << " " << y;
      EXPECT_NEAR(tu, su, 0.03);
      EXPECT_NEAR(tv, sv, 0.03);
    }
}

// The mapping needs four corners, so one corner of the triangle is cut off 0.01 along both edges
// that meet there. The array is rewritten in place and needs room for five records: four corners
// and the closing one.
TEST(TextureMapper, ATriangleIsWidenedIntoFourCorners) {
  render::TextureMapper m(render::TextureFields{});
  PointRecord t[5] = {{0, 0, 0, 1, 0}, {40, 0, 0, 1, 0}, {0, 40, 0, 1, 0}, {0, 0, 0, 1, 0}, {}};
  m.SetTriangleMapping(t, false);
  // Cut at P0: the old P1 and P2 are the new P2 and P3.
  EXPECT_EQ(t[2].x, 40);
  EXPECT_EQ(t[3].y, 40);
  // The new corner 0 lies towards the old P2 and the new corner 1 towards the old P1, which keeps
  // the corners in order round the outline.
  EXPECT_NEAR(t[0].y, 0.01, 1e-12);
  EXPECT_NEAR(t[1].x, 0.01, 1e-12);
  EXPECT_EQ(t[4].y, t[0].y);
  double u, v;
  ASSERT_EQ(m.SolveCornerMapping(t, 20, 10, &u, &v), 0);
  // v grows from the cut towards the far edge, about (20 + 10) / 40 = 0.75 here, and u from the
  // left edge to the lower one, about 20 / 30 = 0.67.
  EXPECT_GT(v, 0.5);
  EXPECT_GT(u, 0.5);
  PointRecord c[5] = {{0, 0, 0, 1, 0}, {40, 0, 0, 1, 0}, {0, 40, 0, 1, 0}, {0, 0, 0, 1, 0}, {}};
  m.SetTriangleMapping(c, true);
  // Cut at P1: P0 stays, the old P2 becomes P3.
  EXPECT_EQ(c[0].x, 0);
  EXPECT_EQ(c[3].y, 40);
  EXPECT_NEAR(c[1].x, 39.99, 1e-9);
  // The edge from P1 to P2 runs at 45 degrees, so a cut of 0.01 along it moves x by 0.01 /
  // sqrt(2).
  EXPECT_NEAR(c[2].x, 40 - 0.01 / std::sqrt(2.0), 1e-9);
}

}  // namespace
