#pragma once
// The TrueType text engine: lays out, draws and creates the text entities
// (3-D text, 2-D text, attributes, text along an arc, text blocks) from glyph
// outlines.
//
// One engine holds one text, the record it belongs to (or will become), the
// font read from the text's font part and the layout state of the operation
// in progress. The store paths measure with the engine's own font; the draw
// paths (render flag 2) draw into the device context they are given and,
// while the entity drawer has one, into the view's back buffer as well.
//
//   hvtext.cpp      the object, its font part, the render entries
//   textlayout.cpp  outline text: the box, the bilinear map, the glyph walk;
//                   the screen-text layout
//   textdraw.cpp    drawing: glyph contours filled or outlined, screen text
//   arctext.cpp     text along an arc: definition, creation, drawing, point
//                   moves and the feedback band
//   textblock.cpp   text blocks: the lines of the application's text
//                   content created as texts, and the block's feedback
#include <cstdint>
#include <string>
#include <vector>

#include "core/plane.h"
#include "core/records.h"
#include "platform/draw/dc.h"
#include "platform/draw/glyphoutline.h"
#include "view/draw/clip.h"

class CHALVDoc;
class CHALVView;

// Render flags of RenderText and RenderArcText.
enum TextRenderFlags : int {
  kTextRenderStore = 1,
  kTextRenderDraw = 2,
  kTextRenderVector = 4,
};

// The font description read from a font part (the fields the engine uses).
struct TextLogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;  // at most kFaceNameMax characters
  static constexpr std::size_t kFaceNameMax = 31;
};

class CHVText {
 public:
  static constexpr std::size_t kTextMax = 260;  // working text, terminator included
  static constexpr char kFontPartMarker = '\x14';  // the text font suffix marker

  CHVText();
  // header may be null (feedback, previews): the record then has type 0.
  CHVText(CHALVDoc* document, CHALVView* view, const std::string& text, const EntityRecord* header);
  CHVText(const CHVText&) = delete;
  CHVText& operator=(const CHVText&) = delete;
  ~CHVText();

  void SetTextEntity(const std::string& text, const EntityRecord& header);
  int ParseFontSpec(int height);
  void AppendFontSuffix();

  // Texts of types 3, 13 and 15; count becomes 4.
  void RenderText(platform::DeviceContext* dc, PointRecord* points, int& count, int flags, int screenChoice);
  // Stored arc text (type 22), at least 3 points.
  void RenderArcText(platform::DeviceContext* dc, PointRecord* points, int count, int flags);

  int LayoutOutlineText(platform::DeviceContext* dc, PointRecord* points, int& count, int alignment);
  static int FitBilinearMap(const PointRecord* source, const PointRecord* destination, double* map);
  void DrawGlyphOutlines(platform::DeviceContext* dc, PointRecord* box, int count, std::int32_t colour, int alignment);
  int LayoutScreenText(platform::DeviceContext* dc, PointRecord* points, int& count, int alignment);
  // Draws a laid-out screen text (box p0..p4 in view coordinates) with the
  // device's text output, or its box when it is too small to read.
  void DrawScreenText(platform::DeviceContext* dc, PointRecord* box, int count, std::int32_t colour, int alignment);
  int DrawArcGlyphs(platform::DeviceContext* dc, PointRecord* points, int& count);

  // Text along an arc (type 22, seven points; see arctext.cpp).
  void LayoutArcText(platform::DeviceContext* dc, PointRecord* points, int& count);
  // Creates the arc text from three entered points (count 3). 1 when an
  // entity (or its outlines) was added, 0 when the points give no arc.
  int CreateArcText(platform::DeviceContext* dc, PointRecord* points, int& count);
  int MoveArcTextPoint(platform::DeviceContext* dc, PointRecord* points, const PointRecord& oldPoint,
                       const PointRecord& newPoint, int preview);
  void DrawArcTextPreview(platform::DeviceContext* dc, PointRecord* points, int& count);

  // Text Block: the application's text content laid out line by line from
  // the upper left corner points[0] (points[1] the direction, points[2] the
  // plane; fewer are completed from the text angle), each line of at most
  // 200 bytes created as a 3-D text. Nothing without content or points.
  void CreateVectorText(platform::DeviceContext* dc, PointRecord* points, int& count);
  // The block's outline rectangle as feedback, its size measured once and
  // kept while the application's Text Block switch says the options are
  // unchanged.
  void DrawTextPreview(platform::DeviceContext* dc, PointRecord* points, int& count);
  // The block size the feedback measured last (world units).
  struct BlockSize {
    double width = 0.0;
    double height = 0.0;
  };
  static BlockSize& MeasuredBlockSize();

  // The width of the text (its font part left out) when its capital H is
  // height high, measured with the engine's own font; 0 for an empty text.
  double MeasureWidth(double height) const;

  // State read by tests and callers.
  const std::string& Text() const { return m_text; }
  const std::string& FullText() const { return m_fullText; }
  const std::string& FaceName() const { return m_faceName; }
  const TextLogFont& LogFont() const { return m_logFont; }
  const EntityRecord& Header() const { return m_header; }
  bool HasFont() const { return m_font.IsValid(); }
  int Bold() const { return m_bold; }
  int Italic() const { return m_italic; }
  double TextHeight() const { return m_height; }
  double Angle() const { return m_angle; }
  double XScale() const { return m_xScale; }
  void SetVectorForm(int on) { m_vectorForm = on; }
  void SetEntityKey(std::int32_t key) { m_entityKey = key; }
  // The text the feedback band measures instead of the running command's
  // (tools and tests without a command).
  void SetPreviewText(const std::string& text) { m_previewText = text; }
  // Lets a caller ask for a font that is never substituted (an unknown face
  // then gives an engine without font).
  void SetFontSubstitution(bool on);

 private:
  struct Measure {
    double totalAdvance = 0.0;
    double capitalH = 0.0;
  };
  void RecreateFont();
  Measure MeasureText(const platform::GlyphFont& font, const platform::GlyphMatrix& m = {}) const;
  std::vector<std::uint32_t> CharacterCodes(const std::string& text) const;
  // Glyph points into the text plane: the point moved by the pen, then the
  // bilinear map x' = a*x + b*y + c*x*y + d (likewise y' by the last four
  // coefficients); the identity coefficients leave the move alone.
  struct GlyphPlaneMap {
    double coefficients[8] = {1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    double penX = 0.0;
    double penY = 0.0;
    platform::GlyphPoint operator()(const platform::GlyphPoint& g) const {
      const double x = penX + g.x, y = penY + g.y;
      const double* m = coefficients;
      return platform::GlyphPoint{m[0] * x + m[1] * y + m[2] * x * y + m[3], m[4] * x + m[5] * y + m[6] * x * y + m[7]};
    }
  };
  // The running state of one glyph walk: the map into the text plane, the
  // curve steps and the polyline being joined.
  struct GlyphWalk {
    GlyphPlaneMap map;
    double depth = 0.0;
    int steps = 12;
    bool create = false;  // vector-form creation: flushed polylines become entities
    bool draw = false;    // draw mode: flushed polylines are kept as the glyph's contours
    platform::DeviceContext* dc = nullptr;  // where draw mode draws
    // Points in the text plane, at the depth, until they are drawn or created:
    // the glyph's contours one after another, then from runStart the
    // polyline being joined.
    std::vector<platform::GlyphPoint> contourPoints;
    std::vector<int> contourCounts;
    std::size_t runStart = 0;
    void ForgetContours() {
      contourPoints.clear();
      contourCounts.clear();
      runStart = 0;
    }
    // Work lists kept from walk to walk so that their storage is reused.
    std::vector<platform::GlyphPoint> piece;  // the curve piece being joined
    std::vector<double> fractions;            // the curve parameters of the steps
    std::vector<PointRecord> world;           // world points of a created polyline or an animated glyph
    std::vector<platform::IntPoint> client;   // a filled glyph's client points
    std::vector<ProjectedPoint> projected;    // an outlined contour's device points
  };
  // The engine's walk, its settings back at their defaults and its lists
  // emptied (their storage kept).
  GlyphWalk& BeginWalk();
  bool WalkOutline(GlyphWalk& walk, const platform::GlyphOutline& outline) const;
  bool FlushPolyline(GlyphWalk& walk) const;
  // Draws the contours of one glyph (plane points): filled with the null pen
  // and the selected brush, or each outlined; then forgets them.
  void PaintContours(platform::DeviceContext* dc, GlyphWalk& walk, bool fill) const;
  // The closed world polyline, drawn as the entity drawer draws lines.
  void DrawWorldPolyline(platform::DeviceContext* dc, PointRecord* points, int count) const;
  // The arc definition (centre, start, end, direction) of three entered
  // points; false when they give none.
  static bool DefineArcFromEntered(PointRecord* points, int& count);
  int ApplyRenderFlags(int flags);
  // The block's plane from its entered points (completed to three) and the
  // base-line angle; false when they span none. o: the upper left corner in
  // the plane.
  bool TextBlockFrame(PointRecord* points, int count, PointRecord& o, double& angle);

  CHALVView* m_pView = nullptr;
  CHALVDoc* m_pDocument = nullptr;
  std::string m_text;      // without the font part once it was read
  std::string m_fullText;  // with the font part: what entities store
  std::string m_faceName;
  TextLogFont m_logFont;
  int m_storeMode = 0;
  int m_drawMode = 0;
  EntityRecord m_header{};
  double m_xScale = 0.0;
  PlaneRotation m_planeRotation{1.0, 0.0, 1.0, 0.0};
  double m_originX = 0.0;
  double m_originY = 0.0;
  int m_screenLayout = 0;
  double m_angle = 0.0;
  double m_height = 8.0;
  int m_bold = 0;
  int m_italic = 0;
  int m_alignment = 0;
  double m_width = 0.0;
  int m_vectorForm = 0;
  platform::GlyphFaceCache m_faces;  // this engine's open faces
  GlyphWalk m_walk;
  platform::GlyphFont m_font;
  std::int32_t m_nullPenColour = 0x02FFFFFF;
  std::int32_t m_entityKey = 0;
  bool m_substitute = true;
  std::string m_previewText;
};
