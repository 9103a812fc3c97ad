/*
 * Wraps Qt's cursors in a copyable value and shows them through Qt's application-wide stack of
 * override cursors. A cursor comes from a standard shape, from two masks turned into a pixmap, or
 * from an image file; the last two build a temporary and assign it to the out parameter only at
 * the end, so a failure leaves that untouched. SetCursor, RestoreCursor and WaitCursorScope share
 * the one stack, whose top entry is the cursor on show. Without a GUI application the showing
 * functions do nothing and the pixmap ones return false.
 */
#include "platform/cursor.h"

#include <QApplication>
#include <QBitmap>
#include <QCursor>
#include <QImage>
#include <QPixmap>

namespace platform {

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
  }
  // Reached only by a value outside the enumeration.
  return Qt::ArrowCursor;
}

bool HasGuiApp() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// The highest bit of a byte is its leftmost pixel. With stride 2, pixel x = 10, y = 1 is in byte 1
// * 2 + 1 = 3, shifted down by 7 - 2 = 5.
bool Bit(const std::vector<std::uint8_t>& mask, int stride, int x, int y) {
  return (mask[static_cast<std::size_t>(y * stride + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

Cursor::Cursor() : Cursor(StandardCursor::kArrow) {}

Cursor::Cursor(StandardCursor shape) : shape_(shape), cursor_(std::make_unique<QCursor>(QtShape(shape))) {}

Cursor::~Cursor() = default;

// Each Cursor owns its QCursor, so a copy makes a new one.
Cursor::Cursor(const Cursor& other) : shape_(other.shape_), cursor_(std::make_unique<QCursor>(*other.cursor_)) {}

Cursor& Cursor::operator=(const Cursor& other) {
  if (this != &other) {
    shape_ = other.shape_;
    cursor_ = std::make_unique<QCursor>(*other.cursor_);
  }
  return *this;
}

bool Cursor::FromMasks(int width, int height, const std::vector<std::uint8_t>& andMask,
                       const std::vector<std::uint8_t>& xorMask, int hotX, int hotY, Cursor& out) {
  if (width <= 0 || height <= 0) return false;
  // Rounds up to whole bytes: 17 pixels take 3 bytes, so 4 rows need 12 bytes in each mask. Longer
  // masks are accepted and the rest is ignored.
  const int stride = (width + 7) / 8;
  const std::size_t need = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  if (andMask.size() < need || xorMask.size() < need) return false;
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool a = Bit(andMask, stride, x, y);
      const bool o = Bit(xorMask, stride, x, y);
      QRgb pixel = qRgba(0, 0, 0, 255);  // black, and the inverted pixels shown black
      if (a && !o) pixel = qRgba(0, 0, 0, 0);
      else if (!a && o) pixel = qRgba(255, 255, 255, 255);
      image.setPixel(x, y, pixel);
    }
  }
  // Pixmaps need a GUI application, whereas the QImage above does not.
  if (!HasGuiApp()) return false;
  Cursor made;
  made.shape_ = StandardCursor::kArrow;
  made.cursor_ = std::make_unique<QCursor>(QPixmap::fromImage(image), hotX, hotY);
  out = made;
  return true;
}

bool Cursor::FromImageFile(const std::string& path, int hotX, int hotY, Cursor& out) {
  if (!HasGuiApp()) return false;
  QPixmap pixmap;
  if (!pixmap.load(QString::fromStdString(path))) return false;
  Cursor made;
  made.cursor_ = std::make_unique<QCursor>(pixmap, hotX, hotY);
  out = made;
  return true;
}

// A cursor made from a pixmap reports BitmapCursor. Its Shape() still says kArrow, so ask here
// before trusting Shape().
bool Cursor::IsStandard() const { return cursor_->shape() != Qt::BitmapCursor; }
int Cursor::HotX() const { return IsStandard() ? 0 : cursor_->hotSpot().x(); }
int Cursor::HotY() const { return IsStandard() ? 0 : cursor_->hotSpot().y(); }
int Cursor::Width() const { return IsStandard() ? 0 : cursor_->pixmap().width(); }
int Cursor::Height() const { return IsStandard() ? 0 : cursor_->pixmap().height(); }
const QCursor& Cursor::Qt() const { return *cursor_; }

// One override cursor of Qt's stack belongs to SetCursor; wait scopes push
// their own above it.
void SetCursor(const Cursor& cursor) {
  if (!HasGuiApp()) return;
  // Changing replaces the top entry, setting pushes one. Outside a wait scope, repeated calls thus
  // leave a single entry, which one RestoreCursor takes off.
  if (IsCursorSet()) QGuiApplication::changeOverrideCursor(cursor.Qt());
  else QGuiApplication::setOverrideCursor(cursor.Qt());
}

void RestoreCursor() {
  if (IsCursorSet()) QGuiApplication::restoreOverrideCursor();
}

bool IsCursorSet() { return HasGuiApp() && QGuiApplication::overrideCursor() != nullptr; }

// Remembers whether an entry was pushed, so that the destructor pops only what this scope added.
WaitCursorScope::WaitCursorScope() : active_(HasGuiApp()) {
  if (active_) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursorScope::~WaitCursorScope() {
  // The application may have ended before the scope did.
  if (active_ && HasGuiApp()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform
