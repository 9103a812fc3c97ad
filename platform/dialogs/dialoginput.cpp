/*
 * Simulates keyboard and mouse input on a dialog by building Qt events and handing them straight
 * to its widgets, so their handlers have run by the time a call returns. Widgets come from
 * DialogAccess: keys go to the focus widget, clicks to a control found by id, and other mouse
 * messages to whatever lies under a client point. Activating the dialog first gives it the
 * application's focus, which key releases depend on.
 */
#include "platform/dialogs/dialoginput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include "platform/dialogs/dialog_qt.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace platform {

namespace {

// Where a key goes: the dialog's focus control, else the dialog.
QWidget* KeyTarget(Dialog& dialog) {
  QDialog* widget = DialogAccess::Widget(dialog);
  if (!widget) return nullptr;
  // The application's focus widget may belong to another window, so it counts only inside this
  // dialog. Otherwise the child that the dialog remembers as its focus is used, which works while
  // the dialog is inactive too.
  QWidget* focused = QApplication::focusWidget();
  if (focused && focused->window() == widget) return focused;
  return widget->focusWidget() ? widget->focusWidget() : widget;
}

Qt::KeyboardModifiers QtModifiersOf(std::uint8_t modifiers) {
  Qt::KeyboardModifiers qt;
  if (modifiers & kAccelShift) qt |= Qt::ShiftModifier;
  if (modifiers & kAccelControl) qt |= Qt::ControlModifier;
  if (modifiers & kAccelAlt) qt |= Qt::AltModifier;
  return qt;
}

void SendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  // The press may have moved the focus (Tab) or closed the dialog.
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  // The release therefore goes to the widget focused now, not to target, which may be gone;
  // without a focus widget no release is sent.
  if (QWidget* now = QApplication::focusWidget()) QApplication::sendEvent(now, &release);
}

}  // namespace

void ActivateDialog(Dialog& dialog) {
  QDialog* widget = DialogAccess::Widget(dialog);
  if (!widget) return;
  widget->activateWindow();
  QApplication::setActiveWindow(widget);
  // Delivers the pending activation and focus events before returning; other queued events run
  // here too.
  QApplication::processEvents();
}

void TypeKeys(Dialog& dialog, std::string_view text) {
  const QString all = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (qsizetype i = 0; i < all.size(); ++i) {
    // A character outside the basic plane comes as its two halves.
    const qsizetype length = all.at(i).isHighSurrogate() && i + 1 < all.size() ? 2 : 1;
    const QString one = all.mid(i, length);
    const QChar c = one.at(0);
    // Qt's key codes for ASCII letters and digits equal the upper-case character: "a" gives 0x41,
    // Qt::Key_A. Other characters travel only in the event's text.
    const int key = c.isLetterOrNumber() && c.unicode() < 0x80 ? static_cast<int>(c.toUpper().unicode())
                                                                : static_cast<int>(Qt::Key_unknown);
    // The target is looked up for each character, because the one before may have moved the focus.
    SendKey(KeyTarget(dialog), key, Qt::NoModifier, one);
    i += length - 1;
  }
}

void PressKey(Dialog& dialog, std::uint16_t virtualKey, std::uint8_t modifiers) {
  int key = QtKeyFromVirtualKey(virtualKey);
  // Qt reports Shift+Tab as Key_Backtab; the changed key no longer matches the Tab test below, so
  // its text stays empty.
  if (key == Qt::Key_Tab && (modifiers & kAccelShift)) key = Qt::Key_Backtab;
  QString text;
  if (key == Qt::Key_Return) text = QStringLiteral("\r");
  if (key == Qt::Key_Tab) text = QStringLiteral("\t");
  if (key == Qt::Key_Escape) text = QString(QChar(0x1B));
  SendKey(KeyTarget(dialog), key, QtModifiersOf(modifiers), text);
}

// False only means that the control is missing; true says the events were sent, not that the
// control reacted.
bool ClickDlgItem(Dialog& dialog, int id) {
  QWidget* control = DialogAccess::Item(dialog, id);
  if (!control) return false;
  const QPointF middle(control->width() / 2.0, control->height() / 2.0);
  const QPointF global = control->mapToGlobal(middle);
  QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(control, &release);
  return true;
}

bool ClickSpinnerArrow(Dialog& dialog, int id, bool up) {
  QWidget* control = DialogAccess::Item(dialog, id);
  if (!control) return false;
  // Aims at the middle of the upper or lower half: for a height of 20, y is 5 or 15.
  const QPoint at(control->width() / 2, up ? control->height() / 4 : control->height() * 3 / 4);
  auto* arrow = qobject_cast<QToolButton*>(control->childAt(at));
  if (!arrow) return false;
  const QPointF local = arrow->mapFrom(control, at);
  const QPointF global = arrow->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(arrow, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(arrow, &release);
  return true;
}

// Messages other than the four button ones are sent as a mouse move.
void MouseAtDialogPoint(Dialog& dialog, MsgId message, int x, int y, WParam heldButtons) {
  QDialog* widget = DialogAccess::Widget(dialog);
  if (!widget) return;
  QWidget* target = widget->childAt(x, y);
  if (!target) target = widget;
  const QPointF local = target->mapFrom(widget, QPointF(x, y));
  const QPointF global = widget->mapToGlobal(QPointF(x, y));
  // Qt expects the buttons held after the event, so a press adds its own button and a release
  // removes it: kWmLButtonUp with both buttons passed leaves only the right one.
  Qt::MouseButtons held;
  if (heldButtons & kMkLButton) held |= Qt::LeftButton;
  if (heldButtons & kMkRButton) held |= Qt::RightButton;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case kWmLButtonDown: type = QEvent::MouseButtonPress; button = Qt::LeftButton; held |= Qt::LeftButton; break;
    case kWmLButtonUp: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; held &= ~Qt::MouseButtons(Qt::LeftButton); break;
    case kWmRButtonDown: type = QEvent::MouseButtonPress; button = Qt::RightButton; held |= Qt::RightButton; break;
    case kWmRButtonUp: type = QEvent::MouseButtonRelease; button = Qt::RightButton; held &= ~Qt::MouseButtons(Qt::RightButton); break;
    default: break;
  }
  QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

}  // namespace platform
