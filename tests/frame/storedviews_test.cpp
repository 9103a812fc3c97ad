// The program's stored views: the table's limits and its settings.
#include <gtest/gtest.h>

#include <string>

#include "app/coresettings.h"
#include "frame/bars/storedviews.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"

namespace {

// Exercises the frame's table of stored views and its copy in the "View Setting" settings. Records
// are added, read and deleted through CMainFrame by an index from 0, while the settings number
// their keys from 1. WriteStoredViews saves the table, and a second frame reads it back, so the
// values can come only from the settings and not from the first frame's memory. A name already
// taken is refused with a message box when added, but replaced silently when read at start.
StoredView Named(const std::string& name, double xAngle = 0.0) {
  StoredView v;
  SetStoredViewName(v, name);
  v.xAngle = xAngle;
  return v;
}

class StoredViews : public ::testing::Test {
 protected:
  CMainFrame& frame() { return scoped.frame; }
  // The lookup's result is dropped, since a bad index already shows as an empty name.
  std::string NameAt(int i) {
    std::string name;
    frame().GetStoredViewName(i, name);
    return name;
  }
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(StoredViews, TheSeventeenthIsRefusedAndTheTableStays) {
  // Each record gets its own name, v0 to v15, so that the check on index 15 after the refused add
  // shows that the last one wasn't overwritten.
  for (int i = 0; i < StoredViewTable::kCapacity; ++i)
    ASSERT_EQ(frame().AddStoredView(Named("v" + std::to_string(i), i)), 1);
  EXPECT_EQ(frame().AddStoredView(Named("extra")), 0);
  EXPECT_EQ(frame().GetStoredViewCount(), 16);
  EXPECT_EQ(NameAt(15), "v15");
  EXPECT_TRUE(boxes.boxes.empty()) << "a full table says nothing";
}

TEST_F(StoredViews, ATakenNameIsRefusedWithItsMessageCaseCounts) {
  ASSERT_EQ(frame().AddStoredView(Named("Plan")), 1);
  EXPECT_EQ(frame().AddStoredView(Named("Plan", 1.0)), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Plan already exist, try a different name!\n");
  // The frame counts as modal just while the box is open: the flag reads 1 during the box and is
  // back to 0 after the call.
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_EQ(frame().m_nModal, 0);
  EXPECT_EQ(frame().AddStoredView(Named("plan")), 1);
  EXPECT_EQ(frame().GetStoredViewCount(), 2);
  StoredView first;
  ASSERT_EQ(frame().GetStoredView(0, first), 1);
  EXPECT_EQ(first.xAngle, 0.0) << "the refused record replaced nothing";
}

TEST_F(StoredViews, IndicesOutOfRangeAnswerZeroAndAnEmptyName) {
  frame().AddStoredView(Named("only"));
  StoredView out;
  std::string name = "stale";
  // With one view stored only index 0 is valid: -1 lies below the range, 1 is just past the count
  // and 16 just past the capacity.
  for (int index : {-1, 1, 16}) {
    EXPECT_EQ(frame().GetStoredView(index, out), 0) << index;
    EXPECT_EQ(frame().GetStoredViewName(index, name), 0) << index;
    EXPECT_EQ(name, "");
    EXPECT_EQ(frame().DeleteStoredView(index), 0) << index;
  }
  EXPECT_EQ(frame().GetStoredViewCount(), 1);
}

TEST_F(StoredViews, NamesKeepTwentyCharacters) {
  // The 26 letters are cut after the twentieth, "t"; the long name is shortened and not refused.
  ASSERT_EQ(frame().AddStoredView(Named("abcdefghijklmnopqrstuvwxyz")), 1);
  EXPECT_EQ(NameAt(0), "abcdefghijklmnopqrst");
}

TEST_F(StoredViews, DeletingMovesTheLaterOnesDownAndTheSettingsFollow) {
  for (const char* n : {"a", "b", "c"}) frame().AddStoredView(Named(n));
  ASSERT_TRUE(frame().WriteStoredViews());
  EXPECT_EQ(ReadIniString("View Setting", "viewName3"), "c");
  ASSERT_EQ(frame().DeleteStoredView(0), 1);
  EXPECT_EQ(NameAt(0), "b");
  EXPECT_EQ(NameAt(1), "c");
  // The second write has to remove what the first one left. With two records remaining, a
  // surviving viewName3 would still hold "c" instead of giving the default "gone".
  ASSERT_TRUE(frame().WriteStoredViews());
  EXPECT_EQ(ReadIniInt("View Setting", "nViewRec", -1), 2);
  EXPECT_EQ(ReadIniString("View Setting", "viewName1"), "b");
  EXPECT_EQ(ReadIniString("View Setting", "viewName2"), "c");
  EXPECT_EQ(ReadIniString("View Setting", "viewName3", "gone"), "gone") << "no key of the third record is left";
}

TEST_F(StoredViews, SettingsRoundTripEveryWrittenField) {
  StoredView v = Named("Corner");
  v.projection = 0;
  // The settings store numbers as text with six decimals. The fractions here are sums of powers of
  // two that fit in those decimals, so they come back exactly and can be compared without a
  // tolerance.
  v.zoom = 2.5;
  v.xAngle = 0.25;
  v.yAngle = -0.5;
  v.zAngle = 0.125;
  v.viewReference[0] = 1, v.viewReference[1] = 2, v.viewReference[2] = 3, v.viewReference[3] = 7;
  v.projectionReference[0] = -4, v.projectionReference[1] = 5, v.projectionReference[2] = -600;
  v.back = 12.5;
  v.front = -3.25;
  ASSERT_EQ(frame().AddStoredView(v), 1);
  ASSERT_TRUE(frame().WriteStoredViews());
  EXPECT_EQ(ReadIniString("View Setting", "viewZoom1"), "2.500000");
  EXPECT_EQ(ReadIniString("View Setting", "viewPRPZ1"), "-600.000000");

  CMainFrame other;
  other.ReadStoredViews();
  ASSERT_EQ(other.GetStoredViewCount(), 1);
  StoredView back;
  ASSERT_EQ(other.GetStoredView(0, back), 1);
  EXPECT_EQ(StoredViewName(back), "Corner");
  EXPECT_EQ(back.projection, 0);
  EXPECT_EQ(back.zoom, 2.5);
  EXPECT_EQ(back.xAngle, 0.25);
  EXPECT_EQ(back.yAngle, -0.5);
  EXPECT_EQ(back.zAngle, 0.125);
  EXPECT_EQ(back.viewReference[2], 3.0);
  EXPECT_EQ(back.viewReference[3], 0.0) << "the fourth components are not kept";
  EXPECT_EQ(back.projectionReference[0], -4.0);
  EXPECT_EQ(back.projectionReference[2], -600.0);
  EXPECT_EQ(back.back, 12.5);
  EXPECT_EQ(back.front, -3.25);
}

}  // namespace

namespace {

// A record whose keys are missing or hold no number reads those fields as
// 0, not as a new record's defaults; a text is read up to its first number.
TEST_F(StoredViews, AMissingOrUnreadableKeyReadsAsZero) {
  // The count decides how many records are read, so it must be written even though most of the
  // record's keys are left out on purpose.
  WriteIniInt("View Setting", "nViewRec", 1);
  WriteIniString("View Setting", "viewName1", "Bare");
  WriteIniString("View Setting", "viewXAngle1", "0.5 degrees");
  WriteIniString("View Setting", "viewYAngle1", "none");
  CMainFrame other;
  other.ReadStoredViews();
  StoredView v;
  ASSERT_EQ(other.GetStoredView(0, v), 1);
  struct Row {
    const char* field;
    double value;
    double expected;
  };
  const Row rows[] = {
      {"viewProj", static_cast<double>(v.projection), 0.0},
      {"viewZoom", v.zoom, 0.0},
      {"viewXAngle", v.xAngle, 0.5},
      {"viewYAngle", v.yAngle, 0.0},
      {"viewVRPX", v.viewReference[0], 0.0},
      {"viewPRPZ", v.projectionReference[2], 0.0},
      {"viewBack", v.back, 0.0},
      {"view reference weight", v.viewReference[3], 0.0},
      {"projection reference weight", v.projectionReference[3], 0.0},
  };
  for (const Row& row : rows) EXPECT_EQ(row.value, row.expected) << row.field;
}

// Two kept views of one name: the later replaces the earlier at start,
// without a message box.
TEST_F(StoredViews, AStartupReadReplacesAViewOfTheSameName) {
  WriteIniInt("View Setting", "nViewRec", 3);
  WriteIniString("View Setting", "viewName1", "Top");
  WriteIniString("View Setting", "viewZoom1", "1.0");
  WriteIniString("View Setting", "viewName2", "Side");
  WriteIniString("View Setting", "viewName3", "Top");
  WriteIniString("View Setting", "viewZoom3", "4.0");
  CMainFrame other;
  other.ReadStoredViews();
  ASSERT_EQ(other.GetStoredViewCount(), 2);
  StoredView v;
  // Top is found at index 1, not 0: the earlier record is taken out, Side moves down into its
  // place, and the later Top is added at the end with its zoom of 4.
  ASSERT_EQ(other.GetStoredView(1, v), 1);
  EXPECT_EQ(StoredViewName(v), "Top");
  EXPECT_EQ(v.zoom, 4.0);
  EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
