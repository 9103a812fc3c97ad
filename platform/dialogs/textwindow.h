#pragma once
// The text of an edit field, as the number readers and writers see it. The
// window layer implements it for real controls; tests use MemoryTextWindow.

#include <string>
#include <string_view>

namespace platform {

class TextWindow {
 public:
  virtual ~TextWindow() = default;
  virtual std::string GetText() const = 0;
  virtual void SetText(std::string_view text) = 0;
  // Gives the field the keyboard focus and selects its whole text.
  virtual void FocusAndSelectAll() {}
};

// A plain field held in memory.
class MemoryTextWindow : public TextWindow {
 public:
  explicit MemoryTextWindow(std::string text = {}) : text_(std::move(text)) {}
  std::string GetText() const override { return text_; }
  void SetText(std::string_view text) override { text_ = std::string(text); }
  void FocusAndSelectAll() override { ++focusCount_; }
  int focusCount() const { return focusCount_; }

 private:
  std::string text_;
  int focusCount_ = 0;
};

}  // namespace platform
