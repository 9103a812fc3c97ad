#pragma once
// Drops on a view window: what a drag carries, as far as a drawing view
// takes it (a text: the local path of a dropped file URL, or a plain text),
// and the target the window hands the drag to. Points are client points of
// the window (device pixels); key states are the kMk... bits with kMkAlt.

#include <string>

#include "platform/draw/dc.h"
#include "platform/window/messages.h"

namespace platform {

class ViewWidget;

// Drop effects.
inline constexpr int kDropEffectNone = 0;
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;
inline constexpr int kDropEffectLink = 4;

// Alt held during a drag.
inline constexpr WParam kMkAlt = 0x0020;

struct DropData {
  // False when the drag carries neither a file URL nor a text.
  bool hasText = false;
  // The first file URL's local path (as the file system spells it), else
  // the first line of the text.
  std::string text;
};

class DropTarget {
 public:
  virtual ~DropTarget() = default;
  // Each returns the effect the drop would have here.
  virtual int OnDragEnter(const DropData& data, WParam keys, IntPoint point) = 0;
  virtual int OnDragOver(const DropData& data, WParam keys, IntPoint point) = 0;
  virtual void OnDragLeave() = 0;
  // True when the drop was taken.
  virtual bool OnDrop(const DropData& data, int effect, IntPoint point) = 0;
};

// Makes the window a drop target for `target` (null: no drop target any
// more); false when the window is gone. The target must outlive the
// registration.
bool RegisterDropTarget(ViewWidget& window, DropTarget* target);

}  // namespace platform
