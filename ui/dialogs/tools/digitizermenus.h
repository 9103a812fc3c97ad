#pragma once
// The digitizer menus of the main frame (commands 10531 to 10538): any
// number of menus, each a rectangle of the tablet with its own tablet
// context whose packets come here. A menu is laid out by three presses on
// the tablet (two corners and the reference point) or by three points of
// the drawing; then cell by cell a command name and two corners; it is
// saved to and loaded from a .DGM file (loading places it at a new
// reference point), and the open ones are listed in the settings (section
// "Digitizer Menu") for the next start. With no menu step running, a press
// over a cell runs the cell's command line as if typed.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/dialogs/filedialog.h"
#include "platform/window/messages.h"
#include "platform/window/tablet.h"
#include "ui/dialogs/tools/digitizermenu.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;
class CMainFrame;
struct CommandUpdateState;

class DigitizerMenus : public platform::MessageTarget {
 public:
  static constexpr std::uint16_t kCmdCreate = 10531;
  static constexpr std::uint16_t kCmdClose = 10532;
  static constexpr std::uint16_t kCmdSave = 10533;
  static constexpr std::uint16_t kCmdAddCells = 10534;
  static constexpr std::uint16_t kCmdRemoveCell = 10535;
  static constexpr std::uint16_t kCmdLoad = 10537;
  static constexpr std::uint16_t kCmdCellCommand = 10538;
  static constexpr int kFromDigitizer = 3423;
  static constexpr int kFromDrawing = 3424;

  // What the next tablet press is for.
  enum InputMode : int {
    kRunCell = 0,
    kMenuPoints = 1,   // the three points of a new menu
    kPickSave = 2,     // the menu to save
    kPickClose = 4,    // the menu to close
    kReferencePoint = 5,  // where a loaded menu goes
    kCellCorners = 6,  // the two corners of a new cell
    kPickRemove = 7,   // the cell to remove
    kPickAddCells = 8, // the menu to add cells to
  };

  struct Menu {
    std::string fileName;  // empty until saved
    bool open = true;
    DigitizerMenuLayout layout;
    std::unique_ptr<platform::TabletContext> context;
  };

  DigitizerMenus(CHALVApp& app, CMainFrame& frame);
  ~DigitizerMenus() override;

  bool HandleCommand(std::uint16_t commandId);
  bool UpdateCommand(CommandUpdateState& state);
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // ---- The steps (public for the tests) -------------------------------------------------
  // A new menu named so, active, with a context of its own when there is a
  // tablet; false when none could be opened (the user is told).
  bool AddMenu(const std::string& fileName);
  // The menu's rectangle from three points (tablet units): the first two
  // span it, the third is its reference point; then the cell command is
  // asked for. False with fewer points.
  bool SetMenuArea(const PointRecord* points, int count);
  // A new cell of the active menu from two corners (output units), with
  // the command asked for last; then the next command is asked for.
  bool AddCell(const PointRecord* points, int count);
  // Marks the first valid cell at the point removed.
  void RemoveCell(std::int32_t x, std::int32_t y);
  void CloseMenu();
  // Writes the active menu to its file (asking for a name when it has
  // none); false when nothing was written.
  bool SaveMenu();
  // The active menu placed with its reference point at (x, y).
  bool PlaceLoadedMenu(std::int32_t x, std::int32_t y);
  // Runs the command line of the active menu's cell at the point.
  bool RunCell(std::int32_t x, std::int32_t y);
  // One tablet press of a menu's context (x, y as the packet gives them).
  bool OnPress(std::size_t menu, std::int32_t x, std::int32_t y);
  // Points entered in the drawing for 10531 or 10538 ("From Drawing").
  void OnDrawingPoints(CHALVDoc& doc, CHALVView* view, std::uint16_t commandId, const PointRecord* points,
                       std::int32_t count);
  // Reads a .DGM file into a new menu, waiting for its reference point;
  // false (the user told, nothing changed) when it cannot be read.
  bool LoadMenuFile(const std::string& path);

  const std::vector<Menu>& Menus() const { return menus_; }
  int ActiveMenu() const { return active_; }
  int Mode() const { return mode_; }
  int CreateMode() const { return createMode_; }
  const std::string& PendingCommand() const { return commandText_; }
  // Answers the save and open dialogs in place of them (tests).
  platform::FileDialogPresenter filePresenter;

 private:
  void Create();
  void AskCellCommand();
  void StartOn(std::uint16_t commandId);
  void FinishOn(std::uint16_t commandId);
  void Reset();
  void StoreList();
  void RestoreList();
  platform::TabletContextRecord MenuRecord(std::size_t index) const;
  bool ToTablet(CHALVView* view, const PointRecord& world, std::int32_t& x, std::int32_t& y) const;
  void Tell(const std::string& text);

  CHALVApp& app_;
  CMainFrame& frame_;
  std::vector<Menu> menus_;
  int active_ = -1;
  int mode_ = kRunCell;
  int createMode_ = kFromDigitizer;
  bool loadedFromFile_ = false;
  std::string commandText_;
  std::array<PointRecord, 3> points_{};
  int pointCount_ = 0;
  // The tablet point of a "From Drawing" menu's origin.
  std::int32_t originX_ = 0;
  std::int32_t originY_ = 0;
  bool finishing_ = false;
};
