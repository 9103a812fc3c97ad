// Writes the seed corpora of the fuzz targets with the program's own
// writers: fuzz_corpus_writer <corpus folder> [<hatch pattern file>] fills
// <corpus folder>/<target>/ with small valid inputs of each target.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/settingsfile.h"
#include "core/format.h"
#include "core/pointbuffer.h"
#include "document/animkeys.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "files/asciiwrite.h"
#include "files/nativewrite.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "fuzzsupport.h"
#include "platform/draw/bitmap.h"
#include "platform/storage/compoundfile.h"
#include "platform/dwg/dwgfile.h"
#include "platform/memory/memory.h"
#include "platform/system/profile.h"
#include "platform/video/aviwriter.h"
#include "platform/draw/rasterimage.h"
#include "platform/image/imagesave.h"
#include "ui/dialogs/tools/digitizermenu.h"
#include "view/halvview.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

fs::path gCorpus;

void Put(const std::string& target, const std::string& name, const void* data, std::size_t size) {
  const fs::path folder = gCorpus / target;
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "cannot write %s/%s\n", target.c_str(), name.c_str());
    std::exit(1);
  }
}
void Put(const std::string& target, const std::string& name, const Bytes& data) {
  Put(target, name, data.data(), data.size());
}
void Put(const std::string& target, const std::string& name, const std::string& data) {
  Put(target, name, data.data(), data.size());
}

Bytes FileBytes(const std::string& path) {
  const std::string s = fuzzsupport::ReadWholeFile(path);
  return Bytes(s.begin(), s.end());
}

PointRecord Pt(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

void Add(CHALVDoc& doc, unsigned type, std::initializer_list<PointRecord> pts, const std::string& text = {}) {
  std::vector<PointRecord> buffer(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  for (const PointRecord& p : pts) buffer[static_cast<std::size_t>(n++)] = p;
  doc.AddEntity(type, buffer.data(), n, text, 0);
}

// A small drawing of many entity kinds, two named layers and a material.
void BuildMixedDrawing(CHALVDoc& doc) {
  doc.ResetDocument();
  while (doc.Materials().GetCount() > 1) doc.DeleteMaterial(static_cast<std::uint16_t>(doc.Materials().GetCount() - 1));
  MaterialRecord brass{};
  brass.ambient = 30;
  brass.diffuse = 70;
  brass.red = 200;
  std::strcpy(brass.name, "Brass");
  doc.AddMaterial(brass);
  doc.SetLayerName(1, "Walls");
  doc.SetLayerName(2, "Texts");
  Add(doc, kEntVector, {Pt(0, 0), Pt(100, 50)});
  Add(doc, kEntEllipse, {Pt(50, 50), Pt(80, 50), Pt(50, 70)});
  Add(doc, kEntCurve, {Pt(0, 0), Pt(10, 20), Pt(30, 10), Pt(40, 30)});
  Add(doc, kEntBezier, {Pt(0, 0), Pt(10, 30), Pt(30, 30), Pt(40, 0)});
  Add(doc, kEntText2D, {Pt(5, 5), Pt(25, 5), Pt(5, 10)}, "Plan text");
  Add(doc, kEntCircleArc, {Pt(10, 10), Pt(20, 10), Pt(10, 20)});
  Add(doc, kEntHatch, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)}, "LINES45");
  Add(doc, kEntArrow, {Pt(0, 0), Pt(10, 10), Pt(0, 0), Pt(1, 0)});
  Add(doc, kEntPlane, {Pt(0, 0, 5), Pt(10, 0, 5), Pt(10, 10, 5), Pt(0, 10, 5)});
  Add(doc, kEntGridHeader, {Pt(0, 0), Pt(0, 0)});
  Add(doc, kEntGridRow, {Pt(0, 0, 1), Pt(10, 0, 2), Pt(20, 0, 1)});
  Add(doc, kEntGridRow, {Pt(0, 10, 1), Pt(10, 10, 3), Pt(20, 10, 1)});
  Add(doc, kEntPointMark, {Pt(33, 44, 1)});
  doc.SetEntityMaterial(8, 1);
  doc.SetEntityLayer(4, 2);
  doc.SetEntityGroup(0, 3);
}

void BuildLineDrawing(CHALVDoc& doc) {
  doc.ResetDocument();
  fuzzsupport::AddLines(doc, 3);
}

Bytes DrawingStream(CHALVDoc& doc) {
  MemoryTagSink out;
  CSaveBinary writer(doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  if (!writer.WriteDrawing(out)) std::exit(1);
  return out.bytes();
}

// Drawing files, their "Contents" streams and their compound files.
void WriteDrawings(fuzzsupport::FuzzApp& fuzz) {
  const std::string& ini = fuzz.app.GetSettingsFilePath(kMainSettingsFile);
  struct Variant {
    const char* name;
    bool sideStreams;
    void (*build)(CHALVDoc&);
  };
  const Variant variants[] = {{"lines", false, BuildLineDrawing}, {"mixed", false, BuildMixedDrawing},
                              {"mixed-pictures", true, BuildMixedDrawing}};
  for (const Variant& v : variants) {
    const char* flag = v.sideStreams ? "1" : "0";
    for (const char* key : {"SaveSymbolBmp", "SaveIconBmp", "SaveViewData"})
      platform::ProfileWriteString("Special Settings", key, flag, ini);
    fuzz.app.m_nSavePreviewBitmap = v.sideStreams ? 1 : 0;
    CHALVDoc doc;
    v.build(doc);
    const std::string path = fuzz.dir.File(std::string(v.name) + ".hv");
    if (!doc.OnSaveDocument(path.c_str())) std::exit(1);
    Put("fuzz_open", std::string(v.name) + ".hv", FileBytes(path));
    if (v.sideStreams) continue;
    Put("fuzz_contents", v.name, DrawingStream(doc));
    Put("fuzz_compound", std::string(v.name) + ".hv", FileBytes(path));
  }
  fuzz.app.m_nSavePreviewBitmap = 0;
}

// Compound files of nested storages and streams of both sizes.
void WriteCompoundFiles(fuzzsupport::FuzzApp& fuzz) {
  const std::string path = fuzz.dir.File("nested.cf");
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  platform::Storage root = file.Root();
  platform::Stream small = root.CreateStream("Small");
  const std::string text = "a short stream in the mini stream";
  small.Write(text.data(), text.size());
  platform::Storage outer = root.CreateStorage("Outer");
  platform::Storage inner = outer.CreateStorage("Inner");
  platform::Stream large = inner.CreateStream("Large");
  const Bytes big(platform::kMiniStreamCutoff + 700, 0x5A);
  large.Write(big.data(), big.size());
  outer.CreateStream("Empty");
  Bytes image;
  if (file.Serialize(image) != platform::StorageError::kOk) std::exit(1);
  Put("fuzz_compound", "nested.cf", image);
}

// Pictures as .BMP file images and packed DIBs, and a JPEG.
void WriteBitmaps() {
  platform::Bitmap bitmap(5, 3, 0x00336699);
  platform::MemHandle bmp = MakeBmpFileImage(bitmap);
  {
    const platform::MemLockGuard<std::uint8_t> lock(bmp);
    Put("fuzz_bitmap", "rgb24.bmp", lock.get(), platform::MemSize(bmp));
  }
  platform::MemFree(bmp);
  platform::RasterImage image;
  platform::ImageCreateBlank(image, 7, 4);
  Put("fuzz_bitmap", "packed24.dib", platform::ImageToPackedDib24(image.Image()));
  Bytes encoded;
  if (platform::ImageEncode(image, platform::ImageFileFormat::kJpeg, encoded)) Put("fuzz_bitmap", "blank.jpg", encoded);
  // A white picture written by the encoder (a 24-bit BMP).
  const platform::Image white(6, 2, 0xFFFFFFFFu);
  if (platform::ImageEncode(platform::RasterImage(white), platform::ImageFileFormat::kBmp, encoded))
    Put("fuzz_bitmap", "qt.bmp", encoded);
}

// Pictures in every save format, for their readers' targets and the
// loader's (fuzz_image); ImageMagick's files beside them are made by
// make_image_seeds.sh.
void WriteImages() {
  platform::Image picture(16, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 16; ++x)
      picture.SetPixel(x, y, x < 9 ? 0xFF000000u | static_cast<std::uint32_t>(x * 29) << 16 | static_cast<std::uint32_t>(y * 40)
                                   : 0xFF3366CCu);
  const struct {
    int code;
    const char* target;
    const char* name;
  } formats[] = {{platform::kImagePcx, "fuzz_pcx", "ours.pcx"},  {platform::kImagePsd, "fuzz_psd", "ours.psd"},
                 {platform::kImagePict, "fuzz_pict", "ours.pct"}, {platform::kImageWmf, "fuzz_wmfimage", "ours.wmf"},
                 {platform::kImageBmp, nullptr, "ours.bmp"},      {platform::kImageJpeg, nullptr, "ours.jpg"},
                 {platform::kImageTiff, nullptr, "ours.tif"},     {platform::kImageTarga, "fuzz_tga", "ours.tga"}};
  for (const auto& f : formats) {
    Bytes encoded;
    if (!platform::ImageEncodeAs(picture, f.code, 2, encoded)) std::exit(1);
    if (f.target) Put(f.target, f.name, encoded);
    Put("fuzz_image", f.name, encoded);
  }
}

// HALV97.INI as the program saves it, and a small one.
void WriteSettings(fuzzsupport::FuzzApp& fuzz) {
  const std::string& ini = fuzz.app.GetSettingsFilePath(kMainSettingsFile);
  fs::remove(ini);
  fuzz.app.SaveSettings(0x7FF);
  Put("fuzz_settings", "HALV97.INI", FileBytes(ini));
  const std::string small = fuzz.dir.File("small.ini");
  platform::ProfileWriteString("General Options", "CoordPrec", "3", small);
  platform::ProfileWriteString("General Options", "Name", "\"quoted value\"", small);
  platform::ProfileWriteString("Path Options", "Symbols", "*\\SYMBOLS", small);
  Put("fuzz_settings", "small.ini", FileBytes(small));
}

// Typed entries: four choice bytes (flags, wrap and range, scale,
// precision), then the text.
void WriteNumbers() {
  std::string length, angle, bearing;
  FormatLength(1234.5, 0, 3, length);
  FormatAngle(angle, 47.25, 0, 2);
  FormatBearing(bearing, 123.5, 2);
  struct Entry {
    const char* name;
    std::uint8_t choices[4];
    std::string text;
  };
  const Entry entries[] = {
      {"plain", {0x01, 0x02, 0, 3}, "42"},
      {"length", {0x00, 0x02, 1, 6}, length},
      {"feet", {0x02, 0x02, 0, 3}, "5'6-1/2\""},
      {"angle", {0x04, 0x05, 0, 7}, angle},
      {"bearing", {0x04, 0x04, 0, 7}, bearing},
      {"expression", {0x00, 0x0A, 0, 2}, "[2*(3+4)^2/7-sqr(16)]"},
      {"functions", {0x01, 0x02, 0, 2}, "sin(30)+cos(60)*abs(-2)"},
      {"large", {0x01, 0x02, 0, 0}, "200"},
  };
  for (const Entry& e : entries) {
    std::string bytes(reinterpret_cast<const char*>(e.choices), 4);
    Put("fuzz_numeric", e.name, bytes + e.text);
  }
}

// The shipped hatch pattern file, and its first pattern alone.
void WriteHatchPatterns(const std::string& shipped) {
  const Bytes whole = FileBytes(shipped);
  if (whole.empty()) std::exit(1);
  Put("fuzz_hatch", "HVHATCH.SYS", whole);
  const std::string text(whole.begin(), whole.end());
  std::size_t cut = 0;
  for (int lines = 0; lines < 3 && cut != std::string::npos; ++lines) cut = text.find('\n', cut + 1);
  Put("fuzz_hatch", "one-pattern", text.substr(0, cut == std::string::npos ? text.size() : cut + 1));
}

// An animation of two keyframes over the first entities.
void WriteAnimation() {
  CHALVDoc doc;
  doc.ResetDocument();
  fuzzsupport::AddLines(doc, 8);
  AnimationKeys keys;
  for (const std::int32_t frame : {0, 12}) {
    keys.frames.emplace_back();
    Keyframe& f = keys.frames.back();
    f.frame = frame;
    if (!f.AllocateKeys(2)) std::exit(1);
    platform::MemLockGuard<std::int32_t> k(f.keys.Handle());
    k[0] = 1;
    k[1] = 5;
    std::strcpy(f.view.name, "Key view");
    f.view.scale = 2.0 + frame;
    f.view.lights[0].on = 1;
  }
  doc.m_animation.keyframeCount = 2;
  doc.m_animation.lastFrame = 24;
  MemoryTagSink out;
  if (!WriteAnimationKeys(doc, keys, out)) std::exit(1);
  Put("fuzz_animkeys", "two-keyframes", out.bytes());
  keys.FreeKeyframes();
}

// Films: uncompressed with empty samples, Motion JPEG, and one in OpenDML
// segments.
void WriteFilm(fuzzsupport::FuzzApp& fuzz, const std::string& name, const platform::AviFormat& format,
               std::initializer_list<std::int64_t> samples) {
  const std::string path = fuzz.dir.File(name);
  platform::AviWriter writer;
  if (!writer.Open(path, format)) std::exit(1);
  Bytes bits(platform::AviImageBytes(format.width, format.height));
  for (const std::int64_t sample : samples) {
    for (std::size_t i = 0; i < bits.size(); ++i)
      bits[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(sample) * 31);
    if (!writer.WriteFrame(sample, bits.data())) std::exit(1);
  }
  if (!writer.Close()) std::exit(1);
  Put("fuzz_avi", name, FileBytes(path));
}
void WriteFilms(fuzzsupport::FuzzApp& fuzz) {
  platform::AviFormat raw;
  raw.width = 5;
  raw.height = 3;
  WriteFilm(fuzz, "uncompressed-gaps.avi", raw, {1, 2, 4});
  platform::AviFormat jpeg;
  jpeg.width = 16;
  jpeg.height = 8;
  jpeg.rate = 20;
  jpeg.compression = platform::AviCompression::kMotionJpeg;
  WriteFilm(fuzz, "mjpeg.avi", jpeg, {0, 1});
  platform::AviFormat segments;
  segments.width = 8;
  segments.height = 4;
  segments.segmentBytes = 1024;  // a few frames a segment
  WriteFilm(fuzz, "segments.avi", segments, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
}

// View layouts of one and of two windows.
void WriteViewLayouts() {
  for (int windows = 1; windows <= 2; ++windows) {
    CHALVDoc doc;
    doc.ResetDocument();
    fuzzsupport::AddLines(doc, 2);
    CompoundDocument container(doc);
    std::vector<std::unique_ptr<CHALVView>> views;
    for (int i = 0; i < windows; ++i) {
      views.push_back(std::make_unique<CHALVView>(&doc));
      views.back()->SetClientSize(400, 300);
      views.back()->InitialiseViewParameters();
      container.Views().windows.push_back(ViewWindow{views.back().get(), {10 + 30 * i, 20, 410, 320}, 0});
    }
    doc.m_embedding.tileMode[0] = windows == 2 ? kTileProportional : kTileNone;
    MemoryTagSink out;
    if (!container.SaveViewLayout(out, 0, nullptr)) std::exit(1);
    Put("fuzz_viewlayout", "windows-" + std::to_string(windows), out.bytes());
  }
}

// Text drawings: the mixed drawing in three dimensions with each settings
// record, and in the form for older readers.
void WriteAsciiDrawings() {
  struct Variant {
    const char* name;
    bool saveParam;
    bool saveDouble;
  };
  const Variant variants[] = {{"mixed.hv3", true, true}, {"mixed-short.hv3", false, true},
                              {"mixed-older.hv3", true, false}};
  CHALVDoc doc;
  BuildMixedDrawing(doc);
  for (const Variant& v : variants) {
    NativeSaveSwitches switches = NativeSaveSwitches::FromApp(HalvApp());
    switches.saveParam = v.saveParam;
    switches.saveDouble = v.saveDouble;
    ascii::AsciiStringSink out;
    CHALVSaveAscii writer(doc, nullptr, switches);
    if (!writer.WriteDrawing(out, false)) std::exit(1);
    for (const char* target :
         {"fuzz_ascii_drawing", "fuzz_ascii_extents", "fuzz_ascii_symbol", "fuzz_ascii_thumbnail", "fuzz_open"}) {
      Put(target, v.name, out.Text());
    }
  }
  // The flat projection File Save As writes under ".hv2": File Open reads
  // it as well.
  ascii::AsciiStringSink flat;
  CHALVView view(&doc);
  CHALVSaveAscii writer(doc, &view, NativeSaveSwitches::FromApp(HalvApp()));
  if (!writer.WriteDrawing(flat, true)) std::exit(1);
  for (const char* target :
       {"fuzz_ascii_drawing", "fuzz_ascii_extents", "fuzz_ascii_symbol", "fuzz_ascii_thumbnail", "fuzz_open"}) {
    Put(target, "mixed.hv2", flat.Text());
  }
}

// Inputs that found faults, as their targets' seeds, so that every run of
// the targets goes over them again.
void WriteReproducers() {
  // Two sections whose names differ only in case are one section.
  Put("fuzz_settings", "repro-sections-by-case", std::string("[a]\n[A]"));
  // An arc whose radius overflows once its end is fitted to it.
  Put("fuzz_ascii_symbol", "repro-arc-overflow", std::string("0 0 1 1\n16 3\n0 0\n1e308 0\n8 3"));
  // The lines' DWG file whose object map moves three times by 2^62 - 1,
  // its last byte odd so that the target makes its CRCs right.
  Bytes dwg = FileBytes((gCorpus / "fuzz_dwg" / "lines.dwg").string());
  const auto le32 = [&](std::size_t at) {
    return std::uint32_t{dwg[at]} | std::uint32_t{dwg[at + 1]} << 8 | std::uint32_t{dwg[at + 2]} << 16 |
           std::uint32_t{dwg[at + 3]} << 24;
  };
  const std::uint32_t sections = le32(0x15);
  for (std::uint32_t i = 0; i < sections; ++i) {
    const std::size_t locator = 0x19 + 9 * std::size_t{i};
    if (dwg[locator] != 2) continue;
    std::size_t at = le32(locator + 1);
    Bytes entries;
    for (int k = 0; k < 3; ++k) {
      entries.push_back(0x01);                  // the handle's step
      entries.insert(entries.end(), 8, 0xFF);   // the move: 62 bits set
      entries.push_back(0x3F);
    }
    const std::size_t length = 2 + entries.size();
    dwg[at] = static_cast<std::uint8_t>(length >> 8);
    dwg[at + 1] = static_cast<std::uint8_t>(length);
    std::copy(entries.begin(), entries.end(), dwg.begin() + static_cast<std::ptrdiff_t>(at + 2));
    at += length;
    const std::uint8_t closing[] = {0, 0, 0, 2, 0, 0};  // the CRC, then the empty closing section
    std::copy(std::begin(closing), std::end(closing), dwg.begin() + static_cast<std::ptrdiff_t>(at));
  }
  dwg.back() |= 1;
  Put("fuzz_dwg", "repro-object-map-overflow", dwg);
  // An old binary drawing (2-D, doubles) whose extents are 1e-10 wide and
  // whose arc has a radius of 1e150: merged at two targets 10 apart, the
  // fitting of the arc's end overflows. Cut after the arc, as the
  // minimising left it.
  const Bytes arc = {
      0xE8, 0x03, 0x04, 0x00, 0x08, 0x00, 0xB0, 0x04, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xBB, 0xBD, 0xD7, 0xD9, 0xDF, 0x7C,
      0xDB, 0x3D, 0xBB, 0xBD, 0xD7, 0xD9, 0xDF, 0x7C, 0xDB, 0x3D, 0x10, 0x00, 0x1E, 0x00, 0x03, 0x00,
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
      0xFF, 0x00, 0xF0, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0xAF, 0x96, 0x50, 0x2E, 0x35, 0x8D, 0x13, 0x5F, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0xAF, 0x96, 0x50, 0x2E, 0x35, 0x8D, 0x13, 0x5F,
  };
  Put("fuzz_oldbinary_drawing", "repro-merged-arc-overflow", arc);
}

// The mixed drawing as the exports write it: DXF and DWG (with the
// toolkit's data file and line-type template, which lie beside the hatch
// pattern file) and a Windows metafile.
void WriteExports(const std::string& hatchFile) {
  const fs::path resources = fs::path(hatchFile).parent_path();
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  CHALVDoc doc;
  BuildMixedDrawing(doc);
  CHVExport exporter(&doc);
  const struct {
    const char* target;
    const char* name;
    bool dwg;
  } files[] = {{"fuzz_dxf_ascii", "mixed-export.dxf", false}, {"fuzz_dwg", "mixed-export.dwg", true}};
  for (const auto& f : files) {
    const std::string path = fuzz.dir.File(f.name);
    if (!exporter.ExportDwgDxfFile(path, f.dwg, (resources / "adinit.dat").string(),
                                   (resources / "adinit.dwg").string())) {
      std::fprintf(stderr, "%s: %s\n", f.name, exporter.LastError().c_str());
      std::exit(1);
    }
    Put(f.target, f.name, FileBytes(path));
  }
  const std::string wmf = fuzz.dir.File("mixed-export.wmf");
  if (!exporter.ExportWmfFile(wmf, nullptr)) std::exit(1);
  Put("fuzz_wmf", "mixed-export.wmf", FileBytes(wmf));
  // IGES under a name without a folder (the file holds its name), its
  // date stamp made fixed, so the seed is the same every time.
  const fs::path back = fs::current_path();
  fs::current_path(fuzz.dir.Path());
  const int iges = exporter.ExportIgesFile("mixed-export.igs");
  fs::current_path(back);
  if (!iges) std::exit(1);
  const Bytes bytes = FileBytes(fuzz.dir.File("mixed-export.igs"));
  std::string text(bytes.begin(), bytes.end());
  if (const std::size_t at = text.find(",13H"); at != std::string::npos && at + 17 <= text.size())
    text.replace(at + 4, 13, "000101.000000");
  Put("fuzz_iges", "mixed-export.igs", text);
}

// DWG files from the DWG writer: lines on two layers, and a block with an
// attribute inserted once and as an array. The hand-made AC1012/AC1014
// files are the reader tests' fixtures (see scripts/fuzz.sh).
void WriteDwgFiles() {
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nCONTINUOUS\n"
      "0\nENDTAB\n0\nENDSEC\n";
  const std::string lines = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n5\n21\n5\n"
                            "0\nLINE\n8\n0\n62\n3\n10\n1\n20\n1\n30\n2\n11\n4\n21\n0\n31\n2\n0\nENDSEC\n0\nEOF\n";
  const std::string block =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nTag\n70\n2\n10\n0\n20\n0\n30\n0\n0\nCIRCLE\n8\n0\n"
      "10\n0\n20\n0\n30\n0\n40\n1\n0\nATTDEF\n8\n0\n10\n0\n20\n0\n30\n0\n40\n0.5\n1\nA\n2\nID\n3\nId?\n"
      "70\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n66\n1\n2\nTag\n"
      "10\n3\n20\n4\n30\n0\n0\nATTRIB\n8\n0\n10\n3\n20\n4\n30\n0\n40\n0.5\n1\nB7\n2\nID\n70\n0\n"
      "0\nSEQEND\n8\n0\n0\nINSERT\n8\n0\n2\nTag\n10\n0\n20\n0\n30\n0\n70\n2\n71\n3\n44\n2\n45\n2\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n0\nVERTEX\n8\n0\n10\n0\n20\n0\n42\n0.5\n0\nVERTEX\n8\n0\n"
      "10\n2\n20\n0\n0\nSEQEND\n8\n0\n0\nENDSEC\n0\nEOF\n";
  for (const auto& [name, dxf] : {std::pair{"lines.dwg", tables + lines}, std::pair{"block.dwg", block}}) {
    std::vector<std::uint8_t> dwg;
    std::string error;
    if (!platform::DxfToDwg(dxf, dwg, error)) {
      std::fprintf(stderr, "DWG seed %s: %s\n", name, error.c_str());
      std::exit(1);
    }
    Put("fuzz_dwg", name, dwg);
  }
}

}  // namespace

// Tips files: a header, blank lines and CR LF; a last tip without its line end.
void WriteTips() {
  Put("fuzz_tips", "tips", std::string("# Tips of the day\r\nFirst tip.\r\n\r\nSecond tip.  \r\n  Indented third.\r\n"));
  Put("fuzz_tips", "unended", std::string("  Only tip, no line end"));
}

// Digitizer menus: one with two cells, one empty.
void WriteDigitizerMenus() {
  DigitizerMenuLayout layout;
  layout.input = {100, 200, 600, 300};
  layout.referenceX = 110;
  layout.referenceY = 190;
  layout.cells.push_back(DigitizerCell{true, 0, 100, 200, 0, "Line"});
  layout.cells.push_back(DigitizerCell{true, 200, 300, 600, 100, "Circle 0,0,5"});
  layout.cells.push_back(DigitizerCell{false, 0, 0, 0, 0, "Removed"});
  Put("fuzz_dgm", "two-cells.DGM", FormatDigitizerMenu(layout));
  Put("fuzz_dgm", "empty.DGM", FormatDigitizerMenu(DigitizerMenuLayout{}));
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> <hatch pattern file>\n", argv[0]);
    return 2;
  }
  gCorpus = argv[1];
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  WriteDrawings(fuzz);
  WriteCompoundFiles(fuzz);
  WriteBitmaps();
  WriteImages();
  WriteSettings(fuzz);
  WriteNumbers();
  WriteHatchPatterns(argv[2]);
  WriteAnimation();
  WriteFilms(fuzz);
  WriteViewLayouts();
  WriteAsciiDrawings();
  WriteExports(argv[2]);
  WriteDwgFiles();
  WriteReproducers();
  WriteTips();
  WriteDigitizerMenus();
  return 0;
}
