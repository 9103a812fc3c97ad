// Text blocks: the application's multi-line text content placed from its
// upper left corner, one 3-D text per line (or per 200-byte piece of a
// longer line), and the outline rectangle of the block as feedback.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/plane.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"

namespace {

constexpr double kQuarterTurn = 1.5707963267949;
constexpr std::size_t kPieceBytes = 200;
constexpr double kSamePlace = 0.001;

struct BlockSettings {
  std::string content;
  double lineSpacing = 1.0;  // text heights between two lines
};

BlockSettings CurrentBlock() {
  BlockSettings b;
  if (const CHALVApp* app = HalvApp()) {
    b.content = app->GetTextContent();
    b.lineSpacing = app->m_cmdOptions.textBlockFactor;
  }
  return b;
}

// The lines of the content (up to a carriage return; the line feed after it
// is skipped), each cut into pieces of at most 200 bytes with tabs as
// spaces. An empty line is one space. The content is read whole, however
// long it is.
std::vector<std::vector<std::string>> BlockLines(const std::string& content) {
  std::vector<std::vector<std::string>> lines;
  std::size_t at = 0;
  // A break is \r or \r\n, so "A\r\n\r\nB" gives the lines "A", " " and "B". A break at the very
  // end of the content adds no further line.
  while (at < content.size()) {
    const std::size_t cr = content.find('\r', at);
    std::string line = content.substr(at, cr == std::string::npos ? std::string::npos : cr - at);
    if (cr == std::string::npos) {
      at = content.size();
    } else {
      at = cr + 1;
      if (at < content.size() && content[at] == '\n') ++at;
    }
    // Without this space the cutting loop would yield no piece for an empty line, and
    // CreateVectorText, which steps down once per piece, would close up the gap.
    if (line.empty()) line.push_back(' ');
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::vector<std::string> pieces;
    for (std::size_t p = 0; p < line.size(); p += kPieceBytes) pieces.push_back(line.substr(p, kPieceBytes));
    lines.push_back(std::move(pieces));
  }
  return lines;
}

PointRecord Offset(const PointRecord& p, double angle, double length) {
  PointRecord r = p;
  r.x += std::cos(angle) * length;
  r.y += std::sin(angle) * length;
  return r;
}

}  // namespace

CHVText::BlockSize& CHVText::MeasuredBlockSize() {
  static BlockSize size;
  return size;
}

// Finds the block's plane from one to three points, leaves its rotation in m_planeRotation and
// returns the first point as o in plane coordinates. points must hold at least one entry, which
// both callers check. On false, o is not written.
bool CHVText::TextBlockFrame(PointRecord* points, int count, PointRecord& o, double& angle) {
  PointRecord p[3] = {points[0], count > 1 ? points[1] : points[0], count > 2 ? points[2] : points[0]};
  angle = m_angle;
  // One point fixes no plane, so two more are made, one unit along the text angle and one unit
  // square to it, at the same z.
  if (count == 1) {
    p[1].x += std::cos(angle);
    p[1].y += std::sin(angle);
    p[2].x -= std::sin(angle);
    p[2].y += std::cos(angle);
  } else if (count == 2) {
    // The third point must not lie on the line through the first two. For (0,0,0) and (0,5,0),
    // which share x and z, it becomes (1,0,0); for (0,0,0) and (5,0,0) it becomes (0,1,0).
    const bool sameXZ = std::fabs(p[0].x - p[1].x) <= kSamePlace && std::fabs(p[0].z - p[1].z) <= kSamePlace;
    p[2] = p[0];
    if (sameXZ) p[2].x += 1.0;
    else p[2].y += 1.0;
  }
  if (!PolygonPlaneRotation(p, 3, &m_planeRotation, 1)) return false;
  RotatePointsToPlane(p, 3, m_planeRotation, 1, 0.0);
  // Coinciding points give no direction, so m_angle then stays in force.
  if (count > 1 && (p[1].x != p[0].x || p[1].y != p[0].y))
    angle = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
  o = p[0];
  return true;
}

void CHVText::CreateVectorText(platform::DeviceContext* dc, PointRecord* points, int& count) {
  const BlockSettings block = CurrentBlock();
  if (block.content.empty() || count < 1 || !points) return;
  const int alignment = m_alignment;
  const std::int32_t colour = m_header.entityType != 0 ? m_header.color
                              : HalvApp()                ? HalvApp()->m_crRubberColor
                                                         : 0x0200C800;
  // Has to come before the loop, which clears m_storeMode, and gives one id to the whole block.
  // The low 14 bits hold the id and the upper two are kept: 0x4000 with id 5 becomes 0x4005.
  if (m_vectorForm && m_storeMode && (m_header.group & 0x3FFF) == 0 && m_pDocument) {
    const int id = m_pDocument->GetFreeGroupId();
    m_header.group = static_cast<std::int16_t>((m_header.group & ~0x3FFF) | (id & 0x3FFF));
    if (id != 0) m_pDocument->UseGroupId(id);
  }
  PointRecord o{};
  double angle = 0.0;
  if (!TextBlockFrame(points, count, o, angle)) return;
  // The copy turns each box back with the block's own rotation, even if a call in the loop changes
  // the member, and is put back at the end.
  const PlaneRotation plane = m_planeRotation;
  const double down = angle - kQuarterTurn;
  // lineSpacing counts the gap, not the whole step: height 2.5 with spacing 1 gives a pitch of 5.
  const double pitch = (1.0 + block.lineSpacing) * m_height;
  for (const std::vector<std::string>& line : BlockLines(block.content)) {
    for (const std::string& piece : line) {
      const PointRecord next = Offset(o, down, pitch);
      if (piece != " ") {
        m_text = piece;
        m_fullText = piece;
        const Measure m = MeasureText(m_font);
        // The fallbacks keep the divisions below away from zero. With advance 300, capital height
        // 60 and m_height 3, width is 15 and xScale 0.05, which puts box[2] 60 * 0.05 = 3 above
        // the base line.
        const double advance = m.totalAdvance > 0.0 ? m.totalAdvance : 20.0 * static_cast<double>(piece.size());
        const double capitalH = m.capitalH > 0.0 ? m.capitalH : 20.0;
        const double width = advance * m_height / capitalH;
        const double xScale = width / advance;
        PointRecord box[5];
        box[0] = Offset(o, down, m_height);
        box[1] = Offset(box[0], angle, width);
        box[2] = Offset(box[0], angle + kQuarterTurn, capitalH * xScale);
        for (int i = 0; i < 3; ++i) {
          box[i].z = o.z;
          RotatePointFromPlane(&box[i], plane);
        }
        m_storeMode = 1;
        int n = 3;
        if (LayoutOutlineText(dc, box, n, alignment) == 0) DrawGlyphOutlines(dc, box, n, colour, alignment);
        m_storeMode = 0;
      }
      o = next;
    }
  }
  m_planeRotation = plane;
}

void CHVText::DrawTextPreview(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 1 || !points) return;
  PointRecord o{};
  double angle = 0.0;
  if (!TextBlockFrame(points, count, o, angle)) return;
  CHALVApp* app = HalvApp();
  double width = 0.0;
  double height = 0.0;
  BlockSize& kept = MeasuredBlockSize();
  // The size is measured once and reused while textBlockSwitch is nonzero; changed content or text
  // height shows in the rectangle only after the switch is back at 0.
  if (app && app->m_cmdOptions.textBlockSwitch != 0) {
    width = kept.width;
    height = kept.height;
  } else {
    const BlockSettings block = CurrentBlock();
    if (block.content.empty()) return;
    const std::vector<std::vector<std::string>> lines = BlockLines(block.content);
    const std::string text = m_text;
    for (const std::vector<std::string>& line : lines) {
      double lineWidth = 0.0;
      for (const std::string& piece : line) {
        m_text = piece;
        const Measure m = MeasureText(m_font);
        const double capitalH = m.capitalH > 0.0 ? m.capitalH : 20.0;
        lineWidth += m.totalAdvance * m_height / capitalH;
      }
      width = std::max(width, lineWidth);
    }
    m_text = text;
    // Three lines of height 2 with spacing 0.5 give 1.5 * 2 * 3 = 9.
    height = (1.0 + block.lineSpacing) * m_height * static_cast<double>(lines.size());
    kept = {width, height};
    if (app) app->m_cmdOptions.textBlockSwitch = 1;
  }
  // The given point is the middle (1) or the right end (2) of the top edge, so the corner moves
  // back by half or all of the width.
  if (m_alignment == 1) o = Offset(o, angle, -width / 2.0);
  if (m_alignment == 2) o = Offset(o, angle, -width);
  const double up = angle + kQuarterTurn;
  PointRecord rectangle[5];
  rectangle[0] = o;
  rectangle[1] = Offset(o, angle, width);
  rectangle[2] = Offset(rectangle[1], up, -height);
  rectangle[3] = Offset(o, up, -height);
  rectangle[4] = o;
  for (PointRecord& p : rectangle) {
    p.z = o.z;
    RotatePointFromPlane(&p, m_planeRotation);
  }
  DrawWorldPolyline(dc, rectangle, 5);
}
