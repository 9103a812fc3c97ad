// The RIB export: its header, a colour and a polygon per plane, a polygon
// per grid cell, what it leaves out, and every file checked against the
// published syntax of the bytestream (requests, brackets, strings,
// numbers) by a checker of its own, Debian having no RIB renderer.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

// Exports planes and grids as a RIB scene and reads the result back through a small parser. The
// fixture builds entities in its document; Export writes them, keeps the file's text and passes it
// to CheckRib, which splits it into requests and holds their arguments against a table. The tests
// count requests by name and search the kept text for exact lines; that text belongs to the latest
// export only. The closing test feeds the parser broken input, so that an empty error from it
// carries meaning.
PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

// One request of the file: its name and its arguments (a number, a string
// or an array of numbers each).
struct Request {
  std::string name;
  std::vector<std::string> kinds;       // "n", "s" or "a<count>"
  // Holds the bracketed arguments only, so its positions differ from those in kinds: for a
  // Polygon, kinds[1] describes arrays[0].
  std::vector<std::vector<double>> arrays;
};

// The file's requests; error says where the syntax breaks.
std::vector<Request> CheckRib(const std::string& text, std::string& error) {
  // The arguments each request of this file takes.
  static const std::map<std::string, std::string> kShapes = {
      {"version", "n"},        {"Display", "sss"},          {"Format", "nnn"},  {"LightSource", "sn"},
      {"Projection", "ssa"},   {"Translate", "nnn"},        {"Rotate", "nnnn"}, {"WorldBegin", ""},
      {"WorldEnd", ""},        {"Color", "a"},              {"Polygon", "sa"}};
  std::vector<Request> out;
  std::size_t at = 0;
  int line = 1;
  // Sets the message and gives the empty list to return. On success error is never written, so the
  // caller has to pass it in empty.
  const auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return std::vector<Request>{};
  };
  // Reads an optional sign, then digits and points, and moves the position on success only. At
  // least one digit is needed, so "-." is refused. There is no exponent form: in "1e5" the "e" is
  // left over.
  const auto number = [&](std::size_t& i, double& v) {
    std::size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    bool digits = false;
    while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) {
      digits = digits || text[j] != '.';
      ++j;
    }
    if (!digits) return false;
    v = std::stod(text.substr(i, j - i));
    i = j;
    return true;
  };
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n') {
      // A comment stops in front of its newline, so that the newline is counted here like any
      // other.
      ++line;
      ++at;
    } else if (c == ' ' || c == '\t') {
      ++at;
    } else if (c == '#') {
      while (at < text.size() && text[at] != '\n') ++at;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      std::size_t j = at;
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      Request r;
      r.name = text.substr(at, j - at);
      if (!kShapes.count(r.name)) return fail("no request " + r.name);
      at = j;
      // The request goes in without arguments; those that follow are added to the last one in the
      // list.
      out.push_back(r);
    } else {
      // Has to come before back(), which is undefined on an empty list.
      if (out.empty()) return fail("an argument before any request");
      Request& r = out.back();
      if (c == '"') {
        const std::size_t end = text.find('"', at + 1);
        // A string has to close on its own line. If no newline follows, find gives npos, which is
        // never less than the closing quote's position.
        if (end == std::string::npos || text.find('\n', at) < end) return fail("an open string");
        r.kinds.push_back("s");
        at = end + 1;
      } else if (c == '[') {
        std::vector<double> values;
        ++at;
        // An array may run over several lines, so newlines are counted in here too: the comparison
        // adds 1 for a newline and 0 for a space.
        while (true) {
          while (at < text.size() && (text[at] == ' ' || text[at] == '\n')) line += text[at++] == '\n';
          if (at >= text.size()) return fail("an open bracket");
          if (text[at] == ']') break;
          double v = 0;
          if (!number(at, v)) return fail("no number in an array");
          values.push_back(v);
        }
        ++at;
        r.kinds.push_back("a" + std::to_string(values.size()));
        r.arrays.push_back(values);
      } else {
        double v = 0;
        if (!number(at, v)) return fail(std::string("a stray ") + c);
        r.kinds.push_back("n");
      }
    }
  }
  // Argument kinds are compared once everything is read, as a request is complete only when the
  // next one begins. The message therefore names the request and not a line.
  for (const Request& r : out) {
    std::string shape;
    // Only the first letter counts: "s" and "a15" give "sa", which fits Polygon. The length of an
    // array is left to the tests.
    for (const std::string& k : r.kinds) shape += k[0];
    if (shape != kShapes.at(r.name)) {
      error = r.name + " takes " + kShapes.at(r.name) + ", not " + shape;
      return {};
    }
  }
  return out;
}

class RibExportTest : public ::testing::Test {
 protected:
  RibExportTest() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
  }
  // Returns the index of the new entity, which is the last in the document. The lowest byte of the
  // colour is red and the next green: 0x020000FF is written as 1.0 0.0 0.0.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, std::int32_t color = 0x020000FF) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), std::string(), 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
    return doc.GetEntityCount() - 1;
  }
  void AddGrid(int rows, int columns) {
    PointWorkBuffer buffer;
    // The header is given the number of rows as its point count, and the rows themselves are added
    // right after it.
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, buffer.data(), rows, std::string(), 0), 1);
    for (int r = 0; r < rows; ++r) {
      std::vector<PointRecord> pts;
      for (int c = 0; c < columns; ++c) pts.push_back(P(c, r, 0.5 * r));
      Add(kEntGridRow, pts);
    }
  }
  // Also leaves the path and the file's text in the fixture, so a test must export before it
  // searches the text.
  std::vector<Request> Export() {
    CHVExport e(&doc);
    path = dir.File("out.rib");
    EXPECT_EQ(e.ExportRibFile(path), 1);
    text = testsupport::ReadFile(path);
    std::string error;
    std::vector<Request> r = CheckRib(text, error);
    EXPECT_EQ(error, "");
    return r;
  }
  static int Count(const std::vector<Request>& r, const std::string& name) {
    int n = 0;
    for (const Request& q : r) n += q.name == name;
    return n;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string path, text;
};

TEST_F(RibExportTest, WithoutSurfacesOnlyTheHeaderAndTheEndAreWritten) {
  Add(kEntVector, {P(0, 0), P(5, 5)});
  Add(kEntCircleArc, {P(0, 0), P(3, 0), P(3, 0), P(0, 3)});
  const std::vector<Request> r = Export();
  // Eight requests of the header, then WorldBegin and WorldEnd; the line and the arc add none.
  ASSERT_EQ(r.size(), 10u);
  EXPECT_EQ(r.front().name, "version");
  EXPECT_EQ(r[8].name, "WorldBegin");
  EXPECT_EQ(r.back().name, "WorldEnd");
  EXPECT_EQ(text.rfind("##RenderMan RIB-Structure 1.0\n##Scene " + path + "\n##Creator: Halvorine File Translator\n", 0),
            0u);
  EXPECT_NE(text.find("Projection \"perspective\" \"fov\" [30]\nTranslate 0.0 0.0 2000.0\n"), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(RibExportTest, APlaneIsItsColourAndOnePolygon) {
  // Four corners are given, but the polygon below has five points, as the export repeats the first
  // to close it.
  Add(kEntPlane, {P(0, 0), P(4, 0), P(4, 4), P(0, 4)});
  const std::vector<Request> r = Export();
  EXPECT_NE(text.find("Color [1.0 0.0 0.0]\nPolygon \"P\" [\n0.00000 0.00000 0.00000\n4.00000 0.00000 0.00000\n"
                      "4.00000 4.00000 0.00000\n0.00000 4.00000 0.00000\n0.00000 0.00000 0.00000\n]\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Count(r, "Polygon"), 1);
}

TEST_F(RibExportTest, GridCellsArePolygonsUnderOneColour) {
  AddGrid(3, 4);
  const std::vector<Request> r = Export();
  EXPECT_EQ(Count(r, "Color"), 1);
  // Three rows of four points enclose 2 * 3 = 6 cells.
  ASSERT_EQ(Count(r, "Polygon"), 6);
  for (const Request& q : r) {
    if (q.name == "Polygon") {
      // Five points of three coordinates make the 15 numbers.
      EXPECT_EQ(q.kinds[1], "a15") << "a closed cell of five points";
    }
  }
}

TEST_F(RibExportTest, HiddenLayersAndTheUnselectedAreLeftOut) {
  const std::int32_t hidden = Add(kEntPlane, {P(0, 0), P(1, 0), P(1, 1)});
  doc.SetEntityLayer(hidden, 9);
  doc.SetLayerStatus(9, 0);
  const std::int32_t shown = Add(kEntPlane, {P(0, 0), P(2, 0), P(2, 2)}, 0x0200FF00);
  EXPECT_EQ(Count(Export(), "Polygon"), 1);
  EXPECT_NE(text.find("Color [0.0 1.0 0.0]"), std::string::npos);
  // This plane is visible but not selected, so it would be a second polygon if the selection were
  // ignored.
  Add(kEntPlane, {P(0, 0), P(3, 0), P(3, 3)});
  doc.SetEntityFlags(shown, kMarkSelected);
  scoped.app.m_exchange.exportSelectedOnly = true;
  const std::vector<Request> r = Export();
  // The option belongs to the application object and not to the exporter, so it is put back once
  // the export is done.
  scoped.app.m_exchange.exportSelectedOnly = false;
  ASSERT_EQ(Count(r, "Polygon"), 1);
  EXPECT_NE(text.find("2.00000 2.00000"), std::string::npos);
}

TEST_F(RibExportTest, ACancelLeavesTheOldFile) {
  for (int i = 0; i < 3000; ++i) Add(kEntPlane, {P(i, 0), P(i + 1, 0), P(i, 1)});
  const std::string old = dir.Write("old.rib", "the old scene");
  CHVExport e(&doc);
  int polls = 0;
  // The first two polls let the export run and the third asks it to stop; the 3000 planes give it
  // enough work to poll that often.
  e.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(e.ExportRibFile(old), 0);
  EXPECT_EQ(testsupport::ReadFile(old), "the old scene");
}

TEST(RibChecker, FindsWhatBreaksTheSyntax) {
  // One break each: a bracket open at the end, a word inside a bracket, an open string, an unknown
  // request, a letter among numbers and a missing argument.
  const char* bad[] = {"Polygon \"P\" [ 1 2 3\n", "Color [1 0 0\nWorldEnd\n", "Polygon \"P [1 2 3]\n",
                       "Bogus 1\n", "Color [1 0 x]\n", "Translate 1 2\n"};
  for (const char* t : bad) {
    std::string error;
    CheckRib(t, error);
    EXPECT_NE(error, "") << t;
  }
}

}  // namespace
