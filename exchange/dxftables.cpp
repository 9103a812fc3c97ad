/*
 * Converts between what a DXF drawing holds and the program's own values: colour numbers, line
 * type names, matrices and normals, text codes and ellipse arcs. The functions keep no state,
 * apart from one colour table that is built on first use and serves both colour conversions.
 * Matrix elements are indexed as row * 4 + column, with the linear part in the first three rows
 * and columns.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/vecmath.h"
#include "exchange/dxfimport.h"

namespace {

// Red is the lowest byte, so pure red gives 0x020000FF; ColorToAci masks the constant top byte
// off.
constexpr std::int32_t Rgb(int r, int g, int b) { return 0x02000000 + r + g * 256 + b * 65536; }

std::array<std::int32_t, 256> MakeAciTable() {
  std::array<std::int32_t, 256> t{};
  static constexpr int kFirst[10][3] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0},   {0, 255, 0},
                                        {0, 255, 255}, {0, 0, 255},   {255, 0, 255},   {255, 255, 255},
                                        {152, 152, 152}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) t[static_cast<std::size_t>(i)] = Rgb(kFirst[i][0], kFirst[i][1], kFirst[i][2]);
  // The hue wheel: 24 hues of 15 degrees, five brightnesses, each full and
  // pale (half way to white at that brightness).
  static constexpr double kBrightness[5] = {255.0, 204.0, 153.0, 127.0, 76.0};
  // The number without its last digit picks the hue, the last digit the shade. Number 30 has hue
  // 30 at full 255 and gives (255, 128, 0); number 11 is the pale form of hue 0 and gives (255,
  // 128, 128).
  for (int i = 10; i < 250; ++i) {
    const double hue = (i / 10 - 1) * 15.0;
    const double value = kBrightness[(i % 10) / 2];
    const bool pale = (i % 10) % 2 == 1;
    const auto channel = [&](double offset) {
      // The hue wheel's channel in 0..1 (1 within 60 degrees of its own
      // colour, falling to 0 at 120).
      double d = std::fmod(hue - offset + 360.0, 360.0);
      if (d > 180.0) d = 360.0 - d;
      const double f = d <= 60.0 ? 1.0 : d >= 120.0 ? 0.0 : (120.0 - d) / 60.0;
      const double c = pale ? 0.5 + 0.5 * f : f;
      return static_cast<int>(std::floor(value * c + 0.5));
    };
    t[static_cast<std::size_t>(i)] = Rgb(channel(0.0), channel(120.0), channel(240.0));
  }
  static constexpr int kGreys[6] = {84, 118, 152, 187, 221, 255};
  for (int i = 0; i < 6; ++i) t[static_cast<std::size_t>(250 + i)] = Rgb(kGreys[i], kGreys[i], kGreys[i]);
  return t;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const std::array<std::int32_t, 256>& AciColorTable() {
  // Built on the first call; the returned reference stays valid until the program ends.
  static const std::array<std::int32_t, 256> table = MakeAciTable();
  return table;
}

std::int32_t AciToColor(int number) {
  // Numbers outside the table fall back to entry 0, black, instead of indexing past it.
  return AciColorTable()[static_cast<std::size_t>(number >= 0 && number <= 255 ? number : 0)];
}

// Searches the table for the smallest squared distance in red, green and blue. The strict
// comparison lets the lowest of equal entries win: pure red gives 1 although 10 holds the same
// colour.
int ColorToAci(std::int32_t color) {
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < 256; ++i) {
    const std::int32_t c = AciColorTable()[static_cast<std::size_t>(i)];
    const long dr = (c & 0xFF) - r, dg = ((c >> 8) & 0xFF) - g, db = ((c >> 16) & 0xFF) - b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  // Entry 0 is never returned: a colour nearest to black takes 250, the darkest of the greys.
  return best == 0 ? 250 : best;
}

int LineTypeFromName(std::string_view name) {
  // The import's table and the export's are not inverses of each other;
  // both are kept as files written by either rely on them.
  struct Row {
    std::string_view name;
    int lineType;
  };
  static constexpr Row kRows[] = {{"CONTINUOUS", 0}, {"DASHED", 1},  {"HIDDEN", 2},   {"DASHDOT", 3},
                                  {"DIVIDE", 4},     {"DOT", 5},     {"BORDER", 7},   {"PHANTOM", 8},
                                  {"PHANTOM2", 8},   {"DASHDOT2", 9}, {"DIVIDE2", 10}, {"DIVIDEX2", 10},
                                  {"BORDERX2", 11},  {"BYLAYER", 20}, {"BYBLOCK", 21}};
  // The match ignores case but needs the full name; an unknown name gives -1, which callers must
  // tell from a line type.
  const std::string up = Upper(name);
  for (const Row& r : kRows)
    if (r.name == up) return r.lineType;
  return -1;
}

// DASHED reads as 1, yet 1 is written as BORDERX2 and DASHED stands at 11, so neither table can be
// derived from the other. Numbers outside 0 to 11 give CONTINUOUS.
std::string_view LineTypeName(int lineType) {
  static constexpr std::string_view kNames[12] = {"CONTINUOUS", "BORDERX2", "DIVIDE2", "DASHDOT2",
                                                  "PHANTOM2",   "BORDER",   "DASHDOTX2", "DOT",
                                                  "DIVIDE",     "DASHDOT",  "HIDDEN",  "DASHED"};
  return lineType >= 0 && lineType < 12 ? kNames[lineType] : kNames[0];
}

std::span<const std::string_view> TemplateLineTypeNames() {
  static constexpr std::string_view kNames[13] = {"CONTINUOUS", "DASHED",   "HIDDEN",  "DASHDOT", "DIVIDE",
                                                  "DOT",        "DASHDOTX2", "BORDER", "PHANTOM2", "DASHDOT2",
                                                  "DIVIDE2",    "BORDERX2", "DIVIDEX2"};
  return kNames;
}

DxfMatrix IdentityMatrix() {
  DxfMatrix m;
  IdentityMatrix4(m.data());
  return m;
}

DxfMatrix MultiplyMatrix(const DxfMatrix& a, const DxfMatrix& b) {
  // The helper writes the product into its first argument, so it is given a copy of a.
  DxfMatrix m = a;
  MultiplyMatrix4(m.data(), b.data());
  return m;
}

DxfMatrix TranslationMatrix(double x, double y, double z) {
  DxfMatrix m;
  TranslationMatrix4(Vector3{x, y, z}, m.data());
  return m;
}

DxfMatrix ScaleMatrix(double x, double y, double z) {
  DxfMatrix m;
  ScaleMatrix4(Vector3{x, y, z}, m.data());
  return m;
}

DxfMatrix RotationZMatrix(double angle) {
  DxfMatrix m;
  RotationZMatrix4(angle, m.data());
  return m;
}

// Decides by the first component, in the order z, y, x, that is clearly not zero. (-1, 0,
// 0.000001) is reversed: z is within the tolerance, y is zero, and x decides. A zero vector is not
// reversed.
bool ReversedNormal(double nx, double ny, double nz) {
  constexpr double kNearZero = 0.00001;
  if (nz < -kNearZero) return true;
  if (std::fabs(nz) > kNearZero) return false;
  if (ny < -kNearZero) return true;
  if (std::fabs(ny) > kNearZero) return false;
  return nx < 0.0;
}

void TransformNormal(const DxfMatrix& m, double n[3]) {
  // The cofactor matrix of the linear part: det(A) times A's inverse
  // transpose, so a mirror turns the normal round as it turns arcs round.
  const auto a = [&](int r, int c) { return m[static_cast<std::size_t>(r * 4 + c)]; };
  double out[3] = {};
  for (int r = 0; r < 3; ++r) {
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
      // Cyclic indices give each cofactor its sign without a separate factor. Mirroring x turns
      // (0, 0, 1) into (0, 0, -1). The length is not restored: a uniform scale by 2 makes the
      // normal four times as long.
      const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
      sum += (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) * n[c];
    }
    out[r] = sum;
  }
  for (int i = 0; i < 3; ++i) n[i] = out[i];
}

PointRecord TransformPoint(const DxfMatrix& m, const PointRecord& p) {
  PointRecord out;
  TransformPoints(m.data(), &p, &out, 1);
  return out;
}

// Builds the frame of a normal by DXF's arbitrary axis rule: x is a reference axis crossed with
// the normal, y the normal crossed with x, and the three fill columns 0 to 2. The normal is stored
// as given, so only a unit vector yields an orthonormal frame. (0, 0, 1) gives the identity.
void ArbitraryAxisFrame(double nx, double ny, double nz, DxfMatrix& m, bool exactZero) {
  m = IdentityMatrix();
  if (exactZero && nx == 0.0 && ny == 0.0 && nz == 0.0) return;
  constexpr double kThreshold = 1.0 / 64.0;
  // The reference is Y for a normal close to the Z axis, where a cross product with Z would
  // vanish, and Z otherwise. With exactZero, only a normal exactly along Z counts as close.
  const bool useZ = exactZero ? (nx != 0.0 || ny != 0.0) : (std::fabs(nx) >= kThreshold || std::fabs(ny) >= kThreshold);
  const double ref[3] = {0.0, useZ ? 0.0 : 1.0, useZ ? 1.0 : 0.0};
  const auto cross = [](const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
    const double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
    if (len > 0.0)
      for (int i = 0; i < 3; ++i) out[i] /= len;
  };
  const double n[3] = {nx, ny, nz};
  double ax[3], ay[3];
  cross(ref, n, ax);
  cross(n, ax, ay);
  for (int r = 0; r < 3; ++r) {
    m[static_cast<std::size_t>(r * 4 + 0)] = ax[r];
    m[static_cast<std::size_t>(r * 4 + 1)] = ay[r];
    m[static_cast<std::size_t>(r * 4 + 2)] = n[r];
  }
}

void ReplacePercentCodes(std::string& text) {
  std::size_t at = 0;
  while ((at = text.find("%%", at)) != std::string::npos) {
    if (at + 2 >= text.size()) break;
    const char c = text[at + 2];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      int value = 0;
      std::size_t n = 0;
      while (n < 3 && at + 2 + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 2 + n]))) {
        value = value * 10 + (text[at + 2 + n] - '0');
        ++n;
      }
      // Up to three digits form a decimal character number, cut to its low byte: %%065 becomes A,
      // %%300 character 44.
      text.replace(at, 2 + n, 1, static_cast<char>(value & 0xFF));
    } else {
      char out = c;
      if (c == 'c') out = static_cast<char>(0xD8);
      else if (c == 'd') out = static_cast<char>(0xB0);
      else if (c == 'p') out = static_cast<char>(0xB1);
      text.replace(at, 3, 1, out);
    }
    // Stepping past the new character keeps it from starting another code: %%37%d becomes %%d and
    // is left so.
    ++at;
  }
}

std::vector<std::string> MTextLines(std::string_view text) {
  std::vector<std::string> lines(1);
  const auto hexValue = [&](std::size_t at, std::size_t digits, unsigned& value) {
    if (at + digits > text.size()) return false;
    value = 0;
    for (std::size_t k = 0; k < digits; ++k) {
      const char c = text[at + k];
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                                                             : (std::tolower(c) - 'a' + 10));
    }
    return true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Fetched anew for each character, since adding a line may move the strings in memory.
    std::string& line = lines.back();
    const char c = text[i];
    if (c == '{' || c == '}') continue;  // a group of formatting
    if (c != '\\' || i + 1 >= text.size()) {
      line.push_back(c);
      continue;
    }
    const char code = text[++i];
    unsigned value = 0;
    switch (code) {
      case 'P': lines.emplace_back(); break;
      case '~': line.push_back(' '); break;
      case '\\': line.push_back('\\'); break;
      case '{':
      case '}':
        line.push_back('\\');
        line.push_back(code);
        break;
      case 'U':
        // With i on the U, adding 5 leaves it on the last of the four hex digits and the loop
        // steps on. \U+00B0 gives byte 0xB0, \U+2205 a question mark; a malformed code leaves just
        // the U.
        if (i + 1 < text.size() && text[i + 1] == '+' && hexValue(i + 2, 4, value)) {
          line.push_back(value <= 0xFF ? static_cast<char>(value) : '?');
          i += 5;
        } else {
          line.push_back(code);
        }
        break;
      case 'M':
        // A character of a multi-byte code page: none of them is single-byte.
        if (i + 1 < text.size() && text[i + 1] == '+' && hexValue(i + 2, 5, value)) {
          line.push_back('?');
          i += 6;
        } else {
          line.push_back(code);
        }
        break;
      case 'S': {
        // A stacked fraction, kept whole up to its ';'.
        const std::size_t semi = text.find(';', i);
        const std::size_t stop = semi == std::string_view::npos ? text.size() - 1 : semi;
        line += "\\";
        line += text.substr(i, stop - i + 1);
        i = stop;
        break;
      }
      case 'f': case 'F': case 'H': case 'W': case 'Q': case 'T': case 'A': case 'C': case 'c': case 'p': {
        // A setting up to its ';'.
        const std::size_t semi = text.find(';', i);
        // Case matters: \p is a skipped setting, while \P above begins a new line. Without a ';'
        // the rest of the text is dropped.
        i = semi == std::string_view::npos ? text.size() - 1 : semi;
        break;
      }
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N': case 'X':
        break;  // switches of underline, overline, strike-through; column breaks
      default: line.push_back(code); break;
    }
  }
  return lines;
}

// Writes the codes that ReplacePercentCodes reads back; each one lengthens the text by two bytes,
// hence the returned length.
std::size_t EncodeControlCodes(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (static_cast<unsigned char>(c)) {
      case 0xB0: out += "%%d"; break;
      case 0xB1: out += "%%p"; break;
      case 0xD8: out += "%%c"; break;
      default: out.push_back(c); break;
    }
  }
  text = std::move(out);
  return text.size();
}

// Angles are radians along the ellipse before it is rotated. Equal angles mean the full ellipse:
// 24 steps give 25 points, the last falling on the first. Earlier contents of x and y are
// overwritten.
void EllipseArcPoints(double cx, double cy, double start, double end, double rx, double ry, double rotation,
                      std::vector<double>& x, std::vector<double>& y) {
  constexpr double kPi = 3.14159265358979323846;
  int steps = 24;
  double step = kPi / 12.0;
  if (start != end) {
    double sweep = end - start;
    while (sweep <= 0.0) sweep += 2.0 * kPi;
    while (sweep > 2.0 * kPi) sweep -= 2.0 * kPi;
    // Steps are as near to 15 degrees as divides the sweep evenly, so the last point lands on the
    // end angle. A quarter turn takes 6 steps; 10 degrees would round to 1 and takes the minimum
    // of 2.
    steps = std::max(2, static_cast<int>(std::floor(sweep / kPi * 12.0 + 0.5)));
    step = sweep / steps;
  }
  x.resize(static_cast<std::size_t>(steps + 1));
  y.resize(static_cast<std::size_t>(steps + 1));
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  for (int i = 0; i <= steps; ++i) {
    const double t = start + i * step;
    x[static_cast<std::size_t>(i)] = cx + rx * std::cos(t) * cr - ry * std::sin(t) * sr;
    y[static_cast<std::size_t>(i)] = cy + ry * std::sin(t) * cr + rx * std::cos(t) * sr;
  }
}
