/*
 * Keeps the digitizer menus and runs their commands. HandleCommand sets mode_ to the awaited step
 * and starts the matching command; the points then arrive either as tablet presses, through
 * WindowProc and OnPress, or from the drawing, through OnDrawingPoints. Both paths end in
 * SetMenuArea and AddCell, while other presses pick a menu or run a cell. active_ indexes the menu
 * being worked on and is -1 when there is none. The names of open, saved menus are kept in the
 * settings, from which the constructor reloads them.
 */
#include "ui/dialogs/tools/digitizermenus.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "app/commandids.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/typedcmd.h"
#include "document/digitizerpoints.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/tools/digitizerdialogs.h"
#include "view/halvview.h"

namespace {

constexpr const char* kSection = "Digitizer Menu";
constexpr unsigned kMsgNoContext = 64334;  // "Could not open digitizer context. ..."
constexpr const char* kFilter = "Digitizer menu (*.DGM)|*.DGM|";
// The packets a menu context reports: cursor, buttons, x and y.
constexpr std::uint32_t kMenuPacketData =
    platform::kPacketCursor | platform::kPacketButtons | platform::kPacketX | platform::kPacketY;

// Clamps before the cast, since converting a double outside the integer's range is undefined. So
// 3e9 becomes 2147483647, -2.7 becomes -2, and NaN or infinity becomes 0.
std::int32_t Truncated(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool ReadWholeFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // Asks for one byte more than the limit: a file that is too large then yields a text that
  // ParseDigitizerMenu refuses by its size, without being read to its end.
  text.assign(kDigitizerFileMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return true;
}

}  // namespace

DigitizerMenus::DigitizerMenus(CHALVApp& app, CMainFrame& frame)
    : platform::MessageTarget(*frame.Loop()), app_(app), frame_(frame) {
  // The handler captures this object, so the destructor has to take it back before the object
  // goes.
  SetDigitizerPointsHandler([this](CHALVDoc& doc, CHALVView* view, std::uint16_t id, const PointRecord* points,
                                   std::int32_t count) { OnDrawingPoints(doc, view, id, points, count); });
  RestoreList();
}

DigitizerMenus::~DigitizerMenus() { SetDigitizerPointsHandler({}); }

void DigitizerMenus::Tell(const std::string& text) { app_.ShowMessageBox(text); }

// Ends the step in progress and drops the points collected so far. active_ and createMode_ are
// kept, as later steps still need them.
void DigitizerMenus::Reset() {
  mode_ = kRunCell;
  pointCount_ = 0;
}

// Without an active drawing no command starts, but the mode set by the caller still decides what
// the next press does.
void DigitizerMenus::StartOn(std::uint16_t commandId) {
  if (CHALVDoc* doc = frame_.GetActiveChildDocument()) app_.StartCommand(doc, commandId, kStartEndRunning);
}

void DigitizerMenus::FinishOn(std::uint16_t commandId) {
  // Points from the drawing arrive while the engine finishes the command.
  if (finishing_) return;
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  if (!doc || doc->m_wRunningCommand != commandId) return;
  // While the flag is up, OnDrawingPoints ignores the points that finishing the command hands
  // over, so they are not taken as a new menu or cell.
  finishing_ = true;
  doc->ExecuteCommand(commandId, kFinishImmediate, 0, nullptr);
  finishing_ = false;
}

// Describes the tablet context of one menu. Its input is the menu's rectangle and its output
// starts at 0, 0 with the same extents, so packets arrive relative to the menu's corner, the same
// coordinates the cells use. With an origin of 1000 and an extent of 500, a press at 1200 is
// reported as 200.
platform::TabletContextRecord DigitizerMenus::MenuRecord(std::size_t index) const {
  platform::TabletContextRecord record;
  platform::DefaultTabletContext(record);
  record.name = "Menu " + std::to_string(index);
  record.options = platform::kContextMessages | platform::kContextAnyWindow;
  record.messageBase = platform::kTabletPacketMessage;
  record.packetData = kMenuPacketData;
  // Buttons are reported in relative mode: each packet carries a change of one button, with the
  // kind of change in the high word that WindowProc tests.
  record.packetMode = platform::kPacketButtons;
  record.moveMask = kMenuPacketData;
  record.buttonUpMask = record.buttonDownMask;
  const DigitizerMenuLayout& layout = menus_[index].layout;
  // A menu without its rectangle yet takes the whole tablet as it is.
  if (layout.input.extentX > 0 || layout.input.extentY > 0) {
    record.input = layout.input;
    record.output = {0, 0, layout.input.extentX, layout.input.extentY};
  }
  return record;
}

bool DigitizerMenus::AddMenu(const std::string& fileName) {
  Menu menu;
  menu.fileName = fileName;
  // The menu is added before its context is opened because MenuRecord reads it from the list. It
  // stays there even when false is returned; the caller decides whether to drop it.
  menus_.push_back(std::move(menu));
  active_ = static_cast<int>(menus_.size()) - 1;
  platform::TabletContextRecord probe;
  if (Loop() && platform::DefaultTabletContext(probe))
    menus_.back().context = platform::TabletContext::Open(*Loop(), Handle(), MenuRecord(menus_.size() - 1));
  if (!menus_.back().context) {
    Tell(platform::ResString(kMsgNoContext, "Could not open digitizer context. WinTab services not available."));
    return false;
  }
  return true;
}

void DigitizerMenus::Create() {
  createMode_ = kFromDigitizer;
  CDigitizerMenuDialog dialog(*Loop(), frame_.Window());
  {
    ModalScope modal(&frame_);
    frame_.CenterOverFrame(dialog);
    if (dialog.DoModal() != platform::kIdOkButton) return;
  }
  createMode_ = dialog.createMode;
  loadedFromFile_ = false;
  // Without a context no press arrives: a menu from the tablet cannot be
  // laid out; one from the drawing can, and be saved.
  if (!AddMenu({}) && createMode_ == kFromDigitizer) {
    menus_.pop_back();
    // The last remaining menu becomes active, or -1 when the list is now empty.
    active_ = static_cast<int>(menus_.size()) - 1;
    return;
  }
  mode_ = kMenuPoints;
  pointCount_ = 0;
  StartOn(kCmdCreate);
}

// Points 0 and 1 are opposite corners in either order, and point 2 is the reference point. Corners
// (300, 50) and (100, 200) give the origin (100, 50) and the extents 200 and 150.
bool DigitizerMenus::SetMenuArea(const PointRecord* points, int count) {
  Reset();
  FinishOn(kCmdCreate);
  if (count < 3 || active_ < 0) return false;
  Menu& menu = menus_[static_cast<std::size_t>(active_)];
  const double left = std::min(points[0].x, points[1].x);
  const double bottom = std::min(points[0].y, points[1].y);
  menu.layout.input = {Truncated(left), Truncated(bottom), Truncated(std::fabs(points[1].x - points[0].x)),
                       Truncated(std::fabs(points[1].y - points[0].y))};
  menu.layout.referenceX = Truncated(points[2].x);
  menu.layout.referenceY = Truncated(points[2].y);
  // The context was opened before the rectangle was known; from here on its packets are relative
  // to the menu.
  if (menu.context) menu.context->Set(MenuRecord(static_cast<std::size_t>(active_)));
  // Posted so that the question for the first cell opens after the current press or point handling
  // has returned.
  app_.PostFrameCommand(kCmdCellCommand);
  return true;
}

// One round of adding cells. OK keeps the command word and waits for two corners; AddCell then
// posts this command again, so the question returns until the user declines it. That ends the
// adding and saves the menu.
void DigitizerMenus::AskCellCommand() {
  if (active_ < 0) return;
  CDigitizerMenuCommandDialog dialog(*Loop(), frame_.Window());
  int result = 0;
  {
    ModalScope modal(&frame_);
    frame_.CenterOverFrame(dialog);
    result = dialog.DoModal();
  }
  if (result == platform::kIdOkButton) {
    commandText_ = dialog.command;
    mode_ = kCellCorners;
    pointCount_ = 0;
    StartOn(kCmdCellCommand);
    return;
  }
  Reset();
  SaveMenu();
  // A menu laid out in the drawing gives up its tablet context once its cells are done.
  if (createMode_ == kFromDrawing) menus_[static_cast<std::size_t>(active_)].context.reset();
}

bool DigitizerMenus::AddCell(const PointRecord* points, int count) {
  Reset();
  FinishOn(kCmdCellCommand);
  if (count < 2 || active_ < 0) return false;
  DigitizerCell cell;
  // The corners may come in any order: (40, 10) and (10, 30) give left 10, right 40, top 30 and
  // bottom 10, as FindDigitizerCell requires.
  cell.left = Truncated(std::min(points[0].x, points[1].x));
  cell.right = Truncated(std::max(points[0].x, points[1].x));
  cell.top = Truncated(std::max(points[0].y, points[1].y));
  cell.bottom = Truncated(std::min(points[0].y, points[1].y));
  cell.command = commandText_;
  std::vector<DigitizerCell>& cells = menus_[static_cast<std::size_t>(active_)].layout.cells;
  // Removed cells keep their slots and count here as well. At the limit nothing is posted, so the
  // round of questions ends.
  if (cells.size() >= kMaxDigitizerCells) return false;
  cells.push_back(std::move(cell));
  app_.PostFrameCommand(kCmdCellCommand);
  return true;
}

void DigitizerMenus::RemoveCell(std::int32_t x, std::int32_t y) {
  Reset();
  FinishOn(kCmdRemoveCell);
  if (active_ < 0) return;
  std::vector<DigitizerCell>& cells = menus_[static_cast<std::size_t>(active_)].layout.cells;
  const int hit = FindDigitizerCell(cells, x, y);
  // The cell is only marked, so the other cells keep their indexes; FormatDigitizerMenu leaves it
  // out at the next save.
  if (hit >= 0) cells[static_cast<std::size_t>(hit)].valid = false;
}

void DigitizerMenus::CloseMenu() {
  Reset();
  if (active_ < 0) return;
  Menu& menu = menus_[static_cast<std::size_t>(active_)];
  // The entry stays in the list so that the indexes of the other menus hold; the flag makes
  // SaveMenu and StoreList pass over it.
  menu.open = false;
  menu.context.reset();
  StoreList();
}

bool DigitizerMenus::SaveMenu() {
  Reset();
  FinishOn(kCmdSave);
  if (active_ < 0) return false;
  Menu& menu = menus_[static_cast<std::size_t>(active_)];
  if (!menu.open) return false;
  // The name is asked for only once. Cancelling returns false and leaves the menu unnamed, so the
  // next save asks again.
  if (menu.fileName.empty()) {
    platform::FileDialogRequest request;
    request.save = true;
    request.flags = platform::kOfnHideReadOnly;
    request.filters = platform::ParseFilterText(kFilter);
    request.defaultExtension = "DGM";
    request.initialName = "*.DGM";
    platform::FileDialogResult result;
    {
      ModalScope modal(&frame_);
      result = platform::RunFileDialog(request, frame_.Window(), filePresenter);
    }
    if (!result.confirmed || result.paths.empty()) return false;
    menu.fileName = result.paths.front();
  }
  std::ofstream out(menu.fileName, std::ios::binary | std::ios::trunc);
  out << FormatDigitizerMenu(menu.layout);
  // Closing flushes the buffer, so the test below also catches a write that fails only at that
  // point.
  out.close();
  if (!out) {
    Tell("The digitizer menu could not be written to " + menu.fileName + ".");
    return false;
  }
  StoreList();
  return true;
}

bool DigitizerMenus::LoadMenuFile(const std::string& path) {
  std::string text;
  DigitizerMenuLayout layout;
  // The file is read and checked before AddMenu, so a refused one leaves the list of menus
  // unchanged.
  if (!ReadWholeFile(path, text) || !ParseDigitizerMenu(text, layout)) {
    app_.ShowCaptionedMessageBox("Command failed.", "Error");
    return false;
  }
  loadedFromFile_ = true;
  const bool withContext = AddMenu(path);
  // AddMenu adds the entry even when it returns false, so back() is the new menu in both cases.
  menus_.back().layout = std::move(layout);
  if (!withContext) {
    // No press can place it: it stays where the file put it.
    StoreList();
    return true;
  }
  // The next press gives its reference point: the whole tablet counts.
  platform::TabletContextRecord record = MenuRecord(menus_.size() - 1);
  // The defaults replace the menu's own rectangle, so the reference press may fall anywhere on the
  // tablet. PlaceLoadedMenu puts the rectangle back.
  platform::DefaultTabletContext(record);
  record.name = "Menu " + std::to_string(menus_.size() - 1);
  record.options = platform::kContextMessages | platform::kContextAnyWindow;
  record.packetData = kMenuPacketData;
  record.packetMode = platform::kPacketButtons;
  menus_.back().context->Set(record);
  mode_ = kReferencePoint;
  pointCount_ = 0;
  StartOn(kCmdLoad);
  return true;
}

bool DigitizerMenus::PlaceLoadedMenu(std::int32_t x, std::int32_t y) {
  Reset();
  FinishOn(kCmdLoad);
  if (menus_.empty()) return false;
  active_ = static_cast<int>(menus_.size()) - 1;
  Menu& menu = menus_.back();
  // When the moved rectangle would not fit, the layout keeps the place from the file, and the
  // context is still set to that rectangle.
  const bool moved = MoveDigitizerMenu(menu.layout, x, y);
  if (menu.context) menu.context->Set(MenuRecord(menus_.size() - 1));
  StoreList();
  return moved;
}

bool DigitizerMenus::RunCell(std::int32_t x, std::int32_t y) {
  if (active_ < 0) return false;
  const Menu& menu = menus_[static_cast<std::size_t>(active_)];
  const int hit = FindDigitizerCell(menu.layout.cells, x, y);
  if (hit < 0) return false;
  // The line is a copy, so it does not depend on the cell while the command runs.
  std::string line = menu.layout.cells[static_cast<std::size_t>(hit)].command;
  CHVCmd parser(frame_.GetActiveChildDocument(), &app_);
  return parser.ExecuteLine(line) != 0;
}

// Acts on a press in two stages. Modes that collect points accept only presses on the active menu
// and ignore others by returning false. In the remaining modes the pressed menu first becomes the
// active one, and the mode then decides what is done with it.
bool DigitizerMenus::OnPress(std::size_t index, std::int32_t x, std::int32_t y) {
  if (index >= menus_.size()) return false;
  const bool ofActive = static_cast<int>(index) == active_;
  switch (mode_) {
    case kMenuPoints:
      if (!ofActive || createMode_ != kFromDigitizer) return false;
      points_[static_cast<std::size_t>(pointCount_++)] = PointRecord{double(x), double(y), 0.0, 0.0, 0};
      // The third point completes the menu, and SetMenuArea resets the counter, so the next press
      // cannot write past these slots.
      if (pointCount_ == 3) SetMenuArea(points_.data(), 3);
      return true;
    case kReferencePoint:
      if (!ofActive) return false;
      PlaceLoadedMenu(x, y);
      return true;
    case kCellCorners:
      // The test differs from the one for the menu's points because adding cells to an existing
      // menu sets createMode_ to 0, and its corners come from the tablet.
      if (!ofActive || createMode_ == kFromDrawing) return false;
      points_[static_cast<std::size_t>(pointCount_++)] = PointRecord{double(x), double(y), 0.0, 0.0, 0};
      if (pointCount_ == 2) AddCell(points_.data(), 2);
      return true;
    default: break;
  }
  active_ = static_cast<int>(index);
  switch (mode_) {
    case kPickSave: SaveMenu(); return true;
    case kPickClose: CloseMenu(); return true;
    case kPickRemove: RemoveCell(x, y); return true;
    case kPickAddCells: AskCellCommand(); return true;
    default: RunCell(x, y); return true;
  }
}

bool DigitizerMenus::ToTablet(CHALVView* view, const PointRecord& world, std::int32_t& x, std::int32_t& y) const {
  if (!view) return false;
  platform::IntPoint client{};
  view->WorldToClient(world, client);
  // Tablet units are screen pixels, y upward from the window's bottom.
  x = client.x;
  // Client y grows downward, so it is flipped: in a window 600 high, a client y of 100 becomes
  // 500. Without a view nothing is written, and the callers' values stay at zero.
  y = view->clientHeight - client.y;
  return true;
}

void DigitizerMenus::OnDrawingPoints(CHALVDoc&, CHALVView* view, std::uint16_t commandId, const PointRecord* points,
                                     std::int32_t count) {
  // Takes the drawing's points only for a menu being laid out there, and not while FinishOn is
  // itself ending the command.
  if (finishing_ || createMode_ != kFromDrawing || active_ < 0) return;
  // With the flag up, the FinishOn calls inside SetMenuArea and AddCell return at once.
  finishing_ = true;  // the engine finishes the command itself
  if (commandId == kCmdCreate && mode_ == kMenuPoints && count >= 3) {
    std::array<std::int32_t, 3> x{};
    std::array<std::int32_t, 3> y{};
    for (std::size_t i = 0; i < 3; ++i) ToTablet(view, points[i], x[i], y[i]);
    // The menu's lower left corner is kept, because later cells must be measured from it. With
    // menu corners at x = 200 and 500 the menu runs from 0 to 300, and a cell corner at 250
    // becomes 50.
    originX_ = std::min(x[0], x[1]);
    originY_ = std::min(y[0], y[1]);
    std::array<PointRecord, 3> tablet{};
    for (std::size_t i = 0; i < 3; ++i)
      tablet[i] = PointRecord{double(std::int64_t{x[i]} - originX_), double(std::int64_t{y[i]} - originY_), 0, 0, 0};
    SetMenuArea(tablet.data(), 3);
  } else if (commandId == kCmdCellCommand && mode_ == kCellCorners && count >= 2) {
    std::array<PointRecord, 2> tablet{};
    for (std::size_t i = 0; i < 2; ++i) {
      std::int32_t x = 0;
      std::int32_t y = 0;
      ToTablet(view, points[i], x, y);
      tablet[i] = PointRecord{double(std::int64_t{x} - originX_), double(std::int64_t{y} - originY_), 0, 0, 0};
    }
    AddCell(tablet.data(), 2);
  }
  finishing_ = false;
}

void DigitizerMenus::StoreList() {
  int n = 0;
  // Numbers run from 1 without gaps, whichever menus are skipped. Entries left from a longer list
  // may remain, but RestoreList stops at Count.
  for (const Menu& menu : menus_)
    if (menu.open && !menu.fileName.empty()) WriteIniString(kSection, "Menu" + std::to_string(++n), menu.fileName);
  WriteIniInt(kSection, "Count", n);
}

void DigitizerMenus::RestoreList() {
  // The clamp bounds the work that a damaged setting could cause.
  const int count = std::clamp(ReadIniInt(kSection, "Count", 0), 0, 100);
  platform::TabletContextRecord probe;
  const bool tablet = Loop() && platform::DefaultTabletContext(probe);
  for (int i = 1; i <= count; ++i) {
    const std::string path = ReadIniString(kSection, "Menu" + std::to_string(i));
    std::string text;
    DigitizerMenuLayout layout;
    // A file that is gone or breaks a rule is passed over without a message, and the rest are
    // still loaded.
    if (path.empty() || !ReadWholeFile(path, text) || !ParseDigitizerMenu(text, layout)) continue;
    Menu menu;
    menu.fileName = path;
    menu.layout = std::move(layout);
    menus_.push_back(std::move(menu));
    // Without a tablet the menu is still listed, so it can be saved or given more cells.
    if (tablet)
      menus_.back().context = platform::TabletContext::Open(*Loop(), Handle(), MenuRecord(menus_.size() - 1));
    active_ = static_cast<int>(menus_.size()) - 1;
  }
}

bool DigitizerMenus::HandleCommand(std::uint16_t commandId) {
  if (!Loop()) return false;
  // A step that needs a press acts on the active menu at once when no
  // menu has a context to press on.
  const bool pressable = std::any_of(menus_.begin(), menus_.end(), [](const Menu& m) { return m.context != nullptr; });
  switch (commandId) {
    case kCmdCreate: Create(); return true;
    case kCmdClose:
      if (pressable) {
        mode_ = kPickClose;
        StartOn(commandId);
      } else {
        CloseMenu();
      }
      return true;
    case kCmdSave:
      if (pressable) {
        mode_ = kPickSave;
        StartOn(commandId);
      } else {
        SaveMenu();
      }
      return true;
    case kCmdAddCells:
      // With the mark of a menu from the drawing cleared, OnPress takes the corners from the
      // tablet and AskCellCommand leaves the context open.
      createMode_ = 0;
      if (pressable) {
        mode_ = kPickAddCells;
        StartOn(commandId);
      } else {
        AskCellCommand();
      }
      return true;
    case kCmdRemoveCell:
      // Only a press can tell which cell is meant, so there is no way to act at once as the other
      // commands do.
      if (!pressable) {
        Tell(platform::ResString(kMsgNoContext, "Could not open digitizer context. WinTab services not available."));
        return true;
      }
      mode_ = kPickRemove;
      StartOn(commandId);
      return true;
    case kCmdLoad: {
      platform::FileDialogRequest request;
      request.flags = platform::kOfnHideReadOnly | platform::kOfnFileMustExist;
      request.filters = platform::ParseFilterText(kFilter);
      request.defaultExtension = "DGM";
      platform::FileDialogResult result;
      {
        ModalScope modal(&frame_);
        result = platform::RunFileDialog(request, frame_.Window(), filePresenter);
      }
      // A cancelled file dialog changes nothing, yet the command still counts as handled.
      if (result.confirmed && !result.paths.empty()) LoadMenuFile(result.paths.front());
      return true;
    }
    case kCmdCellCommand: AskCellCommand(); return true;
    default: return false;
  }
}

// Returns true for the commands that belong to the menus, even where the state is left as it was;
// false leaves the command to others.
bool DigitizerMenus::UpdateCommand(CommandUpdateState& state) {
  switch (state.id) {
    case kCmdClose:
    case kCmdSave:
    case kCmdAddCells:
    case kCmdRemoveCell: state.Enable(!menus_.empty()); return true;
    case kCmdCellCommand: state.Enable(active_ >= 0); return true;
    case kCmdCreate:
    case kCmdLoad: return true;
    default: return false;
  }
}

platform::LResult DigitizerMenus::WindowProc(platform::MsgId message, platform::WParam wParam,
                                             platform::LParam lParam) {
  if (message != platform::kTabletPacketMessage) return 0;
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    platform::TabletContext* context = menus_[i].context.get();
    // The message carries the context's handle in lParam and the packet's serial number in wParam;
    // the handle finds the menu that was pressed.
    if (!context || context->Handle() != static_cast<platform::TabletContextHandle>(lParam)) continue;
    platform::TabletPacket packet;
    if (!context->TakePacket(static_cast<std::uint32_t>(wParam), packet)) return 0;
    // The high word holds the kind of button change. Releases and plain movement stop here, so one
    // click counts as one point.
    if ((packet.buttons >> 16) != platform::kButtonPressed) return 0;
    return OnPress(i, packet.x, packet.y) ? 1 : 0;
  }
  return 0;
}
