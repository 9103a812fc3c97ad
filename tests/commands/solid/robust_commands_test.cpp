// The seeded table of solid pairs run as the user runs them: Solid Add,
// Solid Subtract and Solid Intersect through the dispatch, each operand
// picked in the view at a vertex of its own. A result is closed, of the
// volume the pair gives (analytic for boxes, A + B = (A or B) + (A and B)
// and A - B = A - (A and B) for the rest), leaves no marker, and undo and
// redo give the drawings back; a command that fails shows its message and
// leaves the drawing as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "commandfixture.h"
#include "robustpairs.h"
#include "view/pick.h"

namespace solidtest {
namespace {

constexpr std::uint16_t kSolidAdd = 10103;
constexpr std::uint16_t kSolidSubtract = 10104;
constexpr std::uint16_t kSolidIntersect = 10108;
// The pick classes of the solid commands and of the undo step's plan.
constexpr std::int32_t kFacesOnEditableLayers = 0x8030;
constexpr std::int32_t kEditable = 0x8000;
constexpr double kAperture = 20.0;

class RobustCommands : public SolidCommandFixture {
 protected:
  std::int32_t PickAt(const PointRecord& at, std::int32_t flags) {
    PointRecord probe[3] = {at, at, at};
    std::int32_t entity = -1, index = 0, part = 0;
    return PickEntity(PickRequest{view, probe, &entity, &index, &part, flags, kAperture, nullptr, -1}) ? entity : -1;
  }
  // A vertex of the solid that every pick of the command takes for it.
  bool ProbeOf(std::int16_t solid, PointRecord& probe) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const unsigned t = doc.GetEntityType(e);
      if (doc.GetEntitySolid(e) != solid || (t != kEntPlane && t != kEntGridRow)) continue;
      std::int32_t n = 0;
      doc.GetEntityPoints(e, pts.data(), n);
      for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t faces = PickAt(pts[i], kFacesOnEditableLayers), any = PickAt(pts[i], kEditable);
        if (faces >= 0 && any >= 0 && doc.GetEntitySolid(faces) == solid && doc.GetEntitySolid(any) == solid) {
          probe = pts[i];
          return true;
        }
      }
    }
    return false;
  }
  // Every solid of the drawing as one surface: closed, and its volume.
  double ResultVolume(std::string& open) {
    std::vector<std::vector<V3>> faces;
    for (std::int16_t s : Solids())
      if (s != 0)
        for (auto& f : SolidPolygons(doc, s)) faces.push_back(f);
    if (faces.empty()) return 0.0;
    SolidMesh mesh(faces);
    const auto edges = mesh.OpenEdges();
    open = edges.empty() ? "" : edges.front();
    return mesh.Volume();
  }
};

TEST_F(RobustCommands, PairsRunThroughTheCommands) {
  std::vector<std::string> skipped, failed;
  for (const Pair& p : MakePairs()) {
    SCOPED_TRACE(p.name);
    struct Operation {
      const char* name;
      std::uint16_t command;
      double volume = 0.0;
      bool done = false;
    };
    Operation runs[] = {{"add", kSolidAdd}, {"subtract", kSolidSubtract}, {"intersect", kSolidIntersect}};
    double va = 0.0, vb = 0.0;
    bool probed = true;
    for (Operation& r : runs) {
      SCOPED_TRACE(r.name);
      doc.ResetDocument();
      doc.m_dDrawingUnit = 1.0;
      const std::int16_t a = p.a(doc, app());
      const std::int16_t b = p.b(doc, app());
      JoinNewEntitiesToStep(doc);
      va = SolidMesh(SolidPolygons(doc, a)).Volume();
      vb = SolidMesh(SolidPolygons(doc, b)).Volume();
      PointRecord onA{}, onB{};
      if (!ProbeOf(a, onA) || !ProbeOf(b, onB)) {
        probed = false;
        break;
      }
      const std::vector<std::string> before = Snapshot();
      // Subtract takes the tool (B) first, then the target (A).
      const int result = r.command == kSolidSubtract ? Run(r.command, {onB, onA}) : Run(r.command, {onA, onB});
      const std::vector<std::string> shown = TakeMessages();
      EXPECT_TRUE(Leftovers(doc).empty()) << Leftovers(doc).front();
      if (result == 0) {
        failed.push_back(p.name + " " + r.name);
        EXPECT_EQ(shown.size(), 1u) << "a failure says why";
        EXPECT_EQ(Snapshot(), before);
        continue;
      }
      EXPECT_TRUE(shown.empty()) << shown.front();
      std::string open;
      r.volume = ResultVolume(open);
      r.done = true;
      EXPECT_EQ(open, "") << "the result is closed";
      ExpectUndoAndRedo(before);
    }
    if (!probed) {
      skipped.push_back(p.name);
      continue;
    }
    const double tol = 1e-6 * (va + vb);
    if (p.add >= 0) {
      const double want[] = {p.add, p.subtract, p.intersect};
      for (int k = 0; k < 3; ++k) {
        if (runs[k].done) {
          EXPECT_NEAR(runs[k].volume, want[k], tol) << runs[k].name;
        }
      }
    }
    if (runs[0].done && runs[2].done) {
      EXPECT_NEAR(runs[0].volume + runs[2].volume, va + vb, tol);
    }
    if (runs[1].done && runs[2].done) {
      EXPECT_NEAR(runs[1].volume, va - runs[2].volume, tol);
    }
  }
  // Every pair gives each operand a vertex of its own in the view from
  // above, and none of the commands fails.
  EXPECT_TRUE(skipped.empty()) << ::testing::PrintToString(skipped);
  EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);
}

}  // namespace
}  // namespace solidtest
