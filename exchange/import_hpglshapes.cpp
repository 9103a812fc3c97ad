// HPGL plots: what the drawing commands add. Shapes are built in user units
// (those of SC, or plotter units) and turned into drawing units when they
// become entities; polygon mode collects points into the polygon buffer
// instead, for EP and FP.
#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/hpglimport.h"
#include "exchange/import.h"

namespace {

constexpr double kPi = 3.1415926535898;
// 760 plotter units make 31 drawing units, so a plotter x of 1282, which is 522 + 760, comes out
// of ToDrawing as 31 before turning and unit scale.
constexpr double kDrawingScale = 31.0 / 760.0;
// These numbers go to AddEntity as the entity type. Arc uses 5 for its elliptical arcs, Wedge uses
// 7.
constexpr int kKindVector = 1, kKindEllipse = 2, kKindText = 3, kKindEllipseArcCw = 5, kKindEllipseArc = 7,
              kKindCircleArc = 16, kKindHatch = 17;

double Radians(double degrees) { return degrees * kPi / 180.0; }

// The number of chords of a sweep: the nearest whole number, one more when
// that falls short.
int Chords(double turns) {
  // The sign is dropped, so callers put it back through the step. 360 / 7 = 51.43 rounds to 51,
  // falls short and becomes 52; 4.5 rounds to 5 and stays. Anything above zero gives at least 1,
  // and the cap keeps the conversion to int in range.
  const double q = std::fabs(turns);
  double k = std::floor(q + 0.5);
  if (k < q) k += 1.0;
  return k > 1e6 ? 1000000 : static_cast<int>(k);
}

// The lower bound also keeps the divisions by the chord angle away from zero. A NaN fails both
// comparisons and is refused.
bool ChordInRange(double chord) { return chord >= 0.1 && chord <= 180.0; }

}  // namespace

// Undoes the user scaling first, which gives plotter units, then shifts and scales to the drawing.
// Plotter point (522, 596) lands on the drawing's origin when the plot is not rotated. Both
// factors are divisors here and must not be zero.
void HpglImport::ToDrawing(double x, double y, double& outX, double& outY) const {
  const double px = (x - m_s.xOffset) / m_s.xFactor;
  const double py = (y - m_s.yOffset) / m_s.yFactor;
  double X = px * kDrawingScale + (-522.0 * kDrawingScale);
  double Y = py * kDrawingScale + (-596.0 * kDrawingScale);
  if (m_s.rotated) {
    // A quarter turn counter-clockwise with a shift: the new x comes from the old y and the new y
    // from the old x. The new x is worked out first because Y is overwritten next.
    const double turnedX = 10259.0 * kDrawingScale - Y;
    Y = X;
    X = turnedX;
  }
  outX = X * m_import.unitScale;
  outY = Y * m_import.unitScale;
}

// Turns the current shape (xs, ys, shapeKind, shapeText) into one or more entities. It works on
// copies, so the state's point lists survive. With the pen up or in polygon mode nothing is added
// and shapeText stays as it was.
void HpglImport::AddShape() {
  if (!m_s.penDown || m_s.polygonMode != 0) return;
  std::vector<double> wx = m_s.xs, wy = m_s.ys;
  const int kind = m_s.shapeKind;
  if (kind == kKindText) {
    // This shifts the pen for the label origin and notes the unshifted place in labelStart, so it
    // has to run before penX and penY are read below.
    LabelOriginOffset();
    const double c = m_s.directionCos, s = m_s.directionSin;
    const double upX = m_s.charHeight * std::cos(m_s.directionAngle + m_s.upAngle);
    const double upY = m_s.charHeight * std::sin(m_s.directionAngle + m_s.upAngle);
    const double x0 = m_s.penX, y0 = m_s.penY;
    const double x1 = x0 + m_s.labelLength * c, y1 = y0 + m_s.labelLength * s;
    // The corners go in the order baseline start, baseline end, top of the start, top of the end.
    wx = {x0, x1, x0 + upX, x1 + upX};
    wy = {y0, y1, y0 + upY, y1 + upY};
  } else if (kind == kKindHatch) {
    if (wx.empty()) return;
    // A ring of the most points an entity takes, with its closing point and
    // its direction point.
    const std::size_t most = static_cast<std::size_t>(kMaxEntityPoints) - 2;
    if (wx.size() > most) {
      // Rounded up so that the thinned ring fits. If most were 4998, 12000 points would give a
      // step of 3 and keep 4000 of them.
      const std::size_t step = (wx.size() + most - 1) / most;
      std::vector<double> tx, ty;
      for (std::size_t i = 0; i < wx.size(); i += step) {
        tx.push_back(wx[i]);
        ty.push_back(wy[i]);
      }
      wx.swap(tx);
      wy.swap(ty);
    }
    // Taken after the thinning. Callers may leave the ring open, because the first point is
    // repeated here. The last point lies one user unit from the first along the fill angle and
    // gives the hatch its direction.
    const double fx = wx.front(), fy = wy.front();
    wx.push_back(fx);
    wy.push_back(fy);
    wx.push_back(fx + std::cos(m_s.fillAngle));
    wy.push_back(fy + std::sin(m_s.fillAngle));
  }
  // A copy, so the font suffix does not get into the state's text.
  std::string text = m_s.shapeText;
  if (kind == kKindText) {
    if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(text);
  }
  CHALVDoc* doc = m_import.document;
  PointRecord* p = m_import.pointBuffer.data();
  // Converts points from..to-1 into the shared point buffer and adds them as one entity. The calls
  // below hold each range to kMaxEntityPoints. Once an entity has been refused, later pieces of
  // the same shape do nothing.
  const auto add = [&](std::size_t from, std::size_t to) {
    if (m_stopped) return;
    const int n = static_cast<int>(to - from);
    for (int i = 0; i < n; ++i) {
      double X = 0, Y = 0;
      ToDrawing(wx[from + static_cast<std::size_t>(i)], wy[from + static_cast<std::size_t>(i)], X, Y);
      p[i] = PointRecord{X, Y, 0.0, 0.0, 0};
    }
    if (doc->AddEntity(static_cast<unsigned>(kind), p, n, text, 1) != 1) {
      // The drawing is full (or out of memory): the rest of the file is not
      // read, and the import takes back what it added.
      m_refusal = EntityRefusedMessage(*doc);
      m_stopped = true;
      return;
    }
    // The entity just added is the last one in the drawing, hence the count minus one.
    doc->SetEntityColor(doc->GetEntityCount() - 1, m_s.penColor);
  };
  const std::size_t most = static_cast<std::size_t>(kMaxEntityPoints);
  // Neighbouring pieces share a point, so the start moves on by most - 1. With a most of 5, 11
  // points go as 0-4, 4-8 and 8-10; with 9 points the loop stops after 4-8 instead of adding a
  // single point.
  if (kind == kKindVector && wx.size() > most) {
    // A long polyline goes on in the next entity from the last point.
    for (std::size_t from = 0; from + 1 < wx.size(); from += most - 1) add(from, std::min(wx.size(), from + most));
  } else if (!wx.empty()) {
    add(0, std::min(wx.size(), most));
  }
  // Cleared so that the next shape does not inherit this one's text.
  m_s.shapeText.clear();
}

// Adds the shape whatever the pen's state and puts the pen back afterwards. Polygon mode still
// holds the shape back, since AddShape tests that separately.
void HpglImport::AddShapePenDown() {
  const bool down = m_s.penDown;
  m_s.penDown = true;
  AddShape();
  m_s.penDown = down;
}

void HpglImport::PlotPoint(double x, double y) {
  // polygonMode is 0 when off, 1 when the next point opens a sub-polygon, and -1 while one is
  // being collected. The opening point is remembered because PolygonMode closes the sub-polygon
  // with it.
  if (m_s.penDown && m_s.polygonMode != 0) {
    m_s.polyX.push_back(x);
    m_s.polyY.push_back(y);
    if (m_s.polygonMode == 1) {
      m_s.subFirstX = x;
      m_s.subFirstY = y;
      m_s.polygonMode = -1;
    }
  }
  m_s.penX = x;
  m_s.penY = y;
  if (m_s.penDown) {
    m_s.xs.push_back(x);
    m_s.ys.push_back(y);
  }
  // Comes after the pen has moved, because SymbolAt centres its character on the pen.
  if (m_s.symbolMode) SymbolAt();
}

// A pen-down run starts at the pen; the first one of a polygon begins it.
static void BeginRun(HpglState& s) {
  s.xs.assign(1, s.penX);
  s.ys.assign(1, s.penY);
  // The pen's place opens the polygon only while the buffer is empty. Switching to -1 here stops
  // PlotPoint from taking the next point as the start.
  if (s.polygonMode == 1 && s.polyX.empty()) {
    s.polyFirstX = s.subFirstX = s.penX;
    s.polyFirstY = s.subFirstY = s.penY;
    s.polyX.push_back(s.penX);
    s.polyY.push_back(s.penY);
    s.polygonMode = -1;
  }
}

void HpglImport::Plot() {
  const int n = m_s.count;
  // Coordinates come in pairs from parameters[1]; an odd count drops the whole command, not just
  // the last number.
  if (n < 2 || n % 2 != 0) return;
  m_s.xs.clear();
  m_s.ys.clear();
  if (m_s.penDown) BeginRun(m_s);
  for (int i = 1; i + 1 <= n; i += 2) {
    double x = m_s.parameters[static_cast<std::size_t>(i)], y = m_s.parameters[static_cast<std::size_t>(i + 1)];
    // PlotPoint moves the pen, so each offset counts from the point before. From (10, 10) the
    // pairs 5,0 and 5,0 give (15, 10) and (20, 10).
    if (m_s.relative) {
      x += m_s.penX;
      y += m_s.penY;
    }
    PlotPoint(x, y);
  }
  m_s.shapeKind = kKindVector;
  AddShape();
  // CharacterPlot without parameters counts its new line from this place.
  m_s.labelStartX = m_s.penX;
  m_s.labelStartY = m_s.penY;
}

// The pen is the arc's start and its distance from the centre is the radius. The sweep is in
// degrees, positive counter-clockwise. The arc becomes a polyline for a chord angle above 5 or in
// polygon mode, which needs points, and a true arc or circle otherwise.
void HpglImport::Arc(bool relative) {
  const int n = m_s.count;
  if (n < 3) return;
  const double* p = m_s.parameters.data();
  double cx = p[1], cy = p[2];
  if (relative) {
    cx += m_s.penX;
    cy += m_s.penY;
  }
  const double sweep = p[3];
  const double chord = n >= 4 ? p[4] : 5.0;
  if (!ChordInRange(chord)) return;
  const double dx = m_s.penX - cx, dy = m_s.penY - cy;
  const double r = std::hypot(dx, dy);
  // No radius or no sweep draws nothing.
  if (!(r > 0.0) || sweep == 0.0) return;
  const double start = std::atan2(dy, dx);
  m_s.xs.clear();
  m_s.ys.clear();
  if (chord > 5.0 || m_s.polygonMode != 0) {
    const int k = Chords(sweep / chord);
    if (k < 1) return;
    // The sweep is shared evenly among the chords and keeps its sign. A sweep of 90 with a chord
    // angle of 20 gives 4.5, so 5 chords of 18 degrees each.
    const double step = sweep * kPi / (k * 180.0);
    m_s.xs.push_back(m_s.penX);
    m_s.ys.push_back(m_s.penY);
    // The arc opens a sub-polygon at the pen. In mode -1 the pen's point is not pushed and only
    // the k new points follow.
    if (m_s.polygonMode == 1) {
      if (m_s.polyX.empty()) {
        m_s.polyFirstX = m_s.penX;
        m_s.polyFirstY = m_s.penY;
      }
      m_s.subFirstX = m_s.penX;
      m_s.subFirstY = m_s.penY;
      m_s.polyX.push_back(m_s.penX);
      m_s.polyY.push_back(m_s.penY);
      m_s.polygonMode = -1;
    }
    for (int i = 1; i <= k; ++i) {
      const double x = cx + r * std::cos(start + i * step), y = cy + r * std::sin(start + i * step);
      m_s.xs.push_back(x);
      m_s.ys.push_back(y);
      if (m_s.polygonMode != 0) {
        m_s.polyX.push_back(x);
        m_s.polyY.push_back(y);
      }
    }
    m_s.penX = m_s.xs.back();
    m_s.penY = m_s.ys.back();
    m_s.shapeKind = kKindVector;
  } else {
    const double endAngle = start + Radians(sweep);
    const double ex = cx + r * std::cos(endAngle), ey = cy + r * std::sin(endAngle);
    // A full circle needs just its centre and a rim point, and the pen stays where it is.
    if (std::fabs(sweep) == 360.0) {
      m_s.xs = {cx, m_s.penX};
      m_s.ys = {cy, m_s.penY};
      m_s.shapeKind = kKindCircleArc;
    } else {
      // Counter-clockwise from the second point to the third.
      const bool negative = sweep < 0.0;
      // A negative sweep runs clockwise, so its ends are swapped. From 90 degrees with a sweep of
      // -90 the stored arc runs from 0 to 90.
      const double sx = negative ? ex : m_s.penX, sy = negative ? ey : m_s.penY;
      const double tx = negative ? m_s.penX : ex, ty = negative ? m_s.penY : ey;
      m_s.xs = {cx, sx, tx};
      m_s.ys = {cy, sy, ty};
      // With unequal factors a circle in user units becomes an ellipse in the drawing. The extra
      // point, one radius along x from the centre, goes with the elliptical kind.
      if (m_s.xFactor != m_s.yFactor) {
        m_s.xs.push_back(cx + r);
        m_s.ys.push_back(cy);
        m_s.shapeKind = kKindEllipseArcCw;
      } else {
        // The plane point a quarter turn on from the start lays the arc
        // face up; a mirroring scale turns it over with the arc.
        const double a = std::atan2(sy - cy, sx - cx) + kPi / 2.0;
        // Two radii from the centre puts the plane point clear of the arc itself.
        m_s.xs.push_back(cx + 2.0 * r * std::cos(a));
        m_s.ys.push_back(cy + 2.0 * r * std::sin(a));
        m_s.shapeKind = kKindCircleArc;
      }
      // The pen goes to the end of the sweep as commanded, even when the stored ends were swapped.
      m_s.penX = ex;
      m_s.penY = ey;
    }
  }
  AddShapePenDown();
}

// The pen is the centre and does not move. As in Arc, a chord angle above 5 or polygon mode asks
// for points.
void HpglImport::Circle() {
  const int n = m_s.count;
  if (n < 1) return;
  const double r = m_s.parameters[1];
  const double chord = n >= 2 ? m_s.parameters[2] : 5.0;
  if (!ChordInRange(chord)) return;
  const double x = m_s.penX, y = m_s.penY;
  m_s.xs.clear();
  m_s.ys.clear();
  if (chord > 5.0 || m_s.polygonMode != 0) {
    const int m = Chords(360.0 / chord);
    const double step = 2.0 * kPi / m;
    for (int i = 0; i <= m; ++i) {
      // The last angle is set to 0 instead of a computed full turn, so the last point equals the
      // first to the bit. PolygonMode compares points exactly and would otherwise add another
      // closing point.
      const double a = i == m ? 0.0 : i * step;
      m_s.xs.push_back(x + r * std::cos(a));
      m_s.ys.push_back(y + r * std::sin(a));
    }
    // The sub-polygon opens on the rim, not at the pen, which is the centre here.
    if (m_s.polygonMode == 1) {
      if (m_s.polyX.empty()) {
        m_s.polyFirstX = m_s.xs[0];
        m_s.polyFirstY = m_s.ys[0];
      }
      m_s.subFirstX = m_s.xs[0];
      m_s.subFirstY = m_s.ys[0];
      m_s.polygonMode = -1;
    }
    if (m_s.polygonMode != 0) {
      m_s.polyX.insert(m_s.polyX.end(), m_s.xs.begin(), m_s.xs.end());
      m_s.polyY.insert(m_s.polyY.end(), m_s.ys.begin(), m_s.ys.end());
    }
    m_s.shapeKind = kKindVector;
  } else if (m_s.xFactor == m_s.yFactor) {
    m_s.xs = {x, x + r};
    m_s.ys = {y, y};
    m_s.shapeKind = kKindCircleArc;
  } else {
    // Centre, end of the radius along x and end of the radius along y: unequal factors make these
    // two different lengths in the drawing.
    m_s.xs = {x, x + r, x};
    m_s.ys = {y, y, y + r};
    m_s.shapeKind = kKindEllipse;
  }
  AddShapePenDown();
}

// The name travels as the text of the hatch entity. The line type matters for fill types 3 and 4
// alone.
const char* HpglImport::FillName() const {
  switch (m_s.fillType) {
    case 3: return m_s.lineTypeNumber != 0 ? "DASH" : "LINES";
    case 4: return m_s.lineTypeNumber != 0 ? "DECKING" : "NET";
    default: return "NET3";
  }
}

void HpglImport::Rectangle(bool relative, bool fill) {
  if (m_s.count < 2 || m_s.polygonMode != 0) return;
  double cx = m_s.parameters[1], cy = m_s.parameters[2];
  if (relative) {
    cx += m_s.penX;
    cy += m_s.penY;
  }
  const double px = m_s.penX, py = m_s.penY;
  // The pen is one corner and the parameters give the opposite one. The four corners are left open
  // because AddShape closes a hatch itself; the outline adds its closing point below.
  m_s.xs = {px, cx, cx, px};
  m_s.ys = {py, py, cy, cy};
  if (fill) {
    m_s.shapeKind = kKindHatch;
    m_s.shapeText = FillName();
  } else {
    m_s.xs.push_back(px);
    m_s.ys.push_back(py);
    m_s.shapeKind = kKindVector;
  }
  AddShapePenDown();
}

// The pen is the wedge's centre and stays there. The outline is made of three entities (radius,
// arc, radius) or one full circle or ellipse; the filled wedge is one hatch ring of chords.
void HpglImport::Wedge(bool fill) {
  const int n = m_s.count;
  if (n < 3 || m_s.polygonMode != 0) return;
  const double r = m_s.parameters[1];
  const double start = Radians(m_s.parameters[2]);
  const double sweepDegrees = m_s.parameters[3];
  const double sweep = Radians(sweepDegrees);
  const double cx = m_s.penX, cy = m_s.penY;
  const bool full = std::fabs(sweepDegrees) == 360.0;
  if (!fill) {
    if (full) {
      const bool circle = m_s.xFactor == m_s.yFactor;
      m_s.xs = circle ? std::vector<double>{cx, cx + r} : std::vector<double>{cx, cx + r, cx};
      m_s.ys = circle ? std::vector<double>{cy, cy} : std::vector<double>{cy, cy, cy + r};
      m_s.shapeKind = circle ? kKindCircleArc : kKindEllipse;
      AddShapePenDown();
      return;
    }
    const double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    const double ex = cx + r * std::cos(start + sweep), ey = cy + r * std::sin(start + sweep);
    m_s.xs = {cx, sx};
    m_s.ys = {cy, sy};
    m_s.shapeKind = kKindVector;
    AddShapePenDown();
    const bool negative = sweepDegrees < 0.0;
    // As in Arc, the stored arc runs counter-clockwise, so a negative sweep swaps its ends. The
    // two radii keep the commanded ends.
    const double ax = negative ? ex : sx, ay = negative ? ey : sy;
    const double bx = negative ? sx : ex, by = negative ? sy : ey;
    m_s.xs = {cx, ax, bx};
    m_s.ys = {cy, ay, by};
    if (m_s.xFactor != m_s.yFactor) {
      m_s.xs.push_back(cx + r);
      m_s.ys.push_back(cy);
      m_s.shapeKind = kKindEllipseArc;
    } else {
      const double a = std::atan2(ay - cy, ax - cx) + kPi / 2.0;
      m_s.xs.push_back(cx + 2.0 * r * std::cos(a));
      m_s.ys.push_back(cy + 2.0 * r * std::sin(a));
      m_s.shapeKind = kKindCircleArc;
    }
    // With no sweep the arc is left out, but both radii are still drawn.
    if (sweepDegrees != 0.0) AddShapePenDown();
    m_s.xs = {ex, cx};
    m_s.ys = {ey, cy};
    m_s.shapeKind = kKindVector;
    AddShapePenDown();
    return;
  }
  const double chord = n >= 4 ? m_s.parameters[4] : 5.0;
  // As for arcs and circles, a chord angle outside 0.1 to 180 draws nothing.
  if (!ChordInRange(chord) || sweepDegrees == 0.0) return;
  const int k = Chords(sweepDegrees / chord);
  // Chords drops the sign and this division brings it back: a sweep of -90 with a chord angle of 5
  // gives 18 steps of -5 degrees. A sweep other than zero gives at least one chord, so k is not
  // zero.
  const double step = sweep / k;
  m_s.xs.clear();
  m_s.ys.clear();
  // A partial wedge starts and ends at its centre. A full one is the rim alone; the centre would
  // add a cut from rim to centre.
  if (!full) {
    m_s.xs.push_back(cx);
    m_s.ys.push_back(cy);
  }
  for (int i = 0; i <= k; ++i) {
    m_s.xs.push_back(cx + r * std::cos(start + i * step));
    m_s.ys.push_back(cy + r * std::sin(start + i * step));
  }
  if (!full) {
    m_s.xs.push_back(cx);
    m_s.ys.push_back(cy);
  }
  m_s.shapeKind = kKindHatch;
  m_s.shapeText = FillName();
  AddShapePenDown();
}

// 0 empties the buffer and starts a polygon, 1 closes the sub-polygon and waits for the next, and
// other values close it and leave polygon mode.
void HpglImport::PolygonMode() {
  if (m_s.count < 1) return;
  const double v = std::floor(m_s.parameters[1] + 0.5);
  if (v == 0.0) {
    m_s.polyX.clear();
    m_s.polyY.clear();
    m_s.subEnds.clear();
    m_s.polygonMode = 1;
    return;
  }
  if (!m_s.polyX.empty()) {
    const auto last = [&] { return std::make_pair(m_s.polyX.back(), m_s.polyY.back()); };
    // A later sub-polygon is closed on its own start first, then led back to the polygon's start,
    // so the buffer stays one connected ring for filling. With the polygon starting at (0, 0), a
    // second part from (5, 5) gets (5, 5) and then (0, 0) appended.
    if (!m_s.subEnds.empty() && last() != std::make_pair(m_s.subFirstX, m_s.subFirstY)) {
      m_s.polyX.push_back(m_s.subFirstX);
      m_s.polyY.push_back(m_s.subFirstY);
    }
    if (last() != std::make_pair(m_s.polyFirstX, m_s.polyFirstY)) {
      m_s.polyX.push_back(m_s.polyFirstX);
      m_s.polyY.push_back(m_s.polyFirstY);
    }
    // Each entry is the index just past the sub-polygon's last point.
    m_s.subEnds.push_back(m_s.polyX.size());
  }
  m_s.polygonMode = v == 1.0 ? 1 : 0;
}

// Works once polygon mode has ended. The buffer is kept, so a polygon can be both filled and
// edged. Filling takes it whole as one ring; edging makes a polyline of each sub-polygon.
void HpglImport::PolygonOut(bool fill) {
  if (m_s.polygonMode != 0 || m_s.polyX.empty()) return;
  const std::vector<double> savedX = m_s.xs, savedY = m_s.ys;
  if (fill) {
    m_s.xs = m_s.polyX;
    m_s.ys = m_s.polyY;
    m_s.shapeKind = kKindHatch;
    m_s.shapeText = FillName();
    AddShapePenDown();
  } else {
    std::size_t from = 0;
    for (std::size_t k = 0; k < m_s.subEnds.size(); ++k) {
      std::size_t to = std::min(m_s.subEnds[k], m_s.polyX.size());
      // Later sub-polygons leave out their return to the polygon's start.
      if (k > 0 && to > from + 1) --to;
      if (to > from + 1) {
        m_s.xs.assign(m_s.polyX.begin() + static_cast<std::ptrdiff_t>(from),
                      m_s.polyX.begin() + static_cast<std::ptrdiff_t>(to));
        m_s.ys.assign(m_s.polyY.begin() + static_cast<std::ptrdiff_t>(from),
                      m_s.polyY.begin() + static_cast<std::ptrdiff_t>(to));
        m_s.shapeKind = kKindVector;
        AddShapePenDown();
      }
      // Counts from the stored end, not the shortened one, so the dropped point is skipped. Ends
      // of 5 and 10 give points 0-4 and 5-8.
      from = m_s.subEnds[k];
    }
  }
  m_s.xs = savedX;
  m_s.ys = savedY;
}

// Works out the direction, character size and slant from the label settings. It runs before each
// label, symbol or character, as P1, P2 or the scale may have changed.
void HpglImport::LabelSetup() {
  double run = m_s.directionRun;
  const double rise = m_s.directionRise;
  // The run is stretched by the shape of the P1-P2 frame. In a frame 200 wide and 100 high, a run
  // and rise of 1 become 2 and 1, about 26.6 degrees. A frame without height would divide by zero
  // and is left out.
  if (m_s.directionRelative && m_s.p2y != m_s.p1y) run *= (m_s.p2x - m_s.p1x) / (m_s.p2y - m_s.p1y);
  const double length = std::hypot(run, rise);
  // A direction of no length keeps the angle, sine and cosine from before.
  if (length > 0.0 && std::isfinite(length)) {
    m_s.directionAngle = std::atan2(rise, run);
    m_s.directionSin = rise / length;
    m_s.directionCos = run / length;
  }
  if (m_s.sizeRelative) {
    // Here the size values are percentages of the P1-P2 distances, in spite of the names. The
    // factor turns plotter units into user units.
    m_s.charWidth = (m_s.p2x - m_s.p1x) / 100.0 * m_s.charWidthCm * m_s.xFactor;
    m_s.charHeight = (m_s.p2y - m_s.p1y) / 100.0 * m_s.charHeightCm * m_s.yFactor;
  } else {
    // 400 plotter units make a centimetre, so 0.5 cm is 200 of them before the factor.
    m_s.charWidth = m_s.charWidthCm * 400.0 * m_s.xFactor;
    m_s.charHeight = m_s.charHeightCm * 400.0 * m_s.yFactor;
  }
  // Measured from the baseline: a slant of 0 gives 90 degrees, a slant of 1 gives 45.
  m_s.upAngle = 1.5707963267949 - std::atan(m_s.slant);
}

void HpglImport::LabelOriginOffset() {
  // The unshifted pen is kept: carriage returns and the advance after the text count from it, not
  // from the shifted start.
  m_s.labelStartX = m_s.penX;
  m_s.labelStartY = m_s.penY;
  const double L = m_s.labelLength, w = m_s.charWidth, h = m_s.charHeight;
  double a = 0, u = 0;
  // a shifts along the text and u across it. Origin 5 with a length of 10 and a height of 2 shifts
  // by -5 and -1, which centres the text on the pen. Numbers not listed shift nothing.
  switch (m_s.labelOrigin) {
    case 2: u = -0.5 * h; break;
    case 3: u = -h; break;
    case 4: a = -0.5 * L; break;
    case 5: a = -0.5 * L, u = -0.5 * h; break;
    case 6: a = -0.5 * L, u = -h; break;
    case 7: a = -L; break;
    case 8: a = -L, u = -0.5 * h; break;
    case 9: a = -L, u = -h; break;
    case 11: a = 0.5 * w, u = 0.5 * h; break;
    case 12: a = 0.5 * w, u = -0.5 * h; break;
    case 13: a = 0.5 * w, u = -1.5 * h; break;
    case 14: a = -0.5 * L, u = 0.5 * h; break;
    case 15: a = -0.5 * L, u = -0.5 * h; break;
    case 16: a = -0.5 * L, u = -1.5 * h; break;
    case 17: a = -0.5 * w - L, u = 0.5 * h; break;
    case 18: a = -0.5 * w - L, u = -0.5 * h; break;
    case 19: a = -0.5 * w - L, u = -1.5 * h; break;
    default: break;
  }
  const double c = m_s.directionCos, s = m_s.directionSin;
  m_s.penX += a * c - u * s;
  m_s.penY += u * c + a * s;
}

void HpglImport::AddLabelText(const std::string& text) {
  if (text.empty()) return;
  const double n = static_cast<double>(text.size());
  // Each character takes 1.5 widths, less the gap after the last: 4 characters are 5.5 widths
  // long. The advance below adds the gap back and moves the pen 6 widths.
  m_s.labelLength = (1.5 * n - 0.5) * m_s.charWidth;
  m_s.shapeKind = kKindText;
  m_s.shapeText = text;
  AddShape();
  const double advance = m_s.charWidth / 2.0 + m_s.labelLength;
  m_s.penX = m_s.labelStartX + advance * m_s.directionCos;
  m_s.penY = m_s.labelStartY + advance * m_s.directionSin;
}

void HpglImport::Label() {
  if (m_s.polygonMode != 0) return;
  const bool down = m_s.penDown;
  m_s.penDown = true;
  LabelSetup();
  std::string text;
  // Printable characters gather into a run. A control character first adds the run, because a
  // return or line feed moves from where the text ends.
  while (NextChar()) {
    if (m_s.raw == m_s.labelTerminator) break;
    const auto c = static_cast<unsigned char>(m_s.raw);
    if (c >= 32 && c <= 127) {
      text.push_back(m_s.raw);
      continue;
    }
    AddLabelText(text);
    text.clear();
    // A line feed is two character heights at right angles to the text; for level text that is
    // straight down.
    const double downX = 2.0 * m_s.charHeight * m_s.directionSin;
    const double downY = -2.0 * m_s.charHeight * m_s.directionCos;
    if (c == 13) {
      m_s.penX = m_s.labelStartX;
      m_s.penY = m_s.labelStartY;
    } else if (c == 10) {
      m_s.penX += downX;
      m_s.penY += downY;
      // The line's start moves down with the pen, so a return and a line feed reach the same place
      // in either order.
      m_s.labelStartX += downX;
      m_s.labelStartY += downY;
    }
  }
  AddLabelText(text);
  m_s.penDown = down;
}

// Draws the symbol as a one-character label with origin 5. AddLabelText changes the pen, kind and
// text, so all are saved and put back, and the caller's run of points goes on undisturbed.
void HpglImport::SymbolAt() {
  const int origin = m_s.labelOrigin;
  const bool down = m_s.penDown;
  const double x = m_s.penX, y = m_s.penY;
  const int kind = m_s.shapeKind;
  const std::string text = m_s.shapeText;
  LabelSetup();
  m_s.labelOrigin = 5;
  m_s.penDown = true;
  AddLabelText(std::string(1, m_s.symbolCharacter));
  m_s.labelOrigin = origin;
  m_s.penDown = down;
  m_s.penX = x;
  m_s.penY = y;
  m_s.shapeKind = kind;
  m_s.shapeText = text;
}

void HpglImport::CharacterPlot() {
  if (m_s.count == 1) return;
  LabelSetup();
  const double c = m_s.directionCos, s = m_s.directionSin;
  // Without parameters the pen goes to the start of the next line, two character heights below the
  // last start.
  if (m_s.count == 0) {
    m_s.labelStartX += 2.0 * m_s.charHeight * s;
    m_s.labelStartY -= 2.0 * m_s.charHeight * c;
    m_s.penX = m_s.labelStartX;
    m_s.penY = m_s.labelStartY;
    return;
  }
  // The parameters count character cells, 1.5 widths by 2 heights. (1, -1) means one cell on and
  // one line down.
  const double along = 1.5 * m_s.charWidth * m_s.parameters[1];
  const double across = 2.0 * m_s.charHeight * m_s.parameters[2];
  m_s.penX += along * c - across * s;
  m_s.penY += along * s + across * c;
}

// Draws a character from pairs of offsets on a grid, mixed with pen-up (-9999 or less) and
// pen-down (9999 or more) marks. The pen starts up, and its state is put back at the end.
void HpglImport::UserCharacter() {
  const int n = m_s.count;
  if (n < 4 || m_s.polygonMode != 0) return;
  const bool down = m_s.penDown;
  m_s.penDown = false;
  LabelSetup();
  LabelOriginOffset();
  const double c = m_s.directionCos, s = m_s.directionSin;
  const double w = m_s.charWidth, h = m_s.charHeight;
  const double cosUp = std::cos(m_s.directionAngle + m_s.upAngle);
  const double baseX = m_s.penX, baseY = m_s.penY;
  const auto point = [&](double gx, double gy, double& x, double& y) {
    // 32 grid units make one character height or width, so a gy of 16 is half the height.
    const double v = gy / 32.0 * h;
    const double along = v * cosUp + gx / 32.0 * w;
    x = baseX + along * c - v * s;
    y = baseY + along * s + v * c;
  };
  const auto addStroke = [&] {
    if (m_s.xs.size() >= 2) {
      m_s.shapeKind = kKindVector;
      AddShape();
    }
  };
  double gx = 0, gy = 0, dx = 0;
  bool half = false;
  m_s.xs.clear();
  m_s.ys.clear();
  for (int i = 1; i <= n; ++i) {
    const double v = m_s.parameters[static_cast<std::size_t>(i)];
    if (v <= -9999.0) {
      // The stroke is added before the pen goes up, because AddShape adds nothing with the pen up.
      addStroke();
      m_s.penDown = false;
      m_s.xs.clear();
      m_s.ys.clear();
      half = false;
    } else if (v >= 9999.0) {
      m_s.penDown = true;
      double x = 0, y = 0;
      point(gx, gy, x, y);
      m_s.xs.assign(1, x);
      m_s.ys.assign(1, y);
      half = false;
    } else if (!half) {
      // The first number of a pair waits for the second; a pen mark in between drops it.
      dx = v;
      half = true;
    } else {
      half = false;
      // Offsets add up with the pen up as well, which is how the next stroke gets its start.
      gx += dx;
      gy += v;
      if (m_s.penDown) {
        double x = 0, y = 0;
        point(gx, gy, x, y);
        m_s.xs.push_back(x);
        m_s.ys.push_back(y);
      }
    }
  }
  if (m_s.penDown) addStroke();
  m_s.xs.clear();
  m_s.ys.clear();
  // The pen moves one cell on from the unshifted start that LabelOriginOffset noted.
  m_s.penX = m_s.labelStartX + 1.5 * w * c;
  m_s.penY = m_s.labelStartY + 1.5 * w * s;
  m_s.penDown = down;
}

void HpglImport::TickX() {
  if (m_s.polygonMode != 0) return;
  m_s.xs = {m_s.penX, m_s.penX};
  // tick[2] is the length above the pen and tick[3] the length below; TickY uses tick[0] to the
  // right and tick[1] to the left. The pen does not move.
  m_s.ys = {m_s.penY + m_s.tick[2], m_s.penY - m_s.tick[3]};
  m_s.shapeKind = kKindVector;
  AddShapePenDown();
}

void HpglImport::TickY() {
  if (m_s.polygonMode != 0) return;
  m_s.xs = {m_s.penX + m_s.tick[0], m_s.penX - m_s.tick[1]};
  m_s.ys = {m_s.penY, m_s.penY};
  m_s.shapeKind = kKindVector;
  AddShapePenDown();
}

// Reads one number at m_s.position. With base 32 and threshold 95, bytes 67 and 96 are digits 4
// and 1, so 1 * 32 + 4 = 36 and the value is 18; a first byte of 68 gives 37 and so -18. With 2
// fraction bits, 18 becomes 4.5. False when the input ends first or the number is too long.
bool HpglImport::DecodeNumber(double& value) {
  // Digits of the base, the least significant first; the last one at or
  // above the threshold.
  double digits[20];
  int k = 0;
  while (true) {
    if (m_s.position >= m_s.bytes.size()) return false;
    const int b = static_cast<unsigned char>(m_s.bytes[m_s.position++]);
    // Bytes below the digits (blanks, line ends) are no part of a number.
    if (b < 63) continue;
    if (b >= m_s.encodedThreshold) {
      digits[k++] = b - m_s.encodedThreshold;
      break;
    }
    // Leaves the last of the 20 places for the closing digit.
    if (k == 19) return false;
    digits[k++] = b - 63;
  }
  double v = 0.0;
  for (int i = k - 1; i >= 0; --i) v = v * m_s.encodedBase + digits[i];
  // The lowest bit is the sign. Both bases are even numbers, so the first digit alone tells it.
  const bool negative = static_cast<int>(digits[0]) % 2 != 0;
  const double magnitude = std::floor(v / 2.0);
  value = negative ? -magnitude : magnitude;
  value = std::ldexp(value, -m_s.fractionBits);
  return true;
}

// Reads flags and coordinate pairs straight from the bytes up to the semicolon. Flags have codes
// below 63, so they cannot be mistaken for digits. Pairs are offsets from the pen unless marked
// absolute.
void HpglImport::EncodedPolyline() {
  const bool down = m_s.penDown;
  bool absoluteNext = false, penUpNext = false;
  m_s.penDown = true;
  // A run of points drawn from the pen, added when the pen lifts, a pen is
  // chosen or the polyline ends.
  const auto flush = [&](bool goOn) {
    if (m_s.xs.size() >= 2) {
      if (m_s.polygonMode == 0) {
        // The last run is the polygon EP and FP work on.
        m_s.polyX = m_s.xs;
        m_s.polyY = m_s.ys;
        m_s.subEnds.assign(1, m_s.polyX.size());
      }
      m_s.shapeKind = kKindVector;
      AddShape();
    }
    // After a pen change the next run starts where this one ended, so the line goes on without a
    // gap.
    if (goOn) BeginRun(m_s);
  };
  m_s.xs.clear();
  m_s.ys.clear();
  bool started = false;
  while (m_s.position < m_s.bytes.size()) {
    if (!Poll()) break;
    const char b = m_s.bytes[m_s.position];
    if (b == ';') break;
    if (b == ':') {
      ++m_s.position;
      double pen = 0;
      if (!DecodeNumber(pen)) break;
      // The run is added before SelectPen, so it keeps the old pen's color.
      if (started) flush(true);
      m_s.parameters[1] = pen;
      m_s.count = 1;
      SelectPen();
      m_s.count = 0;
      continue;
    }
    if (b == '<') {
      ++m_s.position;
      penUpNext = true;
      continue;
    }
    if (b == '=') {
      ++m_s.position;
      absoluteNext = true;
      continue;
    }
    if (b == '>') {
      ++m_s.position;
      const int bits = m_s.fractionBits;
      // The count of fraction bits is itself a whole number and is read without any. A value
      // outside 0 to 26 brings back the old count.
      m_s.fractionBits = 0;
      double value = 0;
      if (!DecodeNumber(value)) break;
      m_s.fractionBits = value >= 0 && value <= 26 ? static_cast<int>(value) : bits;
      continue;
    }
    if (b == '7') {
      ++m_s.position;
      m_s.encodedThreshold = 95;
      m_s.encodedBase = 32;
      continue;
    }
    if (static_cast<unsigned char>(b) < 63) {
      ++m_s.position;
      continue;
    }
    double x = 0, y = 0;
    if (!DecodeNumber(x) || !DecodeNumber(y)) break;
    if (!absoluteNext) {
      x += m_s.penX;
      y += m_s.penY;
    }
    absoluteNext = false;
    if (penUpNext) {
      // The pen goes up for this pair: the run so far is done.
      penUpNext = false;
      if (started) flush(false);
      m_s.penX = x;
      m_s.penY = y;
      m_s.xs.clear();
      m_s.ys.clear();
      started = false;
    } else {
      if (!started) {
        // Begun with the first drawn pair, so the run starts from wherever pen-up pairs have left
        // the pen.
        BeginRun(m_s);
        started = true;
      }
      const bool symbols = m_s.symbolMode;
      // PlotPoint would otherwise put a symbol at each point.
      m_s.symbolMode = false;
      PlotPoint(x, y);
      m_s.symbolMode = symbols;
    }
    m_s.labelStartX = m_s.penX;
    m_s.labelStartY = m_s.penY;
  }
  if (started) flush(false);
  m_s.xs.clear();
  m_s.ys.clear();
  m_s.penDown = down;
}
