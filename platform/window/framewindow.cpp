// The frame window with its menu bar, accelerators and MDI children.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <functional>

#include "platform/window/window.h"
#include "platform/dialogs/dialog_qt.h"
#include "platform/window/viewwidget_qt.h"
#include "platform/window/window_qt.h"

namespace platform {

namespace {

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An item's text as the menu shows it: the key text after the tab in the
// system's own words.
std::string MenuItemDisplayText(const std::string& text) {
  const std::size_t tab = text.find('\t');
  if (tab == std::string::npos) return text;
  return text.substr(0, tab + 1) + MenuKeyDisplayText(std::string_view(text).substr(tab + 1));
}

// A menu item's own text, kept while other text is shown in its place.
constexpr const char* kOwnTextProperty = "halvOwnText";

Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// Size types of WM_SIZE.
constexpr WParam kSizeRestored = 0;
constexpr WParam kSizeMinimized = 1;
constexpr WParam kSizeMaximized = 2;

WParam SizeTypeOf(const QWidget& w) {
  if (w.isMinimized()) return kSizeMinimized;
  if (w.isMaximized()) return kSizeMaximized;
  return kSizeRestored;
}

// Reports closing, moving and sizing of a window to its target.
template <typename Base>
class ReportingWindow : public Base {
 public:
  ReportingWindow(MessageLoop& loop, WindowHandle target) : loop_(loop), target_(target) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    // The target decides; it destroys the window when it agrees.
    event->ignore();
    loop_.PostMessage(target_, kWmClose, 0, 0);
  }
  void moveEvent(QMoveEvent* event) override {
    Base::moveEvent(event);
    loop_.PostMessage(target_, kWmMove, 0, MakeLParam(this->x(), this->y()));
  }
  void resizeEvent(QResizeEvent* event) override {
    Base::resizeEvent(event);
    loop_.PostMessage(target_, kWmSize, SizeTypeOf(*this), MakeLParam(this->width(), this->height()));
  }

 private:
  MessageLoop& loop_;
  WindowHandle target_;
};

using FrameMainWindow = ReportingWindow<QMainWindow>;
using ChildSubWindow = ReportingWindow<QMdiSubWindow>;

// Keys pressed anywhere in the frame's window go through its accelerators.
class AcceleratorFilter : public QObject {
 public:
  AcceleratorFilter(FrameWindow& frame, QWidget* window, std::function<void()> pressed)
      : frame_(frame), window_(window), pressed_(std::move(pressed)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && window_ &&
        static_cast<QWidget*>(watched)->window() == window_ && pressed_)
      pressed_();
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!window_ || widget->window() != window_) return false;
    // While a dialog takes the frame's keys, they are its keys only.
    if (Dialog* taker = KeyDialogOf(frame_)) {
      QDialog* dialog = DialogAccess::Widget(*taker);
      if (dialog && dialog->isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                       static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(dialog, &copy);
        return true;
      }
    }
    // An open menu, and the menu bar while it is walked by keyboard, take
    // their keys themselves (the arrows move between the menus; an open
    // menu hands them to the bar, which is a widget of this window too).
    if (QApplication::activePopupWidget() || qobject_cast<QMenuBar*>(widget)) return false;
    if (OwnsItsKeys(widget)) return false;
    const KeyPressFacts press = KeyPressOf(*static_cast<QKeyEvent*>(event));
    if (press.key == 0 && press.character == 0) return false;
    return frame_.TranslateFrameKey(press.key, press.modifiers, press.character);
  }

 private:
  FrameWindow& frame_;
  QPointer<QWidget> window_;
  std::function<void()> pressed_;
};

// ---- MDI client helpers ----

// The class library's window commands (Window New, Arrange Icons, Cascade,
// the two tiles): the pop-up holding one of them is the Window menu.
constexpr unsigned kFirstWindowCommand = 57648;
constexpr unsigned kLastWindowCommand = 57652;
// Window-list entries numbered with a mnemonic ("&1 " to "&9 ").
constexpr int kNumberedWindowEntries = 9;
constexpr std::uint16_t kVkF4 = kVkF1 + 3;
constexpr std::uint16_t kVkF5 = kVkF1 + 4;
constexpr std::uint16_t kVkF6 = kVkF1 + 5;
constexpr std::uint16_t kVkF10 = kVkF1 + 9;

QMenu* FindWindowPopup(const std::vector<QMenu*>& popups) {
  for (QMenu* popup : popups)
    for (const QAction* a : popup->actions())
      if (a->data().isValid() && a->data().toUInt() >= kFirstWindowCommand && a->data().toUInt() <= kLastWindowCommand)
        return popup;
  return nullptr;
}

// A window-list entry: "&N title" for the first nine, the title's own '&'
// doubled so that it shows.
std::string WindowListText(int index, std::string title) {
  for (std::size_t at = title.find('&'); at != std::string::npos; at = title.find('&', at + 2)) title.insert(at, 1, '&');
  const std::string number = std::to_string(index + 1);
  return (index < kNumberedWindowEntries ? "&" + number : number) + " " + title;
}

// The step between cascaded children: a title bar and a frame edge, so each
// child's caption shows below the one before.
int CascadeStep(const QMdiSubWindow& sub) {
  const QStyle* style = sub.style();
  return style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &sub) +
         style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &sub);
}

// A new child takes two thirds of the client area (its content has no
// natural size of its own) and opens cascaded from the top left: the n-th
// child one step further down and right, starting again at the corner when
// it would reach beyond the area.
void PlaceNewChild(const QMdiArea& mdi, QMdiSubWindow& sub, int ordinal) {
  const QSize area = mdi.viewport()->size();
  const int width = std::max(320, area.width() * 2 / 3);
  const int height = std::max(240, area.height() * 2 / 3);
  const int step = std::max(1, CascadeStep(sub));
  const int positions = 1 + std::max(0, std::min(area.width() - width, area.height() - height) / step);
  const int offset = (std::max(0, ordinal) % positions) * step;
  sub.setGeometry(offset, offset, width, height);
}

}  // namespace

// ---- ChildFrameWindow --------------------------------------------------------------

struct ChildFrameWindow::Impl {
  QPointer<ChildSubWindow> sub;
  QPointer<QWidget> body;
  QGridLayout* grid = nullptr;
  ViewWidget* content = nullptr;
  QPointer<QWidget> contentWindow;  // null once the content is gone
  QRect normal;                     // the geometry when last shown normal
  // Keeps the normal geometry before the child leaves the normal state.
  void NoteNormal() {
    if (sub && !sub->isMaximized() && !sub->isMinimized()) normal = sub->geometry();
  }
};

ChildFrameWindow::ChildFrameWindow(FrameWindow& frame, WindowHandle target)
    : frame_(frame), target_(target), impl_(std::make_unique<Impl>()) {
  impl_->sub = new ChildSubWindow(frame.Loop(), target);
  impl_->sub->setAttribute(Qt::WA_DeleteOnClose, false);
  impl_->body = new QWidget;
  impl_->grid = new QGridLayout(impl_->body);
  impl_->grid->setContentsMargins(0, 0, 0, 0);
  impl_->grid->setSpacing(0);
  impl_->grid->setRowStretch(1, 1);
  impl_->grid->setColumnStretch(1, 1);
  impl_->sub->setWidget(impl_->body);
}

ChildFrameWindow::~ChildFrameWindow() { delete impl_->sub.data(); }

QWidget* WindowAccess::Widget(const ChildFrameWindow& child) { return child.impl_->sub.data(); }

void ChildFrameWindow::SetTitle(std::string_view title) {
  if (impl_->sub) impl_->sub->setWindowTitle(ToQt(title));
}

std::string ChildFrameWindow::Title() const {
  return impl_->sub ? impl_->sub->windowTitle().toStdString() : std::string();
}

void ChildFrameWindow::SetContent(ViewWidget* content) {
  if (!impl_->body) return;
  if (impl_->contentWindow) delete impl_->content;  // its window goes with it
  impl_->content = content;
  impl_->contentWindow = content ? ViewWidgetAccess::Window(*content) : nullptr;
  if (!impl_->contentWindow) return;
  impl_->grid->addWidget(impl_->contentWindow, 1, 1);
  // Laid out at once, so the content knows its size before it is first
  // used (a drawing view sets itself up from its client size).
  impl_->contentWindow->show();
  impl_->grid->activate();
}

ViewWidget* ChildFrameWindow::Content() const { return impl_->contentWindow ? impl_->content : nullptr; }

void ChildFrameWindow::AttachBar(ControlBarWindow& bar, Edge edge) {
  QWidget* widget = WindowAccess::Widget(bar);
  if (!impl_->body || !widget) return;
  // Bars along the top and bottom run the whole width, over the corners.
  constexpr int kAllColumns = 3;
  switch (edge) {
    case kEdgeTop: impl_->grid->addWidget(widget, 0, 0, 1, kAllColumns); break;
    case kEdgeBottom: impl_->grid->addWidget(widget, 2, 0, 1, kAllColumns); break;
    case kEdgeLeft: impl_->grid->addWidget(widget, 1, 0); break;
    case kEdgeRight: impl_->grid->addWidget(widget, 1, 2); break;
  }
}

Rect ChildFrameWindow::ClientRect() const {
  if (!impl_->body) return {};
  impl_->grid->activate();
  const QRect cell = impl_->grid->cellRect(1, 1);
  return {0, 0, cell.width(), cell.height()};
}

void ChildFrameWindow::Move(int x, int y, int width, int height) {
  if (!impl_->sub) return;
  impl_->sub->setGeometry(x, y, width, height);
  impl_->NoteNormal();
}

Rect ChildFrameWindow::WindowRect() const { return impl_->sub ? ToRect(impl_->sub->geometry()) : Rect{}; }

void ChildFrameWindow::Maximize() {
  impl_->NoteNormal();
  if (impl_->sub) impl_->sub->showMaximized();
}

void ChildFrameWindow::Minimize() {
  impl_->NoteNormal();
  if (impl_->sub) impl_->sub->showMinimized();
}

Rect ChildFrameWindow::NormalRect() const {
  impl_->NoteNormal();
  return ToRect(impl_->normal);
}

void ChildFrameWindow::BringToTop() {
  if (impl_->sub) impl_->sub->raise();
}

void ChildFrameWindow::Restore() {
  if (!impl_->sub) return;
  const bool wasNormal = !impl_->sub->isMaximized() && !impl_->sub->isMinimized();
  impl_->sub->showNormal();
  if (!wasNormal && impl_->normal.isValid()) impl_->sub->setGeometry(impl_->normal);
}

bool ChildFrameWindow::IsMaximized() const { return impl_->sub && impl_->sub->isMaximized(); }
bool ChildFrameWindow::IsMinimized() const { return impl_->sub && impl_->sub->isMinimized(); }

// ---- FrameWindow --------------------------------------------------------------------

struct FrameWindow::Impl {
  QPointer<FrameMainWindow> window;
  QPointer<QMdiArea> mdi;
  QPointer<QToolBar> topBars;
  std::unique_ptr<AcceleratorFilter> filter;
  std::vector<std::unique_ptr<ChildFrameWindow>> children;
  std::vector<QAction*> actions;  // command items of the menu bar, in menu order
  std::vector<QMenu*> popups;     // the bar's pop-ups, by position
  MenuUpdateHandler update;
  WindowHandle activeTarget = kNoWindow;
  bool destroying = false;
  bool appActive = false;  // the program is the desktop's active one
  // The Window menu (the pop-up holding the MDI window commands) and the
  // entries of the window list appended to it while it opens.
  QPointer<QMenu> windowPopup;
  std::vector<QAction*> windowList;

  QAction* FindAction(std::uint16_t id) const {
    for (QAction* a : actions)
      if (a->data().toUInt() == id) return a;
    return nullptr;
  }
  void UpdateActions(const QMenu& menu, MenuUpdateHandler& handler) {
    for (QAction* a : menu.actions()) {
      if (a->menu()) {
        UpdateActions(*a->menu(), handler);
        continue;
      }
      if (a->isSeparator() || !a->data().isValid()) continue;
      MenuItemState state{static_cast<std::uint16_t>(a->data().toUInt()), a->isEnabled(), a->isChecked()};
      handler(state);
      a->setEnabled(state.enabled);
      if (state.checked != a->isChecked()) {
        a->setCheckable(true);
        a->setChecked(state.checked);
      }
    }
  }
};

FrameWindow::FrameWindow(MessageLoop& loop, WindowHandle target)
    : loop_(loop), target_(target), impl_(std::make_unique<Impl>()) {
  impl_->window = new FrameMainWindow(loop, target);
  impl_->mdi = new QMdiArea(impl_->window);
  // Children lying beyond the client area (a frame made smaller, a child
  // moved out) stay reachable through the client's scroll bars.
  impl_->mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  impl_->mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  impl_->window->setCentralWidget(impl_->mdi);
  QObject::connect(impl_->mdi.data(), &QMdiArea::subWindowActivated, impl_->window.data(),
                   [this](QMdiSubWindow*) { OnActiveChildChanged(); });
  // A press in a program that holds itself active: the desktop may have
  // moved the focus away and back without the toolkit seeing it.
  impl_->filter = std::make_unique<AcceleratorFilter>(*this, impl_->window.data(), [this] {
    if (impl_->appActive) loop_.PostMessage(target_, kWmActivateApp, kActivateAppPressed, 0);
  });
  if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(impl_->filter.get());
  // The program's own windows taking the focus from one another leave it
  // active: only a change of the whole program's state is told.
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    impl_->appActive = gui->applicationState() == Qt::ApplicationActive;
    QObject::connect(gui, &QGuiApplication::applicationStateChanged, impl_->window.data(),
                     [this](Qt::ApplicationState state) {
                       const bool active = state == Qt::ApplicationActive;
                       if (active == impl_->appActive) return;
                       impl_->appActive = active;
                       loop_.PostMessage(target_, kWmActivateApp, active ? 1 : 0, 0);
                     });
  }
}

FrameWindow::~FrameWindow() {
  impl_->destroying = true;
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(impl_->filter.get());
  // The children go with the frame: each child's target hears it first
  // (kWmDestroy, as a child window hears that its parent goes), so that its
  // owner lets go of the child (and may still call DestroyChild) instead of
  // keeping pointers to a frame and a child that are gone.
  std::vector<WindowHandle> targets;
  for (const auto& c : impl_->children) targets.push_back(c->Target());
  for (WindowHandle t : targets) loop_.SendMessage(t, kWmDestroy, 0, 0);
  impl_->children.clear();
  delete impl_->window.data();
}

QMainWindow* WindowAccess::Widget(const FrameWindow& frame) { return frame.impl_->window.data(); }

void FrameWindow::Resize(int width, int height) { impl_->window->resize(width, height); }

void FrameWindow::SetTitle(std::string_view title) { impl_->window->setWindowTitle(ToQt(title)); }
std::string FrameWindow::Title() const { return impl_->window->windowTitle().toStdString(); }
void FrameWindow::Show() {
  impl_->window->show();
  // Without a window manager nobody else gives the new window the keyboard
  // (its menu keys and accelerators need it); with one this asks it to.
  impl_->window->activateWindow();
}
void FrameWindow::Hide() { impl_->window->hide(); }
bool FrameWindow::IsVisible() const { return impl_->window->isVisible(); }
void FrameWindow::Activate() {
  if (impl_->window) impl_->window->activateWindow();
}

WindowPlacement FrameWindow::GetPlacement() const {
  WindowPlacement p;
  const QRect normal = impl_->window->isVisible() ? impl_->window->normalGeometry() : impl_->window->geometry();
  p.normal = ToRect(normal.isValid() ? normal : impl_->window->geometry());
  p.minimized = impl_->window->isMinimized();
  p.maximized = impl_->window->isMaximized() ||
                (impl_->window->windowState() & Qt::WindowMaximized) != 0;
  return p;
}

void FrameWindow::SetPlacement(const WindowPlacement& placement) {
  impl_->window->setWindowState(Qt::WindowNoState);
  impl_->window->setGeometry(placement.normal.left, placement.normal.top, placement.normal.Width(),
                             placement.normal.Height());
  Qt::WindowStates state = Qt::WindowNoState;
  if (placement.maximized) state |= Qt::WindowMaximized;
  if (placement.minimized) state |= Qt::WindowMinimized;
  impl_->window->setWindowState(state);
}

// ---- Menu bar ----

void FrameWindow::SetMenu(const MenuResource& menu, bool keepShownTexts) {
  struct Override {
    QVariant own;
    QString shown;
    bool visible;
  };
  std::vector<std::pair<unsigned, Override>> overrides;
  for (QAction* a : impl_->actions)
    if (keepShownTexts && (a->property(kOwnTextProperty).isValid() || !a->isVisible()))
      overrides.push_back({a->data().toUInt(), {a->property(kOwnTextProperty), a->text(), a->isVisible()}});
  QMenuBar* bar = new QMenuBar;
  impl_->actions.clear();
  impl_->popups.clear();
  std::function<void(QMenu&, const std::vector<MenuItem>&)> fill = [&](QMenu& into,
                                                                       const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
      if (item.separator) {
        into.addSeparator();
      } else if (item.popup) {
        QMenu* sub = into.addMenu(ToQt(item.text));
        fill(*sub, item.items);
      } else {
        QAction* action = into.addAction(ToQt(MenuItemDisplayText(item.text)));
        action->setData(static_cast<unsigned>(item.id));
        for (const auto& [id, o] : overrides)
          if (id == item.id && (o.own.isValid() ? o.own.toString() : o.shown) == action->text()) {
            if (o.own.isValid()) {
              action->setProperty(kOwnTextProperty, o.own);
              action->setText(o.shown);
            }
            action->setVisible(o.visible);
          }
        action->setEnabled(!item.grayed);
        if (item.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        const std::uint16_t id = item.id;
        QObject::connect(action, &QAction::triggered, bar, [this, id] {
          loop_.PostMessage(target_, kWmCommand, MakeCommandWParam(id, kOriginMenu), 0);
        });
        impl_->actions.push_back(action);
      }
    }
  };
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const MenuItem& top = menu.items[i];
    if (!top.popup) continue;
    QMenu* popup = bar->addMenu(ToQt(top.text));
    fill(*popup, top.items);
    const int position = static_cast<int>(impl_->popups.size());
    QObject::connect(popup, &QMenu::aboutToShow, bar, [this, popup, position] {
      loop_.SendMessage(target_, kWmInitMenu, 0, 0);
      loop_.SendMessage(target_, kWmInitMenuPopup, static_cast<WParam>(position), 0);
      if (impl_->update) impl_->UpdateActions(*popup, impl_->update);
      if (popup == impl_->windowPopup) FillWindowList();
    });
    impl_->popups.push_back(popup);
  }
  impl_->windowList.clear();
  impl_->windowPopup = FindWindowPopup(impl_->popups);
  impl_->window->setMenuBar(bar);  // deletes the old bar
}

void FrameWindow::SetMenuUpdateHandler(MenuUpdateHandler handler) { impl_->update = std::move(handler); }

void FrameWindow::UpdateMenuItems() {
  if (!impl_->update) return;
  for (QMenu* popup : impl_->popups) impl_->UpdateActions(*popup, impl_->update);
}

std::optional<MenuItemState> FrameWindow::GetMenuItemState(std::uint16_t id) const {
  QAction* a = impl_->FindAction(id);
  if (!a) return std::nullopt;
  return MenuItemState{id, a->isEnabled(), a->isChecked()};
}

bool FrameWindow::EnableMenuItem(std::uint16_t id, bool enable) {
  bool found = false;
  for (QAction* a : impl_->actions)
    if (a->data().toUInt() == id) {
      a->setEnabled(enable);
      found = true;
    }
  return found;
}

bool FrameWindow::CheckMenuItem(std::uint16_t id, bool check) {
  bool found = false;
  for (QAction* a : impl_->actions)
    if (a->data().toUInt() == id) {
      a->setCheckable(true);
      a->setChecked(check);
      found = true;
    }
  return found;
}

std::vector<std::uint16_t> FrameWindow::MenuCommands() const {
  std::vector<std::uint16_t> ids;
  ids.reserve(impl_->actions.size());
  for (QAction* a : impl_->actions) ids.push_back(static_cast<std::uint16_t>(a->data().toUInt()));
  return ids;
}

std::optional<std::string> FrameWindow::GetMenuItemText(std::uint16_t id) const {
  QAction* a = impl_->FindAction(id);
  if (!a) return std::nullopt;
  return a->text().toStdString();
}

std::optional<std::string> FrameWindow::MenuItemOwnText(std::uint16_t id) const {
  QAction* a = impl_->FindAction(id);
  if (!a) return std::nullopt;
  const QVariant own = a->property(kOwnTextProperty);
  return (own.isValid() ? own.toString() : a->text()).toStdString();
}

bool FrameWindow::SetMenuItemText(std::uint16_t id, std::string_view text) {
  bool found = false;
  for (QAction* a : impl_->actions)
    if (a->data().toUInt() == id) {
      if (!a->property(kOwnTextProperty).isValid()) a->setProperty(kOwnTextProperty, a->text());
      a->setText(ToQt(text));
      found = true;
    }
  return found;
}

bool FrameWindow::ShowMenuItem(std::uint16_t id, bool show) {
  bool found = false;
  for (QAction* a : impl_->actions)
    if (a->data().toUInt() == id) {
      a->setVisible(show);
      found = true;
    }
  return found;
}

std::optional<bool> FrameWindow::IsMenuItemShown(std::uint16_t id) const {
  QAction* a = impl_->FindAction(id);
  if (!a) return std::nullopt;
  return a->isVisible();
}

bool FrameWindow::ChooseMenuItem(std::uint16_t id) {
  QAction* a = impl_->FindAction(id);
  if (!a || !a->isEnabled()) return false;
  // A click cannot reach an item of a greyed pop-up.
  for (QObject* up = a->parent(); up; up = up->parent())
    if (auto* menu = qobject_cast<QMenu*>(up); menu && !menu->menuAction()->isEnabled()) return false;
  a->trigger();
  return true;
}

std::vector<std::uint16_t> FrameWindow::PopupCommands(int position) const {
  std::vector<std::uint16_t> ids;
  if (position < 0 || position >= PopupCount()) return ids;
  std::function<void(const QMenu&)> walk = [&](const QMenu& menu) {
    for (QAction* a : menu.actions()) {
      if (a->menu()) walk(*a->menu());
      else if (a->data().isValid()) ids.push_back(static_cast<std::uint16_t>(a->data().toUInt()));
    }
  };
  walk(*impl_->popups[static_cast<std::size_t>(position)]);
  return ids;
}

int FrameWindow::PopupCount() const { return static_cast<int>(impl_->popups.size()); }

bool FrameWindow::EnablePopup(int position, bool enable) {
  if (position < 0 || position >= PopupCount()) return false;
  impl_->popups[static_cast<std::size_t>(position)]->menuAction()->setEnabled(enable);
  return true;
}

bool FrameWindow::IsPopupEnabled(int position) const {
  return position >= 0 && position < PopupCount() &&
         impl_->popups[static_cast<std::size_t>(position)]->menuAction()->isEnabled();
}

// ---- Accelerators ----

void FrameWindow::SetAcceleratorTables(std::vector<AcceleratorTable> tables) { accelerators_ = std::move(tables); }

bool FrameWindow::TranslateAccelerator(std::uint16_t key, std::uint8_t modifiers, std::uint32_t character) {
  for (const AcceleratorTable& table : accelerators_) {
    if (auto command = table.Find(key, modifiers, character)) {
      loop_.PostMessage(target_, kWmCommand, MakeCommandWParam(*command, kOriginAccelerator), 0);
      return true;
    }
  }
  return false;
}

// ---- MDI children ----

ChildFrameWindow& FrameWindow::CreateChild(WindowHandle childTarget, std::string_view title) {
  auto child = std::unique_ptr<ChildFrameWindow>(new ChildFrameWindow(*this, childTarget));
  child->SetTitle(title);
  ChildFrameWindow& ref = *child;
  impl_->children.push_back(std::move(child));
  impl_->mdi->addSubWindow(ref.impl_->sub.data());
  // The child's size follows the client area as it is laid out now, not
  // as a pending change of the bars left it.
  RecalcLayout();
  PlaceNewChild(*impl_->mdi, *ref.impl_->sub, static_cast<int>(impl_->children.size()) - 1);
  ref.impl_->sub->show();
  impl_->mdi->setActiveSubWindow(ref.impl_->sub.data());
  return ref;
}

bool FrameWindow::DestroyChild(ChildFrameWindow& child) {
  auto& list = impl_->children;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &child; });
  if (it == list.end()) return false;
  std::unique_ptr<ChildFrameWindow> gone = std::move(*it);
  list.erase(it);
  if (gone->impl_->sub) impl_->mdi->removeSubWindow(gone->impl_->sub.data());
  gone.reset();
  OnActiveChildChanged();
  return true;
}

ChildFrameWindow* FrameWindow::ActiveChild() const {
  QMdiSubWindow* active = impl_->mdi ? impl_->mdi->activeSubWindow() : nullptr;
  if (!active) return nullptr;
  for (const auto& c : impl_->children)
    if (c->impl_->sub.data() == active) return c.get();
  return nullptr;
}

void FrameWindow::ActivateChild(ChildFrameWindow& child) {
  if (child.impl_->sub) impl_->mdi->setActiveSubWindow(child.impl_->sub.data());
}

std::vector<ChildFrameWindow*> FrameWindow::Children() const {
  std::vector<ChildFrameWindow*> out;
  for (const auto& c : impl_->children) out.push_back(c.get());
  return out;
}

ChildFrameWindow* FrameWindow::FindChild(WindowHandle childTarget) const {
  for (const auto& c : impl_->children)
    if (c->Target() == childTarget) return c.get();
  return nullptr;
}

void FrameWindow::CascadeChildren() { impl_->mdi->cascadeSubWindows(); }
void FrameWindow::TileChildren() { impl_->mdi->tileSubWindows(); }

// ---- MDI client arrangement, window list and keys ----

void FrameWindow::TileChildren(TileDirection direction) {
  std::vector<QMdiSubWindow*> shown;
  for (const auto& c : impl_->children) {
    auto* sub = static_cast<QMdiSubWindow*>(WindowAccess::Widget(*c));
    if (sub && sub->isVisible() && !sub->isMinimized()) shown.push_back(sub);
  }
  if (shown.empty()) return;
  // The active child first, at the top left.
  if (QMdiSubWindow* active = impl_->mdi->activeSubWindow()) {
    auto it = std::find(shown.begin(), shown.end(), active);
    if (it != shown.end()) std::rotate(shown.begin(), it, it + 1);
  }
  const int count = static_cast<int>(shown.size());
  // Up to three in one column (one row); more fill a square-ish grid whose
  // last lines take the extra windows.
  int lines = 1;
  while ((lines + 1) * (lines + 1) <= count) ++lines;
  if (count <= 3) lines = 1;
  const QSize area = impl_->mdi->viewport()->size();
  const bool stacked = direction == TileDirection::kHorizontal;
  const int along = stacked ? area.width() : area.height();  // across the lines
  const int across = stacked ? area.height() : area.width();  // along one line
  int placed = 0;
  for (int line = 0; line < lines; ++line) {
    const int inLine = count / lines + (line >= lines - count % lines ? 1 : 0);
    const int lineStart = along * line / lines;
    const int lineEnd = along * (line + 1) / lines;
    for (int i = 0; i < inLine; ++i, ++placed) {
      QMdiSubWindow* sub = shown[static_cast<std::size_t>(placed)];
      const int start = across * i / inLine;
      const int end = across * (i + 1) / inLine;
      sub->showNormal();
      if (stacked) sub->setGeometry(lineStart, start, lineEnd - lineStart, end - start);
      else sub->setGeometry(start, lineStart, end - start, lineEnd - lineStart);
    }
  }
}

void FrameWindow::ArrangeIconicChildren() {
  const QSize area = impl_->mdi->viewport()->size();
  int x = 0;
  int rowBottom = area.height();
  int rowHeight = 0;
  for (const auto& c : impl_->children) {
    auto* sub = static_cast<QMdiSubWindow*>(WindowAccess::Widget(*c));
    if (!sub || !sub->isMinimized()) continue;
    const QSize size = sub->size();
    if (x > 0 && x + size.width() > area.width()) {
      x = 0;
      rowBottom -= rowHeight;
      rowHeight = 0;
    }
    sub->move(x, std::max(0, rowBottom - size.height()));
    x += size.width();
    rowHeight = std::max(rowHeight, size.height());
  }
}

void FrameWindow::ActivateNextChild(bool backwards) {
  const auto& list = impl_->children;
  if (list.empty()) return;
  const ChildFrameWindow* active = ActiveChild();
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == active; });
  const auto count = static_cast<std::ptrdiff_t>(list.size());
  std::ptrdiff_t at = it == list.end() ? (backwards ? count : -1) : it - list.begin();
  at = ((at + (backwards ? -1 : 1)) % count + count) % count;
  ActivateChild(*list[static_cast<std::size_t>(at)]);
}

std::vector<std::string> FrameWindow::WindowListTexts() const {
  std::vector<std::string> texts;
  int index = 0;
  for (const auto& c : impl_->children) texts.push_back(WindowListText(index++, c->Title()));
  return texts;
}

int FrameWindow::WindowListChecked() const {
  const ChildFrameWindow* active = ActiveChild();
  for (std::size_t i = 0; i < impl_->children.size(); ++i)
    if (impl_->children[i].get() == active) return static_cast<int>(i);
  return -1;
}

bool FrameWindow::ChooseWindowListEntry(int index) {
  if (index < 0 || index >= static_cast<int>(impl_->children.size())) return false;
  ChildFrameWindow& child = *impl_->children[static_cast<std::size_t>(index)];
  if (child.IsMinimized()) child.Restore();
  ActivateChild(child);
  return true;
}

void FrameWindow::FillWindowList() {
  QMenu* popup = impl_->windowPopup;
  if (!popup) return;
  for (QAction* a : impl_->windowList) {
    popup->removeAction(a);
    delete a;
  }
  impl_->windowList.clear();
  const std::vector<std::string> texts = WindowListTexts();
  if (texts.empty()) return;
  impl_->windowList.push_back(popup->addSeparator());
  const int checked = WindowListChecked();
  for (int i = 0; i < static_cast<int>(texts.size()); ++i) {
    QAction* entry = popup->addAction(ToQt(texts[static_cast<std::size_t>(i)]));
    // Only the active child's entry carries a check.
    entry->setCheckable(i == checked);
    entry->setChecked(i == checked);
    // Chosen after the menu has closed, as the list may change meanwhile.
    QObject::connect(entry, &QAction::triggered, popup, [this, i] { ChooseWindowListEntry(i); }, Qt::QueuedConnection);
    impl_->windowList.push_back(entry);
  }
}

bool FrameWindow::TranslateFrameKey(std::uint16_t key, std::uint8_t modifiers, std::uint32_t character) {
  if (TranslateAccelerator(key, modifiers, character)) return true;
  const bool control = modifiers == kAccelControl || modifiers == (kAccelControl | kAccelShift);
  if (control && (key == kVkF6 || key == kVkTab)) {
    ActivateNextChild((modifiers & kAccelShift) != 0);
    return !impl_->children.empty();
  }
  if (modifiers == kAccelControl && key == kVkF4) {
    QMdiSubWindow* active = impl_->mdi->activeSubWindow();
    if (active) active->close();  // the child's target decides
    return active != nullptr;
  }
  // The drawing window's own keys: Ctrl+F10 maximises it, Ctrl+F5 restores it.
  if (modifiers == kAccelControl && (key == kVkF10 || key == kVkF5)) {
    ChildFrameWindow* active = ActiveChild();
    if (!active) return false;
    if (key == kVkF10)
      active->Maximize();
    else
      active->Restore();
    return true;
  }
  if (modifiers == 0 && key == kVkF10) {
    // F10 walks the menu bar from its first menu.
    QMenuBar* bar = impl_->window->menuBar();
    for (QAction* a : bar->actions()) {
      if (!a->isVisible() || !a->isEnabled()) continue;
      bar->setActiveAction(a);
      return true;
    }
  }
  return false;
}

void FrameWindow::OnActiveChildChanged() {
  if (impl_->destroying) return;
  const ChildFrameWindow* active = ActiveChild();
  const WindowHandle now = active ? active->Target() : kNoWindow;
  if (now == impl_->activeTarget) return;
  const WindowHandle before = impl_->activeTarget;
  impl_->activeTarget = now;
  loop_.SendMessage(target_, kWmMdiActivate, now, static_cast<LParam>(before));
}

// ---- Bars ----

void FrameWindow::AttachStatusBar(StatusBarWindow& bar) {
  QStatusBar* status = impl_->window->statusBar();
  status->setSizeGripEnabled(false);
  status->addPermanentWidget(WindowAccess::Widget(bar), 1);
}

void FrameWindow::AttachControlBar(ControlBarWindow& bar) {
  if (!impl_->topBars) {
    impl_->topBars = new QToolBar(impl_->window);
    impl_->topBars->setMovable(false);
    impl_->window->addToolBar(Qt::TopToolBarArea, impl_->topBars);
  }
  impl_->topBars->addWidget(WindowAccess::Widget(bar));
}

Rect FrameWindow::MdiClientRect() const {
  impl_->window->layout()->activate();
  return ToRect(impl_->mdi->geometry());
}

Rect FrameWindow::ClientRect() const { return ToRect(impl_->window->rect()); }

ScreenPoint FrameWindow::ClientToScreen(int x, int y) const {
  const QPoint p = impl_->window->mapToGlobal(QPoint(x, y));
  return ScreenPoint{p.x(), p.y()};
}

void FrameWindow::RecalcLayout() {
  if (impl_->window->layout()) impl_->window->layout()->activate();
}

}  // namespace platform
