/*
 * Shows and edits the current line style: type, scale, width and fill. The application holds type,
 * scale and width in drawing units, while the box shows scale and width as multiples of the
 * drawing's unit, so loading divides by the unit and saving multiplies by it. UpdateData writes
 * each accepted change to the application and the active drawing as soon as a field is left or a
 * type chosen. Restyling the whole drawing is done here from those stored values, while taking a
 * style, applying it to the selection and toggling fill are posted as commands to another window.
 */
#include "ui/dialogs/command/linestylebox.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "commands/edit/editredraw.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/commandoptiondialog.h"
#include "frame/hatchpatterns.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "ui/dialogs/tools/toolcommands.h"

namespace {

constexpr NumericField kScale{CLineStyleBoxDialog::kScaleField, 0.001, 1000.0, 2, kFieldNumber};
constexpr NumericField kWidth{CLineStyleBoxDialog::kWidthField, 0.0, 1000.0, kEntryCoordPrecision, kFieldLength};

constexpr int kTakePicture = 5002;
constexpr const char* kSection = "Line Style";
// A new drawing's unit: the box's numbers without a drawing.
constexpr double kNewDrawingUnit = 8.0;
// A line type's sample: pattern entries of this many pixels, in black on white.
constexpr int kSamplePixelsPerEntry = 2;
constexpr int kSampleMargin = 4;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kBlack = 0x000000;

CHALVDoc* ActiveDocument() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveChildDocument() : nullptr;
}

// A missing or non-positive unit is replaced by 8, so callers can divide by the result. With that
// unit a stored scale of 12 is shown as 1.5.
double UnitOf(const CHALVDoc* doc) { return doc && doc->m_dDrawingUnit > 0.0 ? doc->m_dDrawingUnit : kNewDrawingUnit; }

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

}  // namespace

CLineStyleBoxDialog::CLineStyleBoxDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner,
                                         platform::WindowHandle commandTarget, std::function<void()> closed)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), commandTarget_(commandTarget), closed_(std::move(closed)) {
  SetControlNotifications(true);
}

void CLineStyleBoxDialog::OnInitDialog() {
  const CHALVApp* app = HalvApp();
  const CHALVDoc* doc = ActiveDocument();
  const double unit = UnitOf(doc);
  if (app) {
    // The clamp keeps the stored type within the list, since it becomes the selected row and an
    // index for the samples.
    lineType = std::clamp<std::int32_t>(app->m_byLineType, 0, kLineTypes - 1);
    scale = app->m_fLineScale / unit;
    width = app->m_fLineBold / unit;
  }
  // The active drawing's own fill flag wins; the application's setting counts only when no drawing
  // is open.
  CheckDlgButton(kFillCheck, doc ? doc->m_bFilledWideLine : app && app->m_nFillWideLine != 0);
  if (platform::ListBoxSink* list = ListBox(kLineTypeList)) {
    list->ResetContent();
    for (int type = 0; type < kLineTypes; ++type) list->AddString(std::to_string(type));
  }
  // The row must be selected before UpdateData, which takes lineType from the list even when it is
  // only showing values.
  SetCurSel(kLineTypeList, lineType);
  UpdateData(false);
  // The box takes the keyboard where it opens, at its line-type list.
  SetFocusToDlgItem(kLineTypeList);
}

bool CLineStyleBoxDialog::UpdateData(bool save) {
  OptionExchangeScope exchange;
  bool accepted = ExchangeNumber(this, save, kScale, scale, &scaleModified);
  // The width's exchange stands before the && so that it runs even when the scale was refused.
  accepted = ExchangeNumber(this, save, kWidth, width, &widthModified) && accepted;
  // The list's choice is the line type whichever way the exchange runs.
  if (const int chosen = GetCurSel(kLineTypeList); chosen >= 0 && chosen < kLineTypes) lineType = chosen;
  if (!save) return accepted;
  CHALVApp* app = HalvApp();
  if (!app) return accepted;
  CHALVDoc* doc = ActiveDocument();
  const double unit = UnitOf(doc);
  // The application and the drawing get the same values, the drawing taking scale and width from
  // the application's floats. A scale of 1.5 with unit 8 is stored as 12.
  app->m_byLineType = static_cast<std::uint8_t>(lineType);
  app->m_fLineScale = static_cast<float>(scale * unit);
  app->m_fLineBold = static_cast<float>(width * unit);
  if (doc) {
    doc->m_nLineType = lineType;
    doc->m_dLineScale = app->m_fLineScale;
    doc->m_dLineThickness = app->m_fLineBold;
  }
  return accepted;
}

// Reloads type, scale and width after the application's style was changed from elsewhere. The fill
// check is left as it stands.
void CLineStyleBoxDialog::ShowCurrentStyle() {
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const double unit = UnitOf(ActiveDocument());
  lineType = std::clamp<std::int32_t>(app->m_byLineType, 0, kLineTypes - 1);
  scale = app->m_fLineScale / unit;
  width = app->m_fLineBold / unit;
  // Selected first for the same reason as in OnInitDialog: otherwise UpdateData would put the old
  // row back into lineType.
  SetCurSel(kLineTypeList, lineType);
  UpdateData(false);
}

void CLineStyleBoxDialog::ApplyToWhole() {
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = ActiveDocument();
  // An empty drawing returns before the undo step is opened, so no empty step is left behind.
  if (!app || !doc || doc->GetEntityCount() == 0) return;
  // The old styles can be had back: the pass is one undo step.
  UndoStepScope step(*doc, kCmdShowHide, nullptr, 0);
  const int filled = doc->m_bFilledWideLine ? 1 : 0;
  EditRedrawPass pass(*doc, ShadingModeSetting());
  for (std::int32_t e = 0; e < doc->GetEntityCount(); ++e) {
    // Only curve entities are restyled; others are neither redrawn nor changed.
    if (!IsCurveEntityType(doc->GetEntityType(e))) continue;
    // Each entity is erased while it still has its old style and drawn after the new one is set.
    // Changing it first would make the erase work from a look that is not on the screen.
    pass.Erase(e);
    doc->SetEntityLineType(e, app->m_byLineType);
    doc->SetEntityLineScale(e, app->m_fLineScale);
    doc->SetEntityThickness(e, app->m_fLineBold);
    doc->SetEntityFilled(e, filled);
    pass.Draw(e);
  }
  pass.Finish();
  doc->SetModifiedFlag(true);
}

void CLineStyleBoxDialog::SaveAsDefault() {
  // Text still being typed is read first, so the defaults match what the fields show. This also
  // makes it the current style.
  UpdateData(true);
  const double unit = UnitOf(ActiveDocument());
  char text[64];
  WriteIniInt(kSection, "Type", lineType);
  // Scale and width are saved in drawing units, as the application holds them: 1.5 with unit 8 is
  // written as 12.000000.
  std::snprintf(text, sizeof text, "%.6lf", scale * unit);
  WriteIniString(kSection, "Scale", text);
  std::snprintf(text, sizeof text, "%.6lf", width * unit);
  WriteIniString(kSection, "Bold", text);
  WriteIniInt(kSection, "Fill", IsDlgButtonChecked(kFillCheck) ? 1 : 0);
}

void CLineStyleBoxDialog::Close() {
  // The flag lets only the first call through, so closed_ is not run again if hiding the box or
  // the callback leads back here. The callback comes last, and no member is used after it.
  if (closing_) return;
  closing_ = true;
  Hide();
  if (closed_) closed_();
}

void CLineStyleBoxDialog::Post(std::uint16_t command) {
  // The command is queued, so it runs after the present message has been handled. Without a
  // message loop it is dropped.
  if (Loop()) Loop()->PostMessage(commandTarget_, platform::kWmCommand, platform::MakeCommandWParam(command, 0), 0);
}

// Enter walks the fields in a fixed chain and presses the buttons at its
// end; the box never closes on it.
void CLineStyleBoxDialog::OnEnter() {
  const auto moveTo = [this](int id) {
    SetFocusToDlgItem(id);
    SelectDlgItemText(id);
  };
  // Moving on from a number field also takes the focus off it, and that notice makes WindowProc
  // store the value. On the fill check Enter moves on instead of toggling it.
  switch (FocusedDlgItem()) {
    case kLineTypeList: moveTo(kScaleField); break;
    case kScaleField: moveTo(kWidthField); break;
    case kWidthField: SetFocusToDlgItem(kFillCheck); break;
    case kFillCheck: SetFocusToDlgItem(kApplySelectionButton); break;
    case kTakeButton: Post(kCmdTakeFromEntity); break;
    case kApplySelectionButton: Post(kCmdApplyToSelection); break;
    case kApplyWholeButton: ApplyToWhole(); break;
    default: break;
  }
}

void DrawLineTypeSample(const platform::DrawItem& item, int lineType) {
  // A row outside the types, such as -1 for no item, draws nothing; the style table is indexed
  // with this number below.
  if (!item.dc || lineType < 0 || lineType >= CLineStyleBoxDialog::kLineTypes) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, kWhite});
  // The sample runs the entity drawer's own pattern of the line type.
  static const LineStyleTable kStyles = BuildLineStyleTable();
  const LineStyleRecord& style = kStyles.styles[lineType];
  dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kBlack});
  const int y = r.top + r.Height() / 2;
  const int right = r.right - kSampleMargin;
  int x = r.left + kSampleMargin;
  // A type without a pattern is drawn as one unbroken line between the margins.
  if (style.entryCount <= 0 || style.sum <= 0) {
    dc.MoveTo(x, y);
    dc.LineTo(right, y);
  } else {
    for (int k = 0; x < right; k = (k + 1) % style.entryCount) {
      // Even entries are dashes and odd ones gaps. Entries 6 and 2 give a 12 pixel dash and a 4
      // pixel gap, repeated until the right margin cuts the last one off. The minimum of one pixel
      // keeps x advancing, so a zero entry cannot stall the loop.
      const int length = std::max(1, style.entries[k] * kSamplePixelsPerEntry);
      const int end = std::min(right, x + length);
      if (k % 2 == 0) {
        dc.MoveTo(x, y);
        dc.LineTo(end, y);
      }
      x = end;
    }
  }
  // A pressed item is shown by inverting the finished sample, so this has to come after the
  // drawing.
  if (item.pressed) dc.BitBlt(r.left, r.top, r.Width(), r.Height(), nullptr, 0, 0, platform::kDstInvert);
}

platform::LResult CLineStyleBoxDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                  platform::LParam lParam) {
  if (message == platform::kWmClose) {
    Close();
    return 0;
  }
  if (message == platform::kWmDrawItem) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    if (!item) return 0;
    if (item->controlId == kLineTypeList) DrawLineTypeSample(*item, item->item);
    if (item->controlId == kTakeButton) DrawPictureButton(*item, kTakePicture);
    return 1;
  }
  // Commands are all answered below and do not reach the base class, which is how Enter, arriving
  // as OK, can walk the fields instead of ending the box.
  if (message != platform::kWmCommand) return platform::Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  if (code == platform::kEnChange) {
    if (id == kScaleField) scaleModified = true;
    if (id == kWidthField) widthModified = true;
    return 0;
  }
  if (code == platform::kEnSetFocus) {
    // Selecting the whole text on entry lets typing replace the old number.
    SelectDlgItemText(id);
    return 0;
  }
  if ((code == platform::kEnKillFocus && (id == kScaleField || id == kWidthField)) ||
      (code == platform::kCbnSelChange && id == kLineTypeList)) {
    UpdateData(true);
    return 0;
  }
  // From here on only plain commands with code 0 count; other control notices are ignored.
  if (code != 0) return 0;
  switch (id) {
    case platform::kIdOkButton: OnEnter(); return 0;
    case platform::kIdCancelButton: Close(); return 0;
    // The box does not store the fill state itself; the posted command is left to do that.
    case kFillCheck: Post(kCmdToggleFill); return 0;
    case kApplySelectionButton: Post(kCmdApplyToSelection); return 0;
    case kApplyWholeButton: ApplyToWhole(); return 0;
    case kTakeButton: Post(kCmdTakeFromEntity); return 0;
    case kSaveDefaultButton: SaveAsDefault(); return 0;
    default: return 0;
  }
}

// Brings an open box up to date with the application's style. With no tool commands or no box
// there is nothing to refresh.
void ShowTakenLineStyle() {
  if (ToolCommands* tools = FindToolCommands())
    if (CLineStyleBoxDialog* box = tools->LineStyleBox()) box->ShowCurrentStyle();
}
