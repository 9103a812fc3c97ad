#pragma once
// The dimension builder: one object on the stack per dimension operation
// (drawing or exploding a stored dimension). It takes the settings of the
// dimension kind from the application, cuts the font part off the settings
// text, and serves one call of a kind's renderer.
//
// Renderers take (device context, points, count). With m_nEmitEntities set
// they add their pieces to the document as plain entities (lines type 1,
// arcs type 16, arrows type 24 with the arrow type in the line-type byte,
// texts type 3 with the alignment in the line-type byte) and need no device
// context; otherwise they draw into the device context. The first piece
// that cannot be added ends the rendering.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/plane.h"
#include "core/records.h"
#include "dimtext/dimsettings.h"

class CHALVDoc;
class CHALVView;
namespace platform {
class DeviceContext;
class GlyphFont;
}  // namespace platform

// The dimension font, as the font part of a settings text names it.
struct DimFont {
  std::string faceName;
  int height = 0;
  int weight = 400;
  int italic = 0;
  int charSet = 0;
  int pitchAndFamily = 4;
  int outPrecision = 7;    // TrueType only
  int clipPrecision = 0x30;
};

// Dimension command identifiers (the kind being entered).
inline constexpr std::uint16_t kCmdDimLinear = 10120;
inline constexpr std::uint16_t kCmdDimAngular = 10121;
inline constexpr std::uint16_t kCmdDimProgressive = 10432;
inline constexpr std::uint16_t kCmdDimRadiusProgressive = 10433;
inline constexpr std::uint16_t kCmdDimArc = 10434;
inline constexpr std::uint16_t kCmdDimChamfer = 10440;
inline constexpr std::uint16_t kCmdDimDiameter = 10441;
inline constexpr std::uint16_t kCmdDimRadius = 10442;
inline constexpr std::uint16_t kCmdDimCoordinate = 10443;
inline constexpr std::uint16_t kCmdDimDistance = 10444;
inline constexpr std::uint16_t kCmdDimBaseline = 10449;
inline constexpr std::uint16_t kCmdDimExtended = 10456;
inline constexpr std::uint16_t kCmdDimPullout = 10473;
inline constexpr std::uint16_t kCmdDimBalloon = 10483;

// The text pieces of a stored dimension after its optional fields were cut
// (see dimsettings.h): the visible text, the stacked tolerance texts and the
// alignment letter.
struct DimTextParts {
  std::string visible;      // prefix, value, suffix (and a symmetric tolerance)
  std::string upper;        // field 3; empty without a stack
  std::string lower;        // field 4 when the stack is shown
  bool stacked = false;     // an upper tolerance is present
  double stackWidth = 0.0;  // width of the longer stack text at its height
  char alignLetter = 'L';
};

class CHVDim {
 public:
  // settings: the stored text (or empty for a new dimension); record: the
  // dimension's record, or null (type code 0).
  CHVDim(CHALVDoc* doc, CHALVView* view, const std::string& settings, const EntityRecord* record);
  ~CHVDim();
  CHVDim(const CHVDim&) = delete;
  CHVDim& operator=(const CHVDim&) = delete;

  // ---- Shared helpers -------------------------------------------------------
  // Cuts the font part (character 20 on) off the text buffer into m_font; a
  // text without one gets the application's current text font. Returns 1.
  int ParseFontSpec(int unused);
  // Appends the font part to m_strEntityText when it is not empty and has
  // none.
  void AppendFontTag();
  // `text` with the builder's font part appended (for text pieces).
  std::string WithFontTag(const std::string& text);
  // The characters of a dimension text: a well-formed UTF-8 sequence (the
  // program's own texts, the degree sign) is one character, any other byte
  // (texts of older drawings) the character of its own code.
  static std::vector<std::uint32_t> TextCodes(const std::string& text);
  // Width of `text` drawn at `height` in the dimension font (world units).
  // Without a font each byte is a square of the height.
  double MeasureText(const std::string& text, double height);
  // Text box into points 0 to 4 (see the mode and placement rules: mode 0/1
  // p1 from the text angle, 2 p1 given, 3 width from p2, 4 p1/p2 exchanged;
  // placement 0 left, 1 centred, 2 right, +8 without the margin). The plane
  // rotation and depth only place the measuring point and may be null.
  void BuildTextBox(PointRecord* points, int mode, const std::string& text, int placement,
                    const PlaneRotation* rotation, const double* depth);
  // Box of a main text widened for a stacked tolerance of width tolWidth.
  void BuildToleranceTextBox(double baseX, double baseY, double upX, double upY, PointRecord* points,
                             const std::string& text, int alignment, double textWidth, double tolWidth,
                             const PlaneRotation* rotation, const double* depth);
  // Rebuilds a 5-point world box in the axis plane of m_nTextPosition.
  void LayTextBoxInAxisPlane(PointRecord* box, double angle) const;
  // value * 65536 truncated toward zero as a 16.16 fixed-point number.
  static std::int32_t* ToFixed(std::int32_t* out, double value);
  // Draws a text from the dimension font's outlines into a 4-point world box
  // (p0 bottom left, p1 bottom right, p2 top right, p3 top left; room for 5).
  void DrawTextOutlines(platform::DeviceContext* dc, PointRecord* box, int count, const std::string& text,
                        PlaneRotation rotation);

  // Pieces: drawn into dc, or added as entities while emitting. Points are in
  // the dimension plane and turned out with `rotation`. Each returns 0 when
  // adding failed (the rendering then stops), else 1.
  int PieceLine(platform::DeviceContext* dc, const PointRecord& a, const PointRecord& b,
                const PlaneRotation& rotation);
  // Circle/arc through centre, start and end (type 16).
  int PieceArc(platform::DeviceContext* dc, const PointRecord& centre, const PointRecord& start,
               const PointRecord& end, int stepsPerPi, const PlaneRotation& rotation);
  // Arrow: shaft points[0 .. count-2) then the head-size pair; count >= 4.
  // A shaft whose ends coincide in x and y makes no arrow.
  int PieceArrow(platform::DeviceContext* dc, const PointRecord* points, int count, const PlaneRotation& rotation);
  // A text laid in the box built from base b and top t (in the plane) with
  // the alignment, no margin; the box goes to the axis plane when
  // m_nTextPosition is not 0.
  int PieceText(platform::DeviceContext* dc, const PointRecord& b, const PointRecord& t, const std::string& text,
                int alignment, const PlaneRotation& rotation);
  // The main text and its tolerance stack from base b and top t: the
  // alignment letter moves them back for a stack, the stack texts are laid
  // left aligned above and below the middle of the main box's right edge.
  // k: tolerance size factor; h: text height.
  int PieceDimensionText(platform::DeviceContext* dc, PointRecord b, PointRecord t, const DimTextParts& parts,
                         double h, double k, const PlaneRotation& rotation);
  // The visible text and stack of a renderer: prefix, value, suffix, then a
  // symmetric tolerance ("±..." in field 4; after a blank when
  // blankBeforeSymmetric), then for an upper tolerance a blank and the
  // stack (the longer of fields 3 and 4; upperWinsTie: field 3 unless
  // strictly shorter). stackHeight: height to measure the stack at.
  DimTextParts ComposeDimensionText(const std::string& value, bool blankBeforeSymmetric, bool upperWinsTie,
                                    double stackHeight);
  // Cuts the optional fields off m_szText into the builder's members and
  // returns the alignment letter (upper case; 'L' without field 5).
  char CutOptionalFields();

  // ---- Renderers ---------------------------------------------------------------
  void RenderLinear(platform::DeviceContext* dc, PointRecord* points, int count);
  // Moves the stored dimension's last defining point along the line from
  // the point before it so that the two lie `length` apart in x and y (z
  // kept): the measure Same As carries over. points: the dimension's
  // defining points (m_record.pointCount of them). Nothing when the record
  // has fewer than two points or the two coincide in x and y.
  void SetMeasuredLength(PointRecord* points, double length);
  void RenderArc(platform::DeviceContext* dc, PointRecord* points, int count);
  void RenderChamfer(platform::DeviceContext* dc, PointRecord* points, int count);
  // The renderer of the record's kind letter (types 74 to 81); other types
  // draw nothing. Drawing and explode both come this way.
  void RenderStored(platform::DeviceContext* dc, PointRecord* points, int count);

  // ---- Members -----------------------------------------------------------------
  CHALVView* m_pView = nullptr;
  CHALVDoc* m_pDoc = nullptr;
  std::string m_szText;          // settings text without its font part (at most 259 characters)
  std::string m_strEntityText;   // the full text as given
  std::string m_szFaceName;
  DimFont m_font;
  EntityRecord m_record{};
  std::uint16_t m_wCommand = 0;
  std::int32_t m_nPrecision = 3;
  std::int32_t m_nTextFormat = 0;
  std::int32_t m_nPrefixIndex = 0;
  std::int32_t m_nSuffixIndex = 0;
  std::string m_strPrefix;       // texts cut from a stored string
  std::string m_strSuffix;
  std::string m_strTolerance;
  std::string m_strToleranceUpper;
  std::string m_strToleranceLower;
  std::int32_t m_nToleranceType = 0;
  double m_dToleranceSize = 0.5;
  std::int32_t m_nExtensionType = 1;
  double m_dExtensionLength = 2.0;
  double m_dExtensionGap = 1.0;
  double m_dExtensionOvershoot = 0.5;
  std::int32_t m_nTextOrientation = 0;
  std::int32_t m_nTextLocation = 0;
  std::int32_t m_nDimLinePosition = 0;
  std::uint16_t m_wStateFlags = 0;
  std::uint16_t m_wAlignmentType = 10445;
  std::int32_t m_nDimLink = 0;
  std::int32_t m_nArrowType = 4;
  double m_dArrowSize = 1.0;
  double m_dLineOffset = 2.0;
  bool m_bStaticDimension = false;
  std::int32_t m_nPointCount = 0;
  double m_dBalloonValue = 0.0;
  std::int32_t m_nTextPosition = 0;
  double m_dWorkDx = 0.0;
  double m_dWorkDy = 0.0;
  double m_dWorkDz = 0.0;
  double m_dTextHeight = 1.0;
  std::int32_t m_nBold = 0;
  std::int32_t m_nItalic = 0;
  std::int32_t m_nTextAlignment = 0;
  double m_dTextAngle = 0.0;
  std::string m_szPlusMinus = "\xB1";
  std::int32_t m_nEmitEntities = 0;
  // Present fields of a cut stored string.
  bool m_bHasUpper = false;
  bool m_bHasField4 = false;

 private:
  // The dimension font at the measuring height (shared for the run).
  const platform::GlyphFont* Font();
  const platform::GlyphFont* m_pGlyphFont = nullptr;
  bool m_bFontTried = false;

 public:
  // Blocks of other teams follow.
  // ==== DIMB: angular, coordinate, radial, progressive renderers ====
  // Stored angular (9 points), coordinate (6), diameter/radius (at least
  // 12), progressive (9) and radius progressive (7) dimensions. Damaged
  // points (too few, no plane, a zero radius) give nothing.
  void RenderAngular(platform::DeviceContext* dc, PointRecord* points, int count);
  void RenderCoordinate(platform::DeviceContext* dc, PointRecord* points, int count);
  void RenderRadial(platform::DeviceContext* dc, PointRecord* points, int count);
  void RenderProgressive(platform::DeviceContext* dc, PointRecord* points, int count);
  void RenderRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int count);

 private:
  // Precision, arrow type and format (setting characters 0 to 2) and the
  // tolerance size factor (digits at digitsAt) of the stored text; also cuts
  // its optional fields (CutOptionalFields).
  struct DimbStored {
    int precision = 0;
    int arrowType = 0;
    int format = 0;
    double toleranceSize = 0.5;
    char alignLetter = 'L';
  };
  DimbStored DimbReadStored(std::size_t digitsAt);
  // The base-point ring of a progressive chain: a full circle of the radius
  // about a plane point (type 16 with four points).
  int DimbBasePointMark(platform::DeviceContext* dc, const PointRecord& centre, double radius, int stepsPerPi,
                        const PlaneRotation& rotation);
  // Arrow from tail to head (plane points) with the head size.
  int DimbArrow(platform::DeviceContext* dc, const PointRecord& tail, const PointRecord& head, double size,
                const PlaneRotation& rotation);
  // Composes and lays the value text with its tolerances at base b, top t.
  void DimbValueText(platform::DeviceContext* dc, const std::string& value, bool blankBeforeSymmetric,
                     const PointRecord& b, const PointRecord& t, double toleranceSize,
                     const PlaneRotation& rotation);
  // Head size of a progressive kind: the builder's while emitting, else the
  // record's factor times the stored text height.
  double DimbChainArrowSize(double storedHeight) const;
  // The drawing's unit scale that measured lengths are divided by.
  double DimbUnitScale() const;

 public:
  // ==== end DIMB ====

  // ==== Entry: placement, previews, encoders and creation ====
  // Places the dimension line between or beyond A = points[6] and
  // B = points[7] (plane coordinates, room for 12) for a text of height h
  // and width w (tolerance included): orders the ends by the alignment type
  // (points 0/1, 2/4 and 3/5 follow), writes points 6 to 11 (halves 6-7 and
  // 8-9, text base 10 and top 11) and m_nTextAlignment. 0, with the points
  // as they were, for a text location outside 0 to 8 or coincident ends.
  int PlaceDimensionLine(PointRecord* points, double h, double w);
  // The halves 6-7 and 8-9 and the frame of the text at 10-11 (widths w of
  // the text and t of its tolerance) turned out of the plane and drawn.
  void DrawLinePreview(platform::DeviceContext* dc, PointRecord* points, const PlaneRotation& rotation, double w,
                       double t);
  // Linear routines: (dc, entered points e0, e1[, e2], count, draw). Draw 1
  // previews into dc; draw 0 overwrites the points (room for 12) with the
  // twelve defining points. 1 when the points make a dimension, else 0.
  int PreviewLinearX(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearY(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearZ(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearFreeForm(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearAutomatic(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearAlongX(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewLinearAlongY(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  // The routine of the builder's alignment type (baseline and extended
  // builders: along X for 10446, along Y for 10448); 0 for any other type.
  int PreviewLinear(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  // Computes the defining points and writes parts 1 to 3 of the linear
  // settings string into out; the routine's result.
  int EncodeLinear(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  // Creates a linear dimension (type 75, 12 points) or, static, its pieces;
  // count becomes 12 when the points made one.
  void CreateLinear(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Baseline and extended series: entered points P[0] .. P[n-2] measured,
  // P[n-1] the text location (n >= 3). Draw 1 previews each dimension of
  // the series, draw 0 creates each with CreateLinear. points must hold
  // 12 records; it is reused for each dimension. 0 without a plane.
  int PreviewBaseline(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewExtended(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  void CreateBaseline(platform::DeviceContext* dc, PointRecord* points, int& count);
  void CreateExtended(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Angular: vertex, the two leg points and optionally the text location
  // (at least 3, room for 9). Draw 0 overwrites the points with the nine
  // defining points. 0 for coincident points, a zero sweep or a text
  // location on the vertex.
  int PreviewAngular(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int EncodeAngular(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  // Creates an angular dimension (type 74, 9 points) or its pieces; count
  // becomes 9 when the points made one.
  void CreateAngular(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Coordinate: base, feature point and leader end (at least 3, room for
  // 6), in world coordinates. Draw 0 overwrites the points with the six
  // defining points. 0 when the leader end lies on the feature point.
  int PreviewCoordinate(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int EncodeCoordinate(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  void CreateCoordinate(platform::DeviceContext* dc, PointRecord* points, int& count);
  // The visible text of a preview (prefix, value, suffix, a symmetric
  // tolerance) and its stacked tolerance text (empty without).
  std::string PreviewValueText(const std::string& value, std::string* stacked) const;
  // The builder's settings as the encoders take them; field texts lose the
  // control characters that readers cut at.
  DimSettingValues SettingValues() const;

 private:
  int LinearInFrame(platform::DeviceContext* dc, PointRecord* frame, int axis, bool project, int draw,
                    const std::function<void(PointRecord*, int)>& toWorld, PointRecord* out);
  // One dimension of a series from a, b and its text location.
  int SeriesDimension(platform::DeviceContext* dc, const PointRecord& a, const PointRecord& b,
                      const PointRecord& text, PointRecord* points, int draw);
  int PreviewLinearAxis(platform::DeviceContext* dc, PointRecord* points, int count, int draw, int axis);
  int PreviewLinearInPlane(platform::DeviceContext* dc, PointRecord* points, int count, int draw, int axis);
  void DrawLineFrame(platform::DeviceContext* dc, const PointRecord* points, double w, double t,
                     const std::function<void(PointRecord*, int)>& toWorld);
  bool m_bCoordinateZ = false;  // the last coordinate preview showed a z distance
  // The closed frame of a text of width w and tolerance width t from its
  // base and top point (the builder's alignment), turned to the world.
  void DrawTextFrame(platform::DeviceContext* dc, const PointRecord& base, const PointRecord& top, double w,
                     double t, const std::function<void(PointRecord*, int)>& toWorld);
  // Stores a new dimension: the encoded text with its font part and the
  // record (refused with a message when the text exceeds the pool's
  // limit), or, static, runs render over the points. 1 when added.
  int AddDimension(const std::string& encoded, PointRecord* points, int count,
                   const std::function<void(PointRecord*, int)>& render);

 public:
  // ==== end Entry ====
  // ==== Stored dimension edits: expanded geometry, text height, point moves ====
  // The stored dimension of type code `type` (74 to 81) as the points that
  // trace it: its visible lines in order, its dimension arc as a chain and
  // the four corners of its text frame (bottom left, bottom right, top
  // right, top left) last. The list overwrites points from its start and
  // count becomes its length; the array needs room for it (14 for a linear
  // dimension, the arc's points plus 10 for an angular one; a work buffer
  // always has it). Other type codes, and dimensions with fewer points than
  // their kind stores, are left as they are. The builder is made from the
  // stored text; its text members are overwritten.
  void ExpandGeometry(int type, PointRecord* points, int& count);
  // Width of `text` at `height` in the builder's font, as MeasureText gives
  // it, read from a table kept per font for the whole run.
  double StoredTextWidth(const std::string& text, double height);

  // Gives the stored text a new height (world units) by the kind's rule:
  // about its base, its top or its middle, the dimension line of a centred
  // linear or radial dimension re-broken for the new text width. points:
  // the record's point count of defining points, changed in place. A text
  // of no height, or a height that is not a positive finite number, changes
  // nothing.
  void SetTextHeight(PointRecord* points, double height);
  // Re-breaks the line of a centred linear or radial dimension whose text
  // on the line gets a new precision and format; other dimensions keep
  // their points.
  void RecenterText(PointRecord* points, int precision, int format);

  // Drags the defining point at oldPos to newPos (angular, linear, radial,
  // arc, chamfer and coordinate kinds). preview 1: the changed parts are
  // drawn into dc and points is a scratch copy; 0: points (count of them)
  // are reworked for storing. count and text (the stored text with its font
  // part) come back changed only where a kind rebuilds the whole dimension.
  // 1 when the points were reworked (or drawn), 0 when refused.
  int MoveDefiningPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                        int preview, int& count, std::string& text);
  int MoveCoordinatePoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                          int preview, int& count, std::string& text);
  int MoveAngularPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                       int preview, int& count, std::string& text);
  int MoveLinearPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                      int preview, int& count, std::string& text);

 private:
  // The visible text and the stacked tolerance text of a stored dimension
  // whose optional fields were cut (CutOptionalFields): prefix, value,
  // suffix, a symmetric tolerance after a blank; with an upper tolerance a
  // blank and the longer of fields 3 and 4 (field 4 on a tie) as the stack.
  struct StoredText {
    std::string visible;
    std::string stack;  // empty without an upper tolerance
  };
  StoredText ComposeStoredText(const std::string& value);
  // Re-breaks the line of a centred ("C") linear or radial dimension whose
  // line position is 0 for its text going from height d with the stored
  // precision and format to height h with the given ones (precision -1:
  // the stored ones). tiedEnds: a linear inner end on its outer end takes
  // both halves to their outer ends. Other dimensions keep their line.
  void RebreakForText(PointRecord* points, double d, double h, int precision, int format, bool tiedEnds);
  // Width of the text plus k times the width of its stack, at height h.
  double StoredTextWidths(const StoredText& text, double h, double k);
  // The four corners of the frame of a text of width `width` laid from base
  // to top (plane points) with the alignment, turned out of the plane at
  // depth z0 into out[0..4) (out has room for 5).
  void StoredTextFrame(const PointRecord& base, const PointRecord& top, double width, int alignment,
                       const PlaneRotation& rotation, double z0, PointRecord* out);
  // Draws the frame of a moved dimension's text (world base and top, width,
  // the builder's alignment) in the plane of the planeOf points.
  void DrawMovedTextFrame(platform::DeviceContext* dc, const PointRecord* planeOf, int planeCount,
                          const PointRecord& base, const PointRecord& top, double width);

 public:
  // ==== end stored dimension edits ====

  // ==== Arc, chamfer and radial kinds: entry and point moves ====
  // Entry in dimarcentry.cpp, dimchamferentry.cpp and dimradialentry.cpp;
  // point moves in dimmove_chamferarc.cpp and dimmove_radial.cpp.
  // Arc: the first point picks a circle or arc (type 16), the second places
  // the dimension arc. Draw 0 overwrites points 0 to 10 with the eleven
  // defining points. 0 when nothing is picked, the arc spans less than a
  // degree or the location lies inside the chord or too near its line.
  int PreviewArc(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int EncodeArc(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  // Creates an arc dimension (type 77, 11 points) or its pieces; count
  // becomes 11 when the points made one. points has room for 11.
  void CreateArc(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Chamfer: the first point picks a line or plane edge, the others are the
  // leader's points, the last one at the text. Draw 0 overwrites the points
  // with the stored layout (room for count + 4) and sets m_nPointCount.
  int PreviewChamfer(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int EncodeChamfer(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  void CreateChamfer(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Diameter and radius: the first point picks a circle or arc, the others
  // are the leader's points, the last one at the text; the builder's
  // alignment type is the arrangement (10445, 10446, 10448 or 10486; any
  // other refuses). Draw 0 overwrites the points with the stored layout
  // (room for count + 10) and sets m_nPointCount.
  int PreviewDiameter(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewRadius(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int EncodeRadial(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  void CreateRadial(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Whether (px, py) lies on the segment within 0.001: 2 at its start, 1 on
  // it, 0 off it, -1 outside its box (offset 100000), -27 for a segment of
  // no length that is not flat (offset not written).
  static int PointOnSegment(double x1, double y1, double x2, double y2, double px, double py, double* offset);

  // Point moves of the kinds that rebuild the whole dimension from the
  // inputs its entry would take (see MoveDefiningPoint). A chamfer or
  // radial move may return a different count; the points array then needs
  // room for it (count + 12 covers every case).
  int MoveChamferPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                       int preview, int& count, std::string& text);
  int MoveArcPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                   int preview, int& count, std::string& text);
  int MoveRadialPoint(platform::DeviceContext* dc, PointRecord* points, PointRecord oldPos, PointRecord newPos,
                      int preview, int& count, std::string& text);

 private:
  // The text settings a rebuilding move takes from the stored settings
  // string (tolerance size, precision, format, location and orientation),
  // with the text height given; then the optional fields are cut off.
  void ReadMovedTextSettings(double textHeight);
  // Turns the points (in place) into their plane, and both positions with
  // them, the positions at the depth of point 0 there. False when the
  // points make no plane (nothing turned).
  static bool IntoMovePlane(PointRecord* points, int count, PlaneRotation& rotation, PointRecord& oldPos,
                            PointRecord& newPos);
  // The points of the entity of type wantA or wantB nearest to `at` within
  // the dimension pick's aperture (class flags), with the segment index.
  bool PickDimensioned(const PointRecord& at, std::int32_t flags, unsigned wantA, unsigned wantB,
                       std::vector<PointRecord>& points, std::int32_t& segment);
  // Composes the visible text of a value and measures it: text, its width
  // and the width of its tolerance stack.
  struct MeasuredText {
    std::string text;
    double width = 0.0;
    double stackWidth = 0.0;
  };
  using TextMeasure = std::function<MeasuredText(const std::string& value)>;
  // The preview's measure (the application's prefix, suffix and tolerance
  // at the builder's text height) and a stored dimension's (its own cut
  // fields, the renderer's forms, at height h with factor k).
  TextMeasure PreviewMeasure();
  TextMeasure StoredMeasure(double h, double k);
  // The arc dimension of the measured arc c, a1, a2 (plane points) through
  // `through`: eleven plane points into out, the text alignment into
  // m_nTextAlignment. rebuild: a point move's rules; keptText: base and
  // top that stay (or null). Draws instead with draw 1.
  int LayOutArc(platform::DeviceContext* dc, PointRecord c, PointRecord a1, PointRecord a2, PointRecord through,
                bool rebuild, const PointRecord* keptText, const TextMeasure& measure, const PlaneRotation& rotation,
                int draw, PointRecord* out);
  // The chamfer dimension of line a-b with the leader (plane points, from
  // its start at the line to its end at the text): the stored layout in
  // plane points into out and m_nPointCount. rebuild: the stored last leg
  // already carries the text's length; keptText as for the arc.
  int LayOutChamfer(platform::DeviceContext* dc, std::vector<PointRecord> leader, const PointRecord& a,
                    const PointRecord& b, const std::string& value, bool rebuild, const PointRecord* keptText,
                    const TextMeasure& measure, const PlaneRotation& rotation, int draw,
                    std::vector<PointRecord>& out);
  // The radial dimension about centre c of radius r from the list (c, W1,
  // further leader points; plane points) in the arrangement `type`: the
  // stored layout in plane points into out and m_nPointCount. rebuild: a
  // point move's text rule.
  int LayOutRadial(platform::DeviceContext* dc, std::vector<PointRecord> list, const PointRecord& c, double r,
                   std::uint16_t type, bool diameter, bool rebuild, const TextMeasure& measure,
                   const PlaneRotation& rotation, int draw, std::vector<PointRecord>& out);
  int PreviewRadial(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool diameter);
  // The rebuilds of the point moves, in plane points: the dimension laid
  // out anew from the inputs its entry takes, measured and composed from
  // the stored text (cut) at m_dTextHeight with factor m_dToleranceSize.
  // length: the value a chamfer shows; keptText: base and top that stay
  // (or null); arrangement: 1 arrows outside, 2 one arrow, 3 through the
  // centre. preview 1 draws, 0 writes the layout into out.
  int RebuildChamfer(platform::DeviceContext* dc, const std::vector<PointRecord>& leader, const PointRecord& a,
                     const PointRecord& b, double length, const PointRecord* keptText, const PlaneRotation& rotation,
                     int preview, std::vector<PointRecord>& out);
  int RebuildArc(platform::DeviceContext* dc, PointRecord c, PointRecord a1, PointRecord a2,
                 const PointRecord& through, const PointRecord* keptText, const PlaneRotation& rotation,
                 int preview, PointRecord* out);
  int RebuildDiameter(platform::DeviceContext* dc, const std::vector<PointRecord>& list, const PointRecord& c,
                      const PointRecord& r, int arrangement, const PlaneRotation& rotation, int preview,
                      std::vector<PointRecord>& out);
  int RebuildRadius(platform::DeviceContext* dc, const std::vector<PointRecord>& list, const PointRecord& c,
                    const PointRecord& r, int arrangement, const PlaneRotation& rotation, int preview,
                    std::vector<PointRecord>& out);
  // The stored text with the alignment letter after field marker 5 set
  // from m_nTextAlignment (L, C, R).
  std::string TextWithAlignmentLetter() const;

 public:
  // ==== end arc, chamfer and radial kinds ====

  // ==== Progressive chains, pullout and balloon (entry and chain moves) ====
  // Progressive chain: base point, measured points, text point (count >= 2).
  // Draw 1 previews every segment of the chain; draw 0 is the creation's
  // walk (CreateProgressive). 0 for too few points or no plane.
  int PreviewProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  // One segment from S, E and the text point T (2 or 3 points; with 2 the
  // text point is E). Draw 1 draws it; draw 0 overwrites points 0 to 8 (room
  // for 9) with the stored layout and sets m_nTextAlignment. 0 for fewer
  // than 2 points or no plane.
  int BuildProgressiveAlongX(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int BuildProgressiveAlongY(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  // The segment of the builder's alignment type (10446 along x, 10448 along
  // y) with draw 0 and the settings string into out; 0, writing nothing,
  // for any other type or when the segment routine fails.
  int EncodeProgressive(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out);
  // Creates one stored segment (type 79, 9 points) per measured point, or
  // their pieces when static; stops at the first segment that fails.
  void CreateProgressive(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Radius progressive: base point, measured points, text point giving the
  // axis (count >= 2). Draw 1 previews; draw 0 creates one stored dimension
  // (type 78, 7 points) per measured point. Points nearer than 0.001 to the
  // base are skipped. 0 for too few points or no plane.
  int PreviewRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  void CreateRadiusProgressive(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Draws one measured point's 7 plane points (arc, axis line, text frame);
  // 0 with fewer than 7 points. The points are left as they were.
  int DrawRadiusProgressivePreview(platform::DeviceContext* dc, PointRecord* points, int count,
                                   const PlaneRotation& rotation, double depth);
  // Pullout and balloon: leader points then the text location (count >= 2,
  // room for count + 2 and at least 11). Draw 1 previews; draw 0 adds the
  // arrow, the balloon's circle and the text as plain entities. 0 when
  // nothing is built (no text while adding, too few distinct points, no
  // plane) or an entity is refused.
  int PreviewPullout(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  int PreviewBalloon(platform::DeviceContext* dc, PointRecord* points, int count, int draw);
  void CreatePullout(platform::DeviceContext* dc, PointRecord* points, int& count);
  void CreateBalloon(platform::DeviceContext* dc, PointRecord* points, int& count);

  // Chain moves. entity: the dragged member; points: its stored points;
  // preview 1 draws the rebuilt chain into dc, 0 rewrites the points of
  // every member (each keeping its w) and their extents. text receives the
  // settings string of the last rebuilt segment (progressive, commit only).
  // 1 when moved or drawn, 0 when refused.
  int MoveProgressivePoint(platform::DeviceContext* dc, std::int32_t entity, PointRecord* points,
                           PointRecord oldPos, PointRecord newPos, int preview, int count, std::string& text);
  int MoveRadiusProgressivePoint(platform::DeviceContext* dc, std::int32_t entity, PointRecord* points,
                                 PointRecord oldPos, PointRecord newPos, int preview);
  // Rebuilds the members of a chain from its chain list (plane points:
  // base, one point per member, text point) from entity `first` on; first
  // comes back as the last member rewritten. 0 for fewer than 2 entries or
  // a member that cannot be built (members rebuilt before it stay).
  int RegenerateProgressiveChain(platform::DeviceContext* dc, std::int32_t& first, const PointRecord* chain,
                                 int count, std::string& text, const PlaneRotation& rotation, double depth);
  int RegenerateRadiusProgressiveChain(platform::DeviceContext* dc, std::int32_t& first, const PointRecord* chain,
                                       int count, const PlaneRotation& rotation, double depth);

 private:
  // The stored settings of a chain member (its optional fields read from a
  // copy): tolerance size, precision, arrow, format, location, orientation,
  // alignment (a missing letter gives defaultAlignment) and extension type.
  // Returns the stored gap (the current one when none is stored).
  double ReadChainMemberSettings(int defaultAlignment);
  int BuildProgressive(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool alongY);
  // The 7 plane points of the radius progressive member of measured point
  // p (turned frame: the axis runs along +x from base b); prev: the axis
  // point of the member before, updated. False when p lies on the base.
  bool RadiusProgressiveMember(const PointRecord& b, const PointRecord& p, PointRecord& prev, int sx, int sy,
                               PointRecord* out);
  // Pullout and balloon share the leader set-up and the arrow.
  int PulloutOrBalloon(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool balloon);

 public:
  // ==== end progressive chains, pullout and balloon ====
};

// Where points 3 and 4 lie against the line through points 1 and 2: 0 on
// one side, 1 on opposite sides, -1 point 3 on the line, -2 point 4 on it,
// 27 when points 1 and 2 make no line.
int CompareSidesOfLine(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);

// "The dimension text is too long ..." (a settings text over the limit).
inline constexpr unsigned kMsgDimensionTextTooLong = 64938;
