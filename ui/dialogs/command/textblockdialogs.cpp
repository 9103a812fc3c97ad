/*
 * Runs the Text Block option box and the small box that edits the content of one text. The block's
 * text and spacing move between fields and members in the data exchange and are handed to the
 * application when the box goes away, so the next box can start from them. The font box is a
 * separate window owned by the block box; it is created on demand, read by StoreSettings and
 * deleted when its closing command arrives. Along the way the unchanged flag is cleared wherever a
 * value differs from the stored one, and no code here sets it again.
 */
#include "ui/dialogs/command/textblockdialogs.h"

#include <cmath>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/textcontent.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/shapedialogs.h"

namespace {

constexpr std::uint16_t kCmdSameAsText = 10490;
constexpr int kFontPicture = 5062;
constexpr int kSameAsPicture = 5002;
// Weights above this count as bold: 700 does, 400 itself does not.
constexpr int kBoldWeight = 400;
constexpr unsigned kTooLongMessage = 61716;  // "Please enter no more than %1 characters."
constexpr NumericField kSpacing{CTextBlockDialog::kSpacingField, 0.2, 100.0, 3, kFieldNumber};

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// The class library's message for a text too long for its field.
void ShowTooLong(std::size_t limit) {
  std::string message = platform::ResString(kTooLongMessage, "Please enter no more than %1 characters.");
  // Puts the limit in place of the first %1, for example 64000. A message without the marker is
  // shown as it stands.
  if (const std::size_t at = message.find("%1"); at != std::string::npos) message.replace(at, 2, std::to_string(limit));
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(message);
}

}  // namespace

// ---- Text Block ----------------------------------------------------------------------

CTextBlockDialog::CTextBlockDialog(CMainFrame* parent) : CCommandOptionDialog(kTemplate, parent) {}

CTextBlockDialog::~CTextBlockDialog() {
  // Covers a box deleted while it still has its window. The field is not read here, so the text
  // kept is the one last read back.
  if (hasWindow) KeepTextAndSpacing();
}

// Closes the font box without storing its settings, then hands text and spacing to the
// application, which must exist at this point.
void CTextBlockDialog::KeepTextAndSpacing() {
  textOption.reset();
  CHALVApp& app = *HalvApp();
  app.SetTextContent(text);
  app.m_cmdOptions.textBlockFactor = number[0];
}

void CTextBlockDialog::DestroyWindow() {
  // The typed text outlives the command, read back or not (a text too long
  // for the block keeps the one read last); the spacing as last read back.
  if (hasWindow) {
    // The field has to be read before the base destroys the window that holds it.
    if (const platform::Dialog* w = Window(); w && w->HasDlgItem(kTextField)) {
      std::string typed = w->GetDlgItemText(kTextField);
      if (typed.size() <= kMaxTextChars) text = std::move(typed);
    }
    KeepTextAndSpacing();
  }
  CCommandOptionDialog::DestroyWindow();
}

// The return value depends on the text alone: a refused spacing still lets the exchange succeed. A
// text of 64000 characters is accepted, one of 64001 is refused and leaves the member as it was.
bool CTextBlockDialog::DoDataExchange(bool save) {
  platform::Dialog* w = Window();
  const double before = number[0];
  // A refused spacing shows its range and keeps the previous one; the
  // exchange goes on.
  ExchangeNumber(w, save, kSpacing, number[0], &spacingModified);
  bool accepted = true;
  if (w && w->HasDlgItem(kTextField)) {
    if (save) {
      std::string typed = w->GetDlgItemText(kTextField);
      if (typed.size() > kMaxTextChars) {
        ShowTooLong(kMaxTextChars);
        w->SetFocusToDlgItem(kTextField);
        accepted = false;
      } else {
        text = std::move(typed);
      }
    } else {
      w->SetDlgItemText(kTextField, text);
    }
  }
  // Compares values rather than edits, so typing the same spacing again doesn't count as a change.
  if (number[0] != before) unchanged = false;
  return accepted;
}

int CTextBlockDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  spacingModified = false;
  // Text carried over is selected, so typing replaces it.
  if (platform::Dialog* w = Window(); w && !text.empty()) w->SelectDlgItemText(kTextField);
  return 0;
}

bool CTextBlockDialog::OnControlCommand(int controlId, std::uint16_t code) {
  CHALVApp& app = *HalvApp();
  if (controlId == CTextOptionDialog::kClosedCommand && code == 0) {
    // The font box only posts this command when it closes; deleting it here means its own window
    // procedure has already returned.
    textOption.reset();
    return true;
  }
  if (code == platform::kEnChange) {
    // An edit of the text counts as a change at once, while an edit of the spacing only sets its
    // flag and is judged by value in the data exchange.
    if (controlId == kTextField) unchanged = false;
    if (controlId == kSpacingField) spacingModified = true;
    app.m_cmdOptions.textBlockSwitch = 0;
    return true;
  }
  if (code == platform::kEnSetFocus && controlId == kTextField) {
    SelectFocusedEditText();
    return true;
  }
  if (code == platform::kEnKillFocus && controlId == kSpacingField) {
    ReadBackRunningCommand();
    return true;
  }
  if (code != 0) return false;
  if (controlId == kFontButton) {
    if (!textOption) {
      CHALVDoc* doc = document ? document : CurrentDocument();
      textOption = std::make_unique<CTextOptionDialog>(doc);
      textOption->document = doc;
      // The font box takes its fields from the command number, so this has to be set before
      // Create.
      if (doc) textOption->commandId = doc->m_wRunningCommand;
    }
    if (textOption->HasWindow()) {
      textOption->BringToTop();
    } else {
      textOption->Create(Window());
    }
    return true;
  }
  if (controlId == kSameAsButton) {
    PostCommand(kCmdSameAsText);
    return true;
  }
  return false;
}

bool CTextBlockDialog::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kFontButton && item.controlId != kSameAsButton) return false;
  // These pictures are not inverted while held down.
  platform::DrawItem face = item;
  face.pressed = false;
  DrawPictureButton(face, item.controlId == kFontButton ? kFontPicture : kSameAsPicture);
  return true;
}

void CTextBlockDialog::StoreSettings() {
  // Without a font box there is nothing new to store, and the settings stay as they are.
  if (!textOption) return;
  CTextOptionDialog& o = *textOption;
  o.UpdateData(true);
  CHALVApp& app = *HalvApp();
  // Builds the style index from two bits, 1 for bold and 2 for italic: weight 700 with italic
  // gives 3.
  const int style = (app.m_defaultFont.weight > kBoldWeight ? 1 : 0) + (app.m_defaultFont.italic ? 2 : 0);
  if (o.styleIndex != style) {
    unchanged = false;
    app.SetTextFontStyle(o.styleIndex);
  }
  // This must be a copy. The reference below names the same object, so two references would never
  // show a difference.
  const FontDescription before = app.m_defaultFont;
  app.SelectTextFontFace(o.faceName);
  const FontDescription& after = app.m_defaultFont;
  if (before.charSet != after.charSet || before.pitchAndFamily != after.pitchAndFamily ||
      before.faceName != after.faceName)
    unchanged = false;
  CHALVDoc* current = CurrentDocument();
  const CHALVDoc* own = document ? document : current;
  // Sizes are typed in drawing units and stored multiplied by the unit: size 2 with unit 25.4 is
  // stored as 50.8. A missing or non-positive unit counts as 1.
  const double unit = own && own->m_dDrawingUnit > 0.0 ? own->m_dDrawingUnit : 1.0;
  if (app.m_dDefTextSize != unit * o.size) {
    unchanged = false;
    app.m_cmdOptions.textBlockSwitch = 0;
    app.m_dDefTextSize = unit * o.size;
    if (current) current->m_dTextSize = app.m_dDefTextSize;
  }
  if (app.m_nDefTextAlign != o.alignIndex) {
    unchanged = false;
    app.m_nDefTextAlign = o.alignIndex;
  }
  // Stored without comparing, so switching the vector form leaves the unchanged flag alone.
  app.m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot] = o.vectorForm ? 1 : 0;
  // The same subtraction converts both ways between the shown and the stored angle: 30 becomes 60,
  // and 60 becomes 30.
  const double angle = app.m_nGeographicAngle ? 90.0 - o.angle : o.angle;
  if (app.m_dDefTextAngle != angle) unchanged = false;
  app.m_dDefTextAngle = angle;
  if (current) current->m_dTextAngle = angle;
}

// ---- Text Content Edit -----------------------------------------------------------------

CTextContentEditDialog::CTextContentEditDialog(platform::MessageLoop& loop, std::string content,
                                               const platform::FrameWindow* owner)
    : platform::Dialog(loop, *platform::FindDialogTemplate(kTemplate), owner), text(std::move(content)) {}

void CTextContentEditDialog::OnInitDialog() {
  SetDlgItemText(kTextField, text);
  SetFocusToDlgItem(kTextField);
  SelectDlgItemText(kTextField);
}

platform::LResult CTextContentEditDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                     platform::LParam lParam) {
  // The check runs before the base sees the OK. Returning 0 for a text of 260 or more characters
  // withholds the message from the base, so the box stays open with the typed text.
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == platform::kIdOkButton &&
      platform::CommandOriginOf(wParam) == 0) {
    std::string typed = GetDlgItemText(kTextField);
    if (typed.size() > kMaxTextChars) {
      ShowTooLong(kMaxTextChars);
      SetFocusToDlgItem(kTextField);
      return 0;
    }
    text = std::move(typed);
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

namespace {

class ContentBoxPrompter final : public TextContentPrompter {
 public:
  // The caller's content is replaced only after OK. Without a main frame or its message loop no
  // box is shown and the answer is false.
  bool AskTextContent(std::string& content) override {
    const CHALVApp* app = HalvApp();
    CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
    if (!frame || !frame->Loop()) return false;
    CTextContentEditDialog dialog(*frame->Loop(), content, frame->Window());
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    content = dialog.text;
    return true;
  }
};

}  // namespace

TextContentPrompter& ProgramTextContentPrompter() {
  // Created on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static ContentBoxPrompter prompter;
  return prompter;
}
