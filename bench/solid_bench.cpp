// The solid engine beside its yardsticks:
// - union, difference and intersection of two UV spheres (radius 10,
//   centres 6, 1, 2 apart) of 16 x 32 and 24 x 48 faces, and OpenSCAD's
//   (CGAL) on the same two outward polyhedra, program start included; the
//   engine is meant to take at most a tenth of OpenSCAD's time, the larger
//   pair at most three times the smaller;
// - Volume of a sphere of 32 x 64 and 64 x 128 faces beside one pass
//   summing the signed cones of its faces from the origin: within 20
//   times of it, the larger at most 6 times the smaller;
// - Section Cutoff through 1,000 boxes of which 10 cross the section box,
//   beside the same cut in a drawing of those 10 alone: within 3 times.
// Each timed run works on a fresh copy of its drawing, built while the
// clock is stopped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "bench/benchdrawing.h"
#include "commands/create/cmdsave.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "tests/commands/solid/peers.h"

namespace {

constexpr int kSubtract = 0, kAdd = 1, kIntersect = 2;
constexpr double kRadius = 10.0;

PointRecord Pt(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

void ResetDrawing(CHALVDoc& doc) {
  doc.ResetDocument();
  doc.m_n2DDrawing = 0;
  doc.m_dDrawingUnit = 1.0;
}

// A sphere of `rings` steps from pole to pole and twice as many around;
// the new solid's id.
std::int16_t AddSphere(CHALVDoc& doc, PointRecord centre, int rings) {
  CHALVApp& app = benchdrawing::RunApp();
  app.m_cmdOptions.sphereSegments1 = 2 * rings;
  app.m_cmdOptions.sphereSegments2 = rings;
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = centre;
  pts[1] = Pt(centre.x + kRadius, centre.y, centre.z);
  CHALVCmdSave save(&doc);
  if (save.Sphere(pts.data(), 2) != 1) return 0;
  return doc.GetEntitySolid(doc.GetEntityCount() - 1);
}

std::int16_t AddBox(CHALVDoc& doc, PointRecord a, PointRecord b) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = a;
  pts[1] = b;
  CHALVCmdSave save(&doc);
  if (save.Box(pts.data(), 2) != 1) return 0;
  return doc.GetEntitySolid(doc.GetEntityCount() - 1);
}

struct SpherePair {
  CHALVDoc doc;
  std::int16_t a = 0, b = 0;
  explicit SpherePair(int rings) {
    ResetDrawing(doc);
    a = AddSphere(doc, Pt(0, 0, 0), rings);
    b = AddSphere(doc, Pt(6, 1, 2), rings);
    doc.ClearUndoHistory();
  }
};

const char* OperationName(int operation) {
  return operation == kAdd ? "union" : operation == kSubtract ? "difference" : "intersection";
}

// Arguments: rings (16 or 24), operation.
void BM_SolidSpheres(benchmark::State& state) {
  const int rings = static_cast<int>(state.range(0));
  const int operation = static_cast<int>(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    auto pair = std::make_unique<SpherePair>(rings);
    std::unique_ptr<SolidHost> host = MakeProgramSolidHost(pair->doc);
    CHALVSolid solid(&pair->doc, host.get());
    solid.m_operation = operation;
    state.ResumeTiming();
    const int status = solid.RunBoolean(pair->a, pair->b, 0);
    state.PauseTiming();
    if (status != 0) state.SkipWithError("the engine failed");
    pair.reset();
    state.ResumeTiming();
  }
  state.SetLabel(OperationName(operation));
}
BENCHMARK(BM_SolidSpheres)
    ->ArgsProduct({{16, 24}, {kAdd, kSubtract, kIntersect}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// OpenSCAD on the same polyhedra, written to a Nef polyhedron file as the
// peer test reads it.
void BM_OpenScadSpheres(benchmark::State& state) {
  if (!solidtest::HasProgram("openscad")) {
    state.SkipWithError("openscad is not installed (scripts/install-deps.sh brings it)");
    return;
  }
  const int rings = static_cast<int>(state.range(0));
  const int operation = static_cast<int>(state.range(1));
  const SpherePair pair(rings);
  const benchdrawing::BenchFolder folder;
  const std::string scene = folder.File("spheres.scad"), output = folder.File("spheres.nef3");
  {
    std::ofstream out(scene);
    out << solidtest::ScadScene(OperationName(operation),
                                solidtest::SolidMesh(solidtest::SolidPolygons(pair.doc, pair.a)).OutwardFaces(),
                                solidtest::SolidMesh(solidtest::SolidPolygons(pair.doc, pair.b)).OutwardFaces());
  }
  const std::string command = "openscad -o '" + output + "' '" + scene + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("openscad failed");
  }
  state.SetLabel(OperationName(operation));
}
BENCHMARK(BM_OpenScadSpheres)
    ->ArgsProduct({{16, 24}, {kAdd, kSubtract, kIntersect}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Argument: rings (32 or 64).
struct LoneSphere {
  CHALVDoc doc;
  std::int16_t solid = 0;
  explicit LoneSphere(int rings) {
    ResetDrawing(doc);
    solid = AddSphere(doc, Pt(3, -2, 1), rings);
    doc.ClearUndoHistory();
  }
};

void BM_SolidVolume(benchmark::State& state) {
  LoneSphere sphere(static_cast<int>(state.range(0)));
  std::unique_ptr<SolidHost> host = MakeProgramSolidHost(sphere.doc);
  for (auto _ : state) {
    CHALVSolid solid(&sphere.doc, host.get());
    double volume = 0.0;
    if (solid.SurfaceAreaAndVolume(solidcmd::kMacroVolume, nullptr, 0, sphere.solid, &volume) != 1)
      state.SkipWithError("no volume");
    benchmark::DoNotOptimize(volume);
  }
}
BENCHMARK(BM_SolidVolume)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// One pass over the solid's faces (planes and grid cells), each fanned into
// triangles whose signed cones from the origin are summed: six times the
// volume.
[[gnu::noinline]] double SignedConesSix(const CHALVDoc& doc, std::int16_t solid, std::vector<PointRecord>& pts) {
  const auto fan = [&](std::int32_t n) {
    double sum = 0.0;
    for (std::int32_t i = 1; i + 1 < n; ++i) {
      const PointRecord &a = pts[0], &b = pts[static_cast<std::size_t>(i)], &c = pts[static_cast<std::size_t>(i + 1)];
      sum += a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
    }
    return sum;
  };
  double six = 0.0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (doc.GetEntitySolid(e) != solid) continue;
    const unsigned type = doc.GetEntityType(e);
    std::int32_t n = 0;
    if (type == kEntPlane) {
      doc.GetEntityPoints(e, pts.data(), n);
      six += fan(n);
    } else if (type == kEntGridHeader) {
      const std::int32_t rows = doc.GetEntityPointCount(e);
      const int perRow = doc.GetEntityPointCount(e + 1);
      for (std::int32_t r = e + 1; r < e + rows; ++r)
        for (int c = 0; c + 1 < perRow; ++c) {
          doc.GetGridCellPolygon(pts.data(), n, r, c);
          six += fan(n);
        }
      e += rows - 1;
    }
  }
  return six;
}

void BM_SignedConesPass(benchmark::State& state) {
  const LoneSphere sphere(static_cast<int>(state.range(0)));
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
  for (auto _ : state) benchmark::DoNotOptimize(SignedConesSix(sphere.doc, sphere.solid, pts));
}
BENCHMARK(BM_SignedConesPass)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

// Unit boxes 3 apart on a grid of 40 columns; the first 10 of the first
// row cross the section box, which reaches from below their middles to
// above them.
struct BoxField {
  CHALVDoc doc;
  explicit BoxField(int boxes) {
    ResetDrawing(doc);
    for (int i = 0; i < boxes; ++i) {
      const double x = (i % 40) * 3.0, y = (i / 40) * 3.0;
      AddBox(doc, Pt(x, y, 0), Pt(x + 1, y + 1, 1));
    }
    doc.ClearUndoHistory();
  }
};

// Argument: boxes in the drawing (10 or 1000).
void BM_SectionCutoff(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  const PointRecord corners[2] = {Pt(-1, -1, 0.5), Pt(28.5, 2, 2)};
  for (auto _ : state) {
    state.PauseTiming();
    auto field = std::make_unique<BoxField>(boxes);
    std::unique_ptr<SolidHost> host = MakeProgramSolidHost(field->doc);
    CHALVSolid solid(&field->doc, host.get());
    state.ResumeTiming();
    const int status = solid.SectionCut(solidcmd::kSectionCutoff, corners, 2);
    state.PauseTiming();
    if (status != 1) state.SkipWithError("the cut failed");
    field.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SectionCutoff)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
