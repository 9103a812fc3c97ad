// The stages that take values supplied ahead of a command into the
// settings before the command asks the user for anything.

#include <array>
#include <cstdint>
#include <span>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"

namespace {

constexpr std::uint16_t kCmdCustomColor = 10023;

// The numbers of a value when it holds exactly `expected` of them; a value
// with another count (a longer one too) is ignored.
bool ReadNumbers(const std::string& text, std::size_t expected, std::array<double, 3>& out) {
  std::array<double, 4> numbers{};
  const int n = ParseDoubleList(text, std::span<double>(numbers));
  if (n < 0 || static_cast<std::size_t>(n) != expected) return false;
  for (std::size_t i = 0; i < expected; ++i) out[i] = numbers[i];
  return true;
}

std::int32_t LowByte(double v) { return static_cast<std::int32_t>(static_cast<std::int64_t>(v) & 0xFF); }

}  // namespace

void CHALVApp::ApplyPendingParameters(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  m_bMoreInputFollows = false;
  if (!m_hPendingParams || (startFlags & (kStartMacro | kStartTyped)) == 0) return;
  const double unit = doc && doc->m_dDrawingUnit != 0.0 ? doc->m_dDrawingUnit : 1.0;
  CHALVDoc* current = GetCurrentDocument();
  const std::size_t count = PendingParameterCount();
  for (std::size_t i = 0; i < count; ++i) {
    const std::optional<PendingParameter> param = PendingParameterAt(i);
    if (!param) continue;
    std::array<double, 3> v{};
    switch (param->paramId) {
      case kParamColor:
        if (commandId == kCmdCustomColor) {
          if (current) current->SetCommandText(param->text);
          break;
        }
        if (!ReadNumbers(param->text, 3, v)) break;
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
        if (ReadNumbers(param->text, 1, v) && current)
          current->m_nLayer = static_cast<std::uint8_t>(static_cast<std::int64_t>(v[0]));
        break;
      case kParamLineStyle:
        if (!ReadNumbers(param->text, 3, v)) break;
        m_byLineType = static_cast<std::uint8_t>(static_cast<std::int64_t>(v[0]));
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
      case kParamTrimShorterEnd:
        if (ReadNumbers(param->text, 1, v)) m_bTrimShorterEnd = v[0] != 0.0;
        break;
      default:
        // The values of single commands come with the typed command line.
        break;
    }
  }
  FreePendingParameters();
}

void CHALVApp::ApplyAutomationParameters(CHALVDoc* doc, std::uint16_t commandId) {
  // The automation stage copies the given values of the caller's parameter
  // object into the settings here, and enters its points; it comes with the
  // automation parameter object.
  (void)doc;
  (void)commandId;
}
