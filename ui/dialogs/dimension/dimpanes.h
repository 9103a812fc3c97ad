#pragma once
// The dimension style panes that the dimension option boxes open: arrows
// (CDimArrowPane), extension lines (CDimExtensionPane), text (CDimTextPane),
// prefix and suffix (CDimPrefixSuffixPane) and tolerance
// (CDimTolerancePane). Each is a small modeless window over its box, made
// from the settings of the running command's dimension kind; the box reads
// it back (UpdateData(true), then its members) on every read-back, and when
// the pane closes it stores its values itself and tells the box with its
// closed command, on which the box deletes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;

class CDimStylePane {
 public:
  virtual ~CDimStylePane();
  CDimStylePane(const CDimStylePane&) = delete;
  CDimStylePane& operator=(const CDimStylePane&) = delete;

  // Handed over by the owner before the window is made.
  std::uint16_t commandId = 0;
  CHALVDoc* document = nullptr;
  CHALVView* view = nullptr;

  // The window below the parent's opener button (no window system: the
  // values only). False when the template is missing.
  bool Create(platform::Dialog* parent);
  bool HasWindow() const { return window_ != nullptr; }
  void BringToTop();
  platform::Dialog* Window() const;
  // Controls into members (true) or members into controls; false when a
  // field held a refused entry (the previous value stays).
  bool UpdateData(bool saveAndValidate);
  // The pane closes: its controls are read, its values stored, the window
  // goes and the parent gets the closed command. Nothing without a window.
  void DestroyWindow();
  // The members into the settings and the current document's copies, as
  // the pane stores them when it closes (the owner's read-back).
  void StoreIntoSettings();

  const int templateId;
  const std::uint16_t closedCommand;
  const int openerButton;
  // The pane's pick button and the command it posts to the main frame.
  const int pickButton;
  const std::uint16_t pickCommand;

 protected:
  CDimStylePane(int templateId, std::uint16_t closedCommand, int openerButton, int pickButton,
                std::uint16_t pickCommand);
  // Fills the lists and sets the enabling once the controls exist.
  virtual void InitWindow(platform::Dialog& window) = 0;
  virtual bool Exchange(platform::Dialog* window, bool save) = 0;
  // The values into the settings and the current document's copies.
  virtual void StoreSettings(CHALVApp& app, CHALVDoc* current) = 0;
  // A control's notification; true when taken.
  virtual bool OnCommand(int /*controlId*/, std::uint16_t /*code*/) { return false; }
  virtual bool OnDrawItem(const platform::DrawItem& /*item*/) { return false; }

 private:
  class PaneWindow;
  void Place(platform::Dialog& parent);
  std::unique_ptr<PaneWindow> window_;
  platform::Dialog* parent_ = nullptr;
};

// Template 8109. Line position (0 inside, 1 outside), arrow size, the
// arrow style's list position (-1 none) and the baseline offset.
class CDimArrowPane : public CDimStylePane {
 public:
  CDimArrowPane();
  std::int32_t linePosition = 0;
  double arrowSize = 1.0;
  std::int32_t arrowStyle = -1;
  double lineOffset = 2.0;
  bool sizeChanged = false;
  bool offsetChanged = false;
  // The stored arrow type of the chosen style; the settings' type when
  // nothing is chosen.
  std::int32_t GetArrowTypeCode() const;

 protected:
  void InitWindow(platform::Dialog& window) override;
  bool Exchange(platform::Dialog* window, bool save) override;
  void StoreSettings(CHALVApp& app, CHALVDoc* current) override;
  bool OnCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// Template 8110. Gap, fixed length, overshoot and type (1 variable, 2 fixed).
class CDimExtensionPane : public CDimStylePane {
 public:
  CDimExtensionPane();
  double gap = 1.0;
  double length = 2.0;
  double overshoot = 0.5;
  std::int32_t type = 1;
  bool gapChanged = false;
  bool lengthChanged = false;
  bool overshootChanged = false;

 protected:
  void InitWindow(platform::Dialog& window) override;
  bool Exchange(platform::Dialog* window, bool save) override;
  void StoreSettings(CHALVApp& app, CHALVDoc* current) override;
  bool OnCommand(int controlId, std::uint16_t code) override;

 private:
  void ApplyType(platform::Dialog& window);
};

// Template 8111. List positions of format, location, orientation and
// precision (the precision setting + 7; the angular one as it is), the text
// size in drawing units and "Same as normal text".
class CDimTextPane : public CDimStylePane {
 public:
  CDimTextPane();
  std::int32_t format = 0;
  std::int32_t location = 0;
  std::int32_t orientation = 0;
  std::int32_t precision = 10;
  double size = 0.0;
  bool sameAsNormal = false;
  bool sizeChanged = false;
  // The precision setting of the list position for the running kind.
  std::int32_t PrecisionSetting() const;
  // Whether the running kind keeps a text location.
  bool KindHasLocation() const;

 protected:
  void InitWindow(platform::Dialog& window) override;
  bool Exchange(platform::Dialog* window, bool save) override;
  void StoreSettings(CHALVApp& app, CHALVDoc* current) override;
  bool OnCommand(int controlId, std::uint16_t code) override;
};

// Template 8112. The chosen prefix and suffix of the current lists.
class CDimPrefixSuffixPane : public CDimStylePane {
 public:
  CDimPrefixSuffixPane();
  std::int32_t prefixIndex = 0;
  std::int32_t suffixIndex = 0;

 protected:
  void InitWindow(platform::Dialog& window) override;
  bool Exchange(platform::Dialog* window, bool save) override;
  void StoreSettings(CHALVApp& app, CHALVDoc* current) override;
  bool OnCommand(int controlId, std::uint16_t code) override;

 private:
  // A text typed into a list: chosen when one entry equals it, else it
  // replaces the chosen entry (the none entry stays: the text is put first
  // after it).
  void TakeTypedText(platform::Dialog& window, bool prefix);
};

// Template 8113. The tolerance texts, size and form (0 none, 1 symmetric,
// 2 upper and lower).
class CDimTolerancePane : public CDimStylePane {
 public:
  static constexpr std::size_t kMaxTextChars = 21;
  CDimTolerancePane();
  std::string tolerance;
  std::string upper;
  std::string lower;
  double size = 0.5;
  std::int32_t form = 0;
  bool sizeChanged = false;

 protected:
  void InitWindow(platform::Dialog& window) override;
  bool Exchange(platform::Dialog* window, bool save) override;
  void StoreSettings(CHALVApp& app, CHALVDoc* current) override;
  bool OnCommand(int controlId, std::uint16_t code) override;

 private:
  void ApplyForm(platform::Dialog& window);
};

// The five panes of a dimension box; a pointer is null while its pane is
// not open. Open makes the pane (or brings the open one to the top); Closed
// forgets the pane whose closed command arrived; CloseAll closes every open
// pane (each stores its values) and deletes them.
struct DimPaneSet {
  std::unique_ptr<CDimArrowPane> arrows;
  std::unique_ptr<CDimExtensionPane> extension;
  std::unique_ptr<CDimTextPane> text;
  std::unique_ptr<CDimPrefixSuffixPane> prefixSuffix;
  std::unique_ptr<CDimTolerancePane> tolerance;

  // opener: the button 4029 to 4033. False for another control.
  bool Open(int opener, platform::Dialog* parent, std::uint16_t commandId, CHALVDoc* document, CHALVView* view);
  // True when the command was a pane's closed command.
  bool Closed(std::uint16_t command);
  void CloseAll();
};

// The opener buttons and the closed commands of the panes.
inline constexpr int kArrowPaneButton = 4029;
inline constexpr int kExtensionPaneButton = 4030;
inline constexpr int kTextPaneButton = 4031;
inline constexpr int kPrefixSuffixPaneButton = 4032;
inline constexpr int kTolerancePaneButton = 4033;
