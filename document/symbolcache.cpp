/*
 * Holds symbol definitions by normalised name, while their use counts sit in a LinkCache owned
 * elsewhere, which must outlive this object. Acquire reuses an entry or reads it through the
 * caller's loader; Release lowers the count only, and the definition stays until Remove, Clear or
 * a reload erases it. The loader may come back into this cache for nested symbols, so entries can
 * appear while it runs.
 */
#include "document/symbolcache.h"

#include <utility>

#include "files/nativeread.h"
#include "platform/memory/memory.h"

SymbolCache::SymbolCache(LinkCache& counts) : m_counts(counts) {}

// The counts live in the link cache, where an entry goes with its last use.
void SymbolCache::SetCount(const std::string& key, int count) {
  // Uses are released until none is left and then taken afresh, so the result is exactly count,
  // whatever stood before.
  while (m_counts.Release(key)) {
  }
  for (int i = 0; i < count; ++i) m_counts.Use(key);
}

bool SymbolCache::Acquire(std::string_view keyName, const std::string& file, int flags, const Loader& load) {
  const std::string key = LinkCache::Key(keyName);
  // Reads the file; false on failure, true with empty for a symbol that is
  // being read already (nothing to cache).
  const auto read = [&](Entry& out, bool& empty) {
    SymbolRecord record;
    if (!load || !load(file, record)) return false;
    empty = !record.definition;
    out.definition = std::move(record.definition);
    return true;
  };
  // Stores what was read, unless a nested read cached the name meanwhile.
  const auto store = [&](Entry&& entry, int count) {
    // The entry already there wins: the one just read is dropped and the count rises by one.
    if (m_symbols.count(key)) {
      m_counts.Use(key);
      return;
    }
    m_symbols.emplace(key, std::move(entry));
    SetCount(key, count);
  };

  auto it = m_symbols.find(key);
  if (it == m_symbols.end()) {
    Entry entry;
    bool empty = false;
    if (!read(entry, empty)) return false;
    if (!empty) store(std::move(entry), 1);
    return true;
  }
  const int count = m_counts.UseCount(key);
  // Flag 2 reloads a symbol in use, flag 8 one whose count is 0. Flags of 9 with a count of 3
  // therefore read nothing and just raise the count to 4.
  const bool reload = count > 0 ? (flags & 0x02) != 0 : (flags & 0x08) != 0;
  if (reload) {
    // The old entry goes before the loader runs, so after a failed reload the name is no longer
    // cached.
    m_symbols.erase(it);
    SetCount(key, 0);
    Entry entry;
    bool empty = false;
    if (!read(entry, empty)) return false;
    if (empty) return true;
    if (count > 0) {
      // The earlier uses are restored along with the new one: a count of 3 becomes 4.
      store(std::move(entry), count + 1);
    } else {
      store(std::move(entry), 0);
    }
    return true;
  }
  if (count > 0) m_counts.Use(key);
  return true;
}

int SymbolCache::Release(std::string_view name) {
  const std::string key = LinkCache::Key(name);
  if (!m_symbols.count(key)) return -1;
  const int count = m_counts.UseCount(key);
  if (count >= 1) m_counts.Release(key);
  return count;
}

void SymbolCache::Remove(std::string_view name) {
  const std::string key = LinkCache::Key(name);
  if (!m_symbols.count(key) || m_counts.UseCount(key) > 1) return;
  m_symbols.erase(key);
  SetCount(key, 0);
}

bool SymbolCache::Register(SymbolDefinitionBytes definition, std::string_view name) {
  const std::string key = LinkCache::Key(name);
  // An entry already cached wins, so true does not mean that these bytes were the ones stored.
  if (m_symbols.count(key)) return true;
  if (!symbolblock::Validate(definition)) return false;
  m_symbols.emplace(key, Entry{0, std::make_shared<const SymbolDefinitionBytes>(std::move(definition))});
  SetCount(key, 0);
  return true;
}

bool SymbolCache::Find(std::string_view name, SymbolRecord& out) const {
  const std::string key = LinkCache::Key(name);
  const auto it = m_symbols.find(key);
  if (it == m_symbols.end()) return false;
  out.referenceCount = m_counts.UseCount(key);
  out.state = it->second.state;
  out.definition = it->second.definition;
  out.size = out.definition ? static_cast<std::uint32_t>(out.definition->size()) : 0;
  return true;
}

// The plain pointer holds no share of the definition, so it is good only while the entry stays;
// Find gives a record that keeps it alive.
const SymbolDefinitionBytes* SymbolCache::Definition(std::string_view name) const {
  const auto it = m_symbols.find(LinkCache::Key(name));
  return it == m_symbols.end() ? nullptr : it->second.definition.get();
}

void SymbolCache::SetState(std::int32_t value, const char* name) {
  if (name == nullptr) {
    for (auto& [key, entry] : m_symbols) entry.state = value;
    return;
  }
  const auto it = m_symbols.find(LinkCache::Key(name));
  if (it != m_symbols.end()) it->second.state = value;
}

// The set of names being read is left as it is; ClearLoading empties that.
void SymbolCache::Clear() {
  m_symbols.clear();
  m_counts.Clear();
}
