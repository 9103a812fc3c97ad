/*
 * Asks the user where a missing file is and hands back a folder and the embed choice.
 * AskMissingFile decides whether a prompt can be shown, runs it modally and copies the answer out
 * of the dialog. Browse, Skip and Skip All all end the dialog with the Cancel id, so a found
 * folder is told from a skip by chosenFolder being filled, not by the dialog's result. Skip All
 * also leaves its mark in the document's flags, which outlive the prompt.
 */
#include "ui/dialogs/command/missingfiledialog.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"

namespace {

struct KindTexts {
  const char* caption;
  const char* message;
  const char* browsePrefix;
};

// Indexed by kind, so the rows must stay in the order picture (0), symbol (1), texture (2).
constexpr KindTexts kTexts[] = {
    {"Bitmap Load", "The following image is not found in\nthe specified path:", "Looking for the image: "},
    {"Symbol Load", "The following symbol is not found in\nthe specified path:", "Looking for the symbol: "},
    {"Texture Load", "The following texture is not found in\nthe specified path:", "Looking for the texture:"},
};

constexpr unsigned kImageFilterString = 60100;
constexpr unsigned kDrawingFilterString = 81;
constexpr const char* kImageFilter =
    "All Image File|*.bmp;*.dib;*.jpg;*.tga;*.tif;*.pcx;*.pct;*.psd;*.pcd;*.wmf|";
constexpr const char* kDrawingFilter = "All Halvorine Drawings|*.hv;*.hw3;*.hw2;*.hv3;*.hv2|";

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

// A kind outside 0 to 2 gets the picture texts, which keeps the index inside the table.
const KindTexts& TextsOf(int kind) { return kTexts[kind >= 0 && kind <= kMissingTexture ? kind : 0]; }

// One presenter for the whole program. Each dialog copies it when constructed, so a new one set
// later does not reach a prompt that already exists.
platform::FileDialogPresenter& SharedPresenter() {
  static platform::FileDialogPresenter presenter;
  return presenter;
}

// The error code form reports a failure instead of throwing; a path that cannot be examined counts
// as no file.
bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && !ec;
}

}  // namespace

// A kind covers several bits, and the masks overlap: 0x16 and 0x64 both contain 0x04. An unknown
// kind gives 0, which changes nothing when combined with the flags.
std::int32_t MissingFileSkipMask(int kind) {
  switch (kind) {
    case kMissingPicture: return 0x16;
    case kMissingSymbol: return 0x08;
    case kMissingTexture: return 0x64;
    default: return 0;
  }
}

std::string MissingFileNamePart(const std::string& path) {
  // Both separators count, whichever comes last: "art\old/logo.bmp" gives "logo.bmp". A path that
  // ends in a separator gives an empty name.
  const std::size_t at = path.find_last_of("\\/");
  return at == std::string::npos ? path : path.substr(at + 1);
}

void SetMissingFileBrowsePresenter(platform::FileDialogPresenter presenter) { SharedPresenter() = std::move(presenter); }

CMissingFileDialog::CMissingFileDialog(platform::MessageLoop& loop, int k, std::string p, CHALVDoc* document,
                                       const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner),
      path(std::move(p)),
      kind(k),
      browsePresenter(SharedPresenter()),
      document_(document) {}

void CMissingFileDialog::OnInitDialog() {
  const KindTexts& texts = TextsOf(kind);
  SetCaption(texts.caption);
  SetDlgItemText(kMessageLabel, texts.message);
  // For a texture the user cannot change the Embed choice, so embed keeps the value it had when
  // the dialog opened.
  if (kind == kMissingTexture) EnableDlgItem(kEmbedCheck, false);
  SetDlgItemText(kPathLabel, path);
  CheckDlgButton(kEmbedCheck, embed);
}

platform::FileDialogRequest CMissingFileDialog::BrowseRequest() const {
  platform::FileDialogRequest request;
  const std::string name = MissingFileNamePart(path);
  request.title = std::string(TextsOf(kind).browsePrefix) + name;
  request.initialName = name;
  request.flags = platform::kOfnHideReadOnly;
  const std::string filter = kind == kMissingSymbol ? platform::ResString(kDrawingFilterString, kDrawingFilter)
                                                    : platform::ResString(kImageFilterString, kImageFilter);
  // The added pair relies on the filter text before it ending with a bar.
  request.filters = platform::ParseFilterText(filter + "All File|*.*|");
  return request;
}

void CMissingFileDialog::Browse() {
  platform::FileDialogResult result;
  {
    CHALVApp* app = HalvApp();
    // The inner block ends the modal scope as soon as the file dialog has returned, before the
    // result is looked at.
    ModalScope modal(app ? app->m_pMainWnd : nullptr);
    result = platform::RunFileDialog(BrowseRequest(), nullptr, browsePresenter);
  }
  // Cancel, or anything but a regular file: the prompt stays.
  if (!result.confirmed || result.paths.empty() || !IsRegularFile(result.paths.front())) return;
  const std::filesystem::path chosen(result.paths.front());
  // Only the folder is kept; the picked name may differ from the missing one. "/art/logo.bmp"
  // gives "/art", while the root stays "/" because the loop stops at one character.
  chosenFolder = chosen.parent_path().string();
  while (chosenFolder.size() > 1 && chosenFolder.back() == '/') chosenFolder.pop_back();
  EndDialog(platform::kIdCancelButton);
}

platform::LResult CMissingFileDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  // Commands with a nonzero origin are left to the base class.
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0) {
    switch (platform::CommandIdOf(wParam)) {
      case kBrowseButton: Browse(); return 0;
      case kSkipButton: EndDialog(platform::kIdCancelButton); return 0;
      case kSkipAllButton: {
        CHALVApp* app = HalvApp();
        CHALVDoc* doc = document_ ? document_ : app ? app->GetCurrentDocument() : nullptr;
        // Or-ing keeps the bits that earlier prompts set for other kinds.
        if (doc) doc->m_missingFiles.skipMasks |= MissingFileSkipMask(kind);
        EndDialog(platform::kIdCancelButton);
        return 0;
      }
      // Stored at each click, so embed is up to date whichever way the dialog ends.
      case kEmbedCheck: embed = IsDlgButtonChecked(kEmbedCheck); return 0;
      case platform::kIdOkButton: Browse(); return 0;  // Enter: the default button
      default: break;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// On false the answer is left untouched, so the caller must test the result before using it.
bool AskMissingFile(CHALVDoc& document, int kind, const std::string& path, MissingFileAnswer& answer) {
  CHALVApp* app = HalvApp();
  if (!app || document.m_bSilentMode || !platform::HaveWindowSystem()) return false;
  CMainFrame* frame = app->m_pMainWnd;
  if (!frame || !frame->Window() || !frame->Window()->IsVisible()) return false;
  CMissingFileDialog prompt(app->m_messageLoop, kind, path, &document, frame->Window());
  {
    ModalScope modal(frame);
    frame->CenterOverFrame(prompt);
    prompt.DoModal();
  }
  answer.folder = prompt.chosenFolder;
  answer.embed = prompt.embed;
  return true;
}
