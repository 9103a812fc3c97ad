// The property sheet over a Qt tab widget; the pages' own windows become
// the tabs' contents.
#include "platform/propertysheet.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/dialog_qt.h"
#include "platform/window_qt.h"

namespace platform {

namespace {

// Routes OK, Escape and the window's close into end_ instead of QDialog's own handling, so the
// sheet alone decides when its loop ends.
class SheetWidget : public QDialog {
 public:
  SheetWidget(QWidget* owner, std::function<void()> end) : QDialog(owner), end_(std::move(end)) {}
  void accept() override { end_(); }
  void reject() override { end_(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    // An ignored close event leaves the window as it is; the callback does the hiding.
    event->ignore();
    end_();
  }

 private:
  std::function<void()> end_;
};

}  // namespace

namespace {
// Works as a stack: a sheet run from within another one's loop goes on top.
std::vector<PropertySheet*> gRunningSheets;
}  // namespace

PropertySheet* PropertySheet::Running() { return gRunningSheets.empty() ? nullptr : gRunningSheets.back(); }

struct PropertySheet::Impl {
  SheetWidget* widget = nullptr;
  QTabWidget* tabs = nullptr;
};

PropertySheet::PropertySheet(MessageLoop& loop, std::string_view caption, const FrameWindow* owner)
    : loop_(loop), impl_(new Impl) {
  // Qt widgets need a QApplication. Without one, widget and tabs stay null, which the other
  // methods test for.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  impl_->widget = new SheetWidget(owner ? WindowAccess::Widget(*owner) : nullptr, [this] { End(); });
  impl_->widget->setWindowTitle(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
  auto* layout = new QVBoxLayout(impl_->widget);
  impl_->tabs = new QTabWidget(impl_->widget);
  layout->addWidget(impl_->tabs);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, impl_->widget);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, impl_->widget, [this] { End(); });
}

PropertySheet::~PropertySheet() {
  End();
  // The pages' windows go back to being their own before the sheet goes.
  for (Dialog* page : pages_)
    if (QDialog* w = DialogAccess::Widget(*page)) {
      w->hide();
      // Without this, deleting the sheet's widget would delete the pages' windows as its children.
      // The pages are reached through plain pointers, so they must still exist here.
      w->setParent(nullptr, Qt::Dialog);
    }
  delete impl_->widget;
  delete impl_;
}

// The page is counted in pages_ even when there is no window to show it in.
void PropertySheet::AddPage(Dialog& page) {
  pages_.push_back(&page);
  QDialog* w = DialogAccess::Widget(page);
  if (!impl_->tabs || !w) return;
  DialogAccess::Initialize(page);
  // Title and size are read before the window is turned into a plain child widget; the fixed size
  // then keeps the tab's layout from stretching the page.
  const QString title = w->windowTitle();
  const QSize size = w->size();
  w->setParent(nullptr);
  w->setWindowFlags(Qt::Widget);
  w->setFixedSize(size);
  impl_->tabs->addTab(w, title);
  w->show();
}

int PropertySheet::DoModal() {
  if (!impl_->widget) return kNoEventLoop;
  impl_->widget->setWindowModality(Qt::ApplicationModal);
  impl_->widget->show();
  running_ = true;
  gRunningSheets.push_back(this);
  // Blocks until End or a quit ends the loop.
  const int result = loop_.RunModalLoop();
  std::erase(gRunningSheets, this);
  running_ = false;
  if (impl_->widget) impl_->widget->hide();
  // Only a quit is passed on as it is; any other ending reads as OK.
  return result == kModalEndedByQuit ? result : kIdOkButton;
}

void PropertySheet::End() {
  if (running_) {
    // Cleared first so that a further End, such as the destructor's, does not end a loop a second
    // time.
    running_ = false;
    loop_.EndModalLoop(kIdOkButton);
  }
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
