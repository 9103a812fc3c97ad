#pragma once
// The drawing object's side in the program for its members of one group:
// the drawing's settings as properties, its layers and materials, its
// print and option settings.
//
//   SettingProperties   the properties of the group with their types and
//                       how a put is brought to its field
//   SettingOptions      the Get/Set option pairs
//   DocumentSettings    what the members need of the program
//
// The members check and shape what a client gives (ranges, angles, texts
// cut to their fields, single-byte texts inside); the program's side
// stores the value and runs its effect.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "automation/objectregistry.h"

namespace automation {

// Statuses of this group's members.
inline constexpr std::int16_t kStatusNoSuchName = 58;
inline constexpr std::int16_t kStatusOutOfRange = 61;

// The layers of a drawing and the characters a layer name keeps.
inline constexpr int kLayerCount = 256;
inline constexpr std::size_t kLayerNameChars = 20;
// The characters a text font's face name keeps.
inline constexpr std::size_t kFontNameChars = 31;
// The characters of a prompt the command line shows.
inline constexpr std::size_t kPromptChars = 255;

// A layer's status bits.
inline constexpr int kLayerVisibleBit = 0x02;
inline constexpr int kLayerEditableBit = 0x04;

// How a put reaches its field.
enum class SettingShape {
  kPlain,      // as given
  kReadOnly,   // recomputed by the program: a put would have no lasting effect
  kAngle,      // degrees brought into (-360, 360)
  kText,       // single-byte, cut to `chars`
  kFileName,   // a file name as the system has it, refused past the longest
  kUnitScale,  // a drawing unit the native reader takes
  kLayer,      // a layer of the drawing
  kPositive,   // above 0 (a grid spacing)
  kDummy,      // one stored value shared by all placeholder properties
};

struct SettingProperty {
  std::string_view name;
  std::string_view type;  // "n", "i", "d", "b" or "s"
  SettingShape shape = SettingShape::kPlain;
  std::size_t chars = 0;  // kText
};
std::span<const SettingProperty> SettingProperties();

// The Get/Set pairs: the value's name (a pair's methods are "Get" or "Is"
// + name and "Set" + name unless named apart), its type, and its kind.
enum class OptionKind {
  kStored,        // the program's setting
  kLowByte,       // a layer kept in 8 bits
  kLowWord,       // a 32-bit setting read as its low 16 bits
  kGridPlane,     // GridType − 1
  kConstantZero,  // reads 0, a set has no effect
  kConstantTrue,  // reads TRUE, a set has no effect
  kEmptyText,     // reads "", a set has no effect
};
struct SettingOption {
  std::string_view name;
  std::string_view type;
  OptionKind kind = OptionKind::kStored;
  std::string_view getter = {};  // when not "Get" + name
  std::string_view setter = {};  // when not "Set" + name
};
std::span<const SettingOption> SettingOptions();

// The print size as the print options compute it.
struct PrintSize {
  double height = 0.0;
  double width = 0.0;
  std::int32_t panelsAcross = 0;
  std::int32_t panelsDown = 0;
};
enum class PrintSide { kHeight, kWidth };

// The modes a put switches by running the program's toggle.
enum class SettingMode { kDrafting2D, kAnimation };

class DocumentSettings {
 public:
  virtual ~DocumentSettings() = default;

  // A property's stored value, of its type (drawing texts single-byte,
  // file names as the system has them). The
  // placeholder properties share the name "Dummy".
  virtual Value Property(std::string_view name) = 0;
  // Stores a put value (checked and brought to its field) and runs its
  // effect; false when the program finds it no value of the field (then
  // nothing changed).
  virtual bool PutProperty(std::string_view name, const Value& value) = 0;
  // The automation status word.
  virtual void SetStatus(std::int16_t status) = 0;
  // ReturnValue and the automation result word cleared (before a print
  // size set).
  virtual void ClearResult() = 0;

  // Whether the drawing is in the mode (its toggle runs through the
  // command path).
  virtual bool ModeOn(SettingMode mode) = 0;

  virtual std::int16_t MaterialCount() = 0;
  // Layers 0 to kLayerCount − 1: the name (single-byte) and status byte.
  virtual std::string LayerName(int layer) = 0;
  virtual void SetLayerName(int layer, const std::string& name) = 0;
  virtual int LayerStatus(int layer) = 0;
  virtual void SetLayerStatus(int layer, int status) = 0;

  // The print size of the print options; none without a printer.
  virtual std::optional<PrintSize> PrintSizes() = 0;
  // Whether the print options fit the drawing to the paper.
  virtual bool PrintFitsToPaper() = 0;
  // Sets one side (the value times the print options' measurement unit)
  // keeping the drawing's proportion; nothing without a printer. False
  // when the size is past what the print options hold.
  virtual bool SetPrintSide(PrintSide side, double value) = 0;

  // A stored option's value (SettingOption::name, of its type) and its set.
  virtual Value Option(std::string_view name) = 0;
  virtual void SetOption(std::string_view name, const Value& value) = 0;

  // The prompt of the next point collection (the Prompt property; UTF-8).
  std::string Prompt();

  // A mode's switch asked for while its toggle runs (a put served during
  // the wait): the wanted state, so that the toggle is run once.
  std::optional<bool> pendingMode[2];
};

}  // namespace automation
