// Compiled program files. A compiled file is the byte 0x1A followed by the
// program's source text, every byte scrambled by its position p (counted
// from 0 after the 0x1A): scrambled = rotate-left-3(plain XOR k(p)) with
// k(p) = (0xA7 + 13 p) mod 256. It hides the text from a casual look; it
// protects nothing. The text starts with the comment line
// "'HALVORINE-TQX 1", which the loader requires, so a compiled file of
// another origin is refused instead of run as scrambled noise.

#include "macro/runner.h"

namespace macro {

namespace {
unsigned char Key(std::uint32_t position) { return static_cast<unsigned char>(0xA7u + 13u * position); }
unsigned char RotateLeft3(unsigned char v) { return static_cast<unsigned char>((v << 3) | (v >> 5)); }
unsigned char RotateRight3(unsigned char v) { return static_cast<unsigned char>((v >> 3) | (v << 5)); }
}  // namespace

unsigned char ScrambleProgramByte(unsigned char plain, std::uint32_t position) {
  return RotateLeft3(static_cast<unsigned char>(plain ^ Key(position)));
}

unsigned char UnscrambleProgramByte(unsigned char scrambled, std::uint32_t position) {
  return static_cast<unsigned char>(RotateRight3(scrambled) ^ Key(position));
}

std::string CompileProgramText(std::string_view source) {
  std::string plain = "'HALVORINE-TQX 1\r\n";
  plain.append(source);
  std::string out(1, '\x1A');
  out.reserve(plain.size() + 1);
  for (std::size_t i = 0; i < plain.size(); ++i)
    out.push_back(static_cast<char>(ScrambleProgramByte(static_cast<unsigned char>(plain[i]), static_cast<std::uint32_t>(i))));
  return out;
}

}  // namespace macro
