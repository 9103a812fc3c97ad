/*
 * Refusals gather as a count plus the number and type of the first, and text is built only when
 * Message is called. Each sentence is requested by its string id together with an English wording,
 * then its % marks are filled in.
 */
#include "files/coordrefusal.h"

#include <string_view>

#include "core/coordrange.h"
#include "platform/system/stringtable.h"
#include "ui/infobox/infopanel.h"

namespace {

constexpr unsigned kMsgEntityOutOfRange = 64950;
constexpr char kEntityOutOfRangeText[] =
    "Entity %1 (%2) has a point beyond %3, the largest coordinate Halvorine holds.";
constexpr unsigned kMsgLeftOut = 64951;
constexpr char kLeftOutText[] = "It was left out.";
constexpr unsigned kMsgMoreOutOfRange = 64952;
constexpr char kMoreOutOfRangeText[] = "%1 more entities with points beyond that range were left out as well.";

// Replaces the first occurrence only; a text without the mark comes back unchanged.
std::string Replace(std::string text, std::string_view what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

void OutOfRangeEntities::Refuse(std::int64_t number, unsigned type) {
  // Tests the count before the increment, so later refusals leave the first entity's number and
  // type alone.
  if (m_count++ == 0) {
    m_firstNumber = number;
    m_firstType = type;
  }
}

std::string OutOfRangeEntityText(std::int64_t number, unsigned type) {
  std::string name = EntityTypeCaptionName(type);
  // A type 77 without a caption name reads "type 77".
  if (name.empty()) name = "type " + std::to_string(type);
  std::string text = platform::ResString(kMsgEntityOutOfRange, kEntityOutOfRangeText);
  text = Replace(text, "%1", std::to_string(number));
  text = Replace(text, "%2", name);
  // The limit is spelled by hand below, so changing kCoordinateLimit stops the build here.
  static_assert(kCoordinateLimit == 1e15, "the message names the limit");
  return Replace(text, "%3", "±1e15");
}

std::string OutOfRangeEntities::Message() const {
  if (m_count == 0) return {};
  std::string text = OutOfRangeEntityText(m_firstNumber, m_firstType) + " " +
                     platform::ResString(kMsgLeftOut, kLeftOutText);
  // With 5 refusals this line says 4, the first being named above.
  if (m_count > 1) {
    text += "\n";
    text += Replace(platform::ResString(kMsgMoreOutOfRange, kMoreOutOfRangeText), "%1", std::to_string(m_count - 1));
  }
  return text;
}
