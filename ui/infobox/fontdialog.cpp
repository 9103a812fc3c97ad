/*
 * Runs a modal dialog where the user picks a typeface, a style and a size over a painted sample,
 * and hands the face and style back as font fields. ChooseFont builds the dialog and OnInitDialog
 * fills the lists from the initial fields. Each pick or keystroke repaints the sample, and OK
 * passes the face text and style entry through FontChoiceOf into `chosen`. Callers reach a chooser
 * through CurrentFontChooser, which a ScopedFontChooser redirects for its lifetime by one global
 * pointer.
 */
#include "ui/infobox/fontdialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/dc.h"
#include "platform/draw/fonts.h"
#include "platform/system/stringtable.h"

namespace {

constexpr char kTemplateName[] = "HALVFONTDLG";
constexpr int kFaceList = 1136;
constexpr int kStyleList = 1137;
constexpr int kSizeList = 1138;
constexpr int kSample = 1092;
constexpr char kSampleText[] = "AaBbYyZz";
constexpr const char* kStyles[] = {"Regular", "Italic", "Bold", "Bold Italic"};
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kBoldWeight = 700;
constexpr int kRegularWeight = 400;
// Weights above this read as bold.
constexpr int kBoldFrom = 550;
constexpr int kSampleLargest = 72;
constexpr int kPointsPerInch = 72;
constexpr int kPixelsPerInch = 96;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kBlack = 0x000000;
constexpr unsigned kStrNoSuchFont = 64437;

// Null selects the program's own dialog. The pointer is not owned, so a chooser set here has to
// outlive its scope.
FontChooser* g_chooser = nullptr;

class CFontDialog : public platform::Dialog {
 public:
  // The sign of logHeight is dropped and the pixels become whole points, rounded down: -16 gives
  // 16 * 72 / 96 = 12, -15 gives 11.
  CFontDialog(platform::MessageLoop& loop, const platform::DialogTemplate& t, const platform::FrameWindow* owner,
              const FontSuffixFields& initial, int logHeight)
      : Dialog(loop, t, owner), initial_(initial), points_(std::abs(logHeight) * kPointsPerInch / kPixelsPerInch) {
    SetControlNotifications(true);
  }
  // Holds a value only after OK has accepted the face; a refused OK leaves it empty and the dialog
  // open.
  std::optional<FontSuffixFields> chosen;

 protected:
  void OnInitDialog() override {
    faces_ = platform::InstalledTrueTypeFamilies();
    if (platform::ListBoxSink* list = ListBox(kFaceList))
      for (const std::string& face : faces_) list->AddString(face);
    // The position in faces_ serves as the list position, so the list must keep the order in which
    // the faces were added. A face that is not installed selects no entry, but its name still goes
    // into the field.
    const auto at = std::find(faces_.begin(), faces_.end(), initial_.faceName);
    if (at != faces_.end()) SetCurSel(kFaceList, static_cast<int>(at - faces_.begin()));
    SetDlgItemText(kFaceList, initial_.faceName);
    if (platform::ListBoxSink* list = ListBox(kStyleList))
      for (const char* style : kStyles) list->AddString(style);
    SetCurSel(kStyleList, FontStyleEntry(initial_.weight, initial_.italic));
    if (platform::ListBoxSink* list = ListBox(kSizeList))
      for (int size : kSizes) list->AddString(std::to_string(size));
    // A height of 0 falls back to 12 points, and anything else is held to 8 to 72. A size between
    // the entries, such as 13, shows in the field with no entry selected.
    const int size = std::clamp(points_ > 0 ? points_ : kSizes[4], kSizes[0], kSampleLargest);
    SetDlgItemText(kSizeList, std::to_string(size));
    if (const int* found = std::find(std::begin(kSizes), std::end(kSizes), size); found != std::end(kSizes))
      SetCurSel(kSizeList, static_cast<int>(found - std::begin(kSizes)));
    SetFocusToDlgItem(kFaceList);
  }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmDrawItem) {
      const auto& item = *reinterpret_cast<const platform::DrawItem*>(lParam);
      if (item.controlId == kSample) DrawSample(item);
      return 1;
    }
    if (message == platform::kWmCommand) {
      const int id = platform::CommandIdOf(wParam);
      const std::uint16_t code = platform::CommandOriginOf(wParam);
      if ((id == kFaceList || id == kStyleList || id == kSizeList) &&
          (code == platform::kCbnSelChange || code == platform::kCbnEditChange)) {
        // A picked entry fills the field after the notification.
        if (code == platform::kCbnSelChange && GetCurSel(id) >= 0)
          SetDlgItemText(id, ListViewItemText(id, GetCurSel(id)));
        // Has to follow the field update above, because DrawSample reads the face and size from
        // the field texts.
        RedrawDlgItem(kSample);
        return 0;
      }
      if (id == kSample) return 0;
      if (id == platform::kIdOkButton && code == 0) {
        // The face comes from the field's text, so a typed name counts as much as a picked one.
        // With no style selected the entry becomes 0, Regular.
        chosen = FontChoiceOf(GetDlgItemText(kFaceList), std::max(GetCurSel(kStyleList), 0));
        if (!chosen) {
          if (CHALVApp* app = HalvApp())
            app->ShowMessageBox(platform::ResString(
                kStrNoSuchFont, "There is no font with that name.\nChoose a font from the list of fonts."));
          // Returning here keeps the refused OK from the base dialog, so the user can correct the
          // name, which is selected for overtyping.
          SetFocusToDlgItem(kFaceList);
          SelectDlgItemText(kFaceList);
          return 0;
        }
      }
    }
    return Dialog::WindowProc(message, wParam, lParam);
  }

 private:
  void DrawSample(const platform::DrawItem& item) {
    if (!item.dc) return;
    platform::DeviceContext& dc = *item.dc;
    const platform::Rect& r = item.rect;
    dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, kWhite});
    int weight = kRegularWeight;
    int italic = 0;
    FontStyleOfEntry(std::max(GetCurSel(kStyleList), 0), weight, italic);
    // Text that is no number reads as 0 and is drawn at 1 point; 100 is drawn at 72.
    const int points = std::clamp(std::atoi(GetDlgItemText(kSizeList).c_str()), 1, kSampleLargest);
    platform::FontDesc font;
    // A negative height asks for the em height rather than the cell height: 12 points become -12 *
    // 96 / 72 = -16 pixels.
    font.height = -points * kPixelsPerInch / kPointsPerInch;
    font.weight = weight;
    font.italic = italic != 0;
    font.faceName = GetDlgItemText(kFaceList);
    const platform::FontScope scope(&dc, font);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(platform::kTransparent);
    dc.TextOut(r.left + 4, r.top + 2, kSampleText);
  }

  FontSuffixFields initial_;
  int points_;
  std::vector<std::string> faces_;
};

class DialogFontChooser final : public FontChooser {
 public:
  std::optional<FontSuffixFields> ChooseFont(const FontSuffixFields& initial, int logHeight) override {
    const CHALVApp* app = HalvApp();
    CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
    const platform::DialogTemplate* t = platform::FindDialogTemplate(kTemplateName);
    // These cases return the same empty result as Cancel, so a caller cannot tell them apart.
    if (!frame || !frame->Loop() || !t || !platform::HaveWindowSystem()) return std::nullopt;
    // Declared before the dialog, so it is destroyed after it and covers the dialog's whole life.
    const ModalScope modal(frame);
    CFontDialog dialog(*frame->Loop(), *t, frame->Window(), initial, logHeight);
    if (dialog.DoModal() != platform::kIdOkButton) return std::nullopt;
    return dialog.chosen;
  }
};

}  // namespace

// The two parts add up without overlap: weight 600 with italic gives 2 + 1 = 3. A weight of 550
// already counts as bold.
int FontStyleEntry(int weight, int italic) { return (weight >= kBoldFrom ? 2 : 0) + (italic ? 1 : 0); }

// Expects an entry from 0 to 3. Weights come back only as 400 or 700, so 600 sent through both
// functions returns as 700.
void FontStyleOfEntry(int entry, int& weight, int& italic) {
  weight = entry >= 2 ? kBoldWeight : kRegularWeight;
  italic = entry % 2;
}

std::optional<FontSuffixFields> FontChoiceOf(const std::string& face, int styleEntry) {
  const std::vector<std::string> installed = platform::InstalledTrueTypeFamilies();
  if (std::find(installed.begin(), installed.end(), face) == installed.end()) return std::nullopt;
  const std::optional<platform::TrueTypeFace> found = platform::FindTrueTypeFace(face);
  if (!found) return std::nullopt;
  FontSuffixFields fields;
  FontStyleOfEntry(std::clamp(styleEntry, 0, 3), fields.weight, fields.italic);
  fields.charSet = found->charSet;
  fields.pitchAndFamily = found->pitchAndFamily;
  fields.faceName = face;
  return fields;
}

FontChooser& ProgramFontChooser() {
  static DialogFontChooser chooser;
  return chooser;
}

FontChooser& CurrentFontChooser() { return g_chooser ? *g_chooser : ProgramFontChooser(); }

// Keeping the earlier pointer lets scopes nest, provided they end in the reverse order of their
// making, as local objects do.
ScopedFontChooser::ScopedFontChooser(FontChooser& chooser) : saved_(g_chooser) { g_chooser = &chooser; }
ScopedFontChooser::~ScopedFontChooser() { g_chooser = saved_; }
