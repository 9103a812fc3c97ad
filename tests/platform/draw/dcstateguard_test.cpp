// The device-context state guard: what it changed is put back when it ends,
// last change first; what it never touched is left alone.

#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/draw/recordingdc.h"

namespace {

using platform::DCStateGuard;

constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kBlue = 0xFF0000;
constexpr platform::ColorRef kGreen = 0x00FF00;

TEST(DCStateGuard, PutsBackEverySettingItChanged) {
  platform::RecordingDC dc(16, 16);
  // Each setting first gets a known value different from the one the guard will set, so a restore
  // that is left out cannot pass unnoticed.
  dc.SelectPen(platform::SolidPen(kGreen, 1));
  dc.SelectBrush(platform::SolidBrush(kGreen));
  dc.SetTextColor(kGreen);
  dc.SetBkColor(kGreen);
  dc.SetBkMode(platform::kOpaque);
  dc.SetROP2(platform::kR2CopyPen);
  dc.SetPolyFillMode(platform::kAlternate);
  const platform::Pen pen = dc.GetPen();
  const platform::Brush brush = dc.GetBrush();
  {
    // The guard lives in an inner block, so its destructor has run before the checks that follow
    // the block.
    DCStateGuard guard(&dc);
    guard.SelectPen(platform::SolidPen(kRed, 1));
    guard.SelectBrush(platform::SolidBrush(kRed));
    guard.SetTextColor(kRed);
    guard.SetBkColor(kRed);
    guard.SetBkMode(platform::kTransparent);
    guard.SetROP2(platform::kR2NotXorPen);
    guard.SetPolyFillMode(platform::kWinding);
    // A second change of one setting still ends at the first saved value.
    guard.SelectPen(platform::SolidPen(kBlue, 1));
    guard.SetROP2(platform::kR2XorPen);
    // Changes made through the guard take effect on the context at once.
    EXPECT_EQ(dc.GetPen().color, kBlue);
    EXPECT_EQ(dc.GetROP2(), platform::kR2XorPen);
  }
  EXPECT_EQ(dc.GetPen(), pen);
  EXPECT_EQ(dc.GetBrush().color, brush.color);
  EXPECT_EQ(dc.GetTextColor(), kGreen);
  EXPECT_EQ(dc.GetBkColor(), kGreen);
  EXPECT_EQ(dc.GetBkMode(), platform::kOpaque);
  EXPECT_EQ(dc.GetROP2(), platform::kR2CopyPen);
  EXPECT_EQ(dc.GetPolyFillMode(), platform::kAlternate);
}

TEST(DCStateGuard, RestoresInReverseOrderAndLeavesUntouchedSettingsAlone) {
  platform::RecordingDC dc(16, 16);
  {
    DCStateGuard guard(&dc);
    guard.SelectPen(platform::SolidPen(kRed, 1));
    guard.SetROP2(platform::kR2NotXorPen);
    // Drops the calls recorded so far, the guard's own changes among them, so that only what its
    // destructor does is left in the list.
    dc.Clear();
  }
  const auto& calls = dc.Calls();
  // An assertion that stops the test, since the next lines index both entries.
  ASSERT_EQ(calls.size(), 2u) << "only the pen and the raster mode are put back";
  // The raster mode was changed last and so comes back first.
  EXPECT_EQ(calls[0].name, "SetROP2");
  EXPECT_EQ(calls[1].name, "SelectPen");
}

// The guard's destructor also runs on the null context, after the last line of the test.
TEST(DCStateGuard, NullContextIsANoOp) {
  DCStateGuard guard(nullptr);
  guard.SelectPen(platform::SolidPen(kRed, 1));
  guard.SetBkMode(platform::kTransparent);
  SUCCEED();
}

}  // namespace
