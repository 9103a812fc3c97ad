// Paste: the first stage that reads the clipboard's drawing, metafile or text into the
// drag box while the user places it, the second that inserts it at the
// entered points from the command's completion, and the update rule.
//
// The clipboard is outside input: a drawing on it is read with the native
// reader's checks, first without touching the drawing, so that a damaged
// or foreign entry is reported and changes nothing.

#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/scopedvalue.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/insertdragbox.h"
#include "document/readhost.h"
#include "exchange/import.h"
#include "files/nativeread.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/window/clipboard.h"
#include "platform/window/window.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"
#include "view/pointframes.h"

namespace {

// Finish flag of a cancelled command.
constexpr std::uint16_t kFinishCancel = 0x0004;

// The clipboard's plain text, as its availability is asked.
const platform::ClipboardFormat kTextFormat{0, "text/plain"};

constexpr unsigned kMsgPasteForeign = 64962;
constexpr std::string_view kMsgPasteForeignText =
    "The clipboard holds no drawing that Halvorine can read.\nNothing was pasted.";
constexpr unsigned kMsgPasteDamaged = 64963;
constexpr std::string_view kMsgPasteDamagedText = "The drawing on the clipboard is damaged.\nNothing was pasted.";

void Report(unsigned id, std::string_view fallback) {
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(platform::ResString(id, fallback));
}

bool ClipboardHasText() { return platform::IsClipboardFormatAvailable(kTextFormat); }

// The paste box of a clipboard metafile: its size in screen pixels over the
// active view's pixels per drawing unit.
void SetMetafilePasteBox(CHALVDoc& doc, std::span<const std::uint8_t> bytes) {
  double perMmX = 0.0, perMmY = 0.0;
  platform::ScreenPixelsPerMm(perMmX, perMmY);
  double width = 0.0, height = 0.0;
  CHVImport::MetafilePasteSize(bytes, perMmX, perMmY, width, height);
  double perUnit = 1.0;
  if (const CHALVView* view = doc.ActiveDrawingView()) {
    PointRecord a{}, b{};
    view->WorldToView(PointRecord{0.0, 0.0, 0.0, 0.0, 0}, a);
    view->WorldToView(PointRecord{1.0, 0.0, 0.0, 0.0, 0}, b);
    if (std::fabs(b.x - a.x) > 0.0) perUnit = std::fabs(b.x - a.x);
  }
  DragBoxBlock& box = doc.m_dragPick.box;
  box.minimum = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  box.maximum = PointRecord{width / perUnit, height / perUnit, 0.0, 0.0, 0};
  box.handleCount = 1;
  box.handles[0] = box.minimum;
}

// The reader's services for a paste: the document's caches, the merge
// box's "Use original scale", and no report of its own (the paste says
// what went wrong).
class PasteReadHost : public DocumentReadHost {
 public:
  bool UseOriginalScale() override {
    const CHALVApp* app = HalvApp();
    return app && app->m_inputSettings.mergeOriginalScale;
  }
  void ReportProblem(std::string_view) override {}
};

// The trial read: the caches' defaults (nothing linked is loaded) and no
// report, no cancel.
class TrialReadHost : public NativeReadHost {
 public:
  explicit TrialReadHost(bool originalScale) : m_originalScale(originalScale) {}
  bool UseOriginalScale() override { return m_originalScale; }
  bool CancelRequested() override { return false; }
  void ReportProblem(std::string_view) override {}

 private:
  bool m_originalScale;
};

// Whether the whole stream reads without damage: it is read into a drawing
// of its own with the same unit, points and scale rule.
bool ReadsWhole(const CHALVDoc& doc, std::span<const std::uint8_t> data, const PointRecord* points,
                std::int32_t count, bool originalScale) {
  CHALVDoc trial;
  trial.m_dDrawingUnit = doc.m_dDrawingUnit;
  trial.m_wRunningCommand = kCmdPaste;
  TrialReadHost host(originalScale);
  MemoryTagSource in(data);
  CRetrieveBinary reader(trial, &host);
  return reader.ReadDrawing(in, points, count) == NativeReadStatus::kComplete;
}

// The completion of Paste: the cursor point when nothing was entered, the
// points mapped through the drag box's handle frame, the clipboard read at
// them, and the new entities selected when they are selected as created.
int CompletePaste(CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
  CHALVApp* app = HalvApp();
  if (count <= 0) {
    const CHALVView* view = doc.ActiveDrawingView();
    if (!view) return 1;
    points[0] = view->cursorPoint;
    count = 1;
    doc.SetCommandPoints(points, 1);
  }
  int mapped = count;
  BuildHandleTransform(doc, points, mapped, 1, app && app->m_inputSettings.mergeOriginalScale);
  const std::int32_t before = doc.GetEntityCount();
  doc.PasteDrawingFromClipboard(points, mapped);
  const std::int32_t after = doc.GetEntityCount();
  if (after > before && app && app->m_nSelectAsCreated) {
    if (doc.HasSelection()) doc.DrawSelectionHandles(2);
    doc.SetHandlePoints(points, mapped);
    doc.ClearSelection(1);
    for (std::int32_t i = before; i < after; ++i) doc.SetEntityFlags(i, 1);
    doc.RebuildSelectionList();
  }
  return 1;
}

}  // namespace

void RegisterPasteCompletion() { SetCompletionBuilder(kCmdPaste, CompletePaste); }

// ---- The first stage ------------------------------------------------------------------

void CHALVDoc::OnEditPaste() {
  CHALVApp* app = HalvApp();
  if (!app || app->StartCommand(this, kCmdPaste, kStartEndRunning) == 0) return;
  const platform::ClipboardFormat format = AppClipboardFormat();
  if (platform::IsClipboardFormatAvailable(format)) {
    const std::optional<std::vector<std::uint8_t>> data = platform::GetClipboardData(format);
    // The entry went away meanwhile: the command stays, as it was started.
    if (!data) return;
    const std::span<const std::uint8_t> bytes(*data);
    InsertPreviewBlock preview;
    bool read = false;
    if (!HasDrawingHeader(bytes)) {
      Report(kMsgPasteForeign, kMsgPasteForeignText);
    } else {
      MemoryTagSource in(bytes);
      CRetrieveBinary reader(*this);
      read = reader.ReadDrawingExtents(in, preview);
      if (!read) Report(kMsgPasteDamaged, kMsgPasteDamagedText);
    }
    if (!read) {
      ExecuteCommand(kCmdPaste, kFinishCancel, 0, nullptr);
      return;
    }
    SetInsertDragBox(preview, m_dragPick.box);
  } else if (platform::IsClipboardMetafileAvailable()) {
    const std::optional<std::vector<std::uint8_t>> data = platform::GetClipboardMetafile();
    if (!data) {
      ExecuteCommand(kCmdPaste, kFinishCancel, 0, nullptr);
      return;
    }
    SetMetafilePasteBox(*this, *data);
  } else if (!ClipboardHasText() || CHVImport(this).PasteText(nullptr, 0, 0) != 1) {
    // Nothing usable: no drawing, and no text with a line in it.
    ExecuteCommand(kCmdPaste, kFinishCancel, 0, nullptr);
    return;
  }
  RefreshCommandFeedback(kCmdPaste);
}

void CHALVDoc::OnUpdateEditPaste(DocCommandUpdate& item) const {
  item.Enable(platform::IsClipboardFormatAvailable(AppClipboardFormat()) ||
              platform::IsClipboardMetafileAvailable() || ClipboardHasText());
}

// ---- The second stage -----------------------------------------------------------------

int CHALVDoc::PasteDrawingFromClipboard(PointRecord* points, std::int32_t count) {
  const platform::ClipboardFormat format = AppClipboardFormat();
  if (!platform::IsClipboardFormatAvailable(format)) {
    if (platform::IsClipboardMetafileAvailable()) {
      CHVImport import(this);
      if (count < 1 || !points) return 0;
      const int result = import.PasteMetafile(points[0]);
      if (result != 1 && !import.LastError().empty()) {
        if (CHALVApp* app = HalvApp()) app->ShowMessageBox(import.LastError());
      }
      return result;
    }
    if (!ClipboardHasText()) return 0;
    CHVImport import(this);
    return import.PasteText(points, count, 1);
  }
  const std::optional<std::vector<std::uint8_t>> data = platform::GetClipboardData(format);
  if (!data) return 0;
  const std::span<const std::uint8_t> bytes(*data);
  if (!HasDrawingHeader(bytes)) {
    Report(kMsgPasteForeign, kMsgPasteForeignText);
    return 0;
  }
  CHALVApp* app = HalvApp();
  const bool originalScale = app && app->m_inputSettings.mergeOriginalScale;
  if (!ReadsWhole(*this, bytes, points, count, originalScale)) {
    Report(kMsgPasteDamaged, kMsgPasteDamagedText);
    return 0;
  }

  if (app) app->BeginAnimatedWaitCursor();
  CHALVView* view = ActiveDrawingView();
  if (view) view->DrawCrossCursor(view->cursorPoint);
  const std::int32_t entitiesBefore = m_nEntityCount;
  const std::int32_t pointsBefore = m_nPointCount;
  const std::int32_t stringsBefore = m_textPool.GetLastUsedByte();
  const bool modifiedBefore = IsModified();
  NativeReadStatus status;
  {
    // The reader places the drawing as a paste only while Paste is current.
    const ScopedValue<std::uint16_t> paste(m_wRunningCommand, kCmdPaste);
    PasteReadHost host;
    MemoryTagSource in(bytes);
    CRetrieveBinary reader(*this, &host);
    status = reader.ReadDrawing(in, points, count);
  }
  if (view) view->DrawCrossCursor(view->cursorPoint);
  if (app) app->EndAnimatedWaitCursor();
  if (status != NativeReadStatus::kComplete) {
    // The trial read went through, so only the drawing's own limits (memory,
    // a cancel) stop this one: what it added goes again.
    DropEntitiesFrom(entitiesBefore, pointsBefore, stringsBefore);
    SetModifiedFlag(modifiedBefore);
    if (status == NativeReadStatus::kIncomplete) Report(kMsgPasteDamaged, kMsgPasteDamagedText);
    return 0;
  }
  SetModifiedFlag(true);
  return 1;
}
