#include "platform/dwgfile.h"

namespace platform {

bool LooksLikeDwg(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 6) return false;
  if (bytes[0] != 'A' || bytes[1] != 'C' || bytes[2] != '1' || bytes[3] != '0') return false;
  return bytes[4] >= '0' && bytes[4] <= '9' && bytes[5] >= '0' && bytes[5] <= '9';
}

// No DWG release is decoded yet: every file is refused with the release
// message, so callers already take the refusal path a reader will keep for
// releases it does not handle.
bool DwgToDxf(std::span<const std::uint8_t>, std::string& dxfText, std::string& error) {
  dxfText.clear();
  error = kDwgReleaseRefused;
  return false;
}

bool DxfToDwg(std::string_view, std::vector<std::uint8_t>& dwgBytes, std::string& error) {
  dwgBytes.clear();
  error = "DWG files can't be written yet: save it as DXF";
  return false;
}

}  // namespace platform
