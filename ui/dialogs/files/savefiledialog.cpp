// The save dialog's option boxes and its type rules.
#include "ui/dialogs/files/savefiledialog.h"

#include <algorithm>
#include <cctype>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/window/application.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"

namespace {

// String-table numbers of the three drawing save types. OnTypeSelection passes each with a
// built-in filter text and matches the chosen type against what comes back.
constexpr unsigned kNativeTypeString = 80;
constexpr unsigned kAscii2DTypeString = 84;
constexpr unsigned kAscii3DTypeString = 83;

// The size test comes first because std::equal walks the length of a and would run past a shorter
// b. The casts are needed because std::tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Skips the two characters "*." and stops at the first semicolon, so "*.hv2;*.txt" gives "hv2"
// without a dot. A pattern of two characters or fewer gives an empty string.
std::string FirstExtension(const std::string& pattern) {
  std::string extension = pattern.size() > 2 ? pattern.substr(2) : std::string();
  if (const auto semicolon = extension.find(';'); semicolon != std::string::npos) extension.resize(semicolon);
  return extension;
}

// Where the name's last extension starts (npos without one).
std::size_t LastExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return dot;
  const std::size_t separator = name.find_last_of("/\\");
  // A dot before the last separator belongs to a folder: in "dir.old/plan" the dot is at 3 and the
  // separator at 7, so the name has no extension.
  return separator != std::string_view::npos && separator > dot ? std::string_view::npos : dot;
}

}  // namespace

std::string SaveTypeExtension(std::string_view description, std::initializer_list<std::string_view> typeTexts) {
  for (std::string_view text : typeTexts) {
    // An empty description is a prefix of every text and would match the first one, so it is
    // skipped. As prefixes count, the order of typeTexts decides when several fit.
    if (description.empty() || text.substr(0, description.size()) != description) continue;
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(";|", dot);
    // For "Halvorine file|*.hv|" the text runs from the dot to the closing bar and gives ".hv",
    // with its dot.
    return std::string(text.substr(dot, end == std::string_view::npos ? std::string_view::npos : end - dot));
  }
  return {};
}

// Only the last extension goes: "plan.v2.hv" with ".hv2" becomes "plan.v2.hv2". The extension must
// bring its own dot.
std::string ReplaceLastExtension(std::string_view name, std::string_view extension) {
  const std::size_t dot = LastExtensionStart(name);
  if (dot == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, dot)) + std::string(extension);
}

// "part.hv" with the entry "DXF Format (*.dxf)" becomes "part.dxf". The old extension is dropped
// even when the entry supplies no new one.
std::string ExportNameForType(std::string_view name, std::string_view typeEntry) {
  const std::size_t dot = LastExtensionStart(name);
  std::string out(dot == std::string_view::npos ? name : name.substr(0, dot));
  const std::size_t entryDot = typeEntry.find('.');
  const std::size_t close = entryDot == std::string_view::npos ? entryDot : typeEntry.find(')', entryDot);
  // "All Files (*.*)" names no extension a file could be saved under.
  if (close != std::string_view::npos) {
    const std::string_view extension = typeEntry.substr(entryDot, close - entryDot);
    if (extension.find_first_of("*?") == std::string_view::npos) out += extension;
  }
  // One place below kMaxPath stays free for the terminating zero of a file-name buffer.
  if (out.size() > platform::kMaxPath - 1) out.resize(platform::kMaxPath - 1);
  return out;
}

// No list index equals the start value, so the first type reported counts as a change. Being
// static, both values outlast a single dialog object.
int CSaveFileDialog::s_lastSelectionSeen = -2;
int CSaveFileDialog::s_lastTypeSeen = -2;

// ---- The dialog ----------------------------------------------------------------------------

CSaveFileDialog::CSaveFileDialog() { request.flags = platform::kOfnHideReadOnly; }
CSaveFileDialog::~CSaveFileDialog() = default;

platform::FileDialogWindow* CSaveFileDialog::Window() const { return window_.get(); }

// Takes every kWmNotify and the commands of the four option boxes; other messages go on to the
// file dialog. On a type change OnTypeChange runs first and OnSelectionChange second, so
// OnTypeSelection has the last word on the boxes both of them set.
bool CSaveFileDialog::OnWindowMessage(platform::Dialog& window, platform::MsgId message, platform::WParam wParam,
                                      platform::LParam lParam, platform::LResult& result) {
  result = 0;
  if (message == platform::kWmNotify) {
    if (lParam == platform::kCdnTypeChange) OnTypeChange();
    OnSelectionChange();
    return true;
  }
  if (message != platform::kWmCommand) return false;
  const int id = platform::CommandIdOf(wParam);
  if (id != kProjectionBox && id != kHiddenLineBox && id != kSelectionOnlyBox && id != kReferencePointBox)
    return false;
  OnCheckBox(id, window.IsDlgButtonChecked(id));
  return true;
}

// Without an application there is no message loop, and RunOwnedFileDialog then takes the
// windowless way. There window_ stays null, which is why the handlers test it before touching
// controls.
bool CSaveFileDialog::Run(const platform::FrameWindow* owner, const platform::FileDialogPresenter& presenter) {
  request.save = true;
  CHALVApp* app = HalvApp();
  const platform::FileDialogResult result = RunOwnedFileDialog(
      *this, window_, app ? &app->m_messageLoop : nullptr, request, owner, presenter,
      [this](const platform::FileDialogResult& answer) {
        // The initialisation must come before the answered boxes: for Save As it clears the
        // projection and hidden-line choices, and would wipe them if it ran afterwards.
        OnInitDialog();
        for (const auto& [id, checked] : answer.optionBoxes) OnCheckBox(id, checked);
      });
  // A confirmed answer without a path counts as cancelled, and fileName and filterIndex keep their
  // earlier values.
  if (!result.confirmed || result.paths.empty()) return false;
  fileName = result.paths.front();
  filterIndex = result.filterIndex;
  return true;
}

// Looks up the active document anew at each start. Without one it stops early, before centring the
// window or setting up the boxes, and OnTypeSelection later changes the name but no box.
void CSaveFileDialog::OnInitDialog() {
  CMainFrame* frame = AppMainFrame();
  m_pDocument = frame ? frame->GetActiveChildDocument() : nullptr;
  if (!m_pDocument) return;
  platform::Dialog* w = window_.get();
  if (w) frame->CenterOverFrame(*w);
  if (m_nKind == kKindSaveAs) {
    m_bHiddenLine = false;
    m_b2DProjection = false;
    if (w) {
      // Starts disabled because the projection starts off; OnCheckBox enables it once the
      // projection is ticked.
      w->EnableDlgItem(kHiddenLineBox, false);
      if (m_pDocument->m_n2DDrawing) w->CheckDlgButton(kHiddenLineBox, false);
      w->CheckDlgButton(kProjectionBox, m_b2DProjection);
      w->CheckDlgButton(kSelectionOnlyBox, false);
      w->EnableDlgItem(kSelectionOnlyBox, m_pDocument->HasSelection());
    }
  } else if (m_nKind == kKindMacroRecord && w) {
    w->CheckDlgButton(kReferencePointBox, m_bReferencePoint);
  }
}

// Serves both ways of running: clicks in the window and the presenter's answers without one.
void CSaveFileDialog::OnCheckBox(int id, bool checked) {
  switch (id) {
    case kProjectionBox:
      m_b2DProjection = checked;
      // Hidden-line removal applies only to a 2-D projection.
      if (window_) window_->EnableDlgItem(kHiddenLineBox, checked);
      break;
    case kHiddenLineBox: m_bHiddenLine = checked; break;
    case kSelectionOnlyBox: m_bSelectionOnly = checked; break;
    case kReferencePointBox: m_bReferencePoint = checked; break;
    default: break;
  }
}

// Stores the chosen type in the main frame under the slot of the open dialog kind, then sets the
// projection boxes to suit it.
void CSaveFileDialog::OnTypeChange() {
  CMainFrame* frame = AppMainFrame();
  platform::Dialog* w = window_.get();
  if (!frame || !w) return;
  const int slot = frame->m_fileDialogs.openDialogKind;
  const int index = w->GetCurSel(platform::kFileTypeComboId);
  // The slot indexes the frame's memory and the index the request's filters, so both ranges must
  // be checked before either is used.
  if (slot < 0 || slot >= CMainFrame::kFileTypeMemoryCount || index < 0 ||
      static_cast<std::size_t>(index) >= request.filters.size())
    return;
  const std::string extension = FirstExtension(request.filters[static_cast<std::size_t>(index)].pattern);
  frame->m_fileDialogs.fileTypes[static_cast<std::size_t>(slot)] = {slot, index, extension};
  // FirstExtension drops the dot, hence "hv2" here against ".hv2" in OnTypeSelection.
  const bool flat = EqualsIgnoringCase(extension, "hv2");
  m_b2DProjection = flat;
  w->CheckDlgButton(kProjectionBox, flat);
  w->EnableDlgItem(kProjectionBox, !flat);
  w->EnableDlgItem(kHiddenLineBox, flat);
}

// Runs for every notification, not just type changes, so it goes on only when the type list's
// selection differs from the one last seen.
void CSaveFileDialog::OnSelectionChange() {
  if (!window_) return;
  const int selection = window_->GetCurSel(platform::kFileTypeComboId);
  if (selection == s_lastSelectionSeen) return;
  s_lastSelectionSeen = selection;
  OnTypeSelection();
}

void CSaveFileDialog::OnTypeSelection() {
  platform::Dialog* w = window_.get();
  if (!w) return;
  std::string name = w->GetDlgItemText(platform::kFileNameFieldId);
  if (name.size() > platform::kMaxPath) name.resize(platform::kMaxPath);
  // A name without a dot has no extension to replace. Leaving here does not record the type in
  // s_lastTypeSeen.
  if (name.empty() || name.find('.') == std::string::npos) return;
  const int selection = w->GetCurSel(platform::kFileTypeComboId);
  if (selection == s_lastTypeSeen) return;
  s_lastTypeSeen = selection;
  if (selection < 0 || static_cast<std::size_t>(selection) >= request.filters.size()) return;
  const std::string native = platform::ResString(kNativeTypeString, "Halvorine file|*.hv|");
  const std::string flat = platform::ResString(kAscii2DTypeString, "Halvorine 2D ASCII|*.hv2|");
  const std::string ascii = platform::ResString(kAscii3DTypeString, "Halvorine 3D ASCII|*.hv3|");
  const std::string extension =
      SaveTypeExtension(request.filters[static_cast<std::size_t>(selection)].description, {native, flat, ascii});
  if (extension.empty()) return;
  // With the 2D ASCII type chosen, "plan.hv" becomes "plan.hv2" in the name field.
  w->SetDlgItemText(platform::kFileNameFieldId, ReplaceLastExtension(name, extension));
  if (m_nKind != kKindSaveAs || !m_pDocument) return;
  // The 2D type turns the projection on and shows its boxes if they were hidden. Another drawing
  // type turns it off again, unless the document is itself a 2D drawing or the box is not shown.
  if (EqualsIgnoringCase(extension, ".hv2")) {
    if (!w->IsDlgItemShown(kProjectionBox)) {
      w->ShowDlgItem(kProjectionBox, true);
      w->ShowDlgItem(kHiddenLineBox, true);
    }
    w->EnableDlgItem(kProjectionBox, true);
    w->EnableDlgItem(kHiddenLineBox, true);
    w->CheckDlgButton(kProjectionBox, true);
    m_b2DProjection = true;
  } else if (!m_pDocument->m_n2DDrawing && w->IsDlgItemShown(kProjectionBox)) {
    w->EnableDlgItem(kHiddenLineBox, false);
    w->CheckDlgButton(kProjectionBox, false);
    m_b2DProjection = false;
  }
}
