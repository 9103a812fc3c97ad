// The SYS and SYS$ values on the application and a drawing: every settable
// row takes a value inside its range and reads it back (a length divided
// by the drawing unit), and refuses one outside; the rows with rules of
// their own, case by case.

#include <gtest/gtest.h>

#include <cmath>

#include "app/halvapp.h"
#include "document/docfixture.h"
#include "macro/host/macrocommands.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"

namespace {

class SystemValues : public ::testing::Test {
 protected:
  SystemValues() : drawing(scoped.frame), runner(macro::CreateMacroSession(scoped.app)) {
    drawing.doc.m_dDrawingUnit = 10.0;
  }
  ~SystemValues() override { macro::DestroyMacroSession(scoped.app); }
  double Get(int code) { return runner.GetSystemValue(code); }
  void Set(int code, double v) { runner.SetSystemValue(code, v); }
  std::string Text(int code) {
    macro::CountedString s;
    runner.GetSystemString(code, s);
    return s.str();
  }

  testsupport::ScopedApp scoped;
  testsupport::ActiveDrawingScope drawing;
  macro::CMacroRunner& runner;
};

TEST_F(SystemValues, EverySettableRowReadsBackInsideItsRangeAndRefusesOutside) {
  int checked = 0;
  for (const macro::SystemValueRange& row : macro::SystemValueRanges()) {
    if (!row.settable || row.anyValue) continue;
    SCOPED_TRACE(row.code);
    const double first = std::ceil(row.low);
    const double inside = first + 1.0 <= row.high ? first + 1.0 : (first <= row.high ? first : row.low);
    Set(row.code, inside);
    EXPECT_NEAR(Get(row.code), inside, 1e-6 * std::max(1.0, std::fabs(inside)));
    if (row.high < 1e300) {
      Set(row.code, row.high + 1.0);
      EXPECT_NEAR(Get(row.code), inside, 1e-6 * std::max(1.0, std::fabs(inside)));
    }
    if (row.low > -1e300) {
      Set(row.code, row.low - 1.0);
      EXPECT_NEAR(Get(row.code), inside, 1e-6 * std::max(1.0, std::fabs(inside)));
    }
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

TEST_F(SystemValues, LengthsAreStoredInWorldUnits) {
  Set(12, 2.0);
  EXPECT_DOUBLE_EQ(scoped.app.m_dDefTextSize, 20.0);
  EXPECT_DOUBLE_EQ(drawing.doc.m_dTextSize, 20.0);
  EXPECT_DOUBLE_EQ(Get(12), 2.0);
  Set(30, 1.5);
  EXPECT_DOUBLE_EQ(scoped.app.m_dCursorStepLarge, 15.0);
  Set(190, 3.0);
  EXPECT_DOUBLE_EQ(drawing.doc.m_dHandle[0], 30.0);
  EXPECT_DOUBLE_EQ(Get(190), 3.0);
  // The drawing unit itself is not divided.
  EXPECT_DOUBLE_EQ(Get(32), 10.0);
}

TEST_F(SystemValues, RowsWithRulesOfTheirOwn) {
  // Line type 14 is refused, 13 taken.
  Set(4, 14);
  EXPECT_NE(Get(4), 14.0);
  Set(4, 13);
  EXPECT_EQ(Get(4), 13.0);
  // The print unit takes four values only.
  Set(10, 2);
  EXPECT_EQ(Get(10), 1.0);
  Set(10, 25.4);
  EXPECT_EQ(Get(10), 25.4);
  // A colour component keeps the other two and the palette flag.
  scoped.app.m_crCurrentColor = 0x02000000 | 10 | (20 << 8) | (30 << 16);
  Set(300, 255);
  EXPECT_EQ(static_cast<std::uint32_t>(scoped.app.m_crCurrentColor), 0x02000000u | 255u | (20u << 8) | (30u << 16));
  // Multiple-layer editing: 0 turns it on, 2 changes nothing.
  Set(26, 0);
  EXPECT_EQ(Get(26), 0.0);
  Set(26, 2);
  EXPECT_EQ(Get(26), 0.0);
  // The pick filter holds each type once; a negative code removes it.
  Set(480, 0);
  Set(480, 5);
  Set(480, 5);
  EXPECT_EQ(Get(480), 1.0);
  Set(480, -5);
  EXPECT_EQ(Get(480), 0.0);
  // Codes that read only, and codes without a row.
  Set(9, 5);
  EXPECT_EQ(Get(9), 0.0);
  EXPECT_EQ(Get(1000), 0.0);
  EXPECT_EQ(Get(2), 0.0);
  // The coordinate system is -1 or 1.
  Set(110, 0);
  EXPECT_EQ(Get(110), -1.0);
  Set(110, 1);
  EXPECT_EQ(Get(110), 1.0);
  // The selection count: 0 clears the selection.
  doctest::AddLine(drawing.doc, 0, 0, 1, 1);
  drawing.doc.SetEntityFlags(0, 1);
  drawing.doc.RebuildSelectionList();
  EXPECT_EQ(Get(80), 1.0);
  EXPECT_EQ(Get(34), 1.0);
  Set(80, 0);
  EXPECT_EQ(Get(80), 0.0);
  EXPECT_EQ(Get(9), 1.0);
}

TEST_F(SystemValues, FolderSlotsTakeThePartBeforeTheLastSeparator) {
  runner.SetSystemString(27, "C:\\WORK\\");
  EXPECT_EQ(Text(27), "C:\\WORK");
  runner.SetSystemString(27, "");
  EXPECT_EQ(Text(27), "C:\\WORK");
  runner.SetSystemString(27, "NOTES");
  EXPECT_EQ(Text(27), "");
  runner.SetSystemString(24, "/home/user/programs/run.tqs");
  EXPECT_EQ(scoped.app.m_strPathDir[kTarquellDir], "/home/user/programs");
  EXPECT_EQ(Text(24), "/home/user/programs");
  for (int code : {5, 26, 31, 32}) EXPECT_EQ(Text(code), "") << code;
  EXPECT_EQ(Text(7).size(), 8u);
  EXPECT_EQ(Text(7)[2], ':');
  EXPECT_EQ(Text(8)[2], '/');
}

}  // namespace
