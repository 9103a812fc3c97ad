#pragma once
// The texts of a macro program: a length byte and at most 255 characters of
// the drawings' single-byte character set (Latin-1), with no terminator
// inside the count. Every text handed between the program's stores, its
// evaluator and its statements has this form; whatever would grow past 255
// characters is cut there.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace macro {

inline constexpr std::size_t kMaxTextLength = 255;

class CountedString {
 public:
  CountedString() = default;
  explicit CountedString(std::string_view text) { Assign(text); }
  // Copies move the counted characters only.
  CountedString(const CountedString& other) : length_(other.length_) {
    if (length_) std::memcpy(text_, other.text_, length_);
  }
  CountedString& operator=(const CountedString& other) {
    if (this != &other) {
      length_ = other.length_;
      if (length_) std::memcpy(text_, other.text_, length_);
    }
    return *this;
  }

  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  const char* data() const { return text_; }
  char* data() { return text_; }
  std::string_view view() const { return {text_, length_}; }
  std::string str() const { return std::string(text_, length_); }
  unsigned char at(std::size_t i) const { return static_cast<unsigned char>(text_[i]); }

  void clear() { length_ = 0; }
  // Takes the text, cut to 255 characters.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() < kMaxTextLength ? text.size() : kMaxTextLength;
    if (n) std::memmove(text_, text.data(), n);
    length_ = static_cast<std::uint8_t>(n);
  }
  // Appends as much of the text as fits; false when something was cut.
  bool Append(std::string_view text) {
    const std::size_t room = kMaxTextLength - length_;
    const std::size_t n = text.size() < room ? text.size() : room;
    if (n) std::memmove(text_ + length_, text.data(), n);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return n == text.size();
  }
  bool Append(char c) { return Append(std::string_view(&c, 1)); }

  friend bool operator==(const CountedString& a, const CountedString& b) { return a.view() == b.view(); }

 private:
  std::uint8_t length_ = 0;
  char text_[kMaxTextLength];  // the first length_ only are set
};

// -1, 0 or 1: byte by byte as unsigned values; a text that is a prefix of
// the other is the smaller.
int CompareCounted(std::string_view a, std::string_view b);

// Whether the texts are the same, compared in words that overlap rather
// than by a call: for the short names a command file repeats.
inline bool SameShortText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const auto word = [](const char* at) {
    std::uint64_t w;
    std::memcpy(&w, at, sizeof(w));
    return w;
  };
  const auto half = [](const char* at) {
    std::uint32_t w;
    std::memcpy(&w, at, sizeof(w));
    return w;
  };
  const char* const x = a.data();
  const char* const y = b.data();
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (word(x + i) != word(y + i)) return false;
    return word(x + n - 8) == word(y + n - 8);
  }
  if (n >= 4) return half(x) == half(y) && half(x + n - 4) == half(y + n - 4);
  if (n == 0) return true;
  return x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1];
}

// ASCII upper-casing only: the other bytes of the character set stay.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// Letters, digits, "$" and "_".
inline bool IsNameChar(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '$' || c == '_'; }
// Removes every blank of the text.
void RemoveBlanks(std::string& text);
// Removes leading and trailing blanks.
std::string_view TrimBlanks(std::string_view text);

}  // namespace macro
