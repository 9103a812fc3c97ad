#pragma once
// The document's handlers of the Info box and its style toolbar: showing and
// hiding the bar, closing its panel, Expand (which opens the panel that fits
// the selection), the style dialogs of the selected entities, the colour of
// the selection and closing the Change Material dialog; and the rules that
// enable each style button only while the selection holds an entity it
// applies to. The bar, its panels and the dialogs are reached through
// InfoBoxHost, so the handlers own no window.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/records.h"

class CHALVDoc;
struct DocCommandUpdate;

inline constexpr std::uint16_t kCmdInfoBox = 10112;
inline constexpr std::uint16_t kCmdCloseInfoBox = 3653;
inline constexpr std::uint16_t kCmdCloseChangeMaterial = 10031;
inline constexpr std::uint16_t kCmdLineStyle = 10665;
inline constexpr std::uint16_t kCmdArrowStyle = 10666;
inline constexpr std::uint16_t kCmdTextOptions = 10667;
inline constexpr std::uint16_t kCmdDimensionStyle = 10668;
inline constexpr std::uint16_t kCmdHatchStyle = 10669;
inline constexpr std::uint16_t kCmdPointMarkStyle = 10670;
inline constexpr std::uint16_t kCmdColor = 10671;
inline constexpr std::uint16_t kCmdMaterialStyle = 10672;
inline constexpr std::uint16_t kCmdSameAs = 10673;
inline constexpr std::uint16_t kCmdExpand = 10675;
// The Multiple panel's line style button and the current colour to the
// selection.
inline constexpr std::uint16_t kCmdLineStyleAttributes = 3175;
inline constexpr std::uint16_t kCmdColorToSelection = 10115;

// The panel that fits the selection (Expand and the Info box refresh): the
// entity's own panel for one entity, else the group, solid or grid panel
// when the selection is exactly one of them (asked in that order, as the
// panel's caption names a group before a solid), else the multiple-entity
// panel.
enum class InfoPanelMode : int {
  kNone = 0,  // nothing selected
  kEntity = 1,
  kGroup = 2,
  kGrid = 3,
  kSolid = 4,
  kMultiple = 5,
};

// The panel mode of the selection, read from the document's selection
// summary (no walk over the drawing).
InfoPanelMode ExpandPanelMode(const CHALVDoc& doc);

// The style button rule: something is selected and, for a button bound to
// entity types, some selected entity has one of them (a member of a solid
// also takes Material). Color, Same As and ids of no button need only the
// selection.
bool StyleButtonApplies(const CHALVDoc& doc, std::uint16_t id);

// What the hatch style dialog opens with, taken from the first selected
// hatch: the angle of its first-to-last point direction (degrees; 90 minus
// it with geographic angles), its line-type scale, and the index of its
// pattern among the pattern names (exact match; 0 when not found).
struct HatchStyleRequest {
  double angleDegrees = 0.0;
  double scale = 0.0;
  int patternIndex = 0;
};
// Nothing when no hatch is selected.
std::optional<HatchStyleRequest> HatchStyleRequestFor(const CHALVDoc& doc, std::span<const std::string> patternNames,
                                                      bool geographicAngle);
// The same for the given hatch (the one the Info box's hatch panel shows).
HatchStyleRequest HatchStyleRequestOf(const CHALVDoc& doc, std::int32_t hatch,
                                      std::span<const std::string> patternNames, bool geographicAngle);

// What the hatch panel's pattern button writes into its hatch after the
// pattern dialog's OK, under one undo step of Change Content (3127): the
// scale as the line-type scale, the angle (as shown: 90 minus the angle
// with geographic angles) as the angle point at distance 1 from point 0,
// and the pattern name as the hatch's text. The entity is erased and drawn
// again in every view. False (nothing changed) for an entity that is no
// hatch.
bool ApplyHatchPatternChoice(CHALVDoc& doc, std::int32_t hatch, double angleShown, double scale,
                             const std::string& patternName, bool geographicAngle);

// The 256 items of the Info box layer list, "<n>   <name>" for layer n.
std::vector<std::string> InfoBoxLayerItems(const CHALVDoc& doc);

// What the handlers ask of the main frame, the Info box bar, its panel and
// the dialogs. The dialogs are modal: the host makes, runs and deletes one
// per call (the handler holds the modal switch meanwhile).
class InfoBoxHost {
 public:
  virtual ~InfoBoxHost() = default;
  // The Info box bar.
  virtual bool BarVisible() const = 0;
  virtual void ShowBar(bool show, bool delay) = 0;
  // The panel of the bar.
  virtual bool PanelVisible() const = 0;
  virtual void DestroyPanel() = 0;
  // The switch Expand sets when it asks for a panel.
  virtual void SetPanelRequested(bool requested) = 0;
  virtual void CreatePanel(const EntityRecord& first, InfoPanelMode mode) = 0;
  // The bar's layer list.
  virtual int LayerListCount() const = 0;
  virtual void FillLayerList(const std::vector<std::string>& items) = 0;
  // The layer number plus 1.
  virtual void SelectLayer(int layerPlusOne) = 0;
  virtual void EnableLayerList(bool enable) = 0;
  // The main frame.
  virtual bool FrameVisible() const = 0;
  // The drawing is edited in place in a container.
  virtual bool EditedInPlace() const = 0;
  virtual void FocusFrame() = 0;
  // Raised while a modal dialog of the drawing's commands is up.
  virtual std::int32_t& ModalSwitch() = 0;
  // The "GeographicAngle" setting and the frame's hatch pattern names.
  virtual bool GeographicAngle() const = 0;
  virtual std::vector<std::string> HatchPatternNames() const = 0;
  // The style dialog of 10665 to 10668, 10670 or 10672, or the line style
  // dialog of the Multiple panel's button 3175. The dialog writes the
  // selection itself.
  virtual void RunStyleDialog(std::uint16_t id) = 0;
  // The hatch style dialog (10669, or the Multiple panel's hatch button)
  // from the first selected hatch's values; it writes the selection itself.
  virtual void RunHatchStyleDialog(const HatchStyleRequest& request) = 0;
  // The colour palette dialog: the colour chosen, nothing when cancelled.
  // The handler writes it into every selected entity as one undo step.
  virtual std::optional<std::int32_t> RunColorDialog(std::int32_t initialColor) = 0;
  // The drawing's Change Material dialog.
  virtual bool ChangeMaterialHasWindow() const = 0;
  virtual bool ChangeMaterialHasFocus() const = 0;
  // Destroys its window and deletes it.
  virtual void DestroyChangeMaterial() = 0;
  // The drawing no longer knows the dialog.
  virtual void ForgetChangeMaterial() = 0;
};

// Runs the handler of id; false when id is none of these commands.
bool RunInfoBoxCommand(CHALVDoc& doc, std::uint16_t id, InfoBoxHost& host);

// Expand's update: enabled with a selection. With a host, no selection also
// closes the panel and disables the layer list; a selection fills the list
// when it is empty, selects the first selected entity's layer and enables it.
void UpdateExpandButton(const CHALVDoc& doc, InfoBoxHost* host, DocCommandUpdate& item);
