// Control bars and status bars of the window layer.
#include <QApplication>
#include <QBoxLayout>
#include <QColor>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/window.h"
#include "platform/window_qt.h"

namespace platform {

// Takes red from the lowest byte, green from the next and blue from the third: 0x0000FF is pure
// red, and 0xFF8000 gives red 0, green 128, blue 255. The top byte is ignored and the colour is
// opaque.
QColor QtColorOf(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

namespace {

using RightClickHandler = std::function<void(int x, int y)>;

// Paints a strip of buttons: the window colour, then each button's edges,
// light above and left and dark below and right (the other way round while
// pressed), a disabled button's inside filled.
void PaintButtonFaces(QWidget& bar, QPainter& painter, const std::vector<BarButtonFace>& faces) {
  const QPalette& pal = bar.palette();
  painter.fillRect(bar.rect(), pal.window());
  for (const BarButtonFace& b : faces) {
    // QRect's right() is left + width - 1, so with the extra - 1 here a button 20 wide at left 0
    // gets its right edge line at x = 18. Column 19 keeps the window colour and separates
    // neighbouring buttons.
    const QRect r(b.rect.left, b.rect.top, b.rect.Width() - 1, b.rect.Height() - 1);
    painter.setPen(b.pressed ? pal.dark().color() : pal.light().color());
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the two corners that both pairs of lines share (bottom left and top right)
    // take this colour.
    painter.setPen(b.pressed ? pal.light().color() : pal.dark().color());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    // Stays clear of the edge lines just drawn: with edges at 0 and 18 the fill covers 2 to 17.
    if (b.disabled) painter.fillRect(r.adjusted(2, 2, -1, -1), pal.midlight());
  }
}

// Without a widget the point comes back unchanged, as if it were in screen coordinates already.
ScreenPoint ToScreen(const QWidget* widget, int x, int y) {
  const QPoint at = widget ? widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  return {at.x(), at.y()};
}

// A widget that reports right clicks in its own coordinates.
class BarWidget : public QWidget {
 public:
  // With tracking on, moves arrive while no button is held; otherwise onMouseMove would run during
  // drags only.
  explicit BarWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
  RightClickHandler onRightClick;
  RightClickHandler onMouseMove;
  // Returns true when it used the press; on false the press goes on to the base class.
  std::function<bool(int, int)> onLeftButton;
  // Asked again at each paint, so the bar keeps no button state of its own and a change shows
  // after the next repaint. While it is empty the widget paints as a plain QWidget.
  std::function<std::vector<BarButtonFace>()> faces;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMouseMove) {
      const QPoint p = event->position().toPoint();
      onMouseMove(p.x(), p.y());
    }
    // The base class gets the move whether or not a handler ran; it ignores the event, which lets
    // Qt offer it to the parent widget.
    QWidget::mouseMoveEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    if (!faces) return QWidget::paintEvent(event);
    QPainter painter(this);
    PaintButtonFaces(*this, painter, faces());
  }
  // A right press with a handler set ends here, a left press only if its handler returns true.
  // Anything else goes to the base class, which leaves it for the parent widget.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton && onRightClick) {
      const QPoint p = event->position().toPoint();
      onRightClick(p.x(), p.y());
      event->accept();
      return;
    }
    if (event->button() == Qt::LeftButton && onLeftButton) {
      const QPoint p = event->position().toPoint();
      if (onLeftButton(p.x(), p.y())) {
        event->accept();
        return;
      }
    }
    QWidget::mousePressEvent(event);
  }
};

// A status pane: a text with an optional filled strip under it.
class PaneLabel : public QLabel {
 public:
  explicit PaneLabel(QWidget* parent) : QLabel(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContentsMargins(2, 0, 2, 0);
  }
  std::optional<QRect> strip;  // in this pane's coordinates
  // Used only while strip has a value.
  QColor stripColor;

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The strip goes first so that the text lands on top of it. The painter has to be gone before
    // QLabel::paintEvent opens its own on the same widget, which the inner scope ensures.
    if (strip) {
      QPainter painter(this);
      painter.fillRect(*strip, stripColor);
    }
    QLabel::paintEvent(event);
  }
};

}  // namespace

void MessageBeep() {
  // beep() belongs to the widget application, so the call is silent in a program without one.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void ReleaseMouseGrab() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // The grabber can be any widget of the program, not just a bar; it is null when nobody holds the
  // mouse.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

Rect ScreenRect() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      // Right and bottom lie one past the last pixel, while QRect::right() is the last pixel
      // itself. A screen 1920 wide at 0 therefore gives 1920 here, where g.right() would give
      // 1919.
      return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
  }
  // A fixed size for runs without a GUI application or a primary screen, so that callers still get
  // a rectangle that isn't empty.
  return {0, 0, 1024, 768};
}

ScreenPoint MousePointerPosition() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

// ---- ControlBarWindow --------------------------------------------------------------

struct ControlBarWindow::Impl {
  // Qt deletes a child widget along with its parent, so the bar's widget can go before this object
  // does. The QPointer then turns null, which is why the methods test it first.
  QPointer<BarWidget> widget;
};

ControlBarWindow::ControlBarWindow(int id) : id_(id), impl_(std::make_unique<Impl>()) {
  // Starts without a parent and hidden; a window that takes the bar in reparents the widget later,
  // as FloatingBarWindow::Add does.
  impl_->widget = new BarWidget(nullptr);
  impl_->widget->setMinimumHeight(8);
  // Tests find a bar's window by this name.
  impl_->widget->setObjectName(QString("bar %1").arg(id));
}

// Deleting null does nothing, which covers a widget that its parent window has already deleted.
ControlBarWindow::~ControlBarWindow() { delete impl_->widget.data(); }

QWidget* WindowAccess::Widget(const ControlBarWindow& bar) { return bar.impl_->widget.data(); }

void ControlBarWindow::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}

// Asks whether the bar itself was hidden, not whether it can be seen: a bar that is shown inside a
// hidden window still counts as visible.
bool ControlBarWindow::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }

void ControlBarWindow::RepaintNow() {
  // Paints before returning, while Invalidate only queues a paint, which Qt merges with others and
  // runs from the event loop.
  if (impl_->widget) impl_->widget->repaint();
}

void ControlBarWindow::Invalidate() {
  if (impl_->widget) impl_->widget->update();
}

void ControlBarWindow::InvalidateRect(const Rect& part) {
  if (impl_->widget) impl_->widget->update(part.left, part.top, part.Width(), part.Height());
}

void ControlBarWindow::SetRightClickHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onRightClick = std::move(handler);
}

void ControlBarWindow::SetMouseMoveHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onMouseMove = std::move(handler);
}

void ControlBarWindow::SetLeftButtonHandler(std::function<bool(int, int)> handler) {
  if (impl_->widget) impl_->widget->onLeftButton = std::move(handler);
}

void ControlBarWindow::SetButtonFaces(std::function<std::vector<BarButtonFace>()> faces) {
  if (impl_->widget) impl_->widget->faces = std::move(faces);
}

void ControlBarWindow::SetClientSize(int width, int height) {
  if (!impl_->widget) return;
  // The minimum has to change before the size, because resize() doesn't go below the minimum in
  // force. Going from 200 to 100 wide in the other order would stay at 200. The minimum also keeps
  // a layout from squeezing the bar.
  impl_->widget->setMinimumSize(width, height);
  impl_->widget->resize(width, height);
}

int ControlBarWindow::ClientWidth() const { return impl_->widget ? impl_->widget->width() : 0; }
int ControlBarWindow::ClientHeight() const { return impl_->widget ? impl_->widget->height() : 0; }
ScreenPoint ControlBarWindow::ClientToScreen(int x, int y) const { return ToScreen(impl_->widget, x, y); }
// True once the bar sits in another window, and false again after FloatingBarWindow::Remove.
bool ControlBarWindow::HasParentWindow() const { return impl_->widget && impl_->widget->parentWidget(); }

// ---- Pop-up menus ---------------------------------------------------------------------

std::uint16_t TrackPopupMenu(const std::vector<MenuItem>& items, ScreenPoint where, MessageLoop& loop,
                             WindowHandle target) {
  // 0 stands for "nothing chosen": no widget application, a menu closed without a choice, or a
  // termination request.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMenu menu;
  // A std::function rather than a plain lambda, since it calls itself for each nested popup.
  // Separators are tested first, so the other fields of a separator item don't matter.
  std::function<void(QMenu&, const std::vector<MenuItem>&)> fill = [&](QMenu& into,
                                                                       const std::vector<MenuItem>& list) {
    for (const MenuItem& item : list) {
      if (item.separator) {
        into.addSeparator();
      } else if (item.popup) {
        fill(*into.addMenu(QString::fromStdString(item.text)), item.items);
      } else {
        QAction* action = into.addAction(QString::fromStdString(item.text));
        // The id travels as the action's data and is read back after exec(). A submenu's own entry
        // gets no data, which the validity test below relies on.
        action->setData(static_cast<unsigned>(item.id));
        action->setEnabled(!item.grayed);
        // Only items checked at this moment become checkable; the menu lives for one call, so
        // their state never has to change.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
      }
    }
  };
  fill(menu, items);
  const QPoint at(where.x, where.y);
  // A termination request closes the menu as Esc does.
  ModalWaitScope wait([&menu] { menu.close(); });
  // Closing a menu that isn't open yet has no effect, so a request that came before exec() has to
  // be caught here; otherwise the menu would open and wait for the user.
  if (wait.Ended()) return 0;
  // Runs its own event loop and returns when an item is chosen or the menu closes (null in that
  // case).
  QAction* chosen = menu.exec(at);
  // Ended() is asked a second time because the request may have arrived while the menu was open.
  if (wait.Ended() || !chosen || !chosen->data().isValid()) return 0;
  const auto id = static_cast<std::uint16_t>(chosen->data().toUInt());
  // The choice goes out twice: as a kWmCommand message to the target and as the return value.
  loop.PostMessage(target, kWmCommand, MakeCommandWParam(id, kOriginMenu), 0);
  return id;
}

// ---- StatusBarWindow ---------------------------------------------------------------

struct StatusBarWindow::Impl {
  QPointer<BarWidget> widget;
  // In the order of paneWidths, so a pane's number is its index here. The labels are children of
  // the bar widget, which deletes them.
  std::vector<PaneLabel*> panes;
};

StatusBarWindow::StatusBarWindow(int id, std::vector<int> paneWidths)
    : id_(id), impl_(std::make_unique<Impl>()) {
  auto* bar = new BarWidget(nullptr);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  for (int width : paneWidths) {
    auto* pane = new PaneLabel(bar);
    // A positive width is fixed; zero or less makes the pane stretch and share what is left. With
    // {0, 80, 60} the last two keep 80 and 60 pixels and the first takes the rest.
    if (width > 0) {
      pane->setFixedWidth(width);
      layout->addWidget(pane, 0);
    } else {
      layout->addWidget(pane, 1);
    }
    impl_->panes.push_back(pane);
  }
  // Four of the 8 extra pixels go to the layout's top and bottom margins, the others leave room
  // for the pane frames: a font 16 high gives a bar at least 24 high.
  bar->setMinimumHeight(bar->fontMetrics().height() + 8);
  impl_->widget = bar;
}

StatusBarWindow::~StatusBarWindow() { delete impl_->widget.data(); }

QWidget* WindowAccess::Widget(const StatusBarWindow& bar) { return bar.impl_->widget.data(); }

int StatusBarWindow::PaneCount() const { return static_cast<int>(impl_->panes.size()); }

bool StatusBarWindow::SetPaneText(int pane, std::string_view text) {
  if (pane < 0 || pane >= PaneCount()) return false;
  PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  // New text drops the filled strip, so a caller that wants both sets the text first and the fill
  // after it.
  label->strip.reset();
  // The length is passed along because a string_view need not end in a zero byte.
  label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

std::string StatusBarWindow::PaneText(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  return impl_->panes[static_cast<std::size_t>(pane)]->text().toStdString();
}

Rect StatusBarWindow::PaneRect(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  // Qt places the panes only when the layout is activated, normally from the event loop. Doing it
  // now gives the right geometry even before the bar was shown or right after a resize.
  if (impl_->widget && impl_->widget->layout()) impl_->widget->layout()->activate();
  const QRect g = impl_->panes[static_cast<std::size_t>(pane)]->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void StatusBarWindow::SetPaneFill(int pane, std::optional<Rect> strip, std::uint32_t color) {
  if (pane < 0 || pane >= PaneCount()) return;
  PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  if (!strip) {
    label->strip.reset();
  } else {
    // The strip arrives in the bar's coordinates, like the result of PaneRect, and is kept
    // relative to the pane. With the pane at x = 100, a strip from 110 to 130 is stored as x = 10,
    // width 20, and moves along with the pane.
    const QPoint origin = label->geometry().topLeft();
    label->strip = QRect(strip->left - origin.x(), strip->top - origin.y(), strip->Width(), strip->Height());
    label->stripColor = QtColorOf(color);
  }
  label->update();
}

std::optional<Rect> StatusBarWindow::PaneFill(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return std::nullopt;
  const PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  if (!label->strip) return std::nullopt;
  // The reverse of SetPaneFill, using the pane's present position: the stored x = 10 in a pane at
  // 100 comes back as 110.
  const QPoint origin = label->geometry().topLeft();
  const QRect s = label->strip->translated(origin);
  return Rect{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
}

void StatusBarWindow::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}

bool StatusBarWindow::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }

void StatusBarWindow::RepaintNow() {
  // Counts the requests, even when the widget is gone and nothing is painted.
  ++repaints_;
  if (impl_->widget) impl_->widget->repaint();
}

void StatusBarWindow::SetRightClickHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onRightClick = std::move(handler);
}

ScreenPoint StatusBarWindow::ClientToScreen(int x, int y) const { return ToScreen(impl_->widget, x, y); }

void StatusBarWindow::Resize(int width, int height) {
  if (impl_->widget) impl_->widget->resize(width, height);
}

// ---- FloatingBarWindow --------------------------------------------------------------

struct FloatingBarWindow::Impl {
  QPointer<QWidget> window;
  QBoxLayout* row = nullptr;
};

FloatingBarWindow::FloatingBarWindow(const FrameWindow* owner, bool column) : impl_(std::make_unique<Impl>()) {
  // A tool window stays above its owner frame and goes away with it; a null owner makes it
  // independent.
  auto* window = new QWidget(owner ? WindowAccess::Widget(*owner) : nullptr, Qt::Tool | Qt::FramelessWindowHint);
  // Showing the bar must not take the activation, and with it the keyboard, from the window the
  // user works in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  impl_->row = new QBoxLayout(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, window);
  impl_->row->setContentsMargins(2, 2, 2, 2);
  // Ties the window's size to the layout's size hint, so it follows when bars are added, removed
  // or resized.
  impl_->row->setSizeConstraint(QLayout::SetFixedSize);
  impl_->window = window;
}

FloatingBarWindow::~FloatingBarWindow() {
  // The bars belong to their owners: take them out before the window goes.
  if (impl_->window)
    for (QWidget* child : impl_->window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->setParent(nullptr);
  // No child widgets are left by now, so only the window and its layout go.
  delete impl_->window.data();
}

QWidget* WindowAccess::Widget(const FloatingBarWindow& window) { return window.impl_->window.data(); }

void FloatingBarWindow::Add(ControlBarWindow& bar) {
  QWidget* widget = WindowAccess::Widget(bar);
  if (!impl_->window || !widget) return;
  // Reparenting gives the bar a place in this window, but its ControlBarWindow still deletes it;
  // the destructor and Remove keep to that.
  widget->setParent(impl_->window);
  impl_->row->addWidget(widget);
  // setParent() hides a widget, so without this the bar would stay invisible in the window.
  widget->show();
}

void FloatingBarWindow::Remove(ControlBarWindow& bar) {
  QWidget* widget = WindowAccess::Widget(bar);
  if (!impl_->window || !widget) return;
  impl_->row->removeWidget(widget);
  // Leaves the bar hidden and without a parent, ready to be added elsewhere.
  widget->setParent(nullptr);
}

void FloatingBarWindow::MoveTo(int x, int y) {
  if (impl_->window) impl_->window->move(x, y);
}

void FloatingBarWindow::FitToBars() {
  if (impl_->window) impl_->window->adjustSize();
}

void FloatingBarWindow::Show() {
  if (!impl_->window) return;
  impl_->window->show();
  impl_->window->update();
}

void FloatingBarWindow::Hide() {
  if (impl_->window) impl_->window->hide();
}

bool FloatingBarWindow::IsVisible() const { return impl_->window && impl_->window->isVisible(); }
bool FloatingBarWindow::HasCaption() const {
  // Read from the window flags; the constructor asks for a frameless window, so this is false
  // unless the flags are changed later.
  return impl_->window && !(impl_->window->windowFlags() & Qt::FramelessWindowHint);
}
int FloatingBarWindow::X() const { return impl_->window ? impl_->window->x() : 0; }
int FloatingBarWindow::Y() const { return impl_->window ? impl_->window->y() : 0; }
int FloatingBarWindow::Width() const { return impl_->window ? impl_->window->width() : 0; }
int FloatingBarWindow::Height() const { return impl_->window ? impl_->window->height() : 0; }

}  // namespace platform
