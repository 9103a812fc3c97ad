#pragma once
// Helpers of the cache tests: native drawings written as symbol files, and
// a drawing read back through the document's own reader host.

#include <string>

#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "platform/draw/rasterimage.h"

namespace cachetest {

// Writes the drawing as a native compound file ("Contents" only).
inline bool WriteDrawingFile(CHALVDoc& source, const std::string& path, const NativeSaveSources* sources = nullptr) {
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  if (!file.IsOpen()) return false;
  platform::Storage root = file.Root();
  {
    platform::Stream contents = root.CreateStream(kContentsStream);
    if (!contents.IsOpen()) return false;
    StreamTagSink sink(contents);
    if (!WriteNativeDrawing(sink, source, nullptr, NativeSaveSwitches{}, sources)) return false;
  }
  return file.Commit() == platform::StorageError::kOk;
}

// Opens a native drawing file into doc with the document's reader host.
inline NativeReadStatus OpenDrawingFile(CHALVDoc& doc, const std::string& path) {
  platform::CompoundFile file = platform::CompoundFile::Open(path);
  if (!file.IsOpen()) return NativeReadStatus::kIncomplete;
  platform::Stream contents = file.Root().OpenStream(kContentsStream);
  if (!contents.IsOpen()) return NativeReadStatus::kIncomplete;
  StreamTagSource in(contents);
  if (!ReadDrawingHeader(in)) return NativeReadStatus::kIncomplete;
  doc.m_wRunningCommand = nativeread::kCmdFileOpen;
  DocumentReadHost host;
  CRetrieveBinary reader(doc, &host);
  return reader.ReadDrawing(in, nullptr, 0);
}

inline bool WriteBlankPicture(const std::string& path, int width, int height) {
  platform::RasterImage image;
  return platform::ImageCreateBlank(image, width, height) &&
         platform::ImageSave(image, path, platform::ImageFileFormat::kBmp);
}

// Number of entity records of a definition (-1 when it is not valid).
inline int RecordCount(const SymbolRecord& record) {
  int n = 0;
  if (!symbolblock::ForEachRecord(record.Bytes(), [&](const symbolblock::RecordView&) {
        ++n;
        return true;
      }))
    return -1;
  return n;
}

}  // namespace cachetest
