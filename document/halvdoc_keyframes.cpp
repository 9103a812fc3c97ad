// The document's keyframe operations: recording, deleting and copying a
// keyframe, bringing the drawing to a frame, and the moving centre of an
// entity.

#include <cstring>

#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "view/halvview.h"

namespace {

constexpr unsigned kTypeGridRow = 33;

// Grid rows, bitmaps, texts, attributes and hatches take no keys.
bool TakesKey(unsigned type) { return type != 33 && type != 90 && type != 13 && type != 15 && type != 17; }

// The stored count repeats the size of the frame array, so it must be called after every change to
// that array.
void SyncCount(CHALVDoc& doc) {
  doc.m_animation.keyframeCount = static_cast<std::int32_t>(doc.m_animationKeys.frames.size());
}

}  // namespace

// Recording, deleting and copying end here, because films built from the earlier keyframes no
// longer match.
void CHALVDoc::MarkAnimationChanged() {
  for (CHALVView* view : Views()) {
    view->keyframeFilmValid = false;
    view->walkThroughFilmValid = false;
  }
  m_animationTemplateState = AnimationTemplateState::kAsk;
}

void CHALVDoc::RecordKeyframe() {
  std::vector<std::int32_t> entities;
  for (std::int32_t i = 0; i < GetEntityCount(); ++i)
    if ((GetLayerStatus(GetEntityLayer(i)) & kLayerVisible) && TakesKey(GetEntityType(i))) entities.push_back(i);
  if (entities.empty()) return;
  KeyframeArray& frames = m_animationKeys.frames;
  Keyframe record;
  if (!record.AllocateKeys(static_cast<std::int32_t>(entities.size()))) return;
  record.frame = m_animation.frame;
  {
    // The locks live only in this block and are gone before the record is moved into the array. If
    // one fails, nothing is recorded.
    platform::MemLockGuard<std::int32_t> keys(record.keys.Handle());
    platform::MemLockGuard<double> matrices(record.matrices.Handle());
    platform::MemLockGuard<AnimationTransform> increments(record.transforms.Handle());
    if (!keys || !matrices || !increments) return;
    for (std::size_t s = 0; s < entities.size(); ++s) {
      const std::int32_t e = entities[s];
      keys[s] = e;
      m_entityMatrices.MatrixAt(m_entityMatrices.Find(e), matrices.get() + 16 * s);  // identity without a slot
      // Only selected entities get the transform being edited; the others are keyed with the reset
      // one. The reset after this block must stay behind the loop, which still reads the edited
      // transform.
      increments[s] = (GetEntityFlags(e) & kMarkSelected) ? m_animationTransform : ResetAnimationTransform();
    }
  }
  SetAnimationTransform(ResetAnimationTransform());
  FillKeyframe(record.view, nullptr, ActiveDrawingView(), this);
  try {
    frames.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return;
  }
  NormalizeKeyframes(frames);
  // Counted after normalising, so the count is that of the array as it finally stands.
  SyncCount(*this);
  MarkAnimationChanged();
}

// When no keyframe was deleted, the count and the films stay untouched.
bool CHALVDoc::DeleteKeyframe() {
  if (!DeleteKeyframeAt(m_animationKeys.frames, m_animation.frame)) return false;
  SyncCount(*this);
  MarkAnimationChanged();
  return true;
}

bool CHALVDoc::CopyKeyframe(std::int32_t target, std::int32_t source) {
  if (!CopyKeyframeTo(m_animationKeys.frames, target, source)) return false;
  SyncCount(*this);
  MarkAnimationChanged();
  return true;
}

void CHALVDoc::ApplyKeyframeLights(std::int32_t frame) {
  const int k = LightsKeyframeAt(m_animationKeys.frames, frame);
  if (k < 0) return;
  const KeyframeView& view = m_animationKeys.frames[static_cast<std::size_t>(k)].view;
  for (int l = 0; l < kDocLightCount; ++l) SetLight(l, view.lights[l]);
}

void CHALVDoc::ShowAnimationFrame() {
  const KeyframeArray& frames = m_animationKeys.frames;
  // A single keyframe leaves nothing to move between, so the view, lights and matrices stay as
  // they are.
  if (frames.size() < 2) return;
  const std::int32_t f = m_animation.frame;
  if (CHALVView* view = ActiveDrawingView()) {
    if (ViewAtFrame(frames, f, view->caption, view->currentView)) view->BuildViewTransform();
  }
  ApplyKeyframeLights(f);
  EntityMatricesAtFrame(frames, f, m_entityMatrices);
}

bool CHALVDoc::InterpolateKeyframePosition(std::int32_t entity, std::int32_t frame, double* x, double* y,
                                           double* z) const {
  const KeyframeArray& frames = m_animationKeys.frames;
  // Also bounds the search below: the last keyframe is not before the frame, so the loop stops
  // inside the array.
  if (frames.empty() || frames.back().frame < frame) return false;
  std::size_t q = 0;
  while (frames[q].frame < frame) ++q;
  while (entity > 0 && GetEntityType(entity) == kTypeGridRow) --entity;
  // The entity may have been stepped back from a grid row to the entity ahead of its rows, since
  // rows take no keys of their own.
  const int slot = KeyframeSlotOf(frames[q], entity);
  if (slot < 0) return false;
  platform::MemLockGuard<AnimationTransform> increments(frames[q].transforms.Handle());
  if (!increments) return false;
  const AnimationTransform& t = increments[static_cast<std::size_t>(slot)];
  if (StaysStill(t)) return false;
  // The share of the translation reached. Between keyframes 10 and 20, frame 15 gives 0.5, so a
  // centre x of 4 with a translation of 6 yields 7. On a keyframe, or before the first one, the
  // full translation counts.
  double f = 1.0;
  if (frame != frames[q].frame && q > 0)
    f = (static_cast<double>(frame) - frames[q - 1].frame) / (static_cast<double>(frames[q].frame) - frames[q - 1].frame);
  *x = t.centre.x + t.translation.x * f;
  *y = t.centre.y + t.translation.y * f;
  *z = t.centre.z + t.translation.z * f;
  return true;
}
