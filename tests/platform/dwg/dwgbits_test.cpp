// The DWG bit codes: known encodings, values through writer and reader,
// and reads past the end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/dwg/dwgbits_internal.h"

namespace {

using platform::dwg::DwgBitReader;
using platform::dwg::DwgBitWriter;
using platform::dwg::DwgCrc;
using Bytes = std::vector<std::uint8_t>;

// The bits of a writer's output as text, MSB first, cut to its length.
std::string BitText(const DwgBitWriter& w) {
  std::string s;
  for (std::size_t i = 0; i < w.Position(); ++i) s += ((w.Data()[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

TEST(DwgBits, ShortFormsOfBitShortLongAndDouble) {
  struct Case {
    const char* what;
    void (*write)(DwgBitWriter&);
    const char* bits;
  };
  const Case cases[] = {
      {"BS 0", [](DwgBitWriter& w) { w.BS(0); }, "10"},
      {"BS 256", [](DwgBitWriter& w) { w.BS(256); }, "11"},
      {"BS 5", [](DwgBitWriter& w) { w.BS(5); }, "0100000101"},
      {"BS 0x1234", [](DwgBitWriter& w) { w.BS(0x1234); }, "00" "00110100" "00010010"},
      {"BL 0", [](DwgBitWriter& w) { w.BL(0); }, "10"},
      {"BL 200", [](DwgBitWriter& w) { w.BL(200); }, "0111001000"},
      {"BD 1.0", [](DwgBitWriter& w) { w.BD(1.0); }, "01"},
      {"BD 0.0", [](DwgBitWriter& w) { w.BD(0.0); }, "10"},
      {"3B 0", [](DwgBitWriter& w) { w.ThreeB(0); }, "0"},
      {"3B 2", [](DwgBitWriter& w) { w.ThreeB(2); }, "10"},
      {"3B 6", [](DwgBitWriter& w) { w.ThreeB(6); }, "110"},
      {"3B 7", [](DwgBitWriter& w) { w.ThreeB(7); }, "111"},
      {"H 5.0x2A", [](DwgBitWriter& w) { w.H(5, 0x2A); }, "0101" "0001" "00101010"},
      {"H 4.null", [](DwgBitWriter& w) { w.H(4, 0); }, "0100" "0000"},
      {"H 2 bytes", [](DwgBitWriter& w) { w.H(3, 0x1234); }, "0011" "0010" "00010010" "00110100"},
  };
  for (const Case& c : cases) {
    DwgBitWriter w;
    c.write(w);
    EXPECT_EQ(BitText(w), c.bits) << c.what;
  }
}

// Modular chars and shorts as the object map and object sizes use them.
TEST(DwgBits, ModularCharsAndShorts) {
  struct Case {
    std::int64_t value;
    Bytes signedBytes;
  };
  // Signed: the last byte's 0x40 is the sign, so 64 needs a second byte.
  const Case cases[] = {{0, {0x00}}, {5, {0x05}}, {-5, {0x45}}, {63, {0x3F}}, {64, {0xC0, 0x00}},
                        {4650, {0xAA, 0x24}}, {-4650, {0xAA, 0x64}}};
  for (const Case& c : cases) {
    DwgBitWriter w;
    w.SignedMC(c.value);
    EXPECT_EQ(w.Data(), c.signedBytes) << c.value;
    DwgBitReader r(w.Data());
    EXPECT_EQ(r.SignedMC(), c.value);
    // A positive signed form reads the same as unsigned.
    if (c.value >= 0) {
      DwgBitReader u(w.Data());
      EXPECT_EQ(u.MC(), static_cast<std::uint64_t>(c.value));
    }
  }
  DwgBitWriter w;
  w.MC(0x82);
  EXPECT_EQ(w.Data(), (Bytes{0x82, 0x01}));
  for (std::uint32_t v : {0u, 1u, 0x7FFFu, 0x8000u, 0x12345678u}) {
    DwgBitWriter ms;
    ms.MS(v);
    DwgBitReader r(ms.Data());
    EXPECT_EQ(r.MS(), v);
    EXPECT_EQ(ms.Data().size(), v < 0x8000 ? 2u : 4u) << v;
  }
}

TEST(DwgBits, ValuesComeBackAfterUnalignedFields) {
  DwgBitWriter w;
  w.B(true);  // every later field starts off a byte boundary
  w.BS(300);
  w.BL(0x89ABCDEF);
  w.BD(-2.5e-7);
  w.RD(3.25);
  w.TV("Layer A");
  w.TV("");
  w.BD3({1.0, 0.0, -1.0});
  w.H(0xC, 3);
  w.DD(10.125, 10.0);
  w.DD(10.0, 10.0);
  w.DD(-7.0, 10.0);
  w.BE({0.0, 0.0, 1.0}, true);
  w.BE({0.0, 1.0, 0.0}, true);
  w.ThreeB(6);
  const std::size_t patchAt = w.Position();
  w.RL(0);
  w.PatchRL(patchAt, 0xDEADBEEF);

  DwgBitReader r(w.Data());
  EXPECT_EQ(r.B(), 1);
  EXPECT_EQ(r.BS(), 300);
  EXPECT_EQ(r.BL(), 0x89ABCDEFu);
  EXPECT_EQ(r.BD(), -2.5e-7);
  EXPECT_EQ(r.RD(), 3.25);
  EXPECT_EQ(r.TV(), "Layer A");
  EXPECT_EQ(r.TV(), "");
  const auto p = r.BD3();
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(p.z, -1.0);
  const auto ref = r.H();
  EXPECT_EQ(ref.code, 0xC);
  EXPECT_EQ(DwgBitReader::Resolve(ref, 0x10), 0x0Du);
  EXPECT_EQ(r.DD(10.0), 10.125);
  EXPECT_EQ(r.DD(10.0), 10.0);
  EXPECT_EQ(r.DD(10.0), -7.0);
  EXPECT_EQ(r.BE(true).z, 1.0);
  EXPECT_EQ(r.BE(true).y, 1.0);
  EXPECT_EQ(r.ThreeB(), 6);
  EXPECT_EQ(r.RL(), 0xDEADBEEFu);
  EXPECT_FALSE(r.Failed());
}

TEST(DwgBits, RelativeHandleReferences) {
  EXPECT_EQ(DwgBitReader::Resolve({0x6, 0}, 0x20), 0x21u);
  EXPECT_EQ(DwgBitReader::Resolve({0x8, 0}, 0x20), 0x1Fu);
  EXPECT_EQ(DwgBitReader::Resolve({0xA, 5}, 0x20), 0x25u);
  EXPECT_EQ(DwgBitReader::Resolve({0x5, 0x99}, 0x20), 0x99u);
}

// Reading past the end fails once and keeps failing, with zeros.
TEST(DwgBits, ReadsPastTheEndFail) {
  const Bytes one{0xFF};
  DwgBitReader r(one);
  EXPECT_EQ(r.RS(), 0);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.B(), 0);

  // A text longer than the bytes left, a handle with more than 8 bytes,
  // a modular char that never ends, a bitlong's unused code.
  DwgBitWriter longText;
  longText.BS(200);
  longText.RC('x');
  DwgBitReader t(longText.Data());
  EXPECT_EQ(t.TV(), "");
  EXPECT_TRUE(t.Failed());

  const Bytes badHandle{0x49, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  DwgBitReader h(badHandle);
  h.H();
  EXPECT_TRUE(h.Failed());

  const Bytes endless(12, 0x80);
  DwgBitReader m(endless);
  m.MC();
  EXPECT_TRUE(m.Failed());

  const Bytes code3{0xC0};
  DwgBitReader l(code3);
  l.BL();
  EXPECT_TRUE(l.Failed());

  DwgBitReader s(one);
  s.Seek(9);
  EXPECT_TRUE(s.Failed());
}

TEST(DwgBits, CrcMatchesTheTableAndChecksItself) {
  const Bytes data{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  // CRC-16/ARC of "123456789".
  EXPECT_EQ(DwgCrc(data, 0), 0xBB3D);
  // A record followed by its CRC (low byte first) checks to zero.
  Bytes record = data;
  const std::uint16_t crc = DwgCrc(record, platform::dwg::kCrcSeedSection);
  record.push_back(static_cast<std::uint8_t>(crc));
  record.push_back(static_cast<std::uint8_t>(crc >> 8));
  EXPECT_EQ(DwgCrc(record, platform::dwg::kCrcSeedSection), 0);
}

}  // namespace
