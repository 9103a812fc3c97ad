// The command recorder: the block of one completed command, the record
// file's writer and the life of a recording.

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "app/commandnames.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/recorder.h"
#include "core/pointbuffer.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "ui/dialogs/files/savefiledialog.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/stringtable.h"
#include "platform/system/trace.h"
#include "platform/window/window.h"

namespace recorder {

namespace {

constexpr std::uint16_t kCmdSetBeginningPoint = 10373;
constexpr std::uint16_t kCmdMacroToolboxItem = 10348;
constexpr std::uint16_t kParamPoints = 41000;
constexpr std::uint16_t kParamColor = 41001;
constexpr std::uint16_t kParamLayer = 41002;
constexpr std::uint16_t kParamLineStyle = 41036;
// Item numbers for GetRecordOption, which RecordBlock asks together with a command id.
constexpr int kItemColor = 1, kItemLayer = 2, kItemLineStyle = 3, kItemStartingPoint = 4;
constexpr unsigned kMsgWriteError = 64600;  // "Error writing file %s. ..."
constexpr unsigned kStrShowToolbox = 65;    // "Show Macro Toolbo&x"
constexpr unsigned kStrHideToolbox = 64;    // "Hide Macro Toolbo&x"
constexpr std::size_t kNameRoom = 51;

// Commands from first to last, both included, are written under the one id in recorded.
struct Fold {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t recorded;
};
// The ranges do not overlap and no recorded id is itself a source, so the order of the rows does
// not matter and folding twice gives the same id. Example: 10172 to 10177 are all written as
// 10171.
constexpr Fold kFolds[] = {
    {10037, 10037, 10228}, {57601, 57601, 10228}, {57600, 57600, 10227}, {57602, 57602, 10387},
    {57634, 57634, 10004}, {57635, 57635, 10005}, {57637, 57637, 10006}, {57643, 57643, 10007},
    {57644, 57644, 10008}, {10157, 10157, 10417}, {10158, 10158, 10418}, {10168, 10168, 10167},
    {10170, 10170, 10169}, {10172, 10177, 10171}, {10301, 10301, 10009}, {10388, 10388, 10337},
};

// RecordBlock tests this list after folding, so an entry has to be the folded id; an id that
// kFolds replaces would not be matched here.
constexpr std::uint16_t kNeverRecorded[] = {10123, 10124, 10128, 10129, 10130, 10187, 10198,
                                            10348, 10362, 10363, 10365, 10366, 10368};
constexpr std::uint16_t kFirstAnimationButton = 10609;
constexpr std::uint16_t kLastAnimationButton = 10624;

// The names a recording writes, looked up once per recording (the name
// files are read at start-up only).
std::unordered_map<std::uint32_t, std::string>& NameCache() {
  // Commands and parameters share this map. BeginRecording empties it, so references handed out by
  // the two lookups below must not be kept past the start of a recording.
  static std::unordered_map<std::uint32_t, std::string> names;
  return names;
}
// Ids have 16 bits, so this bit keeps the parameter keys apart from the command keys: parameter
// 41000 is stored under 65536 + 41000 = 106536.
constexpr std::uint32_t kParameterKey = 0x10000;

// A failed lookup leaves an empty string in the map, so the id is not looked up again in this
// recording. The reference stays valid while further names are added, since unordered_map does not
// move its elements.
const std::string& NameOfParameter(std::uint16_t parameterId) {
  auto [it, added] = NameCache().try_emplace(kParameterKey | parameterId);
  if (added) {
    std::array<char, kNameRoom> name{};
    if (ParameterNameFromId(parameterId, name.data())) it->second = name.data();
  }
  return it->second;
}

// Works as NameOfParameter does; an empty name makes RecordBlock leave out the command's block.
const std::string& NameOfCommand(std::uint16_t commandId) {
  auto [it, added] = NameCache().try_emplace(commandId);
  if (added) {
    std::array<char, kNameRoom> name{};
    if (CommandNameFromId(commandId, name.data(), 0)) it->second = name.data();
  }
  return it->second;
}

// Blocks are flushed at most this often (and at Pause and Stop): a block
// per command would cost a write to the system each.
constexpr auto kFlushEvery = std::chrono::milliseconds(100);
std::chrono::steady_clock::time_point lastFlush{};
// Set while a write error stops the recording: the error is told once.
bool stoppingOnError = false;

// The points of the command being recorded; kept for the next command.
std::vector<PointRecord>& PointScratch() {
  // The vector keeps its full capacity as its size, because CopyCommandPoints is handed the bare
  // pointer. How many entries belong to the current command is told by the count alone.
  static std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  return points;
}

}  // namespace

// Folds the low 16 bits and keeps the high ones: 0x000127BE (10174 in the low word) becomes
// 0x000127BB (10171).
std::uint32_t FoldRecordedCommand(std::uint32_t commandId) {
  const auto id = static_cast<std::uint16_t>(commandId & 0xFFFF);
  for (const Fold& f : kFolds)
    if (id >= f.first && id <= f.last) return (commandId & 0xFFFF0000u) | f.recorded;
  return commandId;
}

bool IsNeverRecorded(std::uint16_t commandId) {
  if (commandId >= kFirstAnimationButton && commandId <= kLastAnimationButton) return true;
  for (const std::uint16_t id : kNeverRecorded)
    if (id == commandId) return true;
  return false;
}

// to_chars ignores the locale, so the decimal mark is a point and cannot be mistaken for the
// commas between values: 2.5 gives "2.5000". The largest double has 309 digits before the point,
// so 400 bytes hold any value.
std::string Fixed4(double value) {
  std::array<char, 400> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                          std::chars_format::fixed, 4);
  if (error != std::errc()) return "0.0000";
  return std::string(buffer.data(), end);
}

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // The opening bracket is escaped too, since it starts an escape itself; a line end would break
    // the one-line form of a parameter. Example: a"b becomes a[CHR$(34)]b.
    if (c == '[' || c == '"' || c == '\r' || c == '\n') {
      out += "[CHR$(";
      out += std::to_string(static_cast<int>(static_cast<unsigned char>(c)));
      out += ")]";
    } else {
      out += c;
    }
  }
  return out;
}

// The name is checked before anything is appended, so a parameter without a name leaves the block
// as it was and returns false.
bool BlockWriter::Line(std::uint16_t parameterId, std::string_view value) {
  const std::string& name = NameOfParameter(parameterId);
  if (name.empty()) return false;
  out_ += "  <";
  out_ += name;
  out_ += ' ';
  out_ += value;
  out_ += '\n';
  return true;
}

bool BlockWriter::Marker(std::uint16_t parameterId) {
  const std::string& name = NameOfParameter(parameterId);
  if (name.empty()) return false;
  out_ += "  <";
  out_ += name;
  out_ += '\n';
  return true;
}

// Joins the values with commas and leaves the name check to Line: 1 and 2.5 are written as
// 1.0000,2.5000.
bool BlockWriter::Reals(std::uint16_t parameterId, std::initializer_list<double> values) {
  std::string text;
  for (const double v : values) {
    if (!text.empty()) text += ',';
    text += Fixed4(v);
  }
  return Line(parameterId, text);
}

bool BlockWriter::Ints(std::uint16_t parameterId, std::initializer_list<long long> values) {
  std::string text;
  for (const long long v : values) {
    if (!text.empty()) text += ',';
    text += std::to_string(v);
  }
  return Line(parameterId, text);
}

bool WriteBlock(CHALVApp& app, std::string_view block) {
  std::FILE* file = app.m_macro.recordFile;
  if (!file) return false;
  // With an item size of 1 the result of fwrite is a count of bytes, so a partly written block is
  // seen as a failure.
  bool written = std::fwrite(block.data(), 1, block.size(), file) == block.size() && std::ferror(file) == 0;
  if (written) {
    const auto now = std::chrono::steady_clock::now();
    // The block stays in the stream's buffer and counts as written; a later block, Pause or the
    // fclose in StopRecording brings it to the system.
    if (now - lastFlush < kFlushEvery) return true;
    lastFlush = now;
    written = std::fflush(file) == 0;
  }
  if (written) return true;
  platform::Trace("recorder: writing %s failed\n", app.m_macro.recordPath.c_str());
  const std::string path = app.m_macro.recordPath;
  // StopRecording closes the file, which may fail for the same reason; the flag keeps it from
  // showing a second message. The recording is already ended when the message below comes up.
  stoppingOnError = true;
  StopRecording(app, app.m_pMainWnd);
  stoppingOnError = false;
  app.ShowMessageBox(platform::ResStringWith(
      kMsgWriteError, "Error writing file %s.\nRecording has stopped; the commands written so far are kept.", path));
  return false;
}

void RecordIfRecording(CHALVApp& app, CHALVDoc* doc, std::int32_t commandId, std::int32_t flags,
                       const std::string* commandText) {
  // The file is tested as well as the flags, so a recording that stopped on a write error takes no
  // further commands.
  if (!app.m_macro.recording || app.m_macro.recordPaused || !app.m_macro.recordFile) return;
  RecordBlock(app, doc, app.m_macro.recordFile, commandId, flags, commandText);
}

// Button 0 stands for recording and 1 for paused. The pressed button is released first so that the
// two states do not show together.
void ShowRecorderState(CMainFrame* frame, int button) {
  if (!frame || !frame->m_pMacroToolbox) return;
  frame->m_pMacroToolbox->ReleasePressedButton();
  frame->m_pMacroToolbox->PressButton(button);
}

// Takes over the open file, which StopRecording closes. Clearing referencePointSet makes the first
// command with points choose a new reference point. The toolbox has to exist before its button can
// be pressed, and without a frame just the state is set.
void BeginRecording(CHALVApp& app, CMainFrame* frame, std::FILE* file, std::string path) {
  app.m_macro.recordFile = file;
  app.m_macro.recordPath = std::move(path);
  app.m_macro.recording = true;
  app.m_macro.recordPaused = false;
  app.m_macro.referencePointSet = false;
  NameCache().clear();
  lastFlush = {};
  if (!frame) return;
  if (!frame->m_pMacroToolbox) frame->CreateMacroToolbox();
  ShowRecorderState(frame, 0);
  if (frame->Window()) frame->Window()->RecalcLayout();
}

void StopRecording(CHALVApp& app, CMainFrame* frame) {
  // The blocks still buffered are written now; their error is told as one
  // of a block's.
  const bool closed = !app.m_macro.recordFile || std::fclose(app.m_macro.recordFile) == 0;
  // The path is copied for the message, which is shown after the state has been reset.
  const std::string path = app.m_macro.recordPath;
  app.m_macro.recordFile = nullptr;
  app.m_macro.recording = false;
  app.m_macro.recordPaused = false;
  if (!closed && !stoppingOnError)
    app.ShowMessageBox(platform::ResStringWith(
        kMsgWriteError, "Error writing file %s.\nRecording has stopped; the commands written so far are kept.", path));
  // The recording has ended by now, with or without a frame; what follows only brings the toolbox
  // and its menu item in line.
  if (!frame) return;
  frame->CloseMacroToolbox();
  if (frame->Window())
    frame->Window()->SetMenuItemText(kCmdMacroToolboxItem, platform::ResString(kStrShowToolbox, "Show Macro Toolbo&x"));
}

// The file stays open, so ContinueRecording has only to clear the flag and switch the button.
void PauseRecording(CHALVApp& app, CMainFrame* frame) {
  app.m_macro.recordPaused = true;
  if (app.m_macro.recordFile) std::fflush(app.m_macro.recordFile);
  ShowRecorderState(frame, 1);
}

void ContinueRecording(CHALVApp& app, CMainFrame* frame) {
  app.m_macro.recordPaused = false;
  ShowRecorderState(frame, 0);
}

// The text names what choosing the item would do next: Hide while the toolbox exists, Show
// otherwise.
std::string MacroToolboxItemText(const CMainFrame* frame) {
  return frame && frame->m_pMacroToolbox ? platform::ResString(kStrHideToolbox, "Hide Macro Toolbo&x")
                                         : platform::ResString(kStrShowToolbox, "Show Macro Toolbo&x");
}

}  // namespace recorder

void CHALVCmdExec::RecordCommand(std::FILE* file, std::int32_t commandId, std::int32_t flags) {
  if (CHALVApp* app = HalvApp()) recorder::RecordBlock(*app, m_pDocument, file, commandId, flags);
}

// The document is dereferenced here, so it must be set; RecordCommand passes the pointer on and
// RecordBlock copes with null.
void CHALVCmdExec::RecordCommandParameters(std::string& out, std::uint16_t commandId, std::int32_t flags) {
  if (CHALVApp* app = HalvApp()) recorder::WriteCommandParameters(out, *app, *m_pDocument, commandId, flags);
}

void recorder::RecordBlock(CHALVApp& application, CHALVDoc* doc, std::FILE* file, std::int32_t commandId,
                           std::int32_t flags, const std::string* commandText) {
  CHALVApp* app = &application;
  // Only the file of the current recording is accepted, because WriteBlock writes to the
  // application's recordFile and not to this argument.
  if (!file || file != app->m_macro.recordFile) return;
  // Folding comes first: the never-recorded test, the options and the name all work with the
  // folded id.
  const auto id = static_cast<std::uint16_t>(recorder::FoldRecordedCommand(static_cast<std::uint32_t>(commandId)));
  if (recorder::IsNeverRecorded(id)) return;
  std::vector<PointRecord>& points = PointScratch();
  std::int32_t count = 0;
  if (doc) doc->CopyCommandPoints(points.data(), count);

  std::string block;
  recorder::BlockWriter writer(block);
  std::array<double, 3>& reference = app->m_referencePoint;
  if (id == recorder::kCmdSetBeginningPoint) {
    // The point clicked after the record dialog: its handler has set the
    // reference point, which the points after are written from.
    app->m_macro.referencePointSet = true;
    if (const std::string& name = recorder::NameOfCommand(recorder::kCmdSetBeginningPoint); !name.empty())
      recorder::WriteBlock(*app, ">" + name + "\n{\n  }\n");
    return;
  }
  // The first command with points settles the reference point for the whole recording: its own
  // first point if the option is on, else zero. With a first point at 100,50,0 and a second at
  // 130,50,0, unit 1 and the origin at zero, the file gets 0,0,0 and 30,0,0.
  if (count > 0 && !app->m_macro.referencePointSet) {
    app->m_macro.referencePointSet = true;
    if (app->GetRecordOption(recorder::kItemStartingPoint, id) != 0) {
      reference = {points.data()[0].x, points.data()[0].y, points.data()[0].z};
      if (const std::string& name = recorder::NameOfCommand(recorder::kCmdSetBeginningPoint); !name.empty()) {
        block += '>';
        block += name;
        block += "\n{\n  }\n";
      }
    } else {
      reference = {0.0, 0.0, 0.0};
    }
  }
  const std::string& name = recorder::NameOfCommand(id);
  if (name.empty()) {
    // The beginning-point block must go out even if this command has no name: referencePointSet is
    // already true, so it would not be written again, and later points are relative to it.
    if (!block.empty()) recorder::WriteBlock(*app, block);
    return;
  }
  // A missing document or a unit of zero counts as 1, which keeps the divisions below defined.
  const double unit = doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  block.reserve(256);
  block += '>';
  block += name;
  block += "\n{\n";
  if (app->GetRecordOption(recorder::kItemColor, id) != 0) {
    // Red is in the lowest byte: 0xFF8040 is written as 64,128,255.
    const auto rgb = static_cast<std::uint32_t>(app->m_crCurrentColor);
    writer.Ints(recorder::kParamColor, {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF});
  }
  if (doc && app->GetRecordOption(recorder::kItemLayer, id) != 0) writer.Int(recorder::kParamLayer, doc->m_nLayer & 0xFF);
  if (app->GetRecordOption(recorder::kItemLineStyle, id) != 0)
    writer.Line(recorder::kParamLineStyle, std::to_string(app->m_byLineType) + "," +
                                               recorder::Fixed4(app->m_fLineScale / unit) + "," +
                                               recorder::Fixed4(app->m_fLineBold / unit));
  if (doc && app->m_cmdOptions.recordOption[kRecordPoints] != 0 && count > 0) {
    // Relative to the reference point in the drawing's own frame: playing
    // adds the reference point and the drawing origin back.
    const double* origin = doc->GetOrigin();
    // In coordinate system 1 the z written has the opposite sign.
    const double zSign = app->m_nCoordSystem == 1 ? -1.0 : 1.0;
    for (std::int32_t i = 0; i < count; ++i) {
      const PointRecord& p = points.data()[i];
      writer.Reals(recorder::kParamPoints, {(p.x - reference[0] - origin[0]) / unit,
                                            (p.y - reference[1] - origin[1]) / unit,
                                            zSign * (p.z - reference[2] - origin[2]) / unit});
    }
  }
  if (doc && app->m_cmdOptions.recordOption[kRecordParameters] != 0)
    WriteCommandParameters(block, *app, *doc, id, flags, commandText);
  // The block is complete only here and goes out in one write, so a command's lines are not split
  // over several calls.
  block += "  }\n\n";
  recorder::WriteBlock(*app, block);
}

// Asks for the file and opens it, returning null on cancel or failure. It sets recordPath but
// neither recordFile nor the recording flag; those are set by BeginRecording.
std::FILE* CHALVCmdExec::StartMacroRecord() {
  constexpr unsigned kStrFilter = 64014;
  constexpr unsigned kStrInitialName = 64016;
  constexpr unsigned kStrExtension = 549;
  constexpr unsigned kStrTitle = 64017;
  constexpr unsigned kStrOpenError = 64012;
  CHALVApp* app = HalvApp();
  if (!app) return nullptr;
  CMainFrame* frame = app->m_pMainWnd;
  CSaveFileDialog dialog;
  platform::FileDialogRequest& request = dialog.request;
  request.filters = platform::ParseFilterText(
      platform::ResString(kStrFilter, "Halvorine Macro (*.h3m)|*.h3m|All Files (*.*)|*.*||"));
  request.initialName = platform::ResString(kStrInitialName, "UNTITLED.H3M");
  request.defaultExtension = platform::ResString(kStrExtension, "H3M");
  request.title = platform::ResString(kStrTitle, "Record Macro");
  request.startFolder = app->m_strPathDir[kMacroDir];
  request.flags |= platform::kOfnHideReadOnly | platform::kOfnEnableTemplate;
  request.templateName = "MACRORECORDDIALOG";
  dialog.m_nKind = CSaveFileDialog::kKindMacroRecord;
  dialog.m_bReferencePoint = app->GetRecordOption(recorder::kItemStartingPoint, 0) != 0;
  bool confirmed = false;
  {
    // The scope ends with the dialog, before any message box or file access below.
    ModalScope modal(frame);
    confirmed = dialog.Run(frame ? frame->Window() : nullptr, app->m_fileDialogPresenter);
  }
  if (!confirmed) return nullptr;
  const std::string path = dialog.fileName;
  CHALVApp::GetPathDirectory(path, app->m_strPathDir[kMacroDir]);
  app->m_cmdOptions.recordOption[kRecordStartingPoint] = dialog.m_bReferencePoint ? 1 : 0;
  // Queues the command for the reference point, so that it can be picked after the dialog has
  // closed; RecordBlock handles that id separately.
  if (dialog.m_bReferencePoint) app->m_wFollowUpCommand = recorder::kCmdSetBeginningPoint;
  // Binary: the lines end in LF alone.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    app->m_macro.recordPath = path;
    return file;
  }
  // Without a file there is nothing to set a beginning point for, so the queued command is taken
  // back.
  app->m_wFollowUpCommand = 0;
  app->ShowMessageBox(
      platform::ResStringWith(kStrOpenError, "Error opening file %s.\nCheck the path and try it again.", path));
  m_pDocument->m_engine.quietFailure = true;
  return nullptr;
}
