#pragma once
// MenuText: the text of a menu item, held inside the item up to
// kInlineBytes bytes (nearly every menu text with its key text is shorter:
// a title, an ellipsis, "\tCtrl+Shift+F12") and on the heap past that, so
// that a menu bar of some hundred items costs almost no allocation for its
// texts and an item stays small (80 bytes). It reads as a std::string_view
// and finds, cuts, joins and compares as std::string does; every copy owns
// its bytes, so items may be inserted, moved and changed freely.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

class MenuText {
 public:
  static constexpr std::size_t kInlineBytes = 39;
  static constexpr std::size_t npos = std::string_view::npos;

  // Copies take the whole inline room at once, the bytes past the text with
  // it, rather than a copy by the text's length.
  MenuText() noexcept {  // NOLINT(cppcoreguidelines-pro-type-member-init): the bytes past the NUL are never read
    s_.size = 0;
    s_.bytes[0] = '\0';
  }
  MenuText(std::string_view text) { Take(text); }  // NOLINT: a text stands for its MenuText
  MenuText(const std::string& text) : MenuText(std::string_view(text)) {}  // NOLINT
  MenuText(const char* text) : MenuText(std::string_view(text)) {}        // NOLINT
  MenuText(const MenuText& other) {
    if (other.OnHeap()) Take(other.View());
    else s_ = other.s_;
  }
  MenuText(MenuText&& other) noexcept { Steal(other); }
  ~MenuText() {
    if (OnHeap()) delete[] Heap();
  }

  MenuText& operator=(const MenuText& other) {
    if (this == &other) return *this;
    if (other.OnHeap() || OnHeap()) return AssignOnHeap(other.View());
    s_ = other.s_;
    return *this;
  }
  MenuText& operator=(MenuText&& other) noexcept {
    if (this != &other) {
      Free();
      Steal(other);
    }
    return *this;
  }
  MenuText& operator=(std::string_view text) { return Assign(text); }
  MenuText& operator=(const std::string& text) { return Assign(text); }
  MenuText& operator=(const char* text) { return Assign(text); }

  // The text may be a part of this one.
  MenuText& Assign(std::string_view text) {
    if (text.size() > kInlineBytes || OnHeap()) return AssignOnHeap(text);
    if (!text.empty()) std::memmove(s_.bytes, text.data(), text.size());
    s_.bytes[text.size()] = '\0';
    s_.size = static_cast<std::uint32_t>(text.size());
    return *this;
  }

  std::size_t size() const noexcept { return s_.size; }
  std::size_t length() const noexcept { return s_.size; }
  bool empty() const noexcept { return s_.size == 0; }
  const char* data() const noexcept { return OnHeap() ? Heap() : s_.bytes; }
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + s_.size; }
  char operator[](std::size_t i) const noexcept { return data()[i]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[s_.size - 1]; }
  std::string_view View() const noexcept { return {data(), s_.size}; }
  operator std::string_view() const noexcept { return View(); }  // NOLINT
  operator std::string() const { return std::string(View()); }   // NOLINT
  std::string str() const { return std::string(View()); }

  std::size_t find(char c, std::size_t from = 0) const noexcept { return View().find(c, from); }
  std::size_t find(std::string_view s, std::size_t from = 0) const noexcept { return View().find(s, from); }
  std::size_t rfind(char c, std::size_t from = npos) const noexcept { return View().rfind(c, from); }
  bool starts_with(std::string_view s) const noexcept { return View().starts_with(s); }
  bool ends_with(std::string_view s) const noexcept { return View().ends_with(s); }
  // As std::string's: a string of its own.
  std::string substr(std::size_t from = 0, std::size_t count = npos) const {
    return std::string(View().substr(from, count));
  }
  void clear() noexcept { Assign({}); }
  MenuText& operator+=(std::string_view more) { return Assign(std::string(View()).append(more)); }

  friend bool operator==(const MenuText& a, const MenuText& b) noexcept { return a.View() == b.View(); }
  friend bool operator==(const MenuText& a, std::string_view b) noexcept { return a.View() == b; }
  friend bool operator==(const MenuText& a, const std::string& b) noexcept { return a.View() == b; }
  friend bool operator==(const MenuText& a, const char* b) noexcept { return a.View() == b; }
  friend auto operator<=>(const MenuText& a, const MenuText& b) noexcept { return a.View() <=> b.View(); }

  friend std::string operator+(const std::string& a, const MenuText& b) { return a + std::string(b.View()); }
  friend std::string operator+(const MenuText& a, const std::string& b) { return std::string(a.View()) + b; }
  friend std::string operator+(const char* a, const MenuText& b) { return a + std::string(b.View()); }
  friend std::string operator+(const MenuText& a, const char* b) { return std::string(a.View()) + b; }
  friend std::string operator+(const MenuText& a, char b) { return std::string(a.View()) + b; }
  friend std::ostream& operator<<(std::ostream& out, const MenuText& text) { return out << text.View(); }

 private:
  bool OnHeap() const noexcept { return s_.size > kInlineBytes; }
  // A text on the heap keeps its pointer in the inline room (copied in and
  // out: the room is not aligned for a pointer, and a 32-byte text needs it
  // not to be).
  char* Heap() const noexcept {
    char* heap = nullptr;
    std::memcpy(&heap, s_.bytes, sizeof(heap));
    return heap;
  }
  void SetHeap(char* heap) noexcept { std::memcpy(s_.bytes, &heap, sizeof(heap)); }
  // The rare assignments that take or give up the heap, out of the way of
  // the inline ones.
  [[gnu::noinline]] MenuText& AssignOnHeap(std::string_view text) {
    MenuText copy(text);
    Free();
    Steal(copy);
    return *this;
  }
  void Take(std::string_view text) {
    s_.size = static_cast<std::uint32_t>(text.size());
    char* to = s_.bytes;
    if (OnHeap()) {
      to = new char[text.size() + 1];
      SetHeap(to);
    }
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    to[text.size()] = '\0';
  }
  void Steal(MenuText& other) noexcept {
    s_ = other.s_;
    other.s_.size = 0;
    other.s_.bytes[0] = '\0';
  }
  void Free() noexcept {
    if (OnHeap()) delete[] Heap();
    s_.size = 0;
    s_.bytes[0] = '\0';
  }

  // The size and the text (with its NUL) inline, or the heap's pointer.
  struct Storage {
    std::uint32_t size;
    char bytes[kInlineBytes + 1];
  };
  static_assert(kInlineBytes + 1 >= sizeof(char*));
  Storage s_;  // set by each constructor, the bytes past the text left as they are
};
static_assert(sizeof(MenuText) == 44, "a size and the inline room, nothing more");

}  // namespace platform
