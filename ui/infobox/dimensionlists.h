#pragma once
// The lists a dimension's settings are chosen from, as the Info box's
// Dimension panel and the dimension attribute dialogs show them: accuracy,
// arrowhead and number format, each with the map between a list entry and
// the code the dimension's settings string stores (the code plus 40 in
// its first, second and third character).

#include <string>
#include <vector>

// The accuracy entries: "-7" ... "10" (lengths only), then "1", ".1" ...
// ".0001", "+5" ... "+15".
std::vector<std::string> DimensionAccuracyTexts(bool angular);
// The entry of a stored accuracy code (-7 to 15 for lengths, 0 to 15 for
// angles), -1 for a code outside the list; and back (0 for no entry).
int AccuracyEntryOfCode(int code, bool angular);
int AccuracyCodeOfEntry(int entry, bool angular);

// Twelve arrowhead entries, each drawn by its picture: the entry of a
// stored arrowhead code (0 shows as 6; -1 outside 0 to 12), and the code
// an entry stores (1 to 12; 6 for no entry in the list).
inline constexpr int kArrowheadEntries = 12;
int ArrowheadEntryOfCode(int code);
int ArrowheadCodeOfEntry(int entry);

// The four number format entries: angle formats, or lengths as the
// "DashBeforeFraction" and "DashAfterFeet" settings write them.
std::vector<std::string> DimensionFormatTexts(bool angular, bool dashBeforeFraction, bool dashAfterFeet);
// The entry of a stored format code (-1 outside 0 to 3).
int FormatEntryOfCode(int code);
