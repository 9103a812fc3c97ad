// Animation templates (the streams of "ANIMATION TEMPLATES"). The keys a
// template gets take memory in proportion to its bytes, not to the counts it
// claims. A template that reads is written again; reading that gives the
// same keys, so a second writing gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "document/animkeys.h"
#include "document/halvdoc.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"

namespace {

constexpr int kEntities = 8;  // keys may name entities 0 to 7
// Memory the keys of a template may take per byte of it: a key takes 367
// bytes of blocks (entity, two matrices, transform) and at least two bytes
// of the stream; beyond that the reader allocated what counts claimed.
constexpr std::size_t kKeyBytesPerStreamByte = 192;
constexpr std::size_t kKeyBytesSlack = 64 * 1024;

std::size_t KeyBlockBytes(const AnimationKeys& keys) {
  std::size_t bytes = 0;
  for (const Keyframe& f : keys.frames)
    bytes += f.keys.Size() + f.matrices.Size() + f.steps.Size() + f.transforms.Size();
  return bytes;
}

std::vector<std::uint8_t> Write(const CHALVDoc& doc, const AnimationKeys& keys) {
  MemoryTagSink out;
  FUZZ_CHECK(WriteAnimationKeys(doc, keys, out) == 1);
  return out.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  // One drawing for the run (a new document per input would cost more than
  // the read): every read starts by dropping the animation it holds.
  static CHALVDoc& doc = *[] {
    auto* made = new CHALVDoc;
    fuzzsupport::AddLines(*made, kEntities);
    return made;
  }();
  AnimationKeys keys;
  {
    MemoryTagSource in(std::span(data, size));
    if (!ReadAnimationKeys(doc, keys, in)) {
      FUZZ_CHECK(keys.frames.empty());
      return 0;
    }
  }
  FUZZ_CHECK(doc.m_animation.keyframeCount == static_cast<std::int32_t>(keys.frames.size()));
  FUZZ_CHECK(KeyBlockBytes(keys) <= kKeyBytesPerStreamByte * size + kKeyBytesSlack);
  for (std::size_t i = 1; i < keys.frames.size(); ++i) FUZZ_CHECK(keys.frames[i - 1].frame <= keys.frames[i].frame);

  const std::vector<std::uint8_t> first = Write(doc, keys);
  AnimationKeys again;
  {
    MemoryTagSource in(first);
    FUZZ_CHECK(ReadAnimationKeys(doc, again, in) == 1);
  }
  FUZZ_CHECK(again.frames.size() == keys.frames.size());
  FUZZ_CHECK_SAME_BYTES(first, Write(doc, again));
  keys.FreeKeyframes();
  again.FreeKeyframes();
  doc.m_entityMatrices.Free();
  return 0;
}
