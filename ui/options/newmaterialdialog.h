#pragma once
// The New Material dialog (template 8123): a new material of the drawing
// from the values of the Material page's material, under a name no
// material of the drawing has yet; its preview on the page's sphere, and
// on OK its preview file under the new name.
#include <cstdint>
#include <optional>
#include <string>

#include "core/records.h"
#include "document/materialtable.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmap.h"
#include "ui/options/optionspage.h"

class CHALVDoc;
class CMainFrame;

class CNewMaterialDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8123;
  static constexpr int kPaletteMode = 4;

  CNewMaterialDialog(platform::MessageLoop& loop, CMainFrame& frame, platform::Dialog* parent);

  // In: the material to start from; out after OK: the one added.
  std::uint16_t m_wMaterial = 0;
  // The preview sphere's centre (set by the caller).
  PointRecord m_centre{};

  PageNumber m_ambient, m_diffuse, m_specular, m_contrast, m_textureScale;
  std::string m_strName;
  std::int32_t m_nTextureType = -1;
  std::uint8_t m_shading1 = 0, m_shading2 = 0;
  std::int32_t m_crColor = 0;
  bool HasError() const { return error_; }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  void OnPreview();
  void OnOK();
  void OnMaterialColor();

 protected:
  void OnInitDialog() override;

 private:
  void UpdateData(bool save);
  void ValidateField(int id, int focusTo);
  void Spin(int spinner, bool up);
  void IntoRecord(MaterialRecord& record) const;
  CHALVDoc* Document() const;

  CMainFrame& frame_;
  PageNumber* numbers_[5];
  int fieldUnderValidation_ = 0;
  bool error_ = false;
  bool writing_ = false;
  // The last preview rendered (the box shows it until the dialog ends).
  std::optional<platform::Bitmap> shown_;
};
