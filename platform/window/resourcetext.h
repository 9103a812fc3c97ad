#pragma once
// Reading the window layer's resource texts (menus, accelerator tables,
// dialog templates): lines of words and quoted texts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::resourcetext {

struct Token {
  std::string text;
  bool quoted = false;
};

// The tokens of one line; nullopt when a quoted text is not closed or uses
// an unknown escape. A blank or comment line ('#' first) has no tokens.
std::optional<std::vector<Token>> Tokenize(std::string_view line);

// Calls `onLine(number, tokens)` for every line with tokens; stops with
// false (and the line number and message) at the first fault of the
// tokenizer or of the handler (which returns an empty message when sound).
template <typename OnLine>
bool ForEachLine(std::string_view text, OnLine onLine, int& faultLine, std::string& fault) {
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto tokens = Tokenize(line);
    if (!tokens) {
      faultLine = number;
      fault = "bad quoted text";
      return false;
    }
    if (tokens->empty()) continue;
    fault = onLine(number, *tokens);
    if (!fault.empty()) {
      faultLine = number;
      return false;
    }
  }
  return true;
}

// The parts of a text that each begin at a line whose first word is `word`
// (case ignored, a blank or tab after it) and run to the next such line or
// the end; text before the first is left out. `head` holds the tokens of the
// part's first line (empty when they do not read), `text` the whole part.
// For resources read one entry at a time, when first asked for.
struct HeadedPart {
  std::vector<Token> head;
  std::string_view text;
};
std::vector<HeadedPart> SplitAtHeads(std::string_view text, std::string_view word);

// A decimal integer token (optional '-'); nullopt otherwise.
std::optional<long> ParseNumber(const Token& token);
bool IsWord(const Token& token, std::string_view word);  // unquoted, case ignored

// The compiled-in bytes of a resource as text.
std::string_view EmbeddedText(const unsigned char* data, std::size_t size);

}  // namespace platform::resourcetext
