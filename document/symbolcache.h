#pragma once
// The drawings of symbol inserts: one packed definition per symbol file
// name (names compared upper-cased), shared by every insert that names it,
// and the set of symbol files being read right now (a symbol that contains
// itself, directly or through nested symbols, is read only once).
//
// Reference counts are the document's symbol link counts (LinkCache); an
// entry whose count fell to 0 stays cached. Definitions are validated
// symbol blocks (symbolblock::Validate) held read-only and shared, so a
// record copied out stays walkable even after the entry is removed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/linkcache.h"

using SymbolDefinitionBytes = std::vector<std::uint8_t>;

// What the document hands out for a cached symbol.
struct SymbolRecord {
  std::int32_t referenceCount = 0;
  std::int32_t state = 0;  // marks of the native writer and of the reference walk
  std::uint32_t size = 0;  // bytes of the definition
  // Null for a record of a symbol being read (no definition to draw).
  std::shared_ptr<const SymbolDefinitionBytes> definition;

  std::span<const std::uint8_t> Bytes() const {
    return definition ? std::span<const std::uint8_t>(*definition) : std::span<const std::uint8_t>();
  }
};

class SymbolCache {
 public:
  // Reads a symbol file into a record; true on success.
  using Loader = std::function<bool(const std::string& file, SymbolRecord& out)>;

  explicit SymbolCache(LinkCache& counts);

  // Takes a reference on the symbol under key, reading file with load when
  // needed (the three cases of the flags 2 and 8, as for pictures). A read
  // that gives no definition (a symbol inside itself) succeeds without
  // caching anything.
  bool Acquire(std::string_view key, const std::string& file, int flags, const Loader& load);
  // Drops one reference; the count before, 0 when it already was 0, -1 for
  // a name not cached.
  int Release(std::string_view name);
  void ReleaseAll() { m_counts.ReleaseAll(); }
  // Removes the entry when its count is at most 1.
  void Remove(std::string_view name);
  // Caches a definition with count 0 when the name is not cached; false for
  // a definition that is not a valid symbol block (it is dropped).
  bool Register(SymbolDefinitionBytes definition, std::string_view name);
  bool Find(std::string_view name, SymbolRecord& out) const;
  bool Contains(std::string_view name) const { return m_symbols.count(LinkCache::Key(name)) != 0; }
  // The cached definition, or null.
  const SymbolDefinitionBytes* Definition(std::string_view name) const;
  // Sets the state of the symbol, or of every symbol for a null name.
  void SetState(std::int32_t value, const char* name);
  void Clear();
  std::size_t Size() const { return m_symbols.size(); }

  // The set of symbol files being read.
  bool IsLoading(std::string_view name) const { return m_loading.count(LinkCache::Key(name)) != 0; }
  void MarkLoading(std::string_view name) { m_loading.insert(LinkCache::Key(name)); }
  void UnmarkLoading(std::string_view name) { m_loading.erase(LinkCache::Key(name)); }
  void ClearLoading() { m_loading.clear(); }

 private:
  struct Entry {
    std::int32_t state = 0;
    std::shared_ptr<const SymbolDefinitionBytes> definition;
  };
  void SetCount(const std::string& key, int count);

  LinkCache& m_counts;
  std::map<std::string, Entry> m_symbols;
  std::set<std::string> m_loading;
};
