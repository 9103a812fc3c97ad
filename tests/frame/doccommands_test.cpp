// The save commands reach the active drawing through the frame's routing
// into the drawing's command map, and run as commands of the engine.

#include "frame/doccommands.h"

#include <gtest/gtest.h>

#include <string>

#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"

namespace {

void AddLine(CHALVDoc& doc) {
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = PointRecord{0, 0, 0, 0, 0};
  points[1] = PointRecord{1, 1, 0, 0, 0};
  ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
}

class DocLifeCommandsTest : public ::testing::Test {
 protected:
  DocLifeCommandsTest() {
    doc.m_save.promptName = [this](CHALVDoc&, std::string&, unsigned title) {
      titles.push_back(title);
      return 0;  // cancelled: nothing is written
    };
  }
  bool Enabled(std::uint16_t id) {
    CommandUpdateState state;
    state.id = id;
    state.enabled = true;
    app.frame.RouteCommandUpdate(state);  // Save Layer has no rule: it stays enabled
    return state.enabled;
  }
  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox boxes;
  CHALVDoc doc;
  DrawingCommandMapHandler handler{app.frame};
  std::vector<unsigned> titles;
};

TEST_F(DocLifeCommandsTest, MenuStatesFollowTheActiveDrawing) {
  struct Case {
    std::uint16_t id;
    bool noDrawing, empty, withEntities, withSelection;
  };
  const Case cases[] = {
      {10019, false, false, true, true},
      {10020, false, false, true, true},
      {10186, false, false, false, true},
      {10330, false, true, true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.id), c.noDrawing) << c.id;
  app.frame.SetActiveChildDocument(&doc);
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.id), c.empty) << c.id;
  AddLine(doc);
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.id), c.withEntities) << c.id;
  doc.OrEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  for (const Case& c : cases) EXPECT_EQ(Enabled(c.id), c.withSelection) << c.id;

  CHALVDoc empty;
  empty.m_bSaveEmptyFile = true;
  app.frame.SetActiveChildDocument(&empty);
  EXPECT_TRUE(Enabled(10019));
  EXPECT_FALSE(Enabled(10020));
  app.frame.SetActiveChildDocument(nullptr);
}

TEST_F(DocLifeCommandsTest, CommandsRunOnTheActiveDrawing) {
  EXPECT_FALSE(app.frame.RouteCommand(10020, 0)) << "no drawing takes it";
  app.frame.SetActiveChildDocument(&doc);
  AddLine(doc);
  doc.OrEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  // Save Layer asks for a name only when a marked layer holds something.
  doc.SetLayerStatus(doc.GetEntityLayer(0), doc.GetLayerStatus(doc.GetEntityLayer(0)) | kLayerSaveMark);
  for (std::uint16_t id : {10019, 10020, 10186, 10330}) EXPECT_TRUE(app.frame.RouteCommand(id, 0)) << id;
  // Save and Save As ask with "Save As", the copies with "Save Copy As".
  EXPECT_EQ(titles, (std::vector<unsigned>{61441, 61441, 61444, 61444}));
  // File Close runs as the drawing's Close; its item is the framework's.
  CommandUpdateState state;
  state.id = 57602;
  EXPECT_FALSE(handler.UpdateCommand(state));
  boxes.answers = {platform::kIdCancel};
  EXPECT_TRUE(app.frame.RouteCommand(57602, 0));
  EXPECT_EQ(boxes.boxes.size(), 1u) << "the modified drawing asks first";
  app.frame.SetActiveChildDocument(nullptr);
}

TEST(DocLifeCommands, HandlerLeavesTheFrameWhenItGoes) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  app.frame.SetActiveChildDocument(&doc);
  { DrawingCommandMapHandler handler(app.frame); }
  EXPECT_FALSE(app.frame.RouteCommand(10330, 0));
  app.frame.SetActiveChildDocument(nullptr);
}

}  // namespace
