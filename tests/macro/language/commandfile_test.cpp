// Command files on the headless host: the block check while loading, what
// playing a block hands to the pending lists and posts, the values of
// parameter lines, and the faults that stop the program with error 100.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "macro/commandfile.h"
#include "programharness.h"

namespace {

using Trace = std::vector<std::string>;

class CommandFile : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& h = run.host();
    h.commandNames = {{"Line", 10025}, {"Circle", 10030}, {"SaveAs", 10020}};
    h.parameterNames = {{"Points", 41000}, {"Color", 41001}, {"FileName", 41037}, {"Text", 41018},
                        {"RelativePoint", 41046}};
  }
  Trace Run(const std::string& text) { return run.RunText(text, true); }
  bool Has(const Trace& t, const std::string& prefix) {
    return std::any_of(t.begin(), t.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }
  macrotest::ProgramRun run;
};

TEST_F(CommandFile, TheBlockCheckStopsTheLoadWithItsMessage) {
  struct Case {
    const char* text;
    unsigned message;
  } cases[] = {
      {">Line\n{\n  <Points 1,2,3\n  }\n", 0},
      {">Line\n{\n}\n>Circle\n{\n}\n", 0},
      {">Line\n>Line\n{\n}\n", macro::kMsgMissingSection},      // two command lines in a row
      {">Line\n", macro::kMsgMissingSection},                   // the file ends after the command
      {">Line\n{\n<Points 1,2\n", macro::kMsgMissingClose},     // ends inside the section
      {"}\n", macro::kMsgMissingOpen},
      {"<Points 1,2\n", macro::kMsgParameterOutside},
      {"{\n}\n", macro::kMsgStrayOpen},
      {">Line\n{\n{\n}\n}\n", macro::kMsgStrayOpen},            // nested
      {"  \t>Line\r\n  {\r\n  }\r\n", 0},                       // indented, CR LF
      {">Line\r{\r}\r", 0},                                     // CR alone
  };
  for (const Case& c : cases) {
    macrotest::ProgramRun r;
    const bool loaded = r.runner().LoadProgramText(c.text, ".");
    EXPECT_EQ(loaded, c.message == 0) << c.text;
    EXPECT_EQ(r.runner().LoadFailMessage(), c.message) << c.text;
  }
}

TEST_F(CommandFile, ABlockFillsThePendingListsThenPostsItsCommand) {
  const Trace t = Run(
      "X=1.5\n"
      ">Line\n"
      "{\n"
      "  <Color 255,0,0\n"
      "  Y=X*4\n"
      "  <Points [2*X],[Y]\n"
      "  <RelativePoint [2*X] 2 3\xFF\n"
      "  }\n"
      ">Circle\n"
      "{\n"
      "}\n");
  const Trace expected = {"free",
                          "param 41001 255,0,0",
                          "point 41000 3.000000e+00,6.000000e+00",
                          "point 41046 3.000 2 3",
                          "cmd 10025",
                          "free",
                          "cmd 10030",
                          "stop"};
  EXPECT_EQ(t, expected);
}

TEST_F(CommandFile, ParameterValuesLoseTheirQuotesAndKeepTheirBlanks) {
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"<FileName \"C:\\My Files\\a  b.hv\"", "C:\\My Files\\a  b.hv"},
      {"<Text \"say [CHR$(34)]hi[CHR$(34)] [CHR$(91)]1]\"", "say \"hi\" [1]"},
      {"<Text \"two[CHR$(13)][CHR$(10)]lines\"", "two\r\nlines"},
      {"<Text [\"ab\"+\"cd\"", "abcd"},  // an open bracket takes the rest
      {"<Text", ""},
  };
  for (const Case& c : cases) {
    macrotest::ProgramRun r;
    r.host().commandNames = run.host().commandNames;
    r.host().parameterNames = run.host().parameterNames;
    const Trace t = r.RunText(std::string(">Line\n{\n") + c.line + "\n}\n", true);
    ASSERT_GE(t.size(), 2u) << c.line;
    EXPECT_EQ(t[1], std::string(c.line).rfind("<Text", 0) == 0 ? "param 41018 " + std::string(c.value)
                                                               : "param 41037 " + std::string(c.value))
        << c.line;
  }
}

// A recorded file names the same parameters in the same order block after
// block; the runner learns the order, and a line must give the same as the
// first time whether or not it comes where it was expected.
TEST_F(CommandFile, ParametersRepeatedBlockAfterBlockGiveTheSameEachTime) {
  run.host().parameterNames.emplace("AParameterNameLongerThanTheRest", 41050);
  struct Case {
    const char* line;
    const char* traced;
  } cases[] = {
      {"<Color 1", "param 41001 1"},  // as long as one word
      {"<Points 1,2,3", "point 41000 1,2,3"},
      {"<Points 4,5,6", "point 41000 4,5,6"},  // the same name again
      {"<RelativePoint 7", "point 41046 7"},   // a name over one word
      {"<Text \"a\"", "param 41018 a"},
      {"<Text abcdefghi\"j\"", "param 41018 abcdefghij"},  // the quotes in the last word only
      {"<Text abcdefgh[CHR$(65)]", "param 41018 abcdefghA"},
      {"<Color", "param 41001 "},     // no value
      {"<color 2", "param 41001 2"},  // another spelling of a known name
      {"<AParameterNameLongerThanTheRest 9", "param 41050 9"},
      {"<Points  8", "point 41000  8"},  // the blanks of the value kept
  };
  std::string block = ">Line\n{\n";
  std::vector<std::string> once = {"free"};
  for (const Case& c : cases) {
    block += std::string(c.line) + "\n";
    once.emplace_back(c.traced);
  }
  block += "}\n";
  once.emplace_back("cmd 10025");
  constexpr int kBlocks = 3;
  std::string text;
  Trace expected;
  for (int i = 0; i < kBlocks; ++i) {
    text += block;
    expected.insert(expected.end(), once.begin(), once.end());
  }
  expected.emplace_back("stop");
  EXPECT_EQ(Run(text), expected);
}

// A line is looked at sixteen bytes at a time: a quote, a bracket or a
// closing 0xFF is found wherever it stands, before, on and after the
// edges of those stretches, in a block that comes where its name was
// expected and in one that comes first.
TEST_F(CommandFile, QuotesAndBracketsAreFoundWhereverTheyStandInTheLine) {
  constexpr std::size_t kHead = 6;      // "<Text "
  constexpr std::size_t kLongest = 50;  // past three stretches
  std::string text = ">Line\n{\n<Text first\n}\n";
  Trace expected = {"free", "param 41018 first", "cmd 10025"};
  for (std::size_t at = kHead; at <= kLongest; ++at) {
    const std::string before(at - kHead, 'x');
    const struct {
      std::string value;
      std::string handed;
    } values[] = {
        {before + "\"q\"", before + "q"},
        {before + "[CHR$(65)]", before + "A"},
        {before + "plain", before + "plain"},
        {before + "y\xFF", before + "y"},
        {before + "z\"", before + "z"},  // the only quote the line's last byte
    };
    for (const auto& v : values) {
      text += ">Line\n{\n<Text " + v.value + "\n}\n";
      expected.insert(expected.end(), {"free", "param 41018 " + v.handed, "cmd 10025"});
    }
  }
  expected.emplace_back("stop");
  EXPECT_EQ(Run(text), expected);
}

// A run of parameter lines stops where the statement limit falls, as any
// other run of lines does: the lines before it are handed over, the block's
// command is not posted.
TEST_F(CommandFile, TheStatementLimitStopsARunOfParameterLinesAtItsLine) {
  constexpr int kParameterLines = 200;
  std::string text = ">Line\n{\n";
  for (int i = 0; i < kParameterLines; ++i) text += "<Points " + std::to_string(i) + "\n";
  text += "}\n";
  // The command line counts as one; the limit falls inside, on the edges of
  // the clock's count of lines (64) and just before the section's end.
  for (const int limit : {2, 3, 63, 64, 65, 66, 127, 128, 129, kParameterLines}) {
    macrotest::ProgramRun r;
    r.host().commandNames = run.host().commandNames;
    r.host().parameterNames = run.host().parameterNames;
    r.runner().SetPreparedLines(true);
    ASSERT_TRUE(r.runner().LoadProgramText(text, "."));
    r.runner().SetStatementLimit(static_cast<std::uint64_t>(limit));
    r.runner().SetState(macro::CMacroRunner::State::kRunning);
    r.runner().Run();
    r.host().AnswerCommands(r.runner());
    Trace expected = {"free"};
    for (int i = 0; i + 1 < limit; ++i) expected.push_back("point 41000 " + std::to_string(i));
    expected.emplace_back("stop");
    EXPECT_EQ(r.host().trace, expected) << limit;
    EXPECT_EQ(r.runner().StatementsExecuted(), static_cast<std::uint64_t>(limit)) << limit;
  }
}

TEST_F(CommandFile, AValueIsCutTo200Characters) {
  const std::string name(240, 'N');
  const Trace t = Run(">Line\n{\n<FileName " + name + "\n}\n");
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[1], "param 41037 " + std::string(200, 'N'));
}

TEST_F(CommandFile, BrokenBlocksRaiseError100) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"unknown command", ">Lion\n{\n}\n"},
      {"unknown parameter", ">Line\n{\n<Pints 1,2\n}\n"},
      {"statement before the section", ">Line\nX=1\n{\n}\n"},
      // Outside a block (reached by a jump) an unknown name is an error
      // too, not a silent stop.
      {"unknown parameter outside", "GOTO SKIP\n>Line\nSKIP: X=1\n{\n<Nope 1\n}\n"},
      {"a name holding NUL", std::string(">Li\0ne\n{\n}\n", 11)},
  };
  for (const Case& c : cases) {
    macrotest::ProgramRun r;
    r.host().commandNames = run.host().commandNames;
    r.host().parameterNames = run.host().parameterNames;
    const Trace t = r.RunText(c.text, true);
    EXPECT_TRUE(Has(t, "box Halvorine|Error 100")) << c.name;
    EXPECT_FALSE(Has(t, "cmd ")) << c.name;
  }
}

TEST_F(CommandFile, ANameThatOnlyBeginsLikeTheExpectedOneIsUnknown) {
  for (const char* line : {"<ColorX 2", "<Colo 2"}) {
    macrotest::ProgramRun r;
    r.host().commandNames = run.host().commandNames;
    r.host().parameterNames = run.host().parameterNames;
    // The first block teaches the runner that Color comes first.
    const Trace t = r.RunText(">Line\n{\n<Color 1\n}\n>Line\n{\n" + std::string(line) + "\n}\n", true);
    EXPECT_TRUE(Has(t, "box Halvorine|Error 100")) << line;
    EXPECT_EQ(std::count(t.begin(), t.end(), "cmd 10025"), 1) << line;
  }
}

TEST_F(CommandFile, AnEndInsideASectionStopsWithoutPosting) {
  const Trace t = Run(">Line\n{\n<Points 1,2\nEND\n}\nPRINT \"after\"\n");
  EXPECT_FALSE(Has(t, "cmd "));
  EXPECT_FALSE(Has(t, "print after"));
}

TEST_F(CommandFile, DamagedFilesLoadOrFailWithoutHarm) {
  const std::string longLine(100000, 'A');
  const std::string inputs[] = {
      ">Line\n{\n<Points " + longLine + "\n}\n",
      ">" + longLine + "\n{\n}\n",
      std::string(">Line\n{\n<Points 1,\0,2\n}\n", 24),
      ">Line\n{\n<Points 1e999,2,3\n<Points nan,1,1\n}\n",
      ">Line\n{\n<Points [\n}\n",
      ">Line\n{\n<Points ]]]][[[[\n}\n",
      ">\n{\n}\n",
      "<\n",
  };
  for (const std::string& text : inputs) {
    macrotest::ProgramRun r;
    r.host().commandNames = run.host().commandNames;
    r.host().parameterNames = run.host().parameterNames;
    (void)r.RunText(text, true);
    EXPECT_TRUE(r.runner().IsStopped() || r.runner().LoadFailMessage() != 0);
  }
}

}  // namespace
