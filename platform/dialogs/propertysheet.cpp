// The property sheet over a Qt tab widget; a page's own window becomes its
// tab's content when the page is first shown.
#include "platform/dialogs/propertysheet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

#include "platform/dialogs/dialog_qt.h"
#include "platform/window/window_qt.h"

namespace platform {

namespace {

// Enter, Esc and the caption's close button become the sheet's OK and Cancel.
class SheetWidget : public QDialog {
 public:
  SheetWidget(QWidget* owner, std::function<void(int)> press) : QDialog(owner), press_(std::move(press)) {}
  // The base class is not called, so the dialog does not close itself: a page may still refuse,
  // and the sheet hides the widget in End.
  void accept() override { press_(kIdOkButton); }
  void reject() override { press_(kIdCancelButton); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Ignoring the event keeps Qt from closing the window; the Cancel press then ends the sheet
    // and hides it.
    event->ignore();
    press_(kIdCancelButton);
  }

 private:
  std::function<void(int)> press_;
};

// Works as a stack: DoModal adds its sheet at the back, so a sheet opened from within another one
// is the last entry.
std::vector<PropertySheet*> gRunningSheets;

}  // namespace

// ---- Pages ---------------------------------------------------------------------------------

PropertyPage::PropertyPage(MessageLoop& loop, const DialogTemplate& dialogTemplate) : Dialog(loop, dialogTemplate) {}

void PropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->UpdateApplyButton();
}

bool PropertyPage::OnApply() {
  OnOK();
  return true;
}

LResult PropertyPage::WindowProc(MsgId message, WParam wParam, LParam lParam) {
  // OK and Cancel commands with origin 0 stop here, even when the page is on no sheet, so
  // Dialog::WindowProc never gets them.
  if (message == kWmCommand && CommandOriginOf(wParam) == 0) {
    const int id = CommandIdOf(wParam);
    if (id == kIdOkButton || id == kIdCancelButton) {
      if (sheet_) sheet_->PressButton(id);
      return 0;
    }
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

// ---- The sheet -----------------------------------------------------------------------------

PropertySheet* PropertySheet::Running() { return gRunningSheets.empty() ? nullptr : gRunningSheets.back(); }

// The Qt side of the sheet. Without a QApplication every pointer stays null and holders stays
// empty, and the sheet's methods test for that before using them.
struct PropertySheet::Impl {
  SheetWidget* widget = nullptr;
  QTabWidget* tabs = nullptr;
  // One holder per tab; a page's window moves into it when first shown.
  std::vector<QWidget*> holders;
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* apply = nullptr;
  QPushButton* help = nullptr;
  QPushButton* Button(int id) const {
    switch (id) {
      case kIdOkButton: return ok;
      case kIdCancelButton: return cancel;
      case kIdApplyButton: return apply;
      case kIdHelpButton: return help;
      default: return nullptr;
    }
  }
};

// Returns early without a QApplication. Pages can still be added, switched, applied and cancelled
// then, but DoModal answers kNoEventLoop.
PropertySheet::PropertySheet(MessageLoop& loop, std::string_view caption, const FrameWindow* owner)
    : loop_(loop), impl_(new Impl) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  impl_->widget = new SheetWidget(owner ? WindowAccess::Widget(*owner) : nullptr, [this](int id) { PressButton(id); });
  impl_->widget->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  auto* layout = new QVBoxLayout(impl_->widget);
  impl_->tabs = new QTabWidget(impl_->widget);
  layout->addWidget(impl_->tabs);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  const auto button = [&](const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), impl_->widget);
    // Keeps Qt from choosing one of these buttons by itself as the dialog's default for Enter.
    b->setAutoDefault(false);
    row->addWidget(b);
    QObject::connect(b, &QPushButton::clicked, impl_->widget, [this, id] { PressButton(id); });
    return b;
  };
  impl_->ok = button("OK", kIdOkButton);
  impl_->cancel = button("Cancel", kIdCancelButton);
  impl_->apply = button("&Apply", kIdApplyButton);
  impl_->help = button("Help", kIdHelpButton);
  impl_->apply->setEnabled(false);
  impl_->help->setEnabled(false);
  layout->addLayout(row);
  // Qt sends this after the tab bar has moved, so SetActivePage has to move it back when the page
  // being left refuses.
  QObject::connect(impl_->tabs, &QTabWidget::currentChanged, impl_->widget, [this](int index) {
    if (index != active_) SetActivePage(index);
  });
}

// Order matters: a run still going is ended first, then the pages are detached, then the widgets
// are deleted. The page objects are used here, so they must still exist.
PropertySheet::~PropertySheet() {
  End(result_);
  // The pages' windows go back to being their own before the sheet goes.
  for (PropertyPage* page : pages_) {
    page->sheet_ = nullptr;
    // Clearing the mark makes a later sheet initialise the page again. Pages that were never shown
    // still have their window outside the sheet and need no move.
    const bool created = std::exchange(page->created_, false);
    if (QDialog* w = DialogAccess::Widget(*page); w && created) {
      w->hide();
      // Deleting a Qt widget deletes its children, so a page window left in its holder would go
      // with the sheet.
      w->setParent(nullptr, Qt::Dialog);
    }
  }
  delete impl_->widget;
  delete impl_;
}

// The sheet stores a pointer and does not own the page. With widgets, pages_, holders and tabs
// grow together, so one index serves all three.
void PropertySheet::AddPage(PropertyPage& page) {
  pages_.push_back(&page);
  page.sheet_ = this;
  if (!impl_->tabs) return;
  QDialog* w = DialogAccess::Widget(page);
  auto* holder = new QWidget;
  if (w) holder->setMinimumSize(w->size());
  impl_->holders.push_back(holder);
  // Adding the first tab makes it current and would signal a change, showing page 0 before DoModal
  // has picked the start page.
  const QSignalBlocker quiet(impl_->tabs);
  impl_->tabs->addTab(holder, w ? w->windowTitle() : QString());
}

PropertyPage* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

// Shows a page without asking the one being left; callers do that where it is wanted. The index
// must be valid, since it is not checked here.
void PropertySheet::ShowPage(int index) {
  PropertyPage& page = *pages_[static_cast<std::size_t>(index)];
  if (!page.created_) {
    // Set before Initialize, so code run by the initialisation already sees the page as created,
    // and it is not initialised twice.
    page.created_ = true;
    QWidget* holder = impl_->tabs ? impl_->holders[static_cast<std::size_t>(index)] : nullptr;
    if (QDialog* w = DialogAccess::Widget(page); w && holder && w->parentWidget() != holder) {
      // The size is read before the move and then fixed, so the page keeps the size it had as its
      // own window.
      const QSize size = w->size();
      w->setParent(holder);
      w->setWindowFlags(Qt::Widget);
      w->setFixedSize(size);
      w->move(0, 0);
    }
    DialogAccess::Initialize(page);
  }
  active_ = index;
  if (impl_->tabs) {
    // The tab change is made by the sheet itself, so it must not come back as a user's switch.
    const QSignalBlocker quiet(impl_->tabs);
    impl_->tabs->setCurrentIndex(index);
  }
  // Qt hides a widget when its parent changes, so the page has to be shown explicitly.
  if (QDialog* w = DialogAccess::Widget(page); w && impl_->tabs) w->show();
  page.OnSetActive();
}

bool PropertySheet::SetActivePage(int index) {
  if (!Page(index)) return false;
  if (index == active_) return true;
  // Before the first page is shown active_ is -1, Page gives null and nobody is asked.
  if (PropertyPage* leaving = Page(active_); leaving && !leaving->OnKillActive()) {
    // The tab bar may have moved already: it goes back.
    if (impl_->tabs) {
      const QSignalBlocker quiet(impl_->tabs);
      impl_->tabs->setCurrentIndex(active_);
    }
    return false;
  }
  ShowPage(index);
  return true;
}

// Pages are applied in tab order and the first refusal stops the run; what earlier pages applied
// stays applied. With three shown pages and a refusal by the second, the first has lost its
// modified mark, while the second and third keep theirs.
bool PropertySheet::Apply() {
  if (PropertyPage* current = Page(active_); current && !current->OnKillActive()) return false;
  for (int i = 0; i < PageCount(); ++i) {
    PropertyPage& page = *pages_[static_cast<std::size_t>(i)];
    if (!page.created_) continue;
    if (!page.OnApply()) {
      // The refusing page is brought to the front directly; the active page already agreed to be
      // left at the start.
      if (i != active_) ShowPage(i);
      UpdateApplyButton();
      return false;
    }
    page.modified_ = false;
  }
  UpdateApplyButton();
  return true;
}

void PropertySheet::Cancel() {
  for (PropertyPage* page : pages_)
    if (page->created_) page->OnCancel();
  End(kIdCancelButton);
}

// True means the press was carried out, not that it succeeded: OK answers true even when a page
// refuses and the sheet stays open.
bool PropertySheet::PressButton(int id) {
  if (!IsButtonEnabled(id)) return false;
  switch (id) {
    case kIdOkButton:
      if (Apply()) End(kIdOkButton);
      return true;
    case kIdCancelButton: Cancel(); return true;
    case kIdApplyButton: Apply(); return true;
    case kIdHelpButton:
      if (help_) help_();
      return true;
    default: return false;
  }
}

bool PropertySheet::IsButtonEnabled(int id) const {
  // With widgets the button's own state decides; without them the same answer is worked out from
  // the pages' marks and the help handler.
  if (const QPushButton* b = impl_->Button(id)) return b->isEnabled();
  switch (id) {
    case kIdOkButton:
    case kIdCancelButton: return true;
    case kIdApplyButton:
      for (const PropertyPage* page : pages_)
        if (page->modified_) return true;
      return false;
    case kIdHelpButton: return static_cast<bool>(help_);
    default: return false;
  }
}

void PropertySheet::SetHelpHandler(std::function<void()> help) {
  help_ = std::move(help);
  if (impl_->help) impl_->help->setEnabled(static_cast<bool>(help_));
}

void PropertySheet::UpdateApplyButton() {
  if (!impl_->apply) return;
  bool modified = false;
  for (const PropertyPage* page : pages_) modified = modified || page->modified_;
  impl_->apply->setEnabled(modified);
}

int PropertySheet::DoModal() {
  if (!impl_->widget) return kNoEventLoop;
  // A page already active, from an earlier run or a call to SetActivePage, stays; only a fresh
  // sheet goes to the start page.
  if (active_ < 0 && !pages_.empty()) ShowPage(Page(startPage_) ? startPage_ : 0);
  impl_->widget->setWindowModality(Qt::ApplicationModal);
  impl_->widget->show();
  // End acts on the loop only while running_ is set, so the flag and the fallback result are in
  // place before the loop starts.
  running_ = true;
  result_ = kIdOkButton;
  gRunningSheets.push_back(this);
  const int ended = loop_.RunModalLoop();
  std::erase(gRunningSheets, this);
  running_ = false;
  if (impl_->widget) impl_->widget->hide();
  // When the loop was ended by quit, that code is passed on so the caller can tell it from a
  // button; otherwise the result stored by End counts.
  return ended == kModalEndedByQuit ? ended : result_;
}

void PropertySheet::End(int result) {
  // Only the first end of a run gives its result.
  if (running_) {
    result_ = result;
    running_ = false;
    loop_.EndModalLoop(result);
  }
  // Done outside a run as well, so End can be called more than once and from the destructor.
  if (impl_->widget) impl_->widget->hide();
}

std::string PropertySheet::Caption() const {
  return impl_->widget ? impl_->widget->windowTitle().toStdString() : std::string();
}

std::vector<std::string> PropertySheet::TabTexts() const {
  std::vector<std::string> out;
  if (impl_->tabs)
    for (int i = 0; i < impl_->tabs->count(); ++i) out.push_back(impl_->tabs->tabText(i).toStdString());
  return out;
}

}  // namespace platform
