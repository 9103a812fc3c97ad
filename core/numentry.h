#pragma once
// Reading the numbers users type into edit fields: lengths (decimal,
// fractions, feet and inches), angles (degrees, degrees-minutes-seconds,
// grads, radians, compass directions, surveyor's bearings), plain numbers and
// bracketed expressions. The same entry point writes a value into a field,
// checks and wraps the range and reports a bad entry.

#include <string>
#include <string_view>

#include "core/format.h"

class CHALVDoc;
namespace platform {
class MessageBoxPresenter;
class TextWindow;
}

// What reading an entry needs from the program, filled once above core
// (app/coresettings.h): the number settings, the drawing the expression
// evaluator works for, and where a rejected entry's range is shown.
struct NumericEntryContext {
  NumberSettings settings;
  CHALVDoc* document = nullptr;                        // may be null
  platform::MessageBoxPresenter* messages = nullptr;   // null: nothing is shown
};

// Flag bits of ParseNumericEntry.
enum NumericEntryFlags : unsigned {
  kEntryPlainNumber = 0x01,  // read the evaluated text as a plain number
  kEntryFeetInches = 0x02,   // feet and inch forms are allowed
  kEntryAngle = 0x04,        // angle forms (compass letters, bearings, G, R)
  kEntryAngleAlt = 0x08,     // the same as kEntryAngle
  kEntryWriteWindow = 0x10,  // write the value back into the edit window
  kEntryWriteText = 0x20,    // without a window, write it into the text buffer
  kEntryShowRange = 0x40,    // on a rejected entry show the range message
};

// Precisions that stand for the CoordPrec and AnglePrec settings.
inline constexpr int kEntryCoordPrecision = 256;
inline constexpr int kEntryAnglePrecision = 512;

// Characters of a field (or text buffer) that are read.
inline constexpr std::size_t kEntryMaxChars = 79;

// Reads (value non-null) or shows (value null) a number of an edit field.
// Read mode: 1 and *value set for an accepted entry; 0 for a rejected one,
// which stores the default (limited to [minimum, maximum]) and, with
// kEntryShowRange, shows the range. The typed value is checked against the
// range in the typed unit (wrapped into it when `wrap` is set) and stored
// multiplied by `scale`; a shown value is divided by it. A text of just "."
// answers 1 and changes nothing. Without a window the entry is read from
// `text` (its first 79 characters), which kEntryWriteText rewrites.
int ParseNumericEntry(const NumericEntryContext& context, platform::TextWindow* window, double minimum,
                      double maximum, double* value, double defaultValue, int wrap, double scale, int precision,
                      unsigned flags, std::string* text = nullptr);

// A number, optionally followed by "/" and a non-zero divisor (the value is
// then the quotient). 1 on success, else 0.
int ParsePlainNumber(std::string_view text, double* value);

// Units, angles and bearings (see NumericEntryFlags for `flags`). *value is 0
// first; 1 and the value (degrees or feet) on success, else 0. The
// geographic angle switch turns bearings.
int ParseAngleOrLength(std::string_view text, double* value, unsigned flags, const NumberSettings& settings);

// Replaces every feet or inch term of an expression by its value in feet
// ("%e"), so 5'6 reads 5.000000e+00+5.000000e-01.
void ExpandFeetInchTerms(std::string& text);
