#pragma once
// The exchange of an option box's controls with its value members, shared
// by every box: numeric fields read through the number reader with their
// range (a rejected entry shows the range and puts the previous value back),
// check boxes, radio groups and list indices. Each takes the box's window,
// which may be null (then the members stay as they are).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/numentry.h"

class CCommandOptionDialog;
namespace platform {
class Dialog;
}

// Flags of the option fields' numbers: a plain number, a length that may
// hold feet and inches, an angle that also takes compass bearings; each
// shows the range of a rejected entry and writes the value back.
inline constexpr unsigned kFieldNumber = kEntryShowRange | kEntryWriteWindow | kEntryPlainNumber;
inline constexpr unsigned kFieldLength = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;
inline constexpr unsigned kFieldBearing = kEntryShowRange | kEntryWriteWindow | kEntryAngleAlt;

struct NumericField {
  int controlId;
  double minimum;
  double maximum;
  int precision;  // decimals, or kEntryCoordPrecision / kEntryAnglePrecision
  unsigned flags;
};

// Saving: the field is read when it has no modified flag or the flag is
// set, and the flag is cleared once it was read; otherwise (and when
// showing) the member is printed into the field and the flag cleared. False when the field held
// a refused entry (its range was shown and the member kept); a control the
// template lacks is left out. wrapIntoRange: an entry outside the range is
// wrapped into it instead of being refused.
bool ExchangeNumber(platform::Dialog* window, bool save, const NumericField& field, double& value,
                    bool* modified = nullptr, bool wrapIntoRange = false);
// A count: the number rounded to the nearest integer.
bool ExchangeCount(platform::Dialog* window, bool save, const NumericField& field, std::int32_t& value,
                   bool* modified = nullptr);
// Controls that the template in use lacks are left out.
void ExchangeCheck(platform::Dialog* window, bool save, int controlId, bool& value);
// The index of the checked button among count buttons from firstId (-1 none).
void ExchangeRadio(platform::Dialog* window, bool save, int firstId, int count, std::int32_t& index);
void ExchangeListIndex(platform::Dialog* window, bool save, int controlId, std::int32_t& index);
// A text of at most maxBytes bytes of UTF-8 (0: any length): showing limits
// the control to that and puts the member in; saving takes the control's
// text, cut before the first character that does not fit whole.
void ExchangeText(platform::Dialog* window, bool save, int controlId, std::string& value, std::size_t maxBytes = 0);

// The read-back of a field that lost the focus or a list that changed:
// while the drawing's rubber band shows, the active view redraws it at its
// cursor (which reads the box back); otherwise the running command's
// options are read back at once.
void ReadBackRunningCommand();

// A numeric field and its modified flag (null: the field has none).
struct FieldFlag {
  int controlId;
  bool* modified;
};

// The events every numeric field shares: the focus selects its text, a
// change sets its modified flag, leaving it (lists: a new choice) reads the
// box back when the control is one of readBackControls. True when the
// notification was one of these.
bool HandleFieldEvent(CCommandOptionDialog& box, int controlId, std::uint16_t code,
                      std::initializer_list<FieldFlag> fields, std::initializer_list<int> readBackControls);

// Shows or hides a control and enables it alike.
void Reveal(platform::Dialog& window, int controlId, bool shown);

// Moves a box that opens over the drawing to the pointer (`below` pixels
// lower), stepped back onto the screen by whole box sizes.
void PlaceAtPointer(platform::Dialog& window, int below = 0);
