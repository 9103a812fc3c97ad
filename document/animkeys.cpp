/*
 * Keeps the key blocks of the keyframes and the document's list of entity matrices, and writes and
 * reads animation templates as a stream of tags. Reading drops the present animation first, then
 * fills the keyframes and marks the entities their keys name. Those marks next become selections
 * and identity slots in the matrix list, and after that the frame number, view and display mode
 * are applied. A failed read discards what it had gathered. While an EntityMatrixLock exists, the
 * list refuses changes that could move or shorten its blocks.
 */
#include "document/animkeys.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstring>
#include <limits>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "files/tagstream.h"
#include "view/halvview.h"

// The neutral transform: scale 1, rotation (1, 0, 0, 0), and zero centre and translation. Plain
// zeroing would leave a scale of zero.
AnimationTransform ResetAnimationTransform() {
  AnimationTransform t{};
  t.scale = 1.0;
  t.rotation.x = 1.0;
  return t;
}

// Replaces all keys by count neutral ones. The four blocks run in parallel, with one index meaning
// the same key in each, so they are obtained together or not at all. Zero leaves an empty keyframe
// and succeeds; a negative count also empties it but returns false.
bool Keyframe::AllocateKeys(std::int32_t count) {
  FreeKeys();
  if (count <= 0) return count == 0;
  const auto n = static_cast<std::size_t>(count);
  if (!keys.Allocate(n * sizeof(std::int32_t)) || !matrices.Allocate(n * kMatrixBytes) ||
      !steps.Allocate(n * kMatrixBytes) || !transforms.Allocate(n * sizeof(AnimationTransform))) {
    FreeKeys();
    return false;
  }
  platform::MemLockGuard<double> m(matrices.Handle());
  platform::MemLockGuard<double> s(steps.Handle());
  platform::MemLockGuard<AnimationTransform> t(transforms.Handle());
  for (std::size_t i = 0; i < n; ++i) {
    IdentityMatrix4(m.get() + 16 * i);
    IdentityMatrix4(s.get() + 16 * i);
    t[i] = ResetAnimationTransform();
  }
  // The count is set last, after the blocks exist and their matrices and transforms are neutral.
  keyCount = count;
  return true;
}

// Grows the four blocks and keeps the keys already present; a smaller or equal count changes
// nothing. After a failure keyCount still has its old value, so the earlier keys remain usable.
bool Keyframe::GrowKeys(std::int32_t count) {
  if (count <= keyCount) return true;
  const auto n = static_cast<std::size_t>(count);
  if (!keys.Resize(n * sizeof(std::int32_t)) || !matrices.Resize(n * kMatrixBytes) ||
      !steps.Resize(n * kMatrixBytes) || !transforms.Resize(n * sizeof(AnimationTransform))) {
    return false;  // blocks that grew keep zeros past the count
  }
  // Locks are taken after all the resizing, since a resize may move a block and leave an older
  // pointer dangling.
  platform::MemLockGuard<double> m(matrices.Handle());
  platform::MemLockGuard<double> s(steps.Handle());
  platform::MemLockGuard<AnimationTransform> t(transforms.Handle());
  // Starts at the old count, so existing keys are not reset.
  for (auto i = static_cast<std::size_t>(keyCount); i < n; ++i) {
    IdentityMatrix4(m.get() + 16 * i);
    IdentityMatrix4(s.get() + 16 * i);
    t[i] = ResetAnimationTransform();
  }
  keyCount = count;
  return true;
}

void Keyframe::FreeKeys() {
  keys.Free();
  matrices.Free();
  steps.Free();
  transforms.Free();
  keyCount = 0;
}

// ---- Entity matrix list ----------------------------------------------------------------

void EntityMatrixList::Changed() {
  // One counter serves all lists, so two lists do not get the same version number. An equal
  // version therefore means the same list with unchanged contents.
  static std::atomic<std::uint64_t> versions{0};
  version_ = ++versions;
}

// Locks may be nested: the first one locks both blocks and publishes their pointers in the list,
// and later ones just raise the count. The list must outlive its locks, as a reference to it is
// kept.
EntityMatrixLock::EntityMatrixLock(const EntityMatrixList& list) : list_(list) {
  if (list_.holds_++ > 0) return;
  list_.heldKeys_ = static_cast<const std::int32_t*>(platform::MemLock(list_.keys_.Handle()));
  list_.heldMatrices_ = static_cast<double*>(platform::MemLock(list_.matrices_.Handle()));
}

EntityMatrixLock::~EntityMatrixLock() {
  // The last lock to go releases the blocks, whichever order the locks end in. The pointers are
  // cleared so that the list's methods go back to locking for themselves.
  if (--list_.holds_ > 0) return;
  if (list_.heldKeys_) platform::MemUnlock(list_.keys_.Handle());
  if (list_.heldMatrices_) platform::MemUnlock(list_.matrices_.Handle());
  list_.heldKeys_ = nullptr;
  list_.heldMatrices_ = nullptr;
}

bool EntityMatrixList::AddSlot() {
  // Resizing could move the blocks away from the pointers that a lock has handed out.
  if (holds_ > 0) return false;
  const auto n = static_cast<std::size_t>(count_) + 1;
  // The count rises after both blocks have grown, so a failure in between leaves the list as it
  // was.
  if (!keys_.Resize(n * sizeof(std::int32_t)) || !matrices_.Resize(n * kMatrixBytes)) return false;
  ++count_;
  indexed_ = false;
  Changed();
  double identity[16];
  IdentityMatrix4(identity);
  // A new slot holds entity -1 and an identity matrix until SetLast fills it.
  SetLast(-1, identity);
  return true;
}

// Fills the newest slot, normally right after AddSlot. It does not resize, so it also works under
// a lock. The key changes, which makes the search index stale.
void EntityMatrixList::SetLast(std::int32_t entity, const double* matrix16) {
  if (count_ <= 0) return;
  const auto last = static_cast<std::size_t>(count_ - 1);
  platform::MemLockGuard<std::int32_t> k(keys_.Handle());
  platform::MemLockGuard<double> m(matrices_.Handle());
  if (!k || !m) return;
  k[last] = entity;
  indexed_ = false;
  CopyMatrix4(matrix16, m.get() + 16 * last);
  Changed();
}

void EntityMatrixList::SetAt(std::int32_t slot, const double* matrix16) {
  if (slot < 0 || slot >= count_) return;
  const auto write = [&](double* at) {
    // An identical matrix does not raise the version, so users that compare versions need not redo
    // their work. The comparison is by bytes, so 0.0 and -0.0 count as different.
    if (std::memcmp(at, matrix16, kMatrixBytes) == 0) return;
    CopyMatrix4(matrix16, at);
    Changed();
  };
  // Under a lock the published pointer is used and the block is not locked again.
  if (double* held = HeldMatrices()) {
    write(held + 16 * static_cast<std::size_t>(slot));
    return;
  }
  platform::MemLockGuard<double> m(matrices_.Handle());
  if (m) write(m.get() + 16 * static_cast<std::size_t>(slot));
}

// Folds the last slot into an earlier one of the same entity. Keys 5, 8, 5 become 5, 8, with both
// steps of entity 5 combined in slot 0. Without a match the last slot stays. Calling AddSlot,
// SetLast and MergeLast in this order keeps one slot for each entity.
void EntityMatrixList::MergeLast() {
  if (count_ < 2 || holds_ > 0) return;
  const auto last = static_cast<std::size_t>(count_ - 1);
  platform::MemLockGuard<std::int32_t> k(keys_.Handle());
  platform::MemLockGuard<double> m(matrices_.Handle());
  if (!k || !m) return;
  for (std::size_t j = 0; j < last; ++j) {
    if (k[j] != k[last]) continue;
    // The newer step acts after the earlier one.
    PreMultiplyMatrix4(m.get() + 16 * j, m.get() + 16 * last);
    // Dropping the slot just lowers the count; the blocks keep their size until the next resize.
    --count_;
    indexed_ = false;
    Changed();
    return;
  }
}

// Drops every slot of the entity and closes the gaps in place, keeping the order. Keys 4, 7, 4, 9
// without 4 become 7, 9.
void EntityMatrixList::Remove(std::int32_t entity) {
  if (holds_ > 0) return;
  platform::MemLockGuard<std::int32_t> k(keys_.Handle());
  platform::MemLockGuard<double> m(matrices_.Handle());
  if (!k || !m) return;
  std::int32_t kept = 0;
  for (std::int32_t j = 0; j < count_; ++j) {
    const auto from = static_cast<std::size_t>(j);
    if (k[from] == entity) continue;
    // The target index does not pass the source index, so no slot is overwritten before it has
    // been read.
    const auto to = static_cast<std::size_t>(kept++);
    if (to != from) {
      k[to] = k[from];
      CopyMatrix4(m.get() + 16 * from, m.get() + 16 * to);
    }
  }
  if (kept != count_) Changed();
  count_ = kept;
  indexed_ = false;
}

// Returns -1 for a slot out of range or a block that cannot be locked, which is also the key of a
// slot not yet filled.
std::int32_t EntityMatrixList::KeyAt(std::int32_t slot) const {
  if (slot < 0 || slot >= count_) return -1;
  if (const std::int32_t* held = HeldKeys()) return held[static_cast<std::size_t>(slot)];
  platform::MemLockGuard<std::int32_t> k(keys_.Handle());
  return k ? k[static_cast<std::size_t>(slot)] : -1;
}

void EntityMatrixList::MatrixAt(std::int32_t slot, double* out16) const {
  // Identity is written first, so the caller gets a usable matrix even for a bad slot.
  IdentityMatrix4(out16);
  if (slot < 0 || slot >= count_) return;
  if (const double* held = HeldMatrices()) {
    CopyMatrix4(held + 16 * static_cast<std::size_t>(slot), out16);
    return;
  }
  platform::MemLockGuard<double> m(matrices_.Handle());
  if (m) CopyMatrix4(m.get() + 16 * static_cast<std::size_t>(slot), out16);
}

// Returns the slot of the entity, or -1. The search runs on a sorted copy of the keys, rebuilt at
// the first call after a key has changed, so even this const method may write to the list.
std::int32_t EntityMatrixList::Find(std::int32_t entity) const {
  if (count_ <= 0) return -1;
  if (!indexed_) {
    platform::MemLockGuard<std::int32_t> k(keys_.Handle());
    if (!k) return -1;
    index_.clear();
    index_.reserve(static_cast<std::size_t>(count_));
    for (std::int32_t i = 0; i < count_; ++i) index_.emplace_back(k[static_cast<std::size_t>(i)], i);
    // The stable sort keeps the lowest slot first among equal keys. Keys 9, 4, 9 give the pairs
    // (4, 1), (9, 0), (9, 2), and a search for 9 returns slot 0.
    std::stable_sort(index_.begin(), index_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    indexed_ = true;
  }
  const auto it = std::lower_bound(index_.begin(), index_.end(), entity,
                                   [](const auto& e, std::int32_t v) { return e.first < v; });
  return it != index_.end() && it->first == entity ? it->second : -1;
}

void EntityMatrixList::Free() {
  if (holds_ > 0) return;
  keys_.Free();
  matrices_.Free();
  count_ = 0;
  Changed();
  index_.clear();
  indexed_ = false;
}

// ---- The keyframe array -----------------------------------------------------------------

bool AnimationKeys::AllocKeyframes(std::int32_t count) {
  if (count < 0) return false;
  // The count is the total wanted, not the number to add. The array is not shortened here, and
  // growing it may move the keyframes, so references to them do not survive.
  if (static_cast<std::size_t>(count) > frames.size()) frames.resize(static_cast<std::size_t>(count));
  return true;
}

void AnimationKeys::FreeKeyframes() { frames.clear(); }

// The leading :: is needed: without it the name would find this method again and not the free
// function.
void AnimationKeys::NormalizeKeyframes() { ::NormalizeKeyframes(frames); }

// ---- Writing ------------------------------------------------------------------------------

namespace {

// 1059 and 1083: a 16-bit count and that many doubles.
bool WriteCountedDoubles(TagSink& out, std::uint16_t tag, const double* values, std::uint16_t count) {
  // Tag and count go out low byte first: 1059 is 0x0423 and becomes 0x23, 0x04.
  std::uint8_t head[4] = {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
                          static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  if (!out.Put(head, sizeof head)) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &values[i], 8);  // little-endian host
    if (!out.Put(bytes, 8)) return false;
  }
  return true;
}

// Lights 1 and every further light that is on: the records the template
// carries.
std::vector<const LightRecord*> LightsToWrite(const KeyframeView& view) {
  // The first light is written whether it is on or not, so the list has at least one entry.
  std::vector<const LightRecord*> lights{&view.lights[0]};
  for (int i = 1; i < kDocLightCount; ++i)
    if (view.lights[i].on) lights.push_back(&view.lights[i]);
  return lights;
}

bool WriteLight(TagSink& out, const LightRecord& light) {
  double derived[14];
  // The derived values are copied out as bytes and then written as doubles; ReadLight puts them
  // back in the same way.
  std::memcpy(derived, light.derived, sizeof derived);
  bool ok = WriteTag(out, kAnimTagLight) && WriteTagDouble(out, 1062, light.horizontalAngle) &&
            WriteTagDouble(out, 1063, light.verticalAngle) && WriteTagDouble(out, 1064, light.intensity) &&
            WriteTagDouble(out, 1065, derived[0]);
  // The first derived value has tag 1065 and the others 1067 to 1079. Number 1066 is left out, and
  // the reader's tag - 1066 gives back the same index.
  for (int i = 1; ok && i < 14; ++i) ok = WriteTagDouble(out, static_cast<std::uint16_t>(1066 + i), derived[i]);
  return ok && WriteTag(out, kAnimTagLightEnd);
}

bool WriteKey(TagSink& out, std::int32_t entity, const double* matrix, const AnimationTransform& t) {
  double copy[16];
  CopyMatrix4(matrix, copy);
  const double transform[11] = {t.centre.x,  t.centre.y,  t.centre.z,  t.scale,    t.rotation.x, t.rotation.y,
                                t.rotation.z, t.rotation.w, t.translation.x,  t.translation.y,  t.translation.z};
  // Three of the four matrix rows are written. ReadKey starts from an identity matrix, so the last
  // row comes back as 0, 0, 0, 1. The eleven transform values have no tags of their own, so their
  // order must match ReadKey.
  return WriteTag(out, kAnimTagKey) && WriteTagWord(out, kAnimTagEntity, static_cast<std::int16_t>(entity)) &&
         WriteCountedDoubles(out, kAnimTagMatrixRow, copy, 4) &&
         WriteCountedDoubles(out, kAnimTagMatrixRow, copy + 4, 4) &&
         WriteCountedDoubles(out, kAnimTagMatrixRow, copy + 8, 4) &&
         WriteCountedDoubles(out, kAnimTagTransform, transform, 11) && WriteTag(out, kAnimTagKeyEnd);
}

// The key count goes before the keys, because the reader refuses a key that was not announced. The
// steps block is not written.
bool WriteKeyframe(TagSink& out, const Keyframe& frame) {
  if (!WriteTag(out, kAnimTagKeyframe) || !WriteTagWord(out, kAnimTagCount, static_cast<std::int16_t>(frame.frame)) ||
      !WriteTagWord(out, kAnimTagKeyCount, static_cast<std::int16_t>(frame.keyCount)))
    return false;
  if (frame.keyCount > 0) {
    platform::MemLockGuard<std::int32_t> keys(frame.keys.Handle());
    platform::MemLockGuard<double> matrices(frame.matrices.Handle());
    platform::MemLockGuard<AnimationTransform> transforms(frame.transforms.Handle());
    if (!keys || !matrices || !transforms) return false;
    for (std::int32_t k = 0; k < frame.keyCount; ++k) {
      const auto i = static_cast<std::size_t>(k);
      if (!WriteKey(out, keys[i], matrices.get() + 16 * i, transforms[i])) return false;
    }
  }
  const KeyframeView& v = frame.view;
  // The search for the terminator stops at the end of the field, so a name filling all of it is
  // not read past its end.
  const std::string_view name(v.name, strnlen(v.name, sizeof v.name));
  bool ok = WriteTagString(out, 5006, name) &&
            WriteTagWord(out, 6034, static_cast<std::int16_t>(v.projection)) && WriteTagDouble(out, 1055, v.scale);
  for (int i = 0; ok && i < 3; ++i)
    ok = WriteTagDouble3(out, static_cast<std::uint16_t>(2205 + i), v.vectors[i][0], v.vectors[i][1], v.vectors[i][2]);
  // The fourth vector has the tag just below the other three, so it cannot be part of the loop.
  ok = ok && WriteTagDouble3(out, 2204, v.vectors[3][0], v.vectors[3][1], v.vectors[3][2]) &&
       WriteTagDouble(out, 1060, v.depth[0]) && WriteTagDouble(out, 1061, v.depth[1]) &&
       WriteTagDouble(out, 1056, v.angles[0]) && WriteTagDouble(out, 1057, v.angles[1]) &&
       WriteTagDouble(out, 1058, v.angles[2]);
  const std::vector<const LightRecord*> lights = LightsToWrite(v);
  ok = ok && WriteTagWord(out, kAnimTagLightCount, static_cast<std::int16_t>(lights.size()));
  for (const LightRecord* light : lights) ok = ok && WriteLight(out, *light);
  return ok && WriteTag(out, kAnimTagKeyframeEnd);
}

}  // namespace

// Returns 1 on success and 0 at the first failed write, with the earlier part already in the sink.
// The same count tag stands here for the number of keyframes and inside a keyframe for its frame
// number.
int WriteAnimationKeys(const CHALVDoc& doc, const AnimationKeys& keys, TagSink& out) {
  // Hidden lines win if both switches are on: 1 is hidden-line, 2 is shaded and 0 is neither.
  const std::int16_t display = keys.hiddenLineDisplay ? 1 : (keys.shadedDisplay ? 2 : 0);
  bool ok = WriteTag(out, kAnimTagStart) &&
            WriteTagWord(out, kAnimTagLastFrame, static_cast<std::int16_t>(doc.m_animation.lastFrame)) &&
            WriteTagWord(out, kAnimTagCount, static_cast<std::int16_t>(keys.frames.size())) &&
            WriteTagWord(out, kAnimTagCurrentFrame, static_cast<std::int16_t>(doc.m_animation.frame)) &&
            WriteTagWord(out, kAnimTagDisplay, display);
  for (const Keyframe& frame : keys.frames) ok = ok && WriteKeyframe(out, frame);
  return ok && WriteTag(out, kAnimTagEnd) ? 1 : 0;
}

// ---- Reading ------------------------------------------------------------------------------

namespace {

// Passes over an item the template reader does not use: a structure tag
// alone, any other tag with its payload.
bool PassOver(std::uint16_t tag, TagSource& in) {
  return PayloadOfTag(tag) == TagPayload::kNone || SkipTaggedItem(tag, in);
}

// Keys a keyframe's blocks are first made for; they double as keys arrive.
constexpr std::int32_t kFirstKeyBlock = 16;

// Each Read method for a block takes its items up to and including the block's end tag, so the
// next word in the stream is again a tag. An error returns false through all levels, and
// ReadAnimationKeys then discards what was stored so far.
class TemplateReader {
 public:
  TemplateReader(CHALVDoc& doc, AnimationKeys& keys, TagSource& in) : doc_(doc), keys_(keys), in_(in) {}

  // Reads up to and including 129; false on any error.
  bool Read() {
    std::uint16_t tag = 0;
    while (ReadBinWord(tag, in_)) {
      switch (tag) {
        case kAnimTagLastFrame:
          if (!ReadInt16(lastFrame_)) return false;
          break;
        case kAnimTagCurrentFrame:
          if (!ReadInt16(currentFrame_)) return false;
          break;
        case kAnimTagDisplay:
          if (!ReadInt16(display_)) return false;
          break;
        case kAnimTagCount:
          if (!ReadInt16(countRead_)) return false;
          break;
        case kAnimTagKeyframe:
          if (!ReadKeyframe()) return false;
          // Runs after ReadKeyframe has returned, when no reference into the array is in use any
          // more.
          keys_.NormalizeKeyframes();
          break;
        case kAnimTagEnd:
          return true;
        default:
          if (!PassOver(tag, in_)) return false;
          break;
      }
    }
    // The stream ended before the end tag, so the template is incomplete.
    return false;
  }

  // These values apply when the template does not carry the tag.
  std::int16_t lastFrame_ = 9999;
  std::int16_t currentFrame_ = 0;
  std::int16_t display_ = 0;
  std::int16_t countRead_ = 0;

 private:
  bool ReadInt16(std::int16_t& value) {
    std::uint16_t w = 0;
    if (!ReadBinWord(w, in_)) return false;
    value = static_cast<std::int16_t>(w);
    return true;
  }
  bool ReadDouble(double& value) { return ReadBinDoubles(std::span<double>(&value, 1), in_, 1); }
  bool ReadDouble3(double* out) { return ReadBinDoubles(std::span<double>(out, 3), in_, 3); }
  // A 16-bit count that must be `expected`, then the doubles.
  bool ReadCounted(double* out, std::uint16_t expected) {
    std::uint16_t count = 0;
    // The count is checked before the doubles are read, because out has room for exactly the
    // expected number.
    return ReadBinWord(count, in_) && count == expected && ReadBinDoubles(std::span<double>(out, expected), in_, expected);
  }
  bool ExpectTag(std::uint16_t expected) {
    std::uint16_t tag = 0;
    return ReadBinWord(tag, in_) && tag == expected;
  }

  bool ReadKeyframe() {
    if (!keys_.AllocKeyframes(static_cast<std::int32_t>(keys_.frames.size()) + 1)) return false;
    doc_.m_animation.keyframeCount = static_cast<std::int32_t>(keys_.frames.size());
    // The reference holds for the whole method, as the array does not grow again until the next
    // keyframe.
    Keyframe& frame = keys_.frames.back();
    std::int32_t keysRead = 0;
    std::int32_t keysAnnounced = 0;
    int lightsRead = 0;
    bool keyCountSeen = false;
    std::uint16_t tag = 0;
    while (ReadBinWord(tag, in_)) {
      switch (tag) {
        case kAnimTagCount: {
          std::int16_t v = 0;
          if (!ReadInt16(v)) return false;
          frame.frame = v;
          break;
        }
        case kAnimTagKeyCount: {
          std::int16_t v = 0;
          // A second count would drop the keys already read. The blocks
          // grow as keys arrive, so a count the data does not hold costs
          // nothing.
          if (!ReadInt16(v) || v < 0 || keyCountSeen || !frame.AllocateKeys(0)) return false;
          keysAnnounced = v;
          keyCountSeen = true;
          break;
        }
        case kAnimTagKey:
          // Also refuses a key that comes before the count, since nothing has been announced yet.
          if (keysRead >= keysAnnounced) return false;
          // For 100 announced keys the blocks grow to 16, 32, 64 and then 100. Growth is capped at
          // the announced number, so when all keys have arrived keyCount equals it and no spare
          // slots remain.
          if (keysRead >= frame.keyCount &&
              !frame.GrowKeys(std::min(keysAnnounced, std::max(kFirstKeyBlock, 2 * frame.keyCount)))) {
            return false;
          }
          if (!ReadKey(frame, keysRead)) return false;
          ++keysRead;
          break;
        case 5006:
          if (!ReadName(frame.view)) return false;
          break;
        case 6034: {
          std::int16_t v = 0;
          if (!ReadInt16(v)) return false;
          frame.view.projection = v;
          break;
        }
        case 1055:
          if (!ReadDouble(frame.view.scale)) return false;
          break;
        case 1056:
        case 1057:
        case 1058:
          if (!ReadDouble(frame.view.angles[tag - 1056])) return false;
          break;
        case 1060:
        case 1061:
          if (!ReadDouble(frame.view.depth[tag - 1060])) return false;
          break;
        case 2205:
        case 2206:
        case 2207:
          if (!ReadDouble3(frame.view.vectors[tag - 2205])) return false;
          break;
        case 2204:
          if (!ReadDouble3(frame.view.vectors[3])) return false;
          break;
        case kAnimTagLight:
          // Lights fill the slots from 0 in stream order: lights written from slots 0, 2 and 5
          // come back in 0, 1 and 2. More lights than slots make the read fail.
          if (lightsRead >= kDocLightCount || !ReadLight(frame.view.lights[lightsRead])) return false;
          ++lightsRead;
          break;
        case kAnimTagKeyframeEnd:
          // Slots the template did not fill are switched off, so no light is left on from
          // elsewhere.
          for (int i = lightsRead; i < kDocLightCount; ++i) frame.view.lights[i].on = 0;
          // Keys announced but missing make the template damaged.
          return keysRead == keysAnnounced;
        default:  // 6042 and anything unknown
          if (!PassOver(tag, in_)) return false;
          break;
      }
    }
    return false;
  }

  bool ReadName(KeyframeView& view) {
    std::uint16_t length = 0;
    if (!ReadBinWord(length, in_)) return false;
    // A longer name is cut to leave room for the terminator, and the rest is discarded so that the
    // stream stands at the next tag.
    const std::size_t keep = std::min<std::size_t>(length, sizeof view.name - 1);
    std::memset(view.name, 0, sizeof view.name);
    return in_.ReadExact(view.name, keep) && in_.Discard(length - keep);
  }

  // Gathers the key in local values and stores it once the end tag is reached. The caller must
  // have grown the blocks beyond k.
  bool ReadKey(Keyframe& frame, std::int32_t k) {
    const auto i = static_cast<std::size_t>(k);
    double matrix[16];
    IdentityMatrix4(matrix);
    AnimationTransform t = ResetAnimationTransform();
    std::int32_t entity = -1;
    std::uint16_t tag = 0;
    while (ReadBinWord(tag, in_) && tag != kAnimTagKeyEnd) {
      if (tag == kAnimTagEntity) {
        std::int16_t v = 0;
        if (!ReadInt16(v)) return false;
        entity = v;
        // The mark tells MarkAnimatedEntities which entities have keys. An index outside the
        // document is not marked, though its key is still stored.
        if (entity >= 0 && entity < doc_.GetEntityCount()) doc_.SetEntityFlags(entity, kMarkSkipDraw);
      } else if (tag == kAnimTagMatrixRow) {
        // The three rows follow one another.
        if (!ReadCounted(matrix, 4) || !ExpectTag(kAnimTagMatrixRow) || !ReadCounted(matrix + 4, 4) ||
            !ExpectTag(kAnimTagMatrixRow) || !ReadCounted(matrix + 8, 4))
          return false;
      } else if (tag == kAnimTagTransform) {
        double v[11];
        if (!ReadCounted(v, 11)) return false;
        // The order is the one WriteKey uses: centre, scale, rotation, translation.
        t.centre.x = v[0], t.centre.y = v[1], t.centre.z = v[2], t.scale = v[3];
        t.rotation.x = v[4], t.rotation.y = v[5], t.rotation.z = v[6], t.rotation.w = v[7];
        t.translation.x = v[8], t.translation.y = v[9], t.translation.z = v[10];
      } else if (!PassOver(tag, in_)) {
        return false;
      }
    }
    // The loop also ends when the stream does, and the last tag tells the two cases apart.
    if (tag != kAnimTagKeyEnd) return false;
    platform::MemLockGuard<std::int32_t> keys(frame.keys.Handle());
    platform::MemLockGuard<double> matrices(frame.matrices.Handle());
    platform::MemLockGuard<AnimationTransform> transforms(frame.transforms.Handle());
    if (!keys || !matrices || !transforms) return false;
    keys[i] = entity;
    CopyMatrix4(matrix, matrices.get() + 16 * i);
    transforms[i] = t;
    return true;
  }

  bool ReadLight(LightRecord& light) {
    double derived[14] = {};
    std::uint16_t tag = 0;
    double value = 0.0;
    while (ReadBinWord(tag, in_) && tag != kAnimTagLightEnd) {
      // Items that do not carry a double have no place in a light and are passed over.
      if (PayloadOfTag(tag) != TagPayload::kDouble) {
        if (!PassOver(tag, in_)) return false;
        continue;
      }
      if (!ReadDouble(value)) return false;
      // The angles and intensity are kept as floats: a value a float cannot
      // hold would turn into infinity, which no reader takes back.
      if ((tag == 1062 || tag == 1063 || tag == 1064) && !(std::fabs(value) <= std::numeric_limits<float>::max()))
        return false;
      // The values cast here fit a float. One that is not a number was refused as well, because
      // the negated comparison holds for it.
      if (tag == 1062) light.horizontalAngle = static_cast<float>(value);
      else if (tag == 1063) light.verticalAngle = static_cast<float>(value);
      else if (tag == 1064) light.intensity = static_cast<float>(value);
      else if (tag == 1065) derived[0] = value;
      else if (tag >= 1067 && tag <= 1079) derived[tag - 1066] = value;
    }
    if (tag != kAnimTagLightEnd) return false;
    std::memcpy(light.derived, derived, sizeof derived);
    light.on = 1;
    return true;
  }

  CHALVDoc& doc_;
  AnimationKeys& keys_;
  TagSource& in_;
};

// Every entity that a key names becomes selected and gets an identity
// slot in the matrix list; false when a slot cannot be had.
bool MarkAnimatedEntities(CHALVDoc& doc) {
  // Expects the marks set by ReadKey and an empty matrix list. Entities are visited in index
  // order, so the slots are in that order too. Slots cannot be added while a lock is held, and the
  // whole read then fails.
  double identity[16];
  IdentityMatrix4(identity);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    if (!(doc.GetEntityFlags(i) & kMarkSkipDraw)) continue;
    doc.SetEntityFlags(i, kMarkSelected);
    if (!doc.m_entityMatrices.AddSlot()) return false;
    doc.m_entityMatrices.SetLast(i, identity);
    doc.m_entityMatrices.MergeLast();
  }
  return true;
}

void TakeSnapshot(CHALVView& view, const KeyframeView& snap) {
  TakeKeyframeView(snap, view.currentView);
  // The transform is derived from the current view, so it has to be rebuilt after the snapshot has
  // replaced that view.
  view.BuildViewTransform();
}

// Modes 1 and 2 set one switch and clear the other before the hook runs, so the hook sees the new
// state. For another mode the old one is noted before clearing, because the redraw hook is told
// which display was on.
void ApplyDisplayMode(AnimationKeys& keys, int mode, const AnimationApplyHooks& hooks) {
  if (mode == 1 || mode == 2) {
    keys.hiddenLineDisplay = mode == 1;
    keys.shadedDisplay = mode == 2;
    if (hooks.buildZBuffers) hooks.buildZBuffers();
    return;
  }
  const int wasOn = keys.hiddenLineDisplay ? 1 : (keys.shadedDisplay ? 2 : 0);
  keys.hiddenLineDisplay = keys.shadedDisplay = false;
  if (wasOn && hooks.drawSelectionDisplay) hooks.drawSelectionDisplay(wasOn);
}

// Serves both to clear the way for a template and to clean up after a failed read. Keyframes,
// matrix slots, the count and the marks go together, so none refers to another that is gone.
void DiscardAnimation(CHALVDoc& doc, AnimationKeys& keys) {
  keys.FreeKeyframes();
  doc.m_entityMatrices.Free();
  doc.m_animation.keyframeCount = 0;
  doc.ClearSelection(kMarkSkipDraw);
}

}  // namespace

// Returns 1 when the template has been taken over and 0 when not. The old animation is gone in
// both cases, since it is dropped before the first tag is read. Hooks that are not set are
// skipped.
int ReadAnimationKeys(CHALVDoc& doc, AnimationKeys& keys, TagSource& in, const AnimationApplyHooks& hooks) {
  DiscardAnimation(doc, keys);
  TemplateReader reader(doc, keys, in);
  if (!reader.Read()) {
    DiscardAnimation(doc, keys);
    return 0;
  }
  // Set again here because ReadKeyframe stored the count before the keyframes were normalized.
  doc.m_animation.keyframeCount = static_cast<std::int32_t>(keys.frames.size());
  doc.m_animation.lastFrame = reader.lastFrame_;
  if (!MarkAnimatedEntities(doc)) {
    DiscardAnimation(doc, keys);
    return 0;
  }
  // The marks have served their purpose once the matrix slots exist.
  doc.ClearSelection(kMarkSkipDraw);

  doc.m_animation.frame = reader.currentFrame_;
  doc.m_nAnimationFrameCur = reader.currentFrame_;
  if (hooks.showFrame) hooks.showFrame();
  if (hooks.activeView) {
    // The search covers no more keyframes than the template announced. A missing or negative count
    // gives 0, and the view then stays as it is.
    const std::size_t searched = std::min<std::size_t>(keys.frames.size(),
                                                       static_cast<std::size_t>(std::max<int>(reader.countRead_, 0)));
    for (std::size_t i = 0; i < searched; ++i) {
      // The first keyframe with the current frame number supplies the view. When the current frame
      // lies between keyframes, none matches and the view is kept.
      if (keys.frames[i].frame != reader.currentFrame_) continue;
      TakeSnapshot(*hooks.activeView, keys.frames[i].view);
      break;
    }
  }
  // Comes after the snapshot, so the hooks that build or redraw the display work with the new
  // view.
  ApplyDisplayMode(keys, reader.display_, hooks);
  if (hooks.regenerateAll) hooks.regenerateAll();
  if (hooks.showFrameNumber) hooks.showFrameNumber(doc.m_animation.frame);
  return 1;
}
