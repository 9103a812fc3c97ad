/*
 * Fills the side panels for texts, text arcs, attributes and dimensions, and writes what the user
 * enters there back into the drawing. Filling goes from the entity through member values to the
 * controls. An edit goes the other way: a notification reads the fields, the new value is compared
 * with the old one, EditTarget supplies the entity, and points, record or stored text are written
 * while an Edit object is alive. The shared base treats a stored text as content followed by a
 * font part and replaces one while keeping the other. Dimensions use the first characters of that
 * content as settings, so they show no content field.
 */
#include "ui/infobox/textpanels.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "document/measure.h"
#include "document/textcontent.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "ui/infobox/dimensionlists.h"
#include "ui/infobox/fontdialog.h"
#include "ui/infobox/panelgeometry.h"
#include "ui/infobox/panelitems.h"

namespace {

constexpr std::uint16_t kTemplateTextArc = 8145;
constexpr std::uint16_t kTemplateText = 8146;
constexpr std::uint16_t kTemplateAttribute = 8147;
constexpr std::uint16_t kTemplateDimension = 8143;

constexpr int kIdFontButton = 3141;
constexpr int kIdContent = 3127;
constexpr int kIdTextAngle = 3069;
constexpr int kIdTextLength = 3067;
constexpr int kIdTextHeight = 3068;
constexpr int kIdKeepRatio = 3458;
constexpr int kIdArcRadius = 3074;
constexpr int kIdArcStart = 3076;
constexpr int kIdArcSpan = 3078;
// Shares its number with kIdTextHeight. The two ids are handled by different panels, so each must
// be tested only in its own panel's command handler.
constexpr int kIdAttributeSize = 3068;
constexpr int kIdDimSize = 3070;
constexpr int kIdAccuracy = 3136;
constexpr int kIdArrowhead = 3137;
constexpr int kIdFormat = 3149;
constexpr int kIdReverse = 3173;

// The content field takes at most this many characters.
constexpr std::size_t kContentFieldLimit = 256;
// The Font dialog's starting heights.
constexpr int kFontLogHeight = -36;
constexpr int kAttributeFontLogHeight = -6;

// A typed change smaller than these counts as no change and writes nothing. Lengths, heights,
// radii and sizes are compared in the units the fields show, angles in degrees.
constexpr double kLengthThreshold = 0.0001;
constexpr double kHeightThreshold = 0.01;
constexpr double kAngleThreshold = 0.01;
constexpr double kRadiusThreshold = 0.0001;
constexpr double kSizeThreshold = 0.0001;
constexpr double kGeographicQuarter = 90.0;
// P3 of a text arc within this of P1 follows P1.
constexpr double kArcEndTolerance = 1e-5;
// Texts and text arcs with fewer points than this are not reshaped, because the code indexes p[0]
// to p[3] directly.
constexpr int kTextPoints = 4;

// The settings characters of a dimension's stored text hold code + 40.
constexpr int kSettingsBias = 40;
// Positions counted from the start of the stored text, which is also the start of its content, so
// they index either string alike.
constexpr std::size_t kAccuracyChar = 0;
constexpr std::size_t kArrowheadChar = 1;
constexpr std::size_t kFormatChar = 2;
constexpr std::size_t kSettingsChars = 3;
// The character after this marker is the alignment letter that reversing a dimension text swaps
// between L and R.
constexpr char kAlignmentMarker = '\x05';

constexpr unsigned kMsgTextTooLong = 64996;
constexpr unsigned kMsgTextStoreFull = 64438;

// UTF-8 continuation bytes have the form 10xxxxxx, so every other byte starts a character. Of the
// two bytes C3 A9, C3 masks to C0 and counts, while A9 masks to 80 and does not.
bool IsUtf8Lead(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The geographic conversion is its own inverse, so the same call serves for showing and for
// storing: 30 is shown as 60, and 60 typed gives 30 back.
double ShownAngleOf(double stored, bool geographic) { return geographic ? kGeographicQuarter - stored : stored; }

// The new stored text, refused (with the message) when it does not fit the
// text store; the entity keeps its text then.
bool StoreNewText(CHALVDoc& doc, std::int32_t entity, const std::string& text) {
  // size() counts bytes and includes the font part, so content within the field's character limit
  // can still be refused here.
  if (text.size() > kStoredTextMax) {
    if (CHALVApp* app = HalvApp())
      app->ShowMessageBox(platform::ResString(kMsgTextTooLong,
                                              "The text is too long: with its font it may have at most 255 characters."));
    return false;
  }
  if (ReplaceEntityString(doc, entity, text)) return true;
  if (CHALVApp* app = HalvApp())
    app->ShowMessageBox(
        platform::ResString(kMsgTextStoreFull, "The drawing has no room for another text: the text is unchanged."));
  return false;
}

std::string StoredText(const CHALVDoc& doc, std::int32_t entity) {
  std::string text;
  doc.GetEntityTextCString(entity, text);
  return text;
}

// The font part a text without one gets: the current text font's.
std::string CurrentFontPart() {
  // Stays empty when there is no application object; the text is then stored without a font part.
  std::string part;
  if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(part);
  return part;
}

struct DimTitle {
  unsigned type;
  const char* title;
};
constexpr DimTitle kDimensionTitles[] = {
    {74, "Dimension Angular"},     {75, "Dimension Linear"},       {76, "Dim Diameter/Radius"},
    {77, "Dimension Arc"},         {78, "Dim Radius Progressive"}, {79, "Dimension Progressive"},
    {80, "Dimension Chamfer"},     {81, "Dimension Coordinate"},
};
// Angular dimensions have their own accuracy and format lists, so this type is passed on wherever
// list entries and codes are converted.
constexpr unsigned kDimAngular = 74;

}  // namespace

// The marker stays at the head of the font part, so content + fontPart rebuilds the stored text
// exactly. The edit methods rely on this when they swap one half. Without a marker the whole text
// is content and the font part is empty.
StoredTextParts SplitStoredText(std::string_view text) {
  const std::size_t at = text.find(kTextFontSuffixMarker);
  if (at == std::string_view::npos) return {std::string(text), {}};
  return {std::string(text.substr(0, at)), std::string(text.substr(at))};
}

// Trailing line ends are taken off before parsing, as they are not part of the suffix. A font part
// that is empty or cannot be parsed may yield no face name, and the font button is then blank.
std::string FaceOfFontPart(std::string_view fontPart) {
  std::string_view part = fontPart;
  while (!part.empty() && (part.back() == '\r' || part.back() == '\n')) part.remove_suffix(1);
  const std::optional<FontSuffixFields> fields = ParseFontSuffix(part);
  return fields ? fields->faceName : std::string();
}

// Counts characters rather than bytes, by counting the bytes that start one; a two-byte letter
// adds one.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), IsUtf8Lead));
}

std::string DimensionPanelTitle(unsigned type) {
  for (const DimTitle& t : kDimensionTitles)
    if (t.type == type) return t.title;
  return platform::ResString(64228, "Dimension");
}

// ---- The shared text part -------------------------------------------------------------

CTextPanelBase::CTextPanelBase(int kind, std::uint16_t templateId, CMainFrame& frame, int fontLogHeight,
                               bool hasContent)
    : CInfoPanel(kind, templateId, frame), fontLogHeight_(fontLogHeight), hasContent_(hasContent) {}

// Loads the parts that the text panels share and is called first in each OnFill. It only sets
// content_; the content field itself is filled by the UpdateData(false) that ends OnFill. Clearing
// contentChanged_ keeps typing meant for a previous entity from being written to this one.
void CTextPanelBase::TakeText(const CHALVDoc& doc, std::int32_t entity) {
  const StoredTextParts parts = SplitStoredText(StoredText(doc, entity));
  content_ = parts.content;
  contentChanged_ = false;
  face_ = FaceOfFontPart(parts.fontPart);
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdFontButton, face_);
    // Four bytes is the longest UTF-8 character, so the factor leaves room for the full number of
    // characters. The exact limit is applied in ExchangeContent.
    if (hasContent_) window->LimitDlgItemText(kIdContent, kContentFieldLimit * 4);
  }
}

void CTextPanelBase::ExchangeContent(bool save) {
  platform::Dialog* window = Window();
  if (!window || !hasContent_) return;
  if (save) {
    std::string typed = window->GetDlgItemText(kIdContent);
    // At most so many characters, cut at a whole one.
    std::size_t chars = 0;
    // Counts characters at their first byte and cuts in front of the one that exceeds the limit.
    // With 300 two-byte letters the 257th starts at i = 512, so 512 bytes remain and no letter is
    // split.
    for (std::size_t i = 0; i < typed.size(); ++i) {
      if (IsUtf8Lead(typed[i]) && ++chars > kContentFieldLimit) {
        typed.resize(i);
        break;
      }
    }
    content_ = std::move(typed);
  } else {
    window->SetDlgItemText(kIdContent, content_);
  }
}

// Handles the font button and the content field for all the panels here, which call it before
// looking at their own controls. True means the command is finished. Typing only sets a flag; the
// text is written when the field loses the focus.
bool CTextPanelBase::TextCommand(int controlId, std::uint16_t code) {
  if (controlId == kIdFontButton && code == 0) {
    OnChangeFont();
    return true;
  }
  if (controlId != kIdContent || !hasContent_) return false;
  if (code == platform::kEnChange) {
    contentChanged_ = true;
    return true;
  }
  if (code == platform::kEnKillFocus) {
    OnContentKillFocus();
    return true;
  }
  return false;
}

// Commits the typed content. The font part is carried over from the stored text, and the derived
// panel may adjust the geometry through AfterContentChanged before the fields are refreshed.
void CTextPanelBase::OnContentKillFocus() {
  if (!contentChanged_) return;
  // Cleared ahead of the early returns, so another loss of focus without new typing does nothing.
  contentChanged_ = false;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  UpdateData(true);
  const StoredTextParts old = SplitStoredText(StoredText(*target->doc, target->entity));
  // The flag only says that the field was touched; typing a letter and deleting it again ends
  // here, before an Edit is made.
  if (content_ == old.content) return;
  // An existing font part is reused byte for byte; only a text without one takes on the current
  // font.
  const std::string text = content_ + (old.fontPart.empty() ? CurrentFontPart() : old.fontPart);
  bool stored = false;
  {
    Edit edit(*target, kUndoChangeContent);
    stored = StoreNewText(*target->doc, target->entity, text);
    // Runs after the new text is stored, because the text's width is measured from the document,
    // and within the same Edit, so that text and length change together.
    if (stored) AfterContentChanged(*target, old.content);
  }
  // A refused text leaves the entity as it was, so the field goes back to the old content too.
  if (!stored) content_ = old.content;
  UpdateData(false);
}

// Replaces the font part and keeps the content. The entity is fetched twice: once to preset the
// dialog, and again after it closes, when only the fresh target and its fresh text are used for
// the write.
void CTextPanelBase::OnChangeFont() {
  const std::optional<Target> first = EditTarget();
  if (!first) return;
  const StoredTextParts parts = SplitStoredText(StoredText(*first->doc, first->entity));
  std::string_view part = parts.fontPart;
  while (!part.empty() && (part.back() == '\r' || part.back() == '\n')) part.remove_suffix(1);
  // A missing or unreadable font part gives default fields, whose empty face name is then filled
  // from the application's default font.
  FontSuffixFields initial = ParseFontSuffix(part).value_or(FontSuffixFields{});
  if (initial.faceName.empty())
    if (const CHALVApp* app = HalvApp()) initial.faceName = app->m_defaultFont.faceName;
  const std::optional<FontSuffixFields> chosen = CurrentFontChooser().ChooseFont(initial, fontLogHeight_);
  FocusActiveView();
  if (!chosen) return;
  // The dialog ran modally: the drawing may have changed meanwhile.
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  const StoredTextParts now = SplitStoredText(StoredText(*target->doc, target->entity));
  const std::string text = now.content + FormatFontSuffix(chosen->weight, chosen->italic, chosen->charSet,
                                                          chosen->pitchAndFamily, chosen->faceName);
  // Choosing the font the text already has produces the same string, and no Edit is made for it.
  if (text == now.content + now.fontPart) return;
  bool stored = false;
  {
    Edit edit(*target);
    stored = StoreNewText(*target->doc, target->entity, text);
  }
  // The button's caption changes only after a successful store, so it keeps naming the font the
  // entity really has.
  if (!stored) return;
  face_ = chosen->faceName;
  if (platform::Dialog* window = Window()) window->SetDlgItemText(kIdFontButton, face_);
}

// ---- Text ------------------------------------------------------------------------------

CTextInfoPanel::CTextInfoPanel(CMainFrame& frame)
    : CTextPanelBase(kPanelText, kTemplateText, frame, kFontLogHeight, true) {}

int CTextInfoPanel::SubKindOf(const CHALVDoc&, const EntityRecord& record) const { return record.entityType; }

std::string CTextInfoPanel::TitleOfSubKind(int) const { return platform::ResString(16, "Text"); }

void CTextInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  type_ = record.entityType;
  TakeText(doc, entity_);
  double a = 0.0, b = 0.0, c = 0.0;
  // Yields length, height and angle in that order. The lengths are in shown units, which is why
  // the edit methods multiply by UnitScale() before placing points; the angle is in degrees and
  // not yet geographic.
  GetEntitySizeParams(doc, record, a, b, c);
  length_ = a;
  height_ = b;
  angle_ = ShownAngleOf(c, GeographicAngle());
  // A 2-D text always keeps its ratio: ticked and not to be changed.
  keepRatio_ = true;
  if (platform::Dialog* window = Window()) window->EnableDlgItem(kIdKeepRatio, type_ != kEntText2D);
  UpdateData(false);
}

void CTextInfoPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdTextAngle, angle_, enteredAngle_, kAngleRange);
  ExchangeField(save, kIdTextLength, length_, enteredLength_, kSizeRange);
  ExchangeField(save, kIdTextHeight, height_, enteredHeight_, kSizeRange);
  ExchangeContent(save);
  if (platform::Dialog* window = Window()) {
    if (save) {
      // For a 2-D text the ratio is kept whatever the check box says.
      keepRatio_ = type_ == kEntText2D || window->IsDlgButtonChecked(kIdKeepRatio);
    } else {
      window->CheckDlgButton(kIdKeepRatio, keepRatio_);
    }
  }
}

// Picks the flag that belongs to the control, lets NoteEntered deal with its notifications, and
// acts on the value only when the focus leaves. Other controls return false.
bool CTextInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (TextCommand(controlId, code)) return true;
  bool* entered = controlId == kIdTextAngle    ? &enteredAngle_
                  : controlId == kIdTextLength ? &enteredLength_
                  : controlId == kIdTextHeight ? &enteredHeight_
                                               : nullptr;
  if (!entered) return false;
  if (NoteEntered(code, *entered)) return true;
  if (code != platform::kEnKillFocus) return false;
  // Saved before UpdateData(true) overwrites the members; the handlers need the old values to
  // detect a change, to form ratios and to roll back.
  const double oldAngle = angle_, oldLength = length_, oldHeight = height_;
  UpdateData(true);
  if (controlId == kIdTextAngle) {
    OnAngleTyped(oldAngle);
  } else {
    OnSizeTyped(controlId == kIdTextLength, oldLength, oldHeight);
  }
  return true;
}

// Turns the text about its first point. A 2-D text has its angle in the record, so one number is
// replaced; other texts have it in their points, which are rebuilt from length, height and the new
// angle.
void CTextInfoPanel::OnAngleTyped(double oldAngle) {
  if (std::fabs(angle_ - oldAngle) < kAngleThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) {
    angle_ = oldAngle;
    return;
  }
  CHALVDoc& doc = *target->doc;
  const double stored = ShownAngleOf(angle_, GeographicAngle());
  if (target->record.entityType == kEntText2D) {
    EntityRecord record = target->record;
    // For a 2-D text lineScale holds the angle in degrees; for an attribute the same record field
    // holds the size.
    record.lineScale = static_cast<float>(stored);
    Edit edit(*target);
    doc.PutEntityRecord(target->entity, record);
    return;
  }
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  if (p.size() < kTextPoints) return;
  PlaneFrame plane;
  // The points are worked on in the text's own plane, given by its first three points, so that
  // two-dimensional angles also suit a text lying obliquely in space. Back must run before the
  // points are stored.
  plane.Into(p, {p[0], p[1], p[2]});
  const double unit = UnitScale();
  const double a = stored / kDegreesPerRadian;
  const double quarter = kGeographicQuarter / kDegreesPerRadian;
  PlaceAt(p[1], p[0], length_ * unit, length_ * unit, a);
  // The height direction is set a quarter turn from the baseline.
  PlaceAt(p[2], p[0], height_ * unit, height_ * unit, a + quarter);
  // Completes the parallelogram. With p[0] at (0, 0), p[1] at (0, 10) and p[2] at (-2, 0), the
  // fourth corner becomes (-2, 10).
  p[3].x = p[1].x + p[2].x - p[0].x;
  p[3].y = p[1].y + p[2].y - p[0].y;
  plane.Back(p);
  if (!AllFinite(p)) return;
  Edit edit(*target);
  doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

// Scales the four corners by the ratio of new to old size. With the ratio kept, the side that was
// not typed is worked out first and scaled by the same factor.
void CTextInfoPanel::OnSizeTyped(bool lengthTyped, double oldLength, double oldHeight) {
  const double change = lengthTyped ? length_ - oldLength : height_ - oldHeight;
  if (std::fabs(change) < (lengthTyped ? kLengthThreshold : kHeightThreshold)) {
    // Too small to write: the field shows the text's size again.
    length_ = oldLength;
    height_ = oldHeight;
    UpdateData(false);
    return;
  }
  const std::optional<Target> target = EditTarget();
  // The old sizes are divisors below, so zero must be refused. Written as a negated comparison,
  // the test also catches NaN.
  if (!target || !(oldLength > 0.0) || !(oldHeight > 0.0)) {
    length_ = oldLength;
    height_ = oldHeight;
    UpdateData(false);
    return;
  }
  CHALVDoc& doc = *target->doc;
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  if (p.size() < kTextPoints) return;
  // For a text of 20 by 5, typing the length 30 sets the height to 5 * 30 / 20 = 7.5, and both
  // factors become 1.5.
  if (keepRatio_) {
    if (lengthTyped) {
      height_ = oldHeight * length_ / oldLength;
    } else {
      length_ = oldLength * height_ / oldHeight;
    }
  }
  const double kl = length_ / oldLength;
  const double kh = height_ / oldHeight;
  // Only a 3-D text is taken into its plane; the corners of other texts are scaled where they lie.
  const bool inPlane = target->record.entityType == kEntText3D;
  PlaneFrame plane;
  if (inPlane) plane.Into(p, {p[0], p[1], p[2], p[3]});
  const auto scaleFrom = [](PointRecord& q, const PointRecord& from, double k) {
    q.x = from.x + (q.x - from.x) * k;
    q.y = from.y + (q.y - from.y) * k;
    q.z = from.z + (q.z - from.z) * k;
  };
  // The typed side first; the other follows from the new points.
  const auto alongLength = [&] {
    scaleFrom(p[1], p[0], kl);
    scaleFrom(p[3], p[2], kl);
  };
  const auto alongHeight = [&] {
    scaleFrom(p[2], p[0], kh);
    scaleFrom(p[3], p[1], kh);
  };
  // The second step starts from corners the first has moved. For 20 by 5 scaled by 1.5, the length
  // step puts p[1] at (30, 0) and p[3] at (30, 5); the height step then scales p[3] from the new
  // p[1] to (30, 7.5).
  if (lengthTyped) {
    alongLength();
    if (keepRatio_) alongHeight();
  } else {
    alongHeight();
    if (keepRatio_) alongLength();
  }
  if (inPlane) plane.Back(p);
  if (!AllFinite(p)) {
    length_ = oldLength;
    height_ = oldHeight;
    UpdateData(false);
    return;
  }
  {
    Edit edit(*target);
    doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
    edit.RecomputeExtents();
  }
  // Also brings the side that followed the ratio into its field.
  UpdateData(false);
}

// Fits the baseline length to the new content, so that a longer text becomes wider instead of
// being squeezed into the old length.
void CTextInfoPanel::AfterContentChanged(const Target& target, const std::string& oldContent) {
  CHALVDoc& doc = *target.doc;
  // The text engine's width of the new content; without a font that
  // opens, the old length in the ratio of the characters; an empty old
  // content keeps its length.
  double width = TextContentWidth(doc, target.entity);
  if (!(width > 0.0)) {
    const std::size_t before = CharacterCount(oldContent);
    width = 0.0;
    // A text 30 long that goes from 3 to 5 characters becomes 30 * 5 / 3 = 50 long. The result is
    // in drawing units, like the measured width it replaces.
    if (before > 0) width = length_ * UnitScale() * static_cast<double>(CharacterCount(content_)) /
                            static_cast<double>(before);
  }
  // length_ follows only if the new length was really set; the caller then shows it.
  if (width > 0.0 && SetTextBaseLength(doc, target.entity, width)) length_ = width / UnitScale();
}

// Steps from content to angle, length and height. Leaving a field is what commits it, so moving
// the focus also writes the typed value.
void CTextInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdTextLength: FocusField(kIdTextHeight); break;
    case kIdTextAngle: FocusField(kIdTextLength); break;
    case kIdContent: FocusField(kIdTextAngle); break;
    case kIdFontButton: OnChangeFont(); break;
    default: break;
  }
}

// ---- Text Arc ------------------------------------------------------------------------------

CTextArcInfoPanel::CTextArcInfoPanel(CMainFrame& frame)
    : CTextPanelBase(kPanelTextArc, kTemplateTextArc, frame, kFontLogHeight, true) {}

void CTextArcInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  TakeText(doc, entity_);
  double a = 0.0, b = 0.0, c = 0.0;
  GetEntitySizeParams(doc, record, a, b, c);
  radius_ = a;
  start_ = ShownAngleOf(b, GeographicAngle());
  // The span is a difference between two angles, so it is not converted for geographic display as
  // the start is.
  span_ = c;
  UpdateData(false);
}

void CTextArcInfoPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdArcRadius, radius_, enteredRadius_, kSizeRange);
  ExchangeField(save, kIdArcStart, start_, enteredStart_, kAngleRange);
  ExchangeField(save, kIdArcSpan, span_, enteredSpan_, kSpanRange);
  ExchangeContent(save);
}

bool CTextArcInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (TextCommand(controlId, code)) return true;
  // The numbers 0, 1 and 2 stand for radius, start and span, here and in OnArcTyped.
  const int field = controlId == kIdArcRadius ? 0 : controlId == kIdArcStart ? 1 : controlId == kIdArcSpan ? 2 : -1;
  if (field < 0) return false;
  bool& entered = field == 0 ? enteredRadius_ : field == 1 ? enteredStart_ : enteredSpan_;
  if (NoteEntered(code, entered)) return true;
  if (code != platform::kEnKillFocus) return false;
  const double old = field == 0 ? radius_ : field == 1 ? start_ : span_;
  UpdateData(true);
  OnArcTyped(field, old);
  return true;
}

// p[0] is the centre, p[1] the start and p[2] the end of the arc; p[3] repeats one of the two
// ends. Each field moves only what it must: the radius scales both ends, the start turns both, the
// span moves the end alone.
void CTextArcInfoPanel::OnArcTyped(int field, double oldValue) {
  double& value = field == 0 ? radius_ : field == 1 ? start_ : span_;
  if (std::fabs(value - oldValue) < (field == 0 ? kRadiusThreshold : kAngleThreshold)) return;
  const std::optional<Target> target = EditTarget();
  if (!target) {
    value = oldValue;
    return;
  }
  CHALVDoc& doc = *target->doc;
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  if (p.size() < kTextPoints) return;
  // Must be found out before the points move, since afterwards the old coincidence can no longer
  // be seen.
  const bool endOnStart = Distance3D(p[3], p[1]) < kArcEndTolerance;
  PlaneFrame plane;
  plane.Into(p, {p[0], p[1], p[2]});
  const double r0 = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double a0 = AngleAbout(p[0], p[1]);
  const double unit = UnitScale();
  const double span = span_ / kDegreesPerRadian;
  switch (field) {
    case 0: {
      if (!(r0 > 0.0)) return;
      // The factor takes the radius in drawing units: with r0 = 10, a unit scale of 1 and 25
      // typed, k is 2.5 and an end 10 from the centre moves to 25.
      const double k = radius_ * unit / r0;
      for (int i : {1, 2}) {
        p[i].x = p[0].x + (p[i].x - p[0].x) * k;
        p[i].y = p[0].y + (p[i].y - p[0].y) * k;
      }
      break;
    }
    case 1: {
      const double a = ShownAngleOf(start_, GeographicAngle()) / kDegreesPerRadian;
      PlaceAt(p[1], p[0], r0, r0, a);
      // The end is placed at the new start plus the span, so the arc turns without changing its
      // extent: start 30 and span 60 put the end at 90 degrees.
      PlaceAt(p[2], p[0], r0, r0, a + span);
      break;
    }
    default: PlaceAt(p[2], p[0], r0, r0, a0 + span); break;
  }
  plane.Back(p);
  // Set after Back, so that it copies the end in final drawing coordinates.
  p[3] = endOnStart ? p[1] : p[2];
  if (!AllFinite(p)) {
    value = oldValue;
    UpdateData(false);
    return;
  }
  Edit edit(*target);
  doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

void CTextArcInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdArcRadius: FocusField(kIdArcStart); break;
    case kIdArcStart: FocusField(kIdArcSpan); break;
    case kIdContent: FocusField(kIdArcRadius); break;
    case kIdFontButton: OnChangeFont(); break;
    default: break;
  }
}

// ---- Attribute ------------------------------------------------------------------------------

CAttributeInfoPanel::CAttributeInfoPanel(CMainFrame& frame)
    : CTextPanelBase(kPanelAttribute, kTemplateAttribute, frame, kAttributeFontLogHeight, true) {}

// The size shown is the record's lineScale converted to shown units; an attribute's points are not
// involved in showing or changing it.
void CAttributeInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  TakeText(doc, entity_);
  size_ = record.lineScale / UnitScale();
  UpdateData(false);
}

void CAttributeInfoPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdAttributeSize, size_, enteredSize_, kSizeRange);
  ExchangeContent(save);
}

bool CAttributeInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (TextCommand(controlId, code)) return true;
  if (controlId != kIdAttributeSize) return false;
  if (NoteEntered(code, enteredSize_)) return true;
  if (code != platform::kEnKillFocus) return false;
  const double old = size_;
  UpdateData(true);
  OnSizeTyped(old);
  return true;
}

void CAttributeInfoPanel::OnSizeTyped(double oldSize) {
  if (std::fabs(size_ - oldSize) < kSizeThreshold) return;
  const std::optional<Target> target = EditTarget();
  const double stored = size_ * UnitScale();
  // The product is tested before it is narrowed to the record's float; a value that is not finite
  // restores the old size.
  if (!target || !std::isfinite(stored)) {
    size_ = oldSize;
    UpdateData(false);
    return;
  }
  EntityRecord record = target->record;
  record.lineScale = static_cast<float>(stored);
  {
    Edit edit(*target);
    target->doc->PutEntityRecord(target->entity, record);
  }
  UpdateData(false);
}

void CAttributeInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdContent: FocusField(kIdAttributeSize); break;
    case kIdFontButton: OnChangeFont(); break;
    default: break;
  }
}

// ---- Dimension --------------------------------------------------------------------------

CDimensionInfoPanel::CDimensionInfoPanel(CMainFrame& frame)
    : CTextPanelBase(kPanelDimension, kTemplateDimension, frame, kFontLogHeight, false) {}

// The entity type serves as the sub kind, so TitleOfSubKind can look it up among the dimension
// titles.
int CDimensionInfoPanel::SubKindOf(const CHALVDoc&, const EntityRecord& record) const { return record.entityType; }

std::string CDimensionInfoPanel::TitleOfSubKind(int subKind) const {
  return DimensionPanelTitle(static_cast<unsigned>(subKind));
}

// Shows the text height, which is the distance between the last two points, and selects the list
// entries that match the three settings characters. Since the content holds settings, it is never
// offered for typing.
void CDimensionInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  TakeText(doc, entity_);
  const std::vector<PointRecord> p = ReadPoints(doc, record);
  size_ = p.size() >= 2 ? Distance3D(p[p.size() - 2], p.back()) / UnitScale() : 0.0;
  const bool angular = record.entityType == kDimAngular;
  const std::string settings = SplitStoredText(StoredText(doc, entity_)).content;
  // A stored '+' is character 43 and gives code 3. The value -100 stands for a missing character,
  // so a text that is too short is not read beyond its end.
  const auto code = [&](std::size_t at) { return at < settings.size() ? settings[at] - kSettingsBias : -100; };
  if (platform::Dialog* window = Window()) {
    const auto fill = [&](int id, const std::vector<std::string>& items, int selected) {
      if (platform::ListBoxSink* list = window->ListBox(id)) {
        list->ResetContent();
        for (const std::string& item : items) list->AddString(item);
      }
      // Selected after the items are added, because emptying a list also drops its selection.
      window->SetCurSel(id, selected);
    };
    fill(kIdAccuracy, DimensionAccuracyTexts(angular), AccuracyEntryOfCode(code(kAccuracyChar), angular));
    // The entries are empty strings that only give the list its length; OnDrawItem paints the
    // arrowheads.
    fill(kIdArrowhead, std::vector<std::string>(kArrowheadEntries), ArrowheadEntryOfCode(code(kArrowheadChar)));
    const CHALVApp* app = HalvApp();
    fill(kIdFormat,
         DimensionFormatTexts(angular, app && app->m_nDashBeforeFraction != 0, app && app->m_nDashAfterFeet != 0),
         FormatEntryOfCode(code(kFormatChar)));
  }
  UpdateData(false);
}

// Only the size passes through here. The lists are written at once by OnListChosen when their
// selection changes.
void CDimensionInfoPanel::DoDataExchange(bool save) { ExchangeField(save, kIdDimSize, size_, enteredSize_, kSizeRange); }

bool CDimensionInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (TextCommand(controlId, code)) return true;
  if (controlId == kIdDimSize) {
    if (NoteEntered(code, enteredSize_)) return true;
    if (code != platform::kEnKillFocus) return false;
    const double old = size_;
    UpdateData(true);
    OnSizeTyped(old);
    return true;
  }
  const int which = controlId == kIdAccuracy ? 0 : controlId == kIdArrowhead ? 1 : controlId == kIdFormat ? 2 : -1;
  if (which >= 0 && code == platform::kCbnSelChange) {
    OnListChosen(which);
    return true;
  }
  if (controlId == kIdReverse && code == 0) {
    OnReverseTextDirection();
    return true;
  }
  return false;
}

bool CDimensionInfoPanel::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId == kIdArrowhead) return DrawArrowStyleItem(item);
  return CInfoPanel::OnDrawItem(item);
}

void CDimensionInfoPanel::OnSizeTyped(double oldSize) {
  if (std::fabs(size_ - oldSize) < kSizeThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) {
    size_ = oldSize;
    UpdateData(false);
    return;
  }
  CHALVDoc& doc = *target->doc;
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  const std::string text = StoredText(doc, target->entity);
  if (p.size() < 2) return;
  {
    CHVDim dim(&doc, doc.ActiveDrawingView(), text, &target->record);
    // Works on the local points before an Edit exists, so a result that is not finite can be
    // dropped without opening one.
    dim.SetTextHeight(p.data(), size_ * UnitScale());
  }
  if (!AllFinite(p)) {
    size_ = oldSize;
    UpdateData(false);
    return;
  }
  Edit edit(*target);
  doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

// Writes one list choice as one settings character. The entry is turned into a code and checked,
// the text is recentred if its wording may change in width, and then the character is replaced.
void CDimensionInfoPanel::OnListChosen(int which) {
  platform::Dialog* window = Window();
  if (!window) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  const bool angular = target->record.entityType == kDimAngular;
  std::string text = StoredText(doc, target->entity);
  // Guarantees that the three fixed positions lie inside the content, so indexing the full text
  // cannot hit the font part.
  if (SplitStoredText(text).content.size() < kSettingsChars) return;
  const int id = which == 0 ? kIdAccuracy : which == 1 ? kIdArrowhead : kIdFormat;
  const int entry = window->GetCurSel(id);
  int accuracy = text[kAccuracyChar] - kSettingsBias;
  int format = text[kFormatChar] - kSettingsBias;
  // These starting values suit the arrowhead; the other two cases replace the position.
  std::size_t at = kArrowheadChar;
  int value = 0;
  switch (which) {
    case 0:
      // An entry is accepted only if its code leads back to the same entry, which keeps out
      // entries without a code of their own.
      if (entry < 0 || AccuracyEntryOfCode(AccuracyCodeOfEntry(entry, angular), angular) != entry) return;
      accuracy = value = AccuracyCodeOfEntry(entry, angular);
      at = kAccuracyChar;
      break;
    case 1:
      if (entry < 0 || entry >= kArrowheadEntries) return;
      value = ArrowheadCodeOfEntry(entry);
      break;
    default:
      // For formats the entry number is itself the code, so one conversion is enough to check it.
      if (FormatEntryOfCode(entry) != entry) return;
      format = value = entry;
      at = kFormatChar;
      break;
  }
  if (text[at] == static_cast<char>(value + kSettingsBias)) return;
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  {
    Edit edit(*target);
    // An arrowhead does not alter the wording, so the text stays where it is. For the other lists
    // the dimension is built from the old text and given the new codes separately; the settings
    // character must therefore be changed only afterwards.
    if (which != 1) {
      CHVDim dim(&doc, doc.ActiveDrawingView(), text, &target->record);
      dim.RecenterText(p.data(), accuracy, format);
      if (AllFinite(p))
        doc.PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
    }
    text[at] = static_cast<char>(value + kSettingsBias);
    // One character replaces another, so the text keeps its length and needs no check against the
    // size limit.
    doc.PutString(text, target->record.stringId);
    edit.RecomputeExtents();
  }
  FocusMainFrame();
}

// Swaps the two points that carry the text's direction and turns left alignment into right, or the
// reverse. The distance between the points is unchanged, so the size field stays correct.
void CDimensionInfoPanel::OnReverseTextDirection() {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  CHALVDoc& doc = *target->doc;
  std::vector<PointRecord> p = ReadPoints(doc, target->record);
  if (p.size() < 2) return;
  std::swap(p[p.size() - 2], p[p.size() - 1]);
  std::string text = StoredText(doc, target->entity);
  // A marker at the very end has no letter after it and is passed over.
  if (const std::size_t at = text.find(kAlignmentMarker); at != std::string::npos && at + 1 < text.size()) {
    char& align = text[at + 1];
    if (align == 'L') align = 'R';
    else if (align == 'R') align = 'L';
  }
  {
    Edit edit(*target, kUndoAttributeEdit, false);
    // Only the last two points are written: of six points, these are the ones at firstPoint + 4
    // and firstPoint + 5.
    doc.PutPointsRelative(&p[p.size() - 2], 2, target->record.firstPoint + static_cast<std::int32_t>(p.size()) - 2, 1);
    doc.PutString(text, target->record.stringId);
    edit.RecomputeExtents();
  }
  FocusMainFrame();
}

// Steps from size to accuracy, arrowhead, format and the reverse button. On the two buttons it
// carries out their action instead of moving on.
void CDimensionInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case kIdDimSize: FocusField(kIdAccuracy, false); break;
    case kIdAccuracy: FocusField(kIdArrowhead, false); break;
    case kIdArrowhead: FocusField(kIdFormat, false); break;
    case kIdFormat: FocusField(kIdReverse, false); break;
    case kIdFontButton: OnChangeFont(); break;
    case kIdReverse: OnReverseTextDirection(); break;
    default: break;
  }
}
