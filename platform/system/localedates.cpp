/*
 * Writes a date through Qt in the system locale's long form, or in its short and narrow forms.
 */
#include "platform/system/localedates.h"

#include <QDate>
#include <QLocale>

#include <algorithm>

namespace platform {

std::vector<std::string> LocaleDateTexts(const CalendarDate& date, bool longForm) {
  const QLocale locale = QLocale::system();
  const QDate day(date.year, date.month, date.day);
  std::vector<std::string> texts;
  const auto add = [&](QLocale::FormatType form) {
    const std::string text = locale.toString(day, form).toStdString();
    // The short and narrow forms may coincide; an invalid date gives empty text, so the list stays
    // empty.
    if (!text.empty() && std::find(texts.begin(), texts.end(), text) == texts.end()) texts.push_back(text);
  };
  if (longForm) {
    add(QLocale::LongFormat);
  } else {
    add(QLocale::ShortFormat);
    add(QLocale::NarrowFormat);
  }
  return texts;
}

}  // namespace platform
