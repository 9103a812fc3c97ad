#pragma once
// A text inside a VRML string: '"' and '\' escaped, control characters
// left out (a line end would end nothing but the reader's patience).
#include <string>
#include <string_view>

inline std::string VrmlString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) continue;
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}
