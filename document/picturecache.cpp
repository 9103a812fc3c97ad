/*
 * Keeps decoded pictures in a map under the key LinkCache::Key makes of their name, while their
 * reference counts sit in the link cache passed in. The two stores are separate, so each method
 * that adds or removes an entry also has to set its count. An entry can outlive its last
 * reference; Remove, Clear or a failed reload takes it out.
 */
#include "document/picturecache.h"

#include <utility>

PictureCache::PictureCache(LinkCache& counts)
    : m_counts(counts), m_loader([](const std::string& file, platform::RasterImage& out) {
        return platform::ImageLoadFile(out, file);
      }) {}

bool PictureCache::Load(const std::string& file, Entry& out) const {
  auto image = std::make_shared<platform::RasterImage>();
  // A loader that reports success but leaves a null image counts as a failure; out is written only
  // after this test.
  if (!m_loader || !m_loader(file, *image) || image->IsNull()) return false;
  out.image = std::move(image);
  return true;
}

// The counts live in the link cache, where an entry goes with its last use.
void PictureCache::SetCount(const std::string& key, int count) {
  // Uses are released until none is left and then made anew, so SetCount(key, 1) ends at one
  // whatever was there before.
  while (m_counts.Release(key)) {
  }
  for (int i = 0; i < count; ++i) m_counts.Use(key);
}

bool PictureCache::Acquire(std::string_view keyName, const std::string& file, int flags) {
  const std::string key = LinkCache::Key(keyName);
  const auto it = m_images.find(key);
  if (it == m_images.end()) {
    Entry entry;
    if (!Load(file, entry)) return false;
    m_images.emplace(key, std::move(entry));
    SetCount(key, 1);
    return true;
  }
  const int count = m_counts.UseCount(key);
  if (count > 0) {
    if (flags & kAcquireReload) {
      // emplace does not replace an existing key, so the old entry must go first. The new entry
      // starts with state 0, and a failed load leaves the name uncached.
      m_images.erase(it);
      Entry entry;
      if (!Load(file, entry)) {
        SetCount(key, 0);
        return false;
      }
      m_images.emplace(key, std::move(entry));
    }
    m_counts.Use(key);
    return true;
  }
  if (flags & kAcquireReloadData) {
    m_images.erase(it);
    Entry entry;
    if (!Load(file, entry)) return false;
    m_images.emplace(key, std::move(entry));
  }
  return true;
}

// The result is the count before the call: at 2 it returns 2 and leaves 1. The image stays cached
// even when the count reaches 0.
int PictureCache::Release(std::string_view name) {
  const std::string key = LinkCache::Key(name);
  if (!m_images.count(key)) return -1;
  const int count = m_counts.UseCount(key);
  if (count > 0) m_counts.Release(key);
  return count;
}

void PictureCache::Remove(std::string_view name) {
  const std::string key = LinkCache::Key(name);
  m_images.erase(key);
  SetCount(key, 0);
}

bool PictureCache::Get(std::string_view name, PictureRecord& out) const {
  const std::string key = LinkCache::Key(name);
  const auto it = m_images.find(key);
  if (it == m_images.end()) return false;
  out.referenceCount = m_counts.UseCount(key);
  out.state = it->second.state;
  out.image = it->second.image;
  return true;
}

bool PictureCache::Contains(std::string_view name) const { return m_images.count(LinkCache::Key(name)) != 0; }

void PictureCache::SetState(std::int32_t value, const char* name) {
  if (name == nullptr) {
    for (auto& [key, entry] : m_images) entry.state = value;
    return;
  }
  const auto it = m_images.find(LinkCache::Key(name));
  if (it != m_images.end()) it->second.state = value;
}

bool PictureCache::AddFromData(const std::uint8_t* data, std::size_t size, std::string_view name) {
  const std::string key = LinkCache::Key(name);
  if (m_images.count(key)) return true;
  auto image = std::make_shared<platform::RasterImage>();
  if (!platform::ImageLoadFromMemory(data, size, *image)) return false;
  m_images.emplace(key, Entry{0, std::move(image)});
  SetCount(key, 0);
  return true;
}

bool PictureCache::CreateBlank(int width, int height, std::string_view name) {
  const std::string key = LinkCache::Key(name);
  if (m_images.count(key)) return true;
  auto image = std::make_shared<platform::RasterImage>();
  if (!platform::ImageCreateBlank(*image, width, height)) return false;
  m_images.emplace(key, Entry{0, std::move(image)});
  SetCount(key, 1);
  return true;
}

void PictureCache::Clear() {
  m_images.clear();
  // This empties the shared link cache itself, not just the counts of the pictures held here.
  m_counts.Clear();
}
