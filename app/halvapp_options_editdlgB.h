#pragma once
// The creator and read-back steps of the construction and edit boxes Circle
// Tangent to 2 Lines, Perpendicular from a Line, Perpendicular Plane, Fillet
// Corner, Fillet Edge and the merge strip: settings into the box's slots
// (lengths divided by the drawing unit) and back.

#include <cstdint>

class CCommandOptionDialog;
class CHALVApp;
class CHALVDoc;

struct OptionBoxExchange {
  CCommandOptionDialog& box;
  CHALVApp& app;
  CHALVDoc& doc;
  double unitScale;  // world units per drawing unit
};

void TakeCircleTangentOptions(const OptionBoxExchange& e);
void FillCircleTangentOptions(const OptionBoxExchange& e);
void TakeDrawPerpendicularOptions(const OptionBoxExchange& e);
void FillDrawPerpendicularOptions(const OptionBoxExchange& e);
void TakePerpendicularPlaneOptions(const OptionBoxExchange& e);
void FillPerpendicularPlaneOptions(const OptionBoxExchange& e);
void TakeFilletCornerOptions(const OptionBoxExchange& e);
void FillFilletCornerOptions(const OptionBoxExchange& e);
void TakeFilletEdgeOptions(const OptionBoxExchange& e);
void FillFilletEdgeOptions(const OptionBoxExchange& e);
void TakeMergeOptions(const OptionBoxExchange& e);
void FillMergeOptions(const OptionBoxExchange& e);
void TakeSegmentOptions(const OptionBoxExchange& e);
void FillSegmentOptions(const OptionBoxExchange& e);

// The command's box has only its strip, made whatever UseSingleLine says
// (the merge strip).
bool OptionBoxIsStripOnly(std::uint16_t commandId);
