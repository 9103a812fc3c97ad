#pragma once
// The small dialogs of the Toolbox page: Assign Button (how a new toolbox
// button looks: an image of the button library, a text or an external
// bitmap), New Custom Toolbox (the name of a new toolbox) and Coordinate
// (which fields the coordinate bar shows).
#include <array>
#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"

class CMainFrame;

// The compiled-in template of the id, or an empty one when there is none.
const platform::DialogTemplate& OptionsTemplate(int id);

class CAssignButtonDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8097;
  static constexpr int kLibraryList = 2999;
  static constexpr int kTextField = 3900;
  static constexpr int kExternalButton = 4107;
  static constexpr int kLibraryMode = 4108;
  static constexpr int kTextMode = 4109;
  static constexpr int kExternalMode = 4110;
  static constexpr int kLibraryBitmap = 5054;
  static constexpr int kLibraryImages = 28;
  static constexpr int kLibraryImageWidth = 16;
  static constexpr int kLibraryImageHeight = 15;
  static constexpr unsigned kTitleString = 110;
  static constexpr unsigned kMsgNotFound = 64009;

  // `externalBitmap` is where the chosen external bitmap's path is kept
  // (the main frame's; it stays when the choice is cancelled).
  CAssignButtonDialog(platform::MessageLoop& loop, std::string& externalBitmap,
                      const platform::FrameWindow* owner = nullptr);

  // After OK: 1 library image, 2 text, 3 external bitmap; 0 before.
  std::int32_t m_nMode = 0;
  std::int32_t m_nImageIndex = 0;
  std::string m_strText;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void SetMode(int modeButton);
  void OnExternalBitmap();
  std::string& externalBitmap_;
};

class CNewToolboxDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8091;
  static constexpr int kNameField = 3900;
  static constexpr std::size_t kNameMax = 21;
  static constexpr unsigned kMsgTooLong = 61716;

  explicit CNewToolboxDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);

  std::string m_strName;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};

// The Coordinate dialog: nine switches in the frame's order (Layer,
// Distance, Angle, X, DX, Y, DY, Z, DZ).
class CCoordinatePage : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8180;
  static constexpr int kSaveAsDefault = 3721;
  static constexpr std::array<int, 9> kChecks{3728, 3729, 3730, 3731, 3734, 3732, 3735, 3733, 4264};
  static constexpr std::array<const char*, 9> kKeys{"Layer", "Distance", "Angle", "X", "DX", "Y", "DY", "Z", "DZ"};

  CCoordinatePage(platform::MessageLoop& loop, CMainFrame& frame, const platform::FrameWindow* owner = nullptr);

  std::array<bool, 9> m_bField{};

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void ReadChecks();
  CMainFrame& frame_;
};
