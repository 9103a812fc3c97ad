// Drawing Information: the figures of a small drawing, of an empty one,
// and the command's road.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "ui/dialogs/command/drawinginfodialog.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Points;
using doctest::Pt;

constexpr int kVectorLabel = 3002;
constexpr int kBezierLabel = 4008;
constexpr int kCircleLabel = 4009;
constexpr int kEllipseLabel = 4010;
constexpr int kPlaneLabel = 4012;
constexpr int kHatchLabel = 3187;

class DrawingInfo : public ::testing::Test {
 protected:
  void SetUp() override { doc.ResetDocument(); }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  platform::MessageLoop loop;
};

// Three lines on two layers, a circle, an ellipse, both kinds of Bezier
// curve and a plane, in a drawing of unit 2.
void FillFixture(CHALVDoc& doc) {
  doc.m_dDrawingUnit = 2.0;
  doc.m_nLayer = 0;
  ASSERT_TRUE(AddLine(doc, 0, 0, 20, 0));
  ASSERT_TRUE(AddLine(doc, 0, 0, 0, 10));
  doc.m_nLayer = 3;
  ASSERT_TRUE(AddLine(doc, -4, 2, 0, 2));
  ASSERT_TRUE(Add(doc, kEntCircleArc, Points{Pt(5, 5), Pt(7, 5), Pt(7, 5), Pt(5, 6)}));
  ASSERT_TRUE(Add(doc, kEntEllipse, Points{Pt(10, 5), Pt(12, 5), Pt(12, 5), Pt(12, 5), Pt(10, 6), Pt(12, 5), Pt(10, 6)}));
  ASSERT_TRUE(Add(doc, kEntBezier, Points{Pt(0, 0), Pt(1, 1), Pt(2, 1), Pt(3, 0)}));
  ASSERT_TRUE(Add(doc, kEntBezierCurve, Points{Pt(0, 0), Pt(1, 1), Pt(2, 1), Pt(3, 0)}));
  ASSERT_TRUE(Add(doc, kEntPlane, Points{Pt(0, 0, 4), Pt(1, 0, 4), Pt(1, 1, 4)}));
}

TEST_F(DrawingInfo, CountsAFixtureDrawingByKind) {
  HALV_REQUIRE_WIDGETS();
  FillFixture(doc);
  doc.SetPathName("/drawings/plan.hv");
  const DrawingInformation info = CollectDrawingInformation(doc);
  EXPECT_EQ(info.entityCount, 8);
  EXPECT_EQ(info.pointCount, doc.GetPointCount());
  EXPECT_EQ(info.layersInUse, 2);
  EXPECT_EQ(info.byType[kEntVector], 3);
  // The lines reach x from -4 to 20 and y from 0 to 10 (the ellipse and
  // the curves lie inside); the plane lifts z to 4.
  EXPECT_DOUBLE_EQ(info.sizeX, 12.0);
  EXPECT_DOUBLE_EQ(info.sizeY, 5.0);
  EXPECT_DOUBLE_EQ(info.sizeZ, 2.0);

  CDrawingInformationDialog dialog(loop, doc);
  dialog.ShowModeless();
  const std::map<int, std::string> shown{
      {CDrawingInformationDialog::kFileLabel, "/drawings/plan.hv"},
      {CDrawingInformationDialog::kSizeLabel, "12.000 x 5.000 x 2.000"},
      {CDrawingInformationDialog::kLayersLabel, "2"},
      {CDrawingInformationDialog::kEntitiesLabel, "8"},
      {CDrawingInformationDialog::kPointsLabel, std::to_string(doc.GetPointCount())},
      {kVectorLabel, "3"},
      {kCircleLabel, "1"},
      {kEllipseLabel, "1"},
      {kBezierLabel, "2"},  // both kinds of Bezier curve
      {kPlaneLabel, "1"},
      {kHatchLabel, "0"},
  };
  for (const auto& [id, text] : shown) EXPECT_EQ(dialog.GetDlgItemText(id), text) << id;
}

TEST_F(DrawingInfo, AnEmptyDrawingShowsNoughts) {
  HALV_REQUIRE_WIDGETS();
  CDrawingInformationDialog dialog(loop, doc);
  dialog.ShowModeless();
  EXPECT_EQ(dialog.GetDlgItemText(CDrawingInformationDialog::kSizeLabel), "0.000 x 0.000 x 0.000");
  for (const int id : {CDrawingInformationDialog::kLayersLabel, CDrawingInformationDialog::kEntitiesLabel,
                       CDrawingInformationDialog::kPointsLabel})
    EXPECT_EQ(dialog.GetDlgItemText(id), "0") << id;
  for (const DistributionRow& row : kDrawingDistributionRows)
    EXPECT_EQ(dialog.GetDlgItemText(row.controlId), "0") << row.controlId;
}

// Every figure of the distribution has its label in the template, and no
// kind is counted twice.
TEST_F(DrawingInfo, TheTemplateHoldsEveryFigure) {
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CDrawingInformationDialog::kTemplate);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->caption, "Drawing Information");
  std::map<int, int> ids;
  for (const platform::DialogControlTemplate& c : t->controls) ++ids[c.id];
  std::map<int, int> kinds;
  for (const DistributionRow& row : kDrawingDistributionRows) {
    EXPECT_EQ(ids[row.controlId], 1) << row.controlId;
    ++kinds[row.firstType];
    if (row.secondType) ++kinds[row.secondType];
  }
  for (const auto& [kind, n] : kinds) EXPECT_EQ(n, 1) << kind;
  EXPECT_EQ(kinds.size(), 28u);
}

}  // namespace
