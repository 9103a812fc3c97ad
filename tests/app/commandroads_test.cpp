// Commands without their whole road are blocked: greyed for both kinds of
// query, dropped by the main frame, refused to automation with status 60.

#include <gtest/gtest.h>

#include <vector>

#include "app/commandroads.h"
#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"
#include "ui/dialogs/command/registration.h"

namespace {

// Ids whose work is not built (a family handler, a help topic, a handler
// that does not exist yet).
constexpr std::uint16_t kHelpTopic = 10719;
constexpr std::uint16_t kImportOldDrawing = 10037;
// Mirror: its road is there once the program's start has registered its
// completion and its option box.
constexpr std::uint16_t kSelectionMirror = 10194;
// Generate Slides and the help viewer's Contents and Using Help.
constexpr std::uint16_t kGenerateSlides = 10344;
constexpr std::uint16_t kHelpContents = 57666;
constexpr std::uint16_t kHelpUsing = 57668;
const std::vector<std::uint16_t> kWithoutRoad = {kHelpTopic, kImportOldDrawing,
                                                  kGenerateSlides, kHelpContents,    kHelpUsing};

// Ids that work today or are outside the drawing's map.
const std::vector<std::uint16_t> kWithRoad = {
    10230,  // the first palette colour (the drawing's mode commands)
    10293,  // the last palette colour
    10019,  // Save (the map's file handler)
    10222,  // Disable Snap Mode (the frame's snap commands)
    10071,  // Gravity (the frame's snap commands)
    10020,  // Save As
    10330,  // Save Layer
    57602,  // File Close
    57665,  // Exit
    57600,  // File New, outside the map
    57664,  // About, outside the map
    10038,  // Zoom In (map entries: their clicks are entered points)
    10039,  // Zoom Out
    10041,  // Pan
    10080,  // Zoom Window
    10086,  // Set Viewer Points
    10063,  // Fit (map entries run through the dispatch)
    10081,  // Zoom Previous
    10346,  // Zoom Redo
    10712,  // a scroll step
    10301,  // Set View (the view's own)
    10657,  // Walk-Through
    10527,  // a do-nothing entry
    3103,   // another
    10044,  // Move Viewpoint  Left, through the dispatch
    25001,  // an assigned file, folded and routed by the frame
    3127,   // Change Content (the drawing's own handler)
    10010,  // Set Drawing Handles (a dispatch case)
    10408,  // the drawing handles' clear
    10389,  // Enter in a bar's combo box (the drawing's mode commands)
};

class RecordingHandler : public FrameCommandHandler {
 public:
  bool HandleCommand(std::uint16_t id, std::uint16_t) override {
    taken.push_back(id);
    return true;
  }
  bool UpdateCommand(CommandUpdateState&) override { return false; }
  std::vector<std::uint16_t> taken;
};

bool AddLine(CHALVDoc& doc) {
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[1] = PointRecord{10.0, 5.0, 0.0, 0.0, 0};
  return doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0) == 1;
}

struct Fixture {
  Fixture() {
    scoped.app.m_startup.complete = true;
    scoped.frame.SetActiveChildDocument(&doc);
    scoped.frame.AddCommandHandler(&handler);
  }
  ~Fixture() {
    scoped.frame.RemoveCommandHandler(&handler);
    scoped.frame.SetActiveChildDocument(nullptr);
  }
  testsupport::ScopedApp scoped;
  CHALVDoc doc;  // 3-D, so that the drawing kind blocks none of the ids
  RecordingHandler handler;
  bool lineAdded = AddLine(doc);
};

}  // namespace

TEST(CommandRoads, WhichIdsHaveTheirRoad) {
  // What the program's start registers (a start earlier in this process
  // may have done so already; registering again changes nothing).
  RegisterSelectionCopyCompletion();
  RegisterCommandOptionDialogs();
  for (std::uint16_t id : kWithoutRoad) EXPECT_FALSE(HasCommandRoad(id)) << id;
  for (std::uint16_t id : kWithRoad) EXPECT_TRUE(HasCommandRoad(id)) << id;
  EXPECT_TRUE(HasCommandRoad(kSelectionMirror));
}

TEST(CommandRoads, CopyImageUnitsAndHiddenEdgeHaveTheirRoad) {
  constexpr std::uint16_t kCopyImage = 10131, kUnits = 10137, kHiddenEdge = 10656;
  for (std::uint16_t id : {kCopyImage, kUnits, kHiddenEdge}) EXPECT_TRUE(HasCommandRoad(id)) << id;
}

TEST(CommandRoads, BlockedForBothQueriesBeforeTheOtherRules) {
  Fixture f;
  ASSERT_TRUE(f.lineAdded);
  CHALVApp& app = f.scoped.app;
  for (int query : {0, 1}) {
    for (std::uint16_t id : kWithoutRoad) EXPECT_NE(app.IsCommandBlocked(id, query, nullptr), 0) << id;
    for (std::uint16_t id : kWithRoad) EXPECT_EQ(app.IsCommandBlocked(id, query, nullptr), 0) << id;
  }
  // Also before start-up is complete and without a drawing, where the rules
  // let everything run.
  app.m_startup.complete = false;
  f.scoped.frame.SetActiveChildDocument(nullptr);
  EXPECT_NE(app.IsCommandBlocked(kGenerateSlides, 1), 0);
  EXPECT_EQ(app.IsCommandHeldByRules(kGenerateSlides, 1), 0);
  // An id with its road is still held by the rules: Save of an empty drawing.
  app.m_startup.complete = true;
  CHALVDoc empty;
  EXPECT_NE(app.IsCommandBlocked(10019, 1, &empty), 0);
  EXPECT_EQ(app.IsCommandBlocked(10019, 1, &f.doc), 0);
}

TEST(CommandRoads, TheFrameDropsABlockedCommandAndAutomationGetsStatusSixty) {
  Fixture f;
  CMainFrame& frame = f.scoped.frame;
  for (std::uint16_t id : kWithoutRoad) {
    EXPECT_TRUE(frame.OnCommand(platform::MakeCommandWParam(id, platform::kOriginMenu), 0)) << id;
  }
  EXPECT_TRUE(f.handler.taken.empty());
  frame.OnCommand(platform::MakeCommandWParam(57664, platform::kOriginMenu), 0);
  EXPECT_EQ(f.handler.taken, (std::vector<std::uint16_t>{57664}));

  for (std::uint16_t id : {kGenerateSlides, kHelpContents, kImportOldDrawing}) {
    std::uint16_t status = 0;
    frame.RunCommandAndWait(&f.doc, id, status);
    EXPECT_EQ(status, 60) << id;
    EXPECT_EQ(status, kAutomationStatusBusy);
  }
  EXPECT_EQ(f.handler.taken.size(), 1u);
}

TEST(CommandRoads, MapItemsAreGreyedWhenBlockedEvenWhereTheirRuleWouldEnable) {
  Fixture f;
  CMainFrame& frame = f.scoped.frame;
  DrawingCommandMapHandler map(frame);
  f.doc.m_bAnimationMode = true;  // Animation Mode's rule: enabled and checked in 3-D
  CommandUpdateState state;
  state.id = kGenerateSlides;
  EXPECT_TRUE(frame.RouteCommandUpdate(state));
  EXPECT_FALSE(state.enabled);
  // Without a drawing every map item is grey.
  frame.SetActiveChildDocument(nullptr);
  CommandUpdateState none;
  none.id = 10111;
  EXPECT_TRUE(frame.RouteCommandUpdate(none));
  EXPECT_FALSE(none.enabled);
}
