/*
 * Implements the small modeless panes that dimension boxes open for arrows, extension lines, text,
 * prefix and suffix, and tolerance. A pane copies the settings into members when constructed,
 * Create fills and shows its window, UpdateData moves values between controls and members, and
 * StoreSettings writes the members to the application and, for some panes, the current document.
 * Closing a window stores first and then posts closedCommand to the box, whose DimPaneSet drops
 * the pane. commandId decides which lists and fields apply, so it must be set between construction
 * and Create.
 */
#include "ui/dialogs/dimension/dimpanes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/halvapp.h"
#include "core/numentry.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "ui/infobox/dimensionlists.h"

namespace {

bool IsOneOf(std::uint16_t id, std::initializer_list<std::uint16_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}
// These four commands share one set of text settings, slot 0 in KindTextSettings.
bool IsLinearKind(std::uint16_t id) { return IsOneOf(id, {kCmdDimLinear, kCmdDimDistance, kCmdDimBaseline, kCmdDimExtended}); }
// The kinds that use the length formats and precisions. Angular has lists of its own; pullout and
// balloon have neither.
bool IsLengthKind(std::uint16_t id) {
  return IsLinearKind(id) || IsOneOf(id, {kCmdDimProgressive, kCmdDimRadiusProgressive, kCmdDimArc, kCmdDimChamfer,
                                          kCmdDimDiameter, kCmdDimRadius, kCmdDimCoordinate});
}

// The text settings of the running kind (the linear ones for the linear kinds).
DimTextSettings* KindTextSettings(CHALVApp& app, std::uint16_t id) {
  // linear, A, Pr, Ar, Ch, Co, Rp, Pu, Di, Ra
  int k = -1;
  // The numbers are positions in m_text, in the order of the note above, so they must not be
  // rearranged.
  if (IsLinearKind(id)) k = 0;
  else if (id == kCmdDimAngular) k = 1;
  else if (id == kCmdDimProgressive) k = 2;
  else if (id == kCmdDimArc) k = 3;
  else if (id == kCmdDimChamfer) k = 4;
  else if (id == kCmdDimCoordinate) k = 5;
  else if (id == kCmdDimRadiusProgressive) k = 6;
  else if (id == kCmdDimPullout) k = 7;
  else if (id == kCmdDimDiameter) k = 8;
  else if (id == kCmdDimRadius) k = 9;
  // Null for a command without a slot, such as balloon; callers have to test it.
  return k < 0 ? nullptr : &app.m_dimStyle.m_text[static_cast<std::size_t>(k)];
}

constexpr double kMaxLength = 1e10;
constexpr double kMaxOffset = 50.0;
constexpr int kHandPicture = 5002;
// Precision of the length kinds is stored as the list index minus 7: list entry 9 is saved as 2.
// Angular precision is saved as the index itself.
constexpr std::int32_t kPrecisionShift = 7;

// Replaces the whole content of a list; an empty vector just clears it. A control that has no list
// is skipped.
void AddItems(platform::Dialog& w, int id, const std::vector<std::string>& items) {
  platform::ListBoxSink* list = w.ListBox(id);
  if (!list) return;
  list->ResetContent();
  for (const std::string& item : items) list->AddString(item);
}

void Enable(platform::Dialog& w, std::initializer_list<int> ids, bool on) {
  for (int id : ids) w.EnableDlgItem(id, on);
}

// ---- Arrows pane controls ----
constexpr int kArrowTemplate = 8109;
constexpr int kPositionList = 4035;
constexpr int kOffsetField = 4036;
constexpr int kOffsetLabel = 4037;
constexpr int kStyleList = 4038;
constexpr int kArrowSizeField = 4039;
constexpr int kArrowPick = 4041;
constexpr NumericField kArrowSize{kArrowSizeField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kOffset{kOffsetField, 0.0, kMaxOffset, kEntryCoordPrecision, kFieldLength};

// ---- Extension pane controls ----
constexpr int kExtensionTemplate = 8110;
constexpr int kOvershootPicture = 4042;
constexpr int kOvershootField = 4043;
constexpr int kOvershootLabel = 4371;
constexpr int kFixedRadio = 4044;
constexpr int kFixedPicture = 4045;
constexpr int kLengthLabel = 4046;
constexpr int kLengthField = 4047;
constexpr int kVariableRadio = 4048;
constexpr int kGapPicture = 4049;
constexpr int kGapField = 4050;
constexpr int kGapLabel = 4051;
constexpr int kExtensionPick = 4053;
constexpr NumericField kGap{kGapField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kLength{kLengthField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kOvershoot{kOvershootField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
// These two values are what m_nDimExtType holds; ApplyType also copes with others.
constexpr std::int32_t kVariableType = 1;
constexpr std::int32_t kFixedType = 2;

// ---- Text pane controls ----
constexpr int kTextTemplate = 8111;
constexpr int kFormatList = 4054;
constexpr int kPrecisionList = 4055;
constexpr int kLocationList = 4056;
constexpr int kOrientationList = 4057;
constexpr int kTextSizeField = 4058;
constexpr int kSameAsNormalCheck = 3728;
constexpr int kTextPick = 4060;
constexpr NumericField kTextSize{kTextSizeField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
// A text size smaller than this counts as zero, which stands for "same as normal text".
constexpr double kSizeZero = 0.00001;

// ---- Prefix/suffix pane controls ----
constexpr int kPrefixSuffixTemplate = 8112;
constexpr int kPrefixCombo = 4061;
constexpr int kSuffixCombo = 4062;
constexpr int kPrefixSuffixPick = 4064;
constexpr std::size_t kMaxAffixChars = 8;

// ---- Tolerance pane controls ----
constexpr int kToleranceTemplate = 8113;
constexpr int kNoneRadio = 4065;
constexpr int kSymmetricRadio = 4066;
constexpr int kUpperLowerRadio = 4067;
constexpr int kSymmetricPicture = 4068;
constexpr int kUpperLowerPicture = 4069;
constexpr int kSymmetricField = 4070;
constexpr int kUpperField = 4071;
constexpr int kLowerField = 4072;
constexpr int kToleranceSizeField = 4073;
constexpr int kTolerancePick = 4075;
constexpr NumericField kToleranceSize{kToleranceSizeField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};

// Pick commands that take the pane's values from a dimension in the drawing.
constexpr std::uint16_t kPickArrows = 10450;
constexpr std::uint16_t kPickExtension = 10451;
constexpr std::uint16_t kPickText = 10452;
constexpr std::uint16_t kPickPrefixSuffix = 10453;
constexpr std::uint16_t kPickTolerance = 10454;

// Posts a command to the main frame rather than calling it, so it runs after the present handler
// returns. Without a frame or a message loop the command is dropped.
void PostToFrame(std::uint16_t command) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (frame && frame->Loop())
    frame->Loop()->PostMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(command, 0), 0);
}

// Never returns zero or a negative number, because the text pane divides by it; such a unit, or no
// document, counts as 1.
double DrawingUnit(const CHALVDoc* doc) { return doc && doc->m_dDrawingUnit > 0.0 ? doc->m_dDrawingUnit : 1.0; }

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// Raises the application's exchange flag for the scope.
class ExchangeFlagScope {
 public:
  // Remembers whether the flag was already up, so that in nested scopes the outermost one alone
  // lowers it again.
  ExchangeFlagScope() : app_(HalvApp()), outer_(app_ && app_->m_bOptionExchangeInProgress) {
    if (app_) app_->m_bOptionExchangeInProgress = true;
  }
  ~ExchangeFlagScope() {
    if (app_ && !outer_) app_->m_bOptionExchangeInProgress = false;
  }
  // A copy would lower the flag a second time, possibly while the original scope is still running.
  ExchangeFlagScope(const ExchangeFlagScope&) = delete;
  ExchangeFlagScope& operator=(const ExchangeFlagScope&) = delete;

 private:
  // Has to stay declared before outer_: members are initialised in this order, and outer_ reads
  // app_.
  CHALVApp* app_;
  bool outer_;
};

}  // namespace

// ---- The shared frame -----------------------------------------------------------------

class CDimStylePane::PaneWindow : public platform::Dialog {
 public:
  PaneWindow(CDimStylePane& pane, platform::MessageLoop& loop, const platform::DialogTemplate& t)
      : Dialog(loop, t), pane_(pane) {
    SetControlNotifications(true);
  }
  // Sorts the pane's messages. Drawing goes to the pane; a command is tested as the pick button,
  // then offered to the pane, and only if that declines it is it considered as a request to close.
  // Other messages go to the base dialog.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmDrawItem)
      return pane_.OnDrawItem(*reinterpret_cast<const platform::DrawItem*>(lParam)) ? 1 : 0;
    if (message != platform::kWmCommand) return Dialog::WindowProc(message, wParam, lParam);
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    // Selects a field's text on entry so that typing replaces it. There is no return here: the
    // pane still sees the notification.
    if (code == platform::kEnSetFocus) SelectDlgItemText(id);
    if (code == 0 && id == pane_.pickButton) {
      // The frame picks a dimension and takes the pane's values from it.
      PostToFrame(pane_.pickCommand);
      return 0;
    }
    if (pane_.OnCommand(id, code)) return 0;
    // OK and Cancel do the same thing: DestroyWindow reads and stores the controls, so Cancel does
    // not discard edits.
    if (code == 0 && (id == platform::kIdOkButton || id == platform::kIdCancelButton)) {
      // Closing destroys this window: queued, so it does not happen inside its own handler.
      if (Loop()) Loop()->PostMessage(Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCloseNow, 0), 0);
      return 0;
    }
    // DestroyWindow deletes this very object, so nothing after it may touch a member; the plain
    // return is all that may follow.
    if (code == 0 && id == kCloseNow) pane_.DestroyWindow();
    return 0;
  }
  // A command this window sends to itself. The pane's OnCommand is asked first, so the value must
  // not match a control id that a pane handles.
  static constexpr std::uint16_t kCloseNow = 0x7FF0;

 private:
  CDimStylePane& pane_;
};

CDimStylePane::CDimStylePane(int templ, std::uint16_t closed, int opener, int pick, std::uint16_t picked)
    : templateId(templ), closedCommand(closed), openerButton(opener), pickButton(pick), pickCommand(picked) {}

// Defined here, where PaneWindow is a complete type, because destroying the owned window needs its
// full definition.
CDimStylePane::~CDimStylePane() = default;

platform::Dialog* CDimStylePane::Window() const { return window_.get(); }

// Builds, fills, places and shows the window. Without a window system it succeeds with no window,
// and the pane goes on working from its members. It fails when the template or a message loop
// cannot be found.
bool CDimStylePane::Create(platform::Dialog* parent) {
  // Kept because DestroyWindow posts the closing notice to it; the parent must therefore outlive
  // the pane's window.
  parent_ = parent;
  if (!platform::HaveWindowSystem()) return true;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(templateId);
  CHALVApp* app = HalvApp();
  // The parent's loop is preferred; a pane without a parent uses the application's.
  platform::MessageLoop* loop = parent ? parent->Loop() : app ? &app->m_messageLoop : nullptr;
  if (!found || !loop) return false;
  window_ = std::make_unique<PaneWindow>(*this, *loop, *found);
  // The lists must be filled before UpdateData selects entries in them, and some panes also load
  // members here. Showing comes last, so the pane appears filled and in position.
  InitWindow(*window_);
  UpdateData(false);
  if (parent) Place(*parent);
  window_->ShowModeless(true);
  return true;
}

// Puts the pane under the button that opened it, then pushes it back onto the screen and into the
// main frame's client area.
void CDimStylePane::Place(platform::Dialog& parent) {
  platform::Dialog& w = *window_;
  const platform::Rect box = parent.WindowRect();
  const std::optional<platform::Rect> button = parent.DlgItemRect(openerButton);
  // The button's rectangle is added to the corner of the box. With the box at top 100 and the
  // button's bottom at 30, the pane starts at 131. If the button is not found, the pane goes below
  // the whole box.
  int left = box.left + (button ? button->left : 0);
  int top = box.top + (button ? button->bottom : box.Height()) + 1;
  const platform::Rect own = w.WindowRect();
  // The loops below move by this width, and a width of 0 would never end them. A pane 200 wide at
  // 900 on a screen ending at 1000 moves once, to 700.
  const int width = std::max(own.Width(), 1);
  const platform::Rect screen = platform::ScreenRect();
  while (left + width > screen.right) left -= width;
  while (left < screen.left) left += width;
  // Kept within the main frame's window.
  CHALVApp* app = HalvApp();
  if (const CMainFrame* frame = app ? app->m_pMainWnd : nullptr; frame && frame->Window()) {
    const platform::Rect client = frame->Window()->ClientRect();
    const platform::ScreenPoint origin = frame->Window()->ClientToScreen(0, 0);
    // The client size moved to its screen position, since the pane's own position is in screen
    // coordinates.
    const platform::Rect f{origin.x, origin.y, origin.x + client.Width(), origin.y + client.Height()};
    // The right and bottom tests come after the left and top ones, so for a pane larger than the
    // client area the right and bottom edges win.
    if (left < f.left) left = f.left;
    if (left + own.Width() > f.right) left -= left + own.Width() - f.right;
    if (top < f.top) top = f.top;
    if (top + own.Height() > f.bottom) top -= top + own.Height() - f.bottom;
  }
  w.MoveWindow(left, top);
}

void CDimStylePane::BringToTop() {
  if (window_) window_->ShowModeless(true);
}

// Moves values between controls and members, to the members when save is true, with the exchange
// flag raised throughout. False means a number was refused. The window may be null here, as
// StoreOpenPanes also calls this for panes without one.
bool CDimStylePane::UpdateData(bool save) {
  ExchangeFlagScope scope;
  return Exchange(window_.get(), save);
}

void CDimStylePane::StoreIntoSettings() {
  // Writes to the current document, which need not be the pane's own document member.
  if (CHALVApp* app = HalvApp()) StoreSettings(*app, CurrentDocument());
}

// Closes the window after saving what it shows: controls to members, members to settings, then the
// window goes. A second call finds no window and does nothing. The pane object itself survives
// until DimPaneSet::Closed or ClosePane drops it.
void CDimStylePane::DestroyWindow() {
  if (!window_) return;
  UpdateData(true);
  StoreIntoSettings();
  window_.reset();
  // Posted, not called, because the box reacts by deleting this pane, which must not happen while
  // this method runs.
  if (parent_ && parent_->Loop())
    parent_->Loop()->PostMessage(parent_->Handle(), platform::kWmCommand, platform::MakeCommandWParam(closedCommand, 0),
                                 0);
}

// ---- Arrows ---------------------------------------------------------------------------

CDimArrowPane::CDimArrowPane() : CDimStylePane(kArrowTemplate, 10435, kArrowPaneButton, kArrowPick, kPickArrows) {
  if (const CHALVApp* app = HalvApp()) {
    const DimensionStyle& st = app->m_dimStyle;
    // The member holds a list index, so the stored type is turned first into an arrow code and
    // then into its place in the list.
    arrowStyle = ListIndexOfArrowCode(ArrowCodeOfStoredType(st.m_nDimArrowType));
    linePosition = st.m_nDimLinePosition;
    arrowSize = st.m_dDimArrowSize;
    lineOffset = st.m_dDimLineOffset;
  }
}

// The way back from the list index to the stored type. An index without a code keeps the type now
// in the settings, so storing a pane with no selection does not change the arrowhead.
std::int32_t CDimArrowPane::GetArrowTypeCode() const {
  const int code = ArrowCodeOfListIndex(arrowStyle);
  if (code < 0) {
    const CHALVApp* app = HalvApp();
    return app ? app->m_dimStyle.m_nDimArrowType : StoredArrowTypeOfCode(0);
  }
  return StoredArrowTypeOfCode(code);
}

void CDimArrowPane::InitWindow(platform::Dialog& w) {
  // The line offset exists for baseline dimensions alone, and Exchange tests the same command
  // before touching the field.
  if (commandId != kCmdDimBaseline) {
    w.SetDlgItemText(kOffsetField, "");
    Enable(w, {kOffsetField, kOffsetLabel}, false);
  }
  // For these kinds the list is empty and disabled, which makes Exchange skip it and leave
  // linePosition as it was.
  if (IsOneOf(commandId, {kCmdDimAngular, kCmdDimArc, kCmdDimChamfer, kCmdDimDiameter, kCmdDimRadius,
                          kCmdDimProgressive, kCmdDimRadiusProgressive, kCmdDimPullout, kCmdDimBalloon})) {
    AddItems(w, kPositionList, {});
    w.EnableDlgItem(kPositionList, false);
  } else {
    AddItems(w, kPositionList, {"Inside", "Outside"});
  }
  // One entry per arrowhead, with its number as text. The entries are drawn by DrawArrowheadItem,
  // so their count and order matter here.
  std::vector<std::string> styles;
  for (int i = 0; i < kArrowheadCount; ++i) styles.push_back(std::to_string(i));
  AddItems(w, kStyleList, styles);
}

bool CDimArrowPane::Exchange(platform::Dialog* w, bool save) {
  bool accepted = ExchangeNumber(w, save, kArrowSize, arrowSize, &sizeChanged);
  // The exchange stands to the left of &&, so the offset is still read when the arrow size was
  // refused. The extension pane chains its fields the same way.
  if (commandId == kCmdDimBaseline) accepted = ExchangeNumber(w, save, kOffset, lineOffset, &offsetChanged) && accepted;
  if (w && w->IsDlgItemEnabled(kPositionList)) ExchangeListIndex(w, save, kPositionList, linePosition);
  ExchangeListIndex(w, save, kStyleList, arrowStyle);
  return accepted;
}

void CDimArrowPane::StoreSettings(CHALVApp& app, CHALVDoc* current) {
  DimensionStyle& st = app.m_dimStyle;
  // The line position is saved for these three commands; from other kinds it would be the unedited
  // or unused value.
  if (IsOneOf(commandId, {kCmdDimLinear, kCmdDimBaseline, kCmdDimExtended})) st.m_nDimLinePosition = linePosition;
  st.m_dDimArrowSize = arrowSize;
  st.m_nDimArrowType = GetArrowTypeCode();
  if (current) {
    // The document keeps its own copies of size and type, the type narrowed to 16 bits.
    current->m_dDimArrowheadScale = arrowSize;
    current->m_nDimArrowheadType = static_cast<std::int16_t>(st.m_nDimArrowType);
  }
  if (commandId == kCmdDimBaseline) st.m_dDimLineOffset = lineOffset;
}

bool CDimArrowPane::OnCommand(int controlId, std::uint16_t code) {
  // Edits only raise flags, which ExchangeNumber is given later; the numbers are read at the next
  // UpdateData, not while typing.
  if (code == platform::kEnChange) {
    if (controlId == kArrowSizeField) sizeChanged = true;
    if (controlId == kOffsetField) offsetChanged = true;
    return true;
  }
  return false;
}

bool CDimArrowPane::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId == kStyleList) {
    DrawArrowheadItem(item);
    return true;
  }
  if (item.controlId == kArrowPick) {
    DrawPictureButton(item, kHandPicture);
    return true;
  }
  return false;
}

// ---- Extension lines ------------------------------------------------------------------

CDimExtensionPane::CDimExtensionPane() : CDimStylePane(kExtensionTemplate, 10436, kExtensionPaneButton, kExtensionPick, kPickExtension) {
  if (const CHALVApp* app = HalvApp()) {
    const DimensionStyle& st = app->m_dimStyle;
    gap = st.m_dDimExtGap;
    length = st.m_dDimExtLength;
    overshoot = st.m_dDimExtOverShoot;
    type = st.m_nDimExtType;
  }
}

// Checks the radio for the type and enables its fields: gap for variable, length for fixed. With
// any other type neither radio is checked and both groups stay enabled, so the user can still fill
// in either.
void CDimExtensionPane::ApplyType(platform::Dialog& w) {
  if (type != kVariableType && type != kFixedType) {
    w.CheckDlgButton(kFixedRadio, false);
    w.CheckDlgButton(kVariableRadio, false);
    Enable(w, {kGapField, kGapLabel, kGapPicture, kLengthField, kLengthLabel, kFixedPicture}, true);
    return;
  }
  const bool variable = type == kVariableType;
  w.CheckDlgButton(kVariableRadio, variable);
  w.CheckDlgButton(kFixedRadio, !variable);
  Enable(w, {kGapField, kGapLabel, kGapPicture}, variable);
  Enable(w, {kLengthField, kLengthLabel, kFixedPicture}, !variable);
}

void CDimExtensionPane::InitWindow(platform::Dialog& w) {
  ApplyType(w);
  // ApplyType never touches the overshoot controls, so this survives a later change of the radio.
  if (commandId == kCmdDimCoordinate) Enable(w, {kOvershootField, kOvershootLabel, kOvershootPicture}, false);
}

bool CDimExtensionPane::Exchange(platform::Dialog* w, bool save) {
  bool accepted = ExchangeNumber(w, save, kGap, gap, &gapChanged);
  accepted = ExchangeNumber(w, save, kLength, length, &lengthChanged) && accepted;
  accepted = ExchangeNumber(w, save, kOvershoot, overshoot, &overshootChanged) && accepted;
  return accepted;
}

void CDimExtensionPane::StoreSettings(CHALVApp& app, CHALVDoc* current) {
  DimensionStyle& st = app.m_dimStyle;
  st.m_dDimExtGap = gap;
  st.m_dDimExtLength = length;
  st.m_dDimExtOverShoot = overshoot;
  st.m_nDimExtType = type;
  // The document has copies of the gap and the overshoot; length and type go to the style alone.
  if (current) {
    current->m_dDimensionGap = gap;
    current->m_dDimensionOvershoot = overshoot;
  }
}

bool CDimExtensionPane::OnCommand(int controlId, std::uint16_t code) {
  if (code == platform::kEnChange) {
    if (controlId == kGapField) gapChanged = true;
    if (controlId == kLengthField) lengthChanged = true;
    if (controlId == kOvershootField) overshootChanged = true;
    return true;
  }
  if (code != 0) return false;
  if (controlId == kFixedRadio || controlId == kVariableRadio) {
    // The type changes in the member at once but reaches the settings with the next store, for
    // example when the pane closes.
    type = controlId == kFixedRadio ? kFixedType : kVariableType;
    if (platform::Dialog* w = Window()) ApplyType(*w);
    return true;
  }
  return false;
}

// ---- Text -----------------------------------------------------------------------------

CDimTextPane::CDimTextPane() : CDimStylePane(kTextTemplate, 10438, kTextPaneButton, kTextPick, kPickText) {
  if (const CHALVApp* app = HalvApp()) {
    // The command is not known yet at construction, since OpenPane sets commandId afterwards. The
    // linear settings in slot 0 are taken for now, and InitWindow replaces them for other kinds.
    const DimTextSettings& t = app->m_dimStyle.m_text[0];
    format = t.m_nFormat;
    location = t.m_nLocation;
    orientation = t.m_nOrientation;
    // From stored value to list index: a stored -7 is entry 0, a stored 2 is entry 9.
    precision = t.m_nPrecision + kPrecisionShift;
    size = app->m_dimStyle.m_dDimTextSize;
  }
}

// Undoes the shift made on loading, except for angular dimensions, which were loaded without it.
std::int32_t CDimTextPane::PrecisionSetting() const {
  return commandId == kCmdDimAngular ? precision : precision - kPrecisionShift;
}

// For these kinds StoreSettings leaves the saved location alone.
bool CDimTextPane::KindHasLocation() const {
  return !IsOneOf(commandId, {kCmdDimCoordinate, kCmdDimRadiusProgressive, kCmdDimBalloon});
}

void CDimTextPane::InitWindow(platform::Dialog& w) {
  CHALVApp& app = *HalvApp();
  const double unit = DrawingUnit(document);
  sameAsNormal = std::fabs(size) < kSizeZero;
  // A size of zero is shown as the normal text size in drawing units: 5.0 with a unit of 2 appears
  // as 2.5.
  if (sameAsNormal) size = app.m_dDefTextSize / unit;
  w.CheckDlgButton(kSameAsNormalCheck, sameAsNormal);
  // The kind's own settings (the linear kinds keep those taken at construction).
  if (!IsLinearKind(commandId)) {
    // A kind without a slot keeps the values taken at construction.
    if (const DimTextSettings* t = KindTextSettings(app, commandId)) {
      format = t->m_nFormat;
      location = t->m_nLocation;
      orientation = t->m_nOrientation;
      precision = commandId == kCmdDimAngular ? t->m_nPrecision : t->m_nPrecision + kPrecisionShift;
    }
  }
  // The lists the Info box's Dimension panel shows too.
  std::vector<std::string> formats;
  // Pullout and balloon get empty lists for format and precision.
  if (IsLengthKind(commandId) || commandId == kCmdDimAngular)
    formats = DimensionFormatTexts(commandId == kCmdDimAngular, app.m_nDashBeforeFraction != 0,
                                   app.m_nDashAfterFeet != 0);
  AddItems(w, kFormatList, formats);
  if (commandId == kCmdDimPullout) w.EnableDlgItem(kFormatList, false);

  std::vector<std::string> precisions;
  if (IsLengthKind(commandId) || commandId == kCmdDimAngular)
    precisions = DimensionAccuracyTexts(commandId == kCmdDimAngular);
  AddItems(w, kPrecisionList, precisions);
  if (commandId == kCmdDimPullout) w.EnableDlgItem(kPrecisionList, false);

  std::vector<std::string> locations;
  // The location is saved as a place in the list of its own kind, so the same word has different
  // numbers: "Above" is 1 for linear dimensions but 0 for angular ones. Reordering a list would
  // change the meaning of saved settings.
  if (IsLinearKind(commandId)) {
    locations = {"In line", "Above", "Below", "Right, in line", "Right, above", "Right, below",
                 "Left, in line", "Left, above", "Left, below"};
  } else if (IsOneOf(commandId, {kCmdDimAngular, kCmdDimArc, kCmdDimProgressive})) {
    locations = {"Above", "Below"};
  } else if (IsOneOf(commandId, {kCmdDimChamfer, kCmdDimDiameter, kCmdDimRadius})) {
    locations = {"In line", "Above", "Below"};
  } else if (commandId == kCmdDimPullout) {
    locations = {"In line", "Above", "Below"};
  }
  AddItems(w, kLocationList, locations);
  if (IsOneOf(commandId, {kCmdDimCoordinate, kCmdDimRadiusProgressive})) w.EnableDlgItem(kLocationList, false);

  std::vector<std::string> orientations;
  // In this two-entry list horizontal is index 1, whereas in the four-entry list below it is 2;
  // the index is only meaningful together with the kind.
  if (IsOneOf(commandId, {kCmdDimAngular, kCmdDimArc, kCmdDimProgressive, kCmdDimRadiusProgressive})) {
    orientations = {platform::ResString(64269, "Normal"), platform::ResString(64271, "&Horizontal")};
  } else if (commandId != kCmdDimBalloon) {
    for (unsigned i = 0; i < 4; ++i) {
      // The string ids run on from 64269 in this order, so the array and the ids must be kept in
      // step.
      static const std::array<const char*, 4> kOrientations{"Normal", "Perp", "&Horizontal", "&Vertical"};
      orientations.push_back(platform::ResString(64269 + i, kOrientations[i]));
    }
  }
  AddItems(w, kOrientationList, orientations);
}

bool CDimTextPane::Exchange(platform::Dialog* w, bool save) {
  const bool accepted = ExchangeNumber(w, save, kTextSize, size, &sizeChanged);
  ExchangeCheck(w, save, kSameAsNormalCheck, sameAsNormal);
  // Skipped when the number was refused, so a bad entry does not reach the normal text size.
  if (save && sameAsNormal && accepted) {
    // With "Same as normal text" the size typed is the normal text size.
    if (CHALVApp* app = HalvApp()) {
      // The reverse of the division in InitWindow: 2.5 with a unit of 2 is saved as 5.0. The
      // current document's text size follows.
      app->m_dDefTextSize = size * DrawingUnit(document);
      if (CHALVDoc* current = CurrentDocument()) current->m_dTextSize = app->m_dDefTextSize;
    }
  }
  ExchangeListIndex(w, save, kFormatList, format);
  // A disabled list offers no valid choice, so the location loaded earlier is kept.
  if (w && w->IsDlgItemEnabled(kLocationList)) ExchangeListIndex(w, save, kLocationList, location);
  ExchangeListIndex(w, save, kOrientationList, orientation);
  ExchangeListIndex(w, save, kPrecisionList, precision);
  return accepted;
}

// Writes to the slot of the running kind and to the matching copies in the document. A kind
// without a slot, such as balloon, stores just the text size.
void CDimTextPane::StoreSettings(CHALVApp& app, CHALVDoc* current) {
  DimTextSettings* t = KindTextSettings(app, commandId);
  if (t) {
    // For a pullout the format and precision lists are disabled and empty, so what they hold is
    // not saved.
    if (commandId != kCmdDimPullout) t->m_nFormat = format;
    if (KindHasLocation()) t->m_nLocation = location;
    t->m_nOrientation = orientation;
    if (commandId != kCmdDimPullout) t->m_nPrecision = PrecisionSetting();
  }
  // The document has one format and precision for linear dimensions and, below, a precision for
  // angular ones; other kinds leave them unchanged.
  if (current && IsLinearKind(commandId)) {
    current->m_nDimensionType = static_cast<std::int16_t>(format);
    current->m_nDimPrecision = static_cast<std::int16_t>(PrecisionSetting());
  }
  if (current && commandId == kCmdDimAngular) current->m_nAngDimPrecision = static_cast<std::int16_t>(precision);
  // Zero is the stored form of "same as normal text", and InitWindow recognises it when the pane
  // is next opened.
  app.m_dimStyle.m_dDimTextSize = sameAsNormal ? 0.0 : size;
  if (current) current->m_dDimensionTextSize = app.m_dimStyle.m_dDimTextSize;
}

bool CDimTextPane::OnCommand(int controlId, std::uint16_t code) {
  if (code == platform::kEnChange && controlId == kTextSizeField) {
    sizeChanged = true;
    return true;
  }
  if (code != 0) return false;
  if (controlId == kSameAsNormalCheck) {
    // Reads the new state of the check box into sameAsNormal, which the next line tests.
    UpdateData(true);
    if (sameAsNormal) {
      if (const CHALVApp* app = HalvApp()) size = app->m_dDefTextSize / DrawingUnit(document);
      UpdateData(false);
    }
    return true;
  }
  return false;
}

// ---- Prefix and suffix ----------------------------------------------------------------

CDimPrefixSuffixPane::CDimPrefixSuffixPane() : CDimStylePane(kPrefixSuffixTemplate, 10437, kPrefixSuffixPaneButton, kPrefixSuffixPick,
                                                        kPickPrefixSuffix) {
  if (const CHALVApp* app = HalvApp()) {
    prefixIndex = app->m_dimCurrent.m_nPrefixChoice;
    suffixIndex = app->m_dimCurrent.m_nSuffixChoice;
  }
}

void CDimPrefixSuffixPane::InitWindow(platform::Dialog& w) {
  const DimCurrentValues& cur = HalvApp()->m_dimCurrent;
  AddItems(w, kPrefixCombo, {cur.m_strPrefixList.begin(), cur.m_strPrefixList.end()});
  AddItems(w, kSuffixCombo, {cur.m_strSuffixList.begin(), cur.m_strSuffixList.end()});
}

bool CDimPrefixSuffixPane::Exchange(platform::Dialog* w, bool save) {
  // The indices follow the lists as they are chosen; showing selects them.
  if (w && !save) {
    // Reading is left to OnCommand, so a save through UpdateData changes nothing here.
    w->SetCurSel(kPrefixCombo, prefixIndex);
    w->SetCurSel(kSuffixCombo, suffixIndex);
  }
  return true;
}

void CDimPrefixSuffixPane::StoreSettings(CHALVApp& app, CHALVDoc*) {
  app.m_dimCurrent.m_nPrefixChoice = prefixIndex;
  app.m_dimCurrent.m_nSuffixChoice = suffixIndex;
}

// Takes what was typed into the combo. Text already in the list just selects its entry; otherwise
// it overwrites the selected entry, or, with entry 0 or nothing valid selected, goes in at place
// 1. Entry 0 is never overwritten.
void CDimPrefixSuffixPane::TakeTypedText(platform::Dialog& w, bool prefix) {
  const int combo = prefix ? kPrefixCombo : kSuffixCombo;
  DimCurrentValues& cur = HalvApp()->m_dimCurrent;
  auto& list = prefix ? cur.m_strPrefixList : cur.m_strSuffixList;
  std::int32_t& index = prefix ? prefixIndex : suffixIndex;
  std::string typed = w.GetDlgItemText(combo);
  // Cut before the search, so the text is compared in the form in which it would be stored.
  if (typed.size() > kMaxAffixChars) typed.resize(kMaxAffixChars);
  const auto found = std::find(list.begin(), list.end(), typed);
  if (found != list.end()) {
    index = static_cast<std::int32_t>(found - list.begin());
  } else if (index > 0 && index < static_cast<std::int32_t>(list.size())) {
    list[static_cast<std::size_t>(index)] = typed;
  } else {
    // Shifts the entries from place 1 on by one and drops the last, keeping the length: with
    // places 1 to 3 holding A, B, C, typing X leaves X, A, B. The list needs at least two entries.
    std::move_backward(list.begin() + 1, list.end() - 1, list.end());
    list[1] = typed;
    index = 1;
  }
  // Refilling resets the list, so the selection has to be set again afterwards.
  AddItems(w, combo, {list.begin(), list.end()});
  w.SetCurSel(combo, index);
  (prefix ? cur.m_nPrefixChoice : cur.m_nSuffixChoice) = index;
  // Comes last, when both the list and the choice already hold the new values.
  ReadBackRunningCommand();
}

bool CDimPrefixSuffixPane::OnCommand(int controlId, std::uint16_t code) {
  platform::Dialog* w = Window();
  if (!w) return false;
  const bool prefix = controlId == kPrefixCombo;
  if (prefix || controlId == kSuffixCombo) {
    if (code == platform::kCbnSelChange) {
      (prefix ? prefixIndex : suffixIndex) = w->GetCurSel(controlId);
      // A choice counts at once instead of at closing. The null document is harmless because this
      // StoreSettings ignores that argument.
      StoreSettings(*HalvApp(), nullptr);
      ReadBackRunningCommand();
    } else if (code == platform::kCbnKillFocus) {
      // Typed text is taken when the combo loses the focus, not letter by letter.
      TakeTypedText(*w, prefix);
    }
    return true;
  }
  return false;
}

// ---- Tolerance ------------------------------------------------------------------------

CDimTolerancePane::CDimTolerancePane() : CDimStylePane(kToleranceTemplate, 10439, kTolerancePaneButton, kTolerancePick, kPickTolerance) {
  if (const CHALVApp* app = HalvApp()) {
    tolerance = app->m_dimCurrent.m_strToler1;
    upper = app->m_dimCurrent.m_strToler2U;
    lower = app->m_dimCurrent.m_strToler2D;
    size = app->m_dimStyle.m_dDimTolerSize;
    form = app->m_dimCurrent.m_nTolerType;
  }
}

// Shows form 0 as none, 1 as symmetric, 2 as upper and lower, and enables the fields that form
// uses. For a value outside 0 to 2 no radio is checked and all three fields are open.
void CDimTolerancePane::ApplyForm(platform::Dialog& w) {
  const bool known = form >= 0 && form <= 2;
  w.CheckDlgButton(kNoneRadio, form == 0);
  w.CheckDlgButton(kSymmetricRadio, form == 1);
  w.CheckDlgButton(kUpperLowerRadio, form == 2);
  w.EnableDlgItem(kSymmetricField, !known || form == 1);
  w.EnableDlgItem(kUpperField, !known || form == 2);
  w.EnableDlgItem(kLowerField, !known || form == 2);
}

void CDimTolerancePane::InitWindow(platform::Dialog& w) { ApplyForm(w); }

bool CDimTolerancePane::Exchange(platform::Dialog* w, bool save) {
  const bool accepted = ExchangeNumber(w, save, kToleranceSize, size, &sizeChanged);
  // The three texts are exchanged whatever the form, so switching forms does not lose what was
  // typed for another. They cannot be refused here; only the size decides the result.
  ExchangeText(w, save, kSymmetricField, tolerance, kMaxTextChars);
  ExchangeText(w, save, kUpperField, upper, kMaxTextChars);
  ExchangeText(w, save, kLowerField, lower, kMaxTextChars);
  return accepted;
}

void CDimTolerancePane::StoreSettings(CHALVApp& app, CHALVDoc*) {
  app.SetDimTolerance(tolerance);
  app.SetDimToleranceUpper(upper);
  app.SetDimToleranceLower(lower);
  app.m_dimCurrent.m_nTolerType = form;
  app.m_dimStyle.m_dDimTolerSize = size;
}

bool CDimTolerancePane::OnCommand(int controlId, std::uint16_t code) {
  if (code == platform::kEnChange) {
    // The text fields need no flag, since ExchangeText is not given one.
    if (controlId == kToleranceSizeField) sizeChanged = true;
    return true;
  }
  if (code != 0) return false;
  int chosen = -1;
  if (controlId == kNoneRadio) chosen = 0;
  // A click on the picture counts as a click on its radio button.
  if (controlId == kSymmetricRadio || controlId == kSymmetricPicture) chosen = 1;
  if (controlId == kUpperLowerRadio || controlId == kUpperLowerPicture) chosen = 2;
  if (chosen >= 0) {
    form = chosen;
    if (platform::Dialog* w = Window()) ApplyForm(*w);
    return true;
  }
  return false;
}

// ---- The set of a box -----------------------------------------------------------------

namespace {

template <typename Pane>
void OpenPane(std::unique_ptr<Pane>& pane, platform::Dialog* parent, std::uint16_t commandId, CHALVDoc* document,
              CHALVView* view) {
  // The command, document and view are set just once, when the pane is created, and before Create,
  // because InitWindow reads them. A later click finds the same pane and brings it forward.
  if (!pane) {
    pane = std::make_unique<Pane>();
    pane->commandId = commandId;
    pane->document = document;
    pane->view = view;
  }
  if (pane->HasWindow()) {
    pane->BringToTop();
  } else {
    pane->Create(parent);
  }
}

template <typename Pane>
void ClosePane(std::unique_ptr<Pane>& pane) {
  if (!pane) return;
  // Saves the values and posts the closing notice before the pane is deleted. A pane without a
  // window is deleted without storing.
  pane->DestroyWindow();
  pane.reset();
}

}  // namespace

// Creates or raises the pane that belongs to a button. True means the id was a pane button, not
// that a window appeared, because the result of Create is not passed on. The view goes to the
// arrows pane alone, and the last two panes get no document.
bool DimPaneSet::Open(int opener, platform::Dialog* parent, std::uint16_t commandId, CHALVDoc* document,
                      CHALVView* view) {
  switch (opener) {
    case kArrowPaneButton: OpenPane(arrows, parent, commandId, document, view); return true;
    case kExtensionPaneButton: OpenPane(extension, parent, commandId, document, nullptr); return true;
    case kTextPaneButton: OpenPane(text, parent, commandId, document, nullptr); return true;
    case kPrefixSuffixPaneButton: OpenPane(prefixSuffix, parent, commandId, nullptr, nullptr); return true;
    case kTolerancePaneButton: OpenPane(tolerance, parent, commandId, nullptr, nullptr); return true;
    default: return false;
  }
}

// Handles a pane's closing notice. The pane is dropped only if its window is really gone, so a
// late notice cannot delete a pane that was opened again meanwhile. Notices that match no such
// pane, for instance after CloseAll, still return true for 10435 to 10439 so that the box does not
// treat them as buttons.
bool DimPaneSet::Closed(std::uint16_t command) {
  // The pane has stored its values and its window is gone.
  if (arrows && command == arrows->closedCommand && !arrows->HasWindow()) arrows.reset();
  else if (extension && command == extension->closedCommand && !extension->HasWindow()) extension.reset();
  else if (text && command == text->closedCommand && !text->HasWindow()) text.reset();
  else if (prefixSuffix && command == prefixSuffix->closedCommand && !prefixSuffix->HasWindow()) prefixSuffix.reset();
  else if (tolerance && command == tolerance->closedCommand && !tolerance->HasWindow()) tolerance.reset();
  else return command >= 10435 && command <= 10439;
  return true;
}

// Can be called repeatedly, as the box does on destruction: closed panes are null and are skipped.
void DimPaneSet::CloseAll() {
  ClosePane(arrows);
  ClosePane(extension);
  ClosePane(text);
  ClosePane(prefixSuffix);
  ClosePane(tolerance);
}
