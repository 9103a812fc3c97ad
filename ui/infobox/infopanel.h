#pragma once
// The Info box panels: one modeless panel per kind of selected entity, one
// for several entities and one for a grid, a solid or a group. Map:
//   infopanel.*       the base CInfoPanel: its window from the template, the
//                     numeric fields and their entered flags, the checked
//                     edit target, the write-back scope, Enter and Esc, the
//                     kept position; the panel kinds and captions
//   panelitems.*      owner-drawn items shared with the attribute dialogs
//   pointpanels.*     Vector, Arrow, Plane and Hatch (the point list panels)
//   curvepanels.*     Point Mark, Ellipse/Arc, Circle/Arc
//   textpanels.*      Text, Text Arc, Attribute, Dimension, the font part
//   objectpanels.*    Symbol, Bitmap, Grid/Solid/Group, Multiple Entities
//   fontdialog.*      the Font dialog "HALVFONTDLG"
//   infoboxbar.*      the Info Box bar and its layer list
//   mainframe_infobox.cpp  the main frame's side: which panel fits the
//                     selection, refill or replace, caption, place, refresh
//
// A panel shows the first selected entity of the active drawing. Every
// edit is written back at once as one undo step, and only when the value
// changed; before it writes, the panel checks that its drawing is still the
// active one and that its entity is still the one it showed (same index,
// serial and kind), else it asks for a refresh instead.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"
#include "commands/edit/editredraw.h"
#include "document/undostore.h"
#include "platform/window/messages.h"

class CHALVDoc;
class CHALVView;
class CMainFrame;
namespace platform {
class Dialog;
struct DrawItem;
}  // namespace platform

// Panel kinds: the high byte of the frame's InfoPanelKind word.
enum InfoPanelKindCode : int {
  kPanelSymbol = 0x100,
  kPanelMultiple = 0x200,
  kPanelVector = 0x300,
  kPanelCircleArc = 0x400,
  kPanelPlane = 0x500,
  kPanelText = 0x600,
  kPanelBitmap = 0x700,
  kPanelAttribute = 0x800,
  kPanelTextArc = 0x900,
  kPanelDimension = 0xA00,
  kPanelPointMark = 0xB00,
  kPanelEllipseArc = 0xC00,
  kPanelHatch = 0xD00,
  kPanelArrow = 0xE00,
  kPanelGridSolidGroup = 0xF00,
};
inline constexpr int kPanelKindMask = 0xFF00;
inline constexpr int kPanelSubKindMask = 0x00FF;
// Sub-kinds of the Grid, Solid, or Group panel.
inline constexpr int kSubKindSolid = 0x69;  // 'i'
inline constexpr int kSubKindGroup = 0x6A;  // 'j'
inline constexpr int kSubKindGrid = 0x6C;   // 'l'

// The single-entity panel kind of an entity type; 0 for a type no panel shows.
int PanelKindOfType(unsigned type);
// The template of a panel kind (0 for none).
std::uint16_t PanelTemplateOfKind(int kind);

// The caption name of an entity type from the string table ("Vector",
// "Curve", ...); empty for a type that has none.
std::string EntityTypeCaptionName(unsigned type);
// "Info Box--<name> (<n>)": the group and its id, else the solid and its
// id, else the type's name and the entity's index.
std::string InfoBoxCaption(const EntityRecord& record, std::int32_t index);

// Edit fields, the point lists and the controls the panels share.
inline constexpr int kIdClosePanel = 4294;  // "OK": hides the panel
inline constexpr int kIdSameAs = 4296;
inline constexpr int kIdSameAsGroupPanel = 4297;
inline constexpr int kIdPointList = 3450;
inline constexpr int kIdFieldX = 3058;
inline constexpr int kIdFieldY = 3059;
inline constexpr int kIdFieldZ = 3060;
inline constexpr int kIdLength = 3106;
inline constexpr int kIdPointCount = 3111;
inline constexpr std::uint16_t kCmdSameAsCommand = 10673;
// The undo steps of a panel's edits: an attribute edit, and a new text.
inline constexpr std::uint16_t kUndoAttributeEdit = 3129;
inline constexpr std::uint16_t kUndoChangeContent = 3127;

// The ranges of the panels' numeric fields.
struct FieldRange {
  double minimum;
  double maximum;
};
inline constexpr FieldRange kCoordinateRange{-1e10, 1e10};
inline constexpr FieldRange kSizeRange{0.0001, 1e10};
inline constexpr FieldRange kAngleRange{-360.0, 360.0};
inline constexpr FieldRange kSpanRange{0.0, 360.0};
inline constexpr FieldRange kSmallScaleRange{0.0001, 10000.0};

// Degrees per radian as the panels turn angles.
inline constexpr double kPanelPi = 3.1415926535898;
inline constexpr double kDegreesPerRadian = 180.0 / kPanelPi;

class CInfoPanel {
 public:
  CInfoPanel(int kind, std::uint16_t templateId, CMainFrame& frame);
  virtual ~CInfoPanel();
  CInfoPanel(const CInfoPanel&) = delete;
  CInfoPanel& operator=(const CInfoPanel&) = delete;

  int Kind() const { return kind_; }
  std::uint16_t TemplateId() const { return templateId_; }

  // Makes the window from the template (hidden) and fills it from the
  // drawing's first selected entity. False without a window system or
  // template.
  bool Create(CHALVDoc& doc, std::int32_t& panelKind);
  platform::Dialog* Window() const;
  bool IsVisible() const;
  void Show();
  void Hide();

  // Refills the panel in place from the entity (the first selected): the
  // values, lists and read-outs, and the sub-kind byte of `panelKind`
  // (the frame's InfoPanelKind word). Panels whose title follows their
  // sub-kind set it when the sub-kind changes.
  void Fill(CHALVDoc& doc, std::int32_t entity, std::int32_t& panelKind);

  // The entity shown and its drawing.
  std::int32_t Entity() const { return entity_; }
  const CHALVDoc* Document() const { return doc_; }

  // Esc: keeps the place and hides the panel (it stays the frame's panel).
  virtual void OnCancel();
  // Writes the place to "Infobox" "Left" and "Top".
  void SavePosition() const;
  // The keyboard back to the active drawing view.
  void FocusActiveView();

  // The window's messages (control notifications, owner-drawn items).
  platform::LResult OnWindowMessage(platform::MsgId message, platform::WParam wParam, platform::LParam lParam);
  // While one of its handlers runs (the frame then does not delete it).
  bool InHandler() const { return handlerDepth_ > 0; }

 protected:
  // The panel's own filling from the record (the entity index, record and
  // drawing are set before it runs). Runs the data exchange last.
  virtual void OnFill(CHALVDoc& doc, const EntityRecord& record) = 0;
  // The sub-kind the panel shows for the record (0 for most panels) and
  // the title it takes when that changes ("" keeps the caption).
  virtual int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const;
  virtual std::string TitleOfSubKind(int subKind) const;
  // Exchanges the numeric fields (save: read the entered ones).
  virtual void DoDataExchange(bool save) { (void)save; }
  // A control's notification (code 0 for clicks); true when taken.
  virtual bool OnControlCommand(int controlId, std::uint16_t code);
  virtual bool OnDrawItem(const platform::DrawItem& item);
  // Enter: moves the focus as the panel's table says; never closes.
  virtual void OnOK() {}

  // Runs the data exchange with the frame's exchange guard raised.
  void UpdateData(bool save);
  // One numeric field: shown from `value`; read back only when `entered`
  // is set (the field had the focus), through the number reader with the
  // range (a refused entry shows the range message and the field shows the
  // value again); the flag is cleared once read.
  void ExchangeField(bool save, int controlId, double& value, bool& entered, FieldRange range);
  // EN_SETFOCUS of an edit field: its entered flag.
  static bool NoteEntered(std::uint16_t code, bool& entered);

  // The drawing and the entity the panel may write, after the checks: the
  // drawing is still the active one, the entity still exists with the
  // serial and a type of this panel. Otherwise a refresh is asked for and
  // nothing is given.
  struct Target {
    CHALVDoc* doc;
    std::int32_t entity;
    EntityRecord record;
  };
  std::optional<Target> EditTarget();
  // The drawing shown while it is the active one (reads of a panel whose
  // drawing went elsewhere ask for a refresh instead); null otherwise.
  CHALVDoc* LiveDocument();
  // A type this panel shows (single-entity panels by their kind).
  virtual bool ShowsType(unsigned type) const;

  // One write-back for its scope: the selection markers (unless left out)
  // and the entity erased in every view and the undo step opened; at the
  // end the extents recomputed (when asked), the entity and the markers
  // drawn again and the step finished.
  class Edit {
   public:
    Edit(const Target& target, std::uint16_t undoCommand = kUndoAttributeEdit, bool handles = true);
    ~Edit();
    Edit(const Edit&) = delete;
    Edit& operator=(const Edit&) = delete;
    void RecomputeExtents() { extents_ = true; }

   private:
    CHALVDoc& doc_;
    std::int32_t entity_;
    bool handles_;
    bool extents_ = false;
    UndoStepScope step_;
    EditRedrawPass redraw_;
  };
  // Reads the entity's defining points relative to the origin; writes
  // them back (w kept) when every coordinate is a finite number, else
  // writes nothing and returns false.
  static std::vector<PointRecord> ReadPoints(const CHALVDoc& doc, const EntityRecord& record);
  static bool AllFinite(const std::vector<PointRecord>& points);

  // Moves the focus to a control and selects its text (Enter's moves).
  void FocusField(int controlId, bool selectText = true);
  // The focus back to the main frame.
  void FocusMainFrame();
  // The id of the control with the focus (-1 none).
  int FocusedControl() const;

  // Z shown: reversed when the panel's copy of CoordSystem is 1.
  double ShownZ(double z) const { return coordSystem_ == 1 ? -z : z; }
  double StoredZ(double shown) const { return coordSystem_ == 1 ? -shown : shown; }
  // The document's unit scale (never 0).
  double UnitScale() const;
  // The application's GeographicAngle switch.
  static bool GeographicAngle();

  CMainFrame& frame_;
  CHALVDoc* doc_ = nullptr;
  std::int32_t entity_ = -1;
  std::int32_t serial_ = 0;
  std::int32_t color_ = 0;
  int coordSystem_ = -1;

 private:
  class PanelWindow;
  int kind_;
  std::uint16_t templateId_;
  int handlerDepth_ = 0;
  std::unique_ptr<PanelWindow> window_;
};

// A new panel of the kind (the high byte of a kind word) for the frame;
// null for a kind that has none.
std::unique_ptr<CInfoPanel> MakeInfoPanel(int kind, CMainFrame& frame);

// Reads the point list's choice (none: 0), refills it with "1" to "count"
// only when its count changed, clamps the choice into the list and selects
// it; the chosen index (0 when the list is empty).
int RefillPointList(platform::Dialog* window, int count);

// Text of a length read-out at the application's precision, trailing
// zeros removed.
std::string LengthText(double value);
// "%1.2f" of an area.
std::string AreaText(double area);

// The entity type the Multiple Entities panel stands for in the menus'
// update rules: the type of the first selected entity it was filled from
// (0 when it shows none).
std::int32_t MultiplePanelEntityType(const CInfoPanel& panel);
