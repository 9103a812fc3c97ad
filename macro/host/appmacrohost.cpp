// The macro runner's binding to the application, the main frame and the
// active drawing.

#include "macro/host/appmacrohost.h"

#include <chrono>
#include <thread>

#include "app/commandnames.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "macro/host/macrowindows.h"
#include "macro/runner.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/process.h"
#include "platform/system/stringtable.h"
#include "platform/system/textconvert.h"
#include "platform/window/window.h"
#include "view/halvview.h"

namespace macro {

namespace {

// Carries out a running macro's requests on the application, its main frame and the drawing in
// front. Calls reach the frame through app_ and the drawing through the frame, and where one is
// missing they do nothing or return a neutral result. ProgramStarting takes the interface lock,
// ProgramLinesRunning swaps the accelerators while lines run, and ProgramStopped undoes both and
// closes the output window. Program text is Latin-1, so it is converted to UTF-8 on its way to
// boxes, prompts and the output window, and back again for typed answers.
constexpr int kUnsetPoint = -100000;
constexpr std::size_t kProgramPromptMax = 255;
constexpr std::size_t kEntityTextMax = 260;
constexpr std::uint8_t kMarkSelectedBit = 0x01;
constexpr unsigned kMsgStartExecutable = 64096;  // "A program asks to start\n\n%s\n\nStart it?"
// Pause between two looks at the queue in WaitForKey, so that waiting does not keep a processor
// busy.
constexpr auto kKeyPoll = std::chrono::milliseconds(10);
// The frame's accelerators while a program's lines run: the break key only.
constexpr char kBreakAccelerators[] = "IDR_ACCELERATOR4";

}  // namespace

AppMacroHost::AppMacroHost(CHALVApp& app) : app_(app) {}

// Defined here and not in the header because output_ is a unique_ptr to a class the header only
// declares; deleting it needs the full type.
AppMacroHost::~AppMacroHost() = default;

CMainFrame* AppMacroHost::Frame_() const { return app_.m_pMainWnd; }

// Gives null both without a frame and without an active drawing, so callers need one test for the
// two cases.
CHALVDoc* AppMacroHost::Document() const {
  CMainFrame* frame = Frame_();
  return frame ? frame->GetActiveChildDocument() : nullptr;
}

platform::MessageLoop& AppMacroHost::Loop() { return app_.m_messageLoop; }

std::string AppMacroHost::AppTitle() { return app_.GetAppTitle(); }

// ---- The command engine -----------------------------------------------------------------

bool AppMacroHost::HasDrawing() { return Document() != nullptr; }

void AppMacroHost::NewDrawing() { app_.OnFileNew(); }

// A name holding a NUL cannot be a key of the command INI files.
std::uint16_t AppMacroHost::CommandIdFromName(std::string_view name) {
  // The lookup takes a C string, which ends at the first NUL: without this test a name such as
  // "AB\0C" would be looked up as "AB".
  if (name.find('\0') != std::string_view::npos) return 0;
  // The copy supplies the terminating NUL a string_view does not promise, and the leading :: is
  // needed because the plain name would find this member instead of the global function.
  return ::CommandIdFromName(std::string(name).c_str(), 0);
}

std::uint16_t AppMacroHost::ParameterIdFromName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return 0;
  return ::ParameterIdFromName(std::string(name).c_str());
}

void AppMacroHost::FreePendingLists() {
  app_.FreePendingParameters();
  app_.FreePendingPoints();
}

void AppMacroHost::AddPendingPoint(std::uint16_t parameterId, std::string_view value) {
  app_.AddPendingPoint(parameterId, value);
}

void AppMacroHost::AddPendingParameter(std::uint16_t parameterId, std::string_view value) {
  app_.AddPendingParameter(parameterId, value);
}

bool AppMacroHost::PostCommand(std::uint16_t commandId) {
  CMainFrame* frame = Frame_();
  if (!frame) return false;
  // The macro origin travels with the command so that the frame can tell it from one the user
  // gave.
  frame->PostFrameCommand(commandId, platform::kOriginMacro);
  return true;
}

void AppMacroHost::SetWaitMode(int mode) {
  // DestroyMacroSession sets the same field back to 0, so a wait does not outlive the session.
  if (CMainFrame* frame = Frame_()) frame->m_macroWait.waitCode = mode;
}

void AppMacroHost::ProgramStarting() {
  askBeforeEscape_ = false;
  // Only bit 0 belongs to the macro. It is set and cleared by mask so that other bits of the lock
  // keep their state.
  app_.m_nUILock |= 1;
  if (CHALVDoc* doc = Document(); doc && doc->GetStartFlag4000()) doc->m_bBusy = true;
}

// Swaps the frame's accelerator tables for the break table and back. acceleratorsSwapped_ makes
// repeated calls harmless: a second call with true would otherwise save the break table over the
// user's own tables.
void AppMacroHost::ProgramLinesRunning(bool running) {
  CMainFrame* frame = Frame_();
  platform::FrameWindow* window = frame ? frame->Window() : nullptr;
  // Swapping in needs a window, but swapping out goes on without one, so that the saved tables and
  // the flag are still reset when the frame has gone.
  if (running == acceleratorsSwapped_ || (running && !window)) return;
  if (running) {
    savedAccelerators_ = window->AcceleratorTables();
    std::vector<platform::AcceleratorTable> breakOnly;
    // If the table is not found the list stays empty, and the frame then has no accelerators until
    // the saved ones return.
    if (const platform::AcceleratorTable* table = platform::FindAcceleratorTable(kBreakAccelerators))
      breakOnly.push_back(*table);
    window->SetAcceleratorTables(std::move(breakOnly));
  } else {
    if (window) window->SetAcceleratorTables(std::move(savedAccelerators_));
    // A moved-from vector has no promised content, and without a window nothing was moved at all;
    // clearing covers both cases.
    savedAccelerators_.clear();
  }
  acceleratorsSwapped_ = running;
}

// Undoes what a program may have left behind, whether or not each part was set: the accelerators,
// the busy and silent switches, the interface lock, the prompt and the output window. It works on
// the drawing active now, fetched afresh.
void AppMacroHost::ProgramStopped() {
  ProgramLinesRunning(false);
  if (CHALVDoc* doc = Document()) {
    doc->m_bBusy = false;
    doc->m_bSilentMode = false;
  }
  app_.m_nUILock &= ~1;
  if (CMainFrame* frame = Frame_()) frame->m_strMacroPrompt.clear();
  if (output_) CloseOutputWindow();
}

void AppMacroHost::ApplyProgramValue(int value) {
  // Any nonzero value turns silent mode on; ProgramStopped turns it off again.
  if (CHALVDoc* doc = Document()) doc->m_bSilentMode = value != 0;
}

// ---- Boxes and prompts ---------------------------------------------------------------------

int AppMacroHost::ShowMessageBox(std::string_view text, std::string_view caption, unsigned style) {
  return app_.ShowCaptionedMessageBox(Latin1ToUtf8(text), Latin1ToUtf8(caption), style);
}

void AppMacroHost::Beep(bool) { platform::MessageBeep(); }

bool AppMacroHost::AskInput(std::string_view prompt, std::string& answer) {
  CMainFrame* frame = Frame_();
  CMacroInputDialog box(app_.m_messageLoop, frame ? frame->Window() : nullptr);
  box.m_strPrompt = Latin1ToUtf8(prompt);
  // Holds the frame in its modal state until the function returns, so it has to be in place before
  // DoModal.
  ModalScope modal(frame);
  if (frame) frame->CenterOverFrame(box);
  const int result = box.DoModal();
  // A break counts as a cancel even if the box returned OK. In both cases answer is left as the
  // caller passed it.
  if (result != platform::kIdOkButton || box.m_bBreak) return false;
  answer = platform::Utf8ToLatin1(box.m_strAnswer);
  return true;
}

void AppMacroHost::ShowStatusText(std::string_view text) {
  if (CMainFrame* frame = Frame_()) {
    const std::string shown = Latin1ToUtf8(text);
    frame->ShowCommandPrompt(0, &shown);
  }
}

void AppMacroHost::SetProgramPrompt(std::string_view text) {
  // The cut is made on the Latin-1 text, where one byte is one character, so it cannot split a
  // UTF-8 sequence. 300 characters become 255, which may take up to 510 bytes once converted.
  if (CMainFrame* frame = Frame_()) frame->m_strMacroPrompt = Latin1ToUtf8(text.substr(0, kProgramPromptMax));
}

// Blocks until a key, a mouse button press or a reason to give up. Returns the low byte of the key
// code, 0 for a button press, and a space for a break, a closing application or a missing window
// system, so a caller cannot tell these last cases from the space bar.
int AppMacroHost::WaitForKey() {
  CMainFrame* frame = Frame_();
  platform::MessageLoop& loop = app_.m_messageLoop;
  if (frame) {
    // A break left from before the wait would otherwise end it at once.
    frame->m_nBreak = 0;
    if (frame->Window()) frame->Window()->Activate();
  }
  // The keys reach the queue through the drawing's view.
  if (CHALVDoc* doc = Document())
    if (CHALVView* view = doc->ActiveDrawingView()) view->TakeKeyboardFocus();
  // Only key and mouse messages leave the queue while the program waits.
  for (;;) {
    // The break flag is tested on each pass, ahead of the queue, and cleared when used so that it
    // ends one wait only.
    if (frame && frame->m_nBreak) {
      frame->m_nBreak = 0;
      return ' ';
    }
    if (loop.IsTerminationRequested() || loop.IsQuitPending()) return ' ';
    platform::Message m;
    if (loop.PeekMessage(m, platform::kPmRemove, platform::kWmKeyDown, platform::kWmKeyDown))
      return static_cast<int>(m.wParam & 0xFF);
    // The range takes in moves, releases and double clicks as well. They are removed and dropped,
    // and the loop goes on without sleeping so that a run of mouse moves is drained quickly.
    if (loop.PeekMessage(m, platform::kPmRemove, platform::kWmMouseMove, platform::kWmMButtonDblClk)) {
      if (m.message == platform::kWmLButtonDown || m.message == platform::kWmRButtonDown ||
          m.message == platform::kWmMButtonDown)
        return 0;
      continue;
    }
    // Tested after the queue, so messages already waiting are still served; with none left and no
    // window system, no key could arrive and the loop would not end.
    if (!platform::HaveWindowSystem()) return ' ';
    std::this_thread::sleep_for(kKeyPoll);
  }
}

// ---- The output window ---------------------------------------------------------------------

void AppMacroHost::OpenOutputWindow(int rows, int columns) {
  // One output window exists at a time; opening another discards the old one with its content.
  CloseOutputWindow();
  CMainFrame* frame = Frame_();
  output_ = std::make_unique<CMacroOutputDialog>(app_.m_messageLoop, frame ? frame->Window() : nullptr);
  output_->Create(rows, columns);
  if (frame) frame->CenterOverFrame(*output_);
}

void AppMacroHost::CloseOutputWindow() {
  if (!output_) return;
  output_->Hide();
  output_.reset();
}

void AppMacroHost::DrawOutputText(int column, int row, std::string_view text, std::uint32_t textColor,
                                  std::uint32_t backColor) {
  if (!output_) return;
  // Columns and rows count from 1, pixels from 0: column 3, row 2 starts two cell widths across
  // and one cell height down.
  output_->DrawText((column - 1) * output_->CellWidth(), (row - 1) * output_->CellHeight(), Latin1ToUtf8(text),
                    textColor, backColor);
}

void AppMacroHost::ClearOutputWindow() {
  if (output_) output_->Clear();
}

// Fixed black on white, whatever colors the system is set to.
std::uint32_t AppMacroHost::WindowTextColor() { return 0x000000; }
std::uint32_t AppMacroHost::WindowColor() { return 0xFFFFFF; }

// ---- Files and programs ------------------------------------------------------------------------

std::string AppMacroHost::ProgramFolder() { return app_.GetProgramFolder(); }

ProgramStart AppMacroHost::StartExecutable(const std::string& path, const std::vector<std::string>& arguments) {
  platform::ProgramStartRequest request;
  request.path = path;
  request.arguments = arguments;
  request.pathFromOutside = true;
  // The path and its arguments come from the program: the user decides,
  // once for each path while the program runs.
  request.confirm = [this, &arguments](const std::string& p) {
    if (allowed_.count(p)) return true;
    std::string named = p;
    for (const std::string& a : arguments) named += " " + a;
    const std::string question =
        platform::ResStringWith(kMsgStartExecutable, "A program asks to start\n\n%s\n\nStart it?", named);
    // The second button, No, is the default, so pressing Enter without reading does not start
    // anything.
    const int answer = app_.ShowMessageBox(question, platform::kMbYesNo | platform::kMbDefButton2 |
                                                         platform::kMbIconQuestion);
    // A refusal is not remembered: the next attempt with the same path asks again.
    if (answer != platform::kIdYes) return false;
    allowed_.insert(p);
    return true;
  };
  switch (platform::StartProgram(request)) {
    case platform::ProgramStartResult::kStarted: return ProgramStart::kStarted;
    case platform::ProgramStartResult::kNotConfirmed: return ProgramStart::kRefused;
    // Every result other than started or not confirmed reaches the program as a plain failure.
    default: return ProgramStart::kFailed;
  }
}

// ---- The active drawing ----------------------------------------------------------------------------

DrawingFrame AppMacroHost::Frame() {
  DrawingFrame f;
  if (CHALVDoc* doc = Document()) {
    const double* origin = doc->GetOrigin();
    f.origin = PointRecord{origin[0], origin[1], origin[2], 1.0, 0};
    // A drawing unit of 0 is replaced by 1, so that scaling by the unit cannot collapse lengths or
    // divide by zero.
    f.unit = doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  }
  // A setting of the application and not of the drawing, so it is filled in even when no drawing
  // is open.
  f.negateZ = app_.m_nCoordSystem == 1;
  return f;
}

NumberSettings AppMacroHost::Numbers() { return CurrentNumberSettings(); }

int AppMacroHost::EntityCount() {
  CHALVDoc* doc = Document();
  return doc ? doc->GetEntityCount() : 0;
}

// Copies one entity out of the drawing. count receives the entity's full number of points, even
// when fewer fit: with 10 points and maxPoints 4, four are copied and count is 10. On a bad index
// it returns false and leaves the outputs untouched.
bool AppMacroHost::ReadEntity(int index, EntityRecord& record, PointRecord* points, int maxPoints, int& count,
                              std::string& text) {
  CHALVDoc* doc = Document();
  if (!doc || index < 0 || index >= doc->GetEntityCount()) return false;
  // The whole entity is read; the program keeps the first points.
  const int n = std::max(doc->GetEntityPointCount(index), 0);
  // Sized by the entity and not by maxPoints, because GetEntity is not told a limit for the
  // points; two records are kept in reserve, which also keeps the buffer non-empty for an entity
  // without points.
  std::vector<PointRecord> all(static_cast<std::size_t>(n) + 2);
  std::vector<char> chars(kEntityTextMax + 1, '\0');
  // Goes in as the room for text and comes back as its length. The clamp below keeps a negative or
  // too large value from reaching the assign.
  std::int32_t length = static_cast<std::int32_t>(kEntityTextMax);
  doc->GetEntity(index, record, all.data(), chars.data(), &length);
  length = std::clamp<std::int32_t>(length, 0, static_cast<std::int32_t>(kEntityTextMax));
  count = n;
  for (int i = 0; i < n && i < maxPoints; ++i) points[i] = all[static_cast<std::size_t>(i)];
  text.assign(chars.data(), static_cast<std::size_t>(length));
  // The text ends at its first NUL, even if the reported length runs past it.
  if (const std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
  return true;
}

int AppMacroHost::EntityAttribute(int index, int attribute) {
  CHALVDoc* doc = Document();
  if (!doc || index < 0 || index >= doc->GetEntityCount()) return 0;
  // The color holds its first component in the low byte: for 0x02332211, attributes 5, 6 and 7
  // give 0x11, 0x22 and 0x33.
  const auto color = static_cast<std::uint32_t>(doc->GetEntityColor(index));
  switch (attribute) {
    case 1: return static_cast<int>(doc->GetEntityType(index));
    case 2: return doc->GetEntityFlags(index);
    case 3: return doc->GetEntityLayer(index);
    case 4: return doc->GetEntityGroup(index) & 0x3FFF;
    case 5: return static_cast<int>(color & 0xFF);
    case 6: return static_cast<int>((color >> 8) & 0xFF);
    case 7: return static_cast<int>((color >> 16) & 0xFF);
    // Any attribute number outside 1 to 7 lands here, and SetEntityAttribute treats it the same
    // way, so reads and writes agree.
    default: return doc->GetEntitySolid(index) & 0x3FFF;
  }
}

void AppMacroHost::SetEntityAttribute(int index, int attribute, int value) {
  CHALVDoc* doc = Document();
  if (!doc || index < 0 || index >= doc->GetEntityCount()) return;
  // Replaces one color byte and keeps the other two; the top byte always becomes 2. Setting
  // attribute 6 to 0x1FF on 0x02332211 uses 0xFF and stores 0x0233FF11.
  auto setByte = [&](int shift) {
    auto color = static_cast<std::uint32_t>(doc->GetEntityColor(index)) & 0x00FFFFFFu;
    color = (color & ~(0xFFu << shift)) | ((static_cast<std::uint32_t>(value) & 0xFFu) << shift);
    doc->SetEntityColor(index, static_cast<std::int32_t>(color | 0x02000000u));
  };
  switch (attribute) {
    case 1: doc->SetEntityType(index, static_cast<unsigned>(value) & 0xFFu); break;
    // The value counts as on or off here, although reading gives the whole flags. Nothing is done
    // if the mark already agrees; otherwise the flag and the selection list change together, since
    // one without the other would leave the selection inconsistent.
    case 2: {
      const bool selected = (doc->GetEntityFlags(index) & kMarkSelectedBit) != 0;
      if (value == 0 && selected) {
        doc->SetEntityFlags(index, doc->GetEntityFlags(index) & ~kMarkSelectedBit);
        doc->SetSelectionListMember(index, 0);
      } else if (value != 0 && !selected) {
        doc->SetEntityFlags(index, 1);
        doc->SetSelectionListMember(index, 1);
      }
      break;
    }
    case 3: doc->SetEntityLayer(index, value & 0xFF); break;
    // Masking to 14 bits keeps the value non-negative in 16 bits and matches the mask used on
    // reading: 0x4001 is stored as 1.
    case 4: doc->SetEntityGroup(index, static_cast<std::int16_t>(value & 0x3FFF)); break;
    case 5: setByte(0); break;
    case 6: setByte(8); break;
    case 7: setByte(16); break;
    default: doc->SetEntitySolid(index, static_cast<std::int16_t>(value & 0x3FFF)); break;
  }
}

int AppMacroHost::SelectedCount() {
  CHALVDoc* doc = Document();
  return doc ? doc->CountSelected() : 0;
}

int AppMacroHost::NthSelected(int n) {
  CHALVDoc* doc = Document();
  return doc ? doc->FindNthSelected(n) : 0;
}

int AppMacroHost::LayerStatus(int layer) {
  CHALVDoc* doc = Document();
  // Layer numbers wrap into 0 to 255: 256 means layer 0 and -1 means layer 255.
  return doc ? doc->GetLayerStatus(layer & 255) : 0;
}

void AppMacroHost::SetLayerStatus(int layer, int status) {
  if (CHALVDoc* doc = Document()) doc->SetLayerStatus(layer & 255, status);
}

int AppMacroHost::CurrentLayer() {
  CHALVDoc* doc = Document();
  return doc ? doc->m_nLayer : 0;
}

void AppMacroHost::SetCurrentLayer(int layer) {
  if (CHALVDoc* doc = Document()) doc->m_nLayer = static_cast<std::int16_t>(layer & 255);
}

bool AppMacroHost::CursorPoint(PointRecord& out) {
  CHALVDoc* doc = Document();
  CHALVView* view = doc ? doc->ActiveDrawingView() : nullptr;
  // Without a view there is no cursor; out keeps its old content and the caller must look at the
  // result.
  if (!view) return false;
  out = view->cursorPoint;
  return true;
}

PointRecord AppMacroHost::ReferencePoint() {
  // Without a drawing, all three coordinates carry the value for an unset point.
  PointRecord p{kUnsetPoint, kUnsetPoint, kUnsetPoint, 1.0, 0};
  if (CHALVDoc* doc = Document())
    p = PointRecord{doc->m_engine.referencePoint[0], doc->m_engine.referencePoint[1],
                    doc->m_engine.referencePoint[2], 1.0, 0};
  return p;
}

void AppMacroHost::SetReferencePoint(const PointRecord& point) {
  if (CHALVDoc* doc = Document()) {
    doc->m_engine.referencePoint[0] = point.x;
    doc->m_engine.referencePoint[1] = point.y;
    doc->m_engine.referencePoint[2] = point.z;
  }
}

void AppMacroHost::SetPointsWanted(int count) {
  if (CHALVDoc* doc = Document()) doc->m_nMacroPointsWanted = count;
}

// Without a drawing this succeeds with a volume of 0; false is kept for a measurement that did not
// return 1.
bool AppMacroHost::SolidVolume(int solid, double& out) {
  out = 0.0;
  CHALVDoc* doc = Document();
  if (!doc) return true;
  CHALVSolid measure(doc);
  return measure.SurfaceAreaAndVolume(solidcmd::kMacroVolume, nullptr, 0, solid, &out) == 1;
}

bool AppMacroHost::WorldToView(const PointRecord& world, double& x, double& y) {
  CHALVDoc* doc = Document();
  CHALVView* view = doc ? doc->ActiveDrawingView() : nullptr;
  if (!view) return false;
  // The view fills a whole point record, of which only x and y are passed on; without a view both
  // stay unchanged.
  PointRecord out{};
  view->WorldToView(world, out);
  x = out.x;
  y = out.y;
  return true;
}

}  // namespace macro
