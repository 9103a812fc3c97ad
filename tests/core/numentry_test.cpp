/*
 * Checks how typed text becomes a number: plain numbers and fractions, feet and inches, angles
 * with units, bearings and arithmetic. The small readers are tested first on their own, then
 * ParseNumericEntry, which combines them with a range, wrapping, a scale, a default and writing
 * the result back. A fixture supplies an edit field in memory and a recorder for message boxes, so
 * tests can check the return value, the stored value, the field and the complaint together. Random
 * texts at the end look for crashes, hangs and values that are not finite.
 */
#include "core/numentry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs/messagebox.h"
#include "platform/dialogs/textwindow.h"

namespace {

// Records the boxes the entry reading shows (the application's message
// boxes stand here).
class BoxRecorder : public platform::MessageBoxPresenter {
 public:
  struct Box {
    std::string text;
    unsigned style = 0;
  };
  // Keeps the style with the text, so that tests can check the kind of box, and returns the
  // default answer instead of waiting.
  int Show(std::string_view text, std::string_view, unsigned style) override {
    boxes.push_back({std::string(text), style});
    return platform::DefaultAnswer(style);
  }
  std::vector<Box> boxes;
};

// Radians in one degree. Passed as the scale, it lets a field show degrees while the stored value
// is in radians.
constexpr double kRadian = 0.017453292519943334;

// ---------------------------------------------------------------------------
// The small readers.

TEST(NumEntryPlainNumber, NumbersAndFractions) {
  struct Case {
    const char* text;
    int ok;
    double value;
  };
  // A space may stand before the slash but not after it, because the denominator must follow in
  // the same word. A zero denominator fails, and so does other text after the number.
  const Case cases[] = {
      {"3/4", 1, 0.75}, {"3 /4", 1, 0.75}, {"12", 1, 12},  {"  -2.5  ", 1, -2.5}, {"1e3", 1, 1000},
      {"3/4 5", 1, 0.75},  // only the word after the number is looked at
      {"3 / 4", 0, 0},  {"3/0", 0, 0},    {"3/4x", 0, 0}, {"", 0, 0},   {"abc", 0, 0},
      {"12 abc", 0, 0}, {"/4", 0, 0},     {"3//4", 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value that no accepted row expects, so a success that stores nothing is noticed.
    double v = -1;
    EXPECT_EQ(ParsePlainNumber(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumEntryFeetInchTerms, ExpandsTerms) {
  struct Case {
    const char* before;
    const char* after;
  };
  // Terms are rewritten in feet for the evaluator, with inches divided by 12: 5'6 becomes 5 + 0.5.
  // A leading minus needs the brackets, since -5+0.5 would give -4.5 instead of -5.5. Six decimals
  // are kept, so 2 inches become 0.1666667 and later comparisons need a tolerance.
  const Case cases[] = {
      {"5'6", "5.000000e+00+5.000000e-01"},
      {"5'6\"", "5.000000e+00+5.000000e-01"},
      {"-5'6\"", "-(5.000000e+00+5.000000e-01)"},
      {"2*3'", "2*3.000000e+00"},
      {"6\"", "5.000000e-01"},
      {"1'2\"+3'", "1.000000e+00+1.666667e-01+3.000000e+00"},
      // The inches after a feet mark are its own, also with more after them.
      {"1'6+1", "1.000000e+00+5.000000e-01+1"},
      {"1'6+2'3\"", "1.000000e+00+5.000000e-01+2.000000e+00+2.500000e-01"},
      {"12", "12"},
      {"(5)'", "(5)'"},  // no number before the mark: left alone
      {"'", "'"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.before;
    ExpandFeetInchTerms(text);
    EXPECT_EQ(text, c.after) << c.before;
  }
}

TEST(NumEntryAngleOrLength, UnitsAnglesAndBearings) {
  NumberSettings settings;
  constexpr unsigned kAngles = kEntryAngle;
  constexpr unsigned kFeet = kEntryFeetInches;
  struct Case {
    const char* text;
    unsigned flags;
    int ok;
    double value;
  };
  // Angles run counter-clockwise from east, so N is 90 and S is 270. A bearing turns from its
  // first letter towards the second: N45E is 90 - 45 = 45, S45E is 270 + 45 = 315. Opposite or
  // equal letters give no direction and fail. Units must appear in the order D, M, S, and 100G is
  // 100 * 0.9 = 90. Which forms are read depends on the flags.
  const Case cases[] = {
      {"E", kAngles, 1, 0},          {"n", kAngles, 1, 90},          {"W", kEntryAngleAlt, 1, 180},
      {"S", kAngles, 1, 270},        {"N", kFeet, 0, 0},             {"N45E", kAngles, 1, 45},
      {"N45W", kAngles, 1, 135},     {"S45E", kAngles, 1, 315},      {"S45W", kAngles, 1, 225},
      {"E10N", kAngles, 1, 10},      {"W10S", kAngles, 1, 190},      {" n 45 e ", kAngles, 1, 45},
      {"N45D30ME", kAngles, 1, 44.5}, {"NS", kAngles, 0, 0},         {"NN", kAngles, 0, 0},
      {"EW", kAngles, 0, 0},         {"N45E", kFeet, 0, 0},          {"NE", kAngles, 0, 0},
      {"100G", kAngles, 1, 90},      {"3.1415926535898R", kAngles, 1, 180}, {"45G", kFeet, 0, 0},
      {"45D30M", kAngles, 1, 45.5},  {"12D30S", kAngles, 1, 12 + 30.0 / 3600},
      {"30M", kAngles, 1, 0.5},      {"-45D30M", kAngles, 1, -45.5}, {"45D", kAngles, 1, 45},
      {"D45", kAngles, 0, 0},        {"30M45D", kAngles, 0, 0},      {"1S2M", kAngles, 0, 0},
      {"XD", kAngles, 0, 0},
      {"5'6\"", kFeet, 1, 5.5},      {"5'", kFeet, 1, 5},            {"6\"", kFeet, 1, 0.5},
      {"-5'6\"", kFeet, 1, -5.5},    {"5'", kAngles, 0, 0},          {"'5", kFeet, 0, 0},
      {"12", 0, 1, 12},              {"3/4", 0, 1, 0.75},            {"", kAngles, 0, 0},
      {"   ", kAngles, 0, 0},        {"X", kAngles, 0, 0},
  };
  for (const Case& c : cases) {
    double v = -1;
    EXPECT_EQ(ParseAngleOrLength(c.text, &v, c.flags, settings), c.ok) << c.text;
    // A refused text must also reset the value to 0, not leave the -1 set above.
    EXPECT_NEAR(v, c.ok ? c.value : 0.0, 1e-9) << c.text;
  }
  // Bearings follow the geographic switch; other forms do not.
  settings.geographicAngle = 1;
  double v = 0;
  ASSERT_EQ(ParseAngleOrLength("N45E", &v, kAngles, settings), 1);
  EXPECT_NEAR(v, 45, 1e-9);
  // With the switch on, S45E becomes 90 - 315 = -225, which is 135 after adding a full turn.
  ASSERT_EQ(ParseAngleOrLength("S45E", &v, kAngles, settings), 1);
  EXPECT_NEAR(v, 135, 1e-9);
  ASSERT_EQ(ParseAngleOrLength("30", &v, kAngles, settings), 1);
  EXPECT_NEAR(v, 30, 1e-9);
}

// ---------------------------------------------------------------------------
// ParseNumericEntry.

// The flag sets the tests read with.
constexpr unsigned kLength = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;
// Lacks the feet and inches flag, so 5' is refused here just as N is refused with kLength.
constexpr unsigned kAngle = kEntryShowRange | kEntryWriteWindow | kEntryAngle;
constexpr unsigned kPlainNumber = kEntryShowRange | kEntryWriteWindow | kEntryPlainNumber;

class NumericEntryTest : public ::testing::Test {
 protected:
  // Reads `typed` from an edit field.
  int Read(const std::string& typed, double lo, double hi, unsigned flags, int wrap = 0,
           double scale = 1.0, int precision = kEntryCoordPrecision, double def = 7.0) {
    // The value is preset to -999, outside the ranges used here, so a reader that forgets to store
    // shows up. Unless a test gives its own default, a rejected entry yields 7.
    field.SetText(typed);
    value = -999.0;
    return ParseNumericEntry(context, &field, lo, hi, &value, def, wrap, scale, precision, flags);
  }
  // Takes its decimals from coordPrec through the default precision argument; negative lengths are
  // out of range.
  int ReadLength(const std::string& typed) { return Read(typed, 0, 1e10, kLength); }
  // Wrapping is on, and the decimals come from anglePrec.
  int ReadAngle(const std::string& typed) { return Read(typed, 0, 360, kAngle, 1, 1.0, kEntryAnglePrecision); }

  BoxRecorder boxes;
  // Tests may change these settings freely, as GoogleTest builds a new fixture for each test.
  NumericEntryContext context{NumberSettings{}, nullptr, &boxes};
  platform::MemoryTextWindow field;
  double value = 0;
};

struct EntryCase {
  const char* typed;
  double expected;
};

TEST_F(NumericEntryTest, LengthsAreAccepted) {
  // A label up to a colon is skipped, square brackets group like round ones, and d works as an
  // exponent mark, so 1.5d1 is 15.
  const EntryCase cases[] = {
      {"12.5", 12.5}, {"3/4", 0.75},   {"2*(3+4)", 14}, {"5'6", 5.5},     {"5'6\"", 5.5},
      {"6\"", 0.5},   {"X: 12", 12},   {"  12 ", 12},   {"[2]*[3]", 6},
      {"1'2\"+3'", 4 + 1.0 / 6},       {"sqrt(16)", 4}, {"1.5d1", 15},
  };
  for (const EntryCase& c : cases) {
    EXPECT_EQ(ReadLength(c.typed), 1) << c.typed;
    EXPECT_NEAR(value, c.expected, 1e-6) << c.typed;
  }
  EXPECT_TRUE(boxes.boxes.empty());
  // A negative length where the range allows it.
  EXPECT_EQ(Read("-5'6\"", -1e10, 1e10, kLength), 1);
  EXPECT_NEAR(value, -5.5, 1e-9);
}

TEST_F(NumericEntryTest, AnglesAreAcceptedAndWrapped) {
  // 725 wraps to 5 after two turns, and 360 stays because the upper end belongs to the range. With
  // a lower end of 0, -90 comes out as 0, not as 270.
  const EntryCase cases[] = {
      {"N", 90},          {"N45E", 45},   {"N45W", 135},          {"S45E", 315},
      {"45D30M", 45.5},   {"12D30S", 12 + 30.0 / 3600},           {"100G", 90},
      {"1.5707963267949R", 90}, {"725", 5}, {"-90", 0},           {"45°", 45},
      {"2*45", 90},       {"360", 360},   {"[90]+[45]", 135},
  };
  for (const EntryCase& c : cases) {
    EXPECT_EQ(ReadAngle(c.typed), 1) << c.typed;
    EXPECT_NEAR(value, c.expected, 1e-6) << c.typed;
  }
  context.settings.geographicAngle = 1;
  EXPECT_EQ(ReadAngle("N45E"), 1);
  EXPECT_NEAR(value, 45, 1e-9);
  EXPECT_EQ(ReadAngle("S45E"), 1);
  EXPECT_NEAR(value, 135, 1e-9);
}

TEST_F(NumericEntryTest, WrapIntoSymmetricRange) {
  // Angle fields that store radians: typed in degrees, -360..360.
  const EntryCase cases[] = {{"90", 90}, {"725", 5}, {"-725", -5}, {"-360", -360}};
  // The typed number is wrapped in degrees and only then scaled: -725 becomes -5, stored as -5 *
  // kRadian. The field is written back in degrees.
  for (const EntryCase& c : cases) {
    EXPECT_EQ(Read(c.typed, -360, 360, kEntryWriteWindow | kEntryAngle, 1, kRadian, 0), 1) << c.typed;
    EXPECT_NEAR(value, c.expected * kRadian, 1e-9) << c.typed;
    EXPECT_EQ(field.GetText(), std::to_string(static_cast<int>(c.expected))) << c.typed;
  }
}

TEST_F(NumericEntryTest, RejectedEntryStoresDefaultAndShowsRange) {
  context.settings.coordPrec = 2;
  EXPECT_EQ(ReadLength("abc"), 0);
  EXPECT_EQ(value, 7.0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  // The range is shown with three decimals even though coordPrec is 2, while the field below gets
  // two.
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
  EXPECT_EQ(boxes.boxes[0].style, platform::kMbOk);
  EXPECT_EQ(field.GetText(), "7.00");  // the default is written back
  EXPECT_EQ(field.focusCount(), 1);    // the field gets the focus back

  // Precision 0 uses the whole-number message.
  EXPECT_EQ(Read("500", 0, 360, kAngle, 0, 1.0, 0), 0);
  ASSERT_EQ(boxes.boxes.size(), 2u);
  EXPECT_EQ(boxes.boxes[1].text, "Please enter a number between 0 and 360");
}

TEST_F(NumericEntryTest, RejectedForms) {
  struct Case {
    const char* typed;
    unsigned flags;
  };
  // The rows cover units the flags do not allow, unbalanced brackets, unfinished sums, overflow
  // both in a number and in a product, and a plain value outside the range.
  const Case cases[] = {
      {"N", kLength},      {"45G", kLength},     {"5'", kAngle},  {"FOO(2)", kLength}, {"2+", kLength},
      {"[[[", kLength},    {"((((", kLength},    {"]", kLength},   {"1E400", kLength},  {"1E308*10", kLength},
      {"12abc", kPlainNumber},  {"NAN", kPlainNumber},     {"INF", kLength}, {"-1", kLength},     {"2 3", kLength},
      {"\"5\"", kLength},  {"#5", kLength},      {"\xFF\xFE", kLength},
      // Arithmetic without an answer is no number (not the left operand).
      {"1/0", kLength},    {"[4]/0", kLength},
  };
  for (const Case& c : cases) {
    // Cleared for each row, because the check below expects exactly one box per rejected text.
    boxes.boxes.clear();
    EXPECT_EQ(Read(c.typed, 0, 1e10, c.flags), 0) << c.typed;
    EXPECT_EQ(value, 7.0) << c.typed;
    EXPECT_EQ(boxes.boxes.size(), 1u) << c.typed;
  }
}

TEST_F(NumericEntryTest, EmptyTextIsRejectedSilently) {
  // Blank text still returns 0 and stores the default; only the message is left out.
  EXPECT_EQ(ReadLength("   "), 0);
  EXPECT_EQ(value, 7.0);
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NumericEntryTest, DotKeepsValueAndField) {
  field.SetText(".");
  // 42 differs from the default of 5, so the check tells a kept value from a replaced one. A lone
  // dot is accepted, also behind a label.
  value = 42;
  EXPECT_EQ(ParseNumericEntry(context, &field, 0, 10, &value, 5, 0, 1, 2, kLength), 1);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(field.GetText(), ".");
  field.SetText("X:.");
  EXPECT_EQ(ParseNumericEntry(context, &field, 0, 10, &value, 5, 0, 1, 2, kLength), 1);
  EXPECT_EQ(value, 42);
}

TEST_F(NumericEntryTest, DisplayModeShowsLimitedDefault) {
  // Without a place to store a value, nothing is read and the default is shown, limited to the
  // range: 20 becomes 10.
  EXPECT_EQ(ParseNumericEntry(context, &field, 1, 10, nullptr, 20, 0, 1, 2, kLength), 1);
  EXPECT_EQ(field.GetText(), "10.00");
  // The default is given in stored units and divided by the scale for display, so 90 * kRadian
  // reads 90.
  EXPECT_EQ(
      ParseNumericEntry(context, &field, -360, 360, nullptr, 90 * kRadian, 0, kRadian, 0, kEntryWriteWindow | kEntryAngle),
      1);
  EXPECT_EQ(field.GetText(), "90");
  EXPECT_EQ(ParseNumericEntry(context, nullptr, 1, 10, nullptr, 20, 0, 1, 2, kEntryShowRange | kEntryFeetInches), 1);
}

TEST_F(NumericEntryTest, WriteBackUsesPrecisionSettings) {
  context.settings.coordPrec = 3;
  context.settings.anglePrec = 1;
  // The sum gives 2.5, written with the three decimals of coordPrec; the angle below uses the
  // single decimal of anglePrec.
  EXPECT_EQ(ReadLength("2*[1.25]"), 1);
  EXPECT_EQ(field.GetText(), "2.500");
  EXPECT_EQ(ReadAngle("N45W"), 1);
  EXPECT_EQ(field.GetText(), "135.0");
  // Without kEntryWriteWindow the field keeps what was typed.
  EXPECT_EQ(Read("3+4", 0, 100, kEntryShowRange | kEntryFeetInches), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(field.GetText(), "3+4");
}

TEST_F(NumericEntryTest, WithoutWindow) {
  double v = -1;
  // kEntryWriteWindow and no window: the default, at once.
  EXPECT_EQ(ParseNumericEntry(context, nullptr, 0, 10, &v, 20, 0, 1, 2, kLength), 1);
  EXPECT_EQ(v, 10);
  // Neither window nor text: the default and a rejection.
  v = -1;
  EXPECT_EQ(ParseNumericEntry(context, nullptr, 0, 10, &v, 3, 0, 1, 2, kEntryShowRange | kEntryFeetInches), 0);
  EXPECT_EQ(v, 3);
  // From a text buffer, written back (not divided by the scale).
  std::string text = "45";
  // The text gets the stored value, 45 * kRadian = 0.785, whereas a window would show 45 again.
  EXPECT_EQ(ParseNumericEntry(context, nullptr, -360, 360, &v, 0, 1, kRadian, 3,
                              kEntryShowRange | kEntryWriteText | kEntryAngle, &text),
            1);
  EXPECT_NEAR(v, 45 * kRadian, 1e-12);
  EXPECT_EQ(text, "0.785");
  // Without kEntryWriteText the buffer stays as typed.
  text = "2*3";
  EXPECT_EQ(ParseNumericEntry(context, nullptr, 0, 100, &v, 0, 0, 1, 3, kEntryShowRange | kEntryFeetInches, &text), 1);
  EXPECT_EQ(v, 6);
  EXPECT_EQ(text, "2*3");
  // This includes the rejection above: with neither window nor text, no box appears although
  // kEntryShowRange is set.
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(NumericEntryTest, LongTextsKeepTheirLimits) {
  // 78 characters still fit in brackets within the evaluator's 80.
  std::string fits = std::string(76, '0') + "12";
  // 76 zeros and "12" make 78 characters, and the two brackets bring them to 80.
  EXPECT_EQ(ReadLength(fits), 1);
  EXPECT_EQ(value, 12);
  // 79 characters do not: refused, not overrun.
  EXPECT_EQ(ReadLength(std::string(77, '0') + "12"), 0);
  EXPECT_EQ(value, 7.0);
  // Only the first 79 characters of a field are read.
  EXPECT_EQ(Read(std::string(79, '1') + "+", 0, 1e100, kEntryWriteWindow | kEntryFeetInches), 0);
  // Very long and deeply nested texts fail cleanly.
  EXPECT_EQ(ReadLength(std::string(5000, '(') + "1" + std::string(5000, ')')), 0);
  EXPECT_EQ(ReadLength(std::string(3000, '[')), 0);
  EXPECT_EQ(ReadLength(std::string(200, '\'')), 0);
  // Feet and inch terms that expand past the limit are refused.
  EXPECT_EQ(ReadLength("1'2\"+3'4\"+5'6\"+7'8\""), 0);
  // An expanded feet and inches term takes 12 + 1 + 12 = 25 characters. Three terms with two plus
  // signs make 77 and fit in 78; the four terms above need 103.
  EXPECT_EQ(ReadLength("1'2\"+3'4\"+5'6\""), 1);
  EXPECT_NEAR(value, 1 + 2.0 / 12 + 3 + 4.0 / 12 + 5.5, 1e-6);
}

TEST_F(NumericEntryTest, WrappedEntriesStayInTheirRange) {
  // Steps of the range's ends carry a value over a range narrower than them.
  struct WrapCase {
    const char* typed;
    double lo, hi;
  };
  const WrapCase cases[] = {{"0.5", 1, 1}, {"3", 5, 8}, {"9", 5, 8}, {"0.5", 1, 1.2}, {"-3", -8, -5}, {"2.5", 1, 1}};
  // Either outcome is allowed, but an accepted value must lie in the range. A range of zero width,
  // 1 to 1, leaves just one possible result.
  for (const WrapCase& c : cases) {
    if (Read(c.typed, c.lo, c.hi, kLength, 1) == 1) {
      EXPECT_GE(value, c.lo) << c.typed << " in " << c.lo << ".." << c.hi;
      EXPECT_LE(value, c.hi) << c.typed << " in " << c.lo << ".." << c.hi;
    } else {
      // The default of 7 is limited as well: for 1 to 1.2 it becomes 1.2, for -8 to -5 it becomes
      // -5.
      EXPECT_EQ(value, std::clamp(7.0, c.lo, c.hi)) << c.typed;
    }
  }
}

TEST_F(NumericEntryTest, HugeValuesWrapWithoutHanging) {
  const char* typed[] = {"1E300", "-1E300", "1E15", "1.7E308"};
  for (const char* t : typed) {
    // Subtracting 360 from 1E300 changes nothing in a double, so wrapping by repeated steps would
    // never end. The test accepts a wrapped value or a rejection, as long as the call returns.
    int ok = ReadAngle(t);
    if (ok) {
      EXPECT_GE(value, 0.0) << t;
      EXPECT_LE(value, 360.0) << t;
    } else {
      EXPECT_EQ(value, 7.0) << t;
    }
  }
  // A range that does not hold zero and a negative maximum.
  EXPECT_EQ(Read("1E300", -20, -10, kLength, 1), 0);
  EXPECT_EQ(Read("-1000", -20, -10, kLength, 1), 1);
  EXPECT_GE(value, -20);
  EXPECT_LE(value, -10);
  // A zero scale is treated as 1 instead of dividing by zero.
  EXPECT_EQ(Read("5", 0, 10, kLength, 0, 0.0), 1);
  EXPECT_EQ(value, 5);
  EXPECT_EQ(field.GetText(), "5.00");
}

}  // namespace

namespace {

// Random texts built from the characters the readers care about: nothing may
// crash, hang or leave a value that is not a finite number.
TEST(NumericEntryRandomInput, AnyTextGivesAnAnswer) {
  BoxRecorder boxes;
  const NumericEntryContext context{NumberSettings{}, nullptr, &boxes};
  // Holds digits, operators, brackets, unit and direction letters, and the two bytes of a UTF-8
  // degree sign, which may also turn up alone or in the wrong order.
  const std::string alphabet = "0123456789.+-*/\\^()[],'\"#$<=>:; DEMSNWGRXabc_\xB0\xC2";
  const unsigned flagSets[] = {kLength,
                               kAngle,
                               kEntryShowRange | kEntryWriteWindow | kEntryAngleAlt,
                               kPlainNumber,
                               kEntryWriteWindow | kEntryAngle,
                               kEntryWriteWindow | kEntryFeetInches,
                               kLength | kEntryAngle | kEntryAngleAlt};
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
    seed = seed * 1664525u + 1013904223u;
    // Drops the lowest bits, which repeat after short cycles in a generator of this kind.
    return seed >> 8;
  };
  platform::MemoryTextWindow field;
  for (int i = 0; i < 4000; ++i) {
    // Lengths from 0 to 99 fall on both sides of the 79 characters read from a field.
    std::string text(next() % 100, ' ');
    for (char& c : text) c = alphabet[next() % alphabet.size()];
    field.SetText(text);
    double value = -1;
    const unsigned flags = flagSets[next() % std::size(flagSets)];
    // Wrapping is used only with the angle flags, so other texts meet the plain range check.
    const int wrap = (flags & (kEntryAngle | kEntryAngleAlt)) ? 1 : 0;
    const int ok = ParseNumericEntry(context, &field, -360, 360, &value, 1, wrap, 1.0, 2, flags);
    ASSERT_TRUE(ok == 0 || ok == 1) << text;
    ASSERT_TRUE(std::isfinite(value)) << text;
    // Blank text and a lone dot are left out, since a dot is accepted without storing a value that
    // was read.
    if (ok && text.find_first_not_of(' ') != std::string::npos && text != ".") {
      ASSERT_GE(value, -360) << text;
      ASSERT_LE(value, 360) << text;
    }
  }
}

}  // namespace
