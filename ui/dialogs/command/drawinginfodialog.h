#pragma once
// Drawing Information (command 10042): the active drawing's file, size,
// layers in use, entity and point totals and how many entities of each kind
// it holds. The figures are gathered in one pass over the entity table.

#include <array>
#include <cstdint>
#include <string>

#include "core/records.h"
#include "platform/dialogs/dialog.h"

class CHALVDoc;

// What the dialog shows of a drawing.
struct DrawingInformation {
  std::string pathName;
  // The box of every entity's stored extents, in drawing units.
  double sizeX = 0.0;
  double sizeY = 0.0;
  double sizeZ = 0.0;
  std::int32_t layersInUse = 0;
  std::int32_t entityCount = 0;
  std::int32_t pointCount = 0;
  // Entities by type code.
  std::array<std::int32_t, 256> byType{};
};

DrawingInformation CollectDrawingInformation(const CHALVDoc& doc);

// One figure of the distribution: its label's control and the type codes it counts.
struct DistributionRow {
  int controlId;
  std::uint8_t firstType;
  std::uint8_t secondType;  // 0: one type only
};
extern const std::array<DistributionRow, 27> kDrawingDistributionRows;

class CDrawingInformationDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8055;
  static constexpr int kFileLabel = 1152;
  static constexpr int kSizeLabel = 3996;
  static constexpr int kLayersLabel = 4002;
  static constexpr int kEntitiesLabel = 3994;
  static constexpr int kPointsLabel = 3995;

  CDrawingInformationDialog(platform::MessageLoop& loop, const CHALVDoc& doc,
                            const platform::FrameWindow* owner = nullptr);

 protected:
  void OnInitDialog() override;

 private:
  const CHALVDoc& doc_;
};

// The drawing's handler of 10042: starts the command, shows the dialog
// modally over the main frame, repaints the views and finishes the command.
void OnDrawingInfo(CHALVDoc& doc);
