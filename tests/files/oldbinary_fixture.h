#pragma once
// Old binary drawings for the reader tests: the fixtures that
// data/oldbinary/gen_oldbinary.py writes, read into a document under a
// running command, and a small builder for damaged files made in place.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "document/halvdoc.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "nativefixture.h"

namespace oldbinfixture {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Fixture(const std::string& name) {
  std::ifstream file(std::string(HALV_TEST_DATA_DIR) + "/oldbinary/" + name, std::ios::binary);
  EXPECT_TRUE(file) << "missing fixture " << name;
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads the bytes into the document under the running command.
inline OldBinaryReadStatus Read(CHALVDoc& doc, const Bytes& bytes, std::uint16_t command = nativeread::kCmdFileOpen,
                                const PointRecord* targets = nullptr, int targetCount = 0) {
  const std::uint16_t previous = doc.m_wRunningCommand;
  doc.m_wRunningCommand = command;
  MemoryTagSource in(bytes);
  CHALVRetrieveBinary reader(doc);
  const OldBinaryReadStatus status = reader.ReadDrawing(in, targets, targetCount);
  EXPECT_EQ(doc.m_wRunningCommand, command) << "the running command comes back";
  doc.m_wRunningCommand = previous;
  return status;
}

inline EntityRecord Entity(const CHALVDoc& doc, std::int32_t i) {
  EntityRecord r{};
  doc.GetEntityRecord(i, r);
  return r;
}

inline std::vector<PointRecord> Points(const CHALVDoc& doc, std::int32_t i) {
  std::vector<PointRecord> p(5000);
  std::int32_t n = 0;
  doc.GetEntityPoints(i, p.data(), n);
  p.resize(static_cast<std::size_t>(n));
  return p;
}

inline std::string Text(const CHALVDoc& doc, std::int32_t i) {
  std::string s;
  doc.GetEntityTextCString(i, s);
  return s;
}

// Little-endian bytes of a hand-made file.
struct Builder {
  Bytes bytes;
  template <typename T>
  Builder& Put(T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
    return *this;
  }
  Builder& Header(std::int16_t kind, std::int16_t version, std::int16_t realSize) {
    return Put(kind).Put(version).Put(realSize);
  }
  Builder& Head(std::int16_t code, std::int16_t length) { return Put(code).Put(length); }
  Builder& End() { return Head(-1, -1); }
  // A 2-D line of doubles with a one-word header.
  Builder& Line(double x0, double y0, double x1, double y1) {
    Head(1, 2).Put<std::int16_t>(2);
    return Put(x0).Put(x1).Put(y0).Put(y1);
  }
};

// A document on an application with known settings (white paper).
class OldBinaryTest : public ::testing::Test {
 protected:
  OldBinaryTest() {
    env.app.app.m_crPaperColor = 0x02FFFFFF;
    env.doc.m_dDrawingUnit = 1.0;
  }
  nativefixture::NativeEnv env;
  CHALVDoc& doc = env.doc;
};

}  // namespace oldbinfixture
