// The text format's thumbnail: every input draws a toolbox button's picture
// of the right size, and nothing enters the document.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::Application();
  CHALVDoc doc;
  doc.ResetDocument();
  ascii::AsciiMemorySource in(std::string_view(reinterpret_cast<const char*>(data), size));
  int result = -1;
  const platform::Bitmap bitmap = RenderAsciiThumbnail(doc, in, kLargeIconSize, nullptr, &result);
  FUZZ_CHECK(result == 1);
  FUZZ_CHECK(!bitmap.IsNull());
  FUZZ_CHECK(bitmap.Width() == kLargeIconSize.width && bitmap.Height() == kLargeIconSize.height);
  FUZZ_CHECK(doc.GetEntityCount() == 0);
  return 0;
}
