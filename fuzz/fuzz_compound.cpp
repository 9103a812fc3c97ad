// The compound-file layer over a file image in memory. A file that opens
// is walked completely (every storage, every stream read to its end); the
// image it writes again must open and give the same tree with the same
// stream contents.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzzsupport.h"
#include "platform/storage/compoundfile.h"

namespace {

struct Element {
  platform::ElementKind kind;
  std::uint64_t size;
  std::vector<std::uint8_t> bytes;  // a stream's contents

  bool operator==(const Element&) const = default;
};

// Every element by its path from the root ("/" between names). Storages are
// walked from a list, not by recursion: a damaged file may nest deeply.
std::map<std::string, Element> Tree(const platform::CompoundFile& file) {
  std::map<std::string, Element> tree;
  std::vector<std::pair<std::string, platform::Storage>> pending;
  pending.emplace_back("", file.Root());
  while (!pending.empty()) {
    auto [path, storage] = std::move(pending.back());
    pending.pop_back();
    FUZZ_CHECK(storage.IsOpen());
    for (const platform::ElementInfo& e : storage.Children()) {
      const std::string child = path + "/" + e.name;
      Element element{e.kind, e.size, {}};
      if (e.kind == platform::ElementKind::kStorage) {
        platform::Storage sub = storage.OpenStorage(e.name);
        FUZZ_CHECK(sub.IsOpen());
        pending.emplace_back(child, std::move(sub));
      } else {
        platform::Stream s = storage.OpenStream(e.name);
        FUZZ_CHECK(s.IsOpen());
        FUZZ_CHECK(s.Size() == e.size);
        element.bytes.resize(static_cast<std::size_t>(e.size));
        FUZZ_CHECK(s.Read(element.bytes.data(), element.bytes.size()) == element.bytes.size());
        std::uint8_t past = 0;
        FUZZ_CHECK(s.Read(&past, 1) == 0);
      }
      // Names are unique within a storage.
      FUZZ_CHECK(tree.emplace(child, std::move(element)).second);
    }
  }
  return tree;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::StorageError error = platform::StorageError::kOk;
  const platform::CompoundFile file = platform::CompoundFile::OpenMemory(std::span(data, size), &error);
  if (!file.IsOpen()) {
    FUZZ_CHECK(error != platform::StorageError::kOk);
    return 0;
  }
  FUZZ_CHECK(platform::IsCompoundFileData(std::span(data, size)));
  const std::map<std::string, Element> tree = Tree(file);

  std::vector<std::uint8_t> image;
  FUZZ_CHECK(file.Serialize(image) == platform::StorageError::kOk);
  const platform::CompoundFile again = platform::CompoundFile::OpenMemory(image, &error);
  FUZZ_CHECK(again.IsOpen());
  FUZZ_CHECK(Tree(again) == tree);
  // Writing what was read back gives the same image.
  std::vector<std::uint8_t> second;
  FUZZ_CHECK(again.Serialize(second) == platform::StorageError::kOk);
  FUZZ_CHECK_SAME_BYTES(image, second);
  return 0;
}
