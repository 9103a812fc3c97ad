/*
 * Supplies the texts of a dimension's accuracy and number format lists and converts between list
 * rows and stored codes. The tables are constant and no state is kept, so the functions may be
 * called in any order. Texts come from the string table by id, each with a built-in fallback, and
 * their order in the tables is the row order that the conversions rely on. Accuracy is converted
 * by an offset, arrowheads by a permutation table, and format codes equal their rows.
 */
#include "ui/infobox/dimensionlists.h"

#include <array>

#include "platform/system/stringtable.h"

namespace {

struct Text {
  unsigned id;
  const char* fallback;
};

// The length accuracies before "1", then the ones every kind has.
constexpr std::array<Text, 7> kLengthOnlyAccuracies{{
    {64278, "-7"}, {64279, "-6"}, {64280, "-5"}, {64281, "10000"}, {64282, "1000"}, {64283, "100"}, {64284, "10"}}};
constexpr std::array<Text, 16> kAccuracies{{{64285, "1"},
                                            {64286, ".1"},
                                            {64287, ".01"},
                                            {64288, ".001"},
                                            {64289, ".0001"},
                                            {64290, "+5"},
                                            {64291, "+6"},
                                            {64292, "+7"},
                                            {64293, "+8"},
                                            {64294, "+9"},
                                            {64295, "+10"},
                                            {64296, "+11"},
                                            {64297, "+12"},
                                            {64298, "+13"},
                                            {64299, "+14"},
                                            {64300, "+15"}}};
// Must equal the size of kLengthOnlyAccuracies, since it shifts length codes past those rows: code
// 0, shown as "1", is row 0 for angles and row 7 for lengths.
constexpr int kLengthAccuracyBase = 7;

// The picture of each entry, by the arrowhead code folded (6 as 0, codes
// above 6 one lower): entry of folded value f.
constexpr std::array<int, kArrowheadEntries> kEntryOfFolded{11, 0, 10, 8, 2, 4, 9, 3, 5, 1, 6, 7};
constexpr int kArrowheadDefault = 6;
constexpr int kArrowheadLast = 12;

// The last literal is split because a hex escape takes in every hex digit that follows it, so
// "\xB0" would otherwise swallow the 0 of the minutes.
constexpr std::array<Text, 4> kAngleFormats{
    {{64193, "45.0\xC2\xB0"}, {64194, "50.0g"}, {64195, "0.393rad"}, {64196, "45\xC2\xB0" "0'0\""}}};
constexpr int kFormats = 4;

std::string TextOf(const Text& t) { return platform::ResString(t.id, t.fallback); }

}  // namespace

std::vector<std::string> DimensionAccuracyTexts(bool angular) {
  std::vector<std::string> texts;
  if (!angular)
    for (const Text& t : kLengthOnlyAccuracies) texts.push_back(TextOf(t));
  for (const Text& t : kAccuracies) texts.push_back(TextOf(t));
  return texts;
}

// A length has 16 + 7 = 23 rows, so code -7 gives row 0 and code 15 gives row 22; code 16 gives 23
// and is refused with -1.
int AccuracyEntryOfCode(int code, bool angular) {
  const int entry = angular ? code : code + kLengthAccuracyBase;
  const int count = static_cast<int>(kAccuracies.size()) + (angular ? 0 : kLengthAccuracyBase);
  return entry >= 0 && entry < count ? entry : -1;
}

// Validates by converting the candidate code forward again. The 0 returned for a bad row is also
// the valid code of "1", so callers can't tell the two apart.
int AccuracyCodeOfEntry(int entry, bool angular) {
  if (AccuracyEntryOfCode(entry - (angular ? 0 : kLengthAccuracyBase), angular) < 0) return 0;
  return angular ? entry : entry - kLengthAccuracyBase;
}

int ArrowheadEntryOfCode(int code) {
  if (code < 0 || code > kArrowheadLast) return -1;
  // Codes 0 and 6 share folded value 0, which closes the gap at 6: code 7 folds to 6 and shows as
  // row 9, code 12 folds to 11 and shows as row 7.
  const int folded = code == kArrowheadDefault ? 0 : code > kArrowheadDefault ? code - 1 : code;
  return kEntryOfFolded[static_cast<std::size_t>(folded)];
}

// Searches the permutation backwards and undoes the folding: row 9 is found at folded 6 and gives
// code 7, row 11 at folded 0 gives 6. Code 0 is thus never returned.
int ArrowheadCodeOfEntry(int entry) {
  for (int folded = 0; folded < kArrowheadEntries; ++folded) {
    if (kEntryOfFolded[static_cast<std::size_t>(folded)] != entry) continue;
    return folded == 0 ? kArrowheadDefault : folded >= kArrowheadDefault ? folded + 1 : folded;
  }
  return kArrowheadDefault;
}

std::vector<std::string> DimensionFormatTexts(bool angular, bool dashBeforeFraction, bool dashAfterFeet) {
  std::vector<std::string> texts;
  if (angular) {
    for (const Text& t : kAngleFormats) texts.push_back(TextOf(t));
    return texts;
  }
  texts.push_back(platform::ResString(64189, "1.500"));
  texts.push_back(dashBeforeFraction ? platform::ResString(64321, "1-1/2") : platform::ResString(64190, "1 1/2"));
  texts.push_back(dashAfterFeet ? platform::ResString(64322, "1'-6.75\"") : platform::ResString(64191, "1' 6.75\""));
  // The feet, inches and fraction row depends on both settings, so it needs four variants; exactly
  // one is added, which keeps the list at four rows.
  if (dashBeforeFraction && dashAfterFeet) texts.push_back(platform::ResString(64323, "1'-6-3/4\""));
  else if (dashBeforeFraction) texts.push_back(platform::ResString(64192, "1' 6-3/4\""));
  else if (dashAfterFeet) texts.push_back(platform::ResString(64324, "1'-6 3/4\""));
  else texts.push_back(platform::ResString(64325, "1' 6 3/4\""));
  return texts;
}

int FormatEntryOfCode(int code) { return code >= 0 && code < kFormats ? code : -1; }
