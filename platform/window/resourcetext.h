#pragma once
// Reading the window layer's resource texts (menus, accelerator tables,
// dialog templates): lines of words and quoted texts.

#include <algorithm>
#include <memory>
#include <mutex>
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

// The entries of a resource text split at their heads, each parsed when
// first asked for by the parser given, which must read the entry's part as
// exactly one value, else the entry gives none. Safe across threads.
template <typename Value, typename Key>
class LazyEntries {
 public:
  using Parse = bool (*)(std::string_view text, std::vector<Value>& out);
  // An entry's key and its part of the text (from its head line to the
  // next one's).
  struct Part {
    Key key;
    std::string_view text;
  };

  LazyEntries(Parse parse, std::vector<Part> parts) : parse_(parse) {
    entries_.reserve(parts.size());
    for (Part& part : parts) entries_.push_back(Entry{std::move(part), false, nullptr});
  }

  // The value of the first entry whose key `match` takes, or null.
  template <typename Match>
  const Value* Find(Match match) {
    const std::lock_guard lock(mutex_);
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return match(e.part.key); });
    if (it == entries_.end()) return nullptr;
    if (!it->read) {
      it->read = true;
      std::vector<Value> one;
      if (parse_(it->part.text, one) && one.size() == 1) it->parsed = std::make_unique<Value>(std::move(one.front()));
    }
    return it->parsed.get();
  }

 private:
  struct Entry {
    Part part;
    bool read = false;
    std::unique_ptr<Value> parsed;
  };
  Parse parse_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A decimal integer token (optional '-'); nullopt otherwise.
std::optional<long> ParseNumber(const Token& token);
bool IsWord(const Token& token, std::string_view word);  // unquoted, case ignored

// The compiled-in bytes of a resource as text.
std::string_view EmbeddedText(const unsigned char* data, std::size_t size);

}  // namespace platform::resourcetext
