// Text blocks: the application's text content placed line by line as 3-D
// texts from the upper left corner, long lines in pieces of 200 bytes, and
// the feedback rectangle whose measured size is kept until the options
// change.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr double kHeight = 2.0;
constexpr double kSpacing = 0.5;  // the pitch is 1.5 heights
constexpr double kDegree = 3.1415926535898 / 180.0;
const std::string kFontPart = "\x14";

class TextBlockTest : public ::testing::Test {
 protected:
  TextBlockTest() {
    app.app.m_dDefTextSize = kHeight;
    app.app.m_dDefTextAngle = 0.0;
    app.app.m_nDefTextAlign = 0;
    app.app.m_defaultFont.faceName = "Arial";
    app.app.m_cmdOptions.textBlockFactor = kSpacing;
    app.app.m_cmdOptions.textBlockSwitch = 0;
    doc.ResetDocument();
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
  }

  // Creates the block of `content` at the entered points; the texts added
  // (without their font parts) and their first points.
  struct Added {
    std::vector<std::string> texts;
    std::vector<std::vector<PointRecord>> boxes;
  };
  Added Create(const std::string& content, std::vector<PointRecord> entered) {
    SetContent(content);
    EntityRecord header{};
    header.entityType = kEntText3D;
    header.color = 0x02000000;
    header.firstPoint = -1;
    CHVText engine(&doc, &view, std::string(), &header);
    const std::int32_t before = doc.GetEntityCount();
    int count = static_cast<int>(entered.size());
    entered.resize(8);
    engine.CreateVectorText(nullptr, entered.data(), count);
    Added added;
    for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
      EXPECT_EQ(doc.GetEntityType(e), kEntText3D);
      std::string text;
      doc.GetEntityTextCString(e, text);
      added.texts.push_back(text.substr(0, text.find(kFontPart)));
      std::vector<PointRecord> box(4);
      std::int32_t n = 0;
      doc.GetEntityPoints(e, box.data(), n, 4);
      added.boxes.push_back(box);
    }
    return added;
  }

  // The Text Block content as the option box leaves it: changed, so the
  // feedback measures it anew.
  void SetContent(const std::string& content) {
    app.app.SetTextContent(content);
    app.app.m_cmdOptions.textBlockSwitch = 0;
  }

  double Width(const std::string& text) {
    CHVText engine(&doc, &view, text, nullptr);
    return engine.MeasureWidth(kHeight);
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(TextBlockTest, LinesGoDownOnePitchEachFromTheUpperLeftCorner) {
  app.app.m_dDefTextAngle = 45.0;
  const Added added = Create("AB\r\n\r\nCD", {P(0, 0)});
  ASSERT_EQ(added.texts.size(), 2u) << "the empty line leaves its room";
  EXPECT_EQ(added.texts[0], "AB");
  EXPECT_EQ(added.texts[1], "CD");
  const double down = -45.0 * kDegree;
  const double pitch = (1.0 + kSpacing) * kHeight;
  for (std::size_t i = 0; i < 2; ++i) {
    // The base line one height below the line's top, in the XY plane.
    const double along = (2.0 * pitch) * static_cast<double>(i) + kHeight;
    const PointRecord& base = added.boxes[i][0];
    EXPECT_NEAR(base.x, std::cos(down) * along, 1e-6) << i;
    EXPECT_NEAR(base.y, std::sin(down) * along, 1e-6) << i;
    EXPECT_NEAR(base.z, 0.0, 1e-9) << i;
    const PointRecord& end = added.boxes[i][1];
    EXPECT_NEAR(std::atan2(end.y - base.y, end.x - base.x), 45.0 * kDegree, 1e-9) << "at the text angle";
    EXPECT_NEAR(std::hypot(end.x - base.x, end.y - base.y), Width(added.texts[i]), 1e-6) << "natural width";
  }
}

TEST_F(TextBlockTest, ALongLineIsCreatedInPiecesOf200Bytes) {
  const Added added = Create(std::string(450, 'x'), {P(0, 0), P(10, 0)});
  ASSERT_EQ(added.texts.size(), 3u);
  EXPECT_EQ(added.texts[0].size(), 200u);
  EXPECT_EQ(added.texts[1].size(), 200u);
  EXPECT_EQ(added.texts[2].size(), 50u);
  // Each piece on a line of its own.
  EXPECT_NEAR(added.boxes[1][0].y - added.boxes[0][0].y, -(1.0 + kSpacing) * kHeight, 1e-6);
}

TEST_F(TextBlockTest, ContentLongerThanTheOldBlockIsCreatedWhole) {
  // 1000 lines of 200 bytes: far more than a block of 165000 bytes.
  std::string content;
  for (int i = 0; i < 1000; ++i) content += std::string(199, 'a' + static_cast<char>(i % 26)) + "\r\n";
  ASSERT_GT(content.size(), 165000u);
  const Added added = Create(content, {P(0, 0)});
  ASSERT_EQ(added.texts.size(), 1000u);
  EXPECT_EQ(added.texts.back(), std::string(199, 'a' + static_cast<char>(999 % 26)));
}

TEST_F(TextBlockTest, NoContentOrNoPlaneCreatesNothing) {
  EXPECT_TRUE(Create("", {P(0, 0)}).texts.empty());
  EXPECT_TRUE(Create("AB", {P(0, 0), P(10, 0), P(20, 0)}).texts.empty()) << "three points on one line";
}

TEST_F(TextBlockTest, FeedbackMeasuresOnceAndKeepsTheSize) {
  SetContent("AB\r\n" + std::string(450, 'x'));
  platform::RecordingDC dc(640, 480);
  view.OnPrepareDC(&dc);
  std::vector<PointRecord> points = {P(0, 0)};
  points.resize(8);
  int count = 1;
  CHVText engine(&doc, &view, std::string(), nullptr);
  engine.DrawTextPreview(&dc, points.data(), count);
  // The long line is measured as one line: the widest.
  // (An engine holds at most 259 characters: measured in thirds.)
  EXPECT_NEAR(CHVText::MeasuredBlockSize().width, 3.0 * Width(std::string(150, 'x')), 1e-6);
  EXPECT_NEAR(CHVText::MeasuredBlockSize().height, (1.0 + kSpacing) * kHeight * 2.0, 1e-9);
  EXPECT_EQ(app.app.m_cmdOptions.textBlockSwitch, 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 1);
  // With the size kept, the rectangle needs no content.
  app.app.SetTextContent("");
  engine.DrawTextPreview(&dc, points.data(), count);
  EXPECT_EQ(dc.CountOf("Polyline"), 2);
  // Without it, nothing to measure draws nothing.
  app.app.m_cmdOptions.textBlockSwitch = 0;
  engine.DrawTextPreview(&dc, points.data(), count);
  EXPECT_EQ(dc.CountOf("Polyline"), 2);
}

}  // namespace
