// New linear dimensions: the placement of the dimension line and its text,
// the defining points the entry routines compute, the settings string they
// encode and the entity the creation stores (or refuses).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "view/halvview.h"

namespace {

// Runs the CHVDim dimension builder on entered points and checks the defining points, settings
// strings and entities it produces. The DimEntryTest fixture owns an application, document and
// view whose style gives a text height of 1, so expected coordinates read directly in text
// heights. Its helpers build a new CHVDim per call: the preview helpers return the computed
// points, or an empty list on refusal, while Create and the direct Create... calls add entities
// that are read back from the document. Style, running command and alignment therefore have to be
// set before the builder is constructed or run. The angular and coordinate fixtures reuse all this
// and switch the running command. Two closing tests need no fixture and cover text decoding and
// number saturation.
PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr double kEps = 1e-9;
// Alignment codes as the style and the builder hold them. They are not contiguous: 10446, next to
// kAutomatic, is refused as an alignment in the refusal test below.
constexpr std::uint16_t kAutomatic = 10445;
constexpr std::uint16_t kFreeForm = 10494;
constexpr std::uint16_t kXAxis = 10495;
constexpr std::uint16_t kYAxis = 10496;
constexpr std::uint16_t kZAxis = 10497;
// Expected m_nTextAlignment values after placement. Left and right are relative to the reading
// direction, so upside-down text beyond an end comes out right-aligned.
constexpr int kLeft = 0;
constexpr int kCentred = 1;
constexpr int kRight = 2;
// Linear defaults, centred: the setting characters, the digits, the
// alignment field and the gap field.
const std::string kDefaultLinear = std::string("+,((((((((((,000050\x05" "C\x07" "100");

// Compares x, y and z and leaves the record's other two fields unchecked. EXPECT rather than
// ASSERT lets the remaining points of a case still be reported after a mismatch.
void ExpectPoint(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-6) << what;
  EXPECT_NEAR(got.y, want.y, 1e-6) << what;
  EXPECT_NEAR(got.z, want.z, 1e-6) << what;
}

class DimEntryTest : public ::testing::Test {
 protected:
  DimEntryTest() {
    // With a height of 1, the gap before an extension line is 1 and the overshoot past the
    // dimension line is 0.5. Changing this value shifts most expected coordinates in the linear
    // tests.
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    app.app.m_dimStyle.m_wDimLineType = kXAxis;
    app.app.m_defaultFont.faceName = "Arial";
    doc.m_dDrawingUnit = 1.0;
    // Default for the linear tests; tests of other commands overwrite it before they construct a
    // builder, since the computed points depend on it.
    doc.m_wRunningCommand = kCmdDimLinear;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    record.entityType = 75;
    record.lineScale = 1.0f;
    record.layer = 3;
  }

  // Twelve defining points from the entered ones through the routine of
  // the builder's alignment; empty when the points make no dimension.
  std::vector<PointRecord> Compute(std::vector<PointRecord> entered, std::uint16_t alignment) {
    CHVDim dim(&doc, &view, std::string(), nullptr);
    // Set on the builder itself, so the style's own line type does not matter here, unlike in
    // Create.
    dim.m_wAlignmentType = alignment;
    // The number of entered points must be taken before the resize: the routine reads its input
    // from, and writes its twelve points to, the same buffer.
    const int count = static_cast<int>(entered.size());
    entered.resize(12);
    if (!dim.PreviewLinear(nullptr, entered.data(), count, 0)) return {};
    return entered;
  }

  // Creates a dimension as the command does; the number of entities added.
  int Create(std::vector<PointRecord> entered) {
    // Sets no alignment on the builder, so a test that wants something other than the fixture's X
    // axis changes m_dimStyle.m_wDimLineType first. The result is a difference of entity counts: 0
    // for a refusal, 1 for a stored dimension, more for a static one.
    const std::int32_t before = doc.GetEntityCount();
    CHVDim dim(&doc, &view, std::string(), &record);
    int count = static_cast<int>(entered.size());
    entered.resize(12);
    dim.CreateLinear(nullptr, entered.data(), count);
    return doc.GetEntityCount() - before;
  }

  // The defining points a kind's routine computes from the entered ones
  // (kept of them); empty when the points make no dimension.
  using Routine = int (CHVDim::*)(platform::DeviceContext*, PointRecord*, int, int);
  // Takes the preview routine as a member pointer so that several kinds share one body. The buffer
  // has twelve slots whatever the kind, and the result is cut to the kept ones: 9 for angular, 6
  // for coordinate.
  std::vector<PointRecord> Defining(Routine routine, std::vector<PointRecord> entered, std::size_t kept) {
    CHVDim dim(&doc, &view, std::string(), nullptr);
    const int count = static_cast<int>(entered.size());
    entered.resize(12);
    if (!(dim.*routine)(nullptr, entered.data(), count, 0)) return {};
    entered.resize(kept);
    return entered;
  }

  std::string StoredText(std::int32_t entity) {
    std::string text;
    doc.GetEntityTextCString(entity, text);
    return text;
  }

  testsupport::ScopedApp app;
  // Must stay declared before view, which is initialised with its address; members are built in
  // declaration order and destroyed in reverse, so the document outlives the view.
  CHALVDoc doc;
  CHALVView view{&doc};
  EntityRecord record{};
};

TEST_F(DimEntryTest, PlacementOfTheLineAndTextOnALineOfLengthTen) {
  struct Case {
    const char* what;
    // Selectors copied into the builder: where the text sits along the line, how it is turned, and
    // whether the arrows stand between the ends (0) or outside them (1).
    int location, orientation, position;
    double width;
    // On return 7 and 9 are the line's ends, and 6 and 8 the inner ends of its two halves. Width 5
    // plus a height on each side gives a gap of 7 around x = 5, so the halves stop at 1.5 and 8.5.
    // Width 9 would need 11 of the 10 available, so both halves shrink to their ends. When 6 and 8
    // coincide at x = 5 the line is unbroken.
    PointRecord first, second, text, top;  // points 6, 8, 10, 11
    int alignment;
  };
  // A = (0, 0), B = (10, 0), H = 1: u = X, n = Y.
  const Case cases[] = {
      {"between, W 5: broken by a gap of 7", 0, 0, 0, 5.0, P(1.5, 0), P(8.5, 0), P(5, -0.5), P(5, 0.5), kCentred},
      {"between, W 9: no line between the arrows", 0, 0, 0, 9.0, P(0, 0), P(10, 0), P(5, -0.5), P(5, 0.5),
       kCentred},
      {"upside down: base and top exchange", 0, 4, 0, 5.0, P(1.5, 0), P(8.5, 0), P(5, 0.5), P(5, -0.5), kCentred},
      {"between, above, up along the plane's y", 1, 2, 0, 5.0, P(5, 0), P(5, 0), P(5, 0.5), P(5, 1.5), kRight},
      {"beyond the second end", 3, 0, 0, 5.0, P(5, 0), P(5, 0), P(11, -0.5), P(11, 0.5), kLeft},
      {"beyond the second end, upside down", 3, 4, 0, 5.0, P(5, 0), P(5, 0), P(11, 0.5), P(11, -0.5), kRight},
      {"between, outside: two legs of three heights", 0, 0, 1, 5.0, P(-3, 0), P(13, 0), P(5, -0.5), P(5, 0.5),
       kCentred},
      {"beyond the first end, outside: the leg fits the text", 7, 0, 1, 5.0, P(-6, 0), P(13, 0), P(-6, 0.5),
       P(-6, 1.5), kLeft},
  };
  // With outside arrows, points 6 and 8 are the far ends of the legs instead: 0 - 3 and 10 + 3.
  // Where the text sits over the first leg, that leg grows to the text width plus one height, 5 +
  // 1, and so reaches x = -6.
  for (const Case& c : cases) {
    CHVDim dim(&doc, &view, std::string(), nullptr);
    dim.m_wAlignmentType = kAutomatic;
    dim.m_nTextLocation = c.location;
    dim.m_nTextOrientation = c.orientation;
    dim.m_nDimLinePosition = c.position;
    PointRecord p[12] = {};
    // The ends go in as points 6 and 7 but come out as 7 and 9, because 6 is needed for the inner
    // end of the first half. Reading slot 7 after the call therefore gives the first end, not the
    // second.
    p[6] = P(0, 0);
    p[7] = P(10, 0);
    ASSERT_EQ(dim.PlaceDimensionLine(p, 1.0, c.width), 1) << c.what;
    ExpectPoint(p[7], P(0, 0), c.what);
    ExpectPoint(p[9], P(10, 0), c.what);
    ExpectPoint(p[6], c.first, c.what);
    ExpectPoint(p[8], c.second, c.what);
    ExpectPoint(p[10], c.text, c.what);
    ExpectPoint(p[11], c.top, c.what);
    EXPECT_EQ(dim.m_nTextAlignment, c.alignment) << c.what;
  }
}

TEST_F(DimEntryTest, PlacementOrdersTheEndsAndRefusesALocationOutsideTheTable) {
  CHVDim dim(&doc, &view, std::string(), nullptr);
  dim.m_wAlignmentType = kAutomatic;
  PointRecord p[12] = {};
  // The ends are entered right to left, so placement has to exchange them. Points 0 and 1 must be
  // exchanged with them, or each extension line would run from one measured point to the other
  // one's end.
  p[0] = P(10, -5);
  p[1] = P(0, -5);
  p[6] = P(10, 0);
  p[7] = P(0, 0);
  ASSERT_EQ(dim.PlaceDimensionLine(p, 1.0, 5.0), 1);
  ExpectPoint(p[7], P(0, 0), "the left end comes first");
  ExpectPoint(p[0], P(0, -5), "the measured points follow their ends");

  dim.m_nTextLocation = 9;
  PointRecord q[12] = {};
  q[6] = P(0, 0);
  q[7] = P(10, 0);
  // Marker value: it shows that a refused location returns before the text points are written.
  q[10] = P(1, 2, 3);
  EXPECT_EQ(dim.PlaceDimensionLine(q, 1.0, 5.0), 0);
  ExpectPoint(q[10], P(1, 2, 3), "points kept");
}

TEST_F(DimEntryTest, XAxisDimensionPointByPoint) {
  // The third point supplies just the height of the dimension line, y = 20; its x = 5 does not
  // shift the text, which is centred between 0 and 10.
  const auto p = Compute({P(0, 0), P(10, 5), P(5, 20)}, kXAxis);
  // Compute returns all twelve slots on success, so this size says the points were accepted, not
  // how many were written. It also guards the indexing below.
  ASSERT_EQ(p.size(), 12u);
  ExpectPoint(p[0], P(0, 0), "first measured point");
  ExpectPoint(p[1], P(10, 5), "second measured point as entered");
  ExpectPoint(p[2], P(0, 1), "first extension line starts one gap off");
  ExpectPoint(p[3], P(0, 20.5), "and overshoots by half a height");
  ExpectPoint(p[4], P(10, 6), "second extension line from its own point");
  ExpectPoint(p[5], P(10, 20.5), "second extension end");
  ExpectPoint(p[7], P(0, 20), "dimension line start");
  ExpectPoint(p[9], P(10, 20), "dimension line end");
  // The text "10.000" is narrower than 8 heights: the line is broken
  // symmetrically around it.
  EXPECT_GT(p[6].x, 0.0);
  // The width of the text depends on the font, so the test checks symmetry rather than fixed
  // positions: halves ending at 5 - d and 5 + d add up to 10.
  EXPECT_NEAR(p[6].x + p[8].x, 10.0, kEps);
  EXPECT_NEAR(p[6].y, 20.0, kEps);
  // Text in the line is centred across it, with base and top half a height below and above y = 20.
  ExpectPoint(p[10], P(5, 19.5), "text base");
  ExpectPoint(p[11], P(5, 20.5), "text top");
}

TEST_F(DimEntryTest, AxisRoutinesMeasureTheirOwnAxisInTheirPlane) {
  // Y: extension lines along x, plane z = e2.z.
  const auto y = Compute({P(0, 0, 1), P(5, 10, 1), P(20, 5, 2)}, kYAxis);
  ASSERT_EQ(y.size(), 12u);
  // The ends take x = 20 and z = 2 from the third point and just their y from the measured points,
  // which lie at z = 1.
  ExpectPoint(y[7], P(20, 0, 2), "Y: first end");
  ExpectPoint(y[9], P(20, 10, 2), "Y: second end");
  // Z: the plane x = e2.x, extension lines along y.
  const auto z = Compute({P(0, 0, 0), P(0, 0, 10), P(0, 20, 5)}, kZAxis);
  ASSERT_EQ(z.size(), 12u);
  // Here x and y come from the third point and z from the measured ones.
  ExpectPoint(z[7], P(0, 20, 0), "Z: first end");
  ExpectPoint(z[9], P(0, 20, 10), "Z: second end");
  ExpectPoint(z[2], P(0, 1, 0), "Z: extension line starts one gap along y");
  // A measured point off the plane x = e2.x gives a slanting extension line
  // that still ends on the dimension line in that plane.
  const auto slanting = Compute({P(0, 0, 0), P(0, 0, 10), P(3, 20, 5)}, kZAxis);
  ASSERT_EQ(slanting.size(), 12u);
  ExpectPoint(slanting[7], P(3, 20, 0), "Z: the dimension lies in the plane x = 3");
  // An extension line straight along y would keep x = 0 at its start; a positive x shows that it
  // already leans towards the plane x = 3.
  EXPECT_GT(slanting[2].x, 0.0);
}

TEST_F(DimEntryTest, ExtensionLinesOfFixedLengthPushTheLineOut) {
  app.app.m_dimStyle.m_nDimExtType = 2;
  app.app.m_dimStyle.m_dDimExtLength = 2.0;
  // The entered height 1.5 leaves no room for the gap of 1 plus the fixed length of 2, so the line
  // moves out to 3 and the extension line starts at 3 - 2 = 1.
  const auto p = Compute({P(0, 0), P(10, 0), P(5, 1.5)}, kXAxis);
  ASSERT_EQ(p.size(), 12u);
  ExpectPoint(p[7], P(0, 3), "the line is pushed out to gap + length");
  ExpectPoint(p[2], P(0, 1), "the extension line starts two units before it");
}

TEST_F(DimEntryTest, TwoPointsMakeADimensionOnTheMeasuredLine) {
  const auto p = Compute({P(0, 0), P(10, 0)}, kXAxis);
  ASSERT_EQ(p.size(), 12u);
  // A line that is not wanted keeps its two slots, with both points equal, so the later indices do
  // not move.
  ExpectPoint(p[2], p[3], "no first extension line");
  ExpectPoint(p[4], p[5], "no second extension line");
  ExpectPoint(p[7], P(0, 0), "line through the measured points");
  ExpectPoint(p[9], P(10, 0), "line through the measured points");
}

TEST_F(DimEntryTest, AutomaticChoosesTheAxisTheTextLiesAcross) {
  // The text location's x = 5 lies within 0 to 10 while its y = 20 lies outside 0 to 5, so the
  // dimension measures x.
  const std::vector<PointRecord> across = {P(0, 0), P(10, 5), P(5, 20)};
  EXPECT_EQ(Compute(across, kAutomatic)[7].y, Compute(across, kXAxis)[7].y) << "X";
  // The reverse situation: x = 20 is outside 0 to 10 and y = 2 inside 0 to 5, so y is measured.
  const std::vector<PointRecord> beside = {P(0, 0), P(10, 5), P(20, 2)};
  const auto automatic = Compute(beside, kAutomatic);
  ASSERT_EQ(automatic.size(), 12u);
  ExpectPoint(automatic[9], Compute(beside, kYAxis)[9], "Y");
  // Two axes alike in extent and inside state: no choice, no dimension.
  EXPECT_TRUE(Compute({P(0, 0), P(10, 10), P(5, 5)}, kAutomatic).empty());
}

TEST_F(DimEntryTest, FreeFormMeasuresAlongTheLineInItsPlane) {
  // The measured line has length 5 and direction (0.6, 0.8); its left normal is (-0.8, 0.6). Five
  // units along that normal give (-4, 3), and adding (3, 4) gives the other end, (-1, 7).
  const auto p = Compute({P(0, 0), P(3, 4), P(-4, 3)}, kFreeForm);
  ASSERT_EQ(p.size(), 12u);
  // The offset of e2 is 5 units to the left of e0 -> e1; the ends may come
  // in either order of the plane's first axis.
  const bool inOrder = std::fabs(p[7].x + 4.0) < 1e-6;
  ExpectPoint(inOrder ? p[7] : p[9], P(-4, 3), "end through e2");
  ExpectPoint(inOrder ? p[9] : p[7], P(-1, 7), "end parallel to e0 -> e1");
  // The distance is taken as a hypotenuse because the text is turned with the line, so neither
  // coordinate difference alone equals the height.
  EXPECT_NEAR(std::hypot(p[11].x - p[10].x, p[11].y - p[10].y), 1.0, 1e-6) << "text height";
}

TEST_F(DimEntryTest, DistanceOnlyMakesNeitherExtensionLinesNorHalves) {
  // The alignment and the points are those of the X axis test; the command alone makes the
  // extension lines and line halves collapse.
  doc.m_wRunningCommand = kCmdDimDistance;
  const auto p = Compute({P(0, 0), P(10, 5), P(5, 20)}, kXAxis);
  ASSERT_EQ(p.size(), 12u);
  ExpectPoint(p[2], p[3], "no first extension line");
  ExpectPoint(p[4], p[5], "no second extension line");
  ExpectPoint(p[6], p[7], "no first half");
  ExpectPoint(p[8], p[9], "no second half");
}

TEST_F(DimEntryTest, PointsThatMakeNoDimensionAreRefused) {
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
    std::uint16_t alignment;
  };
  // The second case differs by 0.00005 along x, so the refusal works with a tolerance and not just
  // on equal coordinates.
  const Case cases[] = {
      {"one point", {P(0, 0)}, kXAxis},
      {"no difference along x", {P(0, 0), P(0.00005, 8), P(5, 5)}, kXAxis},
      {"coincident free-form points", {P(1, 1), P(1, 1), P(5, 5)}, kFreeForm},
      {"an alignment type outside the modes", {P(0, 0), P(10, 0), P(5, 5)}, 10446},
  };
  for (const Case& c : cases) {
    // Needed for Create, which takes its alignment from the style; Compute receives the same value
    // directly, so preview and creation are tested on equal terms.
    app.app.m_dimStyle.m_wDimLineType = c.alignment;
    EXPECT_TRUE(Compute(c.points, c.alignment).empty()) << c.what;
    EXPECT_EQ(Create(c.points), 0) << c.what;
  }
}

TEST_F(DimEntryTest, CreationStoresTheDefaultSettingsStringAndTwelvePoints) {
  ASSERT_EQ(Create({P(0, 0), P(10, 5), P(5, 20)}), 1);
  // New entities are appended, so the last index is the one just created.
  const std::int32_t e = doc.GetEntityCount() - 1;
  EntityRecord r{};
  std::vector<PointRecord> pts(16);
  doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
  EXPECT_EQ(r.entityType, 75);
  EXPECT_EQ(r.pointCount, 12);
  EXPECT_EQ(r.layer, 3);
  EXPECT_EQ(r.lineThickness, 0.0f);
  EXPECT_EQ(r.lineScale, 1.0f) << "the arrow size factor";
  ExpectPoint(pts[3], P(0, 20.5), "the defining points");
  const std::string text = StoredText(e);
  // Stops the test before the substr at the end of the default string, which would throw if the
  // stored text were shorter.
  ASSERT_GE(text.size(), kDefaultLinear.size());
  EXPECT_EQ(text.substr(0, kDefaultLinear.size()), kDefaultLinear);
  EXPECT_EQ(text.substr(kDefaultLinear.size(), 1), "\x14") << "the font part follows";
}

TEST_F(DimEntryTest, FieldTextsLoseTheControlCharactersReadersCutAt) {
  app.app.m_dimCurrent.m_nPrefixChoice = 1;
  // The literals are split because a hex escape takes every hex digit that follows: "\x03a" would
  // be one character, 0x3A. The embedded characters open fields in the stored string, 0x03 a
  // tolerance and 0x14 the font part, so a prefix that kept them would be cut short when decoded.
  app.app.m_dimCurrent.m_strPrefixList[1] = std::string("R\x03" "a\x14") + "d";
  app.app.m_dimCurrent.m_nSuffixChoice = 2;
  // 0x07 opens the gap field. Left in the suffix, it would put a second gap mark ahead of the real
  // one, which is why the gap is checked below.
  app.app.m_dimCurrent.m_strSuffixList[2] = std::string("mm\x07");
  ASSERT_EQ(Create({P(0, 0), P(10, 0), P(5, 5)}), 1);
  std::string text = StoredText(doc.GetEntityCount() - 1);
  const DimSettingValues v = DecodeLinearSettings(text, "\xB1");
  EXPECT_EQ(v.prefix, "Rad");
  EXPECT_EQ(v.suffix, "mm");
  EXPECT_EQ(v.toleranceType, 0) << "no tolerance field appeared";
  EXPECT_TRUE(std::fabs(v.gap - 1.0) < kEps) << "the gap field survives";
}

TEST_F(DimEntryTest, ATextOverThePoolLimitIsRefusedWithAMessage) {
  // Has to be in place before Create so that the refusal message is captured for inspection.
  testsupport::RecordingMessageBox boxes;
  app.app.m_dimCurrent.m_nPrefixChoice = 1;
  // The limit lies between the two lengths tried here: a prefix of 240 characters pushes the text
  // over it, one of 200 still fits.
  app.app.m_dimCurrent.m_strPrefixList[1] = std::string(240, 'p');
  EXPECT_EQ(Create({P(0, 0), P(10, 0), P(5, 5)}), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("too long"), std::string::npos) << boxes.boxes[0].text;
  // One that fits is stored whole.
  app.app.m_dimCurrent.m_strPrefixList[1] = std::string(200, 'p');
  ASSERT_EQ(Create({P(0, 0), P(10, 0), P(5, 5)}), 1);
  EXPECT_EQ(DecodeLinearSettings(StoredText(doc.GetEntityCount() - 1), "\xB1").prefix, std::string(200, 'p'));
}

TEST_F(DimEntryTest, StaticCreationAddsThePiecesInOneNewGroup) {
  doc.m_bStaticDimension = true;
  app.app.m_nGroupAsCreated = 1;
  const int added = Create({P(0, 0), P(10, 5), P(5, 20)});
  ASSERT_GT(added, 4) << "two extension lines, two arrows and the text";
  std::int16_t group = -1;
  // The pieces are the last entities added, so the loop starts at the current count less the
  // number added.
  for (std::int32_t e = doc.GetEntityCount() - added; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    std::vector<PointRecord> pts(16);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    EXPECT_NE(r.entityType, 75) << "plain pieces only";
    // The first piece supplies the reference group; -1 marks that none has been read yet.
    if (group < 0) group = r.group;
    EXPECT_EQ(r.group, group);
  }
  // Equality among the pieces would also hold if all of them carried group 0, so the number itself
  // must be positive.
  EXPECT_GT(group, 0);
}

// The dimension-line ends (points 7 and 9) of each dimension a series adds.
std::vector<std::pair<PointRecord, PointRecord>> SeriesEnds(CHALVDoc& doc, std::int32_t from) {
  // Collected in order of creation, which the series tests rely on when they index the result.
  std::vector<std::pair<PointRecord, PointRecord>> ends;
  for (std::int32_t e = from; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    std::vector<PointRecord> pts(16);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    EXPECT_EQ(r.entityType, 75);
    ends.emplace_back(pts[7], pts[9]);
  }
  return ends;
}

TEST_F(DimEntryTest, BaselineStacksTheLinesOneOffsetApartFromTheBase) {
  doc.m_wRunningCommand = kCmdDimBaseline;
  app.app.m_dimStyle.m_wDimBaseType = 10446;
  app.app.m_dimStyle.m_dDimLineOffset = 2.0;
  // The first point is the base, the last the line location, and the three between them each give
  // one dimension.
  std::vector<PointRecord> p = {P(0, 0), P(10, 0), P(20, 0), P(30, 0), P(5, 5)};
  // The create routines work in a buffer of twelve points, so the room is added while the entered
  // number is passed separately.
  p.resize(12);
  CHVDim dim(&doc, &view, std::string(), &record);
  int count = 5;
  dim.CreateBaseline(nullptr, p.data(), count);
  const auto ends = SeriesEnds(doc, 0);
  ASSERT_EQ(ends.size(), 3u);
  // Created from the farthest point in: lines at 9, 7 and the entered 5.
  const double lines[3] = {9.0, 7.0, 5.0};
  // The nearest dimension keeps the entered height 5 and each one farther out adds the offset 2,
  // so the farthest, at x = 30, lies at 5 + 2 * 2 = 9 and is stored first.
  const double far[3] = {30.0, 20.0, 10.0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ends[i].first.x, 0.0, 1e-6) << i << ": from the base";
    EXPECT_NEAR(ends[i].second.x, far[i], 1e-6) << i;
    EXPECT_NEAR(ends[i].first.y, lines[i], 1e-6) << i;
  }
  EXPECT_EQ(dim.m_wStateFlags & 1, 0) << "the flags are cleared at the end";
}

TEST_F(DimEntryTest, ExtendedChainsTheDimensionsOnOneLine) {
  doc.m_wRunningCommand = kCmdDimExtended;
  app.app.m_dimStyle.m_wDimExtendType = 10446;
  app.app.m_dimStyle.m_nDimExtType = 2;
  app.app.m_dimStyle.m_dDimExtLength = 2.0;
  // Text 1 unit above the highest point: pushed out to gap + length.
  std::vector<PointRecord> p = {P(0, 0), P(10, 2), P(25, 0), P(5, 3)};
  p.resize(12);
  CHVDim dim(&doc, &view, std::string(), &record);
  int count = 4;
  dim.CreateExtended(nullptr, p.data(), count);
  // Neighbouring points form the dimensions, so three measured points give two, and the end of the
  // first at x = 10 is the start of the second.
  const auto ends = SeriesEnds(doc, 0);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0].first.x, 0.0, 1e-6);
  EXPECT_NEAR(ends[0].second.x, 10.0, 1e-6);
  EXPECT_NEAR(ends[1].first.x, 10.0, 1e-6);
  EXPECT_NEAR(ends[1].second.x, 25.0, 1e-6);
  // Both lines share one height, taken from the highest measured point: 2 + gap 1 + length 2 = 5,
  // above the entered 3.
  for (const auto& e : ends) EXPECT_NEAR(e.first.y, 5.0, 1e-6) << "all on the line at max y + 3";
}

// ---- Angular ---------------------------------------------------------------------

class DimAngularEntryTest : public DimEntryTest {
 protected:
  // The base constructor has already run and set the linear command, so this assignment is the one
  // that holds.
  DimAngularEntryTest() { doc.m_wRunningCommand = kCmdDimAngular; }

  std::vector<PointRecord> Angular(std::vector<PointRecord> entered) {
    return Defining(&CHVDim::PreviewAngular, std::move(entered), 9);
  }
};

TEST_F(DimAngularEntryTest, ThreePointsPutTheArcThroughTheThirdPoint) {
  // With three points the third serves twice, as the second leg point and as the arc location, so
  // the radius is its distance from the vertex, 10.
  const auto p = Angular({P(0, 0), P(10, 0), P(0, 10)});
  ASSERT_EQ(p.size(), 9u);
  ExpectPoint(p[0], P(0, 0), "vertex");
  ExpectPoint(p[1], P(10, 0), "arc start on the first ray");
  ExpectPoint(p[2], P(0, 10), "arc end on the second ray");
  ExpectPoint(p[3], p[4], "the leg point lies on the arc: no extension line");
  // Aligned text outside the arc's middle, half a height off it.
  const double k = std::sqrt(0.5);
  // The middle of a quarter arc lies at 45 degrees, where both coordinates are the radius times k;
  // the text spans radii 10.5 to 11.5.
  ExpectPoint(p[7], P(10.5 * k, 10.5 * k), "text base");
  ExpectPoint(p[8], P(11.5 * k, 11.5 * k), "text top");
}

TEST_F(DimAngularEntryTest, AFourthPointBeyondTheLegsDrawsExtensionLinesOutward) {
  // The fourth point contributes its distance from the vertex, 15, as the radius. The legs start
  // at their own distances plus the gap, 10 + 1 and 8 + 1, and both end at 15 + 0.5.
  const auto p = Angular({P(0, 0), P(10, 0), P(0, 8), P(15, 0)});
  ASSERT_EQ(p.size(), 9u);
  ExpectPoint(p[1], P(15, 0), "radius from the fourth point");
  ExpectPoint(p[3], P(11, 0), "a gap off the first leg point");
  ExpectPoint(p[4], P(15.5, 0), "past the arc by the overshoot");
  ExpectPoint(p[5], P(0, 9), "second leg");
  ExpectPoint(p[6], P(0, 15.5), "second leg end");
}

TEST_F(DimAngularEntryTest, PointsThatMakeNoAngleAreRefused) {
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
  };
  // Each case lacks something the arc needs: a second ray, a direction for a ray, an opening
  // between the rays, or a radius.
  const Case cases[] = {
      {"two points", {P(0, 0), P(10, 0)}},
      {"a leg point on the vertex", {P(0, 0), P(0, 0), P(0, 10)}},
      {"both rays in one direction", {P(0, 0), P(10, 0), P(20, 0)}},
      {"the text location on the vertex", {P(0, 0), P(10, 0), P(0, 10), P(0, 0)}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Angular(c.points).empty()) << c.what;
    const std::int32_t before = doc.GetEntityCount();
    // Creation is run on the same points as the preview, so a check made in just one of the two
    // paths would show up here.
    CHVDim dim(&doc, &view, std::string(), &record);
    std::vector<PointRecord> pts = c.points;
    int count = static_cast<int>(pts.size());
    pts.resize(12);
    dim.CreateAngular(nullptr, pts.data(), count);
    EXPECT_EQ(doc.GetEntityCount(), before) << c.what;
  }
}

TEST_F(DimAngularEntryTest, CreationStoresNinePointsAndTheMiddleKindsString) {
  record.entityType = 74;
  CHVDim dim(&doc, &view, std::string(), &record);
  std::vector<PointRecord> pts = {P(0, 0), P(10, 0), P(0, 10)};
  int count = 3;
  pts.resize(12);
  dim.CreateAngular(nullptr, pts.data(), count);
  // The count is passed by reference: 3 entered points go in and the number of defining points
  // comes back.
  ASSERT_EQ(count, 9);
  const std::int32_t e = doc.GetEntityCount() - 1;
  EntityRecord r{};
  std::vector<PointRecord> stored(16);
  doc.GetEntity(e, r, stored.data(), nullptr, nullptr);
  EXPECT_EQ(r.entityType, 74);
  EXPECT_EQ(r.pointCount, 9);
  // The first character encodes the precision from the style's second text entry, so it is
  // computed rather than written out; the rest is fixed up to the mark that opens the font part.
  const std::string expected = std::string(1, DimSettingChar(app.app.m_dimStyle.m_text[1].m_nPrecision)) +
                               ",(((+000050\x05" "C\x07" "100\x14";
  EXPECT_EQ(StoredText(e).substr(0, expected.size()), expected);
}

// ---- Coordinate ------------------------------------------------------------------

class DimCoordinateEntryTest : public DimEntryTest {
 protected:
  DimCoordinateEntryTest() { doc.m_wRunningCommand = kCmdDimCoordinate; }

  std::vector<PointRecord> Coordinate(std::vector<PointRecord> entered) {
    return Defining(&CHVDim::PreviewCoordinate, std::move(entered), 6);
  }
};

TEST_F(DimCoordinateEntryTest, TheLeaderRunsAlongItsAxisAndTheTextSitsAtItsEnd) {
  // The third point is 10 away in x but 1 in y, so the leader runs along x and keeps the feature
  // point's y = 5. The output order differs from the input: the leader comes first, then base and
  // feature point.
  const auto p = Coordinate({P(0, 0), P(10, 5), P(20, 6)});
  ASSERT_EQ(p.size(), 6u);
  ExpectPoint(p[0], P(11, 5), "leader start a gap off the feature point");
  ExpectPoint(p[1], P(20, 5), "leader end at the third point's x");
  ExpectPoint(p[2], P(0, 0), "base");
  ExpectPoint(p[3], P(10, 5), "feature point");
  ExpectPoint(p[4], P(20.5, 4.5), "text base");
  ExpectPoint(p[5], P(20.5, 5.5), "text top");
  // Shorter than gap + 1 heights: no visible leader.
  const auto shortLeader = Coordinate({P(0, 0), P(10, 5), P(11, 5)});
  // The leader would be 1 long, less than gap plus one height, 2, so its start and end collapse
  // while the dimension itself is kept.
  ASSERT_EQ(shortLeader.size(), 6u);
  ExpectPoint(shortLeader[0], shortLeader[1], "leader of no length");
  // An offset of 0.00001 counts as no offset, leaving the leader without a direction.
  EXPECT_TRUE(Coordinate({P(0, 0), P(10, 5), P(10, 5.00001)}).empty()) << "the end on the feature point";
}

TEST_F(DimCoordinateEntryTest, ADiagonalLeaderIsAnXLeaderAndAZLeaderMarksItsString) {
  // The offsets in x and y are equal, 10 each, and the tie goes to x.
  const auto diagonal = Coordinate({P(0, 0), P(10, 5), P(20, 15)});
  ASSERT_EQ(diagonal.size(), 6u);
  EXPECT_NEAR(diagonal[1].y, 5.0, 1e-9) << "runs along x";
  record.entityType = 81;
  // The first end point lies 20 away along z and the second 20 away along y; the sixth setting
  // character tells these leaders apart.
  for (const auto& [end, sixth] : {std::pair{P(10, 5, 20), ','}, std::pair{P(10, 25, 0), '+'}}) {
    CHVDim dim(&doc, &view, std::string(), &record);
    std::vector<PointRecord> pts = {P(0, 0), P(10, 5), end};
    int count = 3;
    pts.resize(12);
    dim.CreateCoordinate(nullptr, pts.data(), count);
    ASSERT_EQ(count, 6);
    const std::string text = StoredText(doc.GetEntityCount() - 1);
    ASSERT_GT(text.size(), 6u);
    EXPECT_EQ(text[5], sixth);
    EXPECT_EQ(text[3], '(') << "no text location";
    EXPECT_EQ(text.find('\x03'), std::string::npos) << "no tolerance";
  }
}

TEST(DimTextCodes, SequencesAreOneCharacterAndStrayBytesTheirOwn) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::uint32_t> codes;
  };
  // A valid UTF-8 sequence becomes one code, and bytes that form none become one code each. The
  // last case combines 2, 0x08 and 0x05 as 0x2000 + 0x200 + 5 = 0x2205. Thus a degree sign stored
  // as two bytes and a single-byte plus-minus sign both end as one code.
  const Case cases[] = {
      {"plain", "10.5", {'1', '0', '.', '5'}},
      {"the degree sign of the program's texts", "90\xC2\xB0", {'9', '0', 0xB0}},
      {"a sign stored by an older drawing", "\xB1" "0.1", {0xB1, '0', '.', '1'}},
      {"a cut sequence at the end", "a\xE2\x88", {'a', 0xE2, 0x88}},
      {"an overlong form", "\xE0\x80\xAF", {0xE0, 0x80, 0xAF}},
      {"a lead byte that starts nothing", "\xF8x", {0xF8, 'x'}},
      {"three bytes", "\xE2\x88\x85", {0x2205}},
  };
  for (const Case& c : cases) EXPECT_EQ(CHVDim::TextCodes(c.text), c.codes) << c.what;
}

TEST(DimSettingsSaturation, HugeFactorsWriteTheLargestDigitsInsteadOfWrapping) {
  DimSettingValues v;
  // Far beyond a 32-bit integer; converting such a double directly is undefined in C++, so the
  // encoder has to clamp to the ends of the range first.
  v.toleranceSize = 1e30;
  v.gap = -1e30;
  const std::string s = EncodeLinearSettings(v, "\xB1");
  EXPECT_NE(s.find("0002147483647"), std::string::npos) << s;
  // The leading 0x07 ties the negative limit to the gap field, so the check cannot be met by a
  // number elsewhere in the string.
  EXPECT_NE(s.find("\x07-2147483648"), std::string::npos) << s;
}

}  // namespace
