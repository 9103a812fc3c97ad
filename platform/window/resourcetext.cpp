/*
 * Cuts resource text into tokens and entries. Tokenize reads one line and keeps nothing between
 * calls; ParseNumber and IsWord then judge single tokens and turn down quoted ones, so a quoted 12
 * stays text. SplitAtHeads finds head lines by a plain word check, tokenizes just those, and
 * returns views into the caller's buffer, which must outlive the parts.
 */
#include "platform/window/resourcetext.h"

#include <cctype>
#include <charconv>

namespace platform::resourcetext {

std::optional<std::vector<Token>> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Once a token has been read, # is an ordinary character: a #b gives the tokens a and #b.
    if (c == '#' && tokens.empty()) break;
    Token token;
    if (c == '"') {
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        const char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          token.text += d;
          continue;
        }
        // A backslash at the line's end has nothing to escape; the check also keeps the next read
        // in bounds.
        if (i >= line.size()) return std::nullopt;
        switch (line[i++]) {
          case 't': token.text += '\t'; break;
          case 'n': token.text += '\n'; break;
          case '"': token.text += '"'; break;
          case '\\': token.text += '\\'; break;
          default: return std::nullopt;
        }
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '"') token.text += line[i++];
    }
    // A quote ends a bare word without a blank, so ab"c d" gives ab and c d. A quoted empty text
    // still makes a token.
    tokens.push_back(std::move(token));
  }
  return tokens;
}

std::optional<long> ParseNumber(const Token& token) {
  if (token.quoted || token.text.empty()) return std::nullopt;
  long value = 0;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  auto [ptr, ec] = std::from_chars(first, last, value);
  // from_chars stops at the first non-digit without an error, so 12x is caught by ptr, and a
  // number too large for long by ec.
  if (ec != std::errc() || ptr != last) return std::nullopt;
  return value;
}

bool IsWord(const Token& token, std::string_view word) {
  if (token.quoted || token.text.size() != word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(token.text[i])) !=
        std::toupper(static_cast<unsigned char>(word[i])))
      return false;
  return true;
}

std::string_view EmbeddedText(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

namespace {

bool StartsWithWord(std::string_view line, std::string_view word) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos || line.size() - first <= word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(line[first + i])) !=
        std::toupper(static_cast<unsigned char>(word[i])))
      return false;
  return line[first + word.size()] == ' ' || line[first + word.size()] == '\t';
}

}  // namespace

std::vector<HeadedPart> SplitAtHeads(std::string_view text, std::string_view word) {
  std::vector<HeadedPart> parts;
  const char* const textEnd = text.data() + text.size();
  const auto close = [&](const char* at) {
    if (!parts.empty())
      parts.back().text = std::string_view(parts.back().text.data(), static_cast<std::size_t>(at - parts.back().text.data()));
  };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (StartsWithWord(line, word)) {
      close(line.data());
      HeadedPart part;
      if (auto tokens = Tokenize(line)) part.head = std::move(*tokens);
      // Just the head line for now; its data pointer marks where the part starts, and close later
      // stretches the length from there.
      part.text = line;
      parts.push_back(std::move(part));
    }
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  }
  close(textEnd);
  return parts;
}

}  // namespace platform::resourcetext
