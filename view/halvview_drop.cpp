// The view as a drop target: the focus rectangle that follows a drag, and
// a dropped drawing file merged into the current drawing.

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/inifile.h"
#include "document/halvdoc.h"
#include "files/recognise.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/viewwidget.h"
#include "view/halvview.h"

namespace {

// Longest path a drop hands to Merge (longer texts are cut).
constexpr std::size_t kDropPathMax = 259;

// Each refusal has a resource id and an English text that ShowDropMessage passes along as the
// fallback. Each "%s" takes the path; the no-name text has none, because there is no path to show.
constexpr unsigned kMsgDropNotDrawing = 64975;
constexpr unsigned kMsgDropFolder = 64976;
constexpr unsigned kMsgDropMissing = 64977;
constexpr unsigned kMsgDropNoName = 64978;
constexpr const char* kDropNotDrawingText =
    "%s is not a drawing file. Only a drawing file can be dropped on a view to merge it.";
constexpr const char* kDropFolderText = "%s is a folder. Only a drawing file can be dropped on a view to merge it.";
constexpr const char* kDropMissingText = "%s was not found. Only a drawing file can be dropped on a view to merge it.";
constexpr const char* kDropNoNameText = "The dropped text names no file. Only a drawing file can be dropped on a view to merge it.";

// The first max bytes of a text, not ending inside a UTF-8 sequence.
std::string CutText(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte cut off. While it is a UTF-8 continuation byte (10xxxxxx), the cut
  // would split a character, so end moves back to that character's lead byte. With max 259 and a
  // three-byte character in bytes 258 to 260, end goes from 259 to 258 and the whole character is
  // dropped.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

void ShowDropMessage(unsigned id, const char* fallback, const std::string& path) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  std::string text = platform::ResString(id, fallback);
  // Plain text replacement, not printf formatting, so a '%' inside the path is shown as it is.
  // Only the first "%s" is replaced.
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
  app->ShowMessageBox(text, platform::kMbOk | platform::kMbIconExclamation);
}

// True when the path names a regular file that holds a drawing; otherwise
// the user is told why nothing is merged.
bool IsDroppableDrawing(const std::string& path) {
  if (path.empty()) {
    ShowDropMessage(kMsgDropNoName, kDropNoNameText, path);
    return false;
  }
  // The error_code overload reports failures without throwing. A status that cannot be read, for
  // instance for lack of access rights, gets the same message as a missing file.
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    ShowDropMessage(kMsgDropMissing, kDropMissingText, path);
    return false;
  }
  if (std::filesystem::is_directory(status)) {
    ShowDropMessage(kMsgDropFolder, kDropFolderText, path);
    return false;
  }
  // The order matters: RecogniseDrawingFile is reached only for a regular file, never for a folder
  // or a device.
  if (!std::filesystem::is_regular_file(status) || RecogniseDrawingFile(path) != DrawingFileKind::kDrawing) {
    ShowDropMessage(kMsgDropNotDrawing, kDropNotDrawingText, path);
    return false;
  }
  return true;
}

}  // namespace

// Hands the window's drag events to the view.
class CHALVView::ViewDropTarget final : public platform::DropTarget {
 public:
  explicit ViewDropTarget(CHALVView& view) : view_(view) {}
  int OnDragEnter(const platform::DropData& data, platform::WParam keys, platform::IntPoint point) override {
    return view_.OnDragEnter(data, keys, point);
  }
  int OnDragOver(const platform::DropData& data, platform::WParam keys, platform::IntPoint point) override {
    return view_.OnDragOver(data, keys, point);
  }
  void OnDragLeave() override { view_.OnDragLeave(); }
  bool OnDrop(const platform::DropData& data, int effect, platform::IntPoint point) override {
    return view_.OnDrop(data, effect, point);
  }

 private:
  CHALVView& view_;
};

bool CHALVView::RegisterDropTarget() {
  if (!m_widget) return false;
  // The target is created once and reused by later calls. Registration gets a bare pointer while
  // m_dropTarget keeps the ownership, so the target has to outlive its registration.
  if (!m_dropTarget) m_dropTarget = std::make_unique<ViewDropTarget>(*this);
  return platform::RegisterDropTarget(*m_widget, m_dropTarget.get());
}

void CHALVView::DrawDropRectangle(platform::IntPoint at) {
  if (dragSize.x == 0 || dragSize.y == 0) return;  // an empty focus rectangle shows nothing
  auto dc = GetWindowDC();
  if (!dc) return;
  // Drawn twice with the inverting pen the rectangle is gone.
  const platform::IntRect logical = LogicalClientRect();
  // The point arrives in client pixels; adding the logical client origin turns it into the
  // scrolled coordinates the context draws in.
  const int x = at.x + logical.left;
  const int y = at.y + logical.top;
  const int saved = dc->SetROP2(platform::kR2Not);
  // The null brush leaves the inside untouched, so only the outline is inverted.
  const platform::Brush brush = dc->SelectBrush(platform::NullBrush());
  dc->Rectangle(x, y, x + dragSize.x, y + dragSize.y);
  dc->SelectBrush(brush);
  dc->SetROP2(saved);
  ReleaseWindowDC(std::move(dc));
}

int CHALVView::OnDragEnter(const platform::DropData& data, platform::WParam keys, platform::IntPoint point) {
  // The dragged object brings no size: the rectangle is empty.
  dragSize = platform::IntPoint{0, 0};
  dragOffset = platform::IntPoint{0, 0};
  return OnDragOver(data, keys, point);
}

int CHALVView::OnDragOver(const platform::DropData&, platform::WParam keys, platform::IntPoint point) {
  point = platform::IntPoint{point.x - dragOffset.x, point.y - dragOffset.y};
  const ViewScrollState& scroll = currentView.scrollState;
  const platform::IntRect area{0, 0, scroll.totalSize[0], scroll.totalSize[1]};
  platform::IntRect drop{point.x, point.y, point.x + dragSize.x, point.y + dragSize.y};
  // An empty rectangle could never overlap the area, so it grows by one pixel on each side: a drag
  // at (50, 40) is tested as 49 to 51 by 39 to 41.
  if (drop.IsEmpty()) drop = platform::IntRect{drop.left - 1, drop.top - 1, drop.right + 1, drop.bottom + 1};
  const platform::IntRect logical = LogicalClientRect();
  drop = platform::IntRect{drop.left + logical.left, drop.top + logical.top, drop.right + logical.left,
                           drop.bottom + logical.top};
  // Both overlaps must be at least one pixel wide; touching edges do not count. With an area 500
  // wide, a drop from 499 to 501 meets it and one from 500 to 502 does not.
  const bool meets = std::max(drop.left, area.left) < std::min(drop.right, area.right) &&
                     std::max(drop.top, area.top) < std::min(drop.bottom, area.bottom);
  int effect = platform::kDropEffectNone;
  if (meets) {
    const bool ctrl = (keys & platform::kMkControl) != 0;
    const bool shift = (keys & platform::kMkShift) != 0;
    if (ctrl && shift) effect = platform::kDropEffectLink;
    else if (ctrl) effect = platform::kDropEffectCopy;
    else effect = platform::kDropEffectMove;  // Alt, or no key
  }
  if (point == dragPoint) return effect;
  // A nonzero prevDropEffect means a rectangle was drawn at dragPoint. It has to be inverted away
  // there before dragPoint changes, or it would stay on the screen.
  if (prevDropEffect != 0) DrawDropRectangle(dragPoint);
  prevDropEffect = effect;
  if (effect != platform::kDropEffectNone) {
    dragPoint = point;
    DrawDropRectangle(dragPoint);
  }
  return effect;
}

void CHALVView::OnDragLeave() {
  // Clearing prevDropEffect after the erase makes a second call do nothing; a second inversion
  // would bring the rectangle back.
  if (prevDropEffect == 0) return;
  DrawDropRectangle(dragPoint);
  prevDropEffect = 0;
}

bool CHALVView::OnDrop(const platform::DropData& data, int, platform::IntPoint) {
  // The drag ends here too, so its rectangle is erased before any message box or merge. The drop's
  // effect and position are not used.
  OnDragLeave();
  if (!data.hasText) return false;
  // Cutting and expanding come before the check, so the path that is tested is the very one given
  // to the command.
  std::string path = CutText(data.text, kDropPathMax);
  ExpandProgramFolderPath(path);  // a leading '*' stands for the program folder
  if (!IsDroppableDrawing(path)) return false;
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = app ? app->GetCurrentDocument() : nullptr;
  if (!doc) return false;
  if (app->StartCommand(doc, kCmdMerge, kStartEndRunning) != 0) {
    // DrawCrossCursor inverts, so it toggles the crosshair. It is called only while cursorFeedback
    // is on; after HideCursorFeedback a further toggle could leave a stray cross.
    if (cursorFeedback) DrawCrossCursor(cursorPoint);
    doc->SetCommandPath(path);
    if (app->m_pMainWnd) app->m_pMainWnd->PostFrameCommand(kCmdMerge, platform::kOriginFile);
  }
  return true;
}
