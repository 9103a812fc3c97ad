// The exchange tables: colours, line types, extensions, text codes, the
// extrusion frame, convexity and the plane writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exchange/dxfimport.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/dwg/dxfdrawing.h"

namespace {

// Packs a colour with red in the low byte, then green, then blue, under a fixed top byte of 0x02.
// Rgb(255, 128, 128) gives 0x028080FF. Nothing is clamped, so a component above 255 would carry
// into the next one.
constexpr std::int32_t Rgb(int r, int g, int b) { return 0x02000000 + r + g * 256 + b * 65536; }

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

}  // namespace

TEST(ExchangeColors, GivenRowsAreExactAndTheWheelRoundTrips) {
  struct Row {
    int number;
    std::int32_t color;
  };
  // Some colours stand here twice on purpose: 1 and 10 are both red, 7 and 255 both white. The way
  // back from colour to number therefore needs a rule for ties, which the loop below checks.
  for (const Row& r : {Row{0, Rgb(0, 0, 0)}, Row{1, Rgb(255, 0, 0)}, Row{7, Rgb(255, 255, 255)},
                       Row{8, Rgb(152, 152, 152)}, Row{9, Rgb(192, 192, 192)}, Row{10, Rgb(255, 0, 0)},
                       Row{11, Rgb(255, 128, 128)}, Row{20, Rgb(255, 64, 0)}, Row{40, Rgb(255, 191, 0)},
                       Row{100, Rgb(0, 255, 64)}, Row{200, Rgb(191, 0, 255)}, Row{250, Rgb(84, 84, 84)},
                       Row{255, Rgb(255, 255, 255)}}) {
    SCOPED_TRACE(r.number);
    EXPECT_EQ(AciToColor(r.number), r.color);
  }
  // Numbers outside the table give entry 0.
  EXPECT_EQ(AciToColor(-1), Rgb(0, 0, 0));
  EXPECT_EQ(AciToColor(256), Rgb(0, 0, 0));
  // Black is written as 250; every other number comes back as the first
  // entry of its colour.
  EXPECT_EQ(ColorToAci(Rgb(0, 0, 0)), 250);
  // Starts at 1 because entry 0 is black, which comes back as 250 and would break the "not above
  // n" check. The colours are compared rather than the numbers, since a duplicate returns a lower
  // number: 10 is red and comes back as 1.
  for (int n = 1; n < 256; ++n) {
    const int back = ColorToAci(AciToColor(n));
    EXPECT_EQ(AciToColor(back), AciToColor(n)) << n;
    EXPECT_LE(back, n) << "the first of equal colours wins";
  }
  // A colour a little off pure red still finds the red entry, and again the first one, 1 rather
  // than 10.
  EXPECT_EQ(ColorToAci(Rgb(250, 5, 3)), 1);
}

TEST(ExchangeLineTypes, BothTablesKeepTheirOwnNumbers) {
  // Reading and writing do not mirror each other: files of both depend on it.
  struct Row {
    const char* name;
    int read;
  };
  // Mixed spellings such as "continuous" and "ByLayer" show that case does not matter in the
  // lookup. An unknown name gives -1, which is distinct from 0, the number of a continuous line.
  for (const Row& r : {Row{"continuous", 0}, Row{"DASHED", 1}, Row{"HIDDEN", 2}, Row{"DASHDOT", 3},
                       Row{"DIVIDE", 4}, Row{"DOT", 5}, Row{"BORDER", 7}, Row{"PHANTOM2", 8}, Row{"DASHDOT2", 9},
                       Row{"DIVIDEX2", 10}, Row{"BORDERX2", 11}, Row{"ByLayer", 20}, Row{"BYBLOCK", 21},
                       Row{"ZIGZAG", -1}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(LineTypeFromName(r.name), r.read);
  }
  const char* written[] = {"CONTINUOUS", "BORDERX2", "DIVIDE2", "DASHDOT2", "PHANTOM2", "BORDER",
                           "DASHDOTX2",  "DOT",      "DIVIDE",  "DASHDOT",  "HIDDEN",   "DASHED"};
  // The index is the line type number being written. DASHED shows how far the two tables differ:
  // it is read as 1 but written for 11, while 1 is written as BORDERX2.
  for (int t = 0; t < 12; ++t) EXPECT_EQ(LineTypeName(t), written[t]) << t;
  // A number past either end falls back to CONTINUOUS, so writing always has a name to put down.
  EXPECT_EQ(LineTypeName(12), "CONTINUOUS");
  EXPECT_EQ(LineTypeName(-1), "CONTINUOUS");
  // Line type 1 is written as BORDERX2 and read back as 11.
  EXPECT_EQ(LineTypeFromName(LineTypeName(1)), 11);
  EXPECT_EQ(TemplateLineTypeNames().size(), 13u);
}

TEST(ExchangeExtensions, CommandsFromNames) {
  struct Row {
    const char* name;
    std::uint16_t command;
  };
  // Export reports an unknown or absent extension with kNoFormat. The extension is matched without
  // regard to case, as "x.Dwg" and "PLAN.DXFX" show.
  for (const Row& r : {Row{"a.dxf", 10331}, Row{"PLAN.DXFX", 10331}, Row{"x.wrl", 10407}, Row{"x.wpg", 10218},
                       Row{"x.rib", 10421}, Row{"x.igs", 10355}, Row{"x.wmf", 10126}, Row{"x.Dwg", 10543},
                       Row{"x.txt", CHVExport::kNoFormat}, Row{"noext", CHVExport::kNoFormat}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CHVExport::CommandFromExtension(r.name), r.command);
  }
  // Import has command numbers of its own: dxf is 10332 here and 10331 for export. The accepted
  // extensions differ too, since dxfx can be exported but gives 0 here.
  for (const Row& r : {Row{"PLAN.HGL", 10066}, Row{"part.Xyz", 10354}, Row{"a.dwg", 10544}, Row{"a.DXF", 10332},
                       Row{"a.igs", 10359}, Row{"a.wmf", 10340}, Row{"a.plt", 10066}, Row{"a.dxfx", 0}}) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CHVImport::ImportCommandFromName(r.name, 0), r.command);
  }
}

TEST(ExchangeTextCodes, PercentCodesBothWays) {
  struct Row {
    std::string in;
    std::string out;
  };
  // "\xD8" and "25" are separate literals because a hex escape would otherwise swallow the digits.
  // Three digits are a decimal character code, so %%065 is 65, "A". An unknown letter loses its
  // percent signs and stays, and codes are case sensitive: %%d is the degree sign, %%D just "D". A
  // lone % or a bare %% is left alone.
  for (const Row& r : {Row{"%%c25", "\xD8" "25"}, Row{"%%d", "\xB0"}, Row{"%%065", "A"}, Row{"%%u", "u"},
                       Row{"%%%", "%"}, Row{"50%%p1", "50\xB1" "1"}, Row{"100%", "100%"}, Row{"%%", "%%"},
                       Row{"%%D", "D"}}) {
    SCOPED_TRACE(r.in);
    std::string text = r.in;
    ReplacePercentCodes(text);
    EXPECT_EQ(text, r.out);
  }
  std::string degree = "45\xB0";
  // The result is the length after encoding, not the number of codes replaced: two digits plus the
  // three characters of %%d make 5. Text without special characters returns its unchanged length,
  // as "plain" does below.
  EXPECT_EQ(EncodeControlCodes(degree), 5u);
  EXPECT_EQ(degree, "45%%d");
  std::string all = "\xD8\xB1\xB0 x";
  EncodeControlCodes(all);
  EXPECT_EQ(all, "%%c%%p%%d x");
  std::string plain = "plain";
  EXPECT_EQ(EncodeControlCodes(plain), 5u);
}

TEST(ExchangeFrames, ArbitraryAxisAndItsExactZeroForm) {
  DxfMatrix m;
  ArbitraryAxisFrame(0, 0, 1, m);
  // The matrix is stored row by row, four values to a row, so 0, 5 and 10 are the diagonal. The
  // frame's axes are its columns: x in 0, 4, 8 and z in 2, 6, 10.
  for (int i : {0, 5, 10}) EXPECT_EQ(m[static_cast<std::size_t>(i)], 1.0);
  for (int i : {1, 2, 4, 6, 8, 9}) EXPECT_EQ(m[static_cast<std::size_t>(i)], 0.0);
  // A normal along -z turns x around.
  ArbitraryAxisFrame(0, 0, -1, m);
  EXPECT_EQ(m[0], -1.0);
  EXPECT_EQ(m[10], -1.0);
  // Near the z axis the rule takes world Y as reference below 1/64, the
  // exact form only at zero.
  const double small = 0.01;
  // Built as a unit vector so that the expected axes can be read off directly. Its x of 0.01 lies
  // below 1/64 = 0.015625 but is not zero, which is exactly where the two functions part.
  const double n[3] = {small, 0.0, std::sqrt(1 - small * small)};
  DxfMatrix threshold, exact;
  ArbitraryAxisFrame(n[0], n[1], n[2], threshold);
  CHVExport::ExtrusionMatrix(n, exact);
  EXPECT_NEAR(threshold[0], n[2], 1e-12);  // Ax = Y x N
  EXPECT_NEAR(exact[4], 1.0, 1e-12);       // Ax = Z x N: along y
  const double zero[3] = {0, 0, 0};
  // A zero normal has no direction to build axes from, and the result is the identity rather than
  // a division by zero length.
  CHVExport::ExtrusionMatrix(zero, exact);
  EXPECT_EQ(exact, IdentityMatrix());
  // The frame is orthonormal and its z column is N.
  ArbitraryAxisFrame(0.6, 0.0, 0.8, m);
  EXPECT_NEAR(m[2], 0.6, 1e-12);
  EXPECT_NEAR(m[10], 0.8, 1e-12);
  EXPECT_NEAR(m[0] * m[2] + m[4] * m[6] + m[8] * m[10], 0.0, 1e-12);
}

TEST(ExchangeGeometry, ConvexPolygonsAndArcPoints) {
  // A ring repeats its first point at the end, and the count includes that copy: four corners give
  // n = 5.
  std::vector<PointRecord> square = {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)};
  int n = 5;
  EXPECT_TRUE(CHVExport::IsConvexPolygon(square.data(), n));
  // The corner at (1, 1) turns the other way from the rest. Its edges (-1, 0) and (0, 1) have
  // cross product -1, where the other corners give positive values.
  std::vector<PointRecord> ell = {P(0, 0), P(2, 0), P(2, 1), P(1, 1), P(1, 2), P(0, 2), P(0, 0)};
  n = 7;
  EXPECT_FALSE(CHVExport::IsConvexPolygon(ell.data(), n));
  // Three points are closed into a triangle (room for the copy is given).
  std::vector<PointRecord> triangle = {P(0, 0), P(1, 0), P(0, 1), P(0, 0)};
  n = 3;
  EXPECT_TRUE(CHVExport::IsConvexPolygon(triangle.data(), n));
  // The count is passed by reference and goes up with the added closing point, so a caller must
  // carry on with the new value.
  EXPECT_EQ(n, 4);
  // The check leaves a tilted polygon where it was.
  std::vector<PointRecord> tilted = {P(0, 0, 0), P(1, 0, 1), P(1, 1, 1), P(0, 1, 0), P(0, 0, 0)};
  n = 5;
  EXPECT_TRUE(CHVExport::IsConvexPolygon(tilted.data(), n));
  EXPECT_NEAR(tilted[2].z, 1.0, 1e-12);

  std::vector<double> x, y;
  // A quarter turn gives 7 points, thus six steps over 90 degrees. Equal start and end angles
  // below mean a full turn, not an empty arc: 25 points, 24 steps, the same 15 degrees each. The
  // vectors are replaced on each call, not appended to.
  EllipseArcPoints(0, 0, 0, 3.14159265358979 / 2, 1, 1, 0, x, y);
  EXPECT_EQ(x.size(), 7u);
  EllipseArcPoints(0, 0, 1, 1, 2, 1, 0, x, y);
  EXPECT_EQ(x.size(), 25u);
  EXPECT_NEAR(x[0], 2 * std::cos(1.0), 1e-12);
}

TEST(ExchangeGeometry, PlanesBecomeTriangles) {
  platform::DxfDrawing drawing;
  platform::DxfTableRecord layer;
  layer.name = "0";
  ASSERT_TRUE(drawing.AddRecord(platform::DxfTable::kLayer, layer));
  CHVExport exporter(nullptr);
  EntityRecord entity{};
  entity.entityType = kEntPlane;
  exporter.SetTarget(&drawing, 1.0, 1.0);
  // Takes the ring by value because the writer is handed a mutable array. The drawing keeps the
  // faces of earlier calls, so the result is the growth in its entity count.
  const auto faces = [&](std::vector<PointRecord> ring) {
    const std::size_t before = drawing.NewEntities().size();
    exporter.WriteDwgPlane(entity, ring.data(), static_cast<int>(ring.size()));
    return drawing.NewEntities().size() - before;
  };
  // A square: two; a concave L of six corners: four; repeated points merge.
  EXPECT_EQ(faces({P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0, 0)}), 2u);
  EXPECT_EQ(faces({P(0, 0), P(2, 0), P(2, 1), P(1, 1), P(1, 2), P(0, 2), P(0, 0)}), 4u);
  // The doubled (0, 0) and the two points 1e-9 apart each merge, which leaves three corners and
  // one triangle. The next ring has only two distinct corners and writes nothing.
  EXPECT_EQ(faces({P(0, 0), P(0, 0), P(1, 0), P(1, 1), P(1, 1 + 1e-9), P(0, 0)}), 1u);
  EXPECT_EQ(faces({P(0, 0), P(1, 0), P(0, 0)}), 0u);
  // Every triangle's fourth corner repeats its first.
  for (const auto& [h, d] : drawing.NewEntities()) {
    EXPECT_EQ(h.kind, "3DFACE");
    EXPECT_EQ(d.point[3].x, d.point[0].x);
    EXPECT_EQ(d.point[3].y, d.point[0].y);
  }
  // The L's triangles cover its area exactly.
  platform::DxfDrawing second;
  ASSERT_TRUE(second.AddRecord(platform::DxfTable::kLayer, layer));
  // A fresh target keeps the faces of the earlier rings out of the sum.
  exporter.SetTarget(&second, 1.0, 1.0);
  std::vector<PointRecord> ell = {P(0, 0), P(2, 0), P(2, 1), P(1, 1), P(1, 2), P(0, 2), P(0, 0)};
  exporter.WriteDwgPlane(entity, ell.data(), static_cast<int>(ell.size()));
  double area = 0.0;
  for (const auto& [h, d] : second.NewEntities()) {
    const auto& a = d.point[0];
    const auto& b = d.point[1];
    const auto& c = d.point[2];
    // Half the absolute cross product, so the winding of a triangle does not matter. The expected
    // 3 is a 2 by 2 square less its unit corner.
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0;
  }
  EXPECT_NEAR(area, 3.0, 1e-12);
}

TEST(ExchangeImportHeader, PointMarkSizeAndKind) {
  struct Row {
    double pdSize;
    int pdMode;
    double size;
    int kind;
  };
  // A negative size is a percentage, so -5 of the 100 passed below gives 5.0, and 0 acts as 5
  // percent. Modes 0 and 5 get 0.005 whatever the size says. Added to mode 2, 32 gives kind 3, 64
  // gives kind 2 and both together (98) give kind 4.
  for (const Row& r : {Row{-5, 34, 5.0, 3}, Row{0, 0, 0.005, 1}, Row{0, 2, 5.0, 1}, Row{2.5, 66, 2.5, 2},
                       Row{-10, 98, 10.0, 4}, Row{1, 5, 0.005, 1}}) {
    SCOPED_TRACE(r.pdMode);
    double size = 0.0;
    int kind = 0;
    CHVImport::PointMarkFromHeader(r.pdSize, r.pdMode, 200.0, 100.0, size, kind);
    EXPECT_NEAR(size, r.size, 1e-12);
    EXPECT_EQ(kind, r.kind);
  }
}
