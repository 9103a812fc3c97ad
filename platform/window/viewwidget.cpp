// The view's window over Qt: a client widget that turns Qt's events into
// the view's messages and blits the view's image, and two scroll bars.

#include "platform/window/viewwidget.h"

#include "platform/draw/image_qt.h"
#include "platform/window/viewwidget_qt.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/draw/bitmap.h"
#include "platform/window/drop_qt.h"
#include "platform/window/tablet_qt.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace platform {

namespace {

MsgId ButtonMessage(Qt::MouseButton button, QEvent::Type type) {
  const bool dbl = type == QEvent::MouseButtonDblClick;
  const bool down = type == QEvent::MouseButtonPress;
  switch (button) {
    case Qt::LeftButton: return dbl ? kWmLButtonDblClk : down ? kWmLButtonDown : kWmLButtonUp;
    case Qt::RightButton: return dbl ? kWmRButtonDblClk : down ? kWmRButtonDown : kWmRButtonUp;
    case Qt::MiddleButton: return dbl ? kWmMButtonDblClk : down ? kWmMButtonDown : kWmMButtonUp;
    default: return kWmNull;
  }
}

LParam ClientPoint(const QPointF& p) {
  return MakeLParam(static_cast<int>(p.x()), static_cast<int>(p.y()));
}

}  // namespace

WParam MouseKeyFlags(unsigned qtButtons, unsigned qtModifiers) {
  WParam flags = 0;
  if (qtButtons & Qt::LeftButton) flags |= kMkLButton;
  if (qtButtons & Qt::RightButton) flags |= kMkRButton;
  if (qtButtons & Qt::MiddleButton) flags |= kMkMButton;
  if (qtModifiers & Qt::ShiftModifier) flags |= kMkShift;
  if (qtModifiers & Qt::ControlModifier) flags |= kMkControl;
  return flags;
}

// The window: the client area and the two scroll bars in a grid. Whichever
// of it and its ViewWidget goes first takes the other with it.
class ViewWidget::Frame : public QWidget {
 public:
  explicit Frame(ViewWidget& view) : owner(&view) {}
  ~Frame() override {
    if (!owner) return;
    ViewWidget* gone = owner;
    owner = nullptr;
    gone->frame_ = nullptr;
    delete gone;
  }
  const Bitmap* Surface() const { return owner ? owner->surface_ : nullptr; }

  ViewWidget* owner;
  Client* client = nullptr;
  QScrollBar* bars[2] = {nullptr, nullptr};
};

// The client area: every event goes to the target as a message.
class ViewWidget::Client : public QWidget {
 public:
  Client(Frame& frame, MessageLoop& loop, WindowHandle target)
      : QWidget(&frame), frame_(frame), loop_(loop), target_(target) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAttribute(Qt::WA_TabletTracking);  // pen moves without a button reach tabletEvent
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(1, 1);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect box = event->rect();
    loop_.SendMessage(target_, kWmPaint, static_cast<WParam>(MakeLParam(box.left(), box.top())),
                      MakeLParam(box.right() + 1, box.bottom() + 1));
    QPainter painter(this);
    const Bitmap* surface = frame_.Surface();
    if (surface && !surface->IsNull()) {
      // A surface still all of its fill colour is shown as that colour
      // (reading it would write all its pixels first).
      if (surface->Image().IsUniform())
        painter.fillRect(box & QRect(0, 0, surface->Width(), surface->Height()), QColor::fromRgb(surface->Image().UniformPixel()));
      else
        painter.drawImage(box.topLeft(), WrapAsQImage(surface->Image()), box);
      const QRect covered(0, 0, surface->Width(), surface->Height());
      const QRegion rest = QRegion(box) - QRegion(covered);
      for (const QRect& r : rest) painter.fillRect(r, palette().window());
    } else {
      painter.fillRect(box, palette().window());
    }
  }
  void resizeEvent(QResizeEvent* event) override {
    loop_.SendMessage(target_, kWmSize, 0, MakeLParam(event->size().width(), event->size().height()));
  }
  void mouseMoveEvent(QMouseEvent* e) override { PostMouse(kWmMouseMove, *e); }
  void mousePressEvent(QMouseEvent* e) override {
    // A click into a view without the keyboard gives it the keyboard before
    // the click arrives, as the window system does with a click into another
    // window: the window system's own word on it may come after the click.
    if (!hasFocus()) {
      const WParam fromOwnWindow = QApplication::focusWidget() != nullptr ? 1 : 0;
      loop_.PostMessage(target_, kWmSetFocus, fromOwnWindow, 0);
      focusGiven_ = true;
      activateWindow();
      setFocus(Qt::MouseFocusReason);
    }
    PostMouse(ButtonMessage(e->button(), e->type()), *e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override { PostMouse(ButtonMessage(e->button(), e->type()), *e); }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    PostMouse(ButtonMessage(e->button(), e->type()), *e);
  }
  void wheelEvent(QWheelEvent* e) override {
    const int delta = e->angleDelta().y();
    const WParam keys = MouseKeyFlags(static_cast<unsigned>(e->buttons().toInt()),
                                      static_cast<unsigned>(e->modifiers().toInt()));
    const WParam packed = (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | keys;
    loop_.PostInputMessage(target_, kWmMouseWheel, packed, ClientPoint(e->position()));
  }
  void keyPressEvent(QKeyEvent* e) override {
    const std::uint16_t vk = VirtualKeyFromQt(e->key());
    if (vk) loop_.PostInputMessage(target_, kWmKeyDown, vk, 1);
    const QString text = e->text();
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20) {
      loop_.PostInputMessage(target_, kWmChar, text.at(0).unicode(), 1);
    }
    if (!vk && text.isEmpty()) QWidget::keyPressEvent(e);
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Alt) {
      // Alt is a system key: its release ends an Alt pan.
      loop_.PostInputMessage(target_, kWmSysKeyUp, kVkMenu, 1);
      return;
    }
    const std::uint16_t vk = VirtualKeyFromQt(e->key());
    if (vk) loop_.PostInputMessage(target_, kWmKeyUp, vk, 1);
  }
  // A popup menu takes the keyboard only while it is open and gives it back
  // when it closes: for the program the view keeps the focus all along (a
  // menu takes no focus from the window it belongs to).
  void focusInEvent(QFocusEvent* e) override {
    if (e->reason() == Qt::PopupFocusReason) return;
    // The click that gave the focus has told the view already.
    if (std::exchange(focusGiven_, false)) return;
    const WParam fromOwnWindow = e->reason() == Qt::ActiveWindowFocusReason ? 0 : 1;
    loop_.PostMessage(target_, kWmSetFocus, fromOwnWindow, 0);
  }
  void leaveEvent(QEvent*) override {
    loop_.SendMessage(target_, kWmSetCursor, target_, MakeLParam(kHitNowhere, 0));
  }
  void focusOutEvent(QFocusEvent* e) override {
    if (e->reason() == Qt::PopupFocusReason) return;
    loop_.PostMessage(target_, kWmKillFocus, 0, 0);
  }
  // A pen or puck event is a packet of the tracing context open for the
  // view, when there is one; otherwise Qt makes mouse events of it.
  void tabletEvent(QTabletEvent* e) override {
    if (!DeliverTabletEvent(target_, *e)) e->ignore();
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (dropTarget) DeliverDragEnter(*dropTarget, *e);
    else e->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (dropTarget) DeliverDragMove(*dropTarget, *e);
    else e->ignore();
  }
  void dragLeaveEvent(QDragLeaveEvent*) override {
    if (dropTarget) DeliverDragLeave(*dropTarget);
  }
  void dropEvent(QDropEvent* e) override {
    if (dropTarget) DeliverDrop(*dropTarget, *e);
    else e->ignore();
  }

 public:
  DropTarget* dropTarget = nullptr;

 private:
  void PostMouse(MsgId message, const QMouseEvent& e) {
    if (message == kWmNull) return;
    // The cursor shape is chosen before the message, as the window system
    // asks for it on every mouse event over the client area.
    loop_.SendMessage(target_, kWmSetCursor, target_, MakeLParam(kHitClient, static_cast<int>(message)));
    const WParam keys = MouseKeyFlags(static_cast<unsigned>(e.buttons().toInt()),
                                      static_cast<unsigned>(e.modifiers().toInt()));
    loop_.PostInputMessage(target_, message, keys, ClientPoint(e.position()));
  }

  Frame& frame_;
  MessageLoop& loop_;
  WindowHandle target_;
  bool focusGiven_ = false;  // a click gave the focus before the window system did
};

ViewWidget::ViewWidget(MessageLoop& loop, WindowHandle target)
    : loop_(loop), target_(target), frame_(new Frame(*this)) {
  auto* grid = new QGridLayout(frame_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  frame_->client = new Client(*frame_, loop, target);
  grid->addWidget(frame_->client, 0, 0);
  for (int bar = kSbHorz; bar <= kSbVert; ++bar) {
    auto* scroll = new QScrollBar(bar == kSbHorz ? Qt::Horizontal : Qt::Vertical, frame_);
    scroll->setRange(0, 0);
    frame_->bars[bar] = scroll;
    if (bar == kSbHorz) grid->addWidget(scroll, 1, 0);
    else grid->addWidget(scroll, 0, 1);
    QObject::connect(scroll, &QAbstractSlider::actionTriggered, frame_, [this, bar, scroll](int action) {
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: SendScroll(bar, kSbLineDown, scroll->sliderPosition()); break;
        case QAbstractSlider::SliderSingleStepSub: SendScroll(bar, kSbLineUp, scroll->sliderPosition()); break;
        case QAbstractSlider::SliderPageStepAdd: SendScroll(bar, kSbPageDown, scroll->sliderPosition()); break;
        case QAbstractSlider::SliderPageStepSub: SendScroll(bar, kSbPageUp, scroll->sliderPosition()); break;
        case QAbstractSlider::SliderMove: SendScroll(bar, kSbThumbTrack, scroll->sliderPosition()); break;
        default: break;
      }
    });
    QObject::connect(scroll, &QAbstractSlider::sliderReleased, frame_,
                     [this, bar, scroll]() { SendScroll(bar, kSbThumbPosition, scroll->sliderPosition()); });
  }
  frame_->setFocusProxy(frame_->client);
}

ViewWidget::~ViewWidget() {
  if (onDestroyed) onDestroyed();
  if (Frame* frame = frame_) {
    frame_ = nullptr;
    frame->owner = nullptr;
    delete frame;
  }
}

namespace {

QScrollBar* BarOf(QScrollBar* const (&bars)[2], int bar) {
  return bar == kSbHorz || bar == kSbVert ? bars[bar] : nullptr;
}

}  // namespace

QWidget* ViewWidgetAccess::Window(const ViewWidget& view) { return view.frame_; }
QWidget* ViewWidgetAccess::Client(const ViewWidget& view) { return view.frame_ ? view.frame_->client : nullptr; }
QScrollBar* ViewWidgetAccess::Bar(const ViewWidget& view, int bar) {
  return view.frame_ ? BarOf(view.frame_->bars, bar) : nullptr;
}

bool ViewWidgetAccess::SetDropTarget(ViewWidget& view, DropTarget* target) {
  if (!view.frame_ || !view.frame_->client) return false;
  view.frame_->client->dropTarget = target;
  view.frame_->client->setAcceptDrops(target != nullptr);
  return true;
}

int ViewWidget::ClientWidth() const { return frame_->client->width(); }
int ViewWidget::ClientHeight() const { return frame_->client->height(); }

void ViewWidget::TakeFocus() { frame_->client->setFocus(Qt::OtherFocusReason); }

bool ViewWidget::IsScreenCursorInside() const {
  const QWidget* client = frame_->client;
  return client->isVisible() && client->rect().contains(client->mapFromGlobal(QCursor::pos()));
}

void ViewWidget::SetScreenCursor(int x, int y) { QCursor::setPos(frame_->client->mapToGlobal(QPoint(x, y))); }

void ViewWidget::WarpPointer(int& x, int& y) {
  QCursor::setPos(frame_->client->mapToGlobal(QPoint(x, y)));
  DrainMessages(loop_, kWmMouseMove, kWmMouseMove);
  PointerPosition(x, y);
}

void ViewWidget::PointerPosition(int& x, int& y) const {
  const QPoint at = frame_->client->mapFromGlobal(QCursor::pos());
  x = at.x();
  y = at.y();
}

void ViewWidget::SetCapture() { frame_->client->grabMouse(); }

void ViewWidget::ReleaseCapture() {
  if (HasCapture()) frame_->client->releaseMouse();
}

bool ViewWidget::HasCapture() const { return QWidget::mouseGrabber() == frame_->client; }

int ViewWidget::CursorHitTest() const { return IsScreenCursorInside() ? kHitClient : kHitNowhere; }

Image ViewWidget::GrabClient() const { return FromQImage(frame_->client->grab().toImage()); }

void ViewWidget::ClientToScreen(int& x, int& y) const {
  const QPoint at = frame_->client->mapToGlobal(QPoint(x, y));
  x = at.x();
  y = at.y();
}

void ViewWidget::Present() { frame_->client->update(); }

void ViewWidget::Present(int left, int top, int right, int bottom) {
  frame_->client->update(QRect(left, top, right - left, bottom - top));
}

void ViewWidget::ShowScrollBars(bool show) {
  barsShown_ = show;
  for (QScrollBar* bar : frame_->bars) bar->setVisible(show);
}

void ViewWidget::SetScrollInfo(int bar, int minimum, int maximum, int page, int position) {
  QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  if (!scroll) return;
  const QSignalBlocker block(scroll);
  // Our maximum is the last position a page can start at plus the page,
  // as the system's bars count it; Qt's maximum is that last position.
  scroll->setRange(minimum, std::max(minimum, maximum - page));
  scroll->setPageStep(std::max(1, page));
  scroll->setSingleStep(20);
  scroll->setValue(position);
  userMax_[bar] = maximum;
}

void ViewWidget::SetScrollPos(int bar, int position) {
  QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  if (!scroll) return;
  const QSignalBlocker block(scroll);
  scroll->setValue(position);
}

int ViewWidget::ScrollPos(int bar) const {
  const QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  return scroll ? scroll->value() : 0;
}
int ViewWidget::ScrollMin(int bar) const {
  const QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  return scroll ? scroll->minimum() : 0;
}
int ViewWidget::ScrollMax(int bar) const { return bar == kSbHorz || bar == kSbVert ? userMax_[bar] : 0; }
int ViewWidget::ScrollPage(int bar) const {
  const QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  return scroll ? scroll->pageStep() : 0;
}

bool ViewWidget::ClickScrollBar(int bar, int code) {
  QScrollBar* scroll = ViewWidgetAccess::Bar(*this, bar);
  if (!scroll) return false;
  switch (code) {
    case kSbLineUp: scroll->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case kSbLineDown: scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case kSbPageUp: scroll->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case kSbPageDown: scroll->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    default: return false;
  }
}

void ViewWidget::SendScroll(int bar, int code, int position) {
  const MsgId message = bar == kSbHorz ? kWmHScroll : kWmVScroll;
  loop_.SendMessage(target_, message, static_cast<WParam>(MakeLParam(code, position)), 0);
}

}  // namespace platform
