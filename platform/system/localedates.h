#pragma once
// Dates written in the forms of the user's locale.

#include <string>
#include <vector>

namespace platform {

struct CalendarDate {
  int year = 1970;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
};

// The date in each short (longForm false) or long form of the user's
// default locale, in the locale's order; a text already given is left out.
std::vector<std::string> LocaleDateTexts(const CalendarDate& date, bool longForm);

}  // namespace platform
