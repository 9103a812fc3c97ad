// The progressive, radius progressive, pullout, balloon and text block
// commands through the completion: what each one adds from its entered
// points.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "createfixture.h"
#include "dimtext/hvdim.h"
#include "document/completionbuilders.h"

namespace createtest {
namespace {

// Completes the chained dimension, leader and text block commands and compares the types of the
// entities they append, in order. The setup fixes the texts, the dimension layer and the unit,
// since the results depend on them as well as on the entered points. The second test then takes
// away the texts, or the offset of the dimension line, to show that a command with nothing to
// place still reports success.
constexpr std::uint8_t kProgressiveType = 79;
constexpr std::uint8_t kRadiusProgressiveType = 78;
constexpr std::uint8_t kDimLayer = 7;

class DimensionChainCommandTest : public CreateFixture {
 protected:
  // The base setup has to come first, because it prepares the drawing and the creation builders;
  // the dimension and text builders are registered on top of it.
  void SetUp() override {
    CreateFixture::SetUp();
    RegisterDimensionCompletion();
    RegisterTextCompletion();
    app().m_dimStyle.m_dDimTextSize = 1.0;
    app().m_dimStyle.m_wDimProgressType = 10446;
    // Zero means that new dimensions take m_byDimLayer and not the drawing's current layer.
    app().m_nDimLayerCurrent = 0;
    app().m_byDimLayer = kDimLayer;
    app().m_staged.currentText = "Note";
    // Three lines, so the text block command is expected to add three texts.
    app().SetTextContent("One\r\nTwo\r\nThree");
    app().m_cmdOptions.textBlockSwitch = 0;
    doc.m_dDrawingUnit = 1.0;
  }

  // Relies on new entities being appended, so their order in the result is the order in which the
  // command added them.
  std::vector<unsigned> TypesSince(std::int32_t first) const {
    std::vector<unsigned> types;
    for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) types.push_back(doc.GetEntityType(e));
    return types;
  }
};

TEST_F(DimensionChainCommandTest, EachCommandAddsItsEntities) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::vector<PointRecord> points;
    std::vector<unsigned> types;
  };
  // In the progressive rows the first point is the origin and the last one places the dimension,
  // so four points leave two measured ones and give two entities.
  const Case cases[] = {
      {"progressive: one segment per measured point", kCmdDimProgressive,
       {Pt(0, 0), Pt(10, 0), Pt(25, 0), Pt(5, 20)}, {kProgressiveType, kProgressiveType}},
      {"radius progressive: one per measured point", kCmdDimRadiusProgressive,
       {Pt(0, 0), Pt(3, 4), Pt(6, -8), Pt(12, 0)}, {kRadiusProgressiveType, kRadiusProgressiveType}},
      {"pullout: an arrow and a text", kCmdDimPullout, {Pt(0, 0), Pt(10, 5)}, {kEntArrow, kEntText3D}},
      {"balloon: an arrow, a circle and a text", kCmdDimBalloon, {Pt(0, 0), Pt(10, 5)},
       {kEntArrow, kEntCircleArc, kEntText3D}},
      {"text block: a text per line", kCmdPlaceTextBlock, {Pt(0, 0)}, {kEntText3D, kEntText3D, kEntText3D}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int32_t before = doc.GetEntityCount();
    EXPECT_EQ(Complete(c.command, c.points), 1);
    EXPECT_EQ(TypesSince(before), c.types);
    // The text block is not a dimension, so the dimension layer is not expected of it.
    if (c.command != kCmdPlaceTextBlock) {
      for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        EXPECT_EQ(r.layer, kDimLayer) << "the drawing's dimension layer";
      }
    }
  }
}

TEST_F(DimensionChainCommandTest, NothingToPlaceCountsAsDoneWithNothingAdded) {
  app().m_staged.currentText.clear();
  app().SetTextContent("");
  const std::int32_t before = doc.GetEntityCount();
  EXPECT_EQ(Complete(kCmdDimPullout, {Pt(0, 0), Pt(10, 5)}), 1);
  EXPECT_EQ(Complete(kCmdDimBalloon, {Pt(0, 0), Pt(10, 5)}), 1);
  EXPECT_EQ(Complete(kCmdPlaceTextBlock, {Pt(0, 0)}), 1);
  // The placing point (20,0) lies on the measured line y = 0, which leaves no offset for the
  // dimension.
  EXPECT_EQ(Complete(kCmdDimProgressive, {Pt(0, 0), Pt(10, 0), Pt(20, 0)}), 1) << "all on one line";
  EXPECT_EQ(doc.GetEntityCount(), before);
}

}  // namespace
}  // namespace createtest
