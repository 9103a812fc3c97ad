// The paste of text lines: measuring into the drag box, then one Text
// entity per line, the first line on top.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "support/appfixture.h"

namespace {

constexpr double kTextSize = 4.0;
constexpr double kPitch = 1.25 * kTextSize;  // text height and the gap between lines
constexpr double kTolerance = 1e-9;

class PasteTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scoped.app.m_dTextSize = kTextSize;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    scoped.app.m_defaultFont.weight = 400;
    scoped.app.m_defaultFont.pitchAndFamily = 34;
  }

  // The text as the drawing stores it: with the current font part.
  std::string Stored(std::string text) const {
    scoped.app.AppendTextFontSuffix(text);
    return text;
  }
  // The width the text engine gives the stored text at the paste's height.
  double Width(const std::string& text) const {
    EntityRecord header{};
    header.entityType = kEntText3D;
    CHVText engine(nullptr, nullptr, Stored(text), &header);
    return engine.MeasureWidth(kTextSize);
  }
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  std::string Text(std::int32_t entity) const {
    std::string s;
    doc.GetEntityTextCString(entity, s);
    return s;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
};

TEST_F(PasteTextTest, MeasuringFillsTheDragBoxAndAddsNothing) {
  CHVImport import(&doc);
  ASSERT_TRUE(import.IsValid());
  ASSERT_EQ(import.PasteTextFrom("Wide line here\n\nab\r\nabc", nullptr, 0), 1);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  const DragBoxBlock& box = doc.m_dragPick.box;
  EXPECT_EQ(box.minimum.x, 0.0);
  EXPECT_EQ(box.minimum.y, 0.0);
  EXPECT_NEAR(box.maximum.x, Width("Wide line here"), kTolerance);
  EXPECT_GT(box.maximum.x, Width("abc"));
  // Three lines (the empty one vanishes): two pitches and one text height.
  EXPECT_NEAR(box.maximum.y, 2 * kPitch + kTextSize, kTolerance);
  EXPECT_EQ(box.maximum.z, 0.0);
  ASSERT_EQ(box.handleCount, 1);
  EXPECT_EQ(box.handles[0].x, 0.0);
  EXPECT_EQ(box.handles[0].y, 0.0);
}

TEST_F(PasteTextTest, LinesBecomeTextsBottomUpInTheBoxThatWasDragged) {
  CHVImport import(&doc);
  std::vector<PointRecord> at(4, PointRecord{10.0, 20.0, 3.0, 0.0, 0});
  ASSERT_EQ(import.PasteTextFrom("A\r\n\r\nBB\n\nCCC\n", at.data(), 1), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const std::vector<std::string> lines{"A", "BB", "CCC"};
  for (std::int32_t e = 0; e < 3; ++e) {
    SCOPED_TRACE(lines[static_cast<std::size_t>(e)]);
    EXPECT_EQ(doc.GetEntityType(e), static_cast<unsigned>(kEntText3D));
    EXPECT_EQ(Text(e), Stored(lines[static_cast<std::size_t>(e)]));
    const std::vector<PointRecord> p = Points(e);
    ASSERT_EQ(p.size(), 4u);
    // The first line on top; the last one's base at the entered point.
    const double base = 20.0 + (2 - e) * kPitch;
    const double w = Width(lines[static_cast<std::size_t>(e)]);
    const double xs[4] = {10.0, 10.0 + w, 10.0, 10.0 + w};  // base-left, base-right, top-left, top-right
    const double ys[4] = {base, base, base + kTextSize, base + kTextSize};
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(p[static_cast<std::size_t>(i)].x, xs[i], kTolerance) << i;
      EXPECT_NEAR(p[static_cast<std::size_t>(i)].y, ys[i], kTolerance) << i;
      EXPECT_EQ(p[static_cast<std::size_t>(i)].z, 3.0) << i;
    }
  }
  // The measured box is what the texts cover.
  const DragBoxBlock& box = doc.m_dragPick.box;
  EXPECT_NEAR(20.0 + box.maximum.y, Points(0)[2].y, kTolerance);
  EXPECT_NEAR(10.0 + box.maximum.x, Points(2)[1].x, kTolerance);
  // The caller's point stays as it was.
  EXPECT_EQ(at[0].y, 20.0);
}

TEST_F(PasteTextTest, TextWithoutLinesPastesNothing) {
  CHVImport import(&doc);
  std::vector<PointRecord> at(4, PointRecord{});
  doc.m_dragPick.box.handleCount = 3;
  for (const char* text : {"", "\r\n", "\n\n\r"}) {
    EXPECT_EQ(import.PasteTextFrom(text, at.data(), 1), 0) << text;
    EXPECT_EQ(doc.GetEntityCount(), 0);
  }
  EXPECT_EQ(doc.m_dragPick.box.handleCount, 3) << "the drag box is left alone";
}

TEST_F(PasteTextTest, CharactersBeyondTheStoredRangeBecomeQuestionMarks) {
  CHVImport import(&doc);
  std::vector<PointRecord> at(4, PointRecord{});
  // "Größe 5 €" and a character outside the basic plane.
  ASSERT_EQ(import.PasteTextFrom("Gr\xC3\xB6\xC3\x9F" "e 5 \xE2\x82\xAC \xF0\x9F\x98\x80", at.data(), 1), 1);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(Text(0), Stored("Gr\xF6\xDF" "e 5 ? ?"));
}

TEST_F(PasteTextTest, ALongLineIsCutToKeepItsFontPart) {
  CHVImport import(&doc);
  std::vector<PointRecord> at(4, PointRecord{});
  ASSERT_EQ(import.PasteTextFrom(std::string(600, 'x'), at.data(), 1), 1);
  const std::string stored = Text(0);
  EXPECT_LE(stored.size(), 254u);
  EXPECT_NE(stored.find(CHVText::kFontPartMarker), std::string::npos);
  // The box measures the text as stored, not the line as given.
  EXPECT_NEAR(Points(0)[1].x, Width(std::string(600, 'x')), kTolerance);
}

TEST_F(PasteTextTest, MeasureTextBoxScalesWithTheHeight) {
  CHVImport import(&doc);
  double x[4], y[4];
  int count = 0;
  import.MeasureTextBox(x, y, 2.0, "Halvorine", count);
  ASSERT_EQ(count, 4);
  const double w2 = x[1];
  EXPECT_GT(w2, 0.0);
  EXPECT_EQ(x[0], 0.0);
  EXPECT_EQ(x[2], w2);
  EXPECT_EQ(x[3], 0.0);
  EXPECT_EQ(y[1], 0.0);
  EXPECT_EQ(y[2], 2.0);
  EXPECT_EQ(y[3], 2.0);
  import.MeasureTextBox(x, y, 6.0, "Halvorine", count);
  EXPECT_NEAR(x[1], 3.0 * w2, 1e-9);
  import.MeasureTextBox(x, y, 6.0, "", count);
  EXPECT_EQ(x[1], 0.0);
}

}  // namespace
