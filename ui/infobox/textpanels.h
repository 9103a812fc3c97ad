#pragma once
// The Info box panels of text-bearing entities: Text (3-D and 2-D texts),
// Text Arc, Attribute and Dimension. Each shows the face of the entity's
// font part on a button that opens the Font dialog; the first three edit
// the content (the font part is carried over) and their sizes.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/infobox/infopanel.h"

// A stored text cut at its font part's marker (the font part keeps it;
// empty when the text has none).
struct StoredTextParts {
  std::string content;
  std::string fontPart;
};
StoredTextParts SplitStoredText(std::string_view text);
// The face name of a font part ("" when it is none).
std::string FaceOfFontPart(std::string_view fontPart);
// Characters (not bytes) of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);
// The title of the Dimension panel for a dimension type (74 to 81).
std::string DimensionPanelTitle(unsigned type);

// The font button, the content field and their write-back, shared by the
// text panels and the Dimension panel (font only).
class CTextPanelBase : public CInfoPanel {
 public:
  const std::string& Content() const { return content_; }
  const std::string& FaceName() const { return face_; }

 protected:
  // fontLogHeight: the height the Font dialog starts from.
  CTextPanelBase(int kind, std::uint16_t templateId, CMainFrame& frame, int fontLogHeight, bool hasContent);
  // The content and the face from the entity's stored text; the button
  // captioned.
  void TakeText(const CHALVDoc& doc, std::int32_t entity);
  void ExchangeContent(bool save);
  // EN_CHANGE / EN_KILLFOCUS of the content field, the font button.
  bool TextCommand(int controlId, std::uint16_t code);
  void OnChangeFont();
  void OnContentKillFocus();
  // After the new content is stored, inside its write-back (the Text
  // panel fits the base line to it).
  virtual void AfterContentChanged(const Target& target, const std::string& oldContent) {
    (void)target;
    (void)oldContent;
  }

  std::string content_;
  std::string face_;
  bool contentChanged_ = false;

 private:
  int fontLogHeight_;
  bool hasContent_;
};

class CTextInfoPanel : public CTextPanelBase {
 public:
  explicit CTextInfoPanel(CMainFrame& frame);
  double Length() const { return length_; }
  double Height() const { return height_; }
  double Angle() const { return angle_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const override;
  std::string TitleOfSubKind(int subKind) const override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;
  void AfterContentChanged(const Target& target, const std::string& oldContent) override;

 private:
  void OnAngleTyped(double oldAngle);
  // A typed length (lengthTyped) or height: the other follows with the
  // ratio kept.
  void OnSizeTyped(bool lengthTyped, double oldLength, double oldHeight);

  double length_ = 0.0, height_ = 0.0, angle_ = 0.0;
  bool keepRatio_ = true;
  bool enteredLength_ = false, enteredHeight_ = false, enteredAngle_ = false;
  unsigned type_ = 0;
};

class CTextArcInfoPanel : public CTextPanelBase {
 public:
  explicit CTextArcInfoPanel(CMainFrame& frame);
  double Radius() const { return radius_; }
  double Start() const { return start_; }
  double Span() const { return span_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  // Which field was typed: 0 radius, 1 start, 2 span.
  void OnArcTyped(int field, double oldValue);

  double radius_ = 0.0, start_ = 0.0, span_ = 0.0;
  bool enteredRadius_ = false, enteredStart_ = false, enteredSpan_ = false;
};

class CAttributeInfoPanel : public CTextPanelBase {
 public:
  explicit CAttributeInfoPanel(CMainFrame& frame);
  double Size() const { return size_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnSizeTyped(double oldSize);
  double size_ = 0.0;
  bool enteredSize_ = false;
};

class CDimensionInfoPanel : public CTextPanelBase {
 public:
  explicit CDimensionInfoPanel(CMainFrame& frame);
  double TextSize() const { return size_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const override;
  std::string TitleOfSubKind(int subKind) const override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
  void OnOK() override;

 private:
  void OnSizeTyped(double oldSize);
  // A list's choice written into the settings: 0 accuracy, 1 arrowhead,
  // 2 format.
  void OnListChosen(int which);
  void OnReverseTextDirection();

  double size_ = 0.0;
  bool enteredSize_ = false;
};
