// Control bars and status bars of the window layer.
#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "platform/window.h"

namespace platform {

namespace {

QColor ColorOf(std::uint32_t color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

using RightClickHandler = std::function<void(int x, int y)>;

// A widget that reports right clicks in its own coordinates.
class BarWidget : public QWidget {
 public:
  explicit BarWidget(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }
  RightClickHandler onRightClick;
  RightClickHandler onMouseMove;
  std::function<void(QPainter&)> onPaint;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    if (onMouseMove) {
      const QPoint p = event->position().toPoint();
      onMouseMove(p.x(), p.y());
    }
    QWidget::mouseMoveEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    if (!onPaint) return QWidget::paintEvent(event);
    QPainter painter(this);
    onPaint(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton && onRightClick) {
      const QPoint p = event->position().toPoint();
      onRightClick(p.x(), p.y());
      event->accept();
      return;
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

// ---- ControlBarWindow --------------------------------------------------------------

struct ControlBarWindow::Impl {
  QPointer<BarWidget> widget;
};

ControlBarWindow::ControlBarWindow(int id, QWidget* parent) : id_(id), impl_(std::make_unique<Impl>()) {
  impl_->widget = new BarWidget(parent);
  impl_->widget->setMinimumHeight(8);
}

ControlBarWindow::~ControlBarWindow() { delete impl_->widget.data(); }

QWidget* ControlBarWindow::Widget() const { return impl_->widget.data(); }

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

void ControlBarWindow::SetRightClickHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onRightClick = std::move(handler);
}

void ControlBarWindow::SetMouseMoveHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onMouseMove = std::move(handler);
}

void ControlBarWindow::SetPaintHandler(std::function<void(QPainter&)> handler) {
  if (impl_->widget) impl_->widget->onPaint = std::move(handler);
}

int ControlBarWindow::ClientWidth() const { return impl_->widget ? impl_->widget->width() : 0; }
int ControlBarWindow::ClientHeight() const { return impl_->widget ? impl_->widget->height() : 0; }

// ---- Pop-up menus ---------------------------------------------------------------------

std::uint16_t TrackPopupMenu(const std::vector<MenuItem>& items, QWidget* widget, int x, int y,
                             MessageLoop& loop, WindowHandle target) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  QMenu menu(widget);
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
  const QPoint at = widget ? widget->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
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
};

StatusBarWindow::StatusBarWindow(int id, std::vector<int> paneWidths)
    : id_(id), impl_(std::make_unique<Impl>()) {
  auto* bar = new BarWidget(nullptr);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  for (int width : paneWidths) {
    auto* pane = new PaneLabel(bar);
    if (width > 0) {
      pane->setFixedWidth(width);
      layout->addWidget(pane, 0);
    } else {
      layout->addWidget(pane, 1);
    }
    impl_->panes.push_back(pane);
  }
  bar->setMinimumHeight(bar->fontMetrics().height() + 8);
  impl_->widget = bar;
}

StatusBarWindow::~StatusBarWindow() { delete impl_->widget.data(); }

QWidget* StatusBarWindow::Widget() const { return impl_->widget.data(); }

int StatusBarWindow::PaneCount() const { return static_cast<int>(impl_->panes.size()); }

bool StatusBarWindow::SetPaneText(int pane, std::string_view text) {
  if (pane < 0 || pane >= PaneCount()) return false;
  PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  label->strip.reset();
  label->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

std::string StatusBarWindow::PaneText(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
  return impl_->panes[static_cast<std::size_t>(pane)]->text().toStdString();
}

Rect StatusBarWindow::PaneRect(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return {};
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
    const QPoint origin = label->geometry().topLeft();
    label->strip = QRect(strip->left - origin.x(), strip->top - origin.y(), strip->Width(), strip->Height());
    label->stripColor = ColorOf(color);
  }
  label->update();
}

std::optional<Rect> StatusBarWindow::PaneFill(int pane) const {
  if (pane < 0 || pane >= PaneCount()) return std::nullopt;
  const PaneLabel* label = impl_->panes[static_cast<std::size_t>(pane)];
  if (!label->strip) return std::nullopt;
  const QPoint origin = label->geometry().topLeft();
  const QRect s = label->strip->translated(origin);
  return Rect{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
}

void StatusBarWindow::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}

bool StatusBarWindow::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }

void StatusBarWindow::RepaintNow() {
  ++repaints_;
  if (impl_->widget) impl_->widget->repaint();
}

void StatusBarWindow::SetRightClickHandler(std::function<void(int, int)> handler) {
  if (impl_->widget) impl_->widget->onRightClick = std::move(handler);
}

}  // namespace platform
