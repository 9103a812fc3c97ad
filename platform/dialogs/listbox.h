#pragma once
// The items of a list box, as the file-list helpers fill it. The window
// layer implements it for real controls; tests use MemoryListBox.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ListBoxSink {
 public:
  virtual ~ListBoxSink() = default;
  // Adds one item at the end; returns its index, or -1 when it was not added.
  virtual int AddString(std::string_view text) = 0;
  // Removes every item.
  virtual void ResetContent() = 0;
};

// A list held in memory.
class MemoryListBox : public ListBoxSink {
 public:
  int AddString(std::string_view text) override {
    items.emplace_back(text);
    return static_cast<int>(items.size()) - 1;
  }
  void ResetContent() override { items.clear(); }
  std::vector<std::string> items;
};

}  // namespace platform
