#include "exchange/import.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/halvapp.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "frame/progress.h"
#include "platform/window/clipboard.h"
#include "platform/system/textconvert.h"

namespace {

constexpr std::size_t kWorkBytes = CHVImport::kWorkPoints * sizeof(double);

platform::MemHandle NewWorkArray() {
  return platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit, kWorkBytes);
}

}  // namespace

CHVImport::CHVImport(CHALVDoc* doc)
    : document(doc), pointBuffer(PointWorkBuffer::Fill::kZeroed), m_workX(NewWorkArray()) {
  if (document) unitScale = document->m_dDrawingUnit;
  // The second array only when the first was had.
  if (m_workX) m_workY = platform::PinnedBlock<double>(NewWorkArray());
  workX = m_workX.data();
  workY = m_workY.data();
}

CHVImport::~CHVImport() = default;

std::vector<std::string> CHVImport::StoredLines(const std::string& utf8Text) {
  const std::string text = platform::Utf8ToLatin1(utf8Text);
  const CHALVApp* app = HalvApp();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (end > start) {
      std::string line = text.substr(start, end - start);
      // As stored: cut so that it keeps its font part.
      if (app) app->AppendTextFontSuffix(line);
      lines.push_back(std::move(line));
    }
    start = end + 1;
  }
  return lines;
}

void CHVImport::MeasureTextBox(double* x, double* y, double height, const std::string& text, int& count) {
  EntityRecord header{};
  header.entityType = kEntText3D;
  if (!m_measure) {
    m_measure = std::make_unique<CHVText>(document, nullptr, text, &header);
  } else {
    m_measure->SetTextEntity(text, header);
  }
  const double width = m_measure->MeasureWidth(height);
  x[0] = 0.0;
  x[1] = width;
  x[2] = width;
  x[3] = 0.0;
  y[0] = 0.0;
  y[1] = 0.0;
  y[2] = height;
  y[3] = height;
  count = 4;
}

int CHVImport::PasteText(PointRecord* insert, std::int32_t, int placeFlag) {
  const std::optional<std::string> text = platform::GetClipboardText();
  if (!text) return 0;
  return PasteTextFrom(*text, insert, placeFlag);
}

int CHVImport::PasteTextFrom(const std::string& utf8Text, PointRecord* insert, int placeFlag) {
  if (!IsValid() || !document) return 0;
  if (const CHALVApp* app = HalvApp()) textHeight = app->m_dTextSize;
  const std::vector<std::string> lines = StoredLines(utf8Text);
  if (lines.empty()) return 0;

  // First pass: the widest line.
  double widest = 0.0;
  int corners = 0;
  for (const std::string& line : lines) {
    MeasureTextBox(workX, workY, textHeight, line, corners);
    widest = std::max(widest, workX[1]);
  }
  const double gap = kLineGap * textHeight;
  const double pitch = textHeight + gap;
  const auto n = static_cast<double>(lines.size());
  // The box the texts will cover: the top line's top lies (n - 1) pitches
  // and one text height above the last line's base.
  DragBoxBlock& box = document->m_dragPick.box;
  box.minimum = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  box.maximum = PointRecord{widest, (n - 1.0) * pitch + textHeight, 0.0, 0.0, 0};
  box.handleCount = 1;
  box.handles[0] = box.minimum;
  if (placeFlag == 0) return 1;
  if (!insert) return 0;

  // Second pass: the texts, the first line on top. They lie in the plane of
  // the insertion point, where the box was dragged.
  const PointRecord at = *insert;
  double y = at.y + pitch * (n - 1.0);
  for (const std::string& line : lines) {
    MeasureTextBox(workX, workY, textHeight, line, corners);
    // Text corners are base-left, base-right, top-left, top-right.
    std::swap(workX[2], workX[3]);
    std::swap(workY[2], workY[3]);
    PointRecord* p = pointBuffer.data();
    for (int i = 0; i < corners; ++i) p[i] = PointRecord{at.x + workX[i], y + workY[i], at.z, 0.0, 0};
    if (document->AddEntity(kEntText3D, p, corners, line, 1) != 1) return 0;
    y -= pitch;
  }
  return 1;
}
