/*
 * Paints owner-drawn buttons and list items for the Info box panels, and gives the panels their
 * area and smooth texts and the smooth toggle. The paint functions work from the DrawItem they
 * receive; two of them return false for an item they cannot draw, which leaves it to the caller.
 * ToggleSelectionSmooth changes the drawing and returns the new state, which SmoothStateText turns
 * into words.
 */
#include "ui/infobox/panelitems.h"

#include <vector>

#include "commands/create/hatchentity.h"
#include "commands/edit/editredraw.h"
#include "commands/solid/solid.h"
#include "document/halvdoc.h"
#include "document/measure.h"
#include "document/undostore.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmapresource.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "ui/infobox/infopanel.h"

namespace {

constexpr int kSameAsPicture = 5002;
// Indexed by list position, so the order matters: sorting the numbers would swap the pictures of
// items 1 and 2.
constexpr int kPointMarkPictures[] = {5148, 5150, 5149, 5151};
constexpr int kPatternButtonBevel = 2;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kDisabledGrey = 0xC0C0C0;

platform::IntRect ToIntRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void InvertArea(platform::DeviceContext& dc, const platform::Rect& r) {
  // Inverting the destination needs no source, hence the null context.
  dc.BitBlt(r.left, r.top, r.Width(), r.Height(), nullptr, 0, 0, platform::kDstInvert);
}

}  // namespace

void DrawSameAsButton(const platform::DrawItem& item) { DrawPictureButton(item, kSameAsPicture); }

bool DrawArrowStyleItem(const platform::DrawItem& item) {
  if (!item.dc || ArrowheadBitmapOfIndex(item.item) < 0) return false;
  DrawArrowheadItem(item);
  return true;
}

int PointMarkStylePicture(int item) {
  // Keeps the index within the table: item 2 gives 5149, while -1 and 4 give -1, on which
  // DrawPointMarkStyleItem refuses to draw.
  if (item < 0 || item >= static_cast<int>(std::size(kPointMarkPictures))) return -1;
  return kPointMarkPictures[item];
}

bool DrawPointMarkStyleItem(const platform::DrawItem& item) {
  const int picture = PointMarkStylePicture(item.item);
  if (!item.dc || picture < 0) return false;
  platform::DeviceContext& dc = *item.dc;
  dc.FillRect(ToIntRect(item.rect), platform::Brush{platform::kBrushSolid, kWhite});
  const platform::BitmapResource* bitmap = platform::FindBitmapResource(picture);
  const int width = bitmap ? bitmap->width : 0;
  // Centred across the item: a width of 60 and a bitmap of 20 leave 20 on the left.
  platform::DrawBitmapResource(dc, picture, item.rect.left + (item.rect.Width() - width) / 2, item.rect.top);
  // Comes last, so the picture is inverted together with its background.
  if (item.pressed) InvertArea(dc, item.rect);
  return true;
}

void DrawHatchPatternItem(const platform::DrawItem& item, const std::string& name, CMainFrame& frame) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  CHALVDoc* doc = frame.GetActiveChildDocument();
  if (item.disabled) {
    dc.FillRect(ToIntRect(r), platform::Brush{platform::kBrushSolid, kDisabledGrey});
  } else if (doc && !name.empty()) {
    const std::vector<std::string> names = frame.m_patternTables.HatchPatternNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The sample is drawn by index, so the name is looked up first. An unknown name draws no
      // sample, and the button gets just its border.
      if (names[i] != name) continue;
      const int index = static_cast<int>(i);
      DrawHatchPatternSample(doc, dc, ToIntRect(r), index, 0.0, HatchSampleScaleToFit(index, r.Height()));
      break;
    }
  }
  unsigned state = item.pressed ? kOdsSelected : 0;
  if (item.focused) state |= kOdsFocus;
  DrawButtonBorder(dc, r, state, kPatternButtonBevel);
}

void ShowEntityArea(platform::Dialog& window, int controlId, CHALVDoc& doc, std::int32_t entity) {
  CHALVSolid solid(&doc);
  double area = 0.0;
  // EntityArea is not called on a solid that failed to set up. Failure shows a blank field, not an
  // area of zero.
  const bool measured = !solid.m_failed && solid.EntityArea(entity, area) == 1;
  window.SetDlgItemText(controlId, measured ? AreaText(area) : std::string());
}

std::string SmoothStateText(int state) {
  switch (state) {
    case 0: return platform::ResString(64039, "False");
    case 1: return platform::ResString(64040, "True");
    default: return platform::ResString(64104, "Partial");
  }
}

int ToggleSelectionSmooth(CHALVDoc& doc) {
  // Only state 0 turns smoothing on. A partly smooth selection is therefore switched off by the
  // first click and on by the second.
  const int state = GetSelectionSmoothState(doc) == 0 ? 1 : 0;
  std::vector<std::int32_t> selected;
  doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t index) {
    if (r.mark & kMarkSelected) selected.push_back(index);
    return true;
  });
  const UndoStepScope step(doc, kUndoAttributeEdit, nullptr, 0);
  EditRedrawPass redraw(doc, ShadingModeSetting());
  // Erasing comes before the change and drawing after it, over the same list of entities.
  for (const std::int32_t index : selected) redraw.Erase(index);
  doc.SetSelectedSmooth(state);
  for (const std::int32_t index : selected) redraw.Draw(index);
  redraw.Finish();
  return state;
}
