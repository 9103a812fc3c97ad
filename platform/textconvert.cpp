/*
 * Goes through QString's UTF-16 in both directions, to wide text or to single Latin-1 bytes.
 */
#include "platform/textconvert.h"

#include <QString>

namespace platform {

std::wstring Utf8ToWide(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

std::string Utf8ToLatin1(std::string_view text) {
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string out;
  // Enough for the whole result, since a UTF-16 unit gives at most one byte.
  out.reserve(static_cast<std::size_t>(wide.size()));
  for (qsizetype i = 0; i < wide.size(); ++i) {
    const QChar c = wide.at(i);
    if (c.isHighSurrogate() && i + 1 < wide.size() && wide.at(i + 1).isLowSurrogate()) {
      // One character outside the byte range, in two halves.
      out += '?';
      // Steps over the low half, so a pair gives one '?' and not two.
      ++i;
    } else if (c.unicode() <= 0xFF && c != QChar::ReplacementCharacter) {
      out += static_cast<char>(c.unicode());
    } else {
      out += '?';
    }
  }
  return out;
}

}  // namespace platform
