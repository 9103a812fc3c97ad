// The pending-parameter stage: the values a typed command line, a command
// file or a macro program filed ahead of a command are taken into the
// settings before the command asks the user for anything. The values every
// command takes are here; the rows of single commands are in
// halvapp_paramstage_commands.cpp and halvapp_paramstage_texts.cpp.

#include <array>
#include <cstdint>
#include <span>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/paramstage_pending.h"
#include "app/paramstage_shared.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"

namespace {

constexpr std::uint16_t kCmdCustomColor = 10023;
constexpr std::uint16_t kCmdImportXyz = 10354;

std::int32_t LowByte(double v) { return paramstage::TruncateToInt(v) & 0xFF; }

}  // namespace

namespace paramstage {

bool PendingValue::Numbers(std::size_t count, std::array<double, 3>& out) const {
  // One slot more than the longest list, so that a longer one shows.
  std::array<double, 4> numbers{};
  const int n = ParseDoubleList(text, std::span<double>(numbers));
  if (n < 0 || static_cast<std::size_t>(n) != count || count > out.size()) return false;
  for (std::size_t i = 0; i < count; ++i) out[i] = numbers[i];
  return true;
}

std::optional<double> PendingValue::Number() const {
  std::array<double, 3> v{};
  if (!Numbers(1, v)) return std::nullopt;
  return v[0];
}

std::optional<std::int32_t> PendingValue::Integer() const {
  const std::optional<double> n = Number();
  if (!n) return std::nullopt;
  return TruncateToInt(*n);
}

std::optional<std::int32_t> PendingValue::Flag() const {
  const std::optional<double> n = Number();
  if (!n) return std::nullopt;
  return *n != 0.0 ? 1 : 0;
}

void PendingValue::ZeroOne(std::int32_t& target) const {
  const std::optional<double> n = Number();
  if (n && (*n == 0.0 || *n == 1.0)) target = *n == 1.0 ? 1 : 0;
}

void PendingValue::ZeroOne(bool& target) const {
  const std::optional<double> n = Number();
  if (n && (*n == 0.0 || *n == 1.0)) target = *n == 1.0;
}

}  // namespace paramstage

void CHALVApp::ApplyPendingParameters(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  m_bMoreInputFollows = false;
  if (!m_hPendingParams || (startFlags & (kStartMacro | kStartTyped)) == 0) {
    // A file import without supplied values starts from nothing preset.
    if (commandId == kCmdImportXyz) {
      m_cmdOptions.xyzImportValue = 0.0;
      m_cmdOptions.xyzImportSwitch = 0;
    }
    return;
  }
  const double unit = doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  CHALVDoc* current = GetCurrentDocument();
  const std::size_t count = PendingParameterCount();
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<PendingParameter> param = PendingParameterAt(i);
    if (!param) continue;
    const paramstage::PendingValue value{*this, doc, current, unit, commandId, param->paramId, param->text};
    std::array<double, 3> v{};
    switch (param->paramId) {
      case kParamColor:
        if (commandId == kCmdCustomColor) {
          if (current) current->SetCommandText(param->text);
          break;
        }
        if (!value.Numbers(3, v)) break;
        {
          const std::int32_t color = 0x02000000 + LowByte(v[0]) + LowByte(v[1]) * 256 + LowByte(v[2]) * 65536;
          if (commandId == kCmdDisplayGrid) {
            m_crGridColor = color;
            if (current) current->m_crGridColor = color;
          } else {
            m_crCurrentColor = color;
            if (current) current->SyncCurrentColor();
          }
        }
        break;
      case kParamLayer:
        // The layer box of the main frame follows the document when the
        // bars are built; the document's layer is the one new entities take.
        if (const std::optional<std::int32_t> layer = value.Integer(); layer && current)
          current->m_nLayer = static_cast<std::uint8_t>(*layer);
        break;
      case kParamLineStyle:
        if (!value.Numbers(3, v)) break;
        m_byLineType = static_cast<std::uint8_t>(paramstage::TruncateToInt(v[0]));
        m_fLineScale = static_cast<float>(v[1] * unit);
        m_fLineBold = static_cast<float>(v[2] * unit);
        if (current) {
          current->m_nLineType = m_byLineType;
          current->m_dLineScale = m_fLineScale;
          current->m_dLineThickness = m_fLineBold;
        }
        break;
      case kParamMoreInputFollows:
        m_bMoreInputFollows = true;
        break;
      default:
        // The first row that knows the command takes the value.
        if (!paramstage::ApplyCommandParameter(value) && !paramstage::ApplyTextParameter(value) &&
            !paramstage::ApplyDimensionParameter(value) && !paramstage::ApplyFileParameter(value))
          paramstage::ApplyDimensionStyleParameter(value);
        break;
    }
  }
  FreePendingParameters();
}
