#pragma once
// The options sheet (command 10300, "Options..."): the pages of the slot
// table in slot order, each one present unless its position is
// kPageAbsent, opened on the page of the frame's LastOptionsPage.
//
// Map: kOptionsSlots (template and caption of each slot), COptionsSheet
// (the running sheet, its page-ready flags and its pages by slot),
// GetOptionsPageIndex, IsOptionsNumericEdit, StartPageIndex (where a run
// opens), RunOptionsSheet (the pages made, the sheet run) and the frame's
// handler of 10300 while no drawing is open.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/halvapp.h"
#include "platform/dialogs/propertysheet.h"

class CMainFrame;
class FrameCommandHandler;

// One slot of the page table: the page's template and caption.
struct OptionsSlot {
  int templateId;
  const char* caption;
};
inline constexpr std::array<OptionsSlot, kOptionsPageCount> kOptionsSlots{{
    {8108, "View"},
    {8102, "General"},
    {8104, "Grid"},
    {8105, "Layer"},
    {8106, "Material"},
    {8107, "Light Source"},
    {8002, "Toolbox"},
    {8103, "  Cursor  "},
    {8175, "Color"},
    {8131, "Menu"},
    {8089, "Keyboard"},
    {8182, "Dimension"},
    {8170, "File Locations"},
    {8083, "Text"},
}};

// The frame's LastOptionsPage value that asks for the Material page and
// its New Material step.
inline constexpr std::int32_t kNewMaterialRequest = 55;

class COptionsSheet : public platform::PropertySheet {
 public:
  static constexpr unsigned kCaptionString = 114;
  // The help index command the sheet's Help sends to the main window.
  static constexpr std::uint16_t kHelpCommand = 57671;

  COptionsSheet(platform::MessageLoop& loop, CMainFrame& frame);

  // Adds the page as the one of its slot (slots in their order).
  void AddSlotPage(OptionsPage slot, platform::PropertyPage& page);
  // The page of a slot in this sheet; null when the sheet lacks it.
  platform::PropertyPage* SlotPage(OptionsPage slot) const;

  // Set once the Toolbox and the View pages of this sheet have been
  // initialised.
  bool m_bToolboxPageReady = false;
  bool m_bViewPageReady = false;
  // Set when a page redrew the views of the drawing while the sheet ran.
  bool m_bViewsRedrawn = false;

 private:
  std::array<platform::PropertyPage*, kOptionsPageCount> slotPages_{};
  std::array<int, kOptionsPageCount> slotIndex_{};
};

// The index among the sheet's pages of the page in that slot: the count of
// the slots before it whose pages are present; -1 when it is absent.
int GetOptionsPageIndex(const COptionsSheet& sheet, OptionsPage slot);

// The numeric edit fields of the options pages, whose whole text is
// selected when they take the focus after a field's check.
bool IsOptionsNumericEdit(int controlId);

// The sheet index a run opens on for the frame's LastOptionsPage: the page
// holding that position (the Material page for the New Material request);
// nullopt when the request names a page the sheet lacks, which shows no
// sheet at all. Positions are 1-based; no page of that position gives 0.
std::optional<int> StartPageIndex(const CHALVApp& app, std::int32_t lastOptionsPage,
                                  const std::array<bool, kOptionsPageCount>& present);

// What a run of the sheet came to.
struct OptionsSheetRun {
  bool shown = false;         // a sheet ran
  int result = 0;             // its DoModal's result
  bool viewsRedrawn = false;  // a page redrew the views meanwhile
};

// Builds the pages present, runs the sheet modally with the frame's modal
// flag raised and destroys the pages.
OptionsSheetRun RunOptionsSheet(CHALVApp& app, CMainFrame& frame);

// The frame's handler of the Options command while no drawing is open (with
// one the drawing's command road takes it); both end in ShowOptionsSheet.
std::unique_ptr<FrameCommandHandler> MakeOptionsCommands(CHALVApp& app, CMainFrame& frame);
