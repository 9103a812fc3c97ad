/*
 * Holds the common base of the dimension renderers: the state taken over from the application
 * settings, the text font, text measuring and boxes, and the pieces that dimensions are built
 * from. The constructor fills the state for the running command and splits the font part off the
 * settings text, and the font is looked up on first use. Piece methods take points in the
 * dimension's plane, turn them into world space and then either append an entity to the document
 * or draw, depending on m_nEmitEntities. For a stored dimension, CutOptionalFields has to run
 * before ComposeDimensionText, because it fills the prefix, suffix and tolerance members that the
 * composed text is made from.
 */
#include "dimtext/hvdim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/saturate.h"
#include "dimtext/dimglyphs.h"
#include "dimtext/dimsettings.h"
#include "document/halvdoc.h"
#include "platform/draw/glyphoutline.h"
#include "platform/system/stringtable.h"
#include "view/draw/arrows.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"

namespace {

constexpr std::size_t kTextBufferMax = 259;
constexpr double kQuarterTurn = 1.5707963267949;
constexpr int kMeasureHeight = 250;  // reference em height of measuring

// Index of a command's text settings in the application's table (linear, A,
// Pr, Ar, Ch, Co, Rp, Pu, Di, Ra); -1 for kinds without.
int TextKindIndex(std::uint16_t command) {
  switch (command) {
    case kCmdDimLinear:
    case kCmdDimDistance:
    case kCmdDimBaseline:
    case kCmdDimExtended: return 0;
    case kCmdDimAngular: return 1;
    case kCmdDimProgressive: return 2;
    case kCmdDimArc: return 3;
    case kCmdDimChamfer: return 4;
    case kCmdDimCoordinate: return 5;
    case kCmdDimRadiusProgressive: return 6;
    case kCmdDimPullout: return 7;
    case kCmdDimDiameter: return 8;
    case kCmdDimRadius: return 9;
    default: return -1;
  }
}

// A piece's record: the dimension's own, as a plain unstyled entity of type.
EntityRecord PlainPiece(const EntityRecord& source, std::uint8_t type) {
  EntityRecord r = source;
  r.entityType = type;
  r.lineType = 0;
  r.lineThickness = 0.0f;
  r.lineScale = 1.0f;
  r.mark = 0;
  r.stringId = 0;
  return r;
}

// The work points of the arc and arrow drawers: one buffer for the run (a
// redraw draws thousands of pieces; every piece writes the points it reads).
PointWorkBuffer& PieceWorkBuffer() {
  // The buffer is shared by all dimensions, so a drawer must be done with its points before the
  // next piece copies its own in.
  static PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  return buffer;
}

PointRecord Point(double x, double y, double z) {
  PointRecord p{};
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

}  // namespace

// The order matters. The command is taken from the document before the settings that depend on it,
// and the font part is parsed last, once m_szText has its final content and m_szFaceName holds the
// application's face as a fallback. Both doc and record may be null; without an application the
// members keep their initial values.
CHVDim::CHVDim(CHALVDoc* doc, CHALVView* view, const std::string& settings, const EntityRecord* record)
    : m_pView(view), m_pDoc(doc) {
  m_szText = settings.substr(0, kTextBufferMax);
  m_strEntityText = settings;
  if (record) m_record = *record;
  m_szPlusMinus = platform::ResString(109, "\xB1");
  const CHALVApp* app = HalvApp();
  const double unit = doc ? doc->m_dDrawingUnit : 1.0;
  if (app) {
    m_nBold = app->m_defaultFont.weight > 400 ? 1 : 0;
    m_nItalic = app->m_defaultFont.italic ? 1 : 0;
    m_dTextHeight = unit * app->m_dimStyle.m_dDimTextSize;
    // "Same as normal text": the default text size of new texts ("Default
    // Text Size"), already in world units, not the size the Text Options
    // keep for the text dialogs.
    if (std::fabs(m_dTextHeight) < 0.00001) m_dTextHeight = app->m_dDefTextSize;
    // The angle setting is in hundredths of a degree: 4500 is 45 degrees, or about 0.785 radians.
    m_dTextAngle = app->m_nTextAngle / 100.0 * 3.1415926535898 / 180.0;
    m_szFaceName = app->GetTextFontName();
  }
  m_wCommand = doc ? doc->m_wRunningCommand : 0;
  if (app) {
    const DimCurrentValues& cur = app->m_dimCurrent;
    m_nPrefixIndex = cur.m_nPrefixChoice;
    m_nSuffixIndex = cur.m_nSuffixChoice;
    m_nToleranceType = cur.m_nTolerType;
    m_strTolerance = cur.m_strToler1;
    m_strToleranceUpper = cur.m_strToler2U;
    m_strToleranceLower = cur.m_strToler2D;
    const DimensionStyle& st = app->m_dimStyle;
    const int kind = TextKindIndex(m_wCommand);
    // Commands without an entry in the table, such as the balloon, keep the initial precision,
    // format, orientation and location.
    if (kind >= 0) {
      const DimTextSettings& ts = st.m_text[static_cast<std::size_t>(kind)];
      m_nPrecision = ts.m_nPrecision;
      m_nTextFormat = ts.m_nFormat;
      m_nTextOrientation = ts.m_nOrientation;
      m_nTextLocation = (m_wCommand == kCmdDimCoordinate || m_wCommand == kCmdDimRadiusProgressive)
                            ? 0
                            : ts.m_nLocation;
    }
    if (m_wCommand == kCmdDimDistance) m_wStateFlags = 15;
    if (m_wCommand == kCmdDimBaseline) m_dLineOffset = st.m_dDimLineOffset;
    m_dToleranceSize = st.m_dDimTolerSize;
    m_nExtensionType = st.m_nDimExtType;
    m_dExtensionGap = st.m_dDimExtGap;
    m_dExtensionLength = st.m_dDimExtLength;
    m_dExtensionOvershoot = st.m_dDimExtOverShoot;
    m_nTextAlignment = app->m_nTextAlign;
    m_nDimLinePosition = st.m_nDimLinePosition;
    // A series runs along the axis its own command chose.
    m_wAlignmentType = m_wCommand == kCmdDimBaseline      ? st.m_wDimBaseType
                       : m_wCommand == kCmdDimExtended    ? st.m_wDimExtendType
                       : m_wCommand == kCmdDimDiameter    ? st.m_wDimDiameterType
                       : m_wCommand == kCmdDimRadius      ? st.m_wDimRadiusType
                       : m_wCommand == kCmdDimProgressive ? st.m_wDimProgressType
                                                          : st.m_wDimLineType;
    // Pullout and balloon place the current text.
    if (m_wCommand == kCmdDimPullout || m_wCommand == kCmdDimBalloon) {
      m_szText = app->m_staged.currentText.substr(0, kTextBufferMax);
      m_strEntityText = m_szText;
    }
    if (m_wCommand == kCmdDimBalloon) m_dBalloonValue = app->m_cmdOptions.balloonSize;
    m_nArrowType = st.m_nDimArrowType;
    m_dArrowSize = st.m_dDimArrowSize;
    m_nDimLink = st.m_nDimLink;
  }
  m_bStaticDimension = doc && doc->m_bStaticDimension;
  m_nTextPosition = 0;
  m_nEmitEntities = 0;
  ParseFontSpec(0);
}

CHVDim::~CHVDim() = default;

// Moves the font part out of m_szText into m_font, so that measuring and drawing see the text
// alone. A text without a font part gets the application's one first. The part has fixed columns:
// weight in 0 to 2, italic in 3, character set in 4 to 6, and the face name from 10 on. For
// "7001000034Arial" that is weight 700, italic 1, character set 0 and face "Arial"; columns 7 to 9
// are not read here.
int CHVDim::ParseFontSpec(int) {
  std::size_t at = m_szText.find(kDimFontMarker);
  if (at == std::string::npos) {
    if (const CHALVApp* app = HalvApp()) {
      app->AppendTextFontSuffix(m_szText);
      at = m_szText.find(kDimFontMarker);
    }
  }
  std::string spec;
  if (at != std::string::npos) {
    spec = m_szText.substr(at + 1);
    m_szText.resize(at);
  }
  m_font = DimFont{};
  // A line end left on the string would otherwise become part of the face name.
  if (!spec.empty() && (spec.back() == '\r' || spec.back() == '\n')) spec.pop_back();
  auto digits = [&](std::size_t pos, std::size_t n) {
    int v = 0;
    for (std::size_t i = pos; i < pos + n && i < spec.size(); ++i) {
      if (spec[i] < '0' || spec[i] > '9') break;
      v = v * 10 + (spec[i] - '0');
    }
    return v;
  };
  if (spec.size() >= 10) {
    m_font.weight = digits(0, 3);
    m_font.italic = digits(3, 1);
    m_font.charSet = digits(4, 3);
    m_font.faceName = spec.substr(10);
    m_szFaceName = m_font.faceName;
  } else {
    // A part too short for the fixed columns leaves the default font values and the face name
    // known so far.
    m_font.faceName = m_szFaceName;
  }
  m_nBold = m_font.weight == 700 ? 1 : 0;
  m_nItalic = m_font.italic;
  // Drops the cached glyph font, so that the next call of Font looks up the one just parsed.
  m_pGlyphFont = nullptr;
  m_bFontTried = false;
  return 1;
}

// Does nothing when a font marker is already present, so repeated calls do not stack up tags. An
// empty text stays empty.
void CHVDim::AppendFontTag() {
  if (m_strEntityText.empty() || m_strEntityText.find(kDimFontMarker) != std::string::npos) return;
  const CHALVApp* app = HalvApp();
  if (app) {
    m_font.weight = app->m_defaultFont.weight;
    m_font.italic = app->m_defaultFont.italic;
    m_font.charSet = app->m_defaultFont.charSet;
    m_font.pitchAndFamily = app->m_defaultFont.pitchAndFamily;
  }
  m_strEntityText +=
      FormatFontSuffix(m_font.weight, m_font.italic, m_font.charSet, m_font.pitchAndFamily, m_szFaceName);
}

// Replaces m_strEntityText as a side effect; a caller that still needs the old content has to save
// it first.
std::string CHVDim::WithFontTag(const std::string& text) {
  m_strEntityText = text;
  AppendFontTag();
  return m_strEntityText;
}

// The flag is set before the lookup, so a font that cannot be found is not searched for again with
// every text. ParseFontSpec clears it.
const platform::GlyphFont* CHVDim::Font() {
  if (!m_bFontTried) {
    m_bFontTried = true;
    m_pGlyphFont = dimglyphs::FontFor(m_font, kMeasureHeight);
  }
  return m_pGlyphFont;
}

// Decodes UTF-8 but takes a byte that starts no valid sequence as a character code of its own, so
// single-byte texts work as well. The bytes C2 B1 give (2 << 6) | 0x31 = 0xB1, and a lone B1 gives
// 0xB1 too. A text that is not empty yields at least one code, which lets callers divide by the
// number of codes.
std::vector<std::uint32_t> CHVDim::TextCodes(const std::string& text) {
  std::vector<std::uint32_t> codes;
  codes.reserve(text.size());
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = byte(i);
    const std::size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 1;
    std::uint32_t code = lead;
    bool sequence = length > 1 && i + length <= text.size();
    if (sequence) {
      // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and
      // 0x07 for four.
      code = lead & (0x7Fu >> length);
      for (std::size_t k = 1; k < length && sequence; ++k) {
        sequence = (byte(i + k) & 0xC0) == 0x80;
        code = (code << 6) | (byte(i + k) & 0x3Fu);
      }
      // Overlong three-byte forms and surrogates are not characters.
      if (sequence && length == 3 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) sequence = false;
      if (sequence && length == 4 && (code < 0x10000 || code > 0x10FFFF)) sequence = false;
    }
    // Just the lead byte is consumed after a failed sequence; the bytes behind it are examined
    // again on their own.
    if (!sequence) {
      codes.push_back(lead);
      ++i;
    } else {
      codes.push_back(code);
      i += length;
    }
  }
  return codes;
}

// Height is that of a capital 'H', not of the em square, which matches how DrawTextOutlines scales
// the glyphs. Codes without a glyph add no width. With no usable font, three characters at height
// 2.5 measure 7.5.
double CHVDim::MeasureText(const std::string& text, double height) {
  double advance = 0.0;
  double reference = 0.0;
  const std::vector<std::uint32_t> codes = TextCodes(text);
  if (const platform::GlyphFont* font = Font()) {
    for (std::uint32_t c : codes) {
      if (const dimglyphs::Glyph* g = dimglyphs::GlyphOf(font, c)) advance += g->advance;
    }
    if (const dimglyphs::Glyph* h = dimglyphs::GlyphOf(font, 'H')) reference = h->blackBoxY;
  }
  if (reference <= 0.0) {
    // No font: square characters.
    advance = static_cast<double>(kMeasureHeight) * static_cast<double>(codes.size());
    reference = kMeasureHeight;
  }
  return height * advance / reference;
}

// Turns a base point p[0] and an up point p[1] into a closed outline of five records, so p needs
// room for five. Modes 0 and 1 derive the up point from the text height and angle, mode 2 takes it
// as given, and mode 3 takes the width from the distance between p[0] and p[2] instead of
// measuring the text. Placement 0, 1 or 2 puts the base point at the left, middle or right.
void CHVDim::BuildTextBox(PointRecord* p, int mode, const std::string& text, int placement,
                          const PlaneRotation*, const double* depth) {
  // Mode 4 is mode 3 with the up and width points exchanged, and it is laid out from the left.
  if (mode == 4) {
    std::swap(p[1].x, p[2].x);
    std::swap(p[1].y, p[2].y);
    placement = placement >= 8 ? 8 : 0;
    mode = 3;
  }
  if (mode == 0 || mode == 1) {
    p[1].x = p[0].x - m_dTextHeight * std::sin(m_dTextAngle);
    p[1].y = p[0].y + m_dTextHeight * std::cos(m_dTextAngle);
  }
  const double ux = p[1].x - p[0].x;
  const double uy = p[1].y - p[0].y;
  const double h = std::hypot(ux, uy);
  double w = 0.0;
  if (mode == 3) {
    w = std::hypot(p[2].x - p[0].x, p[2].y - p[0].y);
  } else {
    w = MeasureText(text, h);
  }
  // The up direction turned back by a quarter gives the baseline: an up vector of (0, 1) yields
  // phi 0 and dx 1.
  const double phi = std::atan2(uy, ux) - kQuarterTurn;
  const double dx = std::cos(phi);
  const double dy = std::sin(phi);
  const double ex = h > 0.0 ? ux / h : 0.0;
  const double ey = h > 0.0 ? uy / h : 0.0;
  double lowFactor = -0.1;
  double highFactor = 1.3;
  // Adding 8 to the placement asks for a box exactly one text height tall. At height 10 it reaches
  // from 1 to 11, while the normal box with its margins reaches from -1 to 13.
  if (placement >= 8) {
    placement -= 8;
    lowFactor = 0.1;
    highFactor = 1.1;
  }
  double start = 0.0;
  // With a width of 8 the box starts at 0, -4 or -8 along the baseline.
  if (placement == 1) start = -w / 2.0;
  if (placement == 2) start = -w;
  const double z = depth ? *depth : p[0].z;
  // A copy is needed because the corners are all computed from the base point, while p[0] is the
  // first one overwritten.
  const PointRecord origin = p[0];
  auto at = [&](double along, double up) {
    return Point(origin.x + dx * along + ex * h * up, origin.y + dy * along + ey * h * up, z);
  };
  p[0] = at(start, lowFactor);
  p[1] = at(start + w, lowFactor);
  p[2] = at(start + w, highFactor);
  p[3] = at(start, highFactor);
  p[4] = p[0];
}

// Builds the box of the text and widens it along the baseline to make room for the tolerance. With
// a text width of 20 and a tolerance width of 5, extra is 0.25: left-aligned text grows by a
// quarter at the right, centred text by an eighth at both ends, right-aligned text by a quarter at
// the left.
void CHVDim::BuildToleranceTextBox(double baseX, double baseY, double upX, double upY, PointRecord* p,
                                   const std::string& text, int alignment, double textWidth, double tolWidth,
                                   const PlaneRotation* rotation, const double* depth) {
  p[0] = Point(baseX, baseY, depth ? *depth : 0.0);
  p[1] = Point(upX, upY, p[0].z);
  BuildTextBox(p, 2, text, 8 + alignment, rotation, depth);
  if (textWidth <= 0.0) return;
  const double extra = tolWidth / textWidth;
  // The baseline vector has to be taken before the corners move, since all four shifts are
  // fractions of it.
  const double bx = p[1].x - p[0].x;
  const double by = p[1].y - p[0].y;
  double left = 0.0;
  double right = extra;
  if (alignment == 1) left = right = extra / 2.0;
  if (alignment == 2) {
    left = extra;
    right = 0.0;
  }
  p[0].x -= bx * left;
  p[0].y -= by * left;
  p[3].x -= bx * left;
  p[3].y -= by * left;
  p[1].x += bx * right;
  p[1].y += by * right;
  p[2].x += bx * right;
  p[2].y += by * right;
  p[4] = p[0];
}

// Rebuilds the box flat in one axis plane around its old centre, at angle a: position 1 uses x and
// y, 2 uses z and y, 3 uses x and z. Width and height are measured in three dimensions, so they
// survive whatever tilt the box had. Other positions leave the box alone.
void CHVDim::LayTextBoxInAxisPlane(PointRecord* p, double a) const {
  if (m_nTextPosition < 1 || m_nTextPosition > 3) return;
  const double cx = (p[0].x + p[2].x) / 2.0;
  const double cy = (p[0].y + p[2].y) / 2.0;
  const double cz = (p[0].z + p[2].z) / 2.0;
  auto dist = [](const PointRecord& u, const PointRecord& v) {
    return std::sqrt((u.x - v.x) * (u.x - v.x) + (u.y - v.y) * (u.y - v.y) + (u.z - v.z) * (u.z - v.z));
  };
  const double h = dist(p[0], p[3]);
  const double w = dist(p[0], p[1]);
  const double d0 = std::cos(a), d1 = std::sin(a);
  const double e0 = std::cos(a + kQuarterTurn), e1 = std::sin(a + kQuarterTurn);
  // Corners in the two axis components of the plane.
  double c0 = cx, c1 = cy;
  if (m_nTextPosition == 2) {
    c0 = cz;
    c1 = cy;
  } else if (m_nTextPosition == 3) {
    c0 = cx;
    c1 = cz;
  }
  // Starts at the top right corner, half a width and half a height from the centre, and reaches
  // the others by whole widths and heights, which keeps the corner order of BuildTextBox.
  const double q2[2] = {c0 + w / 2 * d0 + h / 2 * e0, c1 + w / 2 * d1 + h / 2 * e1};
  const double q3[2] = {q2[0] - w * d0, q2[1] - w * d1};
  const double q0[2] = {q3[0] - h * e0, q3[1] - h * e1};
  const double q1[2] = {q2[0] - h * e0, q2[1] - h * e1};
  const double* q[4] = {q0, q1, q2, q3};
  for (int i = 0; i < 4; ++i) {
    if (m_nTextPosition == 1) p[i] = Point(q[i][0], q[i][1], cz);
    else if (m_nTextPosition == 2) p[i] = Point(cx, q[i][1], q[i][0]);
    else p[i] = Point(q[i][0], cy, q[i][1]);
  }
  p[4] = p[0];
}

// Produces 16.16 fixed point: 1.5 becomes 98304.
std::int32_t* CHVDim::ToFixed(std::int32_t* out, double value) {
  *out = SaturateToInt32(value * 65536.0);
  return out;
}

// ---- Pieces -------------------------------------------------------------------

int CHVDim::PieceLine(platform::DeviceContext* dc, const PointRecord& a, const PointRecord& b,
                      const PlaneRotation& rotation) {
  PointRecord pts[2] = {a, b};
  RotatePointsFromPlane(pts, 2, rotation, 1, 0.0);
  // When entities are emitted nothing is drawn, and the result tells whether the document took the
  // piece. Without a document that is a failure.
  if (m_nEmitEntities) {
    EntityRecord r = PlainPiece(m_record, kEntVector);
    return m_pDoc && m_pDoc->AppendEntityWithPoints(r, nullptr, pts, 2, 0, 1) ? 1 : 0;
  }
  if (dc) DrawPolyline(dc, m_pView, pts, 2, 0);
  return 1;
}

// stepsPerPi matters for drawing alone; an emitted arc is stored as its centre, start and end.
int CHVDim::PieceArc(platform::DeviceContext* dc, const PointRecord& centre, const PointRecord& start,
                     const PointRecord& end, int stepsPerPi, const PlaneRotation& rotation) {
  PointRecord pts[3] = {centre, start, end};
  RotatePointsFromPlane(pts, 3, rotation, 1, 0.0);
  if (m_nEmitEntities) {
    EntityRecord r = PlainPiece(m_record, kEntCircleArc);
    return m_pDoc && m_pDoc->AppendEntityWithPoints(r, nullptr, pts, 3, 0, 1) ? 1 : 0;
  }
  if (dc) {
    PointWorkBuffer& work = PieceWorkBuffer();
    if (!work.IsValid()) return 1;
    std::copy(pts, pts + 3, work.data());
    DrawCircleEntity(dc, m_pView, work.data(), 3, stepsPerPi);
  }
  return 1;
}

int CHVDim::PieceArrow(platform::DeviceContext* dc, const PointRecord* points, int count,
                       const PlaneRotation& rotation) {
  // A count outside this range skips the arrow without reporting a failure, so the rest of the
  // dimension goes on.
  if (count < 4 || count > PointWorkBuffer::kCapacity) return 1;
  const PointRecord& s = points[count - 4];
  const PointRecord& e = points[count - 3];
  // Compared in the plane, before the rotation, where x and y alone decide whether the two points
  // coincide.
  if (s.x == e.x && s.y == e.y) return 1;  // no shaft: no direction for the head
  PointWorkBuffer& work = PieceWorkBuffer();
  if (!work.IsValid()) return 0;
  PointRecord* w = work.data();
  std::copy(points, points + count, w);
  RotatePointsFromPlane(w, count, rotation, 1, 0.0);
  if (m_nEmitEntities) {
    EntityRecord r = PlainPiece(m_record, kEntArrow);
    // An arrow entity carries its arrow type in the line type field, which PlainPiece has just
    // cleared.
    r.lineType = static_cast<std::int8_t>(m_nArrowType);
    return m_pDoc && m_pDoc->AppendEntityWithPoints(r, nullptr, w, count, 0, 1) ? 1 : 0;
  }
  if (dc) DrawArrow(dc, m_pView, w, count, m_nArrowType);
  return 1;
}

// The points b and t are the base and top of the text in the plane, and their distance is its
// height. The box is asked for without margins, so the capitals come out exactly that high.
int CHVDim::PieceText(platform::DeviceContext* dc, const PointRecord& b, const PointRecord& t,
                      const std::string& text, int alignment, const PlaneRotation& rotation) {
  PointRecord box[5];
  box[0] = b;
  box[1] = t;
  double depth = b.z;
  BuildTextBox(box, 2, text, alignment + 8, &rotation, &depth);
  // The angle has to be taken while the box is still in the plane; after the rotation x and y no
  // longer hold its true direction.
  const double direction = std::atan2(box[1].y - box[0].y, box[1].x - box[0].x);
  RotatePointsFromPlane(box, 5, rotation, 1, 0.0);
  if (m_nTextPosition != 0) LayTextBoxInAxisPlane(box, direction);
  if (m_nEmitEntities) {
    EntityRecord r = PlainPiece(m_record, kEntText3D);
    r.lineType = static_cast<std::int8_t>(alignment);
    // The text entity stores its corners row by row, base left, base right, top left, top right,
    // so the last two are exchanged against the box order.
    PointRecord corners[4] = {box[0], box[1], box[3], box[2]};
    std::string full = WithFontTag(text);
    // Together with the terminator the stored text is at most 255 bytes.
    full.resize(std::min<std::size_t>(full.size(), 254));
    std::vector<char> buffer(full.begin(), full.end());
    buffer.push_back('\0');
    return m_pDoc && m_pDoc->AppendEntityWithPoints(r, buffer.data(), corners, 4, 0, 1) ? 1 : 0;
  }
  if (dc) {
    // The plane is worked out anew from the finished box, because LayTextBoxInAxisPlane may have
    // turned it out of the dimension's plane.
    PlaneRotation boxPlane{};
    PolygonPlaneRotation(box, 4, &boxPlane, 1);
    DrawTextOutlines(dc, box, 4, text, boxPlane);
  }
  return 1;
}

// Places the visible text and, when stacked, the upper and lower tolerance to the right of it. To
// keep the whole aligned, the visible text first moves back along the baseline: for a stack 6 wide
// by 3 when centred, by 6 when right-aligned, and not at all when left-aligned. Factor k is the
// tolerance height relative to the text height h.
int CHVDim::PieceDimensionText(platform::DeviceContext* dc, PointRecord b, PointRecord t,
                               const DimTextParts& parts, double h, double k, const PlaneRotation& rotation) {
  const double phi = std::atan2(t.y - b.y, t.x - b.x) - kQuarterTurn;
  int alignment = 0;
  double back = 0.0;
  if (parts.alignLetter == 'C') {
    alignment = 1;
    back = parts.stacked ? parts.stackWidth / 2.0 : 0.0;
  } else if (parts.alignLetter == 'R') {
    alignment = 2;
    back = parts.stacked ? parts.stackWidth : 0.0;
  }
  b.x -= back * std::cos(phi);
  b.y -= back * std::sin(phi);
  t.x -= back * std::cos(phi);
  t.y -= back * std::sin(phi);
  if (!PieceText(dc, b, t, parts.visible, alignment, rotation)) return 0;
  if (!parts.stacked) return 1;
  PointRecord box[5];
  box[0] = b;
  box[1] = t;
  double depth = b.z;
  BuildTextBox(box, 2, parts.visible, alignment + 8, &rotation, &depth);
  // The middle of the right edge of the visible text; both tolerances start here.
  const PointRecord r = Point((box[1].x + box[2].x) / 2.0, (box[1].y + box[2].y) / 2.0, b.z);
  double nx = -(box[1].y - box[0].y);
  double ny = box[1].x - box[0].x;
  const double len = std::hypot(nx, ny);
  if (len <= 0.0) return 1;
  nx /= len;
  ny /= len;
  // Moves up or down from that point in units of the text height. With h 10 and k 0.5 the upper
  // tolerance spans 2 to 7 and the lower one -7 to -2, both 5 high.
  auto along = [&](double f) { return Point(r.x + nx * h * f, r.y + ny * h * f, b.z); };
  if (!PieceText(dc, along(0.2), along(k + 0.2), parts.upper, 0, rotation)) return 0;
  return PieceText(dc, along(-(k + 0.2)), along(-0.2), parts.lower, 0, rotation);
}

// Strips the fields from m_szText while copying them into the members. A second call on the same
// text finds none, empties the members again and returns 'L', so it should run once per text.
char CHVDim::CutOptionalFields() {
  const DimOptionalFields f = CutDimOptionalFields(m_szText);
  m_strPrefix = f.hasPrefix ? f.prefix : std::string();
  m_strSuffix = f.hasSuffix ? f.suffix : std::string();
  m_bHasUpper = f.hasUpper;
  m_bHasField4 = f.hasField4;
  m_strToleranceUpper = f.upper;
  m_strToleranceLower = f.field4;
  return f.alignLetter;
}

// Joins prefix, value and suffix, then adds the tolerance. Field 4 counts as symmetric when it
// begins with the plus-minus sign and is then written in line: "R", "12.5" and "±0.1" with a blank
// give "R12.5 ±0.1".
DimTextParts CHVDim::ComposeDimensionText(const std::string& value, bool blankBeforeSymmetric, bool upperWinsTie,
                                          double stackHeight) {
  DimTextParts parts;
  parts.visible = m_strPrefix + value + m_strSuffix;
  const std::string& f4 = m_strToleranceLower;
  if (m_bHasField4 && !m_szPlusMinus.empty() && f4.compare(0, m_szPlusMinus.size(), m_szPlusMinus) == 0) {
    if (blankBeforeSymmetric) parts.visible += ' ';
    parts.visible += f4;
  }
  if (m_bHasUpper) {
    // The trailing blank is part of the measured text and so keeps the stack off the value.
    parts.visible += ' ';
    parts.stacked = true;
    parts.upper = m_strToleranceUpper;
    parts.lower = f4;
    // The string with more bytes is the one measured: for "+0.1" and "-0.05" that is the lower.
    // upperWinsTie settles equal lengths.
    const bool upperLonger = upperWinsTie ? parts.upper.size() >= f4.size() : parts.upper.size() > f4.size();
    parts.stackWidth = MeasureText(upperLonger ? parts.upper : f4, stackHeight);
  }
  return parts;
}

// The entity type stored in the record selects the renderer, not the running command. Types
// outside 74 to 81 draw nothing.
void CHVDim::RenderStored(platform::DeviceContext* dc, PointRecord* points, int count) {
  switch (m_record.entityType) {
    case 75: RenderLinear(dc, points, count); break;
    case 77: RenderArc(dc, points, count); break;
    case 80: RenderChamfer(dc, points, count); break;
    case 74: RenderAngular(dc, points, count); break;
    case 76: RenderRadial(dc, points, count); break;
    case 81: RenderCoordinate(dc, points, count); break;
    case 79: RenderProgressive(dc, points, count); break;
    case 78: RenderRadiusProgressive(dc, points, count); break;
    default: break;
  }
}
