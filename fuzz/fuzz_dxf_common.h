/*
 * Takes one input through two readings: first the toolkit opens the bytes in memory and each block
 * record's entity list is walked, then the same bytes go through a file into a fresh document.
 * Input that the toolkit refuses ends the run before the import.
 */
#pragma once
// The run shared by the two DXF fuzz targets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/halvdoc.h"
#include "exchange/import.h"
#include "fuzzsupport.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/dwg/dxfgroups.h"

inline void FuzzDxfInput(const std::uint8_t* data, std::size_t size, bool binary) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The binary target always reads binary input, the ASCII target never.
  if (binary) {
    // A missing sentinel is put in front, so the input's own bytes become what follows it.
    if (bytes.compare(0, platform::kDxfBinarySentinel.size(), platform::kDxfBinarySentinel) != 0)
      bytes.insert(0, platform::kDxfBinarySentinel);
  } else if (bytes.compare(0, platform::kDxfBinarySentinel.size(), platform::kDxfBinarySentinel) == 0) {
    return;
  }
  // Being static, this is written on the first run to get here and its path reused; 15 is the
  // text's length without the closing zero.
  static const std::string dataFile =
      fuzz.dir.Write("adinit.dat", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>("LAYER.name = 0\n"), 15));
  platform::DxfToolkit toolkit;
  FUZZ_CHECK(toolkit.Initialise(dataFile));
  platform::DxfHandle drawing = toolkit.OpenDrawingBytes(bytes);
  if (!drawing) {
    FUZZ_CHECK(!toolkit.LastErrorText().empty());
    return;
  }
  platform::DxfTableRecord record;
  drawing->Rewind(platform::DxfTable::kBlockRecord);
  while (drawing->NextRecord(platform::DxfTable::kBlockRecord, record)) {
    auto list = drawing->EntityList(record.name);
    if (!list) continue;
    platform::DxfEntityHeader h;
    platform::DxfEntityData d;
    // The cap ends the walk of a very long list; what is read is not checked.
    for (int n = 0; list->Next(h, d) && n < 100000; ++n) {
    }
  }
  const std::string path = fuzz.dir.Write("input.dxf", std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  CHALVDoc doc;
  CHVImport import(&doc);
  // Inserts may nest into more copies than a run has time for.
  import.maxEntities = 20000;
  // Zero means the import failed, and only then must the document hold no entities.
  if (import.ImportDwgDxfFile(path, dataFile) == 0) FUZZ_CHECK(doc.GetEntityCount() == 0);
}
