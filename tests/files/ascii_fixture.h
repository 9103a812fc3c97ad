#pragma once
// Helpers of the text format tests: writing a document to text, reading
// text into a document, and comparing the records of two documents.

#include <string>
#include <string_view>
#include <vector>

#include "document/halvdoc.h"
#include "files/asciiread.h"
#include "files/asciiwrite.h"
#include "files/nativefixture.h"

namespace asciifixture {

// Switches of a plain save: settings record 42, materials as record 50.
inline NativeSaveSwitches PlainSwitches() {
  NativeSaveSwitches s;
  s.cursorStepLarge = 8.0;
  s.cursorStepSmall = 2.0;
  return s;
}

inline std::string Write(CHALVDoc& doc, const NativeSaveSwitches& switches, CHALVView* view = nullptr,
                         bool projection = false, const NativeSaveSources* sources = nullptr) {
  ascii::AsciiStringSink sink;
  CHALVSaveAscii writer(doc, view, switches, sources);
  if (!writer.WriteDrawing(sink, projection)) return "<failed>";
  return sink.Text();
}

// Reads text as the document (File Open).
inline AsciiReadStatus Open(CHALVDoc& doc, std::string_view text, NativeReadHost* host = nullptr) {
  const std::uint16_t saved = doc.m_wRunningCommand;
  doc.m_wRunningCommand = nativeread::kCmdFileOpen;
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(doc, host);
  const AsciiReadStatus status = reader.ReadDrawing(in, nullptr, 0);
  doc.m_wRunningCommand = saved;
  return status;
}

// Reads text into the drawing under the given command at the targets.
inline AsciiReadStatus ReadWith(CHALVDoc& doc, std::uint16_t command, std::string_view text,
                                const std::vector<PointRecord>& targets = {}, NativeReadHost* host = nullptr) {
  const std::uint16_t saved = doc.m_wRunningCommand;
  doc.m_wRunningCommand = command;
  ascii::AsciiMemorySource in(text);
  CHALVRetrieveAscii reader(doc, host);
  const AsciiReadStatus status =
      reader.ReadDrawing(in, targets.empty() ? nullptr : targets.data(), static_cast<int>(targets.size()));
  doc.m_wRunningCommand = saved;
  return status;
}

struct Entity {
  EntityRecord record;
  std::string text;
  std::vector<PointRecord> points;
};

inline std::vector<Entity> Entities(const CHALVDoc& doc) {
  std::vector<Entity> out;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    Entity e;
    doc.GetEntityRecord(i, e.record);
    doc.GetEntityTextCString(i, e.text);
    if (e.record.entityType != kEntGridHeader && e.record.pointCount > 0) {
      e.points.resize(e.record.pointCount);
      doc.GetEntityPointRange(i, 0, e.record.pointCount, e.points.data());
    }
    out.push_back(std::move(e));
  }
  return out;
}

// The kept fields of an entity's record as a readable line.
inline std::string Describe(const Entity& e) {
  const EntityRecord& r = e.record;
  std::string s = "type " + std::to_string(r.entityType) + " points " + std::to_string(r.pointCount) + " colour " +
                  std::to_string(r.color) + " layer " + std::to_string(r.layer) + " linetype " +
                  std::to_string(r.lineType) + " scale " + std::to_string(r.lineScale) + " thickness " +
                  std::to_string(r.lineThickness) + " group " + std::to_string(r.group) + " solid " +
                  std::to_string(r.solid) + " material " + std::to_string(r.material) + " smooth " +
                  std::to_string(r.smooth) + " text [" + e.text + "]";
  for (const PointRecord& p : e.points) {
    s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "," +
         std::to_string(p.flag) + ")";
  }
  return s;
}

}  // namespace asciifixture
