#pragma once
// How an edit shows what it changed. Without the shading mode each entity
// is erased from every view before the change and drawn again after it;
// with it nothing is drawn one by one: the stored extents of the entities
// before and after are gathered and that box is repainted once in every
// view, the shaded picture marked out of date. Grid headers add no extents
// of their own (their rows do).
//
//   EditRedrawPass pass(doc, ShadingModeSetting());
//   pass.Erase(e);   ... change e ...   pass.Draw(e);
//   pass.Finish();   // (also run by the destructor)
//
// A pass made with kRepaintBox gathers and repaints the box in every mode:
// the style changes of many entities repaint once instead of drawing each.

#include <cstdint>

#include "core/records.h"
#include "document/extents.h"

class CHALVDoc;
class CHALVView;

// The application's "ShadingMode" setting (off without an application).
bool ShadingModeSetting();

class EditRedrawPass {
 public:
  enum Repaint { kPerEntity, kRepaintBox };
  EditRedrawPass(CHALVDoc& doc, bool shadingMode, Repaint repaint = kPerEntity);
  ~EditRedrawPass();
  EditRedrawPass(const EditRedrawPass&) = delete;
  EditRedrawPass& operator=(const EditRedrawPass&) = delete;

  bool ShadingMode() const { return shadingMode_; }
  // Before the change: erased from every view (its back buffer too), or
  // its extents gathered.
  void Erase(std::int32_t entity);
  // After the change: drawn in every view (and its back buffer), or its
  // extents gathered.
  void Draw(std::int32_t entity);
  // Widens the gathered box by the entity's stored extents (while the pass
  // gathers; grid headers skipped).
  void Gather(std::int32_t entity);
  // Widens the gathered box by a box the caller gathered.
  void GatherBox(const Extents& box);
  // Repaints the gathered box in every view once (while the pass gathers),
  // in the shading mode clearing the shaded picture's valid flag. Later
  // calls do nothing.
  void Finish();

 private:
  CHALVDoc& doc_;
  CHALVView* view_;
  bool shadingMode_;
  bool gathering_;
  bool finished_ = false;
  Extents gathered_;
};
