// The number settings as the application object holds them, and the entry
// points that read them (the rules of the texts and entries are tested in
// core).
#include "app/coresettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/halvdoc.h"
#include "platform/dialogs/textwindow.h"
#include "support/appfixture.h"
#include "support/guardedbuffer.h"
#include "support/recordingmessagebox.h"

namespace {

using testsupport::P;
constexpr double kPi = 3.14159265358979323846;

constexpr int kFeetFraction = 3;
// These flags go to ParseNumericEntry together, so a refused entry opens a box that names the
// permitted range.
constexpr unsigned kReadLengthShowRange = kEntryWriteWindow | kEntryShowRange | kEntryFeetInches;

// The assertion on HalvApp comes first because an application left over from another test would
// supply its own settings, and the start values below would no longer be what is measured.
TEST(NumberSettingsOfTheApp, DefaultsWithoutApplication) {
  ASSERT_EQ(HalvApp(), nullptr);
  const NumberSettings s = CurrentNumberSettings();
  EXPECT_EQ(s.coordPrec, 2);
  EXPECT_EQ(s.anglePrec, 0);
  EXPECT_EQ(s.geographicAngle, 0);
  const NumericEntryContext context = CurrentNumericEntryContext();
  EXPECT_EQ(context.document, nullptr);
  EXPECT_EQ(context.messages, nullptr);
  std::string out;
  // The fraction is reduced: 0.375 is 3/8, so 3.375 reads 3 3/8.
  FormatLength(3.375, 1, 3, out);
  EXPECT_EQ(out, "3 3/8");
}

TEST(NumberSettingsOfTheApp, EntryPointsReadTheApplicationsSettings) {
  testsupport::ScopedApp scoped;
  CHALVApp& app = scoped.app;
  // Values that differ from the start values (3 against 2, 1 against 0) show that the readers
  // below really ask the application.
  app.m_nCoordPrec = 3;
  app.m_nAnglePrec = 1;
  app.m_nGeographicAngle = 1;
  app.m_nDashBeforeFraction = 1;
  app.m_nDashAfterFeet = 1;
  const NumberSettings s = CurrentNumberSettings();
  EXPECT_EQ(s.coordPrec, 3);
  EXPECT_EQ(s.anglePrec, 1);
  EXPECT_EQ(s.geographicAngle, 1);
  EXPECT_EQ(s.dashBeforeFraction, 1);
  EXPECT_EQ(s.dashAfterFeet, 1);

  std::string out, expected;
  FormatLength(5.5625, kFeetFraction, 3, out);
  // The overload that is handed the settings gives the expected text, so this checks only that the
  // short form uses the same ones, not how feet and dashes are written.
  FormatLength(5.5625, kFeetFraction, 3, s, expected);
  EXPECT_EQ(out, expected);
  // With geographic angles on, the angle is written as a bearing clockwise from north: 90 - 30 =
  // 60.
  FormatAngle(out, 30.0, kAngleDegrees, 1);
  EXPECT_EQ(out, "60.0°");
  // The precision comes from m_nCoordPrec, here 3, so 1.23456 rounds to 1.235.
  FormatTrimmed(out, 1.23456, kPrecisionFromSettings);
  EXPECT_EQ(out, "1.235");
  double v = 0;
  // The bearing counts from south towards east, 180 - 45 = 135, and the result stays a compass
  // angle instead of being turned into a mathematical one, which would be 315.
  ASSERT_EQ(ParseAngleOrLength("S45E", &v, kEntryAngle), 1);
  EXPECT_NEAR(v, 135, 1e-9);
}

TEST(NumberSettingsOfTheApp, RejectedEntryIsShownInTheApplicationsModalBox) {
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  platform::MemoryTextWindow field;
  field.SetText("abc");
  // Starts at a value that is neither a limit nor the fallback, so the 7.0 found afterwards must
  // have been written by the refused call.
  double value = -1;
  EXPECT_EQ(ParseNumericEntry(&field, 0, 1e10, &value, 7.0, 0, 1.0, kEntryCoordPrecision, kReadLengthShowRange), 0);
  EXPECT_EQ(value, 7.0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
  // The modal flag is up only while the box is open; the frame's own count must be back at 0
  // afterwards.
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_EQ(scoped.frame.m_nModal, 0);
}

// Id 10000 needs an active document with entered points, while 10001 takes points even without an
// application and stops only while a macro is being recorded and not paused.
TEST(EntityTypesCommands, SelectionModesDependOnDocumentAndRecorder) {
  EXPECT_EQ(CommandTakesPoints(10000), 0) << "no application";
  EXPECT_EQ(CommandTakesPoints(10001), 1);

  testsupport::ScopedApp app;
  EXPECT_EQ(CommandTakesPoints(10000), 0) << "no active document";
  CHALVDoc doc;
  app.frame.SetActiveChildDocument(&doc);
  EXPECT_EQ(CommandTakesPoints(10000), 0) << "no entered points";
  doc.m_nEnteredPoints = 2;
  EXPECT_EQ(CommandTakesPoints(10000), 1);
  // The 10001 checks below run without a document. Detaching also matters for lifetime: doc is
  // declared after app and is destroyed first, so the frame would keep a dangling pointer.
  app.frame.SetActiveChildDocument(nullptr);

  app.app.m_macro.recording = true;
  EXPECT_EQ(CommandTakesPoints(10001), 0) << "recording";
  app.app.m_macro.recordPaused = true;
  EXPECT_EQ(CommandTakesPoints(10001), 1) << "recording paused";
}

TEST(ArcDefTangentOfTheApp, ReadsRadiusAndLengthFromTheApplicationSettings) {
  testsupport::GuardedPointBuffer buf;
  {
    // The line runs along +x into (0, 0), and the third point, below and behind, picks the side,
    // so the centre lies straight down at the radius, 160.
    int n = buf.Set({P(-10, 0), P(0, 0), P(-1, -1)});
    ASSERT_EQ(DefineTangentArc(buf.data(), n), 1);  // no application: the start values
    EXPECT_POINT_NEAR(buf[0], 0.0, -160.0, 0.0, 1e-9);
    // Seen from the centre the arc starts at 90 degrees and sweeps another 30 towards the picked
    // side.
    EXPECT_NEAR(std::atan2(buf[2].y + 160.0, buf[2].x), kPi / 2 + kPi / 6, 1e-9);
  }
  testsupport::ScopedApp app;
  app.app.m_cmdOptions.circle[3] = 5.0;
  // The sweep is length over radius: 5 pi / 5 = pi, which takes the end from (0, 0) to (0, -10).
  app.app.m_cmdOptions.circle[4] = 5.0 * kPi;
  // The points are set again because the first call overwrote them with the centre and the arc's
  // end.
  int n = buf.Set({P(-10, 0), P(0, 0), P(-1, -1)});
  ASSERT_EQ(DefineTangentArc(buf.data(), n), 1);
  EXPECT_POINT_NEAR(buf[0], 0.0, -5.0, 0.0, 1e-9);
  EXPECT_POINT_NEAR(buf[2], 0.0, -10.0, 0.0, 1e-9);  // half a turn
}

TEST(WidePolylineOfTheApp, PiecesGoToTheActiveChildDocument) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  EntityRecord record{};
  record.entityType = kEntVector;
  record.layer = 3;
  record.lineType = 1;
  const PlaneRotation identity{1.0, 0.0, 1.0, 0.0};
  PointRecord points[3] = {P(0, 0), P(10, 0), P(10, 10)};
  // A null document stands for the active child document; with none active the pieces are dropped
  // without a failure.
  BuildWidePolyline(nullptr, record, points, 3, 0, 0, 1.0, identity);
  EXPECT_EQ(doc.GetEntityCount(), 0) << "no active document";

  scoped.frame.SetActiveChildDocument(&doc);
  doc.m_n2DDrawing = 1;
  // Three different depths and non-zero flags, so that keeping the first depth, 4, and clearing
  // the flags both show in the stored points.
  PointRecord deep[3] = {P(0, 0, 4), P(10, 0, 5), P(10, 10, 6)};
  for (PointRecord& p : deep) p.flag = 3;
  BuildWidePolyline(nullptr, record, deep, 3, 0, 0, -1.0, identity);
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EntityRecord added;
  doc.GetEntityRecord(0, added);
  EXPECT_EQ(static_cast<int>(added.layer), 3);
  EXPECT_EQ(static_cast<int>(added.lineType), 2);
  ASSERT_EQ(static_cast<int>(added.pointCount), 3);
  EXPECT_EQ(doc.GetPointCount(), 5) << "the pieces' points and their two extents points";
  PointRecord stored[3];
  doc.GetPoints(stored, 3, 0);
  for (const PointRecord& p : stored) {
    EXPECT_EQ(p.z, 4.0) << "the 2-D switch keeps the first depth";
    EXPECT_EQ(p.flag, 0) << "point flags are cleared";
  }

  // With the table marked full the same call must leave the count at 1, although a document is
  // active again.
  doc.SetStoreStatusBits(kStoreTableFull);
  BuildWidePolyline(nullptr, record, points, 3, 0, 0, 1.0, identity);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  scoped.frame.SetActiveChildDocument(nullptr);
}

}  // namespace
