// The dialog window: controls from the template, found by id.
#include "platform/dialogs/dialog.h"

#include "platform/dialogs/controls_qt.h"
#include "platform/draw/dc.h"
#include "platform/dialogs/dialog_qt.h"
#include "platform/window/ownerkeys.h"
#include "platform/system/textconvert.h"
#include "platform/draw/image_qt.h"
#include "platform/window/window_qt.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QDrag>
#include <QMimeData>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <map>

namespace platform {

namespace {

QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The Qt dialog: closing, Esc and Enter become the commands of the standard
// buttons, so that the dialog object decides. Enter in a dialog without a
// default button is OK, as on the original platform.
class DialogWidget : public QDialog {
 public:
  // command and moved must be callable, since they are called without a test. The public handlers
  // below may stay empty; each of them is tested before its call.
  DialogWidget(QWidget* owner, std::function<void(int)> command, std::function<void(int, int)> moved)
      : QDialog(owner), command_(std::move(command)), moved_(std::move(moved)) {}
  // Keys that neither a control nor the dialog used; true when taken.
  std::function<bool(const QKeyEvent&)> unusedKey;
  // Enter that no control used, offered before it presses the default
  // button; true when taken.
  std::function<bool()> enterKey;
  // Paints the client area itself when set.
  std::function<void(QPainter&)> paintClient;
  // The caption's close button.
  std::function<void()> closed;
  // The mouse over the dialog, or fallen through a disabled control.
  std::function<void(const QMouseEvent&)> mouse;
  // Every new size of the window.
  std::function<void(const QSize&)> resized;
  // The base versions are left out on purpose: they would hide the window and set a result. Here
  // the window stays until the command's handler calls EndDialog.
  void accept() override { command_(kIdOkButton); }
  void reject() override { command_(kIdCancelButton); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event first keeps Qt from hiding the window by itself. Whether it goes is up to
    // the handler that runs next.
    event->ignore();
    if (closed)
      closed();
    else
      command_(kIdCancelButton);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the numeric pad arrives with the keypad modifier, so that bit is masked out.
    // Shift+Enter or Ctrl+Enter is not plain and goes on to QDialog.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The order matters: the dialog may take Enter first, then a dialog showing no default button
    // gets OK, and the base class comes last, where Enter presses the default button.
    if (enter && plain && enterKey && enterKey()) {
      event->accept();
      return;
    }
    if (enter && plain && !HasShownDefaultButton()) {
      command_(kIdOkButton);
      return;
    }
    // A key event arrives accepted and QDialog ignores the keys it has no use for, so an event
    // that is not accepted afterwards is an unused key. Accepting it marks it as taken.
    QDialog::keyPressEvent(event);
    if (!event->isAccepted() && unusedKey && unusedKey(*event)) event->accept();
  }
  void paintEvent(QPaintEvent* event) override {
    // With a client painter the base painting is skipped altogether, so the painter has to cover
    // the whole area.
    if (!paintClient) {
      QDialog::paintEvent(event);
      return;
    }
    QPainter painter(this);
    paintClient(painter);
  }
  void mousePressEvent(QMouseEvent* event) override { Mouse(event); }
  void mouseReleaseEvent(QMouseEvent* event) override { Mouse(event); }
  void mouseMoveEvent(QMouseEvent* event) override { Mouse(event); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { Mouse(event); }
  void resizeEvent(QResizeEvent* event) override {
    QDialog::resizeEvent(event);
    if (resized) resized(event->size());
  }
  void moveEvent(QMoveEvent* event) override {
    QDialog::moveEvent(event);
    // The event's position leaves out the window frame, so this reports the corner of the client
    // area, unlike pos(), which includes the frame.
    moved_(event->pos().x(), event->pos().y());
  }

 private:
  // Press, release, move and double click share this path; the handler tells them apart by the
  // event's type.
  void Mouse(QMouseEvent* event) {
    if (mouse) mouse(*event);
    event->accept();
  }
  bool HasShownDefaultButton() const {
    // A default button that is hidden does not count, so Enter then means OK. Disabled ones do
    // count while they are shown.
    for (const QPushButton* button : findChildren<QPushButton*>())
      if (button->isDefault() && button->isVisible()) return true;
    return false;
  }
  std::function<void(int)> command_;
  std::function<void(int, int)> moved_;
};

// Sends a control's focus changes as its notify codes (an edit field's by
// default).
class EditFocusWatch : public QObject {
 public:
  EditFocusWatch(QWidget* edit, std::function<void(std::uint16_t)> notify, std::uint16_t setFocus = kEnSetFocus,
                 std::uint16_t killFocus = kEnKillFocus)
      : QObject(edit), notify_(std::move(notify)), setFocus_(setFocus), killFocus_(killFocus) {
    // The watch is a child of the widget it watches, so Qt deletes it together with the widget and
    // the callers need not keep the pointer.
    edit->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) notify_(setFocus_);
    if (event->type() == QEvent::FocusOut) notify_(killFocus_);
    // False lets the event go on to the widget, which still needs it to show its cursor or focus
    // frame.
    return false;
  }

 private:
  std::function<void(std::uint16_t)> notify_;
  std::uint16_t setFocus_;
  std::uint16_t killFocus_;
};

// The colour the face of an owner-drawn control starts from.
ColorRef FaceColorOf(const QWidget& control) {
  // Red goes into the lowest byte and blue into the third: red 240, green 241, blue 242 gives
  // 0xF2F1F0.
  const QColor c = control.palette().color(QPalette::Button);
  return static_cast<ColorRef>(c.red()) | static_cast<ColorRef>(c.green()) << 8 |
         static_cast<ColorRef>(c.blue()) << 16;
}

// Paints one owner-drawn face: the dialog draws it into an image of the
// area, which then goes onto the widget.
void PaintOwnerDrawn(QPainter& painter, const QRect& area, const QWidget& control, DrawItem item,
                     const std::function<void(DrawItem&)>& draw) {
  // An empty area returns before draw is called, so the dialog gets no request for it.
  if (area.width() <= 0 || area.height() <= 0) return;
  ImageDC dc(area.width(), area.height(), FaceColorOf(control));
  // The device lives on this stack frame, so item.dc is good only while draw runs. The handler
  // draws from 0,0 whatever the place of the area: for an area of 80 by 20 at 10,4 it sees the
  // rectangle 0,0,80,20, and the image then lands at 10,4.
  item.dc = &dc;
  item.rect = {0, 0, area.width(), area.height()};
  draw(item);
  painter.drawImage(area.topLeft(), ToQImage(dc.Image()));
}

// The face of an owner-drawn button, or the closed field of an owner-drawn
// combo box (its current entry).
class OwnerDrawnFace : public QObject {
 public:
  OwnerDrawnFace(QWidget* control, int id, std::function<void(DrawItem&)> draw)
      : QObject(control), id_(id), draw_(std::move(draw)) {
    // Watching the events replaces the painting without a class of its own for buttons and combo
    // boxes. The object is a child of the control and goes with it.
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* control = static_cast<QWidget*>(watched);
    DrawItem item;
    item.controlId = id_;
    item.focused = control->hasFocus();
    item.disabled = !control->isEnabled();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      item.pressed = button->isDown();
      item.checked = button->isChecked();
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
      // With no current entry this is -1, so the drawing side must expect an item below zero.
      item.item = combo->currentIndex();
    }
    QPainter painter(control);
    PaintOwnerDrawn(painter, control->rect(), *control, item, draw_);
    // True stops the event here: the control's own painting does not run and cannot cover the
    // face.
    return true;
  }

 private:
  int id_;
  std::function<void(DrawItem&)> draw_;
};

// The entries of an owner-drawn list box or of a combo box's list.
// A check box; made three-state, a click moves it from mixed or unchecked
// to checked and from checked to unchecked, never into mixed.
class DialogCheckBox : public QCheckBox {
 public:
  DialogCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {}

 protected:
  void nextCheckState() override {
    // A two-state box keeps Qt's toggling. Qt's three-state cycle would pass through mixed, which
    // is why it is replaced below.
    if (!isTristate()) return QCheckBox::nextCheckState();
    setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
};

// The dynamic properties of a list box that SetListItemHeight and
// SetListColumnWidth give it.
constexpr const char* kItemHeightProperty = "halvItemHeight";
constexpr const char* kColumnWidthProperty = "halvColumnWidth";

// Paints the entries through the dialog and takes their size from the two properties above. For a
// combo box the control is the box itself, not its dropped list, so the properties are read from
// the box.
class OwnerDrawnItems : public QStyledItemDelegate {
 public:
  OwnerDrawnItems(QWidget* control, int id, std::function<void(DrawItem&)> draw)
      : QStyledItemDelegate(control), control_(control), id_(id), draw_(std::move(draw)) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A property that was not set reads as 0, which leaves the size QStyledItemDelegate worked
    // out. Width and height are overridden independently.
    if (const int height = control_->property(kItemHeightProperty).toInt(); height > 0) size.setHeight(height);
    if (const int width = control_->property(kColumnWidthProperty).toInt(); width > 0) size.setWidth(width);
    return size;
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    DrawItem item;
    item.controlId = id_;
    item.item = index.row();
    // Selection is passed on as pressed, the same field that DialogTabBar uses for its current
    // tab, so one drawing routine can treat both alike.
    item.pressed = (option.state & QStyle::State_Selected) != 0;
    item.focused = (option.state & QStyle::State_HasFocus) != 0;
    item.disabled = !(option.state & QStyle::State_Enabled);
    PaintOwnerDrawn(*painter, option.rect, *control_, item, draw_);
  }

 private:
  QWidget* control_;
  int id_;
  std::function<void(DrawItem&)> draw_;
};

// A list view of images above texts; a drag from it asks the dialog, which
// answers with RunTextDrag.
class ImageListView : public QListWidget {
 public:
  ImageListView(QWidget* parent, std::function<void()> beginDrag) : QListWidget(parent), beginDrag_(std::move(beginDrag)) {
    setViewMode(QListView::IconMode);
    setIconSize(QSize(32, 32));
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt calls startDrag only while dragging is enabled, so beginDrag_ depends on this.
    setDragEnabled(true);
  }

 protected:
  // The base version, which would drag the items themselves, is not called: without an answer from
  // the dialog nothing is dragged.
  void startDrag(Qt::DropActions) override { beginDrag_(); }

 private:
  std::function<void()> beginDrag_;
};

// A tab control; owner-drawn, each tab's face comes from the dialog.
class DialogTabBar : public QTabBar {
 public:
  // An empty draw function leaves the bar with Qt's own look; see paintEvent.
  DialogTabBar(QWidget* parent, int id, std::function<void(DrawItem&)> draw)
      : QTabBar(parent), id_(id), draw_(std::move(draw)) {
    setDrawBase(true);
    setExpanding(false);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!draw_) {
      QTabBar::paintEvent(event);
      return;
    }
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
      DrawItem item;
      item.controlId = id_;
      item.item = i;
      item.pressed = i == currentIndex();
      item.focused = hasFocus() && item.pressed;
      const QRect r = tabRect(i);
      // The face is inset by a pixel at the left, top and right, and the frame is drawn after it.
      // For a tab of 60 by 20 at 0,0 the face covers columns 1 to 58 and rows 1 to 19, while the
      // frame runs along columns 0 and 59 and rows 0 and 19, over the face's last row.
      PaintOwnerDrawn(painter, r.adjusted(1, 1, -1, 0), *this, item, draw_);
      painter.setPen(palette().color(item.pressed ? QPalette::Dark : QPalette::Mid));
      // drawRect with a one-pixel pen reaches one pixel beyond the given width and height, hence
      // the -1 on both.
      painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

 private:
  int id_;
  std::function<void(DrawItem&)> draw_;
};

}  // namespace

// The widgets in controls belong to the Qt window, the text adapters to fields. lists holds plain
// pointers: a list box's adapter is owned by listOwners, a combo box's is the very object in
// fields. Replacing or clearing an owner therefore leaves the matching entry of lists dangling
// unless that is replaced as well.
struct Dialog::Impl {
  QPointer<DialogWidget> widget;
  std::map<int, QWidget*> controls;
  std::map<int, std::unique_ptr<TextWindow>> fields;
  std::map<int, ListBoxSink*> lists;
  std::map<int, std::unique_ptr<ListBoxSink>> listOwners;
  bool modalRunning = false;
  // Set while the widgets go: their last signals reach nobody.
  bool closing = false;
  // Holds back notifications with a non-zero code, such as text or focus changes. Commands with
  // code 0 pass without it.
  bool controlNotifications = false;
  // Set while the program selects a list box entry: no kLbnSelChange.
  bool selectingEntry = false;
  // These switches start off, so a dialog gets mouse and key messages only after asking for them.
  bool mouseMessages = false;
  bool keyMessages = false;
  bool doubleClicks = false;
  // The user may pull the window to another size (SetUserSizing).
  bool userSizing = false;
  // The size the program last gave the window: reaching it is no sizing
  // by the user.
  QSize programSize;
  // Where unused keys go (null: nowhere).
  FrameWindow* keyFrame = nullptr;
  // Text limits in UTF-8 bytes by control.
  std::map<int, std::size_t> textLimits;
};

Dialog::Dialog(MessageLoop& loop, const DialogTemplate& dialogTemplate, const FrameWindow* ownerFrame)
    : MessageTarget(loop), template_(dialogTemplate), impl_(std::make_unique<Impl>()) {
  // The base units come first: the window size and each control's rectangle below are converted
  // with them.
  base_ = BaseUnitsForFont(template_.fontPoints, template_.fontFace);
  // With an owner frame the window is a Qt child of the frame's widget and may be destroyed by it
  // before this object goes. That is why impl_->widget is a QPointer and is tested before use.
  QWidget* owner = ownerFrame ? WindowAccess::Widget(*ownerFrame) : nullptr;
  // A field losing the focus names the control that receives it (the
  // window system has already moved the focus when the loss arrives).
  const auto notify = [this](int id, std::uint16_t code) {
    // A dialog being destroyed sends nothing: its window is half gone.
    if (impl_->closing || (code != 0 && !impl_->controlNotifications)) return;
    // The other control matters for a lost focus only. It is -1 when none of the dialog's
    // registered controls has the focus.
    const LParam other = code == kEnKillFocus ? static_cast<LParam>(FocusedDlgItem()) : 0;
    // Controls with a negative id cannot be named in a message and stay silent.
    if (Loop() && id >= 0)
      Loop()->SendMessage(Handle(), kWmCommand, MakeCommandWParam(static_cast<std::uint16_t>(id), code), other);
  };
  auto* widget = new DialogWidget(
      owner, [notify](int id) { notify(id, 0); },
      [this](int x, int y) {
        // Moves the program makes raise this message as well as the user's.
        if (Loop() && !impl_->closing) Loop()->SendMessage(Handle(), kWmMove, 0, MakeLParam(x, y));
      });
  impl_->widget = widget;
  // The owner's keys: handing one to the frame changes the frame, not the
  // dialog's hold on it.
  impl_->keyFrame = const_cast<FrameWindow*>(ownerFrame);
  // The close button has its own message, so that a dialog can tell it from Cancel. The default
  // WindowProc turns it into the cancel command.
  widget->closed = [this] {
    if (Loop() && !impl_->closing) Loop()->SendMessage(Handle(), kWmClose, 0, 0);
  };
  widget->enterKey = [this] {
    // A non-zero answer means that the dialog used Enter; the default button is then not pressed.
    return impl_->keyMessages && Loop() && !impl_->closing &&
           Loop()->SendMessage(Handle(), kWmKeyDown, static_cast<WParam>(kVkReturn), 0) != 0;
  };
  widget->resized = [this](const QSize& size) {
    // Without user sizing no size message is sent at all, not even for the program's own changes.
    if (!impl_->userSizing || impl_->closing || !Loop() || !impl_->widget) return;
    if (size != impl_->programSize) {
      // The user's size, adjusted by the dialog, is taken unless it stands.
      const QPoint at = impl_->widget->pos();
      // Corner and size are put into one rectangle for the handler to change. Only the width and
      // height are read back; a changed corner has no effect.
      Rect proposed{at.x(), at.y(), at.x() + size.width(), at.y() + size.height()};
      Loop()->SendMessage(Handle(), kWmSizing, 0, reinterpret_cast<LParam>(&proposed));
      const QSize adjusted(std::max(proposed.Width(), 1), std::max(proposed.Height(), 1));
      // Say the program set 300 by 200 and the user pulls to 320 by 210. If the handler makes that
      // 304 by 204, the window is resized and this call ends without kWmSize. The resize comes
      // back here with a size equal to programSize, and kWmSize then reports 304 by 204. A size
      // the handler leaves alone is reported at once.
      if (adjusted != size) {
        // Must be stored before the resize, or the event it causes would be taken for another pull
        // by the user and ask again.
        impl_->programSize = adjusted;
        impl_->widget->resize(adjusted);
        return;
      }
    }
    Loop()->SendMessage(Handle(), kWmSize, 0, MakeLParam(size.width(), size.height()));
  };
  widget->unusedKey = [this](const QKeyEvent& key) {
    // A key that has no code here reads as 0 and is offered to nobody. Others go to the dialog
    // first, if it takes keys, and then to the frame, whose accelerators so work while the dialog
    // has the focus.
    const KeyPressFacts press = KeyPressOf(key);
    // A dialog that takes keys answers non-zero for the ones it used.
    if (impl_->keyMessages && press.key != 0 && Loop() && !impl_->closing &&
        Loop()->SendMessage(Handle(), kWmKeyDown, press.key, 0) != 0)
      return true;
    return impl_->keyFrame && press.key != 0 &&
           impl_->keyFrame->TranslateFrameKey(press.key, press.modifiers, press.character);
  };
  widget->mouse = [this](const QMouseEvent& event) {
    if (!impl_->mouseMessages || impl_->closing || !Loop()) return;
    MsgId message = kWmMouseMove;
    const bool doubleClick = event.type() == QEvent::MouseButtonDblClick;
    // Qt sends a double click in place of the second press. With double clicks asked for, the left
    // button's becomes kWmLButtonDblClk; otherwise, and for the right button, it is reported as a
    // button going down.
    if (doubleClick && impl_->doubleClicks && event.button() == Qt::LeftButton) {
      message = kWmLButtonDblClk;
    } else if (doubleClick || event.type() == QEvent::MouseButtonPress ||
               event.type() == QEvent::MouseButtonRelease) {
      // A double click's second press is a press for dialogs that do not
      // ask for double clicks.
      const bool down = event.type() != QEvent::MouseButtonRelease;
      if (event.button() == Qt::LeftButton) message = down ? kWmLButtonDown : kWmLButtonUp;
      else if (event.button() == Qt::RightButton) message = down ? kWmRButtonDown : kWmRButtonUp;
      else return;
    }
    WParam held = 0;
    // These are the buttons down after the event: a press includes its own button, while releasing
    // the left button alone gives 0.
    if (event.buttons() & Qt::LeftButton) held |= kMkLButton;
    if (event.buttons() & Qt::RightButton) held |= kMkRButton;
    const QPoint at = event.position().toPoint();
    Loop()->SendMessage(Handle(), message, held, MakeLParam(at.x(), at.y()));
  };
  // An owner-drawn control's paint goes to the dialog as WM_DRAWITEM.
  const auto drawItem = [this](DrawItem& item) {
    // The message carries the address of the painter's own DrawItem, which must not be kept once
    // the message has been handled.
    if (Loop() && !impl_->closing)
      Loop()->SendMessage(Handle(), kWmDrawItem, static_cast<WParam>(item.controlId), reinterpret_cast<LParam>(&item));
  };
  QFont font(ToQt(template_.fontFace));
  font.setPointSize(template_.fontPoints);
  widget->setFont(font);
  widget->setWindowTitle(ToQt(template_.caption));
  // An empty caption means a window without frame or title bar.
  if (template_.caption.empty()) widget->setWindowFlags(widget->windowFlags() | Qt::FramelessWindowHint);
  // The window cannot be resized until SetUserSizing lifts this.
  widget->setFixedSize(DialogUnitsToPixelsX(template_.width, base_), DialogUnitsToPixelsY(template_.height, base_));

  // Consecutive radio buttons of the template make one group: checking one
  // unchecks the others of its run only.
  QButtonGroup* radioGroup = nullptr;
  // A label's mnemonic moves the focus to the next control that takes it;
  // a label shows its mnemonic underlined only with that control as buddy.
  QLabel* mnemonicLabel = nullptr;
  // Each control is first made by its kind, with its signals connected, and then gets the common
  // steps after the switch: place, styles, owner drawing, mnemonic and registration.
  for (const DialogControlTemplate& c : template_.controls) {
    QWidget* control = nullptr;
    // Any other kind of control ends the run, and so does a radio button marked as a group start.
    // With radio buttons A, B and C, where C starts a group, A and B exclude each other and C
    // stands in a group of its own.
    if (c.kind != ControlKind::kRadioButton || c.style.groupStart) radioGroup = nullptr;
    const QString text = ToQt(c.text);
    switch (c.kind) {
      case ControlKind::kDefPushButton:
      case ControlKind::kPushButton: {
        auto* button = new QPushButton(text, widget);
        button->setDefault(c.IsDefaultButton());
        // An auto-default button becomes the default when it gets the focus or the dialog is
        // shown. That would change what Enter presses, so only the template's default button
        // counts.
        button->setAutoDefault(false);
        control = button;
        break;
      }
      case ControlKind::kCheckBox: control = new DialogCheckBox(text, widget); break;
      case ControlKind::kRadioButton: {
        auto* radio = new QRadioButton(text, widget);
        if (!radioGroup) radioGroup = new QButtonGroup(widget);
        radioGroup->addButton(radio);
        control = radio;
        break;
      }
      case ControlKind::kGroupBox: control = new QGroupBox(text, widget); break;
      case ControlKind::kLeftText:
      case ControlKind::kCenterText:
      case ControlKind::kRightText: {
        auto* label = new QLabel(text, widget);
        label->setAlignment(c.kind == ControlKind::kLeftText     ? Qt::AlignLeft | Qt::AlignTop
                            : c.kind == ControlKind::kCenterText ? Qt::AlignHCenter | Qt::AlignTop
                                                                 : Qt::AlignRight | Qt::AlignTop);
        label->setWordWrap(true);
        // A second such label before a suitable control takes the place of the first, which then
        // gets no buddy.
        if (c.text.find('&') != std::string::npos) mnemonicLabel = label;
        control = label;
        break;
      }
      case ControlKind::kEditText: {
        if (c.style.multiLine) {
          auto* lines = new QPlainTextEdit(text, widget);
          lines->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
          // Tab leaves the field instead of being typed into it, so the keyboard can move through
          // the dialog.
          lines->setTabChangesFocus(true);
          // Without an id the field exists on the screen, but has no adapter and sends nothing.
          // The same holds for the other kinds with text or entries.
          if (c.id >= 0) {
            impl_->fields[c.id] = std::make_unique<PlainTextEditText>(lines);
            const int id = c.id;
            // textChanged fires for the program's changes too, so SetDlgItemText leads to
            // kEnChange when notifications are on. A handler that sets the text again must expect
            // to be called from within itself.
            QObject::connect(lines, &QPlainTextEdit::textChanged, widget, [notify, id] { notify(id, kEnChange); });
            new EditFocusWatch(lines, [notify, id](std::uint16_t code) { notify(id, code); });
          }
          control = lines;
          break;
        }
        auto* edit = new QLineEdit(text, widget);
        if (c.id >= 0) {
          impl_->fields[c.id] = std::make_unique<LineEditText>(edit);
          const int id = c.id;
          QObject::connect(edit, &QLineEdit::textChanged, widget, [notify, id] { notify(id, kEnChange); });
          new EditFocusWatch(edit, [notify, id](std::uint16_t code) { notify(id, code); });
        }
        control = edit;
        break;
      }
      case ControlKind::kListBox: {
        auto* list = new QListWidget(widget);
        if (c.id >= 0) {
          const int id = c.id;
          QObject::connect(list, &QListWidget::itemDoubleClicked, widget, [notify, id] { notify(id, kLbnDblClk); });
          // The same watch as for edit fields, but with the list box's own two codes.
          new EditFocusWatch(list, [notify, id](std::uint16_t code) { notify(id, code); }, kLbnSetFocus,
                             kLbnKillFocus);
          auto sink = std::make_unique<ListWidgetItems>(list);
          // The plain pointer is taken before the ownership moves; the object stays where it is,
          // so the pointer remains good.
          impl_->lists[c.id] = sink.get();
          impl_->listOwners[c.id] = std::move(sink);
          if (c.style.multiSelect) {
            list->setSelectionMode(QAbstractItemView::ExtendedSelection);
            // With several entries selectable, a change of the selected set is what counts, not a
            // change of the current row. The flag silences changes made by SetCurSel and
            // SetItemSelected.
            QObject::connect(list, &QListWidget::itemSelectionChanged, widget, [this, notify, id] {
              if (!impl_->selectingEntry) notify(id, kLbnSelChange);
            });
          } else {
            // With single selection the current row is the choice. A click on the row that is
            // already current does not raise this signal; SetListClickNotifies adds the
            // notification for it.
            QObject::connect(list, &QListWidget::currentRowChanged, widget, [this, notify, id] {
              if (!impl_->selectingEntry) notify(id, kLbnSelChange);
            });
            // Covers an entry being deselected while it stays the current row, for which
            // currentRowChanged does not fire. With no current row, as in an emptied list, nothing
            // is sent.
            QObject::connect(list, &QListWidget::itemSelectionChanged, widget, [this, list, notify, id] {
              if (!impl_->selectingEntry && list->selectedItems().isEmpty() && list->currentRow() >= 0)
                notify(id, kLbnSelCancel);
            });
          }
        }
        control = list;
        break;
      }
      case ControlKind::kListView: {
        const int id = c.id;
        // The notification does not carry out the drag: the dialog has to call RunTextDrag while
        // handling it.
        auto* list = new ImageListView(widget, [this, id] {
          if (Loop() && !impl_->closing && id >= 0)
            Loop()->SendMessage(Handle(), kWmNotify, static_cast<WParam>(id), kLvnBeginDrag);
        });
        if (id >= 0)
          QObject::connect(list, &QListWidget::itemDoubleClicked, widget, [this, id] {
            if (Loop() && !impl_->closing) Loop()->SendMessage(Handle(), kWmNotify, static_cast<WParam>(id), kNmDblClk);
          });
        control = list;
        break;
      }
      case ControlKind::kTabControl: {
        const int id = c.id;
        // Tab bars paint themselves, so the drawing function goes in here and the general
        // owner-draw step further down leaves them out.
        auto* tabs = new DialogTabBar(widget, id, c.style.ownerDraw ? drawItem : std::function<void(DrawItem&)>());
        if (id >= 0) {
          QObject::connect(tabs, &QTabBar::currentChanged, widget, [this, id] {
            if (Loop() && !impl_->closing) Loop()->SendMessage(Handle(), kWmNotify, static_cast<WParam>(id), kTcnSelChange);
          });
          // Fires for a click on the current tab as well, where currentChanged is silent. The two
          // messages are independent: a click on another tab raises both.
          QObject::connect(tabs, &QTabBar::tabBarClicked, widget, [this, id] {
            if (Loop() && !impl_->closing) Loop()->SendMessage(Handle(), kWmNotify, static_cast<WParam>(id), kNmClick);
          });
        }
        control = tabs;
        break;
      }
      case ControlKind::kSpinner: {
        // Two arrow buttons, one above the other, that repeat while held.
        auto* spinner = new QWidget(widget);
        const Rect r = DialogUnitsToPixels(c.rect, base_);
        // With an odd height the lower arrow gets the extra pixel: 21 pixels split into 10 and 11.
        const int upper = r.Height() / 2;
        const int id = c.id;
        for (const bool up : {true, false}) {
          auto* arrow = new QToolButton(spinner);
          arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
          // While the arrow is held, clicked fires again and again, and each time one more message
          // is sent.
          arrow->setAutoRepeat(true);
          // Without focus of their own the arrows leave it where it was, so a field beside the
          // spinner does not report a lost focus on each click.
          arrow->setFocusPolicy(Qt::NoFocus);
          arrow->setGeometry(0, up ? 0 : upper, r.Width(), up ? upper : r.Height() - upper);
          QObject::connect(arrow, &QToolButton::clicked, widget, [this, id, up] {
            if (Loop() && !impl_->closing && id >= 0)
              Loop()->SendMessage(Handle(), kWmSpinnerScroll, static_cast<WParam>(up ? kSpinnerUp : kSpinnerDown),
                                  static_cast<LParam>(id));
          });
        }
        control = spinner;
        break;
      }
      case ControlKind::kScrollBar: {
        const Rect r = DialogUnitsToPixels(c.rect, base_);
        // The template has no direction: the longer side decides, and a square bar is horizontal.
        const bool horizontal = r.Width() >= r.Height();
        auto* bar = new QScrollBar(horizontal ? Qt::Horizontal : Qt::Vertical, widget);
        bar->setPageStep(1);
        const int id = c.id;
        const MsgId message = horizontal ? kWmHScroll : kWmVScroll;
        // The code goes into the low word and the position into the high word, as the id and code
        // do in a command. Positions must therefore lie within 0 to 65535; 70000 would arrive as
        // 4464.
        const auto send = [this, id, message](int code, int position) {
          if (Loop() && !impl_->closing && id >= 0)
            Loop()->SendMessage(Handle(), message, MakeCommandWParam(static_cast<std::uint16_t>(code),
                                                                     static_cast<std::uint16_t>(position)),
                                static_cast<LParam>(id));
        };
        // The action's own move is undone: the dialog places the thumb.
        auto undoing = std::make_shared<bool>(false);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, widget, [bar, send, undoing](int action) {
          if (*undoing) return;
          // Qt raises this signal after moving the slider position but before changing the value.
          // The wanted position is saved here and the slider is put back. With the value at 5, a
          // click on the down arrow has moved the position to 6; it returns to 5, the dialog hears
          // kSbLineDown, and the thumb moves once SetScrollPos is called.
          const int position = bar->sliderPosition();
          *undoing = true;
          bar->setSliderPosition(bar->value());
          *undoing = false;
          // Only the thumb track carries a position. For the other actions the dialog works out
          // the new place itself.
          switch (action) {
            case QAbstractSlider::SliderSingleStepSub: send(kSbLineUp, 0); break;
            case QAbstractSlider::SliderSingleStepAdd: send(kSbLineDown, 0); break;
            case QAbstractSlider::SliderPageStepSub: send(kSbPageUp, 0); break;
            case QAbstractSlider::SliderPageStepAdd: send(kSbPageDown, 0); break;
            case QAbstractSlider::SliderToMinimum: send(kSbLeftEnd, 0); break;
            case QAbstractSlider::SliderToMaximum: send(kSbRightEnd, 0); break;
            case QAbstractSlider::SliderMove: send(kSbThumbTrack, position); break;
            default: break;
          }
        });
        // A release is reported as two messages, the position first and then the end of the
        // scroll. A handler that finishes its work at the end can rely on that order.
        QObject::connect(bar, &QAbstractSlider::sliderReleased, widget, [bar, send] {
          send(kSbThumbPosition, bar->sliderPosition());
          send(kSbEndScroll, 0);
        });
        control = bar;
        break;
      }
      case ControlKind::kComboBox: {
        auto* combo = new QComboBox(widget);
        if (c.style.combo == ComboStyle::kDropDown) {
          combo->setEditable(true);
          // Enter in the field must not add the typed text to the list.
          combo->setInsertPolicy(QComboBox::NoInsert);
          combo->lineEdit()->setReadOnly(c.style.readOnly);
        }
        if (c.id >= 0) {
          // One adapter serves as text field and as list. fields owns it and lists refers to it,
          // so AddString and GetDlgItemText work on the same box.
          auto field = std::make_unique<ComboBoxField>(combo);
          impl_->lists[c.id] = field.get();
          impl_->fields[c.id] = std::move(field);
          const int id = c.id;
          // activated is raised by the user's choice, also of the entry that is already current,
          // but not by SetCurSel. No flag like the list box's is needed here.
          QObject::connect(combo, &QComboBox::activated, widget, [notify, id] { notify(id, kCbnSelChange); });
          // Only a box with a text field has this part, so a pick-only box sends neither edit nor
          // focus codes.
          if (QLineEdit* field = combo->lineEdit()) {
            QObject::connect(field, &QLineEdit::textEdited, widget, [notify, id] { notify(id, kCbnEditChange); });
            new EditFocusWatch(field, [notify, id](std::uint16_t code) {
              // The watch reports the edit field's codes; they are turned into the combo box's
              // before they reach the dialog.
              notify(id, code == kEnSetFocus ? kCbnSetFocus : kCbnKillFocus);
            });
          }
        }
        control = combo;
        break;
      }
    }
    Rect r = DialogUnitsToPixels(c.rect, base_);
    // The template height of a combo box includes its dropped list.
    if (c.kind == ControlKind::kComboBox)
      r.bottom = r.top + std::min(r.Height(), DialogUnitsToPixelsY(kClosedComboBoxHeight, base_));
    control->setGeometry(r.left, r.top, r.Width(), r.Height());
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setReadOnly(c.style.readOnly);
    // Without the tab stop style the control keeps the focus policy its Qt class gives it.
    if (c.style.tabStop) control->setFocusPolicy(Qt::StrongFocus);
    if (c.style.disabled) control->setEnabled(false);
    if (c.style.hidden) control->hide();
    // A list box gets a delegate for its entries. A combo box gets both: the delegate for the
    // dropped list and the face for the closed field. Buttons and the rest get the face alone.
    if (c.style.ownerDraw && c.id >= 0 && c.kind != ControlKind::kTabControl) {
      if (auto* list = qobject_cast<QListWidget*>(control)) {
        list->setItemDelegate(new OwnerDrawnItems(list, c.id, drawItem));
      } else {
        if (auto* combo = qobject_cast<QComboBox*>(control))
          combo->view()->setItemDelegate(new OwnerDrawnItems(combo, c.id, drawItem));
        new OwnerDrawnFace(control, c.id, drawItem);
      }
    }
    // Labels and group boxes are passed over. After a label "&Name", a group box and an edit
    // field, the edit field becomes the buddy, and Alt+N moves the focus there.
    if (mnemonicLabel && control != mnemonicLabel && c.kind != ControlKind::kGroupBox &&
        qobject_cast<QLabel*>(control) == nullptr) {
      mnemonicLabel->setBuddy(control);
      mnemonicLabel = nullptr;
    }
    // All controls are siblings in the window, so a group box made after the controls it surrounds
    // would lie on top of them and take their clicks. Lowering it puts it behind them.
    if (c.kind == ControlKind::kGroupBox) control->lower();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      const int id = c.id;
      // clicked is raised by the user and by ClickButton, but not by setChecked, so CheckDlgButton
      // sends no command. The code is 0, and controlNotifications has no say here.
      QObject::connect(button, &QAbstractButton::clicked, widget, [this, id] {
        if (Loop() && id >= 0)
          Loop()->SendMessage(Handle(), kWmCommand, MakeCommandWParam(static_cast<std::uint16_t>(id), 0), 0);
      });
    }
    // When two controls share an id, the later one is the one found by it. The earlier one stays
    // on the screen and still sends that id.
    if (c.id >= 0) impl_->controls[c.id] = control;
  }
}

namespace {

// The dialog that takes each frame's keys.
std::map<const FrameWindow*, Dialog*>& KeyDialogs() {
  // The map is made at its first use. It does not own the dialogs: ~Dialog removes the entries
  // that point to it.
  static std::map<const FrameWindow*, Dialog*> dialogs;
  return dialogs;
}

}  // namespace

void TakeOwnerKeys(Dialog& dialog) {
  // One dialog for each frame: the latest call replaces the dialog before it. A dialog without a
  // key frame changes nothing.
  if (const FrameWindow* frame = DialogAccess::KeyFrame(dialog)) KeyDialogs()[frame] = &dialog;
}

Dialog* KeyDialogOf(const FrameWindow& frame) {
  const auto it = KeyDialogs().find(&frame);
  return it == KeyDialogs().end() ? nullptr : it->second;
}

Dialog::~Dialog() {
  // Must come first: the steps below can move the focus and raise signals, and the handlers test
  // this flag so as not to send messages to a half-destroyed dialog.
  impl_->closing = true;
  // Removed by value, since the key frame may have changed after TakeOwnerKeys; KeyDialogOf must
  // not hand out a dead dialog.
  std::erase_if(KeyDialogs(), [this](const auto& entry) { return entry.second == this; });
  // EndDialog clears modalRunning before it ends the loop, so a dialog that has already ended does
  // not end a loop a second time here.
  if (impl_->modalRunning && Loop()) Loop()->EndModalLoop(kIdCancelButton);
  impl_->fields.clear();
  impl_->listOwners.clear();
  // Focus moves while the window goes away must not reach it through the
  // pointer any more.
  QWidget* widget = impl_->widget.data();
  // The pointer is emptied before the delete, so a call from inside the destruction finds no
  // window: FocusedDlgItem, for one, gives -1.
  impl_->widget.clear();
  delete widget;
}

QDialog* DialogAccess::Widget(const Dialog& dialog) { return dialog.impl_->widget.data(); }
const FrameWindow* DialogAccess::KeyFrame(const Dialog& dialog) { return dialog.impl_->keyFrame; }

std::string Dialog::Caption() const {
  return impl_->widget ? impl_->widget->windowTitle().toStdString() : std::string();
}
void Dialog::SetCaption(std::string_view caption) {
  if (impl_->widget) impl_->widget->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}
int Dialog::ClientWidth() const { return impl_->widget ? impl_->widget->width() : 0; }
int Dialog::ClientHeight() const { return impl_->widget ? impl_->widget->height() : 0; }

void Dialog::EnsureInitialized() {
  if (initialized_) return;
  // Set before the call, so that an OnInitDialog which itself leads to showing the dialog is not
  // entered again. The initialization runs once in the object's life, however often it is shown.
  initialized_ = true;
  OnInitDialog();
}

namespace {
// Modal dialogs in the order they were started; the last is the innermost one.
std::vector<Dialog*> gRunningModals;
}  // namespace

Dialog* Dialog::RunningModal() { return gRunningModals.empty() ? nullptr : gRunningModals.back(); }

int Dialog::DoModal() {
  // kNoEventLoop tells the caller that the dialog was not shown at all, as opposed to being
  // cancelled.
  if (!Loop() || !impl_->widget) return kNoEventLoop;
  // Runs before the window appears, so the user does not see controls being filled.
  EnsureInitialized();
  gRunningModals.push_back(this);
  // Takes the dialog off the list on each way out of the function, an exception included. It
  // erases by value, so the dialog need not be the last entry.
  struct Leave {
    Dialog* dialog;
    ~Leave() { std::erase(gRunningModals, dialog); }
  } leave{this};
  modal_ = true;
  // Set before the loop starts, because EndDialog and the destructor end the loop only while it is
  // true.
  impl_->modalRunning = true;
  impl_->widget->setWindowModality(Qt::ApplicationModal);
  impl_->widget->show();
  // Blocks until EndModalLoop is called; the value given there, normally through EndDialog, comes
  // back as the result.
  const int result = Loop()->RunModalLoop();
  impl_->modalRunning = false;
  modal_ = false;
  // The window may have been destroyed while the loop ran, so it is tested again.
  if (impl_->widget) impl_->widget->hide();
  return result;
}

void Dialog::EndDialog(int result) {
  if (impl_->modalRunning && Loop()) {
    // Cleared before the loop is ended: a second EndDialog, or the destructor, would otherwise end
    // the loop of an outer dialog. For a modeless dialog this whole part is skipped, the result is
    // dropped and the window just hides.
    impl_->modalRunning = false;
    Loop()->EndModalLoop(result);
  }
  if (impl_->widget) impl_->widget->hide();
}

void Dialog::ShowModeless(bool activate) {
  if (!impl_->widget) return;
  EnsureInitialized();
  // Qt applies a change of modality to a window when it is shown, so this comes before show().
  impl_->widget->setWindowModality(Qt::NonModal);
  impl_->widget->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
  impl_->widget->show();
}

void Dialog::Hide() {
  if (impl_->widget) impl_->widget->hide();
}

bool Dialog::IsVisible() const { return impl_->widget && impl_->widget->isVisible(); }

// Registers a control made outside the template. Edit fields and combo boxes get the adapters that
// the text and list calls need; other kinds are found by id only. No signals are connected here,
// so the control sends the dialog no messages through this call.
void DialogAccess::AddItem(Dialog& dialog, int id, QWidget* control) {
  Dialog::Impl& impl = *dialog.impl_;
  impl.controls[id] = control;
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    impl.fields[id] = std::make_unique<LineEditText>(edit);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    auto field = std::make_unique<ComboBoxField>(combo);
    impl.lists[id] = field.get();
    impl.fields[id] = std::move(field);
  }
}

QWidget* DialogAccess::Item(const Dialog& dialog, int id) {
  // An unknown id gives null. Most callers pass the result straight to qobject_cast, which turns
  // null into null, so one test covers both a missing control and one of the wrong kind.
  auto it = dialog.impl_->controls.find(id);
  return it == dialog.impl_->controls.end() ? nullptr : it->second;
}

namespace {

// Paints a progress bar face over the control it watches.
class ProgressBarPainter : public QObject {
 public:
  // The watched control owns the painter, as with the other watchers.
  explicit ProgressBarPainter(QWidget* control) : QObject(control) { control->installEventFilter(this); }
  ProgressBarFace face;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    auto* control = static_cast<QWidget*>(watched);
    QPainter painter(control);
    const auto rect = [](const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); };
    const QColor doneColor = QtColorOf(face.doneColor);
    const QColor restColor = QtColorOf(face.restColor);
    const QString text = QString::fromStdString(face.text);
    painter.setFont(control->font());
    const QFontMetrics metrics(control->font());
    const int width = metrics.horizontalAdvance(text);
    // textX is the middle of the text: with textX 100 and a width of 41 the box starts at 80. The
    // extra pixel of width leaves room for rounding.
    const QRect textBox(face.textX - width / 2, face.textY, width + 1, metrics.height());
    // The text is drawn once per part, clipped to that part and in the other part's colour. A
    // letter lying across the border so changes colour within itself and stays readable on both
    // sides.
    const auto drawText = [&](const QRect& clip, const QColor& color) {
      painter.save();
      painter.setClipRect(clip);
      painter.setPen(color);
      painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
      painter.restore();
    };
    // The done part is optional; without it the bar is the rest part with its text.
    if (face.done) painter.fillRect(rect(*face.done), doneColor);
    painter.fillRect(rect(face.rest), restColor);
    if (face.done) drawText(rect(*face.done), restColor);
    drawText(rect(face.rest), doneColor);
    // The control's own painting is left out, or it would cover the bar.
    return true;
  }
};

ProgressBarPainter* PainterOf(QWidget* control) {
  // The painter has no meta-object of its own, so Qt's typed child search
  // would take any QObject child (an edit keeps several): look by type.
  for (QObject* child : control->children())
    if (auto* painter = dynamic_cast<ProgressBarPainter*>(child)) return painter;
  return nullptr;
}

}  // namespace

bool Dialog::HasDlgItem(int id) const { return DialogAccess::Item(*this, id) != nullptr; }

std::optional<Rect> Dialog::DlgItemClientRect(int id) const {
  const QWidget* control = DialogAccess::Item(*this, id);
  if (!control) return std::nullopt;
  return Rect{0, 0, control->width(), control->height()};
}

Image Dialog::GrabDlgItem(int id) const {
  QWidget* control = DialogAccess::Item(*this, id);
  return control ? FromQImage(control->grab().toImage()) : Image();
}

bool Dialog::SetProgressBarFace(int id, const ProgressBarFace& face) {
  QWidget* control = DialogAccess::Item(*this, id);
  if (!control) return false;
  ProgressBarPainter* painter = PainterOf(control);
  // A control gets one painter, reused by later calls; a second one would paint the bar again from
  // an old face.
  if (!painter) painter = new ProgressBarPainter(control);
  painter->face = face;
  // repaint() paints at once instead of queuing, so the bar moves even when the caller works on
  // without returning to the message loop.
  control->repaint();
  return true;
}

std::optional<ProgressBarFace> Dialog::ShownProgressBarFace(int id) const {
  QWidget* control = DialogAccess::Item(*this, id);
  const ProgressBarPainter* painter = control ? PainterOf(control) : nullptr;
  if (!painter) return std::nullopt;
  return painter->face;
}

bool Dialog::SetDlgItemText(int id, std::string_view text) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  // Fields come first, so that edit fields and combo boxes go through their adapters and a
  // multi-line text has its line ends converted. True means that the control takes text: a
  // pick-only combo box that lacks the entry keeps its selection and still gives true.
  if (auto f = impl_->fields.find(id); f != impl_->fields.end()) f->second->SetText(text);
  else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(ToQt(text));
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(ToQt(text));
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(ToQt(text));
  else return false;
  return true;
}

std::string Dialog::GetDlgItemText(int id) const {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return {};
  // The same order of kinds as in SetDlgItemText, so what was set there is read back from the same
  // place.
  if (auto f = impl_->fields.find(id); f != impl_->fields.end()) return f->second->GetText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  return {};
}

bool Dialog::CheckDlgButton(int id, bool checked) {
  auto* b = qobject_cast<QAbstractButton*>(DialogAccess::Item(*this, id));
  // Push buttons are not checkable and are refused. Qt keeps the checked radio button of a group
  // checked when it is told to uncheck; to clear it, check another of its run.
  if (!b || !b->isCheckable()) return false;
  b->setChecked(checked);
  return true;
}

bool Dialog::IsDlgButtonChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(DialogAccess::Item(*this, id));
  return b && b->isChecked();
}

bool Dialog::SetDlgButtonState(int id, int state) {
  auto* box = qobject_cast<QCheckBox*>(DialogAccess::Item(*this, id));
  if (!box) return false;
  // Setting the mixed state makes the box three-state. It stays so for later calls until
  // SetDlgButtonThreeState turns it off.
  if (state == kButtonMixed) box->setTristate(true);
  box->setCheckState(state == kButtonMixed ? Qt::PartiallyChecked : state == kButtonChecked ? Qt::Checked : Qt::Unchecked);
  return true;
}

int Dialog::GetDlgButtonState(int id) const {
  auto* box = qobject_cast<QCheckBox*>(DialogAccess::Item(*this, id));
  // Radio buttons and others know two states. An unknown id reads as unchecked.
  if (!box) return IsDlgButtonChecked(id) ? kButtonChecked : kButtonUnchecked;
  switch (box->checkState()) {
    case Qt::PartiallyChecked: return kButtonMixed;
    case Qt::Checked: return kButtonChecked;
    default: return kButtonUnchecked;
  }
}

bool Dialog::SetDlgButtonThreeState(int id, bool on) {
  auto* box = qobject_cast<QCheckBox*>(DialogAccess::Item(*this, id));
  if (!box) return false;
  // A two-state box has no mixed state to show, so a mixed one becomes checked before the third
  // state is taken away.
  if (!on && box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Checked);
  box->setTristate(on);
  return true;
}

bool Dialog::EnableDlgItem(int id, bool enable) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  w->setEnabled(enable);
  // Keeps up for one control the rule SetMouseMessages applies to all: while the dialog wants the
  // mouse, disabled controls let it through. Enabling a control gives it the mouse back.
  w->setAttribute(Qt::WA_TransparentForMouseEvents, impl_->mouseMessages && !enable);
  return true;
}

TextWindow* Dialog::EditField(int id) {
  // The dialog owns the adapter; the pointer must not be used after the dialog is gone. Controls
  // without editable text, such as labels, give null.
  auto it = impl_->fields.find(id);
  return it == impl_->fields.end() ? nullptr : it->second.get();
}

ListBoxSink* Dialog::ListBox(int id) {
  // Covers list boxes and combo boxes. A list view is filled by InsertListViewItem and gives null
  // here.
  auto it = impl_->lists.find(id);
  return it == impl_->lists.end() ? nullptr : it->second;
}

bool Dialog::ClickButton(int id) {
  auto* b = qobject_cast<QAbstractButton*>(DialogAccess::Item(*this, id));
  if (!b || !b->isEnabled()) return false;
  // click() raises the same signal as the user's click, so the dialog gets its kWmCommand before
  // this returns.
  b->click();
  return true;
}

bool Dialog::LimitDlgItemText(int id, std::size_t maxBytes) {
  QWidget* w = DialogAccess::Item(*this, id);
  QLineEdit* edit = qobject_cast<QLineEdit*>(w);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A pick-only combo box has no typed text to limit.
    if (!combo->lineEdit()) return true;
    edit = combo->lineEdit();
  }
  if (!edit) return false;
  // The signal is connected on the first call only. Later calls just store a new number, which cut
  // looks up each time it runs, so the connections do not pile up.
  const bool connected = impl_->textLimits.count(id) != 0;
  impl_->textLimits[id] = maxBytes;
  const auto cut = [this, id, edit] {
    const std::size_t limit = impl_->textLimits[id];
    // The limit counts UTF-8 bytes, not characters: "Zoë!" has 4 characters but 5 bytes, so a
    // limit of 5 lets it stand and 4 cuts it. A limit of 0 means none.
    const std::string text = edit->text().toStdString();
    if (limit == 0 || text.size() <= limit) return;
    const int cursor = edit->cursorPosition();
    const QString kept = QString::fromStdString(text.substr(0, Utf8PrefixLength(text, limit)));
    // This raises textChanged and so runs cut again from inside; the inner run ends at the size
    // test once the text fits.
    edit->setText(kept);
    // setText puts the cursor at the end. It goes back to where the user was typing, or to the new
    // end if that place was cut off.
    edit->setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
  };
  if (!connected) QObject::connect(edit, &QLineEdit::textChanged, edit, cut);
  // A text already in the field is cut at once, without waiting for the next change.
  cut();
  return true;
}

bool Dialog::RedrawListItem(int id, int index) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  if (!list || index < 0 || index >= list->count()) return false;
  // Only the rectangle of this entry is marked, so the others are not drawn again.
  list->viewport()->update(list->visualItemRect(list->item(index)));
  return true;
}

bool Dialog::SetListItemHeight(int id, int pixels) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  if (!list) return false;
  // OwnerDrawnItems::sizeHint reads the property; the forced layout below makes the list ask for
  // the sizes anew.
  list->setProperty(kItemHeightProperty, pixels);
  list->setUniformItemSizes(true);
  // A list in columns takes its cell size from the grid, so the grid must follow. The two setters
  // work in either order: a column width of 80 alone gives cells of 80 by 80, and a height of 18
  // set later makes them 80 by 18.
  if (const int width = list->property(kColumnWidthProperty).toInt(); width > 0) list->setGridSize(QSize(width, pixels));
  list->doItemsLayout();
  return true;
}

bool Dialog::SetListColumnWidth(int id, int pixels) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  if (!list) return false;
  list->setProperty(kColumnWidthProperty, pixels);
  list->setUniformItemSizes(true);
  if (pixels > 0) {
    // Entries run from left to right and wrap at the edge, so the number of columns follows the
    // width of the list.
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(true);
    list->setResizeMode(QListView::Adjust);
    const int height = list->property(kItemHeightProperty).toInt();
    list->setGridSize(QSize(pixels, height > 0 ? height : pixels));
  } else {
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    // An empty size switches the grid off, and the entries go back to one column.
    list->setGridSize(QSize());
  }
  list->doItemsLayout();
  return true;
}

namespace {

// Remembers the row current before a press, so that a click that leaves it
// current can still be told. Found again by its object name: the class has
// no meta-object of its own, so findChild by its type would take any child.
constexpr char kClickOnCurrentRowName[] = "halvClickOnCurrentRow";
class ClickOnCurrentRow : public QObject {
 public:
  ClickOnCurrentRow(QListWidget* list, std::function<void()> notify) : QObject(list), list_(list), notify_(std::move(notify)) {
    setObjectName(kClickOnCurrentRowName);
    // In a Qt item view the viewport receives the mouse, not the list itself, so a filter on the
    // list would miss the press.
    list->viewport()->installEventFilter(this);
    QObject::connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
      // With row 2 current, a click on row 2 finds the same row and notifies. A click on row 3
      // does not, since currentRowChanged has already reported it.
      if (item && list_->row(item) == rowBeforePress_) notify_();
    });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter runs before the list handles the press, so this is still the old current row.
    if (event->type() == QEvent::MouseButtonPress) rowBeforePress_ = list_->currentRow();
    return false;
  }

 private:
  QListWidget* list_;
  std::function<void()> notify_;
  int rowBeforePress_ = -1;
};

}  // namespace

bool Dialog::SetListClickNotifies(int id, bool on) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  // Lists that allow several selections report through itemSelectionChanged and are refused.
  if (!list || list->selectionMode() != QAbstractItemView::SingleSelection) return false;
  auto* watch = dynamic_cast<ClickOnCurrentRow*>(
      list->findChild<QObject*>(kClickOnCurrentRowName, Qt::FindDirectChildrenOnly));
  if (!on) {
    // Without a watch this deletes null, which does nothing, so switching off twice is harmless.
    delete watch;
    return true;
  }
  // A second watch would notify twice for one click.
  if (!watch)
    new ClickOnCurrentRow(list, [this, id] {
      if (impl_->closing || !impl_->controlNotifications || !Loop()) return;
      // The same message as a real change of selection, so the dialog's handler need not know the
      // difference. It also obeys controlNotifications.
      Loop()->SendMessage(Handle(), kWmCommand, MakeCommandWParam(static_cast<std::uint16_t>(id), kLbnSelChange), 0);
    });
  return true;
}

bool Dialog::RedrawDlgItem(int id) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  w->update();
  // A list draws its entries on its viewport, a widget of its own, which has to be marked as well.
  if (auto* list = qobject_cast<QListWidget*>(w)) list->viewport()->update();
  return true;
}

// An entry made by TakeOwnerKeys stays under the old frame, so the frame should be set before that
// call.
void Dialog::SetKeyFrame(FrameWindow* frame) { impl_->keyFrame = frame; }

void Dialog::SetTopmost(bool on) {
  QDialog* widget = impl_->widget.data();
  if (!widget) return;
  // Changing a window flag makes Qt hide the window. Whether it was shown is noted first, so that
  // a hidden dialog does not appear because of this call.
  const bool shown = widget->isVisible();
  widget->setWindowFlag(Qt::WindowStaysOnTopHint, on);
  if (shown) widget->show();
}

void Dialog::CaptureMouse() {
  // Qt lets only a visible widget grab the mouse.
  if (impl_->widget && impl_->widget->isVisible()) impl_->widget->grabMouse();
}

void Dialog::SetClientOwnerDrawn(bool on) {
  DialogWidget* widget = impl_->widget.data();
  if (!widget) return;
  if (!on) {
    // Without a painter, paintEvent goes back to Qt's own background.
    widget->paintClient = nullptr;
  } else {
    // The client area is drawn as one more owner-drawn item under the id kDialogClientItem, so the
    // dialog handles it in the same kWmDrawItem branch as its controls.
    widget->paintClient = [this, widget](QPainter& painter) {
      DrawItem item;
      item.controlId = kDialogClientItem;
      PaintOwnerDrawn(painter, widget->rect(), *widget, item, [this](DrawItem& d) {
        if (Loop() && !impl_->closing)
          Loop()->SendMessage(Handle(), kWmDrawItem, static_cast<WParam>(kDialogClientItem), reinterpret_cast<LParam>(&d));
      });
    };
  }
  widget->update();
}

void Dialog::RedrawClient() {
  if (impl_->widget) impl_->widget->update();
}

Image Dialog::GrabClient() const {
  return impl_->widget ? FromQImage(impl_->widget->grab().toImage()) : Image();
}

void Dialog::SetControlNotifications(bool on) { impl_->controlNotifications = on; }

// From then on the dialog's answer to kWmKeyDown counts: non-zero keeps Enter from the default
// button and unused keys from the frame.
void Dialog::SetKeyMessages(bool on) { impl_->keyMessages = on; }

// Has an effect only together with SetMouseMessages, which is tested first.
void Dialog::SetDoubleClickMessages(bool on) { impl_->doubleClicks = on; }

void Dialog::InvalidateClient() {
  if (impl_->widget) impl_->widget->update();
}

void Dialog::SetMouseMessages(bool on) {
  impl_->mouseMessages = on;
  if (!impl_->widget) return;
  // Moves without a button reach a widget only while it tracks them. A
  // disabled button would keep the mouse to itself: it lets it through.
  impl_->widget->setMouseTracking(on);
  // Goes by the enabled state at this moment; EnableDlgItem keeps it right afterwards. Switching
  // off gives the mouse back to all controls.
  for (auto& [id, control] : impl_->controls)
    control->setAttribute(Qt::WA_TransparentForMouseEvents, on && !control->isEnabled());
}

bool Dialog::SetDlgItemToolTip(int id, std::string_view tip) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  w->setToolTip(ToQt(tip));
  return true;
}

std::string Dialog::DlgItemToolTip(int id) const {
  const QWidget* w = DialogAccess::Item(*this, id);
  return w ? w->toolTip().toStdString() : std::string();
}

bool Dialog::ShowDlgItem(int id, bool show) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  w->setVisible(show);
  return true;
}

bool Dialog::IsDlgItemShown(int id) const {
  const QWidget* w = DialogAccess::Item(*this, id);
  // isHidden() looks at the control alone, so a control that was not hidden counts as shown even
  // before the dialog itself appears.
  return w && !w->isHidden();
}

bool Dialog::IsDlgItemEnabled(int id) const {
  const QWidget* w = DialogAccess::Item(*this, id);
  return w && w->isEnabled();
}

int Dialog::GetCurSel(int id) const {
  QWidget* w = DialogAccess::Item(*this, id);
  // In a list box that allows several selections this is the row with the keyboard focus, which
  // need not be selected; GetSelectedItems gives the selection.
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(w)) return list->currentRow();
  if (auto* tabs = qobject_cast<QTabBar*>(w)) return tabs->currentIndex();
  return -1;
}

bool Dialog::SetCurSel(int id, int index) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // An index past the end is refused and changes nothing. Any negative index clears the
    // selection of a combo box or list.
    if (index >= combo->count()) return false;
    combo->setCurrentIndex(index < 0 ? -1 : index);
    return true;
  }
  if (auto* list = qobject_cast<QListWidget*>(w)) {
    if (index >= list->count()) return false;
    // The list raises its signals during the call, so the flag needs to cover just this line.
    impl_->selectingEntry = true;
    list->setCurrentRow(index < 0 ? -1 : index);
    impl_->selectingEntry = false;
    return true;
  }
  if (auto* tabs = qobject_cast<QTabBar*>(w)) {
    if (index >= tabs->count()) return false;
    // As a user's change does not, the program's tells nobody.
    const bool blocked = tabs->blockSignals(true);
    tabs->setCurrentIndex(index);
    tabs->blockSignals(blocked);
    return true;
  }
  return false;
}

std::vector<int> Dialog::GetSelectedItems(int id) const {
  std::vector<int> rows;
  if (auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id)))
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->isSelected()) rows.push_back(i);
  return rows;
}

bool Dialog::SetItemSelected(int id, int index, bool selected) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  if (!list || index < 0 || index >= list->count()) return false;
  // As in SetCurSel, a change by the program is not reported as the user's.
  impl_->selectingEntry = true;
  list->item(index)->setSelected(selected);
  impl_->selectingEntry = false;
  return true;
}

bool Dialog::SetScrollRange(int id, int minimum, int maximum) {
  auto* bar = qobject_cast<QScrollBar*>(DialogAccess::Item(*this, id));
  if (!bar) return false;
  // Qt moves the value into the new range: a value of 12 becomes 10 when the range shrinks to 0 to
  // 10. No message tells the dialog of this.
  bar->setRange(minimum, maximum);
  return true;
}

bool Dialog::SetScrollPos(int id, int position) {
  auto* bar = qobject_cast<QScrollBar*>(DialogAccess::Item(*this, id));
  if (!bar) return false;
  bar->setValue(position);
  // Qt limits the value to the range, so it is read back for the thumb: in a range of 0 to 10,
  // position 14 leaves both at 10.
  bar->setSliderPosition(bar->value());
  return true;
}

int Dialog::GetScrollPos(int id) const {
  auto* bar = qobject_cast<QScrollBar*>(DialogAccess::Item(*this, id));
  return bar ? bar->value() : -1;
}

int Dialog::InsertListViewItem(int id, int index, std::string_view text, const Image& image) {
  // ImageListView has no meta-object of its own, so dynamic_cast tells it from a plain list box,
  // which is refused here.
  auto* list = dynamic_cast<ImageListView*>(DialogAccess::Item(*this, id));
  if (!list) return -1;
  // An index outside the list appends: with 3 items, both -1 and 7 insert at 3. The place really
  // used is returned.
  const int at = index < 0 || index > list->count() ? list->count() : index;
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(ToQImage(image))), ToQt(text));
  list->insertItem(at, item);
  return at;
}

bool Dialog::DeleteAllListViewItems(int id) {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  if (!list) return false;
  list->clear();
  return true;
}

int Dialog::ListViewItemCount(int id) const {
  QWidget* w = DialogAccess::Item(*this, id);
  // Serves combo boxes and list boxes as well, so their contents can be read through the same
  // call.
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->count();
  auto* list = qobject_cast<QListWidget*>(w);
  return list ? list->count() : 0;
}

std::string Dialog::ListViewItemText(int id, int index) const {
  QWidget* w = DialogAccess::Item(*this, id);
  if (auto* combo = qobject_cast<QComboBox*>(w))
    return index >= 0 && index < combo->count() ? combo->itemText(index).toStdString() : std::string();
  auto* list = qobject_cast<QListWidget*>(w);
  // item() gives null for a row out of range, so the test below covers a bad index and a missing
  // list alike.
  const QListWidgetItem* item = list ? list->item(index) : nullptr;
  return item ? item->text().toStdString() : std::string();
}

Image Dialog::ListViewItemImage(int id, int index) const {
  auto* list = qobject_cast<QListWidget*>(DialogAccess::Item(*this, id));
  const QListWidgetItem* item = list ? list->item(index) : nullptr;
  if (!item) return {};
  // The picture is taken at the list's present icon size, so it can differ in size from the image
  // that was inserted.
  return FromQImage(item->icon().pixmap(list->iconSize()).toImage());
}

bool Dialog::SetListViewImageSize(int id, int width, int height) {
  auto* list = dynamic_cast<ImageListView*>(DialogAccess::Item(*this, id));
  if (!list) return false;
  list->setIconSize(QSize(width, height));
  return true;
}

bool Dialog::RunTextDrag(int id, std::string_view text) {
  auto* list = dynamic_cast<ImageListView*>(DialogAccess::Item(*this, id));
  if (!list) return false;
  auto* drag = new QDrag(list);
  // The drag takes over the data, and Qt disposes of the drag, so neither is deleted here.
  auto* data = new QMimeData;
  data->setText(ToQt(text));
  drag->setMimeData(data);
  // Returns when the user has dropped or given up; the dialog goes on getting messages meanwhile.
  // False means that no target took the text.
  return drag->exec(Qt::CopyAction | Qt::MoveAction) != Qt::IgnoreAction;
}

int Dialog::InsertTab(int id, int index, std::string_view text) {
  auto* tabs = qobject_cast<QTabBar*>(DialogAccess::Item(*this, id));
  if (!tabs) return -1;
  // Filling the tabs tells nobody of the current tab changing.
  const bool blocked = tabs->blockSignals(true);
  const int at = tabs->insertTab(index < 0 ? tabs->count() : index, ToQt(text));
  tabs->blockSignals(blocked);
  return at;
}

int Dialog::TabCount(int id) const {
  auto* tabs = qobject_cast<QTabBar*>(DialogAccess::Item(*this, id));
  return tabs ? tabs->count() : 0;
}

std::string Dialog::TabText(int id, int index) const {
  auto* tabs = qobject_cast<QTabBar*>(DialogAccess::Item(*this, id));
  return tabs ? tabs->tabText(index).toStdString() : std::string();
}

bool Dialog::SetFocusToDlgItem(int id) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (!w) return false;
  w->setFocus(Qt::OtherFocusReason);
  return true;
}

int Dialog::FocusedDlgItem() const {
  if (!impl_->widget) return -1;
  // The window's focus child counts while the dialog is not the active
  // window too (offscreen, or before it is shown).
  const QWidget* focused = QApplication::focusWidget();
  // Falls back to the widget that has the focus within this window, or will have it once the
  // window becomes active.
  if (!focused || focused->window() != impl_->widget.data()) focused = impl_->widget->focusWidget();
  if (!focused) return -1;
  // The focus may be inside a control: typing in an editable combo box focuses its line edit, and
  // the combo box's id is the answer. The -1 below means that no registered control holds it.
  for (const auto& [id, control] : impl_->controls)
    if (control == focused || control->isAncestorOf(focused)) return id;
  return -1;
}

bool Dialog::SelectDlgItemText(int id) {
  QWidget* w = DialogAccess::Item(*this, id);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->selectAll();
    return true;
  }
  // A pick-only combo box has no text to select and ends in the false below.
  if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit()) {
    combo->lineEdit()->selectAll();
    return true;
  }
  if (auto* lines = qobject_cast<QPlainTextEdit*>(w)) {
    lines->selectAll();
    return true;
  }
  return false;
}

bool Dialog::SetComboBoxEditable(int id, bool editable) {
  auto* combo = qobject_cast<QComboBox*>(DialogAccess::Item(*this, id));
  if (!combo) return false;
  combo->setEditable(editable);
  // As in the constructor, typed text is not to be added to the list by Enter.
  combo->setInsertPolicy(QComboBox::NoInsert);
  return true;
}

std::optional<Rect> Dialog::DlgItemRect(int id) const {
  const QWidget* control = DialogAccess::Item(*this, id);
  if (!control) return std::nullopt;
  const QRect r = control->geometry();
  // Rect keeps its right and bottom edges just outside the area, while QRect::right() is the last
  // column inside. For left 10 and width 50, right() would be 59; 60 is needed here.
  return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool Dialog::MoveDlgItem(int id, const Rect& rect) {
  QWidget* control = DialogAccess::Item(*this, id);
  if (!control) return false;
  // A rectangle turned inside out gives an empty control instead of a negative size.
  control->setGeometry(rect.left, rect.top, std::max(rect.Width(), 0), std::max(rect.Height(), 0));
  return true;
}

Rect Dialog::WindowRect() const {
  if (!impl_->widget) return {};
  // Includes the title bar and borders, so it is larger than ClientWidth by ClientHeight when the
  // window has a frame. MoveWindow places the same outer corner.
  const QRect r = impl_->widget->frameGeometry();
  return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void Dialog::MoveWindow(int left, int top) {
  if (impl_->widget) impl_->widget->move(left, top);
}

std::optional<Rect> Dialog::DlgItemScreenRect(int id) const {
  const QWidget* control = DialogAccess::Item(*this, id);
  if (!control) return std::nullopt;
  // Goes through the global position, so the result does not depend on how deep the control sits
  // in the window.
  const QPoint origin = control->mapToGlobal(QPoint(0, 0));
  return Rect{origin.x(), origin.y(), origin.x() + control->width(), origin.y() + control->height()};
}

void Dialog::MoveWindow(int left, int top, int width, int height) {
  if (!impl_->widget) return;
  // The size is that of the client area, while left and top place the frame.
  const QSize size(std::max(width, 1), std::max(height, 1));
  if (impl_->userSizing) {
    // Stored before the resize so that the resized handler sees the program's size and sends
    // kWmSize without kWmSizing.
    impl_->programSize = size;
    impl_->widget->resize(size);
  } else {
    // The window has equal minimum and maximum sizes here, and a plain resize would be held to
    // them. This moves both limits to the new size.
    impl_->widget->setFixedSize(size);
  }
  impl_->widget->move(left, top);
}

void Dialog::SetUserSizing(bool on) {
  impl_->userSizing = on;
  if (!impl_->widget) return;
  const QSize size = impl_->widget->size();
  // The present size counts as the program's, so switching the mode does not look like a pull by
  // the user.
  impl_->programSize = size;
  if (on) {
    // Lifts the limits that setFixedSize put on the window. One pixel is also the least size the
    // resized handler accepts.
    impl_->widget->setMinimumSize(1, 1);
    impl_->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    // Freezes the window at the size the user left it.
    impl_->widget->setFixedSize(size);
  }
}

LResult Dialog::WindowProc(MsgId message, WParam wParam, LParam) {
  // Runs through WindowProc again as the cancel command, so the close button and Cancel end the
  // dialog in the same place.
  if (message == kWmClose) return WindowProc(kWmCommand, MakeCommandWParam(kIdCancelButton, 0), 0);
  if (message == kWmCommand) {
    const int id = CommandIdOf(wParam);
    // The button's id becomes the result of DoModal. Other commands are left to the dialog's own
    // handling and give 0.
    if (id == kIdOkButton || id == kIdCancelButton) EndDialog(id);
  }
  return 0;
}

}  // namespace platform
