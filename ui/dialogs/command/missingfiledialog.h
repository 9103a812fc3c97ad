#pragma once
// "Load": the prompt for a picture, symbol or texture that a drawing names
// and that is not where the drawing says nor in the folders looked in. It
// offers Browse (the user picks any file of the folder the missing file is
// in), Skip, Skip All (no more prompts for the kind in this drawing) and
// Embed. The prompt only collects the answer; the document's search acts on
// it.

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/filedialog.h"

class CHALVDoc;

// The kinds, which are also the application's search-path lists.
inline constexpr int kMissingPicture = 0;
inline constexpr int kMissingSymbol = 1;
inline constexpr int kMissingTexture = 2;

// The skip-all bits of a kind in the document's missing-file flags.
std::int32_t MissingFileSkipMask(int kind);

// The text after the last path separator (either kind); the whole text
// without one.
std::string MissingFileNamePart(const std::string& path);

class CMissingFileDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8000;
  static constexpr int kMessageLabel = 4365;
  static constexpr int kPathLabel = 4366;
  static constexpr int kBrowseButton = 4367;
  static constexpr int kSkipButton = 3578;
  static constexpr int kSkipAllButton = 3579;
  static constexpr int kEmbedCheck = 4369;

  // kind: kMissingPicture, kMissingSymbol or kMissingTexture; document: the
  // drawing whose flags Skip All sets (null: the active one).
  CMissingFileDialog(platform::MessageLoop& loop, int kind, std::string path, CHALVDoc* document,
                     const platform::FrameWindow* owner = nullptr);

  // Set by Browse: the folder of the file chosen, without a trailing
  // separator. Empty after Skip, Skip All or the window closed.
  std::string chosenFolder;
  bool embed = true;
  const std::string path;
  const int kind;

  // What Browse asks the file dialog: title, filters and initial name.
  platform::FileDialogRequest BrowseRequest() const;
  // Answers Browse in place of the file dialog (tests); unset runs it.
  platform::FileDialogPresenter browsePresenter;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void Browse();
  CHALVDoc* document_;
};

// The prompt run modally over the main frame with its modal flag raised.
// False, and nothing asked, without a shown frame or a window system or for
// a drawing run by a macro program; else true with the answer.
struct MissingFileAnswer {
  std::string folder;
  bool embed = false;
};
bool AskMissingFile(CHALVDoc& document, int kind, const std::string& path, MissingFileAnswer& answer);

// Tests: a presenter that answers every prompt's Browse.
void SetMissingFileBrowsePresenter(platform::FileDialogPresenter presenter);
