/*
 * Turns a numeric style word into a Qt message box and the button pressed back into a numeric
 * answer. The low hex digit of the style picks the button set, the next one the icon and the third
 * the default button. Both ways of showing a box end in ShowWithButtonTexts, which needs a running
 * QApplication; without one it prints the text and answers at once. The default answer and the
 * escape answer are worked out from the style alone, so they are available without a box.
 */
#include "platform/dialogs/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <utility>

#include "platform/window/messages.h"

namespace platform {

int DefaultAnswer(unsigned style) {
  // Rows are button sets and columns the first, second and third button. A set with fewer than
  // three buttons repeats its last one, so asking for a missing third button gives the last button
  // there is.
  static const int kButtons[][3] = {
      {kIdOk, kIdOk, kIdOk},           {kIdOk, kIdCancel, kIdCancel},
      {kIdAbort, kIdRetry, kIdIgnore}, {kIdYes, kIdNo, kIdCancel},
      {kIdYes, kIdNo, kIdNo},          {kIdRetry, kIdCancel, kIdCancel},
  };
  // Style 0x124 has kind 4 (Yes/No) and default 1, so the answer is kIdNo; the icon digit 2 plays
  // no part. A kind above 5 counts as OK alone, and a default above 2 as the first button, which
  // keeps both indexes inside the table.
  unsigned kind = style & 0x0F;
  if (kind > 5) kind = 0;
  unsigned def = (style >> 8) & 0x0F;
  if (def > 2) def = 0;
  return kButtons[kind][def];
}

int EscapeAnswer(unsigned style) {
  switch (style & 0x0F) {
    case kMbOkCancel:
    case kMbYesNoCancel:
    case kMbRetryCancel: return kIdCancel;
    case kMbYesNo: return kIdNo;
    case kMbAbortRetryIgnore: return kIdAbort;
    default: return kIdOk;
  }
}

namespace {

QMessageBox::StandardButtons ButtonsFor(unsigned kind) {
  switch (kind) {
    case kMbOkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case kMbAbortRetryIgnore: return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case kMbYesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case kMbYesNo: return QMessageBox::Yes | QMessageBox::No;
    case kMbRetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    default: return QMessageBox::Ok;
  }
}

QMessageBox::StandardButton QtButtonFor(int answer) {
  switch (answer) {
    case kIdCancel: return QMessageBox::Cancel;
    case kIdAbort: return QMessageBox::Abort;
    case kIdRetry: return QMessageBox::Retry;
    case kIdIgnore: return QMessageBox::Ignore;
    case kIdYes: return QMessageBox::Yes;
    case kIdNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
  }
}

// The reverse of QtButtonFor.
int AnswerFor(int qtButton) {
  switch (qtButton) {
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Abort: return kIdAbort;
    case QMessageBox::Retry: return kIdRetry;
    case QMessageBox::Ignore: return kIdIgnore;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdOk;
  }
}

QMessageBox::Icon IconFor(unsigned style) {
  switch (style & 0xF0) {
    case kMbIconStop: return QMessageBox::Critical;
    case kMbIconQuestion: return QMessageBox::Question;
    case kMbIconExclamation: return QMessageBox::Warning;
    case kMbIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int StandardMessageBoxPresenter::Show(std::string_view text, std::string_view caption,
                                      unsigned style) {
  return ShowWithButtonTexts(text, caption, style, MessageBoxButtonTexts{});
}

int StandardMessageBoxPresenter::ShowWithButtonTexts(std::string_view text, std::string_view caption,
                                                     unsigned style, const MessageBoxButtonTexts& texts) {
  // The cast also fails for a plain QCoreApplication, under which widgets cannot be created.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // The views need not end in a null character, so their lengths are passed as the precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    return DefaultAnswer(style);
  }
  QMessageBox box(IconFor(style), QString::fromUtf8(caption.data(), static_cast<int>(caption.size())),
                  QString::fromUtf8(text.data(), static_cast<int>(text.size())), ButtonsFor(style & 0x0F),
                  QApplication::activeWindow());
  box.setDefaultButton(QtButtonFor(DefaultAnswer(style)));
  const std::pair<QMessageBox::StandardButton, const std::string*> named[] = {
      {QMessageBox::Yes, &texts.yes}, {QMessageBox::No, &texts.no}, {QMessageBox::Cancel, &texts.cancel}};
  for (const auto& [button, label] : named) {
    // The box returns null for a button it does not have, so a label for a missing button is
    // ignored.
    if (QAbstractButton* b = box.button(button); b && !label->empty()) b->setText(QString::fromStdString(*label));
  }
  // A termination request closes the box unanswered (or keeps it from opening).
  const int escape = EscapeAnswer(style);
  ModalWaitScope wait([&box, escape] { box.done(QtButtonFor(escape)); });
  if (wait.Ended()) return escape;
  const int answer = AnswerFor(box.exec());
  // Once the wait has ended, the code from exec() is not a user's choice and the escape answer
  // replaces it.
  return wait.Ended() ? escape : answer;
}

}  // namespace platform
