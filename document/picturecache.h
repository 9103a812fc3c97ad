#pragma once
// The pictures of bitmap entities: one loaded image per file name (names
// compared upper-cased), shared by every entity that names the file.
//
// Reference counts are the document's picture link counts (LinkCache): an
// entry whose count fell to 0 stays cached (pictures made from data
// embedded in a drawing start at 0). Images are shared read-only, so a
// record copied out stays drawable even after the entry is removed.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "document/linkcache.h"
#include "platform/draw/rasterimage.h"

// What the document hands out for a cached picture.
struct PictureRecord {
  std::int32_t referenceCount = 0;
  std::int32_t state = 0;  // marks of the native writer
  std::shared_ptr<const platform::RasterImage> image;
};

// Acquire flags.
inline constexpr int kAcquireReload = 0x02;      // reload a referenced entry
inline constexpr int kAcquireReloadData = 0x08;  // reload an entry of count 0

class PictureCache {
 public:
  // Loads the image of a file; replaceable for tests.
  using Loader = std::function<bool(const std::string& file, platform::RasterImage& out)>;

  explicit PictureCache(LinkCache& counts);

  // Takes a reference on the picture under key, loading file when needed
  // (the three cases of the flags 2 and 8). True on success.
  bool Acquire(std::string_view key, const std::string& file, int flags);
  // Drops one reference; the count before, 0 when it already was 0, -1 for
  // a name not cached.
  int Release(std::string_view name);
  void ReleaseAll() { m_counts.ReleaseAll(); }
  // Removes the entry (and its count).
  void Remove(std::string_view name);
  bool Get(std::string_view name, PictureRecord& out) const;
  bool Contains(std::string_view name) const;
  // Sets the state of the picture, or of every picture for a null name.
  void SetState(std::int32_t value, const char* name);
  // Caches a picture decoded from data with count 0 when the name is not
  // cached; true when the name is (now) cached.
  bool AddFromData(const std::uint8_t* data, std::size_t size, std::string_view name);
  // Caches a blank picture with count 1 when the name is not cached.
  bool CreateBlank(int width, int height, std::string_view name);
  void Clear();
  std::size_t Size() const { return m_images.size(); }
  void SetLoader(Loader loader) { m_loader = std::move(loader); }

 private:
  struct Entry {
    std::int32_t state = 0;
    std::shared_ptr<const platform::RasterImage> image;
  };
  bool Load(const std::string& file, Entry& out) const;
  void SetCount(const std::string& key, int count);

  LinkCache& m_counts;
  std::map<std::string, Entry> m_images;
  Loader m_loader;
};
