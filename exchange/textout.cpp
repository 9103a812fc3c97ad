/*
 * Turns numbers into text with std::to_chars and gathers it in one large buffer before it goes to
 * the output file. The Format functions write at a pointer, add no terminating zero and return the
 * count of characters, which the Append functions and TextOut use to advance. TextOut formats
 * straight into its own buffer, where m_used marks the end of what waits. Its destructor flushes,
 * so the output file must outlive it.
 */
#include "exchange/textout.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/storage/outputfile.h"

std::size_t FormatFixed(char* at, double value, int precision) {
  if (!std::isfinite(value)) {
    // As the C formats spell them.
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
    const std::size_t n = std::strlen(text);
    std::memcpy(at, text, n);
    return n;
  }
  // The largest double has 309 digits before the point, so with a sign and the point kFixedRoom
  // leaves space for 89 decimals.
  const auto result = std::to_chars(at, at + kFixedRoom, value, std::chars_format::fixed, precision);
  return static_cast<std::size_t>(result.ptr - at);
}

std::size_t FormatInt(char* at, long long value) {
  const auto result = std::to_chars(at, at + 24, value);
  return static_cast<std::size_t>(result.ptr - at);
}

void AppendFixed(std::string& out, double value, int precision) {
  char text[kFixedRoom];
  out.append(text, FormatFixed(text, value, precision));
}

void AppendInt(std::string& out, long long value) {
  char text[24];
  out.append(text, FormatInt(text, value));
}

std::size_t FormatIntRight(char* at, long long value, int width) {
  // The usual case, a count or pointer that fits its field: its digits
  // straight into the field from its right end.
  if (value >= 0 && width > 0 && width <= 20) {
    auto rest = static_cast<unsigned long long>(value);
    char* digit = at + width;
    // Digits come out last first: 42 in width 5 fills columns 4 and 3, and the memset blanks 0 to
    // 2. The body runs once even for 0. With 123456, rest is still 1 when the field is full, and
    // the general path writes it anew.
    do {
      *--digit = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0 && digit > at);
    if (rest == 0) {
      std::memset(at, ' ', static_cast<std::size_t>(digit - at));
      return static_cast<std::size_t>(width);
    }
  }
  char digits[24];
  const std::size_t n = FormatInt(digits, value);
  const std::size_t pad = static_cast<int>(n) < width ? static_cast<std::size_t>(width) - n : 0;
  std::memset(at, ' ', pad);
  std::memcpy(at + pad, digits, n);
  return pad + n;
}

void AppendIntRight(std::string& out, long long value, int width) {
  char text[64];
  out.append(text, FormatIntRight(text, value, width));
}

void TextOut::Put(std::string_view text) {
  if (text.size() > kBytes - m_used) {
    Flush();
    // The flush comes first, so a text longer than the whole buffer still lands after what was
    // waiting.
    if (text.size() > kBytes) {
      m_file.Write(text.data(), text.size());
      return;
    }
  }
  std::memcpy(m_buffer.get() + m_used, text.data(), text.size());
  m_used += text.size();
}

void TextOut::Triple(double x, double y, double z, int precision, char between, std::string_view after) {
  if (kBytes - m_used < 3 * kFixedRoom + after.size() + 2) Flush();
  m_used += FormatFixed(m_buffer.get() + m_used, x, precision);
  m_buffer[m_used++] = between;
  m_used += FormatFixed(m_buffer.get() + m_used, y, precision);
  m_buffer[m_used++] = between;
  m_used += FormatFixed(m_buffer.get() + m_used, z, precision);
  Put(after);
}

void TextOut::Flush() {
  if (m_used == 0) return;
  m_file.Write(m_buffer.get(), m_used);
  m_used = 0;
}
