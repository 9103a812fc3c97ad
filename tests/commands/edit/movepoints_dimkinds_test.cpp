// Point Move on a dimension whose move rebuilds its leader: the stored
// dimension comes back with another count in a run of its own length, the
// entity after it keeps its points, and one Undo gives the tables back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "tablesnapshot.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kPointMove = 10337;
constexpr std::uint16_t kUndo = 57643;
constexpr unsigned kChamferDimension = 80;
constexpr unsigned kRadialDimension = 76;
const std::string kFont = "\x14" "400000000034Arial";
const std::string kChamfer = std::string("(,(((+000050\x05L") + kFont;
const std::string kRadial = std::string("(,(((+000050\x05L") + kFont;

class MoveDimensionKindsTest : public DispatchFixture {
 protected:
  int Run(std::uint16_t id, std::initializer_list<PointRecord> points) {
    Enter(id, points);
    return doc.DispatchCommand(id, 0);
  }
  std::vector<std::string> Start() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
    doc.m_nUndoSteps = 0;
    return snapshot::RecordBytes(doc, false);
  }
  void ExpectUndoGivesBack(const std::vector<std::string>& before) {
    ASSERT_EQ(doc.m_nUndoSteps, 1);
    Enter(kUndo, {});
    EXPECT_EQ(doc.DispatchCommand(kUndo, 0), 1);
    EXPECT_EQ(snapshot::RecordBytes(doc, false), before);
  }
  std::string TextOf(std::int32_t e) const {
    std::string text;
    doc.GetEntityTextCString(e, text);
    return text;
  }
};

TEST_F(MoveDimensionKindsTest, AChamferWhoseLeaderShrinksKeepsTheNextEntityAndUndoes) {
  doc.m_dDrawingUnit = 1.0;
  // The knee twice: the rebuild keeps it once.
  const std::int32_t dim = Add(kChamferDimension,
                               {Pt(0, 0), Pt(100, 100), Pt(200, 0), Pt(100, 0), Pt(100, 0), Pt(50, 50), Pt(220, -5),
                                Pt(220, 5)},
                               kChamfer);
  const std::int32_t line = AddLine(300, 300, 400, 300);
  const std::vector<std::string> before = Start();

  EXPECT_EQ(Run(kPointMove, {Pt(220, -5), Pt(240, -5)}), 1);
  EXPECT_EQ(doc.GetEntityPointCount(dim), 7);
  const std::vector<PointRecord> text = PointsOf(dim);
  EXPECT_DOUBLE_EQ(text[5].x, 240.0) << "the text went where it was dragged";
  const std::vector<PointRecord> kept = PointsOf(line);
  EXPECT_DOUBLE_EQ(kept[0].x, 300.0);
  EXPECT_DOUBLE_EQ(kept[1].x, 400.0);
  ExpectUndoGivesBack(before);
}

TEST_F(MoveDimensionKindsTest, ARadiusTurnedToTheLeftStoresItsRightAlignedText) {
  doc.m_dDrawingUnit = 1.0;
  // Arrow from the centre out to (100, 0), the leader on to the text point
  // W1 = (200, 0).
  const PointRecord c = Pt(0, 0), cp = Pt(100, 0);
  const std::int32_t dim = Add(kRadialDimension,
                               {c, c, c, cp, c, cp, c, c, cp, Pt(200, 0), Pt(210, -5), Pt(210, 5)}, kRadial);
  Start();
  EXPECT_EQ(Run(kPointMove, {Pt(200, 0), Pt(-200, 0)}), 1);
  const std::string text = TextOf(dim);
  const std::size_t at = text.find('\x05');
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text[at + 1], 'R') << "a leg to the left turns the text, right aligned";
  EXPECT_EQ(text.substr(at + 2), kRadial.substr(kRadial.find('\x05') + 2)) << "the font part stays";
}

}  // namespace
}  // namespace dispatchtest
