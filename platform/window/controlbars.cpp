// Control bars and status bars of the window layer.
#include <QApplication>
#include <QBackingStore>
#include <QBoxLayout>
#include <QColor>
#include <QCursor>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QToolBar>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "platform/window/controlbars.h"
#include "platform/draw/dc.h"
#include "platform/draw/image_qt.h"
#include "platform/system/profile.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace platform {

QColor QtColorOf(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

namespace {

using RightClickHandler = std::function<void(int x, int y)>;

// The images of a bar: the well with its grey made transparent, and the
// engraved form shown on disabled buttons.
struct ImageWell {
  QImage normal;
  QImage engraved;  // dark grey where the image draws
  QImage highlight; // white, shown one pixel right and below the dark grey
  int width = 0;
  int height = 0;
};

constexpr QRgb kWellBackground = qRgb(192, 192, 192);

ImageWell MakeImageWell(const Image& source, int imageWidth, int imageHeight) {
  ImageWell well;
  if (source.IsNull() || imageWidth <= 0 || imageHeight <= 0) return well;
  well.width = imageWidth;
  well.height = imageHeight;
  well.normal = QImage(source.Width(), source.Height(), QImage::Format_ARGB32);
  well.engraved = QImage(source.Width(), source.Height(), QImage::Format_ARGB32);
  well.highlight = QImage(source.Width(), source.Height(), QImage::Format_ARGB32);
  if (well.normal.isNull() || well.engraved.isNull() || well.highlight.isNull()) return ImageWell();
  // Row by row through the images' own lines (ARGB32 lines are QRgb arrays).
  for (int y = 0; y < source.Height(); ++y) {
    const std::uint32_t* row = source.Row(y);
    auto* normal = reinterpret_cast<QRgb*>(well.normal.scanLine(y));
    auto* engraved = reinterpret_cast<QRgb*>(well.engraved.scanLine(y));
    auto* highlight = reinterpret_cast<QRgb*>(well.highlight.scanLine(y));
    for (int x = 0; x < source.Width(); ++x) {
      const QRgb pixel = row[x] | 0xFF000000u;
      const bool background = pixel == kWellBackground;
      normal[x] = background ? 0u : pixel;
      // Light pixels of the image stay out of the engraving, as white does.
      const bool ink = !background && qGray(pixel) < 192;
      engraved[x] = ink ? qRgb(128, 128, 128) : 0u;
      highlight[x] = ink ? qRgb(255, 255, 255) : 0u;
    }
  }
  return well;
}

// Paints a strip of buttons: the window colour, then each button's edges,
// light above and left and dark below and right (the other way round while
// pressed), a disabled button's inside filled, and the button's image
// centred (one pixel lower and further right while pressed).
void PaintButtonFaces(QWidget& bar, QPainter& painter, const std::vector<BarButtonFace>& faces,
                      const ImageWell& well) {
  const QPalette& pal = bar.palette();
  painter.fillRect(bar.rect(), pal.window());
  for (const BarButtonFace& b : faces) {
    const QRect r(b.rect.left, b.rect.top, b.rect.Width() - 1, b.rect.Height() - 1);
    painter.setPen(b.pressed ? pal.dark().color() : pal.light().color());
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(b.pressed ? pal.light().color() : pal.dark().color());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    if (b.disabled && b.image < 0) painter.fillRect(r.adjusted(2, 2, -1, -1), pal.midlight());
    if (b.image < 0 || well.normal.isNull()) continue;
    const QRect cell(b.image * well.width, 0, well.width, well.height);
    if (cell.right() >= well.normal.width()) continue;
    const int x = b.rect.left + (b.rect.Width() - well.width) / 2 + (b.pressed ? 1 : 0);
    const int y = b.rect.top + (b.rect.Height() - well.height) / 2 + (b.pressed ? 1 : 0);
    if (b.disabled) {
      painter.drawImage(QPoint(x + 1, y + 1), well.highlight, cell);
      painter.drawImage(QPoint(x, y), well.engraved, cell);
    } else {
      painter.drawImage(QPoint(x, y), well.normal, cell);
    }
  }
}

ScreenPoint ToScreen(const QWidget* widget, int x, int y) {
  const QPoint at = widget ? widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  return {at.x(), at.y()};
}

// A widget that reports right clicks in its own coordinates.
class BarWidget : public QWidget {
 public:
  explicit BarWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
  ControlBarWindow* owner = nullptr;
  RightClickHandler onRightClick;
  std::function<void(int, int)> onDoubleClick;
  std::function<void()> onPainted;
  RightClickHandler onMouseMove;
  std::function<bool(int, int)> onLeftButton;
  std::function<void(int, int)> onLeftButtonUp;
  std::function<std::vector<BarButtonFace>()> faces;
  std::function<void(DeviceContext&, int, int)> paintHandler;
  std::function<std::string(int, int)> toolTip;
  std::function<void()> onLeave;
  ImageWell well;

  // A bar whose children its own layout places (the status bar's panes)
  // asks for what that layout asks, whatever its present size.
  bool sizedByLayout = false;

  // A dock offers a bar the room its controls reach to (a bar of fields
  // whose least size is smaller); it may give it less when its row is full.
  // That room keeps the bar's present height, so a bar sized by its layout
  // never takes it: laid out first while narrower than its panes, it would
  // keep the height it had before.
  QSize sizeHint() const override {
    const QRect controls = childrenRect();
    if (sizedByLayout || controls.isEmpty() || controls.right() < width()) return QWidget::sizeHint();
    return QSize(controls.right() + 1, height());
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip && toolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const std::string text = toolTip(help->pos().x(), help->pos().y());
      if (text.empty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
      }
      return true;
    }
    return QWidget::event(event);
  }
  void leaveEvent(QEvent* event) override {
    if (onLeave) onLeave();
    QWidget::leaveEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMouseMove) {
      const QPoint p = event->position().toPoint();
      onMouseMove(p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    if (paintHandler && width() > 0 && height() > 0) {
      PaintThroughHandler();
    } else if (faces) {
      QPainter painter(this);
      PaintButtonFaces(*this, painter, faces(), well);
    } else {
      QWidget::paintEvent(event);
    }
    if (onPainted) onPainted();
  }
  // The background and buttons go onto a picture first; the owner's
  // context draws over them there, and the picture is shown whole.
  void PaintThroughHandler() {
    QImage canvas(size(), QImage::Format_RGB32);
    {
      QPainter painter(&canvas);
      if (faces) PaintButtonFaces(*this, painter, faces(), well);
      else painter.fillRect(canvas.rect(), palette().window());
    }
    Image picture = FromQImage(canvas);
    {
      ImageDC dc(&picture);
      paintHandler(dc, picture.Width(), picture.Height());
    }
    QPainter(this).drawImage(0, 0, WrapAsQImage(picture));
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onDoubleClick) {
      const QPoint p = event->position().toPoint();
      onDoubleClick(p.x(), p.y());
      event->accept();
      return;
    }
    QWidget::mouseDoubleClickEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onLeftButtonUp) {
      const QPoint p = event->position().toPoint();
      onLeftButtonUp(p.x(), p.y());
      event->accept();
      return;
    }
    QWidget::mouseReleaseEvent(event);
  }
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
  QColor stripColor;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (strip) {
      QPainter painter(this);
      painter.fillRect(*strip, stripColor);
    }
    QLabel::paintEvent(event);
  }
};

// The place of a pane in the bar's row. A label asks its parent's layout
// again whenever its text changes, which lays the whole main window out
// anew; the pane's label is held at this place's size instead (a label of
// a fixed size asks nothing), and the place's size hint does not follow
// the text. The label paints the same pixels at the same place.
class PanePlace : public QWidget {
 public:
  explicit PanePlace(QWidget* parent) : QWidget(parent), label(new PaneLabel(this)), measure_(nullptr) {}
  PaneLabel* const label;

  // As high as the label would ask to be (a label held at a size asks for
  // that size): a label of its font and text, never shown, measures it.
  QSize sizeHint() const override {
    measure_.setFont(label->font());
    measure_.setText(label->text());
    return QSize(0, measure_.sizeHint().height());
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    label->setFixedSize(size());
    QWidget::resizeEvent(event);
  }

 private:
  mutable PaneLabel measure_;
};

// Paints the widget alone onto the screen now. The toolkit's repaint
// carries out every paint the window has waiting (the view's whole image
// among them) and leaves the loop's next paint to do them again; here the
// others stay for that paint, and only the widget's part of the window is
// drawn (as the window draws it there) and shown. Before the window has a
// backing store on the screen, the toolkit's repaint.
void PaintAloneNow(QWidget* widget) {
  QWidget* window = widget->window();
  QBackingStore* store = window->backingStore();
  QWindow* handle = window->windowHandle();
  if (!widget->isVisible() || !widget->updatesEnabled() || !store || !handle || !handle->isExposed()) {
    widget->repaint();
    return;
  }
  const QRect area(widget->mapTo(window, QPoint(0, 0)), widget->size());
  const QRegion region = QRegion(area) & window->rect();
  if (region.isEmpty()) return;
  store->beginPaint(region);
  {
    QPainter painter(store->paintDevice());
    window->render(&painter, region.boundingRect().topLeft(), region,
                   QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  store->endPaint();
  store->flush(region, handle);
}

}  // namespace

void MessageBeep() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

void ReleaseMouseGrab() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
}

Rect ScreenRect() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect g = screen->geometry();
      return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
  }
  return {0, 0, 1024, 768};
}

void ScreenPixelsPerMm(double& x, double& y) {
  x = y = 96.0 / 25.4;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSizeF mm = screen->physicalSize();
  const QSize px = screen->size();
  if (mm.width() > 0.0 && px.width() > 0) x = px.width() / mm.width();
  if (mm.height() > 0.0 && px.height() > 0) y = px.height() / mm.height();
}

ScreenPoint MousePointerPosition() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  const QPoint at = QCursor::pos();
  return {at.x(), at.y()};
}

// ---- ControlBarWindow --------------------------------------------------------------

struct ControlBarWindow::Impl {
  QPointer<BarWidget> widget;
};

ControlBarWindow::ControlBarWindow(int id) : id_(id), impl_(std::make_unique<Impl>()) {
  impl_->widget = new BarWidget(nullptr);
  impl_->widget->owner = this;
  impl_->widget->setMinimumHeight(8);
  // Tests find a bar's window by this name.
  impl_->widget->setObjectName(QString("bar %1").arg(id));
}

ControlBarWindow::~ControlBarWindow() { delete impl_->widget.data(); }

QWidget* WindowAccess::Widget(const ControlBarWindow& bar) { return bar.impl_->widget.data(); }

void ControlBarWindow::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}

bool ControlBarWindow::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }

void ControlBarWindow::RepaintNow() {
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

void ControlBarWindow::SetLeftButtonUpHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onLeftButtonUp = std::move(handler);
}

void ControlBarWindow::SetPaintedHandler(std::function<void()> handler) {
  if (impl_->widget) impl_->widget->onPainted = std::move(handler);
}

void ControlBarWindow::SetDoubleClickHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onDoubleClick = std::move(handler);
}

void ControlBarWindow::SetCapture() {
  if (impl_->widget && impl_->widget->isVisible()) impl_->widget->grabMouse();
}

void ControlBarWindow::ReleaseCapture() {
  if (impl_->widget && QWidget::mouseGrabber() == impl_->widget.data()) impl_->widget->releaseMouse();
}

bool ControlBarWindow::HasCapture() const {
  return impl_->widget && QWidget::mouseGrabber() == impl_->widget.data();
}

ControlBarWindow* ControlBarWindow::BarAt(ScreenPoint at) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  for (QWidget* w = QApplication::widgetAt(QPoint(at.x, at.y)); w; w = w->parentWidget())
    if (auto* bar = dynamic_cast<BarWidget*>(w)) return bar->owner;
  return nullptr;
}

void ControlBarWindow::SetButtonFaces(std::function<std::vector<BarButtonFace>()> faces) {
  if (impl_->widget) impl_->widget->faces = std::move(faces);
}

void ControlBarWindow::SetPaintHandler(std::function<void(DeviceContext&, int, int)> handler) {
  if (!impl_->widget) return;
  impl_->widget->paintHandler = std::move(handler);
  impl_->widget->update();
}

Image ControlBarWindow::GrabClient() const {
  if (!impl_->widget) return Image();
  return FromQImage(impl_->widget->grab().toImage());
}

void ControlBarWindow::SetImageWell(const Image& well, int imageWidth, int imageHeight) {
  if (!impl_->widget) return;
  impl_->widget->well = MakeImageWell(well, imageWidth, imageHeight);
  impl_->widget->update();
}

void ControlBarWindow::SetToolTipHandler(std::function<std::string(int, int)> handler) {
  if (impl_->widget) impl_->widget->toolTip = std::move(handler);
}

void ControlBarWindow::SetMouseLeaveHandler(std::function<void()> handler) {
  if (impl_->widget) impl_->widget->onLeave = std::move(handler);
}

void ControlBarWindow::SetClientSize(int width, int height) {
  if (!impl_->widget) return;
  impl_->widget->setMinimumSize(width, height);
  impl_->widget->resize(width, height);
}

int ControlBarWindow::ClientWidth() const { return impl_->widget ? impl_->widget->width() : 0; }
int ControlBarWindow::ClientHeight() const { return impl_->widget ? impl_->widget->height() : 0; }
ScreenPoint ControlBarWindow::ClientToScreen(int x, int y) const { return ToScreen(impl_->widget, x, y); }
bool ControlBarWindow::HasParentWindow() const { return impl_->widget && impl_->widget->parentWidget(); }

// ---- Pop-up menus ---------------------------------------------------------------------

std::uint16_t TrackPopupMenu(const std::vector<MenuItem>& items, ScreenPoint where, MessageLoop& loop,
                             WindowHandle target) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMenu menu;
  std::function<void(QMenu&, const std::vector<MenuItem>&)> fill = [&](QMenu& into,
                                                                       const std::vector<MenuItem>& list) {
    for (const MenuItem& item : list) {
      if (item.separator) {
        into.addSeparator();
      } else if (item.popup) {
        fill(*into.addMenu(QString::fromStdString(item.text)), item.items);
      } else {
        QAction* action = into.addAction(QString::fromStdString(item.text));
        action->setData(static_cast<unsigned>(item.id));
        action->setEnabled(!item.grayed);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
      }
    }
  };
  fill(menu, items);
  const QPoint at(where.x, where.y);
  // A termination request closes the menu as Esc does.
  ModalWaitScope wait([&menu] { menu.close(); });
  if (wait.Ended()) return 0;
  QAction* chosen = menu.exec(at);
  if (wait.Ended() || !chosen || !chosen->data().isValid()) return 0;
  const auto id = static_cast<std::uint16_t>(chosen->data().toUInt());
  loop.PostMessage(target, kWmCommand, MakeCommandWParam(id, kOriginMenu), 0);
  return id;
}

// ---- StatusBarWindow ---------------------------------------------------------------

struct StatusBarWindow::Impl {
  QPointer<BarWidget> widget;
  std::vector<PaneLabel*> panes;
  std::vector<PanePlace*> places;
};

StatusBarWindow::StatusBarWindow(int id, std::vector<int> paneWidths)
    : id_(id), impl_(std::make_unique<Impl>()) {
  auto* bar = new BarWidget(nullptr);
  bar->sizedByLayout = true;
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  for (int width : paneWidths) {
    auto* place = new PanePlace(bar);
    if (width > 0) {
      place->setFixedWidth(width);
      layout->addWidget(place, 0);
    } else {
      layout->addWidget(place, 1);
    }
    impl_->places.push_back(place);
    impl_->panes.push_back(place->label);
  }
  bar->setMinimumHeight(bar->fontMetrics().height() + 8);
  impl_->widget = bar;
}

StatusBarWindow::~StatusBarWindow() { delete impl_->widget.data(); }

QWidget* WindowAccess::Widget(const StatusBarWindow& bar) { return bar.impl_->widget.data(); }

int StatusBarWindow::PaneCount() const { return static_cast<int>(impl_->panes.size()); }

bool StatusBarWindow::SetPaneText(int pane, std::string_view text) {
  if (pane < 0 || pane >= PaneCount()) return false;
  PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  label->strip.reset();
  label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  // The window is asked to lay the bar out again only when the bar is not
  // as high as its panes ask (the window was laid out while it was not).
  if (BarWidget* bar = impl_->widget; bar && bar->layout() && bar->isVisible()) {
    const int asked = std::max(bar->layout()->sizeHint().height(), bar->minimumHeight());
    if (bar->height() != asked) bar->updateGeometry();
  }
  return true;
}

std::string StatusBarWindow::PaneText(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  return impl_->panes[static_cast<std::size_t>(pane)]->text().toStdString();
}

Rect StatusBarWindow::PaneRect(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  if (impl_->widget && impl_->widget->layout()) impl_->widget->layout()->activate();
  const QRect g = impl_->places[static_cast<std::size_t>(pane)]->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void StatusBarWindow::SetPaneFill(int pane, std::optional<Rect> strip, std::uint32_t color) {
  if (pane < 0 || pane >= PaneCount()) return;
  PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  if (!strip) {
    label->strip.reset();
  } else {
    const QPoint origin = impl_->places[static_cast<std::size_t>(pane)]->geometry().topLeft();
    label->strip = QRect(strip->left - origin.x(), strip->top - origin.y(), strip->Width(), strip->Height());
    label->stripColor = QtColorOf(color);
  }
  label->update();
}

std::optional<Rect> StatusBarWindow::PaneFill(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return std::nullopt;
  const PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  if (!label->strip) return std::nullopt;
  const QPoint origin = impl_->places[static_cast<std::size_t>(pane)]->geometry().topLeft();
  const QRect s = label->strip->translated(origin);
  return Rect{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
}

void StatusBarWindow::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}

bool StatusBarWindow::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }

void StatusBarWindow::RepaintNow() {
  ++repaints_;
  if (impl_->widget) PaintAloneNow(impl_->widget);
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
  auto* window = new QWidget(owner ? WindowAccess::Widget(*owner) : nullptr, Qt::Tool | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  impl_->row = new QBoxLayout(column ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, window);
  impl_->row->setContentsMargins(2, 2, 2, 2);
  impl_->row->setSizeConstraint(QLayout::SetFixedSize);
  impl_->window = window;
}

FloatingBarWindow::~FloatingBarWindow() {
  // The bars belong to their owners: take them out before the window goes.
  if (impl_->window)
    for (QWidget* child : impl_->window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      child->setParent(nullptr);
  delete impl_->window.data();
}

QWidget* WindowAccess::Widget(const FloatingBarWindow& window) { return window.impl_->window.data(); }

void FloatingBarWindow::Add(ControlBarWindow& bar) {
  QWidget* widget = WindowAccess::Widget(bar);
  if (!impl_->window || !widget) return;
  widget->setParent(impl_->window);
  impl_->row->addWidget(widget);
  widget->show();
}

void FloatingBarWindow::Remove(ControlBarWindow& bar) {
  QWidget* widget = WindowAccess::Widget(bar);
  if (!impl_->window || !widget) return;
  impl_->row->removeWidget(widget);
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
  return impl_->window && !(impl_->window->windowFlags() & Qt::FramelessWindowHint);
}
int FloatingBarWindow::X() const { return impl_->window ? impl_->window->x() : 0; }
int FloatingBarWindow::Y() const { return impl_->window ? impl_->window->y() : 0; }
int FloatingBarWindow::Width() const { return impl_->window ? impl_->window->width() : 0; }
int FloatingBarWindow::Height() const { return impl_->window ? impl_->window->height() : 0; }

}  // namespace platform

// ---- Bar layout in the settings store -------------------------------------------------

namespace platform {

namespace {

std::string BarSection(std::string_view name, int i) { return std::string(name) + "-Bar" + std::to_string(i); }
std::string SummarySection(std::string_view name) { return std::string(name) + "-Summary"; }

}  // namespace

bool WriteBarPlacements(UserSettings& store, std::string_view name, const std::vector<BarPlacement>& bars) {
  // One read and one rewrite of the store: its file also holds the custom
  // toolboxes, some eleven thousand lines.
  ProfileFile file = store.Batch();
  const std::string summary = SummarySection(name);
  // Bars kept before beyond the new count would read back as stale ones.
  const int before = file.ReadInt(summary, "Bars", 0);
  for (int i = static_cast<int>(bars.size()); i < before; ++i) file.DeleteSection(BarSection(name, i));
  file.WriteString(summary, "Bars", std::to_string(bars.size()));
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const BarPlacement& b = bars[i];
    const std::string section = BarSection(name, static_cast<int>(i));
    const auto put = [&](std::string_view key, int value) { file.WriteString(section, key, std::to_string(value)); };
    put("BarID", b.id);
    put("Visible", b.visible ? 1 : 0);
    put("Floating", b.floating ? 1 : 0);
    put("Side", static_cast<int>(b.side));
    put("Row", b.row);
    put("Order", b.order);
    put("Left", b.floatRect.left);
    put("Top", b.floatRect.top);
    put("Right", b.floatRect.right);
    put("Bottom", b.floatRect.bottom);
  }
  return file.Save();
}

std::vector<BarPlacement> ReadBarPlacements(const UserSettings& store, std::string_view name) {
  std::vector<BarPlacement> bars;
  const ProfileIndex index(store.FilePath());
  const int count = index.GetInt(SummarySection(name), "Bars", 0);
  for (int i = 0; i < count; ++i) {
    const std::string section = BarSection(name, i);
    if (!index.HasSection(section)) continue;
    const auto get = [&](std::string_view key, int def) { return index.GetInt(section, key, def); };
    BarPlacement b;
    b.id = get("BarID", 0);
    b.visible = get("Visible", 1) != 0;
    b.floating = get("Floating", 0) != 0;
    const int side = get("Side", 0);
    b.side = side >= 0 && side <= 3 ? static_cast<DockSide>(side) : DockSide::kTop;
    b.row = std::max(0, get("Row", 0));
    b.order = std::max(0, get("Order", 0));
    b.floatRect = {get("Left", 0), get("Top", 0), get("Right", 0), get("Bottom", 0)};
    bars.push_back(b);
  }
  return bars;
}

// ---- BarDocks --------------------------------------------------------------------------

namespace {

Qt::ToolBarArea AreaOf(DockSide side) {
  switch (side) {
    case DockSide::kBottom: return Qt::BottomToolBarArea;
    case DockSide::kLeft: return Qt::LeftToolBarArea;
    case DockSide::kRight: return Qt::RightToolBarArea;
    case DockSide::kTop: break;
  }
  return Qt::TopToolBarArea;
}

std::optional<DockSide> SideOfArea(Qt::ToolBarArea area) {
  switch (area) {
    case Qt::TopToolBarArea: return DockSide::kTop;
    case Qt::BottomToolBarArea: return DockSide::kBottom;
    case Qt::LeftToolBarArea: return DockSide::kLeft;
    case Qt::RightToolBarArea: return DockSide::kRight;
    default: return std::nullopt;
  }
}

Qt::ToolBarAreas AreasOf(unsigned sides) {
  Qt::ToolBarAreas areas;
  if (sides & kDockTop) areas |= Qt::TopToolBarArea;
  if (sides & kDockBottom) areas |= Qt::BottomToolBarArea;
  if (sides & kDockLeft) areas |= Qt::LeftToolBarArea;
  if (sides & kDockRight) areas |= Qt::RightToolBarArea;
  return areas;
}

Rect RectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

}  // namespace

struct BarDocks::Impl {
  struct Entry {
    ControlBarWindow* bar = nullptr;
    QPointer<QToolBar> holder;
    BarPlacement last;  // the placement when last seen docked and shown
    bool placed = false;  // docked or floated once: a new bar shows
    std::function<void(bool)> orientation;
    QPointer<QObject> dragger;  // moves a bar floated by FloatAt by its grip
  };
  QPointer<QMainWindow> window;
  std::vector<std::unique_ptr<Entry>> entries;
  int pauses = 0;  // LayoutPause scopes alive
  QPointer<QObject> remap;  // maps the floating bars again when the window shows

  QLayout* Layout() const { return window ? window->layout() : nullptr; }
  // Lays the window out now, also while paused (to see where bars are).
  void LayOutNow() {
    QLayout* layout = Layout();
    if (!layout) return;
    if (pauses > 0) layout->setEnabled(true);
    layout->activate();
    if (pauses > 0) layout->setEnabled(false);
  }

  Entry* Find(const ControlBarWindow& bar) const {
    for (const auto& e : entries)
      if (e->bar == &bar) return e.get();
    return nullptr;
  }
  Entry* FindId(int id) const {
    for (const auto& e : entries)
      if (e->bar->Id() == id) return e.get();
    return nullptr;
  }
  Entry& Make(ControlBarWindow& bar) {
    if (Entry* e = Find(bar)) return *e;
    auto entry = std::make_unique<Entry>();
    entry->bar = &bar;
    entry->last.id = bar.Id();
    auto* holder = new QToolBar(window);
    holder->setObjectName(QString("dock %1").arg(bar.Id()));
    holder->setMovable(true);
    holder->setFloatable(true);
    holder->setContextMenuPolicy(Qt::PreventContextMenu);
    holder->setContentsMargins(0, 0, 0, 0);
    if (QWidget* w = WindowAccess::Widget(bar)) {
      holder->addWidget(w);
      w->show();
    }
    Entry* raw = entry.get();
    QObject::connect(holder, &QToolBar::orientationChanged, holder, [raw](Qt::Orientation o) {
      if (raw->orientation) raw->orientation(o == Qt::Vertical);
      // A floating holder takes the bar's new size (a column pulled out of
      // a side dock would keep its height otherwise).
      if (raw->holder && raw->holder->isWindow()) raw->holder->adjustSize();
    });
    entry->holder = holder;
    entries.push_back(std::move(entry));
    return *raw;
  }
  bool Floating(const Entry& e) const { return e.holder && e.holder->isWindow(); }
  // Where the bar is as the last survey found it.
  std::optional<BarPlacement> PlacementOf(const Entry& e) const {
    if (!e.holder) return std::nullopt;
    BarPlacement p = e.last;
    p.id = e.bar->Id();
    p.visible = !e.holder->isHidden();
    p.floating = Floating(e);
    if (p.floating) p.floatRect = RectOf(e.holder->geometry());
    return p;
  }

  // Side, row and order of the docked bars that show, from where they are.
  void Survey() {
    if (!window) return;
    LayOutNow();
    for (int s = 0; s < 4; ++s) {
      const auto side = static_cast<DockSide>(s);
      std::vector<Entry*> on;
      for (const auto& e : entries)
        if (e->holder && !Floating(*e) && !e->holder->isHidden() && window->toolBarArea(e->holder) == AreaOf(side))
          on.push_back(e.get());
      const auto across = [side](const Entry* e) {
        const QRect g = e->holder->geometry();
        switch (side) {
          case DockSide::kTop: return g.top();
          case DockSide::kBottom: return -g.bottom();
          case DockSide::kLeft: return g.left();
          case DockSide::kRight: return -g.right();
        }
        return 0;
      };
      const auto along = [side](const Entry* e) {
        const QRect g = e->holder->geometry();
        return IsVerticalSide(side) ? g.top() : g.left();
      };
      std::vector<int> rows;
      for (const Entry* e : on) rows.push_back(across(e));
      std::sort(rows.begin(), rows.end());
      rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
      for (Entry* e : on) {
        e->last.side = side;
        e->last.row = static_cast<int>(std::lower_bound(rows.begin(), rows.end(), across(e)) - rows.begin());
        e->last.order = 0;
        for (const Entry* other : on)
          if (other != e && across(other) == across(e) && along(other) < along(e)) ++e->last.order;
      }
    }
  }

  void Unfloat(Entry& e) {
    delete e.dragger.data();
    if (!Floating(e)) return;
    e.holder->setWindowFlags(Qt::Widget);
  }
  void DockAt(Entry& e, DockSide side) {
    Unfloat(e);
    const bool shown = !e.placed || !e.holder->isHidden();
    e.placed = true;
    window->removeToolBar(e.holder);
    window->addToolBar(AreaOf(side), e.holder);
    e.holder->setVisible(shown);
    e.last.side = side;
    e.last.floating = false;
  }
  // The side whose dock area the screen point drops a bar into: within
  // reach of the edge of the window's middle (the drawing area) on the
  // inside of the window, and a side the bar may dock at.
  std::optional<DockSide> DropSide(const Entry& e, QPoint global) const {
    if (!window) return std::nullopt;
    const QPoint at = window->mapFromGlobal(global);
    if (!window->rect().contains(at)) return std::nullopt;
    const QWidget* middle = window->centralWidget();
    const QRect inner = middle ? middle->geometry() : window->rect();
    constexpr int kReach = 24;  // pixels into the middle that still dock
    const Qt::ToolBarAreas allowed = e.holder->allowedAreas();
    const std::array<std::pair<DockSide, bool>, 4> sides{{
        {DockSide::kTop, at.y() < inner.top() + kReach},
        {DockSide::kBottom, at.y() >= inner.bottom() - kReach},
        {DockSide::kLeft, at.x() < inner.left() + kReach},
        {DockSide::kRight, at.x() >= inner.right() - kReach},
    }};
    for (const auto& [side, near] : sides)
      if (near && (allowed & AreaOf(side))) return side;
    return std::nullopt;
  }
  void FloatAt(Entry& e, int x, int y) {
    if (!window || !e.holder) return;
    const bool shown = !e.placed || !e.holder->isHidden();
    e.placed = true;
    window->removeToolBar(e.holder);
    e.holder->setParent(window, Qt::Tool | Qt::FramelessWindowHint);
    e.holder->setAttribute(Qt::WA_ShowWithoutActivating);
    e.holder->setOrientation(Qt::Horizontal);
    e.holder->move(x, y);
    e.holder->adjustSize();
    e.holder->setVisible(shown);
    if (!e.dragger) e.dragger = new GripDrag(*this, e);
  }

  // A tool bar floated here rather than by the user's drag is not known to
  // the window's own drag and drop of tool bars, which would lose it if its
  // grip were pulled. This moves such a bar by its grip instead, and docks
  // it when it is let go over a dock area.
  class GripDrag : public QObject {
   public:
    GripDrag(Impl& docks, Entry& entry) : QObject(entry.holder), docks_(docks), entry_(entry) {
      entry.holder->installEventFilter(this);
    }

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      // Only the mouse matters; other events also come while the holder is
      // being destroyed, when it may no longer be looked at as a tool bar.
      const QEvent::Type type = event->type();
      if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
      if (watched != parent() || !docks_.Floating(entry_)) return false;
      switch (type) {
        case QEvent::MouseButtonPress: {
          auto* press = static_cast<QMouseEvent*>(event);
          if (press->button() != Qt::LeftButton) return false;
          pressedAt_ = press->globalPosition().toPoint();
          startedAt_ = entry_.holder->pos();
          dragging_ = true;
          return true;
        }
        case QEvent::MouseMove:
          if (!dragging_) return false;
          entry_.holder->move(startedAt_ + static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - pressedAt_);
          return true;
        case QEvent::MouseButtonRelease: {
          if (!dragging_) return false;
          dragging_ = false;
          const QPoint droppedAt = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
          if (const auto side = docks_.DropSide(entry_, droppedAt)) {
            // Docking deletes this filter: let the event finish first.
            Impl& docks = docks_;
            Entry& entry = entry_;
            const DockSide to = *side;
            QMetaObject::invokeMethod(
                docks.window, [&docks, &entry, to, holder = entry_.holder] {
                  if (holder) docks.DockAt(entry, to);
                },
                Qt::QueuedConnection);
          }
          return true;
        }
        default: return false;
      }
    }

   private:
    Impl& docks_;
    Entry& entry_;
    QPoint pressedAt_;
    QPoint startedAt_;
    bool dragging_ = false;
  };
};

BarDocks::LayoutPause::LayoutPause(BarDocks& docks) : docks_(docks) {
  Impl& impl = *docks_.impl_;
  if (impl.pauses++ == 0)
    if (QLayout* layout = impl.Layout()) layout->setEnabled(false);
}

BarDocks::LayoutPause::~LayoutPause() {
  Impl& impl = *docks_.impl_;
  if (--impl.pauses > 0) return;
  if (QLayout* layout = impl.Layout()) {
    layout->setEnabled(true);
    layout->invalidate();
    layout->activate();
  }
}

namespace {

// Bars floated before the main window shows (the layout a start restores)
// were mapped before their owner: the window manager stacks the owner,
// mapped after them, above them (without one, mapping raises it over
// them), and they stay hidden behind it. When the owner shows, they are
// mapped again, after it, so that they stand above it as its tool windows.
class FloatingBarsRemap : public QObject {
 public:
  FloatingBarsRemap(QWidget* owner, std::function<std::vector<QWidget*>()> floating)
      : QObject(owner), floating_(std::move(floating)) {
    owner->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == parent()) {
      tries_ = 0;
      QTimer::singleShot(0, this, [this] { Remap(); });
    }
    return false;
  }

 private:
  // The show event comes before the window is mapped, and a window manager
  // maps it on its own time: the bars are mapped again once the window is
  // on the screen (looked for every few milliseconds, for a second at most).
  void Remap() {
    auto* owner = static_cast<QWidget*>(parent());
    const QWindow* handle = owner->windowHandle();
    if (handle && !handle->isExposed() && ++tries_ < kMostTries) {
      QTimer::singleShot(kRetryMs, this, [this] { Remap(); });
      return;
    }
    for (QWidget* bar : floating_()) {
      bar->hide();
      bar->show();
      bar->raise();
    }
  }

  static constexpr int kRetryMs = 10;
  static constexpr int kMostTries = 100;
  std::function<std::vector<QWidget*>()> floating_;
  int tries_ = 0;
};

}  // namespace

BarDocks::BarDocks(FrameWindow& frame) : impl_(std::make_unique<Impl>()) {
  impl_->window = WindowAccess::Widget(frame);
  if (impl_->window) {
    impl_->remap = new FloatingBarsRemap(impl_->window, [impl = impl_.get()] {
      std::vector<QWidget*> out;
      for (const auto& e : impl->entries)
        if (e->holder && e->holder->isWindow() && e->holder->isVisible()) out.push_back(e->holder.data());
      return out;
    });
  }
}

BarDocks::~BarDocks() {
  delete impl_->remap.data();
  // The bars belong to their owners: hand their windows back before the
  // holders go.
  for (auto& e : impl_->entries)
    if (QWidget* w = WindowAccess::Widget(*e->bar)) w->setParent(nullptr);
  for (auto& e : impl_->entries) delete e->holder.data();
}

void BarDocks::Dock(ControlBarWindow& bar, DockSide side, unsigned allowedSides) {
  if (!impl_->window) return;
  Impl::Entry& e = impl_->Make(bar);
  e.holder->setAllowedAreas(AreasOf(allowedSides | (1u << static_cast<unsigned>(side))));
  impl_->DockAt(e, side);
}

void BarDocks::Float(ControlBarWindow& bar, int x, int y) {
  if (!impl_->window) return;
  Impl::Entry& e = impl_->Make(bar);
  impl_->FloatAt(e, x, y);
}

void BarDocks::Show(ControlBarWindow& bar, bool show) {
  Impl::Entry* e = impl_->Find(bar);
  if (!e || !e->holder) return;
  if (!show && !impl_->Floating(*e)) impl_->Survey();
  // The bar's own window follows, so that the bar tells the truth.
  bar.Show(show);
  e->holder->setVisible(show);
}

void BarDocks::Remove(ControlBarWindow& bar) {
  auto& entries = impl_->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if ((*it)->bar != &bar) continue;
    if (QWidget* w = WindowAccess::Widget(bar)) w->setParent(nullptr);
    delete (*it)->holder.data();
    entries.erase(it);
    return;
  }
}

bool BarDocks::Holds(const ControlBarWindow& bar) const { return impl_->Find(bar) != nullptr; }

bool BarDocks::IsFloating(const ControlBarWindow& bar) const {
  const Impl::Entry* e = impl_->Find(bar);
  return e && impl_->Floating(*e);
}

bool BarDocks::IsVisible(const ControlBarWindow& bar) const {
  const Impl::Entry* e = impl_->Find(bar);
  return e && e->holder && !e->holder->isHidden();
}

DockSide BarDocks::SideOf(const ControlBarWindow& bar) const {
  const Impl::Entry* e = impl_->Find(bar);
  if (!e || !e->holder) return DockSide::kTop;
  if (!impl_->Floating(*e) && impl_->window)
    if (const auto side = SideOfArea(impl_->window->toolBarArea(e->holder))) return *side;
  return e->last.side;
}

Rect BarDocks::WindowRectOf(const ControlBarWindow& bar) const {
  const Impl::Entry* e = impl_->Find(bar);
  if (!e || !e->holder) return {};
  if (impl_->Floating(*e)) return RectOf(e->holder->frameGeometry());
  const QPoint at = e->holder->mapToGlobal(QPoint(0, 0));
  return {at.x(), at.y(), at.x() + e->holder->width(), at.y() + e->holder->height()};
}

void BarDocks::SetOrientationHandler(ControlBarWindow& bar, std::function<void(bool vertical)> handler) {
  impl_->Make(bar).orientation = std::move(handler);
}

std::optional<BarPlacement> BarDocks::Placement(const ControlBarWindow& bar) const {
  impl_->Survey();
  const Impl::Entry* e = impl_->Find(bar);
  if (!e) return std::nullopt;
  return impl_->PlacementOf(*e);
}

std::vector<BarPlacement> BarDocks::Placements() const {
  // One survey for all the bars: each one looks at every bar of its side.
  impl_->Survey();
  std::vector<BarPlacement> out;
  for (const auto& e : impl_->entries)
    if (const auto p = impl_->PlacementOf(*e)) out.push_back(*p);
  return out;
}

void BarDocks::Apply(const std::vector<BarPlacement>& placements) {
  if (!impl_->window) return;
  // Every bar leaves and comes back: one layout at the end for all of them.
  const LayoutPause pause(*this);
  // The whole layout: the named bars as the list says, the others as they are.
  std::vector<BarPlacement> all = Placements();
  for (BarPlacement& p : all)
    for (const BarPlacement& wanted : placements)
      if (wanted.id == p.id) p = wanted;
  std::sort(all.begin(), all.end(), [](const BarPlacement& a, const BarPlacement& b) {
    return std::tie(a.side, a.row, a.order) < std::tie(b.side, b.row, b.order);
  });
  for (const BarPlacement& p : all)
    if (Impl::Entry* e = impl_->FindId(p.id); e && !impl_->Floating(*e)) impl_->window->removeToolBar(e->holder);
  std::array<int, 4> lastRow{-1, -1, -1, -1};
  for (const BarPlacement& p : all) {
    Impl::Entry* e = impl_->FindId(p.id);
    if (!e || !e->holder) continue;
    e->last = p;
    e->placed = true;
    if (p.floating) {
      impl_->FloatAt(*e, p.floatRect.left, p.floatRect.top);
    } else {
      impl_->Unfloat(*e);
      int& row = lastRow[static_cast<std::size_t>(p.side)];
      if (row >= 0 && p.row != row) impl_->window->addToolBarBreak(AreaOf(p.side));
      row = p.row;
      impl_->window->addToolBar(AreaOf(p.side), e->holder);
    }
    e->bar->Show(p.visible);
    e->holder->setVisible(p.visible);
  }
}

}  // namespace platform
