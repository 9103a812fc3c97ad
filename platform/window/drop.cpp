// Drops on a view window through Qt's drag and drop events.

#include "platform/window/drop.h"

#include "platform/window/drop_qt.h"

#include <QUrl>

#include "platform/window/viewwidget_qt.h"

namespace platform {

namespace {

// The first line of a text, without the line end.
QString FirstLine(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n')) return text.left(i);
  return text;
}

WParam DragKeys(const QDropEvent& event) {
  WParam keys = MouseKeyFlags(static_cast<unsigned>(event.buttons().toInt()),
                              static_cast<unsigned>(event.modifiers().toInt()));
  if (event.modifiers() & Qt::AltModifier) keys |= kMkAlt;
  return keys;
}

IntPoint ClientPointOf(const QDropEvent& event) {
  const QPointF p = event.position();
  return IntPoint{static_cast<std::int32_t>(p.x()), static_cast<std::int32_t>(p.y())};
}

Qt::DropAction ActionOf(int effect) {
  if (effect & kDropEffectMove) return Qt::MoveAction;
  if (effect & kDropEffectCopy) return Qt::CopyAction;
  if (effect & kDropEffectLink) return Qt::LinkAction;
  return Qt::IgnoreAction;
}

int EffectOf(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction: return kDropEffectCopy;
    case Qt::MoveAction: return kDropEffectMove;
    case Qt::LinkAction: return kDropEffectLink;
    default: return kDropEffectNone;
  }
}

// Accepts the event with the effect (or what the source offers instead).
void Answer(QDropEvent& event, int effect) {
  const Qt::DropAction action = ActionOf(effect);
  if (action == Qt::IgnoreAction) {
    event.ignore();
    return;
  }
  if (event.possibleActions() & action) {
    event.setDropAction(action);
    event.accept();
  } else {
    event.acceptProposedAction();
  }
}

}  // namespace

DropData DropDataOf(const QMimeData* mime) {
  DropData data;
  if (!mime) return data;
  if (mime->hasUrls()) {
    for (const QUrl& url : mime->urls()) {
      if (!url.isLocalFile()) continue;
      data.hasText = true;
      data.text = url.toLocalFile().toStdString();
      return data;
    }
  }
  if (mime->hasText()) {
    const QString line = FirstLine(mime->text());
    const QUrl url(line, QUrl::StrictMode);
    data.hasText = true;
    data.text = (url.isValid() && url.isLocalFile() ? url.toLocalFile() : line).toStdString();
  }
  return data;
}

void DeliverDragEnter(DropTarget& target, QDragEnterEvent& event) {
  const DropData data = DropDataOf(event.mimeData());
  if (!data.hasText) {
    event.ignore();  // nothing a view takes: no further events of this drag
    return;
  }
  const int effect = target.OnDragEnter(data, DragKeys(event), ClientPointOf(event));
  // The enter is taken even where the effect is none, so that the moves
  // and the leave still come.
  if (effect == kDropEffectNone) event.accept();
  else Answer(event, effect);
}

void DeliverDragMove(DropTarget& target, QDragMoveEvent& event) {
  const DropData data = DropDataOf(event.mimeData());
  Answer(event, target.OnDragOver(data, DragKeys(event), ClientPointOf(event)));
}

bool RegisterDropTarget(ViewWidget& window, DropTarget* target) {
  return ViewWidgetAccess::SetDropTarget(window, target);
}

void DeliverDragLeave(DropTarget& target) { target.OnDragLeave(); }

void DeliverDrop(DropTarget& target, QDropEvent& event) {
  const DropData data = DropDataOf(event.mimeData());
  if (target.OnDrop(data, EffectOf(event.dropAction()), ClientPointOf(event))) event.accept();
  else event.ignore();
}

}  // namespace platform
