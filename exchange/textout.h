#pragma once
// The text that the text-format exports (IGES, RIB, VRML) write: one
// buffered writer over the export's OutputFile, and the number forms those
// files use, made by std::to_chars. Each form gives the characters the C
// formats "%.Nf", "%d" and "%Nd" give, digit for digit ("-0.00000" too), so
// the files keep the layout their readers know; line ends are LF.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class OutputFile;
}

// "%.<precision>f" of value appended to out.
void AppendFixed(std::string& out, double value, int precision);
// "%d" of value.
void AppendInt(std::string& out, long long value);
// "%<width>d" of value: right-aligned in width columns (wider when needed).
void AppendIntRight(std::string& out, long long value, int width);
// Characters written by the two forms into `at` (room: kFixedRoom).
inline constexpr std::size_t kFixedRoom = 400;
std::size_t FormatFixed(char* at, double value, int precision);
std::size_t FormatInt(char* at, long long value);
// "%<width>d" into `at` (room: width + 24).
std::size_t FormatIntRight(char* at, long long value, int width);

class TextOut {
 public:
  explicit TextOut(platform::OutputFile& file) : m_file(file), m_buffer(new char[kBytes]) {}
  ~TextOut() { Flush(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  void Put(std::string_view text);
  void Put(char c) {
    if (m_used == kBytes) Flush();
    m_buffer[m_used++] = c;
  }
  // "%.<precision>f".
  void Fixed(double value, int precision) {
    Room();
    m_used += FormatFixed(m_buffer.get() + m_used, value, precision);
  }
  // "%d".
  void Int(long long value) {
    Room();
    m_used += FormatInt(m_buffer.get() + m_used, value);
  }
  // Three values, each "%.<precision>f", with `between` after the first
  // two and `after` after the third.
  void Triple(double x, double y, double z, int precision, char between, std::string_view after);
  // Hands what is buffered to the file.
  void Flush();
  platform::OutputFile& File() { return m_file; }

 private:
  // Blocks of this size go to the file as they are (few, large writes).
  static constexpr std::size_t kBytes = std::size_t{1} << 20;
  void Room() {
    if (kBytes - m_used < kFixedRoom) Flush();
  }
  platform::OutputFile& m_file;
  std::unique_ptr<char[]> m_buffer;
  std::size_t m_used = 0;
};
