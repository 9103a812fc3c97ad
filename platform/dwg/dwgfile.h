#pragma once
// Binary drawing exchange files (DWG). The reader turns a DWG file into the
// ASCII DXF text of the same drawing and release, and the writer turns the
// ASCII DXF text of a drawing into a DWG file, so the DXF reader and writer
// stay the one place that knows entities, tables and blocks.
//
// Both take untrusted bytes: every section locator, size, count, handle and
// CRC is checked, and a failure leaves `error` saying why, never a partial
// result the caller could mistake for a drawing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The message for a DWG release the reader does not handle.
inline constexpr std::string_view kDwgReleaseRefused = "this DWG release can't be read: save it as DXF";

// True when the bytes start as a DWG file does ("AC10" and two digits).
bool LooksLikeDwg(std::span<const std::uint8_t> bytes);

// Reads a DWG file into ASCII DXF text. False with `error` set when the file
// is damaged or of a release the reader does not handle.
bool DwgToDxf(std::span<const std::uint8_t> bytes, std::string& dxfText, std::string& error);

// Writes the ASCII DXF text of a drawing as a DWG file. False with `error`
// set when the text can't be written as DWG.
bool DxfToDwg(std::string_view dxfText, std::vector<std::uint8_t>& dwgBytes, std::string& error);

}  // namespace platform
