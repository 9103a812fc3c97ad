// The application's file commands: File New, File Open (with the
// multi-file selection), opening by name, the open and Save As dialogs, the
// recent-file list and the close-splash command.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/edit/recorder.h"
#include "ui/dialogs/files/openfilepreview.h"
#include "ui/dialogs/files/savefiledialog.h"
#include "document/commandscope.h"
#include "app/recentfiles.h"
#include "app/splash.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "platform/system/usersettings.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/tools/toolcommands.h"
#include "ui/options/optionssheet.h"
#include "view/halvview.h"
#include "view/viewcommands.h"
#include "view/zoom.h"

namespace {

// File New and File Open each have two ids that lead to the same method. The engine scope and the
// recorder use the 10227 and 10228 forms whichever id arrived.
constexpr std::uint16_t kCmdFileNew = 57600;
constexpr std::uint16_t kCmdNewDrawing = 10227;
constexpr std::uint16_t kCmdFileOpen = 57601;
constexpr std::uint16_t kCmdOpenDrawing = 10228;
constexpr std::uint16_t kCmdFileClose = 57602;
constexpr std::uint16_t kCmdWindowNew = 57648;
constexpr std::uint16_t kCmdCloseSplash = 10372;

// Automation error codes.
constexpr std::int32_t kErrorNoFile = 3;
constexpr std::int32_t kErrorCancelled = 51;
constexpr std::int32_t kErrorNoMemory = 59;

// Strings.
constexpr unsigned kOpenTitleString = 61440;
constexpr unsigned kUntitledString = 61443;
constexpr unsigned kDefaultExtString = 77;
constexpr unsigned kDrawingExtString = 78;
constexpr unsigned kAscii2DExtString = 502;

// The multi-file selection block: count, 1-based index of the file being
// opened, then the dialog's names.
constexpr std::size_t kMultiFileBlockBytes = 13008;
// The count and the index are four bytes each, so the names start at byte 8, and 8 + 13000 gives
// the 13008 bytes of the block.
constexpr std::size_t kMultiFileNamesOffset = 8;
constexpr std::size_t kMultiFileNamesBytes = 13000;
// Upper limit for the answer of a dialog that does not allow several files, even if the caller's
// buffer is larger.
constexpr std::size_t kSingleNameBytes = 260;

// Commands of these two origins skip the Enter that is otherwise sent first, and they do not
// replace an untouched blank drawing.
bool IsMacroOrAutomation(std::uint16_t origin) {
  return origin == platform::kOriginMacro || origin == platform::kOriginAutomation;
}

std::string FilterText(std::initializer_list<unsigned> ids) {
  std::string text;
  // The texts are joined without adding a separator, so each string has to bring its own; a string
  // that cannot be found adds nothing.
  for (unsigned id : ids) text += platform::ResString(id, "");
  return text;
}

// The folder of a path ("" when it has none).
std::string FolderOf(const std::string& path) {
  std::string folder;
  CHALVApp::GetPathDirectory(path, folder);
  return folder;
}

// The result keeps its dot: "plan.hv2" gives ".HV2". A dot inside a folder name does not count, so
// "a.b/plan" gives an empty string.
std::string UpperExtension(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char may hold.
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// The extension of a filter's first pattern ("*.hv;*.hw3" gives "hv"; "*.*"
// gives none).
std::string PatternExtension(const std::string& pattern) {
  const std::size_t dot = pattern.find('.');
  if (dot == std::string::npos) return {};
  // For "*.hv;*.hw3" the dot is at 1 and the semicolon at 4, so 4 - 1 - 1 = 2 characters are
  // taken. A pattern without a semicolon is read to its end.
  std::string ext = pattern.substr(dot + 1, pattern.find(';') == std::string::npos ? std::string::npos
                                                                                   : pattern.find(';') - dot - 1);
  return ext == "*" ? std::string() : ext.substr(0, 9);
}

// Writes the dialog's answer into the caller's buffer: one name alone, or
// the folder and the names, each NUL-terminated, closed by an empty name.
// Names that do not fit whole are left out; the count of names written.
std::size_t PackDialogResult(const std::vector<std::string>& paths, char* buffer, std::size_t size) {
  if (!buffer || size == 0) return 0;
  // Clearing the buffer first supplies every terminator, so the copies below write the characters
  // alone.
  std::memset(buffer, 0, size);
  if (paths.empty()) return 0;
  if (paths.size() == 1) {
    // A single name that is too long is cut to size - 1 bytes, which keeps its terminator; in the
    // list form a name is either whole or absent.
    const std::size_t n = std::min(paths[0].size(), size - 1);
    std::memcpy(buffer, paths[0].data(), n);
    return 1;
  }
  // The folder of the first path stands for all of them; the other entries keep the file name
  // alone.
  std::vector<std::string> parts{FolderOf(paths[0])};
  for (const std::string& p : paths) parts.push_back(std::filesystem::path(p).filename().string());
  std::size_t at = 0;
  std::size_t written = 0;
  for (const std::string& part : parts) {
    // With a 2-character folder and two 4-character names, the last test is 8 + 4 + 2 = 14. A
    // buffer of 14 bytes holds everything, while one of 13 drops the second name.
    if (at + part.size() + 2 > size) break;  // the name, its NUL and the closing NUL
    std::memcpy(buffer + at, part.data(), part.size());
    at += part.size() + 1;
    ++written;
  }
  // The folder is not counted as a name. When nothing or the folder alone fitted, the result is 0,
  // which RunOpenPrompt treats as no answer.
  return written > 0 ? written - 1 : 0;
}

// The NUL-separated entries of a packed answer.
std::vector<std::string> UnpackNames(const char* names, std::size_t size) {
  // One entry means a full path; two or more mean the folder followed by the names. Callers tell
  // the two forms apart by the size of this list.
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < size && names[at] != '\0') {
    // The length is bounded by what is left of the buffer, so a last entry without a terminator
    // does not lead past its end.
    const std::size_t len = strnlen(names + at, size - at);
    out.emplace_back(names + at, len);
    at += len + 1;
  }
  return out;
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A title "Untitled-" followed by decimal digits only (or none).
bool IsPlainUntitledTitle(const std::string& title) {
  // The prefix comes from the string table, so the test follows the language of the program.
  // OpenDocumentFile uses it to recognise a drawing that may be replaced.
  const std::string prefix = platform::ResString(kUntitledString, "Untitled") + "-";
  if (title.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(title.begin() + static_cast<std::ptrdiff_t>(prefix.size()), title.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The handler of the file commands on the main frame.
class FileCommandHandler final : public FrameCommandHandler {
 public:
  // The handler registers its own address with the frame and removes it when destroyed. It
  // therefore must not be copied, and the frame has to outlive it.
  FileCommandHandler(CHALVApp& app, CMainFrame& frame) : app_(app), frame_(frame) { frame_.AddCommandHandler(this); }
  ~FileCommandHandler() override { frame_.RemoveCommandHandler(this); }
  FileCommandHandler(const FileCommandHandler&) = delete;
  FileCommandHandler& operator=(const FileCommandHandler&) = delete;

  // True means that the command was handled here; false leaves it to others.
  bool HandleCommand(std::uint16_t id, std::uint16_t /*origin*/) override {
    switch (id) {
      case kCmdFileNew:
      case kCmdNewDrawing: app_.OnFileNew(); return true;
      case kCmdFileOpen:
      case kCmdOpenDrawing: app_.OnFileOpen(); return true;
      case kCmdCloseSplash: app_.OnCloseSplash(); return true;
      // File Close is the drawing's own Close (the drawing command map).
      case kCmdWindowNew: {
        // A client or a macro waiting for the command is told it ended.
        const CommandAckScope ack(frame_);
        // Without an active drawing or a document template no window opens, yet the command still
        // counts as handled.
        if (CHALVDoc* doc = frame_.GetActiveChildDocument(); doc && app_.m_pDocTemplate)
          app_.m_pDocTemplate->OpenNewWindow(doc);
        return true;
      }
      default: break;
    }
    // The recent-file ids form one block, so the position in the list is the id minus the first
    // id.
    if (id >= kCmdFirstRecentFile && id <= kCmdLastRecentFile) {
      app_.OnOpenRecentFile(id);
      return true;
    }
    return false;
  }

  bool UpdateCommand(CommandUpdateState& state) override {
    switch (state.id) {
      case kCmdFileNew:
      // New and Open are claimed without changing their state, so this handler never disables
      // them.
      case kCmdFileOpen: return true;
      case kCmdFileClose:
      // File Close is enabled here although HandleCommand does not carry it out; both entries need
      // an active drawing.
      case kCmdWindowNew: state.Enable(frame_.GetActiveChildDocument() != nullptr); return true;
      default: break;
    }
    if (state.id >= kCmdFirstRecentFile && state.id <= kCmdLastRecentFile) {
      app_.OnUpdateRecentFileMenu(state);
      return true;
    }
    return false;
  }

 private:
  CHALVApp& app_;
  CMainFrame& frame_;
};

// The dialog's owner window.
const platform::FrameWindow* DialogOwner(const CMainFrame* frame) { return frame ? frame->Window() : nullptr; }

// The position in this array is the filter index, so the order must match the filter string ids in
// PromptOpenDrawing: 81 goes with the first entry and 80 with "*.hv".
constexpr const char* kDrawingPatterns[] = {"*.hv;*.hw3;*.hw2;*.hv3;*.hv2", "*.hv", "*.hw3", "*.hw2",
                                            "*.hv3", "*.hv2", "*.*"};
// The same rule holds for PromptLoadSymbolFile, where the first two entries change places, so
// index 1 is the pattern for all drawing types.
constexpr const char* kSymbolFilePatterns[] = {"*.hv", "*.hv;*.hw3;*.hw2;*.hv3;*.hv2", "*.hw3", "*.hw2",
                                               "*.hv3", "*.hv2", "*.*"};

}  // namespace

// ---- Start-up wiring ---------------------------------------------------------------

void CHALVApp::CreateFrameCommandHandlers(CMainFrame& frame) {
  // The handlers keep references to the frame, so this must run after the frame exists, and
  // ReleaseFrameCommandHandlers must run before it goes.
  m_pFileCommands = std::make_unique<FileCommandHandler>(*this, frame);
  m_pViewCommands = std::make_unique<ViewCommandHandler>(frame);
  CreatePrintCommandHandler(frame);
  CreateSymbolLibraryHandler(frame);
  m_pOptionsCommands = MakeOptionsCommands(*this, frame);
  m_pToolCommands = MakeToolCommands(*this, frame);
  m_pDrawingCommands = std::make_unique<DrawingCommandMapHandler>(frame);
  // The callback captures the application itself; the release method clears it together with the
  // handlers. The template is tested at each call because it may be absent.
  frame.m_onMdiActivate = [this](platform::WindowHandle now, platform::WindowHandle before) {
    if (m_pDocTemplate) m_pDocTemplate->OnMdiActivate(now, before);
  };
  m_recentFiles = LoadRecentFiles(frame.UserStore().Snapshot());
}

// Has to run while the frame is alive, since the destructor of the file handler calls back into
// it. The frame pointer may be null here, and then there is no callback to clear.
void CHALVApp::ReleaseFrameCommandHandlers() {
  m_pDrawingCommands.reset();
  m_pPrintCommands.reset();
  m_pSymbolLibraryCommands.reset();
  m_pOptionsCommands.reset();
  m_pToolCommands.reset();
  m_pViewCommands.reset();
  m_pFileCommands.reset();
  if (m_pMainWnd) m_pMainWnd->m_onMdiActivate = nullptr;
}

// ---- File New ----------------------------------------------------------------------------

void CHALVApp::OnFileNew() {
  // Either lock refuses the command before anything has been changed, so the return needs no
  // clean-up.
  if (m_wInputLock[0] || m_wInputLock[1]) {
    platform::MessageBeep();
    return;
  }
  CMainFrame* frame = m_pMainWnd;
  CHALVDoc* doc = GetCurrentDocument();
  // The origin is kept in a local because the frame's copy is set to 0 further down, while the
  // later steps still depend on who gave the command.
  const std::uint16_t origin = frame ? frame->m_routing.inputOrigin : 0;
  EngineCommandScope entry(this, doc, kCmdNewDrawing, kStartEndRunning);
  // With no current drawing there is none to carry the end of the command. A waiting macro is
  // therefore sent a message, and for automation the awaited document is marked as finished.
  if (!doc && frame) {
    if (origin == platform::kOriginMacro && frame->m_macroWait.runnerWindow != platform::kNoWindow)
      m_messageLoop.SendMessage(frame->m_macroWait.runnerWindow, platform::kWmCommand,
                                platform::MakeCommandWParam(kCmdMacroTaken, 0), 0);
    if (origin == platform::kOriginAutomation && frame->m_macroWait.awaitedDocument)
      frame->m_macroWait.awaitedDocument->m_bCommandFinished = true;
  }
  // The busy mark covers the whole command and is taken off at the end, provided that this drawing
  // is still open by then.
  if (origin == platform::kOriginAutomation && doc) doc->m_bBusy = true;
  if (frame) frame->m_routing.inputOrigin = 0;
  if (doc) {
    // A command from the user first sends Enter to the frame, before the new drawing takes over;
    // macros and automation go on without it.
    if (!IsMacroOrAutomation(origin) && frame)
      m_messageLoop.SendMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdEnter, 0), 0);
    m_fileCommandState.previousDocument = doc;
  }

  if (m_pDocTemplate) {
    m_fileCommandState.opening = true;
    // A null name asks the template for a new drawing. The `opening` flag is set just around this
    // call.
    m_pDocTemplate->OpenDocumentFile(nullptr, true);
    m_fileCommandState.opening = false;
  }
  if (frame)
    m_messageLoop.SendMessage(frame->Handle(), platform::kWmCommand,
                              platform::MakeCommandWParam(m_n2DSelect ? kCmdSelect2D : kCmdSelect3D, 0), 0);
  RedrawMenuBar();
  recorder::RecordIfRecording(*this, GetCurrentDocument(), kCmdNewDrawing, 0);

  // The command ends on its drawing only while that drawing is still open.
  if (doc && (!m_pDocTemplate || m_pDocTemplate->IndexOf(doc) < 0)) entry.Release();
  // When Finish returns false for a command of a macro, the end is posted to the frame instead.
  if (!entry.Finish() && origin == platform::kOriginMacro) PostFrameCommand(kCmdMacroFinished);
  // The document is looked up again before it is written to, because it may have been closed while
  // the command ran.
  if (origin == platform::kOriginAutomation && doc && m_pDocTemplate && m_pDocTemplate->IndexOf(doc) >= 0)
    doc->m_bBusy = false;
}

// ---- File Open -----------------------------------------------------------------------------

void CHALVApp::FreeMultiFileSelection() {
  m_hMultiFileSelection.reset();
}

namespace {

// The next name of the multi-file selection (folder + "/" + name), or empty
// when every file was taken.
std::string TakeNextSelectedFile(platform::MemHandle block, bool& last) {
  // The block keeps its position between calls, since each further file is opened by a separately
  // posted command.
  platform::MemLockGuard<char> lock(block);
  char* base = lock.get();
  if (!base) return {};
  std::int32_t count = 0;
  std::int32_t index = 0;
  std::memcpy(&count, base, 4);
  std::memcpy(&index, base + 4, 4);
  // The index is advanced before it is used: the dialog already opened file 1, so the first call
  // here takes file 2. With three files the calls take 2 and 3, and the second one sets `last`.
  ++index;
  std::memcpy(base + 4, &index, 4);
  last = index >= count;
  // This happens after the new index was written back, so a spent block goes on giving empty
  // names.
  if (index > count) return {};
  const std::vector<std::string> names = UnpackNames(base + kMultiFileNamesOffset, kMultiFileNamesBytes);
  // Entry 0 is the folder, which makes the 1-based index fit the list directly. An index beyond
  // the names really stored gives an empty result.
  if (names.size() < 2 || static_cast<std::size_t>(index) >= names.size()) return {};
  return JoinFolder(names[0], names[static_cast<std::size_t>(index)]);
}

}  // namespace

// Runs the open dialog into the multi-file block and takes its first name;
// false when there is nothing to open (error code set).
static bool PromptIntoMultiFileBlock(CHALVApp& app, std::string& name) {
  // A block left from an earlier selection is used again; its count, index and names are
  // overwritten below.
  if (!app.m_hMultiFileSelection)
    app.m_hMultiFileSelection.reset(
        platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kMultiFileBlockBytes));
  if (!app.m_hMultiFileSelection) {
    app.m_automation.errorCode = kErrorNoMemory;
    return false;
  }
  std::vector<std::string> names;
  {
    // The inner scope ends the lock before the block may be freed at the end of the function.
    platform::MemLockGuard<char> lock(app.m_hMultiFileSelection.get());
    char* base = lock.get();
    if (!base) {
      app.m_automation.errorCode = kErrorNoMemory;
      return false;
    }
    const std::uint32_t flags =
        platform::kOfnFileMustExist | platform::kOfnEnableTemplate | platform::kOfnHideReadOnly | platform::kOfnAllowMultiSelect;
    // The names go straight into the block behind its two numbers, so no second copy has to be
    // kept for the later files.
    if (!app.PromptOpenDrawing(base + kMultiFileNamesOffset, kMultiFileNamesBytes, kOpenTitleString, flags)) {
      app.m_automation.errorCode = kErrorCancelled;
      names.clear();
    } else {
      names = UnpackNames(base + kMultiFileNamesOffset, kMultiFileNamesBytes);
    }
    // A folder with three names gives four entries and a count of 3; a single full path counts as
    // 1, and a cancelled dialog as 0.
    const std::int32_t count = names.size() <= 1 ? static_cast<std::int32_t>(names.size())
                                                 : static_cast<std::int32_t>(names.size() - 1);
    // The index starts at 1 because the first file is handed back by this very call.
    const std::int32_t index = 1;
    std::memcpy(base, &count, 4);
    std::memcpy(base + 4, &index, 4);
    if (names.size() == 1) name = names[0];
    else if (names.size() > 1) name = JoinFolder(names[0], names[1]);
  }
  // The block stays only while more files are to come.
  if (names.size() < 3) app.FreeMultiFileSelection();
  // An empty name covers cancelling as well as an answer without entries; the caller then stops.
  return !name.empty();
}

// The work runs in four steps: find the name according to the origin, ask with the dialog if there
// is still none, open the file, and post the command again while a selection has files left.
// `stop` skips what remains but not the closing steps at the end.
void CHALVApp::OnFileOpen() {
  if (m_wInputLock[0] || m_wInputLock[1]) {
    platform::MessageBeep();
    return;
  }
  CMainFrame* frame = m_pMainWnd;
  CHALVDoc* doc = GetCurrentDocument();
  const std::uint16_t origin = frame ? frame->m_routing.inputOrigin : 0;
  // A macro, automation or the typed command line hands the name over as
  // the text of the command it gives.
  std::string givenText;
  // This must be read before the scope starts, since starting the entry can change the text of the
  // command.
  if (doc) doc->GetCommandText(givenText);
  EngineCommandScope entry(this, doc, kCmdOpenDrawing, kStartEndRunning);
  // A command file names the file as a parameter, which the start of the
  // entry lays into the entry's text.
  if (givenText.empty() && entry.Started()) doc->GetCommandText(givenText);
  std::string name;
  bool report = true;
  bool stop = false;

  switch (origin) {
    case platform::kOriginMacro:
    case platform::kOriginAutomation: {
      // A macro or a client needs a current drawing, because both the name and the busy mark are
      // held by it.
      if (!doc) {
        stop = true;
        break;
      }
      if (origin == platform::kOriginAutomation) doc->m_bBusy = true;
      // With no text the name stays empty, and the dialog is shown even for a macro or a client.
      if (!givenText.empty()) {
        name = givenText;
        AppendDefaultExtension(name, platform::ResString(kDrawingExtString, ".HV"));
        // Drops what is left of an earlier selection; otherwise its next file would be opened
        // after this one.
        FreeMultiFileSelection();
      }
      break;
    }
    case platform::kOriginNextFile: {
      // A posted "next file" command may find that the selection has been freed in the meantime,
      // and then there is nothing to do.
      if (!m_hMultiFileSelection) {
        stop = true;
        break;
      }
      bool last = true;
      name = TakeNextSelectedFile(m_hMultiFileSelection.get(), last);
      // Freed before the file is opened, so the check after opening finds no block and posts no
      // further command.
      if (last) FreeMultiFileSelection();  // nothing more to come
      // An unusable entry ends the whole selection instead of bringing up the dialog.
      if (name.empty()) {
        FreeMultiFileSelection();
        stop = true;
      }
      break;
    }
    case platform::kOriginCommandLine: {
      // The typed command line must bring a name; unlike a macro it does not fall back to the
      // dialog.
      if (!doc || givenText.empty()) {
        stop = true;
        break;
      }
      name = givenText;
      AppendDefaultExtension(name, platform::ResString(kDrawingExtString, ".HV"));
      break;
    }
    default: break;
  }

  if (!stop) {
    // The origin is cleared while the dialog is open, so commands arriving in that time are not
    // taken for part of this one.
    if (frame) frame->m_routing.inputOrigin = 0;
    // The dialog is the last resort for an empty name. A failure has already set its error code
    // inside the function.
    if (name.empty() && !PromptIntoMultiFileBlock(*this, name)) stop = true;
  }
  if (!stop) {
    if (!CheckFileExists(name, report)) {
      // A missing file does not end a multi-file selection: the post below still asks for the next
      // one.
      m_automation.errorCode = kErrorNoFile;
    } else {
      m_fileCommandState.previousDocument = doc;
      // OpenDocumentFile reads the origin from the frame to decide on the Enter and on replacing a
      // blank drawing, so it is put back for the length of that call.
      if (frame) frame->m_routing.inputOrigin = origin;
      m_fileCommandState.opening = true;
      CHALVDoc* read = OpenDocumentFile(name.c_str());
      m_fileCommandState.opening = false;
      if (frame) frame->m_routing.inputOrigin = 0;
      // The open goes into the command file naming the file it read (the
      // dialog's choice included); an open that read nothing is left out,
      // since playing it could only fail.
      if (read) recorder::RecordIfRecording(*this, read, kCmdOpenDrawing, 0, &name);
      // A 3-D drawing opens without the rulers.
      CHALVDoc* opened = frame ? frame->GetActiveChildDocument() : nullptr;
      CHALVFrame* child = opened && m_pDocTemplate ? m_pDocTemplate->FrameOfView(frame->GetActiveChildView()) : nullptr;
      // The rulers are touched when the active drawing is 3-D and its horizontal ruler is visible;
      // a 2-D drawing keeps them.
      if (opened && !opened->m_n2DDrawing && child && child->HorizontalRuler() && child->HorizontalRuler()->IsVisible()) {
        // The setting is written to the ini file and to the member as well, so both agree with the
        // rulers being switched off.
        WriteIniInt("Ruler", "Show", 0);
        m_nRulerShow = 0;
        m_messageLoop.PostMessage(child->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kHorizontalRulerId, 0), 0);
        m_messageLoop.PostMessage(child->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kVerticalRulerId, 0), 0);
      }
    }
    // The next file of a selection follows once this one is open.
    if (m_hMultiFileSelection && frame)
      m_messageLoop.PostMessage(frame->Handle(), platform::kWmCommand,
                                platform::MakeCommandWParam(kCmdOpenDrawing, platform::kOriginNextFile), 0);
  }

  // The command ends on its drawing only while that drawing is still open.
  if (doc && (!m_pDocTemplate || m_pDocTemplate->IndexOf(doc) < 0)) entry.Release();
  if (!entry.Finish() && origin == platform::kOriginMacro) PostFrameCommand(kCmdMacroFinished);
  // The same rule as in File New: the mark is cleared on a drawing that the template still lists,
  // never through a pointer to a closed one.
  if (origin == platform::kOriginAutomation && doc && m_pDocTemplate && m_pDocTemplate->IndexOf(doc) >= 0)
    doc->m_bBusy = false;
}

// ---- Opening by name ---------------------------------------------------------------------

CHALVDoc* CHALVApp::OpenDocumentFile(const char* name) {
  // The common way in for the dialog, recent files and opening by name. It returns null when there
  // is no template or when the open failed.
  if (!m_pDocTemplate) return nullptr;
  CMainFrame* frame = m_pMainWnd;
  const std::uint16_t origin = frame ? frame->m_routing.inputOrigin : 0;
  // The previous value is restored at the end instead of false, because a caller may have set the
  // flag around this call.
  const bool savedOpening = m_fileCommandState.opening;
  if (name && *name) m_fileCommandState.opening = true;
  // Noted before the open, which can make another drawing the active one.
  CHALVDoc* previous = frame ? frame->GetActiveChildDocument() : nullptr;
  if (previous && !IsMacroOrAutomation(origin) && frame)
    m_messageLoop.SendMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdEnter, 0), 0);
  CHALVDoc* result = m_pDocTemplate->OpenDocumentFile(name, true);
  // An untouched blank drawing gives way to the drawing opened in its place
  // (only when that open worked: a failed open leaves the drawings alone).
  if (result && previous && previous != result && m_pDocTemplate->IndexOf(previous) >= 0 &&
      !IsMacroOrAutomation(origin) && !previous->m_pServerItem && !previous->IsModified() &&
      previous->GetEntityCount() == 0 && IsPlainUntitledTitle(previous->GetTitle())) {
    // The drawing gets its own close call first; the template closes it afterwards.
    previous->OnCloseDocument();
    m_pDocTemplate->CloseDocument(previous);
    // Closing the blank drawing can leave the frame without an active one, so the new drawing is
    // then put in its place.
    if (frame && !frame->GetActiveChildDocument()) frame->SetActiveChildDocument(result);
  }
  m_fileCommandState.opening = savedOpening;
  return result;
}

// With `interactive` set, the given name is ignored and the dialog supplies it. The outcome of a
// failure is left in the automation error code.
void CHALVApp::OpenDrawingByName(std::string name, bool interactive) {
  if (interactive) {
    std::string chosen;
    if (!PromptIntoMultiFileBlock(*this, chosen)) return;  // error code set
    name = chosen;
  }
  ExpandProgramFolderPath(name, m_strProgramFolder.empty() ? platform::ProgramFolder() : m_strProgramFolder);
  if (!CheckFileExists(name, interactive)) {
    m_automation.errorCode = kErrorNoFile;
    return;
  }
  m_fileCommandState.previousDocument = GetCurrentDocument();
  m_fileCommandState.opening = true;
  // Marking the origin as automation makes OpenDocumentFile skip the Enter and keep a blank
  // drawing open beside the new one.
  if (m_pMainWnd) m_pMainWnd->m_routing.inputOrigin = platform::kOriginAutomation;
  OpenDocumentFile(name.c_str());
  if (m_pMainWnd) m_pMainWnd->m_routing.inputOrigin = 0;
  m_fileCommandState.opening = false;
}

// ---- Dialogs ---------------------------------------------------------------------------------

namespace {

// The open dialogs' common run: filters, start folder, remembered type,
// modal flag; the chosen folder goes back to `storeFolder`. A symbol
// dialog (`symbol` given) shows the symbol option boxes and leaves their
// choices there.
struct SymbolChoices {
  // Goes both ways: it presets the box and returns its final state.
  bool explode = false;
  // Output alone; the dialog is not preset from it.
  bool referenceOnly = false;
};
// Returns 1 with the packed answer in `buffer`, or 0. A null `storeFolder` leaves the remembered
// folder to the caller, and a negative `kind` would skip the type memory.
int RunOpenPrompt(CHALVApp& app, char* buffer, std::size_t size, unsigned titleId, std::uint32_t flags,
                  std::initializer_list<unsigned> filterIds, const char* const* patterns, int kind,
                  PathFolder startFolder, int initialType, PathFolder* storeFolder, SymbolChoices* symbol = nullptr) {
  CMainFrame* frame = app.m_pMainWnd;
  COpenFilePreviewDialog dialog;
  platform::FileDialogRequest& request = dialog.request;
  request.title = platform::ResString(titleId, "Open");
  request.flags |= flags;
  request.filters = platform::ParseFilterText(FilterText(filterIds));
  request.defaultExtension = platform::ResString(kDefaultExtString, "HV");
  request.startFolder = app.m_strPathDir[startFolder];
  request.initialFilter = initialType;
  request.templateName = "OPENFILEPREVIEW";
  if (symbol) {
    dialog.m_bSymbol = true;
    dialog.m_bExplode = symbol->explode;
  }
  if (frame && kind >= 0 && kind < CMainFrame::kFileTypeMemoryCount) {
    const CMainFrame::FileTypeMemory& memory = frame->m_fileDialogs.fileTypes[static_cast<std::size_t>(kind)];
    // A remembered type counts once it has an extension; until then the caller's initial type and
    // the default extension apply.
    if (!memory.extension.empty()) {
      request.initialFilter = memory.filterIndex;
      request.defaultExtension = memory.extension;
    }
    frame->m_fileDialogs.openDialogKind = kind;
  }
  // Each pattern array passed in must have seven entries, since any index from 0 to 6 may be read,
  // including a remembered one.
  if (request.initialFilter >= 0 && request.initialFilter < 7) request.initialName = patterns[request.initialFilter];

  bool confirmed = false;
  {
    // The scope surrounds just the dialog, so the modal state has ended before the results are
    // used.
    ModalScope modal(frame);
    confirmed = dialog.Run(DialogOwner(frame), app.m_fileDialogPresenter);
  }
  if (frame) frame->m_fileDialogs.openDialogKind = -1;
  // The symbol boxes are read back even after a cancel, so callers must test the return value
  // before they use them.
  if (symbol) {
    symbol->explode = dialog.m_bExplode;
    symbol->referenceOnly = dialog.m_bReferenceOnly;
    app.m_fileCommandState.loadFileReferenceOnly = dialog.m_bReferenceOnly;
  }
  if (!confirmed) return 0;
  const bool several = (flags & platform::kOfnAllowMultiSelect) != 0;
  std::vector<std::string> paths = dialog.fileNames;
  if (!several) paths.resize(1);
  if (PackDialogResult(paths, buffer, size) == 0) return 0;
  // The folder is remembered after a successful answer, so a cancelled dialog leaves it unchanged.
  if (storeFolder) app.m_strPathDir[*storeFolder] = FolderOf(paths[0]);
  return 1;
}

}  // namespace

int CHALVApp::PromptOpenDrawing(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags) {
  const CHALVDoc* doc = GetCurrentDocument();
  const std::uint16_t running = doc ? doc->m_wRunningCommand : 0;
  // Inserting, merging and loading a symbol share type memory 2, while a plain open uses 0, so
  // neither changes the type remembered for the other.
  const int kind = running == kCmdInsertDrawing || running == kCmdMerge || running == kCmdLoadSymbol ? 2 : 0;
  // The same variable is the start folder and the target for the chosen one, so a merge both reads
  // and updates the symbol folder.
  PathFolder folder = running == kCmdMerge ? kSymbolDir : kDrawingDir;
  if (!(flags & platform::kOfnAllowMultiSelect)) bufferSize = std::min(bufferSize, kSingleNameBytes);
  return RunOpenPrompt(*this, fileBuffer, bufferSize, titleId, flags, {81, 80, 85, 86, 83, 84, 60121},
                       kDrawingPatterns, kind, folder, 0, &folder);
}

int CHALVApp::PromptLoadSymbol(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags) {
  PathFolder folder = kSymbolDir;
  if (!(flags & platform::kOfnAllowMultiSelect)) bufferSize = std::min(bufferSize, kSingleNameBytes);
  // There are five filters but seven patterns; the repeated "*.*" fills the array up to the index
  // range that RunOpenPrompt accepts.
  static constexpr const char* kPatterns[] = {"*.hv", "*.hv;*.hw3;*.hw2", "*.hw3", "*.hw2", "*.*", "*.*", "*.*"};
  SymbolChoices choices;
  return RunOpenPrompt(*this, fileBuffer, bufferSize, titleId, flags, {80, 82, 85, 86, 60121}, kPatterns, 2,
                       kSymbolDir, 0, &folder, &choices);
}

int CHALVApp::PromptLoadSymbolFile(char* fileBuffer, std::size_t bufferSize, unsigned titleId, std::uint32_t flags,
                                   bool explodePreset) {
  CMainFrame* frame = m_pMainWnd;
  constexpr int kKind = 2;
  // Before any type is remembered, index 1 is chosen, which is the pattern for all drawing types
  // in kSymbolFilePatterns.
  if (frame && frame->m_fileDialogs.fileTypes[kKind].extension.empty()) frame->m_fileDialogs.fileTypes[kKind].filterIndex = 1;
  const int initial = frame ? frame->m_fileDialogs.fileTypes[kKind].filterIndex : 1;
  if (!(flags & platform::kOfnAllowMultiSelect)) bufferSize = std::min(bufferSize, kSingleNameBytes);
  SymbolChoices choices;
  choices.explode = explodePreset;
  // The chosen folder is stored once the explode box's final state is known.
  if (!RunOpenPrompt(*this, fileBuffer, bufferSize, titleId, flags, {80, 82, 85, 86, 83, 84, 60121},
                     kSymbolFilePatterns, kKind, kSymbolDir, initial, nullptr, &choices))
    return 0;
  std::string chosen(fileBuffer, strnlen(fileBuffer, bufferSize));
  m_strPathDir[choices.explode ? kDrawingDir : kSymbolDir] = FolderOf(chosen);
  // The result tells the caller what was chosen: 0 for nothing, 2 for a file to be exploded, 3 for
  // one kept as a symbol.
  return choices.explode ? 2 : 3;
}

int CHALVApp::PromptSaveDrawing(std::string& fileName, unsigned titleId, std::uint32_t flags) {
  CMainFrame* frame = m_pMainWnd;
  if (!frame || !frame->GetActiveChildDocument()) return 0;
  constexpr int kKind = 1;
  CSaveFileDialog dialog;
  platform::FileDialogRequest& request = dialog.request;
  request.title = platform::ResString(titleId, "Save As");
  request.flags |= flags | platform::kOfnPathMustExist;
  request.filters = platform::ParseFilterText(FilterText({80, 83, 84, 60122}));
  request.defaultExtension = platform::ResString(kDefaultExtString, "HV");
  request.startFolder = m_strPathDir[kDrawingDir];
  request.initialName = fileName;
  request.templateName = "SAVEFILEDIALOG";
  dialog.m_nKind = CSaveFileDialog::kKindSaveAs;
  frame->m_fileDialogs.openDialogKind = kKind;
  // Starts each run at filter 0 with the default extension, so the type of the last save is not
  // carried over.
  frame->m_fileDialogs.fileTypes[kKind] = {kKind, 0, request.defaultExtension};
  // Marked invalid before the dialog runs, so after a cancel the older choices cannot be taken for
  // new ones.
  m_fileCommandState.saveAs.valid = false;
  bool confirmed = false;
  {
    ModalScope modal(frame);
    confirmed = dialog.Run(DialogOwner(frame), m_fileDialogPresenter);
  }
  if (!confirmed) return 0;
  frame->m_fileDialogs.openDialogKind = -1;
  // An index outside the filter list leaves the starting type and extension in place.
  if (static_cast<std::size_t>(dialog.filterIndex) < request.filters.size())
    frame->m_fileDialogs.fileTypes[kKind] = {kKind, dialog.filterIndex,
                                      PatternExtension(request.filters[static_cast<std::size_t>(dialog.filterIndex)].pattern)};
  fileName = dialog.fileName;
  m_fileCommandState.saveAs.format = 1;
  if (!frame->m_fileDialogs.fileTypes[kKind].extension.empty()) {
    // Filter index 0 gives format 1, index 1 gives 3 and index 2 gives 2. Other indexes, and
    // patterns without an extension, stay at format 1.
    static constexpr std::int32_t kFormatByType[] = {1, 3, 2};
    const int type = frame->m_fileDialogs.fileTypes[kKind].filterIndex;
    if (type >= 0 && type < 3) m_fileCommandState.saveAs.format = kFormatByType[type];
  }
  m_strPathDir[kDrawingDir] = FolderOf(fileName);
  // An ".HV2" name always asks for the 2-D projection.
  m_fileCommandState.saveAs.projection2D =
      dialog.m_b2DProjection || UpperExtension(fileName) == platform::ResString(kAscii2DExtString, ".HV2");
  // Hidden lines depend on the 2-D projection; without it the box has no effect.
  m_fileCommandState.saveAs.hiddenLine = m_fileCommandState.saveAs.projection2D && dialog.m_bHiddenLine;
  m_fileCommandState.saveAs.selectionOnly = dialog.m_bSelectionOnly;
  m_fileCommandState.saveAs.valid = true;
  return 1;
}

// ---- Recent files ----------------------------------------------------------------------------

void CHALVApp::AddToRecentFileList(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // If the absolute path cannot be formed, the name is kept as given. Otherwise "/a/../b.hv" is
  // stored as "/b.hv", so spellings of this kind lead to one entry.
  AddRecentFile(m_recentFiles, error ? path : absolute.lexically_normal().string());
  if (m_pMainWnd) {
    platform::UserSettings store = m_pMainWnd->UserStore();
    SaveRecentFiles(store, m_recentFiles);
    if (platform::FrameWindow* window = m_pMainWnd->Window()) {
      // The error code form keeps a missing working folder from throwing; the menu then receives
      // an empty string.
      std::error_code cwdError;
      ShowRecentFilesInMenu(*window, m_recentFiles, std::filesystem::current_path(cwdError).string());
    }
  }
}

void CHALVApp::OnOpenRecentFile(std::uint16_t commandId) {
  const std::size_t index = static_cast<std::size_t>(commandId - kCmdFirstRecentFile);
  // An id below the first would wrap to a huge index, and one past the list has no file; both are
  // ignored.
  if (commandId < kCmdFirstRecentFile || index >= m_recentFiles.size()) return;
  // A copy, because the list may change during the open, and the name is needed afterwards to
  // remove a failed entry.
  const std::string path = m_recentFiles[index];
  m_fileCommandState.opening = true;
  CHALVDoc* doc = OpenDocumentFile(path.c_str());
  m_fileCommandState.opening = false;
  // A file that cannot be opened any more leaves the list.
  if (!doc && RemoveRecentFile(m_recentFiles, path) && m_pMainWnd) {
    platform::UserSettings store = m_pMainWnd->UserStore();
    SaveRecentFiles(store, m_recentFiles);
  }
}

void CHALVApp::OnUpdateRecentFileMenu(CommandUpdateState& state) {
  const std::size_t index = static_cast<std::size_t>(state.id - kCmdFirstRecentFile);
  // The menu is rebuilt once per update round, on the first recent-file id, instead of for every
  // entry.
  if (state.id == kCmdFirstRecentFile && m_pMainWnd && m_pMainWnd->Window()) {
    std::error_code error;
    ShowRecentFilesInMenu(*m_pMainWnd->Window(), m_recentFiles, std::filesystem::current_path(error).string());
  }
  // With three files in the list, the ids at positions 0 to 2 are enabled and the later ones
  // disabled.
  state.Enable(index < m_recentFiles.size());
}

// ---- Close splash ----------------------------------------------------------------------------

void CHALVApp::OnCloseSplash() {
  platform::ReleaseMouseGrab();
  CloseStartupSplash(*this);
  // The current drawing is regenerated after the splash has closed, unless the paper colour equals
  // this one value.
  if (CHALVDoc* doc = GetCurrentDocument(); doc && m_crPaperColor != 0x02FFFFFF) {
    CHALVZoom zoom(doc);
    zoom.RegenerateAll();
  }
  if (m_pMainWnd && m_pMainWnd->Window()) {
    m_pMainWnd->Window()->Activate();
  }
}
