// The dimension commands' builder: the header every new dimension starts
// from, handed with the entered points to the dimension builder.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/cmdsave.h"
#include "dimtext/hvdim.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"

namespace {

// Type codes of the kinds the builder creates so far.
constexpr std::uint8_t kTypeAngular = 74;
constexpr std::uint8_t kTypeLinear = 75;
constexpr std::uint8_t kTypeCoordinate = 81;
constexpr std::uint8_t kTypeRadial = 76;
constexpr std::uint8_t kTypeArc = 77;
constexpr std::uint8_t kTypeChamfer = 80;
// The stored layout of a leader kind takes more points than were entered.
constexpr std::int32_t kLayoutRoom = 12;
constexpr std::uint8_t kTypeRadiusProgressive = 78;
constexpr std::uint8_t kTypeProgressive = 79;
// Pullout and balloon add plain entities whose types the builder sets.
bool BuildsPlainEntities(std::uint16_t commandId) {
  return commandId == kCmdDimPullout || commandId == kCmdDimBalloon;
}

// Returns 0 for a command without a type code. Pullout and balloon also get 0, so Dimension has to
// ask BuildsPlainEntities before it takes 0 to mean that there is nothing to build.
std::uint8_t DimensionType(std::uint16_t commandId) {
  switch (commandId) {
    case kCmdDimLinear:
    case kCmdDimDistance:
    case kCmdDimBaseline:
    case kCmdDimExtended: return kTypeLinear;
    case kCmdDimAngular: return kTypeAngular;
    case kCmdDimCoordinate: return kTypeCoordinate;
    case kCmdDimArc: return kTypeArc;
    case kCmdDimChamfer: return kTypeChamfer;
    case kCmdDimDiameter:
    case kCmdDimRadius: return kTypeRadial;
    case kCmdDimProgressive: return kTypeProgressive;
    case kCmdDimRadiusProgressive: return kTypeRadiusProgressive;
    default: return 0;
  }
}

}  // namespace

// Fills one header from the app and document settings, then picks the builder call by command. The
// result is 1 on every path, including the early exit where nothing is built.
int CHALVCmdSave::Dimension(std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  const std::uint8_t type = DimensionType(commandId);
  if ((!type && !BuildsPlainEntities(commandId)) || !m_pDocument) return 1;
  const CHALVApp* app = HalvApp();
  EntityRecord header{};
  // The dimension colour applies only while m_nDimColorCurrent is zero; otherwise the current
  // colour is used. The constant serves only when there is no app object.
  header.color = (app && !app->m_nDimColorCurrent) ? app->m_crDimColor : (app ? app->m_crCurrentColor : 0x02000000);
  header.lineThickness = 0.0f;
  header.lineScale = 1.0f;
  header.entityType = type;
  // Holds the number of entered points, not the enlarged size of the work buffer below.
  header.pointCount = static_cast<std::uint16_t>(count);
  // Same choice as for the colour, but the fallback is the document's layer, so it needs no app
  // object.
  header.layer = (app && !app->m_nDimLayerCurrent) ? app->m_byDimLayer
                                                   : static_cast<std::uint8_t>(m_pDocument->m_nLayer);
  header.material = m_pDocument->m_wMaterial;
  // The builder is given the address of the local header, so the header is filled first and
  // declared before it, which makes it outlive the builder.
  CHVDim dim(m_pDocument, m_pDocument->ActiveDrawingView(), std::string(), &header);
  int entered = count;
  if (commandId == kCmdDimArc || commandId == kCmdDimChamfer || commandId == kCmdDimDiameter ||
      commandId == kCmdDimRadius) {
    // These four kinds work on a copy with spare room, so the caller's buffer need not hold the
    // longer layout. With 3 entered points the vector has 15 records, the last 12 zeroed, while
    // entered stays 3. The max calls keep a negative count from giving a bad range or size.
    std::vector<PointRecord> work(points, points + std::max(count, 0));
    work.resize(static_cast<std::size_t>(std::max(count, 0) + kLayoutRoom));
    if (commandId == kCmdDimArc) dim.CreateArc(nullptr, work.data(), entered);
    else if (commandId == kCmdDimChamfer) dim.CreateChamfer(nullptr, work.data(), entered);
    else dim.CreateRadial(nullptr, work.data(), entered);
    return 1;
  }
  // The other kinds get the caller's buffer directly. The final else serves linear and distance,
  // the only commands left after the type check above.
  if (commandId == kCmdDimBaseline) dim.CreateBaseline(nullptr, points, entered);
  else if (commandId == kCmdDimExtended) dim.CreateExtended(nullptr, points, entered);
  else if (commandId == kCmdDimAngular) dim.CreateAngular(nullptr, points, entered);
  else if (commandId == kCmdDimCoordinate) dim.CreateCoordinate(nullptr, points, entered);
  else if (commandId == kCmdDimProgressive) dim.CreateProgressive(nullptr, points, entered);
  else if (commandId == kCmdDimRadiusProgressive) dim.CreateRadiusProgressive(nullptr, points, entered);
  else if (commandId == kCmdDimPullout) dim.CreatePullout(nullptr, points, entered);
  else if (commandId == kCmdDimBalloon) dim.CreateBalloon(nullptr, points, entered);
  else dim.CreateLinear(nullptr, points, entered);
  return 1;
}

void RegisterDimensionCompletion() {
  const auto dimension = [](CHALVDoc& doc, std::uint16_t id, PointRecord* points, std::int32_t count) {
    return CHALVCmdSave(&doc).Dimension(id, points, count);
  };
  // A command added here also needs a type in DimensionType and its own branch in Dimension, or it
  // exits early or is built as linear.
  for (std::uint16_t id :
       {kCmdDimLinear, kCmdDimDistance, kCmdDimBaseline, kCmdDimExtended, kCmdDimAngular, kCmdDimCoordinate,
        kCmdDimArc, kCmdDimChamfer, kCmdDimDiameter, kCmdDimRadius, kCmdDimProgressive, kCmdDimRadiusProgressive,
        kCmdDimPullout, kCmdDimBalloon})
    SetCompletionBuilder(id, dimension);
}
