// Controls on control bars, over Qt widgets.
#include "platform/dialogs/barcontrols.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "platform/window/window_qt.h"

namespace platform {

namespace {

// Reads UTF-8 and passes the length, since a string_view need not end in a zero byte.
QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Marks a widget whose keys its own control routes (the frame's
// accelerator filter leaves them alone).
constexpr char kOwnKeysProperty[] = "halvOwnKeys";

QFont QtFontOf(const ControlFont& f) {
  QFont font(ToQt(f.face));
  // Both signs mean pixels here: -13 and 13 each give a 13 pixel font. A height of 0 keeps Qt's
  // default size.
  if (f.height < 0) font.setPixelSize(-f.height);
  else if (f.height > 0) font.setPixelSize(f.height);
  // Keeps the weight between 100 and 900: 400 stays as it is, 0 becomes 100.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 100, 900)));
  font.setStrikeOut(f.strikeOut);
  return font;
}

// Watches one control: keys (routing, then the key-down handler), focus
// leaving, right clicks.
class ControlFilter : public QObject {
 public:
  // Gets the virtual key and the modifiers, and returns true when it used the key.
  ControlKeyRouter router;
  std::function<void()> onKeyDown;
  std::function<void()> onFocusOut;
  std::function<void()> onRightClick;

 protected:
  // Returning true keeps an event from the watched widget. Only a key the router used is held
  // back; focus changes and clicks are reported and then go on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const std::uint16_t vk = VirtualKeyFromQt(key->key());
        const std::uint8_t mods = AcceleratorModifiersFromQt(static_cast<unsigned>(key->modifiers()));
        // Qt numbers its non-character keys from 0x01000000. A key with no virtual key (0) is
        // still offered to the router if it is a character, but a special key without one is not.
        if (router && (vk != 0 || key->key() < 0x01000000) && router(vk, mods)) return true;
        // The filter runs ahead of the widget, so a handler that reads the text here sees it as it
        // was before this key.
        if (onKeyDown) onKeyDown();
        return false;
      }
      case QEvent::FocusOut:
        if (onFocusOut) onFocusOut();
        return false;
      case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && onRightClick) {
          QObject::eventFilter(watched, event);
          onRightClick();
        }
        return false;
      default: return false;
    }
  }
};

using ItemPainter = std::function<ListItemFace(int index, std::uintptr_t data, bool selected)>;

// Paints the items of an owner-drawn list from their faces.
class FaceDelegate : public QStyledItemDelegate {
 public:
  // Keeps pointers to the fields in Impl, not copies, so a painter or height set later takes
  // effect. Impl therefore has to outlive the delegate: ~BarControl deletes the combo, and the
  // delegate with it, before impl_ is released.
  FaceDelegate(QObject* parent, const ItemPainter* painter, const int* height)
      : QStyledItemDelegate(parent), painter_(painter), height_(height) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!*painter_) return QStyledItemDelegate::paint(painter, option, index);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The data is the number AddItemData stored under UserRole; an item from AddString has none
    // and yields 0.
    const ListItemFace face =
        (*painter_)(index.row(), static_cast<std::uintptr_t>(index.data(Qt::UserRole).toULongLong()), selected);
    painter->fillRect(option.rect, QtColorOf(face.backColor));
    QFont font = option.font;
    font.setStrikeOut(face.strikeOut);
    painter->setFont(font);
    painter->setPen(QtColorOf(face.textColor));
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ToQt(face.text));
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A height of 0 or less leaves the one Qt worked out.
    if (*height_ > 0) size.setHeight(*height_);
    return size;
  }

 private:
  const ItemPainter* painter_;
  const int* height_;
};

// A drop-down list that tells when its list opens and closes.
class DropDownCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> onDropDown;
  std::function<void()> onCloseUp;
  void showPopup() override {
    // Called before the list opens, so the handler can still fill it or change its items.
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    // Called after the list has closed.
    if (onCloseUp) onCloseUp();
  }
};

}  // namespace

struct BarControl::Impl {
  // The widget is a child of the bar's window and may be deleted with it; the pointer is null from
  // then on.
  QPointer<QWidget> widget;
  // Held by value, so handlers can be set and replaced even when the widget is gone.
  ControlFilter filter;
  ItemPainter painter;
  int itemHeight = 0;
  std::function<void(int)> onSelEndOk;
};

BarControl::BarControl(int id, std::unique_ptr<Impl> impl) : impl_(std::move(impl)), id_(id) {
  if (QWidget* w = impl_->widget) {
    // This mark is what OwnsItsKeys looks for.
    w->setProperty(kOwnKeysProperty, true);
    w->installEventFilter(&impl_->filter);
  }
}

BarControl::~BarControl() {
  // A focused widget gets a focus-out while it is deleted; the handlers
  // belong to the derived control, which is gone by now, so the filter is
  // taken off first.
  if (QWidget* w = impl_->widget) {
    w->removeEventFilter(&impl_->filter);
    // The combo's list view was given the same filter in the BarComboControl constructor, so it
    // has to come off there too.
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->view()->removeEventFilter(&impl_->filter);
  }
  // Does nothing when the bar's window has already deleted the widget.
  delete impl_->widget.data();
}

void BarControl::Move(const Rect& rect) {
  if (impl_->widget) impl_->widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}
Rect BarControl::Geometry() const {
  if (!impl_->widget) return {};
  const QRect g = impl_->widget->geometry();
  // Right and bottom are one past the last pixel, so passing the result to Move gives the same
  // place and size.
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}
void BarControl::Show(bool show) {
  if (impl_->widget) impl_->widget->setVisible(show);
}
void BarControl::Repaint() {
  if (impl_->widget) impl_->widget->update();
}
// False only after the control itself was hidden or deleted; a hidden bar around it doesn't count.
bool BarControl::IsVisible() const { return impl_->widget && !impl_->widget->isHidden(); }
void BarControl::SetFont(const ControlFont& font) {
  if (impl_->widget) impl_->widget->setFont(QtFontOf(font));
}
void BarControl::SetFocus() {
  if (impl_->widget) impl_->widget->setFocus(Qt::OtherFocusReason);
}
void BarControl::Enable(bool enable) {
  if (impl_->widget) impl_->widget->setEnabled(enable);
}
bool BarControl::IsEnabled() const { return impl_->widget && impl_->widget->isEnabled(); }
bool BarControl::HasFocus() const { return impl_->widget && impl_->widget->hasFocus(); }
void BarControl::SetKeyRouter(ControlKeyRouter router) { impl_->filter.router = std::move(router); }

// Walks up the parents, so a widget inside a marked control, such as the list of a combo, counts
// as well. A widget without the property reads as false.
bool OwnsItsKeys(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (w->property(kOwnKeysProperty).toBool()) return true;
  return false;
}

// ---- Edit fields ----

namespace {
std::unique_ptr<BarControl::Impl> MakeImpl(QWidget* widget, const Rect& rect) {
  auto impl = std::make_unique<BarControl::Impl>();
  widget->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  // A bar's control takes the focus when it is clicked or asked to, never
  // when the window is activated (the views keep it then).
  widget->setFocusPolicy(Qt::ClickFocus);
  // A child created after its parent was shown stays hidden until it is shown itself.
  widget->show();
  impl->widget = widget;
  return impl;
}
// Unchecked casts: they hold because each constructor makes the widget type that its own methods
// ask for. Null stays null.
QLineEdit* EditOf(const QPointer<QWidget>& w) { return static_cast<QLineEdit*>(w.data()); }
QComboBox* ComboOf(const QPointer<QWidget>& w) { return static_cast<QComboBox*>(w.data()); }
}  // namespace

BarEditControl::BarEditControl(ControlBarWindow& bar, int id, const Rect& rect, bool rightAligned)
    : BarControl(id, [&] {
        // Built inside the initializer because the base constructor needs the finished widget to
        // mark it and install the filter. The lambda runs at once, so capturing the arguments by
        // reference is fine.
        auto* edit = new QLineEdit(WindowAccess::Widget(bar));
        edit->setObjectName(QString("edit %1").arg(id));
        if (rightAligned) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return MakeImpl(edit, rect);
      }()) {}
BarEditControl::~BarEditControl() = default;

std::string BarEditControl::GetText() const {
  return impl_->widget ? EditOf(impl_->widget)->text().toStdString() : std::string();
}
void BarEditControl::SetText(std::string_view text) {
  if (impl_->widget) EditOf(impl_->widget)->setText(ToQt(text));
}
void BarEditControl::FocusAndSelectAll() {
  if (!impl_->widget) return;
  QLineEdit* edit = EditOf(impl_->widget);
  edit->setFocus(Qt::OtherFocusReason);
  // With everything selected, the next typed character replaces the old text.
  edit->selectAll();
}
void BarEditControl::SetKeyDownHandler(std::function<void()> handler) { impl_->filter.onKeyDown = std::move(handler); }
void BarEditControl::SetFocusOutHandler(std::function<void()> handler) {
  impl_->filter.onFocusOut = std::move(handler);
}

// ---- Drop-down lists ----

BarComboControl::BarComboControl(ControlBarWindow& bar, int id, const Rect& rect)
    : BarControl(id, [&] {
        auto* combo = new DropDownCombo(WindowAccess::Widget(bar));
        combo->setObjectName(QString("combo %1").arg(id));
        combo->setEditable(false);
        return MakeImpl(combo, rect);
      }()) {
  QComboBox* combo = ComboOf(impl_->widget);
  // A combo doesn't take ownership of its delegate; having the combo as parent gets it deleted.
  combo->setItemDelegate(new FaceDelegate(combo, &impl_->painter, &impl_->itemHeight));
  // While the list is open the view has the keyboard focus, so keys would miss a filter that sat
  // on the combo alone.
  combo->view()->installEventFilter(&impl_->filter);
  // activated comes from a choice by the user, even of the item already selected, and not from
  // SetCurSel. The raw Impl pointer stays valid because the connection ends with the combo, which
  // is deleted before Impl.
  QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [impl = impl_.get()](int index) {
    if (impl->onSelEndOk) impl->onSelEndOk(index);
  });
}
BarComboControl::~BarComboControl() = default;

void BarComboControl::ResetContent() {
  if (impl_->widget) ComboOf(impl_->widget)->clear();
}
int BarComboControl::AddString(std::string_view text) {
  if (!impl_->widget) return -1;
  ComboOf(impl_->widget)->addItem(ToQt(text));
  // Items are appended, so the new one has the last index. Qt also selects the first item added to
  // an empty list, which moves GetCurSel from -1 to 0.
  return Count() - 1;
}
int BarComboControl::AddItemData(std::uintptr_t data) {
  if (!impl_->widget) return -1;
  // The item has no text; the number goes under UserRole, addItem's default, where ItemData and
  // FaceDelegate read it.
  ComboOf(impl_->widget)->addItem(QString(), QVariant::fromValue<qulonglong>(data));
  return Count() - 1;
}
int BarComboControl::Count() const { return impl_->widget ? ComboOf(impl_->widget)->count() : 0; }
std::string BarComboControl::ItemText(int index) const {
  return impl_->widget ? ComboOf(impl_->widget)->itemText(index).toStdString() : std::string();
}
std::uintptr_t BarComboControl::ItemData(int index) const {
  // A bad index gives 0, the same as an item without data.
  if (!impl_->widget || index < 0 || index >= Count()) return 0;
  return static_cast<std::uintptr_t>(ComboOf(impl_->widget)->itemData(index).toULongLong());
}
int BarComboControl::GetCurSel() const { return impl_->widget ? ComboOf(impl_->widget)->currentIndex() : -1; }
bool BarComboControl::SetCurSel(int index) {
  // -1 is allowed and clears the selection: with 3 items, -1 to 2 are accepted.
  if (!impl_->widget || index < -1 || index >= Count()) return false;
  ComboOf(impl_->widget)->setCurrentIndex(index);
  return true;
}
void BarComboControl::SetSelectionHeight(int pixels) {
  // Fixes the height of the closed control, so a later Move can't change it; at least 1 pixel is
  // kept.
  if (impl_->widget) impl_->widget->setFixedHeight(std::max(pixels, 1));
}
void BarComboControl::SetItemHeight(int pixels) { impl_->itemHeight = pixels; }
void BarComboControl::SetItemPainter(std::function<ListItemFace(int, std::uintptr_t, bool)> painter) {
  impl_->painter = std::move(painter);
}
ListItemFace BarComboControl::ItemFace(int index, bool selected) const {
  if (!impl_->painter) return {};
  // Gives the face the delegate would draw, without painting anything.
  return impl_->painter(index, ItemData(index), selected);
}
void BarComboControl::SetSelEndOkHandler(std::function<void(int)> handler) { impl_->onSelEndOk = std::move(handler); }
void BarComboControl::SetDropDownHandlers(std::function<void()> dropDown, std::function<void()> closeUp) {
  if (!impl_->widget) return;
  // Valid because the constructor creates a DropDownCombo.
  auto* combo = static_cast<DropDownCombo*>(impl_->widget.data());
  combo->onDropDown = std::move(dropDown);
  combo->onCloseUp = std::move(closeUp);
}
void BarComboControl::ShowDropDown(bool show) {
  if (!impl_->widget) return;
  // Goes through the overrides in DropDownCombo, so the drop-down and close-up handlers run for
  // calls from the program as well.
  if (show) ComboOf(impl_->widget)->showPopup();
  else ComboOf(impl_->widget)->hidePopup();
}
void BarComboControl::SetRightClickHandler(std::function<void()> handler) {
  impl_->filter.onRightClick = std::move(handler);
}

// ---- Labels ----

BarLabelControl::BarLabelControl(ControlBarWindow& bar, int id, const Rect& rect, std::string_view text)
    : BarControl(id, [&] {
        auto* label = new QLabel(ToQt(text), WindowAccess::Widget(bar));
        label->setObjectName(QString("label %1").arg(id));
        return MakeImpl(label, rect);
      }()) {
  // Takes back the mark the base constructor set: a label handles no keys, so the accelerators
  // should go on working for it.
  impl_->widget->setProperty(kOwnKeysProperty, false);
}
BarLabelControl::~BarLabelControl() = default;
std::string BarLabelControl::Text() const {
  return impl_->widget ? static_cast<QLabel*>(impl_->widget.data())->text().toStdString() : std::string();
}

}  // namespace platform
