#pragma once
// The hot toolboxes: the user's own toolboxes (up to 40, each of up to 48
// buttons) of built-in commands and of user tools that run or open a file
// (macro programs, executables, images, files to import, symbols, drawings
// to merge). Map of this header:
//   HotToolboxButton      one button record (541 bytes, packed), kept 48 to a
//                         movable block by each toolbox
//   user-tool id blocks   the six 500-id blocks and the files each accepts
//   ToolboxKeySource      the keys of one section the button lists are read
//                         from (the per-user store's file, a ".hvt" file)
//   ReadHotToolboxButtons  a button list with its bounds and checks
//   CHVHotToolBar         the bar: its buttons, their images, the click that
//                         posts a user tool's message to the frame
//   CMacroToolbox         the four command-recorder buttons
// The frame's side (creating, filling, refreshing, deleting, saving the
// toolboxes) is in hottoolbox_frame.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/toolbarbase.h"
#include "platform/draw/image.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"

namespace platform {
class ProfileFile;
}  // namespace platform

inline constexpr int kHotToolboxButtonMax = 48;
inline constexpr std::size_t kHotToolPathMax = 260;
inline constexpr std::size_t kHotToolTextMax = 9;  // at most 8 shown
inline constexpr std::size_t kHotToolboxNameMax = 20;
// The first control id of the toolbox bars: slot s has 3304 + s.
inline constexpr int kHotToolboxFirstBarId = 3304;
// Frame commands 10558 + s show or hide the toolbox of slot s.
inline constexpr std::uint16_t kCmdShowHotToolboxFirst = 10558;
// The frame's message when a Main Toolbox button is dropped on a toolbox
// (wParam the command, low word of lParam the slot).
inline constexpr platform::MsgId kMsgAddHotToolboxButton = 10395;

// How a button's image is made.
enum HotToolImageKind : std::int32_t {
  kHotImageCommand = 0,    // the command's own image
  kHotImageLibrary = 1,    // a column of the user-button library strip
  kHotImageText = 2,       // the button text
  kHotImageFile = 3,       // an external bitmap file
  kHotImageThumbnail = 4,  // a thumbnail of the drawing the path names
};

#pragma pack(push, 1)
struct HotToolboxButton {
  std::int32_t command;
  char path[kHotToolPathMax];
  std::int32_t imageKind;  // HotToolImageKind
  std::int32_t imageIndex;
  char text[kHotToolTextMax];
  char imagePath[kHotToolPathMax];
};
#pragma pack(pop)
static_assert(sizeof(HotToolboxButton) == 541);

inline constexpr std::size_t kHotToolboxBlockBytes = sizeof(HotToolboxButton) * kHotToolboxButtonMax;

// ---- User tools ---------------------------------------------------------------------
// Ids 20000 to 22999 in blocks of 500, one block per kind of file.
inline constexpr std::int32_t kUserToolFirst = 20000;
inline constexpr std::int32_t kUserToolLast = 22999;
inline constexpr std::int32_t kUserToolBlock = 500;
inline constexpr std::int32_t kUserToolMacro = 20000;
inline constexpr std::int32_t kUserToolExecutable = 20500;
inline constexpr std::int32_t kUserToolImage = 21000;
inline constexpr std::int32_t kUserToolImport = 21500;
inline constexpr std::int32_t kUserToolSymbol = 22000;
inline constexpr std::int32_t kUserToolMerge = 22500;

constexpr bool IsUserTool(std::int64_t command) { return command >= kUserToolFirst && command <= kUserToolLast; }
// The base of the block the id lies in (the id itself outside the range).
constexpr std::int32_t UserToolBlockBase(std::int32_t command) {
  return IsUserTool(command) ? kUserToolFirst + (command - kUserToolFirst) / kUserToolBlock * kUserToolBlock : command;
}
// The extensions (with their dot, upper case) of the files a user-tool
// block runs or opens; empty outside the range.
std::span<const std::string_view> UserToolExtensions(std::int32_t command);
// True when the path names a file of the kind the id's block takes.
bool UserToolPathFits(std::int32_t command, std::string_view path);

// The message a toolbox posts to its owner when a button of the command is
// released (wParam the button, lParam the toolbox number - 1); 0 for none.
platform::MsgId HotToolClickMessage(std::int32_t command);

// ---- Reading and writing the button lists --------------------------------------------
// The keys of one section of a store.
class ToolboxKeySource {
 public:
  virtual ~ToolboxKeySource() = default;
  virtual int GetInt(std::string_view key, int def) const = 0;
  virtual std::string GetString(std::string_view key, std::size_t maxLength) const = 0;
};

// A section of a settings file (the per-user store, a custom toolbox file).
class ProfileSection final : public ToolboxKeySource {
 public:
  ProfileSection(const platform::ProfileFile& file, std::string section) : file_(file), section_(std::move(section)) {}
  int GetInt(std::string_view key, int def) const override;
  std::string GetString(std::string_view key, std::size_t maxLength) const override;

 private:
  const platform::ProfileFile& file_;
  std::string section_;
};

// The section of a custom toolbox file and its name key.
inline constexpr char kCustomToolboxSection[] = "CustomToolbox";

// "HotToolNo" with its bounds: negative counts read 1, counts above 48 read 48.
int ReadHotToolCount(const ToolboxKeySource& source);

// A user tool of a file whose path does not fit its id's block (it is left out).
struct DroppedHotTool {
  int button = 0;  // 1-based, as the keys number it
  std::int32_t command = 0;
  std::string path;
};

// Reads the count and the buttons into `buttons` (48 records; those beyond
// the count are cleared); the paths go through the program-folder
// expansion. With `checkKinds` (files from outside) a user tool whose path
// is not of its block's kind is left out and reported in `dropped`. Returns
// the number of buttons kept.
int ReadHotToolboxButtons(const ToolboxKeySource& source, std::span<HotToolboxButton, kHotToolboxButtonMax> buttons,
                          bool checkKinds, std::vector<DroppedHotTool>* dropped);

// Copies a text into a record's field, cut to fit with its terminator.
template <std::size_t N>
void SetHotToolField(char (&field)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  text.copy(field, n);
  field[n] = '\0';
}
template <std::size_t N>
std::string HotToolField(const char (&field)[N]) {
  return std::string(field, std::find(field, field + N, '\0'));
}

// ---- The bar ------------------------------------------------------------------------
class CHVHotToolBar : public CHVToolBar {
 public:
  // Locks the button block for a scope.
  class Buttons {
   public:
    explicit Buttons(const CHVHotToolBar& bar) : lock_(bar.block_.get()) {}
    std::span<HotToolboxButton, kHotToolboxButtonMax> All() {
      return std::span<HotToolboxButton, kHotToolboxButtonMax>(lock_.get(), kHotToolboxButtonMax);
    }
    HotToolboxButton& operator[](int index) { return lock_.get()[index]; }
    bool Valid() const { return lock_.get() != nullptr; }

   private:
    platform::MemLockGuard<HotToolboxButton> lock_;
  };

  // A new toolbox holds one button, the select tool.
  CHVHotToolBar(int barId, int buttonWidth, int buttonHeight);
  ~CHVHotToolBar() override;

  std::int32_t m_nLocked = -1;
  std::int32_t m_nButtonCount = 1;
  bool m_bShown = true;
  std::int32_t m_nNumber = 0;   // slot + 1
  std::int32_t m_nToolboxId = 0;
  std::string m_strName;
  std::int32_t m_nLastLeft = 0;
  std::int32_t m_nLastTop = 0;

  // The commands of the first `m_nButtonCount` buttons.
  std::vector<std::int32_t> Commands() const;
  // Lays the bar's buttons out from the records.
  void ApplyButtons();
  int ButtonWidth() const { return buttonWidth_; }
  int ButtonHeight() const { return buttonHeight_; }
  void SetButtonSize(int width, int height) {
    buttonWidth_ = width;
    buttonHeight_ = height;
  }

  // The image well: one image per button cell (null while none was built).
  // CopyButtonImage and RemoveButtonImage change the cells; ReloadImages
  // shows them (one well for the bar, built once for all the changes).
  const platform::Image& CellImage(int index) const;
  void CopyButtonImage(const platform::Image& image, int cell);
  // Every later cell takes the image of the one after it.
  void RemoveButtonImage(int index);
  void ReloadImages();
  int CellWidth() const { return buttonWidth_ - kImageInsetX; }
  int CellHeight() const { return buttonHeight_ - kImageInsetY; }
  // A button's image is its button less the frame around it (31 x 29
  // buttons show 24 x 23 images, 23 x 21 buttons 16 x 15).
  static constexpr int kImageInsetX = 7;
  static constexpr int kImageInsetY = 6;
  int WellSize() const { return static_cast<int>(well_.size()); }

  // The tip of a button: the whole path of a user tool or a command taking
  // a file (so the user sees what it runs), else nullopt (the command's own tip).
  std::optional<std::string> ButtonFileTip(int index) const;

  // Releases the lock of a double-clicked button.
  void ReleaseLockedButton(bool& frameLockedFlag);
  // A double click on (x, y): the frame's locked flag is set when a button
  // is hit, and an enabled button becomes the locked one (shown pressed).
  void OnLButtonDblClk(int x, int y, bool& frameLockedFlag);
  // The release of the left button over (x, y): the message the click posts
  // to the owner (0 for none) with its parameters; the owner posts it.
  struct ClickMessage {
    platform::MsgId message = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
  };
  ClickMessage OnLButtonUp(int x, int y) const;

  void ReleasePressedButton() override { CommonReleasePressedButton(); }
  void Repaint() override { CommonRepaint(); }

 private:
  platform::MemBlockOwner block_;
  std::vector<platform::Image> well_;
  int buttonWidth_;
  int buttonHeight_;
};

// ---- The macro toolbox ----------------------------------------------------------------
class CMacroToolbox : public CHVToolBar {
 public:
  static constexpr int kBarId = 5044;
  static constexpr std::array<std::int32_t, 4> kCommands = {10365, 10366, 10368, 10363};
  CMacroToolbox(int buttonWidth, int buttonHeight);
  // The position a closing toolbox leaves in "Macro Tool" "Left" and "Top".
  static void WritePosition(int left, int top);
  static void ReadPosition(int& left, int& top);
  void ReleasePressedButton() override { CommonReleasePressedButton(); }
  void Repaint() override { CommonRepaint(); }
};
