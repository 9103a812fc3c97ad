// The explode walker on texts and dimensions: each source is replaced by
// its pieces, which take the source's colour and group, and a source whose
// conversion added nothing is not marked for deletion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/explode.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

const std::string kSans = std::string("\x14") + "4000000034Liberation Sans";
const std::string kLinear =
    std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";

class ExplodeWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.app.m_defaultFont.faceName = "Liberation Sans";
    app.app.m_defaultFont.weight = 400;
    app.app.m_defaultFont.pitchAndFamily = 34;
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    // The reset comes before the unit is set, so the unit of 1 holds whatever the reset does.
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    // The client size is set before the view works out its parameters.
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }

  // Adds an entity and gives it a colour, group and line style of its own.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, const std::string& text, float lineScale = 1.0f) {
    // Two spare zeroed points are put behind the real ones; the count passed on leaves them out.
    points.resize(points.size() + 2);
    EXPECT_TRUE(doc.AddEntity(type, points.data(), static_cast<std::int32_t>(points.size() - 2), text, 1));
    const std::int32_t e = doc.GetEntityCount() - 1;
    EntityRecord r{};
    // The record is read back, changed and stored again, so the fields that AddEntity filled in
    // stay as they are.
    doc.GetEntityRecord(e, r);
    r.color = 0x02112233;
    r.group = 7;
    // Line type 3 and thickness 2 are set so that a piece which wrongly inherits them differs from
    // the zeros expected later.
    r.lineType = 3;
    r.lineScale = lineScale;
    r.lineThickness = 2.0f;
    doc.PutEntityRecord(e, r);
    return e;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(ExplodeWalkTest, TextsAndDimensionsBecomePiecesWithTheSourcesColourAndGroup) {
  // The vector's type is missing from the filter, so it shows that the walk leaves other entities
  // alone.
  const std::int32_t vector = Add(kEntVector, {P(0, 0), P(1, 1)}, "");
  const std::int32_t text3 = Add(kEntText3D, {P(0, 0), P(10, 0), P(0, 3), P(10, 3)}, "AB" + kSans);
  const std::int32_t text13 = Add(kEntText2D, {P(0, 10), P(10, 10), P(0, 13)}, "CD" + kSans, 0.0f);
  const std::int32_t dim = Add(75,
                               {P(0, 0), P(10, 5), P(0, 1), P(0, 20.5), P(10, 6), P(10, 20.5), P(3.5, 20), P(0, 20),
                                P(6.5, 20), P(10, 20), P(5, 19.5), P(5, 20.5)},
                               kLinear, 1.5f);
  const std::int32_t sources = doc.GetEntityCount();
  // A list of entity types ended by a zero: the two text kinds and the linear dimension.
  const char filter[] = {3, 13, 75, 0};
  ExplodeDocumentEntities(doc, filter, kExplodeMarkSources, kCmdSelectionExplode, &view);

  // The three sources must give at least four pieces. Without this check the loop below could pass
  // with nothing to look at.
  ASSERT_GT(doc.GetEntityCount(), sources + 3);
  for (std::int32_t e = sources; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    EXPECT_EQ(r.color, 0x02112233) << e;
    EXPECT_EQ(r.group, 7) << e;
    // Colour and group come from the source, but vector pieces do not take over its line type and
    // thickness.
    if (r.entityType == kEntVector) {
      EXPECT_EQ(r.lineType, 0) << e;
      EXPECT_FLOAT_EQ(r.lineThickness, 0.0f) << e;
    }
  }
  for (std::int32_t e : {text3, text13, dim}) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    EXPECT_TRUE(r.mark & kMarkWork) << e;
  }
  EntityRecord v{};
  doc.GetEntityRecord(vector, v);
  EXPECT_FALSE(v.mark & kMarkWork);

  // Deleting the marked sources leaves the vector first and the pieces
  // after it (a dimension's text is a text piece, for a later walk).
  const std::int32_t total = doc.GetEntityCount();
  // The walk only marks its sources; they stay in the document until this call removes them, so
  // the count drops by three.
  doc.DeleteMarkedEntities(kMarkWork, 1);
  EXPECT_EQ(doc.GetEntityCount(), total - 3);
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  for (std::int32_t e = 1; e < doc.GetEntityCount(); ++e) EXPECT_NE(doc.GetEntityType(e), 75u) << e;
}

TEST_F(ExplodeWalkTest, SourcesThatGiveNothingStayUnmarked) {
  const std::int32_t emptyText = Add(kEntText3D, {P(0, 0), P(10, 0), P(0, 3), P(10, 3)}, "");
  // A single point is far short of the twelve a linear dimension has above, so the conversion
  // gives up.
  const std::int32_t shortDim = Add(75, {P(0, 0)}, kLinear);
  const std::int32_t before = doc.GetEntityCount();
  const char filter[] = {3, 75, 0};
  ExplodeDocumentEntities(doc, filter, kExplodeMarkSources, kCmdSelectionExplode, &view);
  EXPECT_EQ(doc.GetEntityCount(), before);
  for (std::int32_t e : {emptyText, shortDim}) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    // An unmarked source survives a later deletion of marked entities, so nothing vanishes without
    // pieces to replace it.
    EXPECT_FALSE(r.mark & kMarkWork) << e;
  }
}

}  // namespace
