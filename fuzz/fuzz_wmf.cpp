// Metafiles from outside: the record walk, then the paste of the metafile
// (plain or placeable) into a drawing. A metafile that does not hold is
// refused with its message and leaves the drawing as it was.

#include <cstddef>
#include <cstdint>
#include <span>

#include "document/halvdoc.h"
#include "exchange/import.h"
#include "fuzzsupport.h"
#include "platform/draw/wmfplay.h"
#include "platform/draw/wmfreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  const std::span<const std::uint8_t> bytes(data, size);
  // The walk alone: every record's size within the bytes.
  const std::span<const std::uint8_t> records =
      size >= platform::kPlaceableHeaderSize ? bytes.subspan(platform::kPlaceableHeaderSize) : bytes;
  if (const auto header = platform::ReadWmfHeader(records)) {
    FUZZ_CHECK(2 * static_cast<std::size_t>(header->sizeWords) <= records.size());
    platform::WmfRecordReader reader(records.first(2 * static_cast<std::size_t>(header->sizeWords)));
    platform::WmfRecord record;
    std::size_t seen = 0;
    while (reader.Next(record)) {
      FUZZ_CHECK(record.Words() * 2 <= records.size());
      ++seen;
    }
    FUZZ_CHECK(reader.WordsRead() <= reader.TotalWords());
    (void)seen;
  }
  CHALVDoc doc;
  doc.m_dDrawingUnit = 1.0;
  doc.m_dragPick.box.maximum = PointRecord{100.0, 50.0, 0.0, 0.0, 0};
  CHVImport import(&doc);
  if (import.PasteMetafileBytes(bytes, PointRecord{0.0, 0.0, 0.0, 0.0, 0}) != 1) {
    FUZZ_CHECK(doc.GetEntityCount() == 0);
  }
  return 0;
}
