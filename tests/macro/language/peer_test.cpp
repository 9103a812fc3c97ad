// The language against python3 (data/peer/macropeer.py): seeded random
// arithmetic with the built-in functions agrees within 1e-12 (relative),
// errors where Python raises; the files PRINT # and PUT write read back
// there, and MKS$ gives struct.pack("<d")'s bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "macro/evaluator.h"
#include "programharness.h"
#include "support/tempdir.h"

namespace {

const std::string kPeer = std::string(HALV_TEST_DATA_DIR) + "/peer/macropeer.py";

// The script's report and exit status; status -1 when python3 is missing.
int RunPeer(const std::string& arguments, std::string& report) {
  // Probed separately, so that a missing interpreter gives -1 and a skipped test, while a script
  // that fails gives its own status and a failed one.
  if (std::system("python3 -c '' >/dev/null 2>&1") != 0) return -1;
  // Standard error is joined to the output, so a Python traceback ends up in the report that the
  // assertions print.
  std::FILE* pipe = ::popen(("python3 '" + kPeer + "' " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), pipe)) report += buffer;
  const int status = ::pclose(pipe);
  // A script ended by a signal has no exit status; it counts as 1, a failure, and not as -1, which
  // would skip the test.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

// Numbers and functions only: no variables, files or drawing.
class ArithmeticContext : public macro::EvaluatorContext {
 public:
  ArithmeticContext() : symbols_(texts_) {}
  macro::ProgramSymbolTable& Symbols() override { return symbols_; }
  bool Running() const override { return false; }
  int Precision() const override { return 3; }
  // Errors are only collected. The test empties the list before each evaluation and takes a list
  // that is still empty afterwards as success.
  void RaiseError(int code) override { errors.push_back(code); }
  int ErrorValue() const override { return 0; }
  int EndOfFile(int) const override { return -1; }
  bool FileExists(std::string_view) override { return false; }
  double Val(std::string_view) override { return 0.0; }
  double SystemValue(int) override { return 0.0; }
  void SystemString(int, macro::CountedString& out) override { out.clear(); }
  bool LayerState(int, double&) override { return false; }
  double EntityArea(int) override { return 0.0; }
  double EntityLength(int) override { return 0.0; }
  bool SolidVolume(int, double&) override { return false; }
  bool ScreenPoint(double, double, double, double&, double&) override { return false; }
  std::vector<int> errors;

 private:
  // Must stay declared before symbols_, which is constructed from it: members are initialised in
  // the order of their declaration.
  macro::ProgramTextPool texts_;
  macro::ProgramSymbolTable symbols_;
};

class Arithmetic {
 public:
  explicit Arithmetic(unsigned seed) : random_(seed) {}
  // Each level of nesting uses up one of depth, and at 0 only a number can follow, so the
  // recursion ends. Above 0 a quarter of the calls stop early. Of the rest, one in six gives
  // parentheses, one in six a function and four in six an operator. Depth 4 therefore yields at
  // most 16 numbers.
  std::string Expression(int depth) {
    if (depth == 0 || Below(4) == 0) return Leaf();
    switch (Below(6)) {
      case 0: return "(" + Expression(depth - 1) + ")";
      case 1: {
        static const char* const kFunctions[] = {"ABS(", "INT(", "SQR(", "SQRT(", "SIN(", "COS(", "TAN("};
        return kFunctions[Below(7)] + Expression(depth - 1) + ")";
      }
      default: {
        // The operands are joined without parentheses, so precedence is tested too: "1 - 2" and
        // "3" joined by " * " read as 1 - 2 * 3. Operators come with and without blanks, and
        // before a negative number they can give "5--7".
        static const char* const kOps[] = {" + ", " - ", " * ", " / ", "+", "-", "*", "/"};
        return Expression(depth - 1) + kOps[Below(8)] + Expression(depth - 1);
      }
    }
  }

 private:
  // Mixes unusual spellings, such as a bare leading or trailing point and D exponents, with plain
  // integers and decimals. The fraction is not padded with zeros: draws of 12 and 5 give "12.5",
  // not "12.005". One number in five gets a minus sign.
  std::string Leaf() {
    static const char* const kWritten[] = {"1.5", ".5", "5.", "1e3", "1D3", "2.5E-2", "0", "7", "1d-2", "360"};
    std::string leaf;
    switch (Below(3)) {
      case 0: leaf = kWritten[Below(10)]; break;
      case 1: leaf = std::to_string(Below(200)); break;
      default: leaf = std::to_string(Below(100)) + "." + std::to_string(Below(1000)); break;
    }
    return Below(5) == 0 ? "-" + leaf : leaf;
  }
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  std::mt19937 random_;
};

TEST(MacroPeer, RandomArithmeticAgreesWithPython) {
  testsupport::TempDir dir;
  ArithmeticContext context;
  macro::MacroEvaluator evaluator(context);
  Arithmetic maker(1066u);
  std::ofstream out(dir.File("expressions.txt"), std::ios::binary);
  int written = 0;
  int failed = 0;
  // Only expressions that reach the file count, so skipped ones are replaced by further draws and
  // 600 are always compared.
  while (written < 600) {
    const std::string text = maker.Expression(4);
    macro::TokenList tokens;
    macro::TokenizeExpression(text, false, tokens);
    if (tokens.status != 0) continue;  // past 40 tokens: not the question here
    context.errors.clear();
    const macro::EvalResult r = evaluator.Evaluate(text, macro::EvalMode::kValue);
    // An evaluation must end in a number or in a raised error; one that gives neither fails here,
    // before Python is asked.
    ASSERT_TRUE(r.status == macro::kStatusNumber || !context.errors.empty()) << text;
    char result[64];
    // Seventeen significant digits carry a double through text unchanged, so the printing adds
    // nothing to the difference the script measures.
    std::snprintf(result, sizeof(result), "%.17g", r.number);
    out << text << '\t' << (context.errors.empty() ? std::string(result) : std::string("ERROR")) << '\n';
    if (!context.errors.empty()) ++failed;
    ++written;
  }
  // Closed before the script starts, as lines still in the stream's buffer would be missing from
  // the file it reads.
  out.close();
  // Division by zero and square roots of negatives come up, but rarely.
  EXPECT_GT(failed, 0);
  // Fewer than 150 of the 600 may be errors, so that most lines still compare actual numbers.
  EXPECT_LT(failed, written / 4);
  std::string report;
  const int status = RunPeer("expressions '" + dir.File("expressions.txt") + "'", report);
  if (status == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 0) << report;
}

TEST(MacroPeer, FilesWrittenByAProgramReadBackInPython) {
  testsupport::TempDir dir;
  macrotest::ProgramRun run;
  run.host().programFolder = dir.path();
  // Three kinds of output: lines of a number and a text, where I = 1 gives "TA" and I = 20 gives
  // "TT"; records of 16 bytes, each holding two MKS$ values of 8; and one value per record of 8,
  // with a negative, zero and very large and small magnitudes among them.
  const std::vector<std::string> trace = run.RunText(
      "PRECISION 6\n"
      "OPEN \"O\", 1, \"SEQ.TXT\"\n"
      "FOR I = 1 TO 20\n PRINT #1, I * 1.25, \"T\" + CHR$(64 + I)\nNEXT I\n"
      "CLOSE 1\n"
      "OPEN \"R\", 2, \"REC.DAT\", 16\n"
      "FOR I = 1 TO 10\n R$ = MKS$(I / 3) + MKS$(-I * 1E10)\n PUT 2, I, R$\nNEXT I\n"
      "CLOSE 2\n"
      "OPEN \"R\", 3, \"MKS.DAT\", 8\n"
      "M$ = MKS$(0.1)\nPUT 3, 1, M$\n"
      "M$ = MKS$(-2.5)\nPUT 3, 2, M$\n"
      "M$ = MKS$(1D300)\nPUT 3, 3, M$\n"
      "M$ = MKS$(1E-300)\nPUT 3, 4, M$\n"
      "M$ = MKS$(123456789.125)\nPUT 3, 5, M$\n"
      "M$ = MKS$(0)\nPUT 3, 6, M$\n"
      "M$ = MKS$(1 / 3)\nPUT 3, 7, M$\n"
      "CLOSE 3\n",
      true, dir.path());
  // A lone "stop" shows that no error box came up on the way, so the files are complete before
  // Python judges them.
  EXPECT_EQ(trace, std::vector<std::string>{"stop"});
  std::string report;
  const int status = RunPeer("files '" + dir.path() + "'", report);
  if (status == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
