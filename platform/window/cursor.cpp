/*
 * Wraps a Qt cursor in a copyable value and puts it on screen in two ways: through the
 * application's stack of override cursors, or as the own cursor of one window. A Cursor starts
 * from a standard shape, a pair of bit masks or an image, and the free functions and scopes read
 * its QCursor through CursorAccess. SetCursor, RestoreCursor and both scope classes share Qt's
 * single override stack, so pushes and pops must balance and nested scopes must end in reverse
 * order. Without a GUI application the override functions do nothing and the mask and image
 * loaders return false.
 */
#include "platform/window/cursor.h"

#include <utility>

#include <QApplication>
#include <QWidget>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>

#include "platform/window/cursor_qt.h"

namespace platform {

struct Cursor::Impl {
  explicit Impl(QCursor shown) : cursor(std::move(shown)) {}
  QCursor cursor;
};

namespace {

Qt::CursorShape QtShape(StandardCursor shape) {
  switch (shape) {
    case StandardCursor::kArrow: return Qt::ArrowCursor;
    case StandardCursor::kCross: return Qt::CrossCursor;
    case StandardCursor::kIBeam: return Qt::IBeamCursor;
    case StandardCursor::kWait: return Qt::WaitCursor;
    case StandardCursor::kAppStarting: return Qt::BusyCursor;
    case StandardCursor::kSizeAll: return Qt::SizeAllCursor;
    case StandardCursor::kSizeNS: return Qt::SizeVerCursor;
    case StandardCursor::kSizeWE: return Qt::SizeHorCursor;
    case StandardCursor::kSizeNWSE: return Qt::SizeFDiagCursor;
    case StandardCursor::kSizeNESW: return Qt::SizeBDiagCursor;
    case StandardCursor::kNo: return Qt::ForbiddenCursor;
    case StandardCursor::kHand: return Qt::PointingHandCursor;
    case StandardCursor::kUpArrow: return Qt::UpArrowCursor;
    case StandardCursor::kHelp: return Qt::WhatsThisCursor;
    case StandardCursor::kBlank: return Qt::BlankCursor;
    case StandardCursor::kSplitH: return Qt::SplitHCursor;
    case StandardCursor::kSplitV: return Qt::SplitVCursor;
    case StandardCursor::kOpenHand: return Qt::OpenHandCursor;
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return Qt::ArrowCursor;
}

// The cast gives null both when no application object exists and when it is a plain
// QCoreApplication without a GUI.
bool HasGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Rows are stride bytes apart and the leftmost pixel is the highest bit. With stride 2, x = 9 and
// y = 1 select byte 3, shifted right by 6. The caller must have checked the mask's size.
bool Bit(const std::vector<std::uint8_t>& mask, int stride, int x, int y) {
  return (mask[static_cast<std::size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

Cursor::Cursor() : Cursor(StandardCursor::kArrow) {}

Cursor::Cursor(StandardCursor shape) : shape_(shape), impl_(std::make_unique<Impl>(QCursor(QtShape(shape)))) {}

Cursor::~Cursor() = default;

// Each Cursor owns its Impl, so a copy gets a new one and a later CursorAccess::Set on either
// leaves the other unchanged.
Cursor::Cursor(const Cursor& other) : shape_(other.shape_), impl_(std::make_unique<Impl>(*other.impl_)) {}

Cursor& Cursor::operator=(const Cursor& other) {
  if (this != &other) {
    shape_ = other.shape_;
    impl_ = std::make_unique<Impl>(*other.impl_);
  }
  return *this;
}

const QCursor& CursorAccess::Qt(const Cursor& cursor) { return cursor.impl_->cursor; }
// Replaces only the Qt cursor; shape_ keeps its value.
void CursorAccess::Set(Cursor& cursor, const QCursor& qt) { cursor.impl_->cursor = qt; }

bool Cursor::FromMasks(int width, int height, const std::vector<std::uint8_t>& andMask,
                       const std::vector<std::uint8_t>& xorMask, int hotX, int hotY, Cursor& out) {
  if (width <= 0 || height <= 0) return false;
  // Rounds up to whole bytes: a width of 10 takes 2 bytes per row. Masks longer than needed are
  // accepted, shorter ones refused.
  const int stride = (width + 7) / 8;
  const std::size_t need = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  if (andMask.size() < need || xorMask.size() < need) return false;
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool a = Bit(andMask, stride, x, y);
      const bool o = Bit(xorMask, stride, x, y);
      QRgb pixel = qRgba(0, 0, 0, 255);  // black, and the inverted pixels shown black
      // AND set with XOR clear is transparent, AND clear with XOR set is white; the other two
      // pairs keep the black default.
      if (a && !o) pixel = qRgba(0, 0, 0, 0);
      else if (!a && o) pixel = qRgba(255, 255, 255, 255);
      image.setPixel(x, y, pixel);
    }
  }
  // QImage works without a GUI application but QPixmap does not, so this must come before the
  // conversion below. On every failure out is left untouched.
  if (!HasGuiApp()) return false;
  Cursor made;
  made.shape_ = StandardCursor::kArrow;
  CursorAccess::Set(made, QCursor(QPixmap::fromImage(image), hotX, hotY));
  out = made;
  return true;
}

bool Cursor::FromImageFile(const std::string& path, int hotX, int hotY, Cursor& out) {
  if (!HasGuiApp()) return false;
  QPixmap pixmap;
  if (!pixmap.load(QString::fromStdString(path))) return false;
  Cursor made;
  CursorAccess::Set(made, QCursor(pixmap, hotX, hotY));
  out = made;
  return true;
}

bool Cursor::FromImageData(const std::vector<std::uint8_t>& bytes, const char* format, int hotX, int hotY,
                           Cursor& out) {
  if (!HasGuiApp()) return false;
  QImage image;
  if (!image.loadFromData(bytes.data(), static_cast<int>(bytes.size()), format)) return false;
  Cursor made;
  CursorAccess::Set(made, QCursor(QPixmap::fromImage(image), hotX, hotY));
  out = made;
  return true;
}

// Asks the Qt cursor and not shape_, because cursors made from masks or images still carry kArrow
// there.
bool Cursor::IsStandard() const { return impl_->cursor.shape() != Qt::BitmapCursor; }
int Cursor::HotX() const { return IsStandard() ? 0 : impl_->cursor.hotSpot().x(); }
int Cursor::HotY() const { return IsStandard() ? 0 : impl_->cursor.hotSpot().y(); }
int Cursor::Width() const { return IsStandard() ? 0 : impl_->cursor.pixmap().width(); }
int Cursor::Height() const { return IsStandard() ? 0 : impl_->cursor.pixmap().height(); }

// One override cursor of Qt's stack belongs to SetCursor; wait scopes push
// their own above it.
void SetCursor(const Cursor& cursor) {
  if (!HasGuiApp()) return;
  // Starting from an empty stack, the first call pushes and later ones replace the top entry, so
  // one RestoreCursor undoes them all.
  if (IsCursorSet()) QGuiApplication::changeOverrideCursor(CursorAccess::Qt(cursor));
  else QGuiApplication::setOverrideCursor(CursorAccess::Qt(cursor));
}

void RestoreCursor() {
  if (IsCursorSet()) QGuiApplication::restoreOverrideCursor();
}

bool IsCursorSet() { return HasGuiApp() && QGuiApplication::overrideCursor() != nullptr; }

std::optional<StandardCursor> OverrideCursorShape() {
  if (!IsCursorSet()) return std::nullopt;
  const Qt::CursorShape shown = QGuiApplication::overrideCursor()->shape();
  // Inverts QtShape by trying each value in turn, which relies on kArrow being the first
  // enumerator and kOpenHand the last. A bitmap cursor matches none and gives nullopt.
  for (int s = static_cast<int>(StandardCursor::kArrow); s <= static_cast<int>(StandardCursor::kOpenHand); ++s) {
    const auto shape = static_cast<StandardCursor>(s);
    if (QtShape(shape) == shown) return shape;
  }
  return std::nullopt;
}

void SetActiveWindowCursor(const Cursor& cursor) {
  // Widgets need a full QApplication, so a QGuiApplication alone is not enough here.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* window = QApplication::activeWindow();
  // With no active window, the first top-level widget, if there is one, takes the cursor instead.
  if (!window) {
    const auto tops = QApplication::topLevelWidgets();
    if (!tops.isEmpty()) window = tops.front();
  }
  if (window) window->setCursor(CursorAccess::Qt(cursor));
}

OverrideCursorScope::OverrideCursorScope(const Cursor& cursor) : active_(HasGuiApp()) {
  if (active_) QGuiApplication::setOverrideCursor(CursorAccess::Qt(cursor));
}

OverrideCursorScope::~OverrideCursorScope() {
  // active_ records that the constructor pushed, so only a matching entry is popped; the
  // application is checked again because it may have gone before the scope ends.
  if (active_ && HasGuiApp()) QGuiApplication::restoreOverrideCursor();
}

void OverrideCursorScope::Change(const Cursor& cursor) {
  // Replaces the top of the stack, which is this scope's entry only while nothing has been pushed
  // above it.
  if (active_ && HasGuiApp()) QGuiApplication::changeOverrideCursor(CursorAccess::Qt(cursor));
}

WaitCursorScope::WaitCursorScope() : active_(HasGuiApp()) {
  if (active_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursorScope::~WaitCursorScope() {
  if (active_ && HasGuiApp()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
