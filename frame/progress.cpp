#include "frame/progress.h"

#include <QEvent>
#include <QPainter>
#include <QString>
#include <QWidget>

#include "frame/prompt.h"
#include "frame/statusbar.h"
#include "platform/dialog.h"

namespace {

constexpr std::uint32_t kStripColor = 0x02800000;  // palette-relative RGB 0, 0, 128
const QColor kPrintDone(0, 0, 255);
const QColor kPrintRest(255, 255, 255);

std::string Percent(int value) { return std::to_string(value) + "%"; }

void SetContainerText(const ProgressContext& c, const std::string& text) {
  c.container->SetStatusText(QString::fromStdString(text).toStdWString());
}

bool InPlace(const ProgressContext& c) { return c.editingInPlace && c.container; }

// Paints the layout over the control it watches.
class PrintProgressPainter : public QObject {
 public:
  explicit PrintProgressPainter(QWidget* control) : QObject(control) { control->installEventFilter(this); }
  std::optional<PrintProgressLayout> layout;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint || !layout) return false;
    auto* control = static_cast<QWidget*>(watched);
    QPainter painter(control);
    const auto rect = [](const platform::Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); };
    painter.setFont(control->font());
    const QFontMetrics metrics(control->font());
    const int width = metrics.horizontalAdvance(QString::fromStdString(layout->text));
    const QRect textBox(layout->textX - width / 2, layout->textY, width + 1, metrics.height());
    const auto drawText = [&](const QRect& clip, const QColor& color) {
      painter.save();
      painter.setClipRect(clip);
      painter.setPen(color);
      painter.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(layout->text));
      painter.restore();
    };
    if (layout->done) painter.fillRect(rect(*layout->done), kPrintDone);
    painter.fillRect(rect(layout->rest), kPrintRest);
    if (layout->done) drawText(rect(*layout->done), kPrintRest);
    drawText(rect(layout->rest), kPrintDone);
    return true;
  }
};

PrintProgressPainter* PainterOf(QWidget* control, bool make) {
  auto* painter = control->findChild<PrintProgressPainter*>(QString(), Qt::FindDirectChildrenOnly);
  if (!painter && make) painter = new PrintProgressPainter(control);
  return painter;
}

}  // namespace

float ProgressFraction(int done, int total, int start, int span) {
  const float startPart = static_cast<float>(start) / 100.0f;
  if (total == 0) return startPart < 0.0f ? 0.0f : startPart;
  return static_cast<float>(done) / static_cast<float>(total) * static_cast<float>(span) / 100.0f + startPart;
}

int StatusPercent(float fraction) { return static_cast<int>(fraction * 100.0f + 0.5f); }
int PrintPercent(float fraction) { return static_cast<int>(fraction * 100.0f); }

void BeginProgress(const ProgressContext& c) {
  if (!c.statusBar || !c.statusBar->IsVisible()) return;
  if (InPlace(c)) {
    SetContainerText(c, "0");
    return;
  }
  if (!c.progressBar) return;
  c.statusBar->Show(false);
  c.progressBar->Show(true);
  if (c.frame) c.frame->RecalcLayout();
  c.progressBar->SetPaneText(0, "");
  c.progressBar->SetPaneText(1, "");
  c.progressBar->RepaintNow();
}

void ShowStatusProgress(const ProgressContext& c, int done, int total, int start, int span) {
  const bool inPlace = InPlace(c);
  if (!inPlace && (!c.progressBar || !c.progressBar->IsVisible())) return;
  const float f = ProgressFraction(done, total, start, span);
  if (inPlace) {
    SetContainerText(c, Percent(StatusPercent(f)));
    return;
  }
  if (start == kProgressWipe) {
    c.progressBar->SetPaneText(0, "");
    return;
  }
  platform::Rect strip = c.progressBar->PaneRect(0).Deflated(3);
  strip.left = 10;
  strip.right = 10 + static_cast<int>(static_cast<float>(strip.right - 10) * f);
  c.progressBar->SetPaneFill(0, strip, kStripColor);
  c.progressBar->SetPaneText(1, Percent(StatusPercent(f)));
  c.progressBar->RepaintNow();
}

void EndProgress(const ProgressContext& c) {
  if (InPlace(c)) {
    SetContainerText(c, " ");
    return;
  }
  if (!c.progressBar || !c.progressBar->IsVisible()) return;
  c.progressBar->Show(false);
  if (c.statusBar) c.statusBar->Show(true);
  if (c.frame) c.frame->RecalcLayout();
  if (c.statusBar) c.statusBar->RepaintNow();
}

PrintProgressLayout LayoutPrintProgress(const platform::Rect& client, int done, int total, int start, int span) {
  PrintProgressLayout layout;
  const platform::Rect r = client.Deflated(3);
  float f = 0.0f;
  layout.rest = r;
  if (total != 0) {
    f = ProgressFraction(done, total, start, span);
    platform::Rect part = r;
    part.right = r.left + static_cast<int>(static_cast<float>(r.right - r.left) * f);
    layout.done = part;
    layout.rest.left = part.right;
  }
  layout.text = Percent(PrintPercent(f));
  layout.textX = (r.left + r.right) / 2;
  layout.textY = r.top + 2;
  return layout;
}

void UpdateProgress(platform::Dialog* printWindow, bool servingContainer, int done, int total, int start,
                    int span) {
  if (servingContainer || !printWindow) return;
  QWidget* control = printWindow->GetDlgItem(kPrintProgressControl);
  if (!control) return;
  PrintProgressPainter* painter = PainterOf(control, true);
  painter->layout = LayoutPrintProgress({0, 0, control->width(), control->height()}, done, total, start, span);
  control->repaint();
}

std::optional<PrintProgressLayout> ShownPrintProgress(platform::Dialog& printWindow) {
  QWidget* control = printWindow.GetDlgItem(kPrintProgressControl);
  if (!control) return std::nullopt;
  PrintProgressPainter* painter = PainterOf(control, false);
  return painter ? painter->layout : std::nullopt;
}
