// DXF files made by other writers: the sample library of a Debian package
// (read where it is installed, never fetched) and small fixtures of what
// such files hold, each checked against what ezdxf computes for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "support/appfixture.h"

namespace {

// Imports DXF drawings and checks the entities that come out. One test walks an installed sample
// library with a new document per file; it counts drawings without entities apart, and a refused
// file fails it with the import's reason. The others call the fixture's Import, which fills the
// document and loads that drawing's rows of expected.txt, then pick entities by type and compare
// their points and text with those rows. Import has to come first, since the expectations are
// empty before it.
const std::filesystem::path kTestFolder = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path();
// With a data folder of /r/a/b/data the test folder is /r/a/b, and two more steps up lead to
// /r/resources/files/adinit.dat. A trailing slash on the data folder would use up one of the
// steps.
const std::string kDataFile = (kTestFolder.parent_path().parent_path() / "resources/files/adinit.dat").string();
const std::filesystem::path kLibrary = "/usr/share/librecad/library";

// Collects the drawings below the library folder. A missing folder gives an empty list, which the
// caller turns into a skip.
std::vector<std::filesystem::path> LibraryFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(kLibrary, ec)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kLibrary, ec)) {
    std::string ext = entry.path().extension().string();
    // Lower case lets .DXF match as well. The parameter is unsigned because tolower is undefined
    // for negative character values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file() && ext == ".dxf") files.push_back(entry.path());
  }
  // Directories are walked in no fixed order; sorting keeps the order of the messages the same
  // from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TEST(RealFilesTest, EveryFileOfTheSampleLibraryImportsOrIsRefusedWithAReason) {
  const std::vector<std::filesystem::path> files = LibraryFiles();
  if (files.empty()) GTEST_SKIP() << kLibrary << " is not there: librecad-data is not installed (scripts/install-deps.sh)";
  testsupport::ScopedApp scoped;
  scoped.app.m_nCoordSystem = 1;
  scoped.app.m_defaultFont.faceName = "Liberation Sans";
  int imported = 0, empty = 0;
  std::map<std::string, int> refusals;
  for (const std::filesystem::path& file : files) {
    // A new document for each file, so that the entity count below belongs to this file alone.
    CHALVDoc doc;
    doc.m_dDrawingUnit = 1.0;
    CHVImport import(&doc);
    if (import.ImportDwgDxfFile(file.string(), kDataFile) == 1) {
      // The conditional picks one of the two counters itself, and the increment then applies to
      // that one.
      ++(doc.GetEntityCount() > 0 ? imported : empty);
    } else {
      ++refusals[import.LastError()];
      ADD_FAILURE() << file << ": " << import.LastError();
    }
  }
  // The refused files are what remains: 10 files with 7 imported and 2 without entities leave 1.
  std::printf("sample library: %zu files, %d imported, %d without entities, %zu refused\n", files.size(), imported,
              empty, files.size() - static_cast<std::size_t>(imported + empty));
}

namespace {

const std::string kRealFiles = (kTestFolder / "fixtures" / "realfiles").string() + "/";
constexpr double kTolerance = 1e-9;
constexpr double kDegree = 3.14159265358979323846 / 180.0;
constexpr char kFontSuffixMark = '\x14';

// expected.txt: per file, keys with numbers or a hex-coded text, in order.
struct Expected {
  std::string key;
  // Filled for keys that don't begin with "mtextline"; those that do fill the text instead.
  std::vector<double> numbers;
  std::string text;
};

// Reads lines of the form "file key values" and keeps the rows of one drawing in their order,
// which matters to tests that take expected[0] or number the text lines. An unknown name gives an
// empty list, and Import fails on that.
std::vector<Expected> ExpectedOf(const std::string& file) {
  std::vector<Expected> out;
  std::ifstream in(kRealFiles + "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string name, key;
    words >> name >> key;
    if (name != file) continue;
    Expected e{key, {}, {}};
    if (key.rfind("mtextline", 0) == 0) {
      std::string hex;
      words >> hex;
      // Two hex digits make one byte, so "4142" becomes "AB". A lone "-" stands for an empty text,
      // as a field left blank would give no word to read.
      for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
        e.text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    } else {
      // Takes numbers until the line ends or a word is no number, so a row may carry as many as
      // its key needs.
      for (double v; words >> v;) e.numbers.push_back(v);
    }
    out.push_back(std::move(e));
  }
  return out;
}

class RealFixturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scoped.app.m_nCoordSystem = 1;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    doc.m_dDrawingUnit = 1.0;
  }
  // Returns void because the ASSERT macros leave the function with a plain return.
  void Import(const std::string& file) {
    CHVImport import(&doc);
    ASSERT_EQ(import.ImportDwgDxfFile(kRealFiles + file, kDataFile), 1) << import.LastError();
    expected = ExpectedOf(file);
    ASSERT_FALSE(expected.empty()) << "expected.txt has nothing for " << file;
  }
  // The buffer is made for the largest number of points and then cut to the number the document
  // reports.
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  // The indices come in document order; the text test relies on that when it takes the first two
  // texts as the centred and the right-aligned one.
  std::vector<std::int32_t> OfType(unsigned type) const {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i)
      if (doc.GetEntityType(i) == type) out.push_back(i);
    return out;
  }
  std::string Text(std::int32_t entity) const {
    std::string s;
    doc.GetEntityTextCString(entity, s);
    // A text without the mark is kept whole: find then gives npos, and substr takes everything.
    return s.substr(0, s.find(kFontSuffixMark));
  }
  // Each expected arc is an arc entity of that centre with those ends.
  void ExpectArcs(const std::string& key, unsigned type) {
    const std::vector<std::int32_t> arcs = OfType(type);
    for (const Expected& e : expected) {
      if (e.key != key) continue;
      // A row holds nine numbers: the centre at 0 to 2, one end at 3 to 5 and the other at 6 to 8.
      // They are held against the arc's points 0, 1 and 2, though the centre's z is not compared.
      SCOPED_TRACE(key + " about (" + std::to_string(e.numbers[0]) + ", " + std::to_string(e.numbers[1]) + ")");
      bool found = false;
      for (std::int32_t a : arcs) {
        const std::vector<PointRecord> p = Points(a);
        // Arcs are matched by centre alone, and each match is then checked. Two arcs of one type
        // about the same centre but with different ends would therefore fail.
        if (p.size() < 3 || std::fabs(p[0].x - e.numbers[0]) > kTolerance ||
            std::fabs(p[0].y - e.numbers[1]) > kTolerance)
          continue;
        found = true;
        for (int i = 1; i <= 2; ++i) {
          EXPECT_NEAR(p[static_cast<std::size_t>(i)].x, e.numbers[static_cast<std::size_t>(3 * i)], kTolerance) << i;
          EXPECT_NEAR(p[static_cast<std::size_t>(i)].y, e.numbers[static_cast<std::size_t>(3 * i + 1)], kTolerance)
              << i;
          EXPECT_NEAR(p[static_cast<std::size_t>(i)].z, e.numbers[static_cast<std::size_t>(3 * i + 2)], kTolerance)
              << i;
        }
      }
      // Without the flag a missing arc would pass, as the checks above run for matching arcs only.
      EXPECT_TRUE(found);
    }
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::vector<Expected> expected;
};

}  // namespace

TEST_F(RealFixturesTest, EllipticalArcsOfAHalfTurnKeepTheirEnds) {
  Import("ellipse_halfturn.dxf");
  EXPECT_EQ(OfType(kEntEllipseArc).size(), 2u);
  ExpectArcs("ellipsearc", kEntEllipseArc);
}

TEST_F(RealFixturesTest, WidePolylinesAndThickCirclesInBlocksImport) {
  // The unused block adds nothing; the inserted one its outline and grids.
  Import("wide_in_block.dxf");
  // The drawing's first row in expected.txt holds the number of line entities the outline makes.
  EXPECT_EQ(static_cast<double>(OfType(kEntVector).size()), expected[0].numbers[0]);
  EXPECT_EQ(OfType(kEntGridHeader).size(), 2u);  // the wide bend and the circle's wall
  for (std::int32_t header : OfType(kEntGridHeader)) {
    // Its rows follow it.
    ASSERT_LT(header + 2, doc.GetEntityCount());
    EXPECT_EQ(doc.GetEntityType(header + 1), static_cast<unsigned>(kEntGridRow));
    EXPECT_EQ(doc.GetEntityType(header + 2), static_cast<unsigned>(kEntGridRow));
  }
}

TEST_F(RealFixturesTest, ArcsOfAReversedExtrusionRunTheWayTheFileSays) {
  // ARC, elliptical ARC, bulges of both polyline kinds and an arc inserted
  // through a reversed frame.
  Import("arcs_reversed.dxf");
  ExpectArcs("arc", kEntCircleArc);
  ExpectArcs("ellipsearc", kEntEllipseArc);
}

TEST_F(RealFixturesTest, TextsOfOtherWritersKeepTheirPlaceAndLoseTheirCodes) {
  Import("texts.dxf");
  const std::vector<std::int32_t> texts = OfType(kEntText3D);
  ASSERT_EQ(texts.size(), 6u);  // two TEXTs, three MTEXT lines, the turned MTEXT
  // Keyed by the text without its font part; entities with equal texts would replace each other
  // here, so the drawing's texts need to differ.
  std::map<std::string, std::vector<PointRecord>> byText;
  for (std::int32_t t : texts) byText[Text(t)] = Points(t);
  // TEXTs whose insertion point is their alignment point: measured, then
  // placed by the alignment point.
  const std::vector<PointRecord>& centred = Points(texts[0]);
  const std::vector<PointRecord>& right = Points(texts[1]);
  for (const Expected& e : expected) {
    if (e.key == "aligned_center") {
      // The width is checked first because a text of no width at the alignment point would pass
      // the position checks below.
      EXPECT_GT(centred[1].x - centred[0].x, 1.0);
      // Points 0 and 1 are the ends of the base line, so their middle is the centre: ends at 3 and
      // 7 give 5.
      EXPECT_NEAR((centred[0].x + centred[1].x) / 2.0, e.numbers[0], kTolerance);
      EXPECT_NEAR(centred[0].y, e.numbers[1], kTolerance);
    } else if (e.key == "aligned_right") {
      EXPECT_GT(right[1].x - right[0].x, 1.0);
      EXPECT_NEAR(right[1].x, e.numbers[0], kTolerance);
      EXPECT_NEAR(right[1].y, e.numbers[1], kTolerance);
    }
  }
  // MTEXT: the plain text of each paragraph; an empty one keeps its place.
  std::vector<std::string> lines;
  for (const Expected& e : expected)
    if (e.key.rfind("mtextline", 0) == 0) lines.push_back(e.text);
  // Four paragraphs but three entities: the third is empty and makes none, which is why the loop
  // below leaves it out.
  ASSERT_EQ(lines.size(), 4u);
  ASSERT_TRUE(lines[2].empty());
  for (const std::string& line : {lines[0], lines[1], lines[3]}) EXPECT_EQ(byText.count(line), 1u) << line;
  const double height = 1.0;
  // The second and fourth lines lie two steps of 1.4 text heights apart, 2.8 at height 1. Had the
  // empty paragraph lost its place, the distance would be 1.4.
  EXPECT_NEAR(byText[lines[1]][0].y - byText[lines[3]][0].y, 2 * 1.4 * height, kTolerance);
  // A turned MTEXT of one line keeps its rotation.
  for (const Expected& e : expected) {
    if (e.key != "rotated") continue;
    // A missing text yields a new empty list here, which the size check catches before a point is
    // read.
    const std::vector<PointRecord>& turned = byText["Turned"];
    ASSERT_EQ(turned.size(), 4u);
    // The angle of the base line from point 0 to point 1, in radians; the expected value is in
    // degrees and is converted.
    EXPECT_NEAR(std::atan2(turned[1].y - turned[0].y, turned[1].x - turned[0].x), e.numbers[0] * kDegree, kTolerance);
  }
}

TEST_F(RealFixturesTest, HeaderVariablesAfterAnEarlyEndOfTheHeaderAreRead) {
  Import("header_after_endsec.dxf");
  const std::vector<std::int32_t> marks = OfType(kEntPointMark);
  ASSERT_EQ(marks.size(), 1u);
  // Points 0 and 2 of the mark span its height, which the check below compares with the expected
  // size.
  const std::vector<PointRecord> p = Points(marks[0]);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[2].y - p[0].y, expected[0].numbers[0], kTolerance);  // the point mark's size is $PDSIZE
}
