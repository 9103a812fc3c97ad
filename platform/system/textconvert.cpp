/*
 * Converts texts between UTF-8, wide strings, Latin-1 bytes and the character sets of fonts. The
 * UTF-8 side uses QString or plain bit work. A font character set is first mapped to a code page;
 * 1252 is handled byte by byte, the others pass through iconv with UTF-32 in the middle.
 * Characters the target cannot hold become '?', so a text converted there and back may differ.
 */
#include "platform/system/textconvert.h"

#include <QString>

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

std::wstring Utf8ToWide(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

// Works on UTF-16 units, in which fromUtf8 has put U+FFFD for invalid input; being above 0xFF,
// that ends as '?' like other characters out of range.
std::string Utf8ToLatin1(std::string_view text) {
  const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  std::string out;
  out.reserve(static_cast<std::size_t>(wide.size()));
  for (qsizetype i = 0; i < wide.size(); ++i) {
    const QChar c = wide.at(i);
    if (c.isHighSurrogate() && i + 1 < wide.size() && wide.at(i + 1).isLowSurrogate()) {
      // One character outside the byte range, in two halves.
      out += '?';
      // Skips the low half, so the pair yields one '?' and not two.
      ++i;
    } else if (c.unicode() <= 0xFF && c != QChar::ReplacementCharacter) {
      out += static_cast<char>(c.unicode());
    } else {
      out += '?';
    }
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      // The top two bits go into the lead byte and the low six into the next: 0xE9 becomes 0xC3
      // 0xA9.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Steps over whole characters until the next would pass maxBytes. For "aé", three bytes, and a
// limit of 2, the a takes 1, the é would reach 3, and the result is 1.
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

namespace {

// The iconv name of a code page.
std::string IconvName(int codePage) {
  switch (codePage) {
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 874: return "CP874";
    default: return "CP" + std::to_string(codePage);
  }
}

// Converts with iconv into UTF-32 (little-endian); false when the
// conversion is not known here.
bool ToUtf32(std::string_view bytes, int codePage, std::u32string& out) {
  iconv_t cd = ::iconv_open("UTF-32LE", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  // Room for one 4-byte unit per input byte, and one to spare.
  std::string buffer(4 * (in.size() + 1), '\0');
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  while (inLeft > 0) {
    if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1)) break;
    // EILSEQ means an invalid sequence, EINVAL one cut off by the end of the input. Both leave
    // inPtr at the start of that sequence, so one '?' is written, one byte skipped and the
    // conversion resumed. Other errors end it with what has been produced so far.
    if (errno != EILSEQ && errno != EINVAL) break;
    // A byte the set does not define stands for itself as '?'.
    if (outLeft < 4) break;
    const char32_t unknown = U'?';
    std::memcpy(outPtr, &unknown, 4);
    outPtr += 4;
    outLeft -= 4;
    ++inPtr;
    --inLeft;
  }
  ::iconv_close(cd);
  const std::size_t produced = (buffer.size() - outLeft) / 4;
  out.resize(produced);
  std::memcpy(out.data(), buffer.data(), produced * 4);
  return true;
}

bool FromUtf32(const std::u32string& text, int codePage, std::string& out) {
  iconv_t cd = ::iconv_open(IconvName(codePage).c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  // One character per call, so a character the set lacks costs a single '?' and the rest still
  // converts.
  for (const char32_t c : text) {
    char32_t one = c;
    char* inPtr = reinterpret_cast<char*>(&one);
    std::size_t inLeft = 4;
    char piece[8];
    char* outPtr = piece;
    std::size_t outLeft = sizeof piece;
    if (::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
      out += '?';
    } else {
      out.append(piece, sizeof piece - outLeft);
    }
  }
  ::iconv_close(cd);
  return true;
}

}  // namespace

int CodePageOfCharSet(int charSet) {
  switch (charSet) {
    case 0:
    case 1: return 1252;
    case 238: return 1250;
    case 204: return 1251;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 163: return 1258;
    case 222: return 874;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    default: return 0;
  }
}

std::string CharSetToLatin1(std::string_view bytes, int charSet) {
  const int codePage = CodePageOfCharSet(charSet);
  std::string out;
  out.reserve(bytes.size());
  // Must come before the iconv path, which would otherwise ask for a set named CP0.
  if (codePage == 0) return std::string(bytes);
  if (codePage == 1252) {
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      // The set's own characters in 0x80..0x9F are none of Latin-1's.
      out += b >= 0x80 && b < 0xA0 ? '?' : c;
    }
    return out;
  }
  std::u32string wide;
  // Without a converter the length is kept, with one '?' per byte.
  if (!ToUtf32(bytes, codePage, wide)) return std::string(bytes.size(), '?');
  // Each character gives one byte, so a two-byte kanji of code page 932 shrinks to a single '?'
  // and the result can be shorter than the input.
  for (const char32_t c : wide) out += c <= 0xFF ? static_cast<char>(c) : '?';
  return out;
}

std::string Latin1ToCharSet(std::string_view text, int charSet) {
  const int codePage = CodePageOfCharSet(charSet);
  if (codePage == 0) return std::string(text);
  std::string out;
  out.reserve(text.size());
  if (codePage == 1252) {
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      // Latin-1's control characters 0x80..0x9F are none of the set's.
      out += b >= 0x80 && b < 0xA0 ? '?' : c;
    }
    return out;
  }
  std::u32string wide;
  // Latin-1 byte values equal the Unicode numbers, so widening is the whole conversion.
  for (const char c : text) wide += static_cast<char32_t>(static_cast<unsigned char>(c));
  if (!FromUtf32(wide, codePage, out)) return std::string(text.size(), '?');
  return out;
}

}  // namespace platform
