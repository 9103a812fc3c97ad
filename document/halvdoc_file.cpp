// The drawing's file life: new, open, save, the save commands, auto-save and
// close, the choice of file format by the name's ending and the titles of
// the drawing's views.
//
// Saving never touches the old file until the new one is complete: native
// files are built beside the target and renamed over it by the container,
// and a failed write leaves the target as it was and tells the user.

#include "document/docfile.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/waitcursorscope.h"
#include "commands/edit/recorder.h"
#include "core/coordrange.h"
#include "core/inifile.h"
#include "core/scopedvalue.h"
#include "document/compounddoc.h"
#include "document/commandscope.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/asciiread.h"
#include "files/asciiwrite.h"
#include "files/coordrefusal.h"
#include "files/nativewrite.h"
#include "files/oldbinary.h"
#include "files/recognise.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/storage/compoundfile.h"
#include "platform/storage/filestate.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "render/host/hidepass.h"
#include "view/halvview.h"
#include "view/sidelayout.h"

namespace {

constexpr std::uint16_t kCmdSave = 10019;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdSaveSelection = 10186;
constexpr std::uint16_t kCmdSaveOwnName = 10523;   // internal: save under the drawing's name
constexpr std::uint16_t kCmdSaveCopyQuiet = 10524;  // internal: save a copy, no command of its own
constexpr std::uint16_t kCmdSaveCopyQuiet2 = 10525;
constexpr std::uint16_t kCmdSaveForced = 10549;    // internal: save while another command runs
constexpr std::uint16_t kCmdSaveNoEnd = 10644;     // internal: save inside a running command
constexpr std::uint16_t kCmdReloadSymbols = 10716;
constexpr std::uint16_t kCmdOpenAlias = 10228;  // the open of a file that is no compound file

// Messages of this file.
constexpr unsigned kMsgNotDrawing = 64940;
constexpr unsigned kMsgCannotOpen = 64941;
constexpr unsigned kMsgNoMemoryToRead = 64943;
constexpr unsigned kMsgSaveFailed = 64944;
constexpr unsigned kMsgAutoSaveFailed = 64946;
constexpr unsigned kMsgDamagedDrawing = 64947;
constexpr char kDamagedDrawingText[] = "%s is a Halvorine drawing, but it is damaged and cannot be opened.";
constexpr unsigned kMsgOutOfRangeSave = 64953;
constexpr char kOutOfRangeSaveText[] =
    "The drawing could not be saved as %1:\n%2\nA file with it could not be opened again. Move the entity nearer "
    "to the origin or delete it, then save again. The file was left as it was.";
constexpr unsigned kMsgChangedOnDisk = 64954;
constexpr char kChangedOnDiskText[] =
    "%1 was changed by another program since Halvorine opened or last saved it.\n\n"
    "Save over it? What the other program wrote there would be lost.";
constexpr unsigned kMsgOfferAutoSave = 64955;
constexpr char kOfferAutoSaveText[] =
    "There is an auto-save copy of %1 that is newer than the drawing:\n%2\n\n"
    "It holds changes that were not saved when Halvorine last ended. Open the copy in place of the drawing "
    "(saving it then replaces the drawing), keep the copy for later and open the drawing as it was saved, "
    "or delete the copy?";
constexpr unsigned kMsgOpenCopy = 64957;
constexpr unsigned kMsgDeleteCopy = 64958;
constexpr unsigned kMsgKeepCopy = 64959;
constexpr unsigned kMsgAutoSaveUnreadable = 64956;
constexpr char kAutoSaveUnreadableText[] =
    "The auto-save copy %s could not be read. The drawing is opened as it was saved; the copy is kept.";
constexpr unsigned kMsgAutoSaveBothKept = 64961;
constexpr char kAutoSaveBothKeptText[] =
    "The drawing was not auto-saved: both %s and its second copy hold changes of earlier runs, kept when the "
    "drawing was opened. Open or delete one of them, or save the drawing.";
constexpr unsigned kMsgNothingToSaveLayer = 64948;
constexpr char kNothingToSaveLayerText[] =
    "Nothing was saved: no layer marked for Save Layer holds any entities.";

constexpr char kViewTitleSeparator[] = " : ";
constexpr char kAutoSaveSuffix[] = "(AutoSave).hv";
constexpr char kSecondAutoSaveSuffix[] = "(AutoSave 2).hv";

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return !suffix.empty() && text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An ending from the string table, upper-cased.
std::string Ending(unsigned id, const char* fallback) { return Upper(platform::ResString(id, fallback)); }

// Shows a message of the string table with the file name put in.
void ReportForFile(unsigned id, const char* fallback, const std::string& file) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const std::string format = platform::ResString(id, fallback);
  std::vector<char> text(format.size() + file.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), file.c_str());
  app->ShowMessageBox(text.data(), platform::kMbOk | platform::kMbIconExclamation);
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The name without its extension (from its last '.').
std::string WithoutExtension(std::string name) {
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The auto-save copy of a drawing in the folder: the name without its
// extension and "(AutoSave).hv".
std::string AutoSavePath(std::string folder, const std::string& fileName, bool second = false) {
  if (folder.empty()) folder = ".";
  return folder + platform::kPathSeparator + WithoutExtension(fileName) +
         (second ? kSecondAutoSaveSuffix : kAutoSaveSuffix);
}

// The auto-save copies the drawing a path names may have (none for a copy
// itself): its own, and the second a run writes while the first holds a copy
// kept at open.
std::vector<std::string> AutoSavePathsOfDrawing(const std::string& path) {
  const std::string name = FileNameOf(path);
  if (name.empty() || EndsWith(name, kAutoSaveSuffix) || EndsWith(name, kSecondAutoSaveSuffix)) return {};
  return {AutoSavePath(FolderOf(path), name), AutoSavePath(FolderOf(path), name, true)};
}

// A copy newer than its drawing holds changes a run left unsaved: the open
// offers it.
bool NewerThanTheDrawing(const std::string& copy, const std::string& drawing) {
  if (drawing.empty()) return false;
  const platform::FileStamp copyStamp = platform::StampOfFile(copy);
  const platform::FileStamp drawingStamp = platform::StampOfFile(drawing);
  return copyStamp.exists && drawingStamp.exists && copyStamp.modifiedNs > drawingStamp.modifiedNs;
}

// An existing regular file that may be read and written.
bool IsReadWriteFile(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  return ::access(path.c_str(), R_OK | W_OK) == 0;
}

// The reader's services of an open: the caches', and a symbol that cannot
// be had marks the drawing's symbols as not current.
// The reader's messages name the file being opened.
class OpenReadHost final : public DocumentReadHost {
 public:
  explicit OpenReadHost(std::string file) : m_file(std::move(file)) {}
  bool AcquireSymbol(CHALVDoc& doc, std::string_view name, int flags) override {
    const bool ok = DocumentReadHost::AcquireSymbol(doc, name, flags);
    if (!ok) doc.m_save.symbolsCurrent = false;
    return ok;
  }
  bool HasView() override { return true; }
  void ReportProblem(std::string_view message) override {
    DocumentReadHost::ReportProblem(m_file + "\n\n" + std::string(message));
  }

 private:
  std::string m_file;
};

std::string ReplaceFirst(std::string text, std::string_view what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// The first entity the save that runs now would write with a point beyond
// the coordinates the program holds (a reader would leave it out), or -1.
// The writers put points out from the drawing origin.
std::int32_t FirstEntityOutOfRange(CHALVDoc& doc) {
  const CSaveBinary writer(doc, nullptr, NativeSaveSwitches{});
  const double* o = doc.GetOrigin();
  std::vector<PointRecord> points;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (r.entityType == kEntGridHeader || r.firstPoint < 0 || r.pointCount == 0) continue;
    if (!writer.SaveEntityFilter(r)) continue;
    points.resize(r.pointCount);
    doc.GetEntityPointRange(i, 0, r.pointCount, points.data());
    for (const PointRecord& p : points) {
      if (!InCoordinateRange(p) || !InCoordinateRange(PointRecord{p.x - o[0], p.y - o[1], p.z - o[2], 0.0, 0}))
        return i;
    }
  }
  return -1;
}

// Refuses a save that a reader could not take back whole, before anything
// is written; tells the user which entity stands in the way.
bool RefusedForRange(CHALVDoc& doc, const std::string& path, bool quiet = false) {
  const std::int32_t bad = FirstEntityOutOfRange(doc);
  if (bad < 0) return false;
  CHALVApp* app = HalvApp();
  if (quiet || !app) return true;
  EntityRecord r;
  doc.GetEntityRecord(bad, r);
  std::string text = platform::ResString(kMsgOutOfRangeSave, kOutOfRangeSaveText);
  text = ReplaceFirst(text, "%1", path);
  text = ReplaceFirst(text, "%2", OutOfRangeEntityText(bad + 1, r.entityType));
  app->ShowMessageBox(text, platform::kMbOk | platform::kMbIconExclamation);
  return true;
}

// Whether the save that runs now (its command decides) would write any
// entity: the native writer's own filter is asked.
bool AnyEntityForThisSave(CHALVDoc& doc) {
  const CSaveBinary writer(doc, nullptr, NativeSaveSwitches{});
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (writer.SaveEntityFilter(r)) return true;
  }
  return false;
}

// The save switches as the native writer takes them; the pictures and
// symbols come from the document's caches.
ContainerSaveOptions SaveOptions(const CHALVDoc& doc, const NativeSaveSources& sources) {
  ContainerSaveOptions options;
  options.sources = &sources;
  options.switches = NativeSaveSwitches::FromApp(HalvApp());
  const CHALVDoc::SaveSwitches& s = doc.m_save.switches;
  options.switches.selectionOnly = s.selectionOnly;
  options.switches.projection2D = s.output2D;
  options.switches.hiddenLineRemoval = s.hiddenLines2D;
  options.switches.saveDouble = s.longLayerNames;
  options.switches.saveHandles = s.referencePoints;
  return options;
}

// The container's window list follows the drawing's views; the active one
// is the frame's active view when it shows this drawing.
void SyncViews(CHALVDoc& doc, CompoundDocument& container) {
  ViewWindowLayout& layout = container.Views();
  layout.windows.clear();
  layout.active = 0;
  const CMainFrame* frame = AppMainFrame();
  for (CHALVView* view : doc.Views()) {
    if (frame && frame->GetActiveChildView() == view) layout.active = layout.windows.size();
    layout.windows.push_back(ViewWindow{view, {}, 0});
  }
}

// Writes the native file; reports a failure naming the file. `copy` keeps
// the document's modified state.
int WriteNative(CHALVDoc& doc, const std::string& path, bool copy) {
  if (RefusedForRange(doc, path)) return 0;
  platform::RemoveStaleTempsBeside(path);
  CompoundDocument& container = doc.Container();
  SyncViews(doc, container);
  const bool wasModified = doc.IsModified();
  const DocumentSaveSources sources(doc);
  ContainerSaveOptions options = SaveOptions(doc, sources);
  // A projection with hidden-line removal writes its lines through the
  // exact removal, in the view the writer projects through.
  std::optional<renderhost::NativeHidePass> hidden;
  CHALVView* view = container.Views().ActiveView();
  if (options.switches.projection2D && options.switches.hiddenLineRemoval && view) {
    hidden.emplace(doc, *view);
    options.hiddenLines = &*hidden;
  }
  const int result = copy ? container.SaveCompoundFile(path, options) : container.SaveDocument(path, options);
  if (copy) doc.SetModifiedFlag(wasModified);
  if (!result) ReportForFile(kMsgSaveFailed, "The drawing could not be saved as %s. The file was left as it was.", path);
  return result;
}

// How a save command runs on the engine: the forced save interrupts the
// running command, the others end it first.
std::uint16_t SaveStartFlags(std::uint16_t command) {
  return command == kCmdSaveForced ? kStartForce : kStartEndRunning;
}

bool RunsWithoutCommand(std::uint16_t id) {
  return id == kCmdSaveOwnName || id == kCmdSaveCopyQuiet || id == kCmdSaveCopyQuiet2 || id == kCmdSaveNoEnd;
}

bool SavesUnderOwnName(std::uint16_t id) { return id == kCmdSave || id == kCmdSaveOwnName || id == kCmdSaveForced; }

// The body of the save commands; 1 when the drawing was written.
int RunSaveCommand(CHALVDoc& doc, std::uint16_t id, int ask) {
  // The save command runs for the length of the save: its entry holds the
  // file name, and the writer tests the running command.
  std::optional<EngineCommandScope> command;
  if (!RunsWithoutCommand(id)) command.emplace(HalvApp(), &doc, id, SaveStartFlags(id));
  // The user's saves go into the open command file as an immediate command
  // does, written or not, while the entry still names the file (the
  // dialog's choice included); the internal ones are no commands of a file.
  const bool ownCommand = id == kCmdSave || id == kCmdSaveAs || id == kCmdSaveSelection;
  const auto recorded = [&](int saved) {
    if (CHALVApp* app = HalvApp(); app && ownCommand) recorder::RecordIfRecording(*app, &doc, id, 0);
    return saved;
  };
  if (SavesUnderOwnName(id)) {
    // A file that went away or became read-only is asked for again.
    const std::string own = IsReadWriteFile(doc.GetPathName()) ? doc.GetPathName() : std::string();
    if (!recorded(doc.DoSaveDrawing(own.empty() ? nullptr : own.c_str(), ask))) return 0;
    command.reset();  // the command ends before the history goes
    doc.ClearUndoHistory();
    return 1;
  }
  std::string name;
  doc.GetCommandText(name);
  AppendDefaultExtension(name, platform::ResString(78, ".HV"));
  return recorded(doc.DoSaveDrawing(name.empty() ? nullptr : name.c_str(), ask));
}

// Save and Save As: an auto-saved drawing counts as modified again.
void TakeBackAutoSavedState(CHALVDoc& doc) {
  if (!doc.m_save.autoSaved) return;
  doc.SetModifiedFlag(true);
  doc.m_save.autoSaved = false;
}

// Switches of Save, Save As and Save Selection.
void SetFullSaveSwitches(CHALVDoc& doc, bool selectionOnly) {
  CHALVDoc::SaveSwitches& s = doc.m_save.switches;
  s.longLayerNames = true;
  s.referencePoints = true;
  s.selectionOnly = selectionOnly;
  s.output2D = false;
}

void ResetSaveSwitchesAfter(CHALVDoc& doc) {
  CHALVDoc::SaveSwitches& s = doc.m_save.switches;
  s.longLayerNames = true;
  s.output2D = false;
  s.selectionOnly = false;
}

// Save and Save As share their frame: the auto-save copy goes once the
// drawing itself is safely written (never before, so a failed save keeps
// the copy). A copy the document holds goes even with auto-save turned off
// since (or opened in the drawing's place): it is older than the file now.
void RunOwnSave(CHALVDoc& doc, std::uint16_t id) {
  TakeBackAutoSavedState(doc);
  SetFullSaveSwitches(doc, false);
  const int saved = RunSaveCommand(doc, id, 1);
  if (saved) doc.DeleteAutoSaveFile();
  ResetSaveSwitchesAfter(doc);
}

// The name shown when asking whether to save: the file's name or the title,
// without its extension.
std::string NameForQuestion(const CHALVDoc& doc) {
  std::string name = !doc.GetPathName().empty() ? FileNameOf(doc.GetPathName())
                     : !doc.GetTitle().empty() ? doc.GetTitle()
                                               : platform::ResString(61443, "Untitled");
  return WithoutExtension(std::move(name));
}


// Extension of a drawing named from its title.
std::string DefaultSaveExtension(const CHALVDoc& doc) {
  if (doc.m_bAnimationMode) return platform::ResString(60044, ".HA3");
  const CHALVApp* app = HalvApp();
  std::string ext = app && app->m_pDocTemplate ? app->m_pDocTemplate->GetDocString(4) : std::string();
  if (ext.empty()) ext = ".hv";
  return ext;
}

// The dialog's own switches: a 2-D projection or the selection alone.
void TakeSaveAsChoices(CHALVDoc& doc, const CHALVApp::SaveAsResults& choices) {
  doc.m_save.switches.output2D = choices.projection2D;
  doc.m_save.switches.hiddenLines2D = choices.hiddenLine;
  doc.m_save.switches.selectionOnly = doc.m_save.switches.selectionOnly || choices.selectionOnly;
}

// The document takes the name of the drawing it opened; one read only in
// part stays modified.
int FinishOpen(CHALVDoc& doc, const std::string& file, bool partly) {
  // A drawing just opened has nothing to undo, whatever undo marks its file
  // carried (a writer other than Save may leave the marks of its last step).
  doc.ClearUndoHistory();
  doc.SetPathString(0, file);
  doc.SetPathName(file);
  doc.SetModifiedFlag(partly);
  doc.Container().diskStamp = platform::StampOfFile(file);
  if (doc.m_save.symbolsCurrent) {
    doc.m_save.symbolsCurrent = false;
  } else if (CHALVApp* app = HalvApp()) {
    app->PostFrameCommand(kCmdReloadSymbols);  // load the missing linked symbols again
  }
  return 1;
}

// How the open of a file that is no compound file went.
enum class NonStorageOpen {
  kOpened,      // the whole drawing was read
  kPartly,      // read only in part (the reader told the user)
  kNotDrawing,  // no reader found a drawing in it; nothing was read
  kFailed,      // could not be read (the user was told)
};

constexpr unsigned kMsgReadIncomplete = 64420;
constexpr char kReadIncompleteText[] =
    "The drawing could not be read completely.\nOnly the part before the damage was loaded.";

// A drawing of the text format, read as the document.
NonStorageOpen OpenAsciiDrawing(CHALVDoc& doc, const std::string& file) {
  ascii::AsciiFileSource in(file);
  if (!in.IsOpen()) {
    ReportForFile(kMsgCannotOpen, "%s could not be opened.", file);
    return NonStorageOpen::kFailed;
  }
  OpenReadHost host(file);
  SideLayoutOpenHost windows('A');
  AsciiReadStatus status = AsciiReadStatus::kComplete;
  bool toldAlready = false;  // only entities beyond the coordinate range were left out
  {
    const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, nativeread::kCmdFileOpen);
    CHALVRetrieveAscii reader(doc, &host, &windows);
    status = reader.ReadDrawing(in, nullptr, 0, EndsWith(Upper(file), ".HV2"));
    toldAlready = reader.OutOfRange().Any() && !reader.DamagedOtherwise();
  }
  switch (status) {
    case AsciiReadStatus::kComplete:
      return NonStorageOpen::kOpened;
    case AsciiReadStatus::kNotDrawing:
      return NonStorageOpen::kNotDrawing;
    case AsciiReadStatus::kIncomplete:
      if (!toldAlready) host.ReportProblem(platform::ResString(kMsgReadIncomplete, kReadIncompleteText));
      return NonStorageOpen::kPartly;
    case AsciiReadStatus::kCancelled:
      return NonStorageOpen::kPartly;  // the user knows
    case AsciiReadStatus::kNoMemory:
      break;
  }
  ReportForFile(kMsgNoMemoryToRead, "There is not enough memory to read %s.", file);
  return NonStorageOpen::kFailed;
}

// A drawing of the old binary format read into the document, as File
// Open's alias. The reader tells the user of a reading that stopped early.
NonStorageOpen OpenOldBinaryDrawing(CHALVDoc& doc, const std::string& file) {
  if (!IsOldBinaryFile(file)) return NonStorageOpen::kNotDrawing;
  OldBinaryFileSource in(file);
  OpenReadHost host(file);
  SideLayoutOpenHost windows;
  doc.m_save.symbolsCurrent = true;
  OldBinaryReadStatus status = OldBinaryReadStatus::kRefused;
  {
    const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, kCmdOpenAlias);
    CHALVRetrieveBinary reader(doc, &host, &windows);
    status = reader.ReadDrawing(in, nullptr, 0);
  }
  if (status == OldBinaryReadStatus::kRefused) {
    doc.m_save.symbolsCurrent = false;
    return NonStorageOpen::kNotDrawing;
  }
  // What a file brings in is no step of the drawing's history.
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    r.undoMark = -1;
    doc.PutEntityRecord(i, r);
  }
  return status == OldBinaryReadStatus::kComplete ? NonStorageOpen::kOpened : NonStorageOpen::kPartly;
}

// A file that is no compound file: each reader of the other formats is
// tried in turn until one finds a drawing in it.
NonStorageOpen OpenNonStorageFile(CHALVDoc& doc, const std::string& file) {
  NonStorageOpen opened = NonStorageOpen::kNotDrawing;
  if (opened == NonStorageOpen::kNotDrawing) opened = OpenOldBinaryDrawing(doc, file);
  if (opened == NonStorageOpen::kNotDrawing) opened = OpenAsciiDrawing(doc, file);
  return opened;
}

// A save over the drawing's own file asks first when another program
// replaced the file or wrote into it since the document opened or saved it
// (a file that is gone is simply written again). False when the user says no.
bool MayWriteOverOwnFile(CHALVDoc& doc, const std::string& file) {
  if (file.empty() || file != doc.GetPathName()) return true;
  const platform::FileStamp known = doc.Container().diskStamp;
  const platform::FileStamp now = platform::StampOfFile(file);
  if (!known.exists || !now.exists || now == known) return true;
  CHALVApp* app = HalvApp();
  if (!app) return true;
  const std::string question =
      ReplaceFirst(platform::ResString(kMsgChangedOnDisk, kChangedOnDiskText), "%1", file);
  return app->ShowMessageBox(question, platform::kMbYesNo | platform::kMbIconExclamation | platform::kMbDefButton2) ==
         platform::kIdYes;
}

// How the open of a native drawing went.
enum class NativeOpen { kOpened, kPartly, kFailed };

// Reads the native drawing `source` into the document; a failure is
// reported, naming the file.
NativeOpen OpenNativeDrawing(CHALVDoc& doc, const std::string& source) {
  if (doc.GetEntityCapacity() == 0) return NativeOpen::kFailed;
  doc.m_save.symbolsCurrent = true;
  CompoundDocument& container = doc.Container();
  SyncViews(doc, container);
  OpenReadHost host(source);
  const bool opened = container.OpenDocument(source, &host) != 0;
  // A drawing read only in part (damaged, or the reading cancelled) opens
  // with what was read, marked modified, as the reader's message says.
  const bool partly = !opened && (container.LastStatus() == ContainerStatus::kReadIncomplete ||
                                  container.LastStatus() == ContainerStatus::kReadCancelled);
  if (opened) return NativeOpen::kOpened;
  if (partly) return NativeOpen::kPartly;
  doc.m_save.symbolsCurrent = false;
  switch (container.LastStatus()) {
    case ContainerStatus::kNoMemory:
      ReportForFile(kMsgNoMemoryToRead, "There is not enough memory to read %s.", source);
      break;
    case ContainerStatus::kNotCompoundFile:
    case ContainerStatus::kNotDrawing:
      ReportForFile(kMsgNotDrawing, "%s is not a drawing that Halvorine can open.", source);
      break;
    case ContainerStatus::kDamaged:
    case ContainerStatus::kViewDataFailed:
      ReportForFile(kMsgDamagedDrawing, kDamagedDrawingText, source);
      break;
    default:
      ReportForFile(kMsgCannotOpen, "%s could not be opened.", source);
      break;
  }
  return NativeOpen::kFailed;
}

// Offers the drawing's auto-save copies that are newer than the drawing (a
// run that ended without saving left them), the newer first. True when a
// copy was opened in the drawing's place: the document then carries the
// drawing's name, is modified, and owns the copy (a save or a clean close
// removes it). No deletes the copy; Cancel (and Esc) keeps it.
bool OpenAutoSaveCopyInstead(CHALVDoc& doc, const std::string& file) {
  CHALVApp* app = HalvApp();
  std::vector<std::string> copies = AutoSavePathsOfDrawing(file);
  if (!app || copies.empty()) return false;
  std::erase_if(copies, [&](const std::string& copy) { return !NewerThanTheDrawing(copy, file); });
  std::sort(copies.begin(), copies.end(), [](const std::string& a, const std::string& b) {
    return platform::StampOfFile(a).modifiedNs > platform::StampOfFile(b).modifiedNs;
  });
  for (const std::string& copy : copies) {
    platform::RemoveStaleTempsBeside(copy);
    std::string question = platform::ResString(kMsgOfferAutoSave, kOfferAutoSaveText);
    question = ReplaceFirst(question, "%1", FileNameOf(file));
    question = ReplaceFirst(question, "%2", copy);
    // Yes opens the copy, No deletes it; Cancel (and Esc) keeps it, and so
    // does the default: nothing is replaced or lost by a box nobody read.
    const platform::MessageBoxButtonTexts buttons{platform::ResString(kMsgOpenCopy, "&Open the Copy"),
                                                  platform::ResString(kMsgDeleteCopy, "&Delete the Copy"),
                                                  platform::ResString(kMsgKeepCopy, "&Keep the Copy")};
    const int answer = app->ShowMessageBox(
        question, platform::kMbYesNoCancel | platform::kMbIconQuestion | platform::kMbDefButton3, buttons);
    if (answer == platform::kIdNo) {
      std::error_code ec;
      std::filesystem::remove(copy, ec);
      continue;
    }
    if (answer != platform::kIdYes) continue;
    const NativeOpen opened =
        RecogniseDrawingFile(copy) == DrawingFileKind::kDrawing ? OpenNativeDrawing(doc, copy) : NativeOpen::kFailed;
    if (opened == NativeOpen::kFailed) {
      ReportForFile(kMsgAutoSaveUnreadable, kAutoSaveUnreadableText, copy);
      continue;
    }
    FinishOpen(doc, file, true);
    doc.m_strAutoSaveFile = copy;
    return true;
  }
  return false;
}

}  // namespace

// ---- The container --------------------------------------------------------------------------

CompoundDocument& CHALVDoc::Container() {
  if (!m_container) m_container = std::make_shared<CompoundDocument>(*this);
  return *m_container;
}

// ---- Names ------------------------------------------------------------------------------------

bool CHALVDoc::HasNativeExtension(std::string_view path) {
  const std::string upper = Upper(path);
  return EndsWith(upper, ".HV") || EndsWith(upper, Ending(501, ".HW3")) || EndsWith(upper, Ending(503, ".HW2"));
}

void CHALVDoc::SetPathName(const std::string& path) {
  m_strPathName = path;
  m_strFileName = FileNameOf(path);
  SetTitle(m_strFileName);
}

std::ptrdiff_t CHALVDoc::GetFirstViewPosition() const { return Views().empty() ? -1 : 0; }

CHALVView* CHALVDoc::NextViewOrNull(std::ptrdiff_t& position) const {
  const std::vector<CHALVView*>& views = Views();
  if (position < 0 || static_cast<std::size_t>(position) >= views.size()) {
    position = -1;
    return nullptr;
  }
  CHALVView* view = views[static_cast<std::size_t>(position)];
  ++position;
  if (static_cast<std::size_t>(position) >= views.size()) position = -1;
  return view;
}

void CHALVDoc::UpdateViewTitles() {
  std::ptrdiff_t position = GetFirstViewPosition();
  while (CHALVView* view = NextViewOrNull(position)) {
    const std::size_t at = view->caption.find(kViewTitleSeparator);
    const std::string name = at != std::string::npos
                                 ? view->caption.substr(at + sizeof kViewTitleSeparator - 1)
                                 : m_strDefaultViewName;
    view->caption = GetTitle() + kViewTitleSeparator + name;
    if (m_onViewTitleChanged) m_onViewTitleChanged(view);
  }
}

// ---- New, open, close -----------------------------------------------------------------------

int CHALVDoc::OnNewDocument() {
  CHALVApp* app = HalvApp();
  // A drawing nobody asked for is made for a container.
  if (app && !app->m_fileCommandState.opening) {
    m_embedding.createdForContainer = true;
    app->m_bRedrawMenuBar = true;
  }
  if (GetEntityCapacity() == 0) return 0;  // the reset could not allocate
  if (!m_embedding.createdForContainer) Container();
  if (app && app->m_nDisplayGrid) m_bShowGrid = true;
  return 1;
}

int CHALVDoc::OnOpenDocument(const char* path) {
  CHALVApp* app = HalvApp();
  if (!path || !*path) {
    // Nothing to read: only an embedding container opens without a file,
    // and serving one is not available.
    m_embedding.createdForContainer = true;
    if (app) app->m_bRedrawMenuBar = true;
    return 0;
  }
  const std::string file(path);
  if (app && !app->m_fileCommandState.opening) {
    m_embedding.createdForContainer = true;
    app->m_bRedrawMenuBar = true;
  }
  SetPathString(0, file);
  // What a killed save left beside the drawing goes (the drawing itself
  // was never touched by it).
  platform::RemoveStaleTempsBeside(file);
  if (OpenAutoSaveCopyInstead(*this, file)) return 1;
  switch (RecogniseDrawingFile(file)) {
    case DrawingFileKind::kDrawing:
      break;
    case DrawingFileKind::kDamaged:
      ReportForFile(kMsgDamagedDrawing, kDamagedDrawingText, file);
      return 0;
    case DrawingFileKind::kUnreadable:
      ReportForFile(kMsgCannotOpen, "%s could not be opened.", file);
      return 0;
    case DrawingFileKind::kNotDrawing: {
      NonStorageOpen opened = NonStorageOpen::kNotDrawing;
      if (!platform::IsCompoundFile(file) && GetEntityCapacity() != 0) opened = OpenNonStorageFile(*this, file);
      if (opened == NonStorageOpen::kNotDrawing) {
        ReportForFile(kMsgNotDrawing, "%s is not a drawing that Halvorine can open.", file);
      }
      if (opened == NonStorageOpen::kNotDrawing || opened == NonStorageOpen::kFailed) return 0;
      return FinishOpen(*this, file, opened == NonStorageOpen::kPartly);
    }
  }
  const NativeOpen opened = OpenNativeDrawing(*this, file);
  if (opened == NativeOpen::kFailed) return 0;
  return FinishOpen(*this, file, opened == NativeOpen::kPartly);
}

void CHALVDoc::OnCloseDocument() {
  CHALVApp* app = HalvApp();
  if (app && app->m_pDocTemplate) {
    // The drawings numbered after this one move up by one.
    for (std::size_t i = 0; i < app->m_pDocTemplate->DocumentCount(); ++i) {
      CHALVDoc* other = app->m_pDocTemplate->Document(i);
      if (other != this && other->m_nDocumentNumber > m_nDocumentNumber) --other->m_nDocumentNumber;
    }
  }
  // The running command's boxes go with the drawing.
  DestroyOptionBox(0);
  DestroyOptionBox(1);
  // A drawing closed in order (saved, or its changes declined) needs its
  // auto-save copy no more; only a run that ends otherwise leaves it.
  DeleteAutoSaveFile();
  m_container.reset();
  if (CMainFrame* frame = AppMainFrame()) {
    // Its Time Line watches it no more.
    frame->ForgetTimeLineOf(this);
    if (frame->GetActiveChildDocument() == this) {
      frame->SetActiveChildDocument(nullptr);
      frame->SetActiveChildView(nullptr);
    }
  }
}

int CHALVDoc::SaveModified() {
  TakeBackAutoSavedState(*this);
  CHALVApp* app = HalvApp();
  if (!CanFileSave() || (app && app->IsCommandBlocked(kCmdSave, 0, this))) return 1;
  if (m_pServerItem && !(app && app->m_automation.hold)) return 1;
  if (!IsModified()) return 1;
  if (!app) return 0;  // nobody to ask: keep the drawing

  const std::string question =
      ReplaceFirst(platform::ResString(61699, "Save changes to %1?"), "%1", NameForQuestion(*this));
  const int answer = app->ShowMessageBox(question, platform::kMbYesNoCancel | platform::kMbIconExclamation);
  if (answer == platform::kIdCancel) return 0;
  if (answer == platform::kIdYes) {
    const std::string own = IsReadWriteFile(GetPathName()) ? GetPathName() : std::string();
    if (!DoSaveDrawing(own.empty() ? nullptr : own.c_str(), 1)) return 0;
    m_save.declinedToSave = false;
    return 1;
  }
  m_save.declinedToSave = true;
  return 1;
}

// ---- Saving -----------------------------------------------------------------------------------

int CHALVDoc::OnSaveDocument(const char* path) {
  const std::string file = path ? path : "";
  SetPathString(0, file);
  int result = 0;
  if (!file.empty()) result = HasNativeExtension(file) ? WriteNative(*this, file, false) : SaveAsciiDrawing(path);
  SetPathString(0, {});
  return result;
}

int CHALVDoc::SaveCompoundFile(const std::string& path) {
  if (path.empty()) return 0;
  return WriteNative(*this, path, true);
}

bool CHALVDoc::WriteClipboardStream(TagSink& out) {
  CompoundDocument& container = Container();
  SyncViews(*this, container);
  const DocumentSaveSources sources(*this);
  return container.WriteClipboardDrawing(out, SaveOptions(*this, sources));
}

int CHALVDoc::SaveAsciiDrawing(const char* path) {
  if (!path || !*path) return 0;
  const std::string file(path);
  // The name's ending picks the projection, compared without regard to case;
  // any other name follows the save dialog's 2-D switch.
  const std::string upper = Upper(file);
  const bool projection = EndsWith(upper, Ending(502, ".HV2"))   ? true
                          : EndsWith(upper, Ending(500, ".HV3")) ? false
                                                                  : m_save.switches.output2D;
  if (RefusedForRange(*this, file)) return 0;
  platform::RemoveStaleTempsBeside(file);
  const DocumentSaveSources sources(*this);
  const NativeSaveSwitches switches = SaveOptions(*this, sources).switches;
  // The whole text is built first and only then replaces the file, so a
  // failed save leaves the old file as it was.
  ascii::AsciiStringSink text;
  std::optional<renderhost::AsciiHidePass> hidden;
  CHALVView* view = ActiveDrawingView();
  if (projection && switches.hiddenLineRemoval && view) hidden.emplace(*this, *view);
  CHALVSaveAscii writer(*this, view, switches, &sources, hidden ? &*hidden : nullptr);
  const bool written = writer.WriteDrawing(text, projection) &&
                       platform::ReplaceFileContents(file, text.Text().data(), text.Text().size());
  if (!written) {
    ReportForFile(kMsgSaveFailed, "The drawing could not be saved as %s. The file was left as it was.", file);
    return 0;
  }
  // Only the whole drawing in three dimensions stands for the document.
  if (!projection && !switches.selectionOnly && m_wRunningCommand != kCmdSaveLayer) SetModifiedFlag(false);
  return 1;
}

int CHALVDoc::DoSaveDrawing(const char* name, int ask) {
  std::string file = name ? name : "";
  if (file.empty()) {
    file = GetPathName();
    if (file.empty() && ask) file = WithoutExtension(GetTitle()) + DefaultSaveExtension(*this);
    const CMainFrame* frame = AppMainFrame();
    if (ask && frame && frame->m_nModal) return 0;
    const unsigned title = ask ? 61441u : 61444u;  // "Save As", "Save Copy As"
    CHALVApp* app = HalvApp();
    int confirmed = 0;
    if (m_save.promptName) {
      confirmed = m_save.promptName(*this, file, title);
    } else if (app) {
      confirmed = app->PromptSaveDrawing(file, title, 0);
      if (confirmed && app->m_fileCommandState.saveAs.valid) TakeSaveAsChoices(*this, app->m_fileCommandState.saveAs);
    }
    if (!confirmed || file.empty()) return 0;
  }
  SetCommandText(file);
  if (!MayWriteOverOwnFile(*this, file)) return 0;

  AnimatedWaitCursorScope wait(HalvApp());
  const bool copy = m_save.switches.selectionOnly || m_save.switches.output2D || m_wRunningCommand == kCmdSaveLayer ||
                    !ask;
  if (copy) {
    const int written = HasNativeExtension(file) ? SaveCompoundFile(file) : SaveAsciiDrawing(file.c_str());
    if (written && file == GetPathName()) Container().diskStamp = platform::StampOfFile(file);
    return written;
  }

  const int saved = OnSaveDocument(file.c_str());
  m_save.switches.selectionOnly = false;
  if (!saved) return 0;  // the old file, if any, is as it was
  SetPathName(file);
  Container().diskStamp = platform::StampOfFile(file);
  if (CHALVApp* app = HalvApp()) app->AddToRecentFileList(file);
  UpdateViewTitles();
  return 1;
}

void CHALVDoc::SaveDrawingCommand(std::uint16_t commandId, int ask) { RunSaveCommand(*this, commandId, ask); }

bool CHALVDoc::CanFileSave() const { return GetEntityCount() > 0 || m_bSaveEmptyFile; }
bool CHALVDoc::CanFileSaveAs() const { return GetEntityCount() > 0; }
bool CHALVDoc::CanSaveSelection() const { return HasSelection() != 0; }

void CHALVDoc::OnFileSave() {
  if (CanFileSave()) RunOwnSave(*this, kCmdSave);
}

void CHALVDoc::OnFileSaveAs() {
  if (CanFileSaveAs()) RunOwnSave(*this, kCmdSaveAs);
}

void CHALVDoc::OnSaveSelection() {
  if (!CanSaveSelection()) return;
  SetFullSaveSwitches(*this, true);
  RunSaveCommand(*this, kCmdSaveSelection, 0);
  ResetSaveSwitchesAfter(*this);
}

void CHALVDoc::OnSaveLayer() {
  m_save.switches.output2D = false;
  m_save.switches.selectionOnly = false;
  {
    EngineCommandScope command(HalvApp(), this, kCmdSaveLayer, SaveStartFlags(kCmdSaveLayer));
    if (!AnyEntityForThisSave(*this)) {
      // A file without entities would look like a saved layer: say so
      // instead, and ask for no name.
      if (CHALVApp* app = HalvApp())
        app->ShowMessageBox(platform::ResString(kMsgNothingToSaveLayer, kNothingToSaveLayerText),
                            platform::kMbOk | platform::kMbIconExclamation);
    } else {
      std::string name;
      GetCommandText(name);
      AppendDefaultExtension(name, platform::ResString(78, ".HV"));
      DoSaveDrawing(name.empty() ? nullptr : name.c_str(), 0);
    }
    // Recorded while the marks it saved stand.
    if (CHALVApp* app = HalvApp()) recorder::RecordIfRecording(*app, this, kCmdSaveLayer, 0);
  }
  // The marks are used once, whether the file was written or not.
  for (int layer = 0; layer < 256; ++layer) SetLayerStatus(layer, GetLayerStatus(layer) & ~kLayerSaveMark);
}

// ---- Auto-save ---------------------------------------------------------------------------------

int CHALVDoc::AutoSave() {
  const CHALVApp* app = HalvApp();
  std::string folder = FolderOf(GetPathName());
  if (folder.empty() && app) folder = app->m_strPathDir[kDrawingDir];
  std::string name = !GetPathName().empty() ? FileNameOf(GetPathName()) : GetTitle();
  if (WithoutExtension(name).empty()) name = platform::ResString(61443, "Untitled");
  // A copy this run did not write that is newer than the drawing was kept
  // at open: it is not written over; the run's copy takes the second name.
  std::string path;
  for (bool second : {false, true}) {
    const std::string candidate = AutoSavePath(folder, name, second);
    if (candidate == m_strAutoSaveFile || !NewerThanTheDrawing(candidate, GetPathName())) {
      path = candidate;
      break;
    }
  }
  if (path.empty()) {
    ReportForFile(kMsgAutoSaveBothKept, kAutoSaveBothKeptText, AutoSavePath(folder, name));
    return 0;
  }

  m_save.switches.output2D = false;
  m_save.switches.selectionOnly = false;
  // A copy that would not open whole is no copy to offer later; the save
  // of the drawing itself tells the user why.
  if (RefusedForRange(*this, path, true)) return 0;
  CompoundDocument& container = Container();
  SyncViews(*this, container);
  const bool wasModified = IsModified();
  const DocumentSaveSources sources(*this);
  const int written = container.SaveCompoundFile(path, SaveOptions(*this, sources));
  SetModifiedFlag(wasModified);  // the auto-save pass decides the flag
  if (!written) {
    ReportForFile(kMsgAutoSaveFailed, "The auto-save copy %s could not be written.", path);
    return 0;
  }
  m_strAutoSaveFile = path;
  // The copy may hold changes made after the user declined to save.
  m_save.declinedToSave = false;
  return 1;
}

void CHALVDoc::DeleteAutoSaveFile() {
  if (!m_strAutoSaveFile.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_strAutoSaveFile, ec);  // already gone is as good
  }
  m_strAutoSaveFile.clear();
}

// ---- Auto-save pass ----------------------------------------------------------------------------

bool DocumentAutoSaveTarget::IsModified() const { return m_doc.IsModified(); }
int DocumentAutoSaveTarget::RunningCommand() const { return m_doc.m_wRunningCommand; }
bool DocumentAutoSaveTarget::AutoSave() { return m_doc.AutoSave() != 0; }
void DocumentAutoSaveTarget::MarkAutoSaved() {
  m_doc.SetModifiedFlag(false);
  m_doc.m_save.autoSaved = true;
}

AutoSaveIdleResult RunDocumentAutoSave(CMainFrame& frame, std::span<CHALVDoc* const> documents) {
  std::vector<DocumentAutoSaveTarget> targets;
  targets.reserve(documents.size());
  for (CHALVDoc* doc : documents)
    if (doc) targets.emplace_back(*doc);
  std::vector<AutoSaveTarget*> pointers;
  for (DocumentAutoSaveTarget& t : targets) pointers.push_back(&t);
  return frame.AutoSaveIdle(pointers);
}
