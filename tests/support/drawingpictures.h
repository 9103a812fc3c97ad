#pragma once
// Drawing files for the file dialogs and the symbol library: a compound
// file with the native header stream and its stored pictures ("PREVIEW",
// "SYMBOLBMP") as .BMP images of one colour.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/recognise.h"
#include "platform/draw/bitmap.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"

namespace testsupport {

inline std::vector<std::uint8_t> BmpFileOfColour(int width, int height, platform::ColorRef colour) {
  platform::MemHandle h = MakeBmpFileImage(platform::Bitmap(width, height, colour));
  std::vector<std::uint8_t> out(h ? platform::MemSize(h) : 0);
  if (h) {
    {
      platform::MemLockGuard<std::uint8_t> lock(h);
      std::memcpy(out.data(), lock.get(), out.size());
    }
    platform::MemFree(h);
  }
  return out;
}

// Writes the drawing; a picture of width 0 is left out.
inline bool WriteDrawingWithPictures(const std::string& path, int previewWidth, int previewHeight,
                                     platform::ColorRef previewColour, int symbolSide = 0,
                                     platform::ColorRef symbolColour = 0) {
  static const std::string kTitle = "Halvorine Drawing";
  std::vector<std::uint8_t> contents{0x88, 0x13, static_cast<std::uint8_t>(kTitle.size()), 0};
  contents.insert(contents.end(), kTitle.begin(), kTitle.end());
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  if (!file.IsOpen()) return false;
  platform::Storage root = file.Root();
  const auto add = [&root](const char* name, const std::vector<std::uint8_t>& data) {
    platform::Stream s = root.CreateStream(name);
    return s.IsOpen() && s.Write(data.data(), data.size()) == platform::StorageError::kOk;
  };
  bool ok = add("Contents", contents);
  if (previewWidth > 0) ok = ok && add("PREVIEW", BmpFileOfColour(previewWidth, previewHeight, previewColour));
  if (symbolSide > 0) ok = ok && add("SYMBOLBMP", BmpFileOfColour(symbolSide, symbolSide, symbolColour));
  return ok && file.Commit() == platform::StorageError::kOk;
}

// Writes the stream anew in an existing compound file.
inline bool ReplaceStream(const std::string& path, const char* name, const std::vector<std::uint8_t>& data) {
  platform::CompoundFile file = platform::CompoundFile::Open(path, true);
  if (!file.IsOpen()) return false;
  platform::Storage root = file.Root();
  platform::Stream s = root.CreateStream(name);
  return s.IsOpen() && s.Write(data.data(), data.size()) == platform::StorageError::kOk &&
         file.Commit() == platform::StorageError::kOk;
}

}  // namespace testsupport
