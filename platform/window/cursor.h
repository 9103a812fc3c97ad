#pragma once
// Mouse cursors: the standard shapes and cursors made from a two-colour
// image (AND and XOR masks with a hot spot) or an image file. SetCursor
// shows a cursor over all windows of the program until the next SetCursor
// or RestoreCursor; WaitCursorScope shows the wait cursor for a scope and
// OverrideCursorScope any cursor (animated by its owner through Change).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class StandardCursor {
  kArrow,
  kCross,
  kIBeam,
  kWait,
  kAppStarting,
  kSizeAll,
  kSizeNS,
  kSizeWE,
  kSizeNWSE,
  kSizeNESW,
  kNo,
  kHand,
  kUpArrow,
  kHelp,
  kBlank,     // no cursor shown
  kSplitH,    // a splitter dragged left and right
  kSplitV,    // a splitter dragged up and down
  kOpenHand,  // something that can be grabbed (the last shape)
};

class Cursor {
 public:
  // The arrow.
  Cursor();
  explicit Cursor(StandardCursor shape);
  ~Cursor();
  Cursor(const Cursor& other);
  Cursor& operator=(const Cursor& other);

  // A cursor from masks of width x height bits, rows padded to whole bytes
  // (the bits of a pixel: AND 1 XOR 0 transparent, 0 0 black, 0 1 white,
  // 1 1 inverted, shown black). False when the masks are too short.
  static bool FromMasks(int width, int height, const std::vector<std::uint8_t>& andMask,
                        const std::vector<std::uint8_t>& xorMask, int hotX, int hotY, Cursor& out);
  // A cursor from an image file (PNG, BMP, ...; transparency kept); false
  // when the file cannot be read.
  static bool FromImageFile(const std::string& path, int hotX, int hotY, Cursor& out);
  // A cursor from the bytes of a picture in memory (`format` "ICO", "PNG",
  // ...; transparency kept); false when they cannot be decoded or without a
  // window-system application.
  static bool FromImageData(const std::vector<std::uint8_t>& bytes, const char* format, int hotX, int hotY,
                            Cursor& out);

  bool IsStandard() const;
  StandardCursor Shape() const { return shape_; }
  int HotX() const;
  int HotY() const;
  // Size of a cursor made from an image (0 for standard shapes).
  int Width() const;
  int Height() const;

 private:
  friend struct CursorAccess;
  struct Impl;
  StandardCursor shape_ = StandardCursor::kArrow;
  std::unique_ptr<Impl> impl_;
};

// Shows the cursor over the program's windows; does nothing without a
// widget application.
void SetCursor(const Cursor& cursor);
// Takes back what SetCursor showed (the windows' own cursors again).
void RestoreCursor();
// True while a cursor set by SetCursor is shown.
bool IsCursorSet();
// The standard shape shown over all the program's windows now (SetCursor's
// or an override scope's); nullopt when none shows or it is a picture.
std::optional<StandardCursor> OverrideCursorShape();

// The cursor of the program's active window (of its first top-level window
// when none is active), shown while no override is; does nothing without a
// widget application.
void SetActiveWindowCursor(const Cursor& cursor);

// Shows a cursor over all the program's windows for its life, above what
// SetCursor showed; Change swaps the picture (the frames of an animated
// cursor). Nested scopes are fine; does nothing without a widget application.
class OverrideCursorScope {
 public:
  explicit OverrideCursorScope(const Cursor& cursor);
  ~OverrideCursorScope();
  OverrideCursorScope(const OverrideCursorScope&) = delete;
  OverrideCursorScope& operator=(const OverrideCursorScope&) = delete;

  void Change(const Cursor& cursor);

 private:
  bool active_;
};

// Shows the wait cursor for its life (nested scopes are fine).
class WaitCursorScope {
 public:
  WaitCursorScope();
  ~WaitCursorScope();
  WaitCursorScope(const WaitCursorScope&) = delete;
  WaitCursorScope& operator=(const WaitCursorScope&) = delete;

 private:
  bool active_;
};

}  // namespace platform
