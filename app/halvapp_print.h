#pragma once
// The application's print settings that live only for the run (the ones
// HALV97.INI keeps are CHALVApp's m_nPrint... and margin members), the
// printer the program prints on, and the panel table of the preview.
// Lengths in inches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/print.h"

struct PrintSettings {
  double scale = 0.0;  // 0: not set, the next load turns fit to paper on
  std::int32_t printToFile = 0;
  std::int32_t selectionOnly = 0;
  float printHeight = 0.0f;
  float printWidth = 0.0f;
  float usableWidth = 0.0f;  // one panel's printable size
  float usableHeight = 0.0f;
  float offsetX = 0.0f;  // the printer's unprintable left and top
  float offsetY = 0.0f;
  std::int32_t panelColumns = 1;
  std::int32_t panelRows = 1;
  std::int32_t printAs = 0;  // 0 wire frame; 1..4 need the shading renderer
  std::int32_t copies = 1;
  std::int32_t printQuality = 0;  // 0 high .. 3 draft
  std::int32_t firstPanel = 1;
  std::int32_t lastPanel = 1;
  std::int32_t allPanels = 1;
  std::int32_t panelRange = 0;
  std::int32_t printDimensions = 1;
  std::int32_t printText = 1;
  std::int32_t printLines = 1;
  std::int32_t printArrows = 1;
  std::int32_t deviceCopies = 0;  // the printer makes the copies itself
  std::int32_t panelOverlap = 0;
  float overlapSize = 0.0f;  // how far panels overlap when panelOverlap is on
  // 0 none chosen, 1 the preview's default, 2 one panel (chosenColumn,
  // chosenRow from 1), 3 panels whose table entry is non-zero are skipped.
  std::int32_t panelMode = 0;
  std::int32_t chosenColumn = 1;
  std::int32_t chosenRow = 1;
  // rows x columns entries, index column x rows + row.
  std::vector<std::int32_t> panelTable;
  std::int32_t panelTableRows = 0;
  std::int32_t panelTableColumns = 0;
  // The preview's drawing offsets (print unit) and its pause switch.
  float previewOffsetX = 0.0f;
  float previewOffsetY = 0.0f;
  std::int32_t pauseBetweenPanels = 0;
  // Set for the whole of a print job: the views do not paint meanwhile.
  std::int32_t printingInProgress = 0;
};
