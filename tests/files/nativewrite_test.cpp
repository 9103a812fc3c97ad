// The native drawing writer: exact streams of small drawings against golden
// files, the items each mode writes or leaves out, and failure of the whole
// save when the sink refuses a byte.
//
// HALV_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

#include "files/nativewrite.h"

#include <gtest/gtest.h>

#include "support/failingsink.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/linkcache.h"
#include "files/nativelayout.h"
#include "files/nativefixture.h"
#include "view/halvview.h"

namespace {

namespace nl = nativelayout;
using nativefixture::AddEntityOf;
using nativefixture::AddLine;
using nativefixture::NativeEnv;
using nativefixture::Pt;
using Bytes = std::vector<std::uint8_t>;

// ---- A decoder of the stream, built on the read primitives ----------------------

struct Item {
  // Not stored by name anywhere: the tests compare raw tag numbers, and PayloadOfTag gives the
  // shape of what follows each one.
  std::uint16_t tag = 0;
  // Bytes, 16-bit and 32-bit integers are widened to double, which holds each of them exactly, so
  // one vector serves every numeric payload and can be compared with ==.
  std::vector<double> values;  // numbers of the payload in order (list counts left out)
  std::string text;            // text payload, or the name of a block
  // Raw bytes of a block payload such as a picture or a symbol definition; empty for items of
  // another kind.
  Bytes block;
};

// Walks the stream item by item: a 16-bit tag, then a payload whose shape follows from the tag
// alone. Read errors are recorded as non-fatal failures, so after one the returned items can be
// incomplete or wrong and later checks may fail in its wake.
std::vector<Item> Decode(const Bytes& bytes) {
  std::vector<Item> items;
  MemoryTagSource in(bytes);
  std::uint16_t tag = 0;
  while (ReadBinWord(tag, in)) {
    Item item;
    item.tag = tag;
    const TagPayload kind = PayloadOfTag(tag);
    // Appends rather than assigns, so the numbers of an item stay in stream order.
    auto doubles = [&](std::size_t n) {
      std::vector<double> v(n);
      EXPECT_TRUE(ReadBinDoubles(v, in, n)) << "tag " << tag;
      item.values.insert(item.values.end(), v.begin(), v.end());
    };
    auto ints = [&](std::size_t n) {
      std::vector<std::int32_t> v(n);
      EXPECT_TRUE(ReadBinLongs(v, in, n)) << "tag " << tag;
      item.values.insert(item.values.end(), v.begin(), v.end());
    };
    switch (kind) {
      case TagPayload::kNone: break;
      case TagPayload::kDouble: doubles(1); break;
      case TagPayload::kDouble2: doubles(2); break;
      case TagPayload::kDouble3: doubles(3); break;
      case TagPayload::kDoubleList:
      case TagPayload::kPairList:
      case TagPayload::kPointList:
      case TagPayload::kPoint4List: {
        // The count on the wire is of elements, not of numbers: a point list with count 3 is
        // followed by 3 * 3 = 9 doubles, a pair list with count 3 by 6.
        std::uint16_t n = 0;
        EXPECT_TRUE(ReadBinWord(n, in));
        const std::size_t per = kind == TagPayload::kDoubleList ? 1 : kind == TagPayload::kPairList ? 2
                                : kind == TagPayload::kPointList ? 3 : 4;
        doubles(per * n);
        break;
      }
      case TagPayload::kByte: {
        std::uint8_t b = 0;
        EXPECT_TRUE(ReadBinByte(b, in));
        item.values.push_back(b);
        break;
      }
      case TagPayload::kInt32: ints(1); break;
      case TagPayload::kInt32x2: ints(2); break;
      case TagPayload::kInt32x4: ints(4); break;
      case TagPayload::kText: {
        std::uint16_t n = 0;
        EXPECT_TRUE(ReadBinWord(n, in));
        // One char more than the text, so the buffer is not empty even for a text of length 0.
        // Only the n chars that were announced are taken into the item.
        std::vector<char> buffer(n + 1u);
        EXPECT_TRUE(ReadBinString(buffer, n, in));
        item.text.assign(buffer.data(), n);
        break;
      }
      case TagPayload::kInt16: {
        std::uint16_t w = 0;
        EXPECT_TRUE(ReadBinWord(w, in));
        // Goes through the signed 16-bit type first, so 0xFFFF comes out as -1 and not as 65535;
        // the line type checks depend on it.
        item.values.push_back(static_cast<std::int16_t>(w));
        break;
      }
      case TagPayload::kBlock: {
        // A block is the length of its name, the name, a 32-bit byte count and then the raw bytes.
        std::uint16_t n = 0;
        EXPECT_TRUE(ReadBinWord(n, in));
        std::vector<char> name(n + 1u);
        EXPECT_TRUE(ReadBinString(name, n, in));
        item.text.assign(name.data(), n);
        std::int32_t size = 0;
        EXPECT_TRUE(ReadBinLongs(std::span<std::int32_t>(&size, 1), in, 1));
        item.block.resize(static_cast<std::size_t>(size));
        EXPECT_TRUE(ReadBinBlock(item.block, item.block.size(), in));
        break;
      }
      // With no known shape the length of the payload is unknown too, so the next tag cannot be
      // located. Decoding stops here and hands back what came before.
      case TagPayload::kUndefined: ADD_FAILURE() << "undefined tag " << tag; return items;
    }
    items.push_back(item);
    // Stopping at the end tag, and not at the end of the data, lets the position check below
    // notice bytes written after it.
    if (tag == nl::kEndOfDrawing) break;
  }
  EXPECT_EQ(in.position(), bytes.size()) << "bytes after the end of the drawing";
  return items;
}

// Tags of the items outside every section bracket, with each section's
// opening tag standing for the whole section.
std::vector<std::uint16_t> TopLevel(const std::vector<Item>& items) {
  std::vector<std::uint16_t> out;
  // The sections now open, innermost last. An item belongs to the top level when this is empty.
  std::vector<std::uint16_t> open;
  for (const Item& item : items) {
    // Section brackets are the tags without payload. The end of the drawing has no payload either
    // but opens nothing, so it is excluded.
    const bool structure = PayloadOfTag(item.tag) == TagPayload::kNone && item.tag != nl::kEndOfDrawing;
    // A section's end tag is its begin tag plus one. For 134, 132, 133, 135 the stack grows to
    // {134, 132}, 133 closes 132, 135 closes 134, and only 134 reaches the result.
    if (structure && !open.empty() && item.tag == open.back() + 1) {
      open.pop_back();
      continue;
    }
    // Recorded before the push below; otherwise an opening tag would find itself on the stack and
    // never be listed.
    if (open.empty()) out.push_back(item.tag);
    if (structure) open.push_back(item.tag);
  }
  return out;
}

// Items strictly between the n-th occurrence of `begin` and its end tag.
std::vector<Item> Section(const std::vector<Item>& items, std::uint16_t begin, int n = 0) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The short circuit makes n count down on matching tags only. With n = 1 the first match is
    // skipped and leaves n at 0, and the second is taken.
    if (items[i].tag != begin || n-- > 0) continue;
    std::vector<Item> inside;
    // Nested sections are kept flat, brackets included, so the material sections 120 can be
    // counted inside section 136.
    for (std::size_t j = i + 1; j < items.size() && items[j].tag != begin + 1; ++j) inside.push_back(items[j]);
    return inside;
  }
  // A missing section and an empty one look the same to the caller; a test that must tell them
  // apart uses Find or TopLevel.
  return {};
}

std::vector<std::uint16_t> Tags(const std::vector<Item>& items) {
  std::vector<std::uint16_t> out;
  for (const Item& i : items) out.push_back(i.tag);
  return out;
}

// Returns the first match in stream order, at any depth, or null. The pointer leads into the
// vector passed in, so with a temporary such as the result of Section it may be used only within
// the same full expression.
const Item* Find(const std::vector<Item>& items, std::uint16_t tag) {
  for (const Item& i : items)
    if (i.tag == tag) return &i;
  return nullptr;
}

// Counts at every depth, so items nested in sections are included.
int Count(const std::vector<Item>& items, std::uint16_t tag) {
  int n = 0;
  for (const Item& i : items) n += i.tag == tag;
  return n;
}

// Saves to memory and expects success. The failure is non-fatal, so the bytes are returned in
// either case; tests of refused saves call WriteNativeDrawing themselves.
Bytes Write(CHALVDoc& doc, const NativeSaveSwitches& switches = {}, CHALVView* view = nullptr,
            const NativeSaveSources* sources = nullptr) {
  MemoryTagSink sink;
  EXPECT_TRUE(WriteNativeDrawing(sink, doc, view, switches, sources));
  return sink.bytes();
}

// ---- Golden files ------------------------------------------------------------------------

std::string GoldenPath(const std::string& name) { return std::string(HALV_TEST_DATA_DIR) + "/" + name; }

// The ASSERT checks leave only this function, so a test goes on to its decoded checks even after
// the bytes were found to differ.
void ExpectGolden(const Bytes& bytes, const std::string& name) {
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("HALV_UPDATE_GOLDEN");
  // Only the exact value 1 switches to writing. Nothing is compared then, so such a run says
  // nothing about the golden bytes themselves.
  if (update && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing golden file " << path;
  // The extra parentheses keep this from being parsed as a function declaration. The stream buffer
  // iterators deliver each byte, where formatted reading would skip white space.
  const Bytes golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Must come before the loop, which indexes both vectors with one counter.
  ASSERT_EQ(bytes.size(), golden.size()) << name;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Stops at the first difference, since one inserted or changed length would otherwise report
    // nearly every byte after it.
    ASSERT_EQ(bytes[i], golden[i]) << name << ": first difference at byte " << i;
  }
}

// Cached pictures and symbols, stored handles and a working plane.
class FakeSources : public NativeSaveSources {
 public:
  // Looked up by the exact name, so the upper-case keys work only if the writer asks in upper
  // case: "wood.bmp" in a symbol record has to arrive here as WOOD.BMP.
  std::map<std::string, Bytes> pictures;
  // The name asked for goes through LinkCache::Key before the lookup, so entries must be stored
  // under the form that function gives.
  std::map<std::string, Bytes> symbols;
  std::vector<PointRecord> handles;
  NativeWorkingPlane plane;

  bool PictureImage(std::string_view name, Bytes& out) const override {
    const auto it = pictures.find(std::string(name));
    // An unknown name leaves the output untouched; this is how a test presents a picture that
    // cannot be saved.
    if (it == pictures.end()) return false;
    out = it->second;
    return true;
  }
  const Bytes* SymbolDefinition(std::string_view name) const override {
    const auto it = symbols.find(LinkCache::Key(name));
    // Points into the map without copying, so the symbols must not be changed while a save may
    // still use the result.
    return it == symbols.end() ? nullptr : &it->second;
  }
  std::vector<PointRecord> StoredHandles() const override { return handles; }
  NativeWorkingPlane WorkingPlane() const override { return plane; }
};

// A symbol definition block: the 210-byte head, then records (type, line
// type, text, no points), then a record of type 0.
Bytes SymbolBlock(std::initializer_list<std::tuple<unsigned, int, std::string>> records) {
  // The head is filled with a value other than zero, so head bytes mistaken for a record would not
  // look like the type 0 that ends the block.
  Bytes block(kSymbolBlockHeaderBytes, 0x5A);
  for (const auto& [type, lineType, text] : records) {
    EntityRecord r{};
    r.entityType = static_cast<std::uint8_t>(type);
    r.lineType = static_cast<std::int8_t>(lineType);
    // The record goes in as its memory image, so the layout of EntityRecord is the layout of the
    // block.
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    block.insert(block.end(), p, p + sizeof r);
    block.insert(block.end(), text.begin(), text.end());
    // Ends the text. An empty text is therefore this single zero byte, not an absent field.
    block.push_back(0);
    // The low byte of a 16-bit count; the zero pushed next is its high byte. One zeroed point
    // record follows, so each record takes sizeof(EntityRecord) + text + 1 + 2 +
    // sizeof(PointRecord) bytes.
    block.push_back(1);  // one point
    block.push_back(0);
    block.insert(block.end(), sizeof(PointRecord), 0);
  }
  block.insert(block.end(), sizeof(EntityRecord), 0);
  return block;
}

// ---- Small drawings ------------------------------------------------------------------------

TEST(NativeWriteGolden, OneLine) {
  NativeEnv env;
  nativefixture::KeepMaterials(env.doc, 1);
  AddLine(env.doc, 0, 0, 100, 50);
  NativeSaveSwitches switches;
  // With this off the expected list below has no settings section 106, which EverySection, keeping
  // the default, does expect.
  switches.saveParam = false;
  const Bytes bytes = Write(env.doc, switches);
  ExpectGolden(bytes, "native_one_line.bin");

  // Read back against the layout: the sections in order, and the line.
  const std::vector<Item> items = Decode(bytes);
  EXPECT_EQ(TopLevel(items), (std::vector<std::uint16_t>{nl::kTitle, 108, 114, 116, 134, 136, 112, 100, 999}));
  EXPECT_EQ(items[0].text, "Halvorine Drawing");
  EXPECT_EQ(Find(items, 2200)->values, (std::vector<double>{0, 0, 0}));
  // The line lies flat at z 0, yet the upper extent has z 1e-10, so the extents of a flat drawing
  // are not quite flat.
  EXPECT_EQ(Find(items, 2201)->values, (std::vector<double>{100, 50, 1e-10}));
  // 6023 carries the entity type and 6022 the number of points; these four items are what an
  // entity with default attributes writes.
  EXPECT_EQ(Tags(Section(items, 102)), (std::vector<std::uint16_t>{6023, 6022, 7000, 6003}));
  // Four numbers to a point here, against three in the point blocks 3400, so the second point
  // starts at index 4.
  EXPECT_EQ(Find(items, 3600)->values, (std::vector<double>{0, 0, 0, 0, 100, 50, 0, 0}));
}

// Turns on everything that adds a section, then checks the stream twice: byte for byte against the
// golden file, and decoded, so that a difference can be traced to a section.
TEST(NativeWriteGolden, EverySection) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  nativefixture::BuildEveryEntityDrawing(doc);
  // Chosen with three different components, so a point that misses the subtraction, or has it
  // applied along the wrong axis, shows in the relative values below.
  doc.SetOrigin(1, 2, 3);
  doc.m_bShowGrid = true;
  doc.m_dDisplayGridSize = 40;
  doc.m_nGridType = 2;
  doc.m_nDisplayGridExtent = 20;
  doc.m_displayGridCenter = Pt(11, 12, 13);
  doc.m_bShowSnapGrid = true;
  doc.m_dSnapGridSpacing = 8;
  int serverItem = 0;
  // OneLine and the empty drawing have neither a server item nor a view, and their lists have no
  // section 124, which is expected here.
  doc.m_pServerItem = &serverItem;
  // Entity numbers 14 and 21, like the section numbers 8, 15 and 16 further down, are positions in
  // the fixture's drawing; reordering the fixture moves them all.
  doc.SetEntityLineType(14, 1);  // the symbol insert is kept in the file
  doc.SetEntityLineType(21, 1);  // and so is the picture

  CHALVView view(&doc);
  view.currentView.viewProj = 0;
  view.currentView.viewZoom = 2.5;
  view.currentView.viewXAngle = 0.1;
  view.currentView.viewYAngle = 0.2;
  view.currentView.viewZAngle = 0.3;
  view.currentView.viewFront = 4;
  view.currentView.viewBack = 5;
  view.currentView.scrollState = ViewScrollState{{1, 2}, {3, 4}, {5, 6}, {7, 8}};
  view.currentView.panOffset[0] = 9;
  view.currentView.panOffset[1] = 10;
  view.viewOrigin[0] = 11;
  view.viewOrigin[1] = 12;

  FakeSources sources;
  sources.pictures["PHOTO.BMP"] = Bytes{'B', 'M', 1, 2, 3};
  sources.pictures["WOOD.BMP"] = Bytes{'B', 'M', 9};
  // The chair uses a picture and a further symbol that the drawing itself need not mention. Both
  // must be found by following the records inside the block.
  sources.symbols["CHAIR.HV"] = SymbolBlock({{kEntBitmap, 1, "wood.bmp"}, {kEntSymbol, 1, "leg.hv"}});
  sources.symbols["LEG.HV"] = SymbolBlock({{kEntVector, 0, ""}});
  sources.handles = {Pt(1, 2, 3), Pt(11, 2, 3)};
  sources.plane.set = true;
  sources.plane.origin = Pt(5, 6, 7);
  sources.plane.rotation = PlaneRotation{0.6, 0.8, 1.0, 0.0};
  sources.plane.depth = 3.5;

  NativeSaveSwitches switches;
  // Stored handles are left out unless this is set, so section 110 depends on it.
  switches.saveHandles = true;
  const Bytes bytes = Write(doc, switches, &view, &sources);
  ExpectGolden(bytes, "native_every_section.bin");

  const std::vector<Item> items = Decode(bytes);
  std::vector<std::uint16_t> expected{nl::kTitle, 108, 114, 116, 124, 106, 134, 136, 122, 110, 112, 138, 140};
  // One section 100 for each entity, the grid header and its rows counted separately. The cast
  // selects the overload that inserts a count of equal values.
  expected.insert(expected.end(), static_cast<std::size_t>(doc.GetEntityCount()), 100);
  expected.push_back(999);
  EXPECT_EQ(TopLevel(items), expected);

  // Container view values, the points less the origin.
  const std::vector<Item> cv = Section(items, 124);
  EXPECT_EQ(Tags(cv), (std::vector<std::uint16_t>{6034, 1055, 1056, 1057, 1058, 2205, 2204, 1060, 1061, 4015, 4501,
                                                  4502, 4503, 4500, 2004, 2005}));
  // The point is (0, 0, 0) less the origin (1, 2, 3).
  EXPECT_EQ(Find(cv, 2205)->values, (std::vector<double>{-1, -2, -3}));
  EXPECT_EQ(Find(cv, 4500)->values, (std::vector<double>{7, 8}));
  EXPECT_EQ(Find(cv, 2005)->values, (std::vector<double>{11, 12}));
  // Settings with both grids on; the grid centre is relative too.
  const std::vector<Item> settings = Section(items, 106);
  EXPECT_EQ(Tags(settings).size(), 31u);
  // The centre (11, 12, 13) less the origin (1, 2, 3).
  EXPECT_EQ(Find(settings, 2209)->values, (std::vector<double>{10, 10, 10}));
  EXPECT_EQ(Find(settings, 1016)->values, (std::vector<double>{8}));
  // The two lights that are on, in table order.
  EXPECT_EQ(Count(Section(items, 134), 132), 2);
  EXPECT_FLOAT_EQ(static_cast<float>(Find(Section(items, 134), 1082)->values[0]), 0.75f);
  // Three materials; the second with its bytes and colour.
  EXPECT_EQ(Count(Section(items, 136), 120), 3);
  // Sections are counted from 0, so 1 is the second material.
  const std::vector<Item> brass = Section(items, 120, 1);
  EXPECT_EQ(Tags(brass), (std::vector<std::uint16_t>{4024, 4025, 4026, 4027, 4028, 4029, 7010, 4030, 4031, 5007}));
  EXPECT_EQ(Find(brass, 4026)->values[0], 90);  // specular
  EXPECT_EQ(Find(brass, 4027)->values[0], 5);   // contrast
  // The colour parts sit lowest first: 200, 160 and 40 are 0xC8, 0xA0 and 0x28, which gives
  // 0x0228A0C8.
  EXPECT_EQ(Find(brass, 7010)->values[0], 0x02000000 | 200 | (160 << 8) | (40 << 16));
  EXPECT_EQ(Find(brass, 5007)->text, "Brass");
  // Working plane and stored handles, relative to the origin.
  EXPECT_EQ(Find(Section(items, 122), 2208)->values, (std::vector<double>{4, 4, 4}));
  // Only positions are moved to the origin; the four rotation numbers are written as they are.
  EXPECT_EQ(Find(Section(items, 122), 3001)->values, (std::vector<double>{0.6, 0.8, 1.0, 0.0}));
  // Handle (1, 2, 3) becomes (0, 0, 0) and (11, 2, 3) becomes (10, 0, 0).
  EXPECT_EQ(Find(Section(items, 110), 3400)->values, (std::vector<double>{0, 0, 0, 10, 0, 0}));
  // Layers: the current layer and 256 records.
  const std::vector<Item> layers = Section(items, 112);
  EXPECT_EQ(layers.size(), 1u + 3u * 256u);
  // After the item for the current layer each layer takes three items with its name second, so the
  // name of layer 2 is at 1 + 3 * 2 + 1 = 8.
  EXPECT_EQ(layers[1 + 3 * 2 + 1].text, "Dimensions and texts");
  // The picture of the drawing and the one its symbol uses; the symbol
  // and its nested symbol.
  const std::vector<Item> pictures = Section(items, 138);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].text, "PHOTO.BMP");
  // Found only through the chair's block, and written after the picture that the drawing uses
  // directly.
  EXPECT_EQ(pictures[1].text, "WOOD.BMP");
  EXPECT_EQ(pictures[1].block, (Bytes{'B', 'M', 9}));
  const std::vector<Item> symbols = Section(items, 140);
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0].text, "CHAIR.HV");
  EXPECT_EQ(symbols[0].block, sources.symbols["CHAIR.HV"]);
  // A nested symbol gets an entry of its own, after the symbol that refers to it.
  EXPECT_EQ(symbols[1].text, "LEG.HV");
  // The first entity carries every optional attribute but a texture.
  EXPECT_EQ(Tags(Section(items, 102, 0)),
            (std::vector<std::uint16_t>{6023, 6022, 7000, 6000, 1003, 1004, 6001, 4032, 6003}));
  // The plane: material, solid, smooth 0 and its texture descriptor.
  const std::vector<Item> plane = Section(items, 102, 15);
  EXPECT_EQ(Tags(plane), (std::vector<std::uint16_t>{6023, 6022, 7000, 6028, 6029, 4013, 6003, 5005}));
  EXPECT_EQ(Find(plane, 5005)->text.size(), 16u);
  // The grid header has no point block; its rows have theirs.
  EXPECT_EQ(Find(Section(items, 102, 16), 6023)->values[0], kEntGridHeader);
  EXPECT_EQ(Count(items, 104), doc.GetEntityCount() - 1);
  // Texts come whole from the pool.
  EXPECT_EQ(Find(Section(items, 102, 8), 5001)->text.substr(0, 9), "Plan text");
}

// ---- Items each mode writes ------------------------------------------------------------------

TEST(NativeWriteModes, EmptyDrawingWritesOnlyTheFixedSections) {
  NativeEnv env;
  NativeSaveSwitches switches;
  switches.saveParam = false;
  const std::vector<Item> items = Decode(Write(env.doc, switches));
  EXPECT_EQ(TopLevel(items), (std::vector<std::uint16_t>{nl::kTitle, 108, 114, 116, 134, 136, 112, 999}));
  // Section returns nothing for a missing section as well, but the list above has already shown
  // that 134 is present, so here it means written and empty.
  EXPECT_TRUE(Section(items, 134).empty());
  EXPECT_EQ(Count(items, 6024), 256);
  // The whole material table is saved although no entity uses it.
  EXPECT_EQ(Count(items, 120), env.doc.Materials().GetCount());
}

TEST(NativeWriteModes, PointsAndExtentsAreRelativeToTheOrigin) {
  NativeEnv env;
  AddLine(env.doc, 15, 20, 30, 40);
  // Only x is shifted: 15 - 10 = 5 and 30 - 10 = 20, while y keeps 20 and 40. The extents and the
  // point block must agree on this.
  env.doc.SetOrigin(10, 0, 0);
  const std::vector<Item> items = Decode(Write(env.doc));
  EXPECT_EQ(Find(items, 2200)->values, (std::vector<double>{5, 20, 0}));
  EXPECT_EQ(Find(items, 2201)->values, (std::vector<double>{20, 40, 1e-10}));
  EXPECT_EQ(Find(items, 3600)->values, (std::vector<double>{5, 20, 0, 0, 20, 40, 0, 0}));
}

// Each case changes one or more attributes of a plain line and lists the exact items expected, so
// both a missing item and a needless default are caught.
TEST(NativeWriteModes, AttributesLeaveOutTheirDefaults) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they get the
    // document and the entity number as arguments.
    void (*change)(CHALVDoc&, std::int32_t);
    std::vector<std::uint16_t> tags;
    // One of the listed tags, whose first value is checked as well, since the tag list alone says
    // nothing about payloads.
    std::uint16_t checkTag;
    double checkValue;
  };
  const std::vector<Case> cases = {
      {"plain", [](CHALVDoc&, std::int32_t) {}, {6023, 6022, 7000, 6003}, 6023, 1},
      {"smooth 0", [](CHALVDoc& d, std::int32_t e) { d.SetEntitySmooth(e, 0); }, {6023, 6022, 7000, 4013, 6003},
       4013, 0},
      {"line type -1", [](CHALVDoc& d, std::int32_t e) { d.SetEntityLineType(e, -1); },
       {6023, 6022, 7000, 6000, 6003}, 6000, -1},
      {"scale and thickness", [](CHALVDoc& d, std::int32_t e) { d.SetEntityLineScale(e, 0.5); d.SetEntityThickness(e, 2); },
       {6023, 6022, 7000, 1003, 1004, 6003}, 1003, 0.5},
      {"links", [](CHALVDoc& d, std::int32_t e) { d.SetEntityGroup(e, 7); d.SetEntitySolid(e, 8); d.SetEntityMaterial(e, 1); },
       {6023, 6022, 7000, 6001, 6028, 6029, 6003}, 6028, 8},
  };
  for (const Case& c : cases) {
    // A fresh environment for each case, so no attribute carries over from the case before.
    NativeEnv env;
    const std::int32_t e = AddLine(env.doc, 0, 0, 1, 1);
    c.change(env.doc, e);
    const Bytes bytes = Write(env.doc);
    const std::vector<Item> attrs = Section(Decode(bytes), 102);
    EXPECT_EQ(Tags(attrs), c.tags) << c.name;
    // Protects the dereference below. It ends the whole test, so the cases after it are not run.
    ASSERT_NE(Find(attrs, c.checkTag), nullptr) << c.name;
    EXPECT_EQ(Find(attrs, c.checkTag)->values[0], c.checkValue) << c.name;
  }
  // The line type -1 is the 16-bit value 0xFFFF on the wire.
  NativeEnv env;
  env.doc.SetEntityLineType(AddLine(env.doc, 0, 0, 1, 1), -1);
  const Bytes bytes = Write(env.doc);
  // Low byte first: 6000 is 0x1770 and goes out as 70 17.
  const Bytes item{0x70, 0x17, 0xFF, 0xFF};  // tag 6000, value -1
  // Searches the raw bytes, because Decode has already turned the value back into a signed number.
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), item.begin(), item.end()), bytes.end());
}

TEST(NativeWriteModes, ClipboardCopyWritesTheSelectionOnly) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  AddLine(doc, 0, 0, 10, 0);
  AddLine(doc, 0, 0, 0, 20);
  AddEntityOf(doc, kEntBitmap, {Pt(0, 0), Pt(4, 0), Pt(4, 3), Pt(0, 3)}, "UNUSED.BMP");
  // Line type 1 makes the picture one to be kept in the file, and the sources do hold its bytes,
  // so only the missing selection can keep section 138 away.
  doc.SetEntityLineType(2, 1);
  doc.SetEntityFlags(1, kMarkSelected);
  doc.SetHandlePoints(std::vector<PointRecord>{Pt(0, 5), Pt(0, 15)}.data(), 2);
  // No switch asks for a clipboard save; the running command alone makes it one.
  doc.m_wRunningCommand = kCmdCopy;
  FakeSources sources;
  sources.pictures["UNUSED.BMP"] = Bytes{1};
  sources.plane.set = true;
  // These must not show up: the handles expected in section 110 are the document's own, (0, 5) and
  // (0, 15).
  sources.handles = {Pt(99, 99, 99)};
  NativeSaveSwitches switches;
  switches.projection2D = true;  // ignored for the clipboard
  const std::vector<Item> items = Decode(Write(doc, switches, nullptr, &sources));
  EXPECT_EQ(Count(items, 100), 1);
  // Entity 1 is the line from (0, 0) to (0, 20), the only one selected.
  EXPECT_EQ(Find(items, 3600)->values, (std::vector<double>{0, 0, 0, 0, 0, 20, 0, 0}));
  EXPECT_EQ(Find(Section(items, 110), 3400)->values, (std::vector<double>{0, 5, 0, 0, 15, 0}));
  // The working plane is set in the sources and still left out of a clipboard copy.
  EXPECT_EQ(Find(items, 122), nullptr);
  EXPECT_EQ(Find(items, 138), nullptr);  // the picture's entity is not selected
  EXPECT_NE(Find(items, 134), nullptr);
  EXPECT_NE(Find(items, 136), nullptr);
  EXPECT_EQ(Find(items, 2201)->values[1], 20);  // extents of the selection
}

TEST(NativeWriteModes, HandlesNeedTheSaveHandlesSwitch) {
  NativeEnv env;
  FakeSources sources;
  sources.handles = {Pt(1, 1), Pt(2, 2), Pt(3, 3), Pt(4, 4)};
  NativeSaveSwitches switches;
  // The sources offer handles, but without the switch the section is missing altogether, not just
  // empty.
  EXPECT_EQ(Find(Decode(Write(env.doc, switches, nullptr, &sources)), 110), nullptr);
  switches.saveHandles = true;
  const std::vector<Item> items = Decode(Write(env.doc, switches, nullptr, &sources));
  // Four handles are offered and three are written, at three numbers each.
  EXPECT_EQ(Find(items, 3400)->values.size(), 9u);  // at most three
  // With the selection-only switch the selection's handles come first.
  env.doc.SetHandlePoints(std::vector<PointRecord>{Pt(7, 7)}.data(), 1);
  switches.selectionOnly = true;
  // The document's handle (7, 7) is the only one written; none of the four stored handles is added
  // to it.
  EXPECT_EQ(Find(Decode(Write(env.doc, switches, nullptr, &sources)), 3400)->values,
            (std::vector<double>{7, 7, 0}));
}

TEST(NativeWriteModes, SaveLayerWritesMarkedLayersOnly) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  AddLine(doc, 0, 0, 1, 0);
  AddLine(doc, 0, 0, 2, 0);
  AddLine(doc, 0, 0, 3, 0);
  doc.SetEntityLayer(1, 5);
  // Adds the mark and keeps the other status bits of the layer.
  doc.SetLayerStatus(5, doc.GetLayerStatus(5) | kLayerSaveMark);
  doc.m_wRunningCommand = kCmdSaveLayer;
  const std::vector<Item> items = Decode(Write(doc));
  ASSERT_EQ(Count(items, 100), 1);
  // Index 4 is the x of the second point, as each point takes four numbers. The lines end at x 1,
  // 2 and 3, so 2 identifies entity 1, the one on the marked layer.
  EXPECT_EQ(Find(items, 3600)->values[4], 2);
}

TEST(NativeWriteModes, ShortLayerNamesWithoutDoubleSaving) {
  NativeEnv env;
  env.doc.SetLayerName(3, "Sixteen chars ok");
  NativeSaveSwitches switches;
  switches.saveDouble = false;
  std::vector<Item> layers = Section(Decode(Write(env.doc, switches)), 112);
  // The name of layer 3 is at 1 + 3 * 3 + 1 = 11. Of its 16 characters the first 9 are left.
  EXPECT_EQ(layers[1 + 3 * 3 + 1].text, "Sixteen c");
  switches.saveDouble = true;
  layers = Section(Decode(Write(env.doc, switches)), 112);
  EXPECT_EQ(layers[1 + 3 * 3 + 1].text, "Sixteen chars ok");
}

TEST(NativeWriteModes, EntityWithoutPointsHasNoPointBlock) {
  // A list of no points would end the reader's whole read.
  NativeEnv env;
  env.doc.m_wMaterial = 0;
  std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
  ASSERT_TRUE(env.doc.AddEntity(kEntVector, none.data(), 0, std::string(), 0));
  const std::vector<Item> items = Decode(Write(env.doc));
  // The entity itself is still written, with its attributes; only its point block is missing.
  EXPECT_EQ(Count(items, 100), 1);
  EXPECT_EQ(Count(items, 104), 0);
}

TEST(NativeWriteModes, PicturesAndSymbolsOnlyWhenOneQualifies) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  AddEntityOf(doc, kEntBitmap, {Pt(0, 0), Pt(4, 0), Pt(4, 3), Pt(0, 3)}, "linked.bmp");  // line type 0: linked
  // The reverse of the picture above: line type 1 asks for it to be kept in the file, but the
  // sources have no bytes for it.
  AddEntityOf(doc, kEntBitmap, {Pt(0, 0), Pt(4, 0), Pt(4, 3), Pt(0, 3)}, "broken.bmp");
  doc.SetEntityLineType(1, 1);
  AddEntityOf(doc, kEntSymbol, {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 1)}, "loop.hv");
  doc.SetEntityLineType(2, 1);
  FakeSources sources;
  sources.pictures["LINKED.BMP"] = Bytes{1};
  // broken.bmp cannot be saved; loop.hv holds itself.
  sources.symbols["LOOP.HV"] = SymbolBlock({{kEntSymbol, 1, "LOOP.HV"}});
  const std::vector<Item> items = Decode(Write(doc, {}, nullptr, &sources));
  // One picture is only linked and the other has no bytes, so none qualifies, and the section is
  // dropped instead of being written empty.
  EXPECT_EQ(Find(items, 138), nullptr);
  // The symbol names itself in its own block. It must be written once, and following the nested
  // names must come to an end.
  ASSERT_EQ(Section(items, 140).size(), 1u);
  EXPECT_EQ(Section(items, 140)[0].text, "LOOP.HV");
}

TEST(NativeWriteModes, SymbolBlockRecordsStopAtTheEndOfTheBlock) {
  Bytes block = SymbolBlock({{kEntVector, 0, "a"}, {kEntSymbol, 1, "nested.hv"}});
  std::vector<SymbolBlockRecord> records = ReadSymbolBlockRecords(block);
  // The closing record of type 0 is not returned. This also guards the access to the second record
  // below.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].text, "nested.hv");
  EXPECT_EQ(records[1].record.lineType, 1);
  // Cut inside the second record's points: only the first is whole.
  block.resize(kSymbolBlockHeaderBytes + 2 * (sizeof(EntityRecord) + 2 + sizeof(PointRecord)) + 2);
  // With E and P the sizes of the two record types, the first record takes E + P + 4 bytes. That
  // leaves E + P + 2 for a second one that needs E + P + 12, so it is dropped as a whole.
  EXPECT_EQ(ReadSymbolBlockRecords(block).size(), 1u);
  // Ten bytes are fewer than the head alone, which must give no records instead of a read past the
  // end.
  EXPECT_TRUE(ReadSymbolBlockRecords(Bytes(10, 1)).empty());
}

TEST(NativeWriteModes, ProjectionOfACircleIsAFlatChain) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  doc.m_n2DDrawing = 1;
  // The circle lies at z 7, so the zeros expected in the point block come from the projection and
  // not from the input.
  AddEntityOf(doc, kEntCircleArc, {Pt(10, 10, 7), Pt(20, 10, 7)});
  AddEntityOf(doc, kEntText2D, {Pt(5, 5), Pt(25, 5), Pt(5, 10)}, "Plan text");
  // Compared at the end of the test: the projection must not leave extra entities in the document.
  const std::int32_t before = doc.GetEntityCount();
  CHALVView view(&doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  NativeSaveSwitches switches;
  switches.projection2D = true;
  const std::vector<Item> items = Decode(Write(doc, switches, &view));
  for (std::uint16_t absent : {136, 134, 122, 140}) EXPECT_EQ(Find(items, absent), nullptr) << absent;
  EXPECT_EQ(Find(items, 4012)->values[0], 1);
  EXPECT_EQ(Find(items, 2200)->values[2], 0);
  EXPECT_EQ(Find(items, 2201)->values[2], 1e-10);
  ASSERT_EQ(Count(items, 100), 2);
  const std::vector<Item> circle = Section(items, 102, 0);
  EXPECT_EQ(Find(circle, 6023)->values[0], kEntVector);
  // The circle is written first, so the first point block is its own. The reference leads into
  // items, which outlives it.
  const std::vector<double>& pts = Find(items, 3400)->values;
  // The count in the attributes must match the points that follow, three numbers each.
  EXPECT_EQ(Find(circle, 6022)->values[0], static_cast<double>(pts.size() / 3));
  EXPECT_GT(pts.size() / 3, 10u);
  // Starts at 2 and steps by 3, visiting the z of each point.
  for (std::size_t i = 2; i < pts.size(); i += 3) EXPECT_EQ(pts[i], 0.0);
  // The 2D text changes its type in the projection, as the circle does.
  EXPECT_EQ(Find(Section(items, 102, 1), 6023)->values[0], kEntText3D);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

// Hands over one visible piece.
class OnePiecePass : public NativeHiddenLinePass {
 public:
  // Writes through the writer's own WritePlainEntity and passes its result on, so a sink that
  // refuses a byte fails the pass too.
  bool Run(CSaveBinary& writer, TagSink& out, std::int32_t) override {
    EntityRecord r{};
    r.entityType = kEntVector;
    r.lineScale = 1.0f;
    r.smooth = 1;
    r.layer = 1;
    const std::vector<PointRecord> pts{PointRecord{1, 2, 0, 0, 0}, PointRecord{3, 4, 0, 0, 0}};
    ++runs;
    return writer.WritePlainEntity(out, r, pts);
  }
  int runs = 0;
};

TEST(NativeWriteModes, HiddenLinePassWritesItsPiecesOnly) {
  NativeEnv env;
  AddLine(env.doc, 0, 0, 10, 10);
  AddLine(env.doc, 0, 10, 10, 0);
  CHALVView view(&env.doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  NativeSaveSwitches switches;
  switches.projection2D = true;
  switches.hiddenLineRemoval = true;
  OnePiecePass pass;
  MemoryTagSink sink;
  ASSERT_TRUE(WriteNativeDrawing(sink, env.doc, &view, switches, nullptr, &pass));
  EXPECT_EQ(pass.runs, 1);
  const std::vector<Item> items = Decode(sink.bytes());
  // The drawing holds two lines, so a single entity shows that the pass replaces the entities and
  // does not add to them.
  EXPECT_EQ(Count(items, 100), 1);
  EXPECT_EQ(Find(items, 6022)->values[0], 2);
}

TEST(NativeWriteModes, ProjectionNeedsAView) {
  NativeEnv env;
  AddLine(env.doc, 0, 0, 1, 1);
  NativeSaveSwitches switches;
  switches.projection2D = true;
  MemoryTagSink sink;
  EXPECT_FALSE(WriteNativeDrawing(sink, env.doc, nullptr, switches));
  // Refused before the first byte, so not even a title is left in the sink.
  EXPECT_TRUE(sink.bytes().empty());
}

// Gives the record group, solid, line type and thickness, and expects just the four basic items:
// the style is dropped, not written with default values.
TEST(NativeWriteModes, PlainEntityIsWrittenWithoutStyle) {
  NativeEnv env;
  CHALVView view(&env.doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  CSaveBinary writer(env.doc, &view, NativeSaveSwitches{});
  EntityRecord r{};
  r.entityType = kEntVector;
  r.color = 0x020000FF;
  r.group = 4;
  r.solid = 5;
  r.lineType = 3;
  r.lineThickness = 2.0f;
  r.lineScale = 1.0f;
  r.filled = 1;
  r.smooth = 1;
  r.layer = 2;
  // Asks the same writer where the zero point lands on the page. The points given below are
  // unmapped, so equal coordinates in the stream show that WritePlainEntity maps them itself.
  const PointRecord origin = writer.MapToPage(PointRecord{});
  const std::vector<PointRecord> pts{PointRecord{}, PointRecord{}};
  MemoryTagSink sink;
  ASSERT_TRUE(writer.WritePlainEntity(sink, r, pts));
  const std::vector<Item> items = Decode(sink.bytes());
  EXPECT_EQ(Tags(Section(items, 102)), (std::vector<std::uint16_t>{6023, 6022, 7000, 6003}));
  EXPECT_EQ(Find(items, 3400)->values, (std::vector<double>{origin.x, origin.y, 0, origin.x, origin.y, 0}));
}

// ---- Work beside the writer ------------------------------------------------------------------

// The records written on a worker make the same stream as those written
// alone, while the caller's work runs once, on the calling thread, reading
// the drawing (records, points and texts) as the pictures do.
TEST(NativeWriteBeside, TheStreamIsTheSameAndTheWorkRunsOnceBesideTheRecords) {
  NativeEnv env;
  nativefixture::BuildEveryEntityDrawing(env.doc);
  // Enough lines for the stream to leave the writer in several pieces.
  for (int i = 0; i < 3000; ++i) AddLine(env.doc, i, 0, i + 1, 1);
  // Far away on a hidden layer: in the extents section, not in the pictures.
  constexpr int kHiddenLayer = 9;
  AddLine(env.doc, -90000, -90000, -80000, -80000);
  env.doc.SetEntityLayer(env.doc.GetEntityCount() - 1, kHiddenLayer);
  // Clears only the visible bit and keeps the rest of the layer's status.
  env.doc.SetLayerStatus(kHiddenLayer, env.doc.GetLayerStatus(kHiddenLayer) & ~kLayerVisible);
  // Written without any work beside it, as the reference for the later stream; nothing may change
  // the drawing between the two.
  const Bytes alone = Write(env.doc);
  const std::thread::id caller = std::this_thread::get_id();
  int runs = 0;
  bool onCallingThread = false;
  std::string textsSeen;
  MemoryTagSink sink;
  PointRecord measured[2]{};
  // Counts and copies through references without locking, which is sound only because the work
  // runs on the calling thread. That is checked here too.
  const auto readLikeThePictures = [&](const PointRecord* bounds) {
    ++runs;
    measured[0] = bounds[0];
    measured[1] = bounds[1];
    onCallingThread = std::this_thread::get_id() == caller;
    for (std::int32_t i = 0; i < env.doc.GetEntityCount(); ++i) {
      EntityRecord r;
      env.doc.GetEntityRecord(i, r);
      PointRecord points[4];
      // At most four points are fetched, the size of the local buffer, however many the entity
      // has.
      env.doc.GetPoints(points, std::min<std::int32_t>(r.pointCount, 4), r.firstPoint);
      std::string text;
      if (r.stringId != 0 && env.doc.GetStringCString(text, r.stringId)) textsSeen += text;
    }
  };
  ASSERT_TRUE(
      WriteNativeDrawing(sink, env.doc, nullptr, NativeSaveSwitches{}, nullptr, nullptr, readLikeThePictures));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(onCallingThread);
  PointRecord shown[2], all[2];
  // The two calls differ in the last argument only: 0 measures the shown layers, 1 takes in the
  // hidden one as well.
  env.doc.GetDrawingBounds(shown, 0, 1, 0);
  env.doc.GetDrawingBounds(all, 0, 1, 1);
  EXPECT_EQ(std::memcmp(measured, shown, sizeof shown), 0) << "the bounds of the shown layers, as the pictures'";
  // The hidden line near -90000 makes the two bounds differ; without it the comparison above would
  // prove nothing about hidden layers.
  EXPECT_NE(std::memcmp(measured, all, sizeof all), 0);
  EXPECT_FALSE(textsSeen.empty()) << "the drawing has texts to read beside the writer";
  EXPECT_TRUE(sink.bytes() == alone) << "the stream written beside the work differs";
  // The drawing must come back unpinned and with no locks held, or later edits would find it still
  // in use.
  EXPECT_FALSE(env.doc.Entities().Pinned());
  EXPECT_EQ(env.doc.Entities().OutstandingLocks(), 0u);
  EXPECT_EQ(env.doc.Points().OutstandingLocks(), 0u);
}

// A save whose records follow a rule of the moment (the selection, a layer
// mark, the running command) or whose pictures would show the animation
// leaves the caller's work to the caller: it is not run, and the stream is
// the one written without it.
TEST(NativeWriteBeside, SavesByARuleOrInTheAnimationModeLeaveTheWorkToTheCaller) {
  struct Case {
    const char* name;
    bool selectionOnly;
    std::uint16_t command;
    bool animation;
  };
  const Case cases[] = {
      {"selection only", true, 0, false},
      {"clipboard copy", false, kCmdCopy, false},
      {"save layer", false, kCmdSaveLayer, false},
      {"animation mode", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeEnv env;
    for (int i = 0; i < 50; ++i) AddLine(env.doc, i, 0, i + 1, 1);
    // Gives the selection cases something to write, so their streams are not merely empty
    // drawings.
    env.doc.SetEntityFlags(3, kMarkSelected);
    env.doc.m_wRunningCommand = c.command;
    env.doc.m_bAnimationMode = c.animation;
    NativeSaveSwitches switches;
    switches.selectionOnly = c.selectionOnly;
    // Written under the same rule and switches, so any difference comes from handing over the
    // work.
    const Bytes alone = Write(env.doc, switches);
    bool ran = false;
    MemoryTagSink sink;
    // The save still succeeds when the work is not run, so the result does not tell the caller;
    // only the work itself can record that it ran.
    ASSERT_TRUE(WriteNativeDrawing(sink, env.doc, nullptr, switches, nullptr, nullptr, [&](const PointRecord*) { ran = true; }));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(sink.bytes() == alone);
  }
}

// ---- Failures ------------------------------------------------------------------------------

TEST(NativeWriteFailure, RefusedByteFailsTheWholeSave) {
  NativeEnv env;
  nativefixture::BuildEveryEntityDrawing(env.doc);
  env.doc.SetEntityLineType(14, 1);
  FakeSources sources;
  sources.symbols["CHAIR.HV"] = SymbolBlock({{kEntBitmap, 1, "photo.bmp"}});
  sources.pictures["PHOTO.BMP"] = Bytes(40, 7);
  sources.plane.set = true;
  NativeSaveSwitches switches;
  const Bytes whole = Write(env.doc, switches, nullptr, &sources);
  // Keeps the limits computed from the size far from zero and makes sure the sweep has something
  // to cross.
  ASSERT_GT(whole.size(), 1000u);
  // Limits 0 and 1 fail inside the first tag. The last two fail on the end tag, before its first
  // byte and before its second.
  std::vector<std::size_t> limits{0, 1, 2, 3, 20, 21, whole.size() / 2, whole.size() - 2, whole.size() - 1};
  // Every section boundary region is crossed by some limit of the sweep.
  for (std::size_t n = 5; n < whole.size(); n += 61) limits.push_back(n);
  for (std::size_t n : limits) {
    testsupport::FailingTagSink sink(n);
    EXPECT_FALSE(WriteNativeDrawing(sink, env.doc, nullptr, switches, &sources)) << "fails at byte " << n;
  }
  // The counterpart of the sweep: a sink with room for exactly the whole stream must succeed, so
  // the failures above come from the refused byte alone.
  testsupport::FailingTagSink exact(whole.size());
  EXPECT_TRUE(WriteNativeDrawing(exact, env.doc, nullptr, switches, &sources));
}

TEST(NativeWriteFailure, RefusedByteFailsALargeStreamAnywhere) {
  // Large enough that the sink is written in several pieces.
  NativeEnv env;
  for (int i = 0; i < 3000; ++i) AddLine(env.doc, i, 0, i + 1, 1);
  const Bytes whole = Write(env.doc);
  // More than 262144 bytes, so all the limits below lie inside the stream and the subtraction of
  // 65536 cannot wrap.
  ASSERT_GT(whole.size(), 4u * 65536u);
  // 65535 refuses the last byte of the first 65536, and 65536 takes all of those and refuses the
  // next, so both sides of that boundary are tried.
  for (std::size_t n : {std::size_t{0}, std::size_t{65535}, std::size_t{65536}, std::size_t{70000},
                        whole.size() / 2, whole.size() - 65536, whole.size() - 1}) {
    testsupport::FailingTagSink sink(n);
    EXPECT_FALSE(WriteNativeDrawing(sink, env.doc, nullptr, NativeSaveSwitches{})) << "fails at byte " << n;
  }
  // What reaches a sink that takes everything is the same stream.
  testsupport::FailingTagSink exact(whole.size());
  EXPECT_TRUE(WriteNativeDrawing(exact, env.doc, nullptr, NativeSaveSwitches{}));
}

TEST(NativeWriteFailure, RefusedByteFailsTheProjectionAndRestoresTheDrawing) {
  NativeEnv env;
  CHALVDoc& doc = env.doc;
  AddEntityOf(doc, kEntCircleArc, {Pt(10, 10), Pt(20, 10)});
  AddEntityOf(doc, kEntGridHeader, {Pt(0, 0), Pt(0, 0)});
  AddEntityOf(doc, kEntGridRow, {Pt(0, 0, 1), Pt(10, 0, 2)});
  AddEntityOf(doc, kEntGridRow, {Pt(0, 10, 1), Pt(10, 10, 3)});
  // Two marks set beforehand, so the test can tell restored flags from flags that were simply
  // cleared.
  doc.SetEntityFlags(0, kMarkNeverDrawn | kMarkSelected);
  const std::int32_t before = doc.GetEntityCount();
  CHALVView view(&doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  NativeSaveSwitches switches;
  switches.projection2D = true;
  // This save succeeds and gives the length for the limits below; the count after it covers the
  // clean-up on the successful path.
  const Bytes whole = Write(doc, switches, &view);
  EXPECT_EQ(doc.GetEntityCount(), before);
  for (std::size_t n : {std::size_t{0}, whole.size() / 2, whole.size() - 60, whole.size() - 1}) {
    testsupport::FailingTagSink sink(n);
    EXPECT_FALSE(WriteNativeDrawing(sink, doc, &view, switches)) << n;
    // Checked after each failure, because an early exit must undo the temporary changes just as a
    // finished save does. Each round also starts from the state the last one left.
    EXPECT_EQ(doc.GetEntityCount(), before) << n;
    EXPECT_EQ(doc.GetEntityFlags(0), kMarkNeverDrawn | kMarkSelected) << n;
  }
}

}  // namespace
