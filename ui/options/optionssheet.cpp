/*
 * Builds and runs the options sheet from a table of page makers and answers the frame commands
 * that lead to it. RunOptionsSheet works out which slots are present, asks StartPageIndex for the
 * opening page, then makes the pages, adds them in slot order and runs the sheet. That order
 * matters because a sheet index is a count of present slots, not a slot number. OptionsCommands
 * picks a page by storing its position in the frame's m_nLastOptionsPage before it sends the
 * options command.
 */
#include "ui/options/optionssheet.h"

#include <algorithm>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/options/colorpage.h"
#include "ui/options/cursorpage.h"
#include "ui/options/dimensionpage.h"
#include "ui/options/generalpage.h"
#include "ui/options/gridpage.h"
#include "ui/options/keyboardpage.h"
#include "ui/options/layerpage.h"
#include "ui/options/lightpage.h"
#include "ui/options/materialpage.h"
#include "ui/options/menupage.h"
#include "ui/options/optionspage.h"
#include "ui/options/pathpage.h"
#include "ui/options/textpage.h"
#include "ui/options/toolboxpagewindow.h"
#include "ui/options/viewpage.h"

namespace {

constexpr std::uint16_t kCmdOptions = 10300;
constexpr std::uint16_t kCmdShowHide = 10385;
constexpr std::uint16_t kCmdToolboxColumns = 10036;
constexpr std::uint16_t kCmdCustomize = 10415;

std::string SheetCaption() {
  std::string caption = platform::ResString(COptionsSheet::kCaptionString);
  return caption.empty() ? std::string("Options") : caption;
}

using PageMaker = std::unique_ptr<platform::PropertyPage> (*)(platform::MessageLoop&, CMainFrame&, COptionsSheet&);

// The unused sheet parameter keeps the signature equal to PageMaker, so these pages share one
// table with the toolbox page, whose constructor takes the sheet.
template <class Page>
std::unique_ptr<platform::PropertyPage> Make(platform::MessageLoop& loop, CMainFrame& frame, COptionsSheet&) {
  return std::make_unique<Page>(loop, frame);
}

std::unique_ptr<platform::PropertyPage> MakeToolbox(platform::MessageLoop& loop, CMainFrame& frame,
                                                    COptionsSheet& sheet) {
  return std::make_unique<CToolboxPageWindow>(loop, frame, &sheet);
}

// The page of each slot; a slot without one (its page is not part of this
// program yet) is left out of the sheet as an absent page is.
constexpr std::array<PageMaker, kOptionsPageCount> kPageMakers{
    Make<CViewPage>,   Make<CGeneralPage>, Make<CGridPage>, Make<CLayerPage>, Make<CMaterialPage>, Make<CLightPage>, MakeToolbox,
    Make<CCursorPage>, Make<CColorPage>,   Make<CMenuPage>, Make<CKeyboardPage>, Make<CDimensionPage>, Make<CPathPage>,
    Make<CTextPage>,
};

// The frame's commands that open the sheet at one page.
std::optional<OptionsPage> PageOf(std::uint16_t id) {
  if (id == kCmdShowHide || id == kCmdToolboxColumns) return kPageView;
  if (id == kCmdCustomize) return kPageToolbox;
  return std::nullopt;
}

// Registered with the frame from construction to destruction, so the frame must outlive it.
// Copying is deleted because a copy would remove itself without ever having been added.
class OptionsCommands final : public FrameCommandHandler {
 public:
  explicit OptionsCommands(CMainFrame& frame) : frame_(frame) { frame_.AddCommandHandler(this); }
  ~OptionsCommands() override { frame_.RemoveCommandHandler(this); }
  OptionsCommands(const OptionsCommands&) = delete;
  OptionsCommands& operator=(const OptionsCommands&) = delete;

  bool HandleCommand(std::uint16_t id, std::uint16_t origin) override {
    if (const std::optional<OptionsPage> page = PageOf(id)) {
      // Show/Hide..., the toolbox columns and Customize...: the sheet at
      // their page, when the sheet has it.
      const CHALVApp* app = HalvApp();
      const std::int32_t position = app ? app->m_nPagePos[static_cast<std::size_t>(*page)] : 0;
      // Without an application or a positive position nothing opens, yet the command still counts
      // as handled.
      if (position > 0) {
        // The position must be stored before the command goes out, since the run reads it to
        // choose its start page. Going through OnCommand lets the drawing's road take the command
        // when a drawing is open.
        frame_.m_nLastOptionsPage = position;
        frame_.OnCommand(platform::MakeCommandWParam(kCmdOptions, origin), 0);
      }
      return true;
    }
    if (id != kCmdOptions) return false;
    // With a drawing the command runs through the drawing's road, which
    // ends in the same routine.
    if (frame_.GetActiveChildDocument()) return false;
    CHALVCmdExec(nullptr).ShowOptionsSheet();
    return true;
  }
  bool UpdateCommand(CommandUpdateState& state) override {
    if (PageOf(state.id)) {
      state.Enable(true);
      return true;
    }
    // This mirrors HandleCommand: with a drawing open, the options command's state is left to the
    // drawing's road too.
    if (state.id != kCmdOptions || frame_.GetActiveChildDocument()) return false;
    state.Enable(true);
    return true;
  }

 private:
  CMainFrame& frame_;
};

}  // namespace

COptionsSheet::COptionsSheet(platform::MessageLoop& loop, CMainFrame& frame)
    : PropertySheet(loop, SheetCaption(), frame.Window()) {
  // Zero is a valid sheet index, so -1 marks a slot without a page.
  slotIndex_.fill(-1);
  // The handler holds the frame by reference and must not be called after the frame is gone.
  SetHelpHandler([&frame] {
    if (frame.Loop()) frame.Loop()->SendMessage(frame.Handle(), platform::kWmCommand, kHelpCommand, 0);
  });
}

void COptionsSheet::AddSlotPage(OptionsPage slot, platform::PropertyPage& page) {
  const auto at = static_cast<std::size_t>(slot);
  // PageCount is read before AddPage, so it is the index this page is about to get. The sheet
  // stores a plain pointer here, and RunOptionsSheet owns the page.
  slotIndex_[at] = PageCount();
  slotPages_[at] = &page;
  // A page of another class gives null here and is added without a pointer back to the sheet.
  if (auto* optionsPage = dynamic_cast<COptionsPage*>(&page)) optionsPage->SetOptionsSheet(this);
  AddPage(page);
}

platform::PropertyPage* COptionsSheet::SlotPage(OptionsPage slot) const {
  if (slot < 0 || slot >= kOptionsPageCount) return nullptr;
  return slotPages_[static_cast<std::size_t>(slot)];
}

int GetOptionsPageIndex(const COptionsSheet& sheet, OptionsPage slot) {
  int index = 0;
  for (int s = 0; s < kOptionsPageCount; ++s) {
    // With slots 0, 2 and 3 present, slot 3 gives 2 and slot 1 gives -1.
    const bool present = sheet.SlotPage(static_cast<OptionsPage>(s)) != nullptr;
    if (s == slot) return present ? index : -1;
    if (present) ++index;
  }
  return -1;
}

// Both ends of a range count: 3783 is numeric, 3784 is not. A numeric field whose id is missing
// here is still checked, but its text is not selected afterwards.
bool IsOptionsNumericEdit(int id) {
  if (id == 3263 || id == 3889 || id == 3931 || id == 3933 || id == 3962 || id == 3967 || id == 3969) return true;
  if (id == 3977 || id == 3978 || id == 3980) return true;
  return (id >= 3776 && id <= 3783) || (id >= 3792 && id <= 3799) || (id >= 3808 && id <= 3815) ||
         (id >= 3846 && id <= 3851);
}

std::optional<int> StartPageIndex(const CHALVApp& app, std::int32_t lastOptionsPage,
                                  const std::array<bool, kOptionsPageCount>& present) {
  // This is the count GetOptionsPageIndex makes, taken from the flags because no sheet exists yet.
  // The slot itself is not counted.
  const auto indexOf = [&](int slot) {
    return static_cast<int>(std::count(present.begin(), present.begin() + slot, true));
  };
  // The request is tested before the positions are searched, so its value is not taken for a page
  // position.
  if (lastOptionsPage == kNewMaterialRequest) {
    const std::int32_t material = app.m_nPagePos[kPageMaterial];
    if (material < 1 || !present[kPageMaterial]) return std::nullopt;
    return indexOf(kPageMaterial);
  }
  // If two present slots share a position, the first in slot order wins. A last page of zero or
  // below matches none, so the sheet opens on its first page.
  for (int slot = 0; slot < kOptionsPageCount; ++slot)
    if (present[static_cast<std::size_t>(slot)] && lastOptionsPage > 0 &&
        app.m_nPagePos[static_cast<std::size_t>(slot)] == lastOptionsPage)
      return indexOf(slot);
  return 0;
}

OptionsSheetRun RunOptionsSheet(CHALVApp& app, CMainFrame& frame) {
  OptionsSheetRun run;
  std::array<bool, kOptionsPageCount> present{};
  for (int slot = 0; slot < kOptionsPageCount; ++slot)
    present[static_cast<std::size_t>(slot)] =
        kPageMakers[static_cast<std::size_t>(slot)] && app.m_nPagePos[static_cast<std::size_t>(slot)] != kPageAbsent;
  const std::optional<int> start = StartPageIndex(app, frame.m_nLastOptionsPage, present);
  // Returning here leaves shown false, with no page built. StartPageIndex answers 0 even when no
  // page is present, so that case needs its own test.
  if (!start || std::find(present.begin(), present.end(), true) == present.end()) return run;
  // The pages outlive the sheet, as a sheet's pages must: they are declared
  // first and so destroyed last.
  std::vector<std::unique_ptr<platform::PropertyPage>> pages;
  COptionsSheet sheet(app.m_messageLoop, frame);
  for (int slot = 0; slot < kOptionsPageCount; ++slot) {
    if (!present[static_cast<std::size_t>(slot)]) continue;
    // The maker takes the sheet, so the sheet must exist before the first page. The sheet's
    // pointers stay valid while the vector grows, because only the unique_ptrs move.
    pages.push_back(kPageMakers[static_cast<std::size_t>(slot)](app.m_messageLoop, frame, sheet));
    sheet.AddSlotPage(static_cast<OptionsPage>(slot), *pages.back());
  }
  sheet.SetStartPage(*start);
  {
    ModalScope modal(&frame);
    run.result = sheet.DoModal();
  }
  run.shown = true;
  // Pages set this flag through the pointer AddSlotPage gave them, so it is read after the modal
  // run and before the sheet is destroyed.
  run.viewsRedrawn = sheet.m_bViewsRedrawn;
  return run;
}

std::unique_ptr<FrameCommandHandler> MakeOptionsCommands(CHALVApp& /*app*/, CMainFrame& frame) {
  return std::make_unique<OptionsCommands>(frame);
}
