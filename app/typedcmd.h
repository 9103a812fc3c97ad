#pragma once
// The typed command line: a command name followed by its values, as typed
// into the command-entry strip or stored in a digitizer menu cell. CHVCmd
// finds the command's id by name, checks each value against what that
// command accepts, files the accepted values as pending parameters (or, for
// the Point commands, into the application's typed point records) and posts
// the command to the main frame with the typed-line origin. The command's
// start then takes the values, so it asks only for what was not typed.
//
// Every value is split into a string of its own, so a check that rewrites
// a value ("%e" can make it longer) never writes into the next one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CHALVApp;
class CHALVDoc;

class CHVCmd {
 public:
  // Longest line taken (a longer one is refused, nothing is posted).
  static constexpr std::size_t kMaxLineChars = 259;
  // Most values one line may hold; a line with more is refused whole.
  static constexpr std::size_t kMaxValues = 100;
  // Extrude's varying scales: one value for its mode, then one per entry
  // of the frame's table of 200 scale factors (k from 0 to 199).
  static constexpr std::size_t kExtrudeMaxValues = 201;

  // Parse kinds of CheckReal.
  static constexpr int kParseLength = 2;  // feet and inches allowed
  static constexpr int kParseAngle = 4;   // compass letters, bearings, grads, radians, d-m-s allowed

  // The runtime class, so that the parser can be made by name.
  struct RuntimeClass {
    const char* className;
    std::unique_ptr<CHVCmd> (*createObject)();
  };
  static std::unique_ptr<CHVCmd> CreateObject();
  static const RuntimeClass& GetRuntimeClass();

  CHVCmd() = default;
  // Works for `document`; the application is the program's (HalvApp()) unless
  // one is given.
  explicit CHVCmd(CHALVDoc* document, CHALVApp* app = nullptr);
  virtual ~CHVCmd() = default;
  CHVCmd(const CHVCmd&) = delete;
  CHVCmd& operator=(const CHVCmd&) = delete;

  // Runs one line: trims it in place, looks the name (up to the first blank)
  // up, checks and files the values that follow, then posts the command to
  // the main frame with the typed-line origin. 1 when a command was posted;
  // 0 for an empty or too long line, an unknown name or no main frame. A
  // rejected value does not stop the post: the values before it are filed.
  int ExecuteLine(std::string& line);

  // Splits the parameter text at commas (a value that begins with a double
  // quote runs to a comma just after a double quote, or to the end of the
  // line) and checks and files each value by the command's row of the
  // table. 1 when every value was accepted (a command without a row takes
  // none); 0 at the first rejected value, the values before it staying
  // filed; 0 with nothing filed for a line with more values than allowed or
  // a quoted value that holds a comma and never closes.
  int CheckParameters(std::uint16_t commandId, std::string& text);

  // An integer in [lowest, highest]: bracketed expressions are evaluated,
  // the text read as a real and truncated toward zero, and rewritten as the
  // integer. 1 when accepted (an empty value too).
  int CheckInteger(std::string& value, int lowest, int highest);
  // A length (kParseLength) or an angle (kParseAngle) in [lowest, highest],
  // rewritten "%e". 1 when accepted (an empty value too).
  int CheckReal(std::string& value, double lowest, double highest, int parseKind);
  // Deletes each double quote, the scan going on after it (of two adjacent
  // quotes the second stays); the new length.
  static std::size_t StripQuotes(std::string& value);

  // Splits a parameter text into its values (see CheckParameters); false,
  // with `values` empty, for a quoted value that holds a comma and never
  // closes.
  static bool SplitValues(const std::string& text, std::vector<std::string>& values);

  CHALVDoc* Document() const { return m_pDocument; }

 private:
  CHALVApp* App() const;
  int CheckPointValues(std::uint16_t commandId, std::vector<std::string>& values);

  CHALVDoc* m_pDocument = nullptr;
  CHALVApp* m_pApp = nullptr;
};
