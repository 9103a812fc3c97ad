#pragma once
// The key data of a drawing's animation: the keyframes (each fixing, at a
// frame number, the matrix of every animated entity, a snapshot of the view
// and the lights), the per-entity animation matrix list, and the template
// format that writes and reads them as one tagged stream (one stream of the
// drawing file's "ANIMATION TEMPLATES" storage).
//
// The template stream uses the tagged item format with one difference: tags
// 1059 and 1083 carry a 16-bit count and that many doubles.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/records.h"
#include "document/blocktable.h"
#include "document/doctypes.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHALVView;
class TagSink;
class TagSource;

#pragma pack(push, 1)
// One movement of an animated entity: a uniform scale about the centre, a
// turn about the axis through the centre (x, y, z the axis, w the angle in
// radians), then the translation (x, y, z). The w and flag of the centre and
// the translation are not used.
struct AnimationTransform {
  PointRecord centre;
  double scale;
  PointRecord rotation;
  PointRecord translation;
};
#pragma pack(pop)
static_assert(sizeof(AnimationTransform) == 107);

// The reset value: centre at the origin, scale 1, axis (1, 0, 0) with
// angle 0, no translation.
AnimationTransform ResetAnimationTransform();

// The view and lights a keyframe was recorded with.
struct KeyframeView {
  char name[256] = {};
  double scale = 1.0;
  std::int32_t projection = 1;
  // Target point, view direction, up vector and viewer vector (x, y, z, w).
  double vectors[4][4] = {};
  double depth[2] = {0.0, 0.0};
  double angles[3] = {0.0, 0.0, 0.0};
  LightRecord lights[kDocLightCount] = {};
};

// The animation keys' blocks: movable (not copied) between owners.
using KeyBlock = MovableBlock;

inline constexpr std::size_t kMatrixBytes = 16 * sizeof(double);

// One keyframe.
struct Keyframe {
  std::int32_t frame = 0;
  std::int32_t keyCount = 0;
  KeyBlock keys;        // int32 entity index per key
  KeyBlock matrices;    // the key's matrix (16 doubles) per key
  KeyBlock steps;       // the step matrix per key
  KeyBlock transforms;  // AnimationTransform per key
  KeyframeView view;

  // Allocates the four blocks for `count` keys (matrices start as the
  // identity, transforms at the reset value); false when one is refused,
  // the keyframe then holding no keys.
  bool AllocateKeys(std::int32_t count);
  // Grows the four blocks to `count` keys, keeping the keys there (new ones
  // as AllocateKeys makes them); false when one is refused, the keyframe
  // then keeping what it had.
  bool GrowKeys(std::int32_t count);
  void FreeKeys();
};

// The animated entities with their current 4 x 4 matrices (row-major).
class EntityMatrixList {
 public:
  std::int32_t Count() const { return count_; }
  // Appends one slot (key -1, identity matrix); false when a block cannot grow.
  bool AddSlot();
  void SetLast(std::int32_t entity, const double* matrix16);
  // Replaces the matrix of a slot (nothing for a slot out of range).
  void SetAt(std::int32_t slot, const double* matrix16);
  // Folds the last slot into the first earlier slot of the same entity
  // (the earlier matrix becomes last x earlier) and drops it.
  void MergeLast();
  std::int32_t KeyAt(std::int32_t slot) const;
  void MatrixAt(std::int32_t slot, double* out16) const;
  // The slot of the entity (first match), or -1. The first search after a
  // change of the keys sorts them once; later ones are binary searches (the
  // drawers ask once per entity drawn).
  std::int32_t Find(std::int32_t entity) const;
  // Drops every slot keyed to the entity, keeping the order of the rest.
  void Remove(std::int32_t entity);
  void Free();
  // Changes with every change of a key or matrix (a matrix written again
  // with the same values changes nothing): what a drawing made of the
  // matrices is still good while it stays. Unique among all lists.
  std::uint64_t Version() const { return version_; }

 private:
  void Changed();
  friend class EntityMatrixLock;
  // The blocks' addresses while an EntityMatrixLock holds them (null
  // otherwise): KeyAt, MatrixAt and SetAt then take no lock of their own.
  const std::int32_t* HeldKeys() const { return holds_ > 0 ? heldKeys_ : nullptr; }
  double* HeldMatrices() const { return holds_ > 0 ? heldMatrices_ : nullptr; }
  KeyBlock keys_;
  KeyBlock matrices_;
  std::int32_t count_ = 0;
  std::uint64_t version_ = 0;
  mutable int holds_ = 0;
  mutable const std::int32_t* heldKeys_ = nullptr;
  mutable double* heldMatrices_ = nullptr;
  // Keys sorted with their slots (stable, so the first slot of a key comes
  // first); valid until the keys change.
  mutable std::vector<std::pair<std::int32_t, std::int32_t>> index_;
  mutable bool indexed_ = false;
};

// Holds a matrix list's blocks locked for a scope, so that a played frame
// locks them once instead of once per entity it reads or writes. Slots are
// neither added nor removed while it lives (AddSlot, MergeLast, Remove and
// Free refuse then).
class EntityMatrixLock {
 public:
  explicit EntityMatrixLock(const EntityMatrixList& list);
  ~EntityMatrixLock();
  EntityMatrixLock(const EntityMatrixLock&) = delete;
  EntityMatrixLock& operator=(const EntityMatrixLock&) = delete;

 private:
  const EntityMatrixList& list_;
};

// The document's animation: keyframes kept in frame order and the
// animation display switches. The entity matrix list (m_entityMatrices), the
// last frame, the keyframe count and the current frame are the document's
// own members (m_animation.lastFrame, m_animation.keyframeCount,
// m_animation.frame and its property copy m_nAnimationFrameCur).
class AnimationKeys {
 public:
  std::vector<Keyframe> frames;
  bool hiddenLineDisplay = false;
  bool shadedDisplay = false;

  // Grows the array to `count` keyframes (new ones empty); false when refused.
  bool AllocKeyframes(std::int32_t count);
  // Frees every keyframe's blocks and the array.
  void FreeKeyframes();
  // Files the last keyframe (just appended) in frame order: merged into one
  // of the same frame or put in its place (keyframes.h).
  void NormalizeKeyframes();
};

// Work that applying a read animation asks of the views and bars. Each may
// be left empty.
struct AnimationApplyHooks {
  CHALVView* activeView = nullptr;  // takes the snapshot of the current frame
  std::function<void()> showFrame;  // bring the drawing to the current frame
  // Build every view's background (mode 1) and image depth buffers.
  std::function<void()> buildZBuffers;
  // Run the hidden-line (1) or shaded (2) display once after switching it off.
  std::function<void(int mode)> drawSelectionDisplay;
  std::function<void()> regenerateAll;
  // Show the current frame in the animation bar.
  std::function<void(std::int32_t frame)> showFrameNumber;
};

// Template tags.
enum AnimationTag : std::uint16_t {
  kAnimTagStart = 128,
  kAnimTagEnd = 129,
  kAnimTagKeyframe = 130,
  kAnimTagKeyframeEnd = 131,
  kAnimTagLight = 132,
  kAnimTagLightEnd = 133,
  kAnimTagKey = 100,
  kAnimTagKeyEnd = 101,
  kAnimTagLastFrame = 6036,
  kAnimTagCount = 6037,  // keyframe count at the top, frame number inside a keyframe
  kAnimTagCurrentFrame = 6038,
  kAnimTagDisplay = 6039,
  kAnimTagKeyCount = 6040,
  kAnimTagEntity = 6041,
  kAnimTagLightCount = 6042,
  kAnimTagMatrixRow = 1059,
  kAnimTagTransform = 1083,
};

// Writes the template stream; 1, or 0 when the sink refused bytes.
int WriteAnimationKeys(const CHALVDoc& doc, const AnimationKeys& keys, TagSink& out);

// Replaces the animation with the template read (each keyframe filed as it
// is read: the keyframes come out in frame order with unique frames) and the
// document's entity matrix list with identities for the entities the keys
// name, and applies its current frame; 1 on success, 0 on a read error, a
// malformed item or a refused block (the animation is then empty and no
// entity keeps the key mark).
int ReadAnimationKeys(CHALVDoc& doc, AnimationKeys& keys, TagSource& in, const AnimationApplyHooks& hooks = {});
