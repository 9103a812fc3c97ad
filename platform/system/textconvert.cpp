#include "platform/system/textconvert.h"

#include <QString>

namespace platform {

std::wstring Utf8ToWide(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

std::string Utf8ToLatin1(std::string_view text) {
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string out;
  out.reserve(static_cast<std::size_t>(wide.size()));
  for (qsizetype i = 0; i < wide.size(); ++i) {
    const QChar c = wide.at(i);
    if (c.isHighSurrogate() && i + 1 < wide.size() && wide.at(i + 1).isLowSurrogate()) {
      // One character outside the byte range, in two halves.
      out += '?';
      ++i;
    } else if (c.unicode() <= 0xFF && c != QChar::ReplacementCharacter) {
      out += static_cast<char>(c.unicode());
    } else {
      out += '?';
    }
  }
  return out;
}

std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence broken off or interrupted counts byte by byte.
    for (std::size_t k = 1; k < length; ++k)
      if (at + k >= text.size() || (static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) length = 1;
    if (at + length > maxBytes) break;
    at += length;
  }
  return at;
}

}  // namespace platform
