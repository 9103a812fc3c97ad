#pragma once
// Files that entities of a drawing link to (pictures of bitmap entities,
// drawings of symbol inserts), keyed by upper-cased file name with a use
// count. This is the bookkeeping part only; the cached bitmaps and symbol
// drawings themselves are held beside it by the picture and symbol caches.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class LinkCache {
 public:
  // Takes one more use of the file (adding it on first use).
  void Use(std::string_view fileName) { ++m_uses[Key(fileName)]; }
  bool Contains(std::string_view fileName) const { return m_uses.count(Key(fileName)) != 0; }
  int UseCount(std::string_view fileName) const {
    const auto it = m_uses.find(Key(fileName));
    return it == m_uses.end() ? 0 : it->second;
  }
  // Gives back one use; the entry goes with its last use. False when the
  // file is not in the cache.
  bool Release(std::string_view fileName) {
    const auto it = m_uses.find(Key(fileName));
    if (it == m_uses.end()) return false;
    if (--it->second <= 0) m_uses.erase(it);
    return true;
  }
  // Gives back one use of every file.
  void ReleaseAll() {
    for (auto it = m_uses.begin(); it != m_uses.end();) {
      it = --it->second <= 0 ? m_uses.erase(it) : std::next(it);
    }
  }
  void Clear() { m_uses.clear(); }
  std::size_t Size() const { return m_uses.size(); }

  static std::string Key(std::string_view fileName) {
    std::string key(fileName);
    for (char& c : key) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
  }

 private:
  std::map<std::string, int> m_uses;
};
