#pragma once
// The Info box panels of whole objects: Symbol (scaled by factors about its
// base point), Bitmap (width and height), the Grid, Solid, or Group panel
// (the selection scaled, smoothed and its object renamed) and the Multiple
// Entities panel (the attribute buttons of what the selection holds).

#include <array>
#include <cstdint>
#include <string>

#include "ui/infobox/infopanel.h"

class CSymbolInfoPanel : public CInfoPanel {
 public:
  explicit CSymbolInfoPanel(CMainFrame& frame);

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnScaleTyped(int axis);
  std::array<double, 3> scale_{1.0, 1.0, 1.0};
  std::array<bool, 3> entered_{};
};

class CBitmapInfoPanel : public CInfoPanel {
 public:
  explicit CBitmapInfoPanel(CMainFrame& frame);
  double Width() const { return width_; }
  double Height() const { return height_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnSizeTyped(double oldWidth, double oldHeight);
  double width_ = 0.0, height_ = 0.0;
  bool enteredWidth_ = false, enteredHeight_ = false;
};

class CGridSolidGroupInfoPanel : public CInfoPanel {
 public:
  explicit CGridSolidGroupInfoPanel(CMainFrame& frame);

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const override;
  std::string TitleOfSubKind(int subKind) const override;
  bool ShowsType(unsigned type) const override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnScaleTyped(int axis);
  void OnSmooth();
  // Change Grid: a line inserted or deleted as the dialog says.
  void OnChangeGrid();
  void OnNameKillFocus();
  std::array<double, 3> scale_{1.0, 1.0, 1.0};
  std::array<bool, 3> entered_{};
  int subKind_ = 0;
};

class CMultipleInfoPanel : public CInfoPanel {
 public:
  explicit CMultipleInfoPanel(CMainFrame& frame);

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const override;
  std::string TitleOfSubKind(int subKind) const override;
  bool ShowsType(unsigned type) const override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// The attribute buttons of the Multiple Entities panel and the style
// command each stands for.
struct MultipleButton {
  int controlId;
  std::uint16_t styleCommand;
  int picture;
  int greyedPicture;
  unsigned tip;
  const char* tipText;
};
const std::array<MultipleButton, 6>& MultiplePanelButtons();
// Whether a Multiple Entities button applies to the selection (its style
// command's rule); false while the dialogs it opens are not built.
bool MultipleButtonApplies(const CHALVDoc& doc, int controlId);
// The name of the selection's group (groups first) or solid in the
// document's named-object lists (the last entry that matches wins); a
// document without one names its objects first. "" for neither.
std::string SelectionObjectName(CHALVDoc& doc, const EntityRecord& first);
// Renames every named-object entry of the group (or solid) of `first`;
// false when it belongs to neither.
bool RenameSelectionObject(CHALVDoc& doc, const EntityRecord& first, const std::string& name);
