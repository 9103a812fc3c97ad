#pragma once
// The Material page (template 8106): the materials of the active drawing
// listed (built-in ones with a "*", not editable), the values of the one
// shown edited, materials added through the New Material dialog, deleted
// when no entity uses them, written to and read from material files, and
// previewed on a sphere that lives in the drawing while the page is up.
// OK makes the page's material the drawing's current one.
//
// Map: the members and controls; OnInitDialog (the sphere, the list, the
// start request 55 of New Material); the handlers of the list, the
// colour, Add, Del, Save, Retrieve and Preview; OnOK and OnCancel (the
// sphere taken out, the modified flag as it was at set-up).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/materialtable.h"
#include "platform/draw/bitmap.h"
#include "ui/options/materialpreview.h"
#include "ui/options/optionspage.h"

class CMaterialPage : public COptionsPage {
 public:
  static constexpr int kList = 3839;
  static constexpr int kPreviewButton = 3840;
  static constexpr int kName = 3850;
  static constexpr int kAmbient = 3851, kAmbientSpin = 3852;
  static constexpr int kDiffuse = 3847, kDiffuseSpin = 3842;
  static constexpr int kSpecular = 3848, kSpecularSpin = 3843;
  static constexpr int kContrast = 3849, kContrastSpin = 3844;
  static constexpr int kTextureType = 3853;
  static constexpr int kTextureScale = 3846, kTextureScaleSpin = 3845;
  static constexpr int kColor = 3859;
  static constexpr int kAdd = 3855;
  static constexpr int kDelete = 3856;
  static constexpr int kSave = 3857;
  static constexpr int kRetrieve = 3858;
  static constexpr int kLibraryNote = 3860;
  static constexpr int kGreySquare = 3862;
  static constexpr int kCreateNew = 4097;
  // The Colour Palette dialog's mode for this page.
  static constexpr int kPaletteMode = 3;
  static constexpr unsigned kMsgStillUsed = 64179;
  static constexpr unsigned kMsgExists = 64137;
  static constexpr unsigned kMsgBadFile = 64183;
  static constexpr unsigned kFilterString = 64180;
  static constexpr unsigned kSaveTitleString = 64181;
  static constexpr unsigned kOpenTitleString = 64182;

  CMaterialPage(platform::MessageLoop& loop, CMainFrame& frame);

  void OnOK() override;
  void OnCancel() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // The shown material's values.
  PageNumber m_ambient, m_diffuse, m_specular, m_contrast, m_textureScale;
  std::string m_strName;
  std::int32_t m_nTextureType = -1;
  std::uint8_t m_shading1 = 0, m_shading2 = 0;
  std::int32_t m_crColor = 0;
  std::uint16_t m_wCurrentMaterial = 0;
  // The list's entries as it shows them, in its order.
  const std::vector<std::string>& ListedNames() const { return listed_; }
  const PreviewSphere& Sphere() const { return sphere_; }

  void OnMaterialSelChange();
  void OnAddMaterial();
  void OnDeleteMaterial();
  void OnSaveMaterialFile();
  void OnRetrieveMaterialFile();
  void OnPreview();
  void OnMaterialColor();

 protected:
  void OnInitDialog() override;
  void DoDataExchange(bool save) override;
  bool OnDrawItem(const platform::DrawItem& item) override;

 private:
  // The material's name and values into the members.
  void Load(std::uint16_t material);
  // The members into the material (not for a built-in one).
  void StoreInto(std::uint16_t material);
  // The members as bytes 0 to 10 of a record.
  void IntoRecord(MaterialRecord& record) const;
  bool IsLibrary(std::uint16_t material) const;
  void FillList();
  // The entries into the list box.
  void ShowList();
  // Selects the first entry beginning with the name (any case).
  void SelectName(const std::string& name);
  void EnableEditing(bool enable);
  void Spin(int spinner, bool up);
  void RemoveSphere();

  std::vector<std::string> listed_;
  PreviewSphere sphere_;
  bool modifiedAtSetUp_ = false;
  bool active_ = false;
  bool filling_ = false;
  // The last preview rendered, for the material of that name.
  std::optional<platform::Bitmap> shown_;
  std::string shownName_;
};

// Shared by the page and the New Material dialog: the strings 56 to 61 of
// the texture kinds.
std::vector<std::string> TextureTypeNames();
// The name of a list entry without its "*" marks.
std::string ListedMaterialName(const std::string& entry);
// The message box of the page's kind (OK button), the frame's modal flag
// raised meanwhile.
void ShowPageMessage(CMainFrame& frame, const std::string& text);
