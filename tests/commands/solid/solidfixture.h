#pragma once
// A drawing for the solid kernel's tests: a host that records what the
// kernel shows and picks the entity whose geometry holds the probe, and
// builders of boxes, prisms and loose faces.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "commands/create/cmdsave.h"
#include "commands/solid/solid.h"
#include "commands/solid/solid_faces.h"
#include "commands/solid/solidhost.h"
#include "core/pointbuffer.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"

namespace solidtest {

using doctest::Pt;

// A host that keeps what the kernel shows and picks by geometry.
class RecordingHost : public SolidHost {
 public:
  explicit RecordingHost(CHALVDoc& doc) : doc_(doc) {}

  SolidSettings Settings() override { return settings; }
  void SetShadingMode(bool on) override { settings.shadingMode = on; }
  void SetCurrentColor(std::int32_t color) override { settings.currentColor = color; }
  void ShowMessage(int id) override { messages.push_back(id); }
  void SetFailedMessage(int id) override { failedMessage = id; }
  void BeginWait() override { ++waits; }
  void EndWait() override { --waits; }
  void BeginProgress() override { progress.clear(); progress.push_back(-1); }
  void ShowProgress(int position) override { progress.push_back(position); }
  void EndProgress() override { progress.push_back(-2); }
  void ShowAreaDialog(double area, int precisionIndex) override {
    areaDialogs.push_back(area);
    areaPrecision = precisionIndex;
  }
  void ShowAreaVolumeDialog(const std::string& area, const std::string& volume, bool volumeLine) override {
    areaTexts.push_back(area);
    volumeTexts.push_back(volume);
    volumeLines.push_back(volumeLine);
  }
  void SetAutomationArea(double v) override { automationArea = v; }
  void SetAutomationVolume(double v) override { automationVolume = v; }
  void SetAutomationInterference(bool v) override { automationInterference = v ? 1 : 0; }
  void DrawEntity(std::int32_t, bool erase) override { ++(erase ? erased : drawn); }

  // The first entity (index order) of an admitted kind whose geometry
  // holds the probe within 1e-6.
  int Pick(const PointRecord& p, std::int32_t classFlags, const char* types, std::int32_t& entity) override {
    ++picks;
    for (std::int32_t e = 0; e < doc_.GetEntityCount(); ++e) {
      const unsigned t = doc_.GetEntityType(e);
      if (!Admits(t, classFlags, types)) continue;
      if ((classFlags & kSolidPickEditable) && !(doc_.GetLayerStatus(doc_.GetEntityLayer(e)) & 0x04)) continue;
      if (Holds(e, t, p)) {
        entity = e;
        return 1;
      }
    }
    return 0;
  }
  int NearestPlane(const PointRecord& p, std::int32_t& entity) override {
    return Pick(p, kSolidPickFaces, nullptr, entity);
  }

  SolidSettings settings;
  std::vector<int> messages;
  int failedMessage = 0;
  int waits = 0;
  int picks = 0;
  int drawn = 0, erased = 0;
  std::vector<int> progress;
  std::vector<double> areaDialogs;
  int areaPrecision = -1;
  std::vector<std::string> areaTexts, volumeTexts;
  std::vector<bool> volumeLines;
  double automationArea = -1.0, automationVolume = -1.0;
  int automationInterference = -1;

 private:
  static bool Admits(unsigned t, std::int32_t flags, const char* types) {
    if (flags & kSolidPickTypeLetters) return types && std::strchr(types, static_cast<char>(t)) != nullptr && t != 0;
    const std::int32_t kinds = flags & 0x7F;
    if (kinds == 0) return t != kEntGridRow;
    if ((kinds & 0x10) && t == kEntPlane) return true;
    if ((kinds & 0x20) && t == kEntGridHeader) return true;
    if ((kinds & 0x01) && t == kEntVector) return true;
    if ((kinds & 0x04) && (t == kEntCurve || t == kEntBezier || t == kEntBezierCurve)) return true;
    if ((kinds & 0x08) && t == kEntCircleArc) return true;
    return false;
  }
  static bool OnSegment(const PointRecord& a, const PointRecord& b, const PointRecord& p) {
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0.0;
    t = std::max(0.0, std::min(1.0, t));
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y, ez = a.z + t * dz - p.z;
    return ex * ex + ey * ey + ez * ez < 1e-12;
  }
  static bool InFace(std::vector<PointRecord> pts, const PointRecord& p) {
    const auto n = static_cast<std::int32_t>(pts.size());
    PlaneRotation r{};
    pts.push_back(pts[0]);
    if (!PolygonPlaneRotation(pts.data(), n, &r, 1)) return false;
    std::vector<double> xs(static_cast<std::size_t>(n) + 2), ys(xs.size());
    double z0 = 0.0;
    for (std::int32_t i = 0; i < n; ++i) {
      double x = pts[static_cast<std::size_t>(i)].x, y = pts[static_cast<std::size_t>(i)].y,
             z = pts[static_cast<std::size_t>(i)].z;
      RotateXYZToPlane(&x, &y, &z, r);
      if (i == 0) z0 = z;
      xs[static_cast<std::size_t>(i) + 1] = x;
      ys[static_cast<std::size_t>(i) + 1] = y;
    }
    double x = p.x, y = p.y, z = p.z;
    RotateXYZToPlane(&x, &y, &z, r);
    return std::fabs(z - z0) < 1e-6 && LocatePointInOutline(xs.data(), ys.data(), n, x, y) >= 0;
  }
  bool Holds(std::int32_t e, unsigned t, const PointRecord& p) const {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity + 1);
    if (t == kEntGridHeader) {
      const std::int32_t rows = doc_.GetEntityPointCount(e);
      const int perRow = doc_.GetEntityPointCount(e + 1);
      for (std::int32_t r = e + 1; r < e + rows; ++r) {
        for (int c = 0; c + 1 < perRow; ++c) {
          std::int32_t n = 0;
          doc_.GetGridCellPolygon(pts.data(), n, r, c);
          if (n >= 4 && InFace(std::vector<PointRecord>(pts.begin(), pts.begin() + n), p)) return true;
        }
      }
      return false;
    }
    std::int32_t n = 0;
    doc_.GetEntityPoints(e, pts.data(), n);
    if (t == kEntPlane) return n >= 3 && InFace(std::vector<PointRecord>(pts.begin(), pts.begin() + n), p);
    if (t == kEntCircleArc) {
      // The centre picks a circle for these tests.
      return n > 0 && std::fabs(pts[0].x - p.x) + std::fabs(pts[0].y - p.y) + std::fabs(pts[0].z - p.z) < 1e-6;
    }
    for (std::int32_t i = 0; i + 1 < n; ++i)
      if (OnSegment(pts[static_cast<std::size_t>(i)], pts[static_cast<std::size_t>(i) + 1], p)) return true;
    return n == 1 && OnSegment(pts[0], pts[0], p);
  }
  CHALVDoc& doc_;
};

// The program's own solid builders on a drawing; each returns the new
// solid's id.
inline std::int16_t BuildBox(CHALVDoc& doc, PointRecord a, PointRecord b) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = a;
  pts[1] = b;
  CHALVCmdSave save(&doc);
  EXPECT_EQ(save.Box(pts.data(), 2), 1);
  return doc.GetEntitySolid(doc.GetEntityCount() - 1);
}
// A sphere of the segments around and steps per half turn asked.
inline std::int16_t BuildSphere(CHALVDoc& doc, CHALVApp& app, PointRecord centre, double radius, int around,
                                int steps) {
  app.m_cmdOptions.sphereSegments1 = around;
  app.m_cmdOptions.sphereSegments2 = steps;
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  pts[0] = centre;
  pts[1] = Pt(centre.x + radius, centre.y, centre.z);
  CHALVCmdSave save(&doc);
  EXPECT_EQ(save.Sphere(pts.data(), 2), 1);
  return doc.GetEntitySolid(doc.GetEntityCount() - 1);
}
// The closed outline (first point repeated) as a plane, extruded by height
// along z; the marks are cleared before and after.
inline std::int16_t BuildPrism(CHALVDoc& doc, std::vector<PointRecord> outline, double height) {
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, 0);
  const PointRecord base = outline[0];
  const auto count = static_cast<std::int32_t>(outline.size());
  outline.resize(PointWorkBuffer::kCapacity);
  EXPECT_EQ(doc.AddEntity(kEntPlane, outline.data(), count, std::string(), 0), 1);
  const std::int32_t plane = doc.GetEntityCount() - 1;
  doc.SetEntityFlags(plane, kMarkSelected);
  std::vector<PointRecord> path(PointWorkBuffer::kCapacity);
  path[0] = base;
  path[1] = Pt(base.x, base.y, base.z + height);
  CHALVCmdSave save(&doc);
  EXPECT_EQ(save.Extrude(0, path.data(), 2), 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, 0);
  return doc.GetEntitySolid(plane);
}

class SolidFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
  }

  // Adds an entity; its index.
  std::int32_t Add(unsigned type, std::vector<PointRecord> pts) {
    const auto count = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(type, pts.data(), count, std::string(), 0), 1);
    return doc.GetEntityCount() - 1;
  }
  // A grid of rows of points; the header's index.
  std::int32_t AddGrid(const std::vector<std::vector<PointRecord>>& rows, std::int16_t solid = 0) {
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(kEntGridHeader, none.data(), static_cast<std::int32_t>(rows.size()), std::string(), 0), 1);
    const std::int32_t header = doc.GetEntityCount() - 1;
    doc.SetEntitySolid(header, solid);
    for (const auto& row : rows) doc.SetEntitySolid(Add(kEntGridRow, row), solid);
    return header;
  }
  // A box solid through the program's own Box; its solid id.
  std::int16_t AddBox(PointRecord a, PointRecord b) { return BuildBox(doc, a, b); }
  // A sphere through the program's Sphere (segments around, steps per half
  // turn); its solid id.
  std::int16_t AddSphere(PointRecord centre, double radius, int around, int steps) {
    return BuildSphere(doc, settings.app.app, centre, radius, around, steps);
  }
  // A prism through the program's Extrude: the closed outline (first point
  // repeated) as a plane, extruded by height along z; its solid id.
  std::int16_t AddPrism(std::vector<PointRecord> outline, double height) { return BuildPrism(doc, outline, height); }

  doctest::AppWithSettings settings;
  CHALVDoc doc;
  RecordingHost host{doc};
};

}  // namespace solidtest
