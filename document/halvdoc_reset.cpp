// Construction, destruction and reset of the document; its layer and light
// tables, colour table and path strings.

#include <algorithm>
#include <cstring>

#include "app/halvapp.h"
#include "document/geometrystamp.h"
#include "document/halvdoc.h"
#include "ui/dialogs/tools/autotracedialog.h"
#include "core/vecmath.h"
#include "frame/mainframe.h"

namespace {

// Lies outside kStateMissingFileBits, so the mask in ClearWorkingState leaves it set through each
// later reset.
constexpr std::uint32_t kStateConstructed = 0x01;
constexpr std::uint32_t kStateMissingFileBits = 0x7E;  // bits 1 to 6

bool InRangeLayer(int layer) { return layer >= 0 && layer < kLayerCount; }

}  // namespace

CHALVDoc::CHALVDoc() {
  // Without an application object the member keeps its initial value, and the next line copies
  // that value.
  if (const CHALVApp* app = HalvApp()) m_embedding.inPlaceAtCreation = app->m_startup.inPlace;
  m_embedding.createdForContainer = m_embedding.inPlaceAtCreation;
  m_dwState |= kStateConstructed;
  ResetDocument();
}

// Every table is an owning member, so the members' destructors free each
// block; the link caches and the selection filter's lists go the same way.
// The option boxes of a command still running are the document's own.
CHALVDoc::~CHALVDoc() {
  DestroyOptionBox(0);
  DestroyOptionBox(1);
  ForgetGeometryStamp(*this);
  // A panel showing this drawing must not write to it later.
  if (CMainFrame* frame = AppMainFrame()) frame->ForgetInfoBoxDocument(this);
  // Nor the Auto Trace dialog.
  if (CHALVApp* app = HalvApp(); app && app->m_pAutoTraceDialog && app->m_pAutoTraceDialog->m_pDoc == this)
    app->m_pAutoTraceDialog.reset();
}

// The order matters: SetUnallocatedSettings fixes the drawing unit that FillDefaultView, called
// from AllocateTables, multiplies by, and that CopyPropertiesFromApp divides by. The layer, light
// and material steps need the tables, so they follow the allocation.
void CHALVDoc::ResetDocument() {
  ClearWorkingState();
  m_namedViewMarks.clear();
  m_curveExtents.Clear();
  SetUnallocatedSettings();
  // On failure the rest of the reset is skipped, including the running command and the colours
  // copied from the application.
  if (!AllocateTables()) return;
  ResetSelectionState();
  LoadMaterials();
  if (const CHALVApp* app = HalvApp(); app && app->m_hLightTable) {
    platform::MemLockGuard<std::uint8_t> lights(app->m_hLightTable.get());
    platform::MemLockGuard<std::uint8_t> mine(m_lightTable.Handle());
    // The copy is bounded by both blocks: a shorter application table fills only the front of the
    // document's table, and a longer one is cut at kLightTableBytes.
    const std::size_t n = std::min(kLightTableBytes, platform::MemSize(app->m_hLightTable.get()));
    if (lights && mine) std::memcpy(mine.get(), lights.get(), n);
  }
  ResetLayers();
  m_bMultipleLayer = true;
  CopyDefaultsFromApp();
  m_palette.made = false;
  // Set before BuildPalette, which takes no caller's colours while this is true; the table
  // therefore starts as the black base.
  m_palette.fixed = true;
  BuildPalette(nullptr, 0);
  if (CHALVApp* app = HalvApp()) {
    // These factors belong to the application, not to this document, so resetting one drawing
    // resets them for the others as well.
    app->m_varyingScales.factors.fill(1.0f);
    app->m_varyingScales.index = 0;
  }
  const CHALVApp* app = HalvApp();
  m_wRunningCommand = app && app->m_n2DSelect ? kCmdSelect2D : kCmdSelect3D;
  m_bCommandFinished = false;
  m_bBusy = false;
  CopyPropertiesFromApp();
}

// Empties the drawing by setting its counts to 0 and dropping what was derived from it. It runs
// before AllocateTables, so it must not rely on the main tables being there.
void CHALVDoc::ClearWorkingState() {
  m_dwState &= ~kStateMissingFileBits;
  m_engine.recorderTempFile.clear();
  // The anchors and measurements belong to the drawing that is left.
  m_vrmlAnchors.clear();
  m_lastMeasurement = LastMeasurement{};
  m_measurements = SolidMeasurements{};
  m_bShowAngleResult = true;
  m_nEntityCount = 0;
  InvalidateSelectionSummary();
  m_nPointCount = 0;
  // Comes after both counts are 0, so that the change is noted for the emptied drawing.
  NoteGeometryChanged(*this);
  m_nSerial = 0;
  m_wStoreStatus = 0;
  m_bModified = false;
  m_bBackgroundZValid = false;
  m_origin[0] = m_origin[1] = m_origin[2] = 0.0;
  m_nEnteredPoints = 0;
  m_engine.pendingSnap = 0;
  m_engine.lastRepeatCommand = 0;
  DestroyOptionBox(0);
  DestroyOptionBox(1);
  m_nUndoSteps = 0;
  m_nRedoSteps = 0;
  m_animation.lastFrame = 9999;
  m_animation.keyframeCount = 0;
  m_animation.frame = 0;
  m_animation.playing = false;
  m_import.scale[0] = m_import.scale[1] = 1.0;
  std::fill(std::begin(m_import.values), std::end(m_import.values), 0.5f);
  m_import.mode = 1;
  m_trace = TraceSettings{};
  m_traceColours.entries.clear();
  m_engine.workSwitches.fill(1);
  m_selectionFilter.Empty();
  IdentityMatrix4(m_animationMatrix);
  m_animationTransform = ResetAnimationTransform();
  m_entityMatrices.Free();
  ResetAnimationCommandState();
  m_linkedFiles.pictureLinks.Clear();
  m_linkedFiles.symbolLinks.Clear();
  ResetLinkedFiles();
}

// Sets the values that need no table. The printing, text and 2-D settings come from the
// application and keep their present values without one; the layer, unit, reference point and id
// capacities below are set either way.
void CHALVDoc::SetUnallocatedSettings() {
  if (const CHALVApp* app = HalvApp()) {
    m_n2DDrawing = app->m_nStartAs2D;
    m_bDraftingMode = app->m_nStartAs2D != 0;
    m_dPrinterTopMargin = app->m_fTopMargin;
    m_dPrinterBottomMargin = app->m_fBottomMargin;
    m_dPrinterLeftMargin = app->m_fLeftMargin;
    m_dPrinterRightMargin = app->m_fRightMargin;
    m_bPrintCentered = app->m_nPrintCentered != 0;
    m_bPrintFitToPaper = app->m_nPrintFitToPaper != 0;
    m_bPrintConsiderAll = app->m_nPrintOverallArea != 0;
    m_nPrintPanelMark = static_cast<std::int16_t>(app->m_nPrintPanelMark);
    m_bPrintPanelNumber = app->m_nPrintPanelNumber != 0;
    m_dMeasureUnit = app->m_dPrintUnit;
    m_bFilledWideLine = app->m_nFillWideLine != 0;
    m_nFillOutlineText = app->m_nFillOutlineText;
    m_bFillText = app->m_nFillOutlineText != 0;
    m_nUseBoundingBox = app->m_nUseBoundingBox;
    m_nUseSingleLine = app->m_nUseSingleLine;
  }
  m_nLayer = 1;
  // Must be set before FillDefaultView and CopyPropertiesFromApp run, as both scale by it.
  m_dDrawingUnit = 8.0;
  m_engine.referencePoint[0] = m_engine.referencePoint[1] = m_engine.referencePoint[2] = -100000.0;
  m_nGroupIdCapacity = kIdSetCapacity;
  m_nSolidIdCapacity = kIdSetCapacity;
}

bool CHALVDoc::AllocateTables() {
  // The chain stops at the first block that fails, so later ones may never have been tried. The
  // clean-up below does not track which one failed; it frees the whole set.
  const bool made = m_defaultView.Allocate(sizeof(DefaultViewBlock)) &&
                    m_pathStrings.Allocate(kPathStringCount * kPathStringBytes) && m_entities.Create() &&
                    m_points.Create() && m_textPool.Create() && m_commandStack.Allocate(kCommandStackBytes) &&
                    m_groupIds.Allocate(kIdSetBytes) && m_solidIds.Allocate(kIdSetBytes) && m_materials.Create() &&
                    m_lightTable.Allocate(kLightTableBytes) && m_selectionList.Allocate(kSelectionListBytes) &&
                    m_pickList.Allocate(kPickListBytes) && m_layerNames.Allocate(kLayerCount * kLayerNameBytes) &&
                    m_layerStatus.Allocate(kLayerCount) && m_undo.entities.Create() && m_undo.points.Create() &&
                    m_undo.text.Create() && m_redo.entities.Create() && m_redo.points.Create() &&
                    m_redo.text.Create();
  if (made) {
    // Matches the freshly created undo and redo tables; the step counts were already set to 0 in
    // ClearWorkingState.
    m_undo.entityCount = m_undo.pointCount = 0;
    m_redo.entityCount = m_redo.pointCount = 0;
    FillDefaultView();
    return true;
  }
  // A missing block leaves the document without tables: capacities 0, so
  // every append fails and nothing half-made stays allocated.
  for (MovableBlock* b : {&m_defaultView, &m_pathStrings, &m_commandStack, &m_groupIds, &m_solidIds, &m_lightTable,
                          &m_selectionList, &m_pickList, &m_layerNames, &m_layerStatus}) {
    b->Free();
  }
  m_entities.Free();
  m_points.Free();
  m_textPool.Free();
  m_materials.Free();
  m_undo.Free();
  m_redo.Free();
  return false;
}

// Builds the whole view in a local, zero-filled block, so members not named here are 0, and writes
// it in one assignment. Distances are scaled by the drawing unit: at 8.0 the viewer distance is
// 8000 and the depths are 800 and 8.
void CHALVDoc::FillDefaultView() {
  DefaultViewBlock v{};
  v.zoom = 1.0;
  v.viewerDistance = 1000.0 * m_dDrawingUnit;
  v.angles[0] = 0.26179938779915;
  v.angles[1] = -0.3490658503988667;
  v.projectionReference[2] = -1000.0 * m_dDrawingUnit;
  v.depths[0] = 100.0 * m_dDrawingUnit;
  v.depths[1] = 1.0 * m_dDrawingUnit;
  platform::MemLockGuard<DefaultViewBlock> block(m_defaultView.Handle());
  if (block) block[0] = v;
}

// When the block cannot be locked the result is false and out is left as the caller had it.
bool CHALVDoc::GetDefaultView(DefaultViewBlock& out) const {
  platform::MemLockGuard<DefaultViewBlock> block(m_defaultView.Handle());
  if (!block) return false;
  out = block[0];
  return true;
}

void CHALVDoc::LoadMaterials() {
  m_wMaterial = 0;
  LoadBuiltInMaterials(m_materials, BuiltInMaterialListText(), nullptr);
  // The lookup has to follow the load, because it searches the table that the load fills.
  m_wMaterial = m_materials.FindGeneralMaterial();
}

void CHALVDoc::ResetLayers() {
  platform::MemLockGuard<std::uint8_t> status(m_layerStatus.Handle());
  platform::MemLockGuard<char> names(m_layerNames.Handle());
  // Each layer gets the same one-byte status; the zeroed names below make GetLayerName return an
  // empty string for each layer.
  if (status) std::memset(status.get(), kLayerStatusAfterReset, kLayerCount);
  if (names) std::memset(names.get(), 0, kLayerCount * kLayerNameBytes);
}

void CHALVDoc::CopyDefaultsFromApp() {
  m_bShowGrid = false;
  {
    // The inner scope releases both locks before the settings are copied. It stands ahead of the
    // application test, so the id sets are cleared even without an application.
    platform::MemLockGuard<std::uint8_t> groups(m_groupIds.Handle());
    platform::MemLockGuard<std::uint8_t> solids(m_solidIds.Handle());
    if (groups) std::memset(groups.get(), 0, kIdSetBytes);
    if (solids) std::memset(solids.get(), 0, kIdSetBytes);
  }
  const CHALVApp* app = HalvApp();
  if (!app) return;
  // One row each for dimensions, text and attributes, in that order; the same rows fill both
  // default tables below, so the two start out equal.
  const KindDefaults kinds[kDefaultsKindCount] = {
      {app->m_crDimColor, app->m_nDimColorCurrent != 0, app->m_byDimLayer, app->m_nDimLayerCurrent != 0},
      {app->m_crTextColor, app->m_nTextColorCurrent != 0, app->m_byTextLayer, app->m_nTextLayerCurrent != 0},
      {app->m_crAttrColor, app->m_nAttrColorCurrent != 0, app->m_byAttrLayer, app->m_nAttrLayerCurrent != 0},
  };
  std::copy(std::begin(kinds), std::end(kinds), m_kindDefaults.begin());
  std::copy(std::begin(kinds), std::end(kinds), m_autoKindDefaults.begin());
  m_strTextDefaultFont = app->m_strTextFont;
  m_nTextDefaultStyle = app->m_nTextStyle;
  m_nTextDefaultAlign = app->m_nTextAlign;
  m_dTextDefaultSize = app->m_dTextSize;
  m_dTextDefaultAngle = app->m_nTextAngle;
  // Kept as the application has it; CopyPropertiesFromApp stores the same setting again in
  // m_dSnapGridSize, divided by the drawing unit.
  m_dSnapGridSpacing = app->m_dSnapGridSize;
  m_bShowSnapGrid = app->m_nSnapGrid != 0;
  m_dDisplayGridSize = app->m_dDisplayGridSize;
  m_displayGridCenter = PointRecord{app->m_dDisplayGridCenter[0], app->m_dDisplayGridCenter[1],
                                    app->m_dDisplayGridCenter[2], 0.0, 0};
  m_nDisplayGridExtent = app->m_nDisplayGridExtent;
  m_nGridType = static_cast<std::int16_t>(app->m_nDisplayGridType);
  m_nDisplayGridType2 = app->m_nDisplayGridType2;
  m_bShowAttribute = app->m_nShowAttribute != 0;
}

// The members above the application test are cleared in any case; those below it keep their old
// values when there is no application.
void CHALVDoc::CopyPropertiesFromApp() {
  m_dHandle.fill(0.0);
  m_drawingHandles = DrawingHandleList{};
  m_bSilentMode = m_bShowErrorMessage = m_bSaveEmptyFile = m_bAnimationMode = false;
  m_nAnimationFrameCur = 0;
  m_nRubberType = 0;
  m_strPrompt.clear();
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const double unit = m_dDrawingUnit;
  const DimensionStyle& dim = app->m_dimStyle;
  m_crColor = app->m_crCurrentColor;
  m_nLineType = app->m_byLineType;
  // Divided by the unit in force at this moment: at 8.0 a setting of 4 becomes 0.5. A later change
  // of m_dDrawingUnit does not rescale the stored value.
  m_dLineThickness = app->m_fLineBold / unit;
  m_dLineScale = app->m_fLineScale / unit;
  // Entry 0 of the style's text settings supplies the precision and format of ordinary dimensions,
  // entry 1 the precision of angular ones.
  m_nDimPrecision = static_cast<std::int16_t>(dim.m_text[0].m_nPrecision);
  m_nAngDimPrecision = static_cast<std::int16_t>(dim.m_text[1].m_nPrecision);
  m_nDimensionType = static_cast<std::int16_t>(dim.m_text[0].m_nFormat);
  m_dDimensionTextSize = dim.m_dDimTextSize;
  m_dDimensionOvershoot = dim.m_dDimExtOverShoot;
  m_dDimensionGap = dim.m_dDimExtGap;
  m_dDimArrowheadScale = dim.m_dDimArrowSize;
  m_nDimArrowheadType = static_cast<std::int16_t>(dim.m_nDimArrowType);
  m_dArrowSize = app->m_cmdOptions.arrowSize;
  m_dTextSize = app->m_dDefTextSize;
  m_dTextAngle = app->m_dDefTextAngle;
  m_dGridSize = app->m_dDisplayGridSize / unit;
  m_dSnapGridSize = app->m_dSnapGridSize / unit;
  m_bSaveParameter = app->m_nSaveParam != 0;
  // The sense is reversed: the application's switch asks for geographic angles, so 0 there means
  // true here.
  m_bMathematicalAngle = app->m_nGeographicAngle == 0;
  m_nSound = app->m_cmdOptions.soundSwitch;
  m_nPolygonSide = static_cast<std::int16_t>(app->m_cmdOptions.polygonSides);
  m_nPointType = app->m_cmdOptions.newDrawingPointType;
  m_nCursorMoveMode = static_cast<std::int16_t>(app->m_nCursorStepMode);
  m_dLCursorStepSize = app->m_dCursorStepLarge;
  m_dSCursorStepSize = app->m_dCursorStepSmall;
  m_bEnableCrosshair = app->m_nCrosshair != 0;
  m_nCoordinateSystem = static_cast<std::int16_t>(app->m_nCoordSystem);
  m_crBrushColor = app->m_crBrushColor;
  m_crRubberbandColor = app->m_crRubberColor;
  m_crGridColor = app->m_crGridColor;
  m_crPointColor = app->m_crPointColor;
  m_crBackgroundColor = app->m_crPaperColor;
  m_crHiliteColor = app->m_crSelectionColor;
  m_crHandleColor = app->m_crSelectPointColor;
  m_crCursorColor = app->m_cr2dCursorColor;
  m_crCursor3DXColor = app->m_cr3dCursorXColor;
  m_crCursor3DYColor = app->m_cr3dCursorYColor;
  m_crCursor3DZColor = app->m_cr3dCursorZColor;
  m_strFontName = app->GetTextFontName();
}

// ---- Layers ---------------------------------------------------------------------

int CHALVDoc::GetLayerStatus(int layer) const {
  // A layer out of range gives 0, as does a block that cannot be locked, so the caller cannot tell
  // either from a stored status of 0.
  if (!InRangeLayer(layer)) return 0;
  platform::MemLockGuard<std::uint8_t> status(m_layerStatus.Handle());
  return status ? status[static_cast<std::size_t>(layer)] : 0;
}

void CHALVDoc::SetLayerStatus(int layer, int status) {
  if (!InRangeLayer(layer)) return;
  platform::MemLockGuard<std::uint8_t> block(m_layerStatus.Handle());
  // Only the low eight bits are kept: 0x101 would be stored as 1.
  if (block) block[static_cast<std::size_t>(layer)] = static_cast<std::uint8_t>(status);
}

std::string CHALVDoc::GetLayerName(int layer) const {
  if (!InRangeLayer(layer)) return {};
  platform::MemLockGuard<char> names(m_layerNames.Handle());
  if (!names) return {};
  const char* name = names.get() + static_cast<std::size_t>(layer) * kLayerNameBytes;
  // The bounded length keeps the read inside the slot even if it holds no terminating zero.
  return std::string(name, strnlen(name, kLayerNameMax));
}

void CHALVDoc::SetLayerName(int layer, std::string_view name) {
  if (!InRangeLayer(layer)) return;
  platform::MemLockGuard<char> names(m_layerNames.Handle());
  if (!names) return;
  char* slot = names.get() + static_cast<std::size_t>(layer) * kLayerNameBytes;
  // Clearing the whole slot first removes the tail of a longer old name: "Wall" written over
  // "Foundation" would otherwise read "Walldation". Names longer than kLayerNameMax are cut by the
  // copy.
  std::memset(slot, 0, kLayerNameBytes);
  std::memcpy(slot, name.data(), std::min(name.size(), kLayerNameMax));
}

// Recomputes the kLayerHasEntities bit from the entities themselves: it is cleared on each layer,
// then set again wherever an entity lies. The other status bits are kept. Returns 0, with nothing
// changed, when the status block cannot be locked.
int CHALVDoc::UpdateLayerUsage() {
  platform::MemLockGuard<std::uint8_t> status(m_layerStatus.Handle());
  if (!status) return 0;
  for (int i = 0; i < kLayerCount; ++i) status[static_cast<std::size_t>(i)] &= ~kLayerHasEntities;
  m_entities.ForEach(0, std::min(m_nEntityCount, m_entities.Capacity()), [&](EntityRecord& r, std::int32_t) {
    status[r.layer] |= kLayerHasEntities;
    // Returning true continues the walk, so it covers the whole range.
    return true;
  });
  return 1;
}

// Only ever sets the bit; a layer whose last entity goes away keeps it until UpdateLayerUsage
// runs. A layer out of range reads as 0 and is then refused by SetLayerStatus, so nothing is
// written.
void CHALVDoc::MarkLayerUsed(int layer) {
  const int status = GetLayerStatus(layer);
  if (!(status & kLayerHasEntities)) SetLayerStatus(layer, status | kLayerHasEntities);
}

// ---- Lights -----------------------------------------------------------------------

bool CHALVDoc::GetLight(int index, LightRecord& out) const {
  // On any false return out stays untouched, so a caller must test the result before using the
  // light.
  if (index < 0 || index >= kDocLightCount) return false;
  platform::MemLockGuard<LightRecord> lights(m_lightTable.Handle());
  if (!lights) return false;
  out = lights[static_cast<std::size_t>(index)];
  return true;
}

bool CHALVDoc::SetLight(int index, const LightRecord& light) {
  if (index < 0 || index >= kDocLightCount) return false;
  platform::MemLockGuard<LightRecord> lights(m_lightTable.Handle());
  if (!lights) return false;
  lights[static_cast<std::size_t>(index)] = light;
  return true;
}

// Goes one way: the application's current colour replaces the document's, never the reverse.
void CHALVDoc::SyncCurrentColor() {
  const CHALVApp* app = HalvApp();
  if (app && app->m_crCurrentColor != m_crColor) m_crColor = app->m_crCurrentColor;
}

// ---- Colour table -----------------------------------------------------------------

void CHALVDoc::BuildPalette(const std::uint8_t* rgb, int lastIndex) {
  // The main frame's colour block gives the base entries once the frame
  // keeps one; until then the base is black.
  m_palette.rgb.fill(0);
  // A lastIndex of 0 counts as no colours at all. After ResetDocument the fixed flag is true, so
  // colours passed in are ignored until it is cleared.
  if (rgb && lastIndex != 0 && !m_palette.fixed) {
    // The index is inclusive: 15 copies 16 entries, 48 bytes. A negative index is raised to 0 and
    // copies one entry.
    const int last = std::clamp(lastIndex, 0, kPaletteEntries - 1);
    std::memcpy(m_palette.rgb.data(), rgb, static_cast<std::size_t>(last + 1) * 3);
  }
  // Set even when only the black base was written.
  m_palette.made = true;
}

// ---- Path strings -----------------------------------------------------------------

std::string CHALVDoc::GetPathString(int kind) const {
  if (kind < 0 || kind >= kPathStringCount) return {};
  platform::MemLockGuard<char> block(m_pathStrings.Handle());
  if (!block) return {};
  const char* s = block.get() + static_cast<std::size_t>(kind) * kPathStringBytes;
  // Reads at most kPathStringBytes - 1 characters, the same limit that SetPathString writes to.
  return std::string(s, strnlen(s, kPathStringBytes - 1));
}

void CHALVDoc::SetPathString(int kind, std::string_view path) {
  if (kind < 0 || kind >= kPathStringCount) return;
  platform::MemLockGuard<char> block(m_pathStrings.Handle());
  if (!block) return;
  char* s = block.get() + static_cast<std::size_t>(kind) * kPathStringBytes;
  // The zero fill also supplies the terminator: the copy stops one byte short of the slot, so the
  // last byte remains 0 even when a path is cut.
  std::memset(s, 0, kPathStringBytes);
  // An empty view may carry a null pointer, which memcpy must not get.
  if (!path.empty()) std::memcpy(s, path.data(), std::min(path.size(), kPathStringBytes - 1));
}
