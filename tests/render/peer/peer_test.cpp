// The raster core against a peer: Mesa's off-screen renderer draws the same
// faces, each in a flat colour of its own, with its depth test. The core's
// item buffer names the face the peer shows at every pixel not next to a
// boundary, and the hidden-line drawing lies along the peer's boundaries,
// within a pixel, with none of them missing. The exact hidden-line
// removal's pieces of the faces' edges lie where the peer shows the face
// beside them, and what it leaves out where the peer shows it nowhere near.

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/dc.h"
#include "render/hide.h"
#include "render/shade.h"
#include "../core/renderfixture.h"

namespace {

using rendertest::Canvas;
using rendertest::P;
using rendertest::RecordingHost;
using rendertest::SceneBuilder;

constexpr int kWidth = 240, kHeight = 180;
constexpr double kFar = 400.0;

// The faces: tilted, overlapping and passing through one another, with
// edges at every slope.
std::vector<std::vector<PointRecord>> Faces() {
  std::vector<std::vector<PointRecord>> faces = {
      {P(12, 14, 80), P(150, 20, 60), P(140, 120, 90), P(20, 110, 110)},
      {P(60, 40, 40), P(220, 30, 120), P(210, 160, 100), P(70, 150, 30)},
      {P(30, 90, 20), P(120, 60, 140), P(170, 170, 60)},
      {P(100, 5, 10), P(130, 8, 10), P(128, 175, 150), P(98, 172, 150)},
      {P(5, 150, 50), P(235, 140, 50), P(230, 176, 50), P(8, 178, 50)},
      {P(180, 60, 5), P(230, 75, 5), P(205, 110, 170)},
  };
  // A ring of narrow slanted quads: long thin faces and steep edges.
  for (int k = 0; k < 8; ++k) {
    const double a = k * 3.14159265 / 4, b = a + 0.5;
    const double cx = 70, cy = 130, r0 = 8, r1 = 40;
    faces.push_back({P(cx + r0 * std::cos(a), cy + r0 * std::sin(a), 15 + 5 * k),
                     P(cx + r1 * std::cos(a), cy + r1 * std::sin(a), 25 + 5 * k),
                     P(cx + r1 * std::cos(b), cy + r1 * std::sin(b), 25 + 5 * k),
                     P(cx + r0 * std::cos(b), cy + r0 * std::sin(b), 15 + 5 * k)});
  }
  return faces;
}

// The peer's picture: face k drawn in the colour k + 1, 0 the background.
class Peer {
 public:
  Peer() : pixels_(static_cast<std::size_t>(kWidth) * kHeight) {
    context_ = OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr);
    if (context_ && OSMesaMakeCurrent(context_, pixels_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) ready_ = true;
  }
  ~Peer() {
    if (context_) OSMesaDestroyContext(context_);
  }
  bool Ready() const { return ready_; }

  void Draw(const std::vector<std::vector<PointRecord>>& faces) {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // World x and y are pixel columns and rows sampled at their integer
    // points (the pixels' centres here), rows downwards; depth z grows away.
    glOrtho(-0.5, kWidth - 0.5, kHeight - 0.5, -0.5, 0.0, kFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (std::size_t k = 0; k < faces.size(); ++k) {
      glColor4ub(static_cast<GLubyte>(k + 1), 0, 0, 255);
      glBegin(GL_POLYGON);
      for (const PointRecord& p : faces[k]) glVertex3d(p.x, p.y, -p.z);
      glEnd();
    }
    glFinish();
  }
  // The face at a pixel (row 0 at the top), -1 for none.
  int FaceAt(int x, int y) const {
    const std::uint32_t p = pixels_[static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x];
    return static_cast<int>(p & 0xFF) - 1;
  }

 private:
  OSMesaContext context_ = nullptr;
  std::vector<std::uint32_t> pixels_;
  bool ready_ = false;
};

// Whether the peer shows one face over the pixel and its eight neighbours.
bool InsideOneFace(const Peer& peer, int x, int y) {
  const int face = peer.FaceAt(x, y);
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight || peer.FaceAt(nx, ny) != face) return false;
    }
  return true;
}

// Whether the peer shows the pixel's face at none of its four neighbours.
bool Speck(const Peer& peer, int x, int y) {
  const int face = peer.FaceAt(x, y);
  for (const auto& d : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
    const int nx = x + d.first, ny = y + d.second;
    if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && peer.FaceAt(nx, ny) == face) return false;
  }
  return true;
}

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!peer.Ready()) GTEST_SKIP() << "no off-screen GL context";
    for (const auto& f : faces) builder.Plane(f, 0x02000000);
    peer.Draw(faces);
  }
  std::vector<std::vector<PointRecord>> faces = Faces();
  SceneBuilder builder;
  Peer peer;
};

TEST_F(PeerTest, TheItemBufferNamesTheFaceThePeerShows) {
  RecordingHost host;
  rendertest::IdentityMapping mapping;
  render::RenderSettings settings;
  render::CHALVShade shade(builder.scene, mapping, host, settings, render::kModeHiddenLines);
  ASSERT_TRUE(builder.scene.Project(mapping));
  shade.renderRect = {0, kWidth - 1, 0, kHeight - 1};
  ASSERT_TRUE(shade.depth.Allocate(kWidth, kHeight));
  shade.depth.Fill(render::kNoDepth);
  shade.hiddenLinePass = true;
  ASSERT_TRUE(shade.item.Allocate(kWidth + 2, kHeight + 2));
  shade.item.Fill(-1);
  for (std::int32_t i = 0; i < builder.scene.Count(); ++i) shade.DepthPassPlane(false, i);

  int compared = 0, differing = 0, covered = 0;
  std::string first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (peer.FaceAt(x, y) >= 0) ++covered;
      if (!InsideOneFace(peer, x, y)) continue;
      ++compared;
      const int ours = shade.HiddenItemAt(x, y);
      if (ours != peer.FaceAt(x, y)) {
        if (differing++ == 0)
          first = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(ours) + " against " +
                  std::to_string(peer.FaceAt(x, y));
      }
    }
  ASSERT_GT(covered, kWidth * kHeight / 2) << "the peer drew the faces";
  EXPECT_GT(compared, covered * 3 / 4);
  EXPECT_EQ(differing, 0) << "first at " << first;
}

TEST_F(PeerTest, HiddenLinesRunAlongThePeersBoundariesAndMissNone) {
  Canvas canvas(kWidth, kHeight);
  RecordingHost host;
  rendertest::IdentityMapping mapping;
  render::RenderSettings settings;
  render::CHALVShade shade(builder.scene, mapping, host, settings, render::kModeHiddenLines);
  ASSERT_EQ(shade.Render(canvas.Targets(), nullptr, 1), 1);
  const platform::Image& drawn = canvas.window.Image();
  const auto ink = [&](int x, int y) { return (drawn.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu; };
  // The peer's faces with its specks (a pixel of one face alone, where two
  // faces meet at nearly the same depth: its depth precision) given to the
  // face around them.
  std::vector<int> face(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      face[static_cast<std::size_t>(y) * kWidth + x] =
          Speck(peer, x, y) ? peer.FaceAt(x > 0 ? x - 1 : x + 1, y) : peer.FaceAt(x, y);
  const auto faceAt = [&](int x, int y) { return face[static_cast<std::size_t>(y) * kWidth + x]; };
  // Its boundary pixels: a pixel whose neighbour shows another face or none.
  const auto boundary = [&](int x, int y) {
    const int f = faceAt(x, y);
    for (const auto& d : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
      const int nx = x + d.first, ny = y + d.second;
      if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
      if (faceAt(nx, ny) != f) return true;
    }
    return false;
  };
  const auto near = [](int x, int y, auto&& test) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && test(nx, ny)) return true;
      }
    return false;
  };
  int inked = 0, astray = 0, boundaries = 0, missing = 0;
  std::string firstAstray, firstMissing;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (ink(x, y)) {
        ++inked;
        if (!near(x, y, boundary) && astray++ == 0) firstAstray = std::to_string(x) + "," + std::to_string(y);
      }
      // A boundary against the background is drawn inside the face.
      if (boundary(x, y) && faceAt(x, y) >= 0) {
        ++boundaries;
        if (!near(x, y, ink) && missing++ == 0) firstMissing = std::to_string(x) + "," + std::to_string(y);
      }
    }
  ASSERT_GT(inked, 500) << "lines were drawn";
  EXPECT_EQ(astray, 0) << "of " << inked << " line pixels; first at " << firstAstray;
  EXPECT_EQ(missing, 0) << "of " << boundaries << " boundary pixels; first at " << firstMissing;
}

class Pieces final : public render::HideOutput {
 public:
  struct Piece {
    std::int32_t entity;
    PointRecord a, b;
  };
  bool Piece(std::int32_t entity, const PointRecord& a, const PointRecord& b) override {
    pieces.push_back({entity, a, b});
    return true;
  }
  std::vector<struct Piece> pieces;
};

TEST_F(PeerTest, TheExactPiecesAreTheEdgesThePeerShows) {
  RecordingHost host;
  rendertest::IdentityMapping mapping;
  Pieces out;
  render::CHALVHide hide(builder.scene, mapping, host, out);
  ASSERT_EQ(hide.RemoveHiddenLines(), 1);
  ASSERT_FALSE(out.pieces.empty());
  const auto shows = [&](int x, int y, int f) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight && peer.FaceAt(nx, ny) == f) return true;
      }
    return false;
  };
  int seen = 0, seenAstray = 0, hidden = 0, hiddenShown = 0;
  std::string firstAstray, firstShown;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const std::vector<PointRecord>& ring = faces[f];
    for (std::size_t k = 0; k < ring.size(); ++k) {
      const PointRecord& a = ring[k];
      const PointRecord& b = ring[(k + 1) % ring.size()];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      for (double t = 2; t < length - 2; t += 0.5) {
        const double x = a.x + (b.x - a.x) * t / length, y = a.y + (b.y - a.y) * t / length;
        // In a piece of this face, away from every end of its pieces.
        bool inPiece = false, nearEnd = false;
        for (const auto& p : out.pieces) {
          if (p.entity != static_cast<std::int32_t>(f)) continue;
          for (const PointRecord* end : {&p.a, &p.b})
            if (std::hypot(end->x - x, end->y - y) < 2.5) nearEnd = true;
          const double px = p.b.x - p.a.x, py = p.b.y - p.a.y, l2 = px * px + py * py;
          const double u = l2 > 0 ? std::clamp(((x - p.a.x) * px + (y - p.a.y) * py) / l2, 0.0, 1.0) : 0.0;
          if (std::hypot(p.a.x + px * u - x, p.a.y + py * u - y) < 1e-6) inPiece = true;
        }
        if (nearEnd) continue;
        const int ix = static_cast<int>(std::lround(x)), iy = static_cast<int>(std::lround(y));
        if (ix < 1 || iy < 1 || ix >= kWidth - 1 || iy >= kHeight - 1) continue;
        const bool peerShows = shows(ix, iy, static_cast<int>(f));
        const std::string at = std::to_string(f) + " at " + std::to_string(ix) + "," + std::to_string(iy);
        if (inPiece) {
          ++seen;
          if (!peerShows && seenAstray++ == 0) firstAstray = at;
        } else {
          ++hidden;
          if (peerShows && hiddenShown++ == 0) firstShown = at;
        }
      }
    }
  }
  ASSERT_GT(seen, 500);
  ASSERT_GT(hidden, 200);
  EXPECT_LE(seenAstray, seen / 100) << "of " << seen << " visible samples; first: face " << firstAstray;
  EXPECT_LE(hiddenShown, hidden / 50) << "of " << hidden << " hidden samples; first: face " << firstShown;
}

}  // namespace
