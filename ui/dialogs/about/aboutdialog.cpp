// The About box, its picture and the System Information sheet.
#include "ui/dialogs/about/aboutdialog.h"

#include <cstdio>

#include "platform/draw/bitmap.h"
#include "platform/draw/buttonstrip.h"
#include "platform/dialogs/propertysheet.h"

namespace {

// Looks the template up by id. When the lookup gives null, a static empty template stands in, so
// the constructors below can pass a reference without testing, and that reference stays valid
// after this function returns.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

std::string Line(const char* label, const std::string& value) { return std::string(label) + value; }

// The format must hold exactly one %llu, matching the cast. The longest 64-bit number has 20
// digits, so the labels used below fit the 96 characters; snprintf would cut a longer text instead
// of overrunning.
std::string Kilobytes(const char* format, std::uint64_t kb) {
  char text[96];
  std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(kb));
  return text;
}

constexpr platform::ColorRef kWhite = 0xFFFFFF;

}  // namespace

// An empty system name or machine becomes "Unknown", while the kernel release and temp folder are
// shown as they are, even when empty. Memory figures arrive in KB already, but mounts report
// bytes, so those are divided by 1024: 1,048,576 free bytes show as 1024 KB, and fewer than 1024
// bytes as 0 KB.
std::vector<std::string> SystemInfoLines(const platform::SystemFacts& facts) {
  std::vector<std::string> lines;
  lines.push_back(Line("Operating System:\t\t", facts.systemName.empty() ? "Unknown" : facts.systemName));
  lines.push_back(Line("Kernel Version:\t\t", facts.kernelRelease));
  lines.push_back(Line("Processor:\t\t", facts.machine.empty() ? "Unknown" : facts.machine));
  lines.push_back(Kilobytes("Total Physical Memory:\t%llu KB", facts.totalMemoryKb));
  lines.push_back(Kilobytes("Available Physical Memory:\t%llu KB", facts.availableMemoryKb));
  lines.push_back(Kilobytes("Total Virtual Memory:\t%llu KB", facts.totalSwapKb));
  lines.push_back(Kilobytes("Available Virtual Memory:\t%llu KB", facts.freeSwapKb));
  lines.push_back(Line("Temp Directory:\t\t", facts.tempFolder));
  // Free space in 64 bits: large file systems do not wrap.
  for (const platform::MountSpace& mount : facts.mounts)
    lines.push_back("Free Space On " + mount.mountPoint + Kilobytes(":\t%llu KB", mount.freeBytes / 1024));
  return lines;
}

// ---- About box -----------------------------------------------------------------------------

CAboutDialog::CAboutDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, TemplateOf(kTemplateId), owner) {}

// Both frames are hidden, yet the text frame still matters: PictureArea measures from its
// rectangle. Owner drawing sends the client area to WindowProc as a draw item, which is how Paint
// gets called.
void CAboutDialog::OnInitDialog() {
  ShowDlgItem(kTextFrame, false);
  ShowDlgItem(kButtonFrame, false);
  SetClientOwnerDrawn(true);
}

platform::Rect CAboutDialog::PictureArea() const {
  const std::optional<platform::Rect> text = DlgItemRect(kTextFrame);
  if (!text) return {};
  // The gap to the right of the text frame serves as the margin on every side. With a client width
  // of 300 and a text frame whose right is 290 and top 200, the margin is 10 and the area {10, 10,
  // 290, 180}.
  const int margin = ClientWidth() - text->right;
  return {margin, margin, ClientWidth() - margin, text->top - 2 * margin};
}

void CAboutDialog::Paint(platform::DrawItem& item) {
  if (!item.dc) return;
  const platform::Rect area = PictureArea();
  item.dc->FillRect({area.left, area.top, area.right, area.bottom}, platform::Brush{platform::kBrushSolid, kWhite});
  // Without the picture the area simply stays white. The picture is copied at its own size from
  // the area's top left corner, not scaled to fit.
  if (const platform::Image* picture = platform::FindButtonStrip(kPictureBitmap)) {
    platform::Bitmap bitmap(*picture);
    platform::MemoryDC memory(item.dc);
    memory.SelectBitmap(&bitmap);
    item.dc->BitBlt(area.left, area.top, picture->Width(), picture->Height(), &memory, 0, 0, platform::kSrcCopy);
    // Takes the bitmap out of the memory DC before both locals are destroyed.
    memory.SelectBitmap(nullptr);
  }
}

platform::LResult CAboutDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == platform::kDialogClientItem) {
    Paint(*reinterpret_cast<platform::DrawItem*>(lParam));
    return 1;
  }
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == kSystemInfoButton) {
    ShowSystemInfo();
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

// The pages and the sheet live on this stack frame, which works because DoModal returns only after
// the sheet has closed. The sheet is declared last, so it is destroyed before the pages it was
// given.
void CAboutDialog::ShowSystemInfo() {
  if (!Loop()) return;
  CSystemInfoPage system(*Loop());
  CSystemDllPage libraries(*Loop());
  platform::PropertySheet sheet(*Loop(), "System Information");
  sheet.AddPage(system);
  sheet.AddPage(libraries);
  sheet.DoModal();
}

// ---- Pages ---------------------------------------------------------------------------------

CSystemInfoPage::CSystemInfoPage(platform::MessageLoop& loop) : PropertyPage(loop, TemplateOf(kTemplateId)) {}

// The facts are read once, when the page is initialised, so the memory and disk figures do not
// change while the sheet is open.
void CSystemInfoPage::OnInitDialog() {
  platform::ListBoxSink* list = ListBox(kList);
  if (!list) return;
  for (const std::string& line : SystemInfoLines(platform::ReadSystemFacts())) list->AddString(line);
}

CSystemDllPage::CSystemDllPage(platform::MessageLoop& loop) : PropertyPage(loop, TemplateOf(kTemplateId)) {}

void CSystemDllPage::OnInitDialog() {
  platform::ListBoxSink* list = ListBox(kList);
  if (!list) return;
  for (const std::string& name : platform::LoadedLibraries()) list->AddString(name);
}
