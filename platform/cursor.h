#pragma once
// Mouse cursors: the standard shapes and cursors made from a two-colour
// image (AND and XOR masks with a hot spot) or an image file. SetCursor
// shows a cursor over all windows of the program until the next SetCursor
// or RestoreCursor; WaitCursorScope shows the wait cursor for a scope.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QCursor;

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

  bool IsStandard() const;
  StandardCursor Shape() const { return shape_; }
  int HotX() const;
  int HotY() const;
  // Size of a cursor made from an image (0 for standard shapes).
  int Width() const;
  int Height() const;
  // The Qt cursor (for widgets that set their own).
  const QCursor& Qt() const;

 private:
  StandardCursor shape_ = StandardCursor::kArrow;
  std::unique_ptr<QCursor> cursor_;
};

// Shows the cursor over the program's windows; does nothing without a
// widget application.
void SetCursor(const Cursor& cursor);
// Takes back what SetCursor showed (the windows' own cursors again).
void RestoreCursor();
// True while a cursor set by SetCursor is shown.
bool IsCursorSet();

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
