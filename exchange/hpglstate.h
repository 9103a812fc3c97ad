#pragma once
// The state of one HPGL import: the table-driven reader (character
// classes, the transition table, the token and the parameter list), the
// plot settings of the commands read so far, and the shape, polygon and
// label state of the commands that draw. Every list grows as the file
// needs: tokens, labels, strokes, polygons and their sub-polygons have no
// fixed capacity.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct HpglState {
  // ---- Reader ----------------------------------------------------------------
  // Character classes.
  enum Class : int {
    kLetter = 1,
    kDigit = 2,
    kSeparator = 3,
    kSemicolon = 4,
    kTerminator = 5,
    kOther = 6,
    kEnd = 7,
    kMinus = 8,
    kEscape = 9,
  };
  // The command list: a command's index is its place counted from AA = 1.
  static constexpr std::string_view kCommands =
      "--AA AR CI CP DF DI DR DT EA ER EW FT IN IP IW LB LT PA PD PR PU RA RO RR SC SI SL SM SP SR TL UC WG XT YT "
      "AP PT LO PM EP FP CT PE GM NP PP PW RF WU";
  // The numbers one command takes before it is run with them and goes on.
  static constexpr int kParameterLimit = 300;
  // Entry = action for a class (row, from 1) in a state (column).
  static const int kTransitions[9][5];

  // The index of a mnemonic text in the command list (0 for none): the
  // first place it occurs, so "P S" finds SP.
  static int CommandIndex(std::string_view mnemonic);
  // The class of a character as read.
  int ClassOf(unsigned char raw) const;

  std::string_view bytes;  // the whole file
  std::size_t position = 0;
  int charClass = kEnd;
  char character = 0;      // upper-cased
  char raw = 0;            // as read
  std::string token;
  std::size_t tokenStart = 0;  // where the token began in the file
  int action = 0;
  int command = 0;  // 0 none yet
  std::vector<double> parameters;  // parameters[1..count]
  int count = 0;
  double lastNumber = 0.0;
  char labelTerminator = 3;
  // Set by a number that reads as infinite: the import fails there.
  bool badNumber = false;
  std::size_t badNumberAt = 0;

  // ---- Plot settings -------------------------------------------------------------
  double p1x = 522, p1y = 596, p2x = 15722, p2y = 10259;
  bool scaling = false;
  double xFactor = 1, yFactor = 1, xOffset = 0, yOffset = 0;
  bool rotated = false;
  double penX = 0, penY = 0;
  double labelStartX = 0, labelStartY = 0;
  bool penDown = false;
  bool relative = false;
  int penNumber = 0;
  std::int32_t penColor = 0x02000000;
  int lineTypeNumber = 0;
  int fillType = 1;
  double fillAngle = 0;
  double directionRun = 1, directionRise = 0;
  bool directionRelative = false;
  double charWidthCm = 0.285, charHeightCm = 0.375;
  bool sizeRelative = false;
  double slant = 0;
  int labelOrigin = 1;
  char symbolCharacter = 0;
  bool symbolMode = false;
  // Positive and negative along x, positive and negative along y.
  double tick[4] = {0, 0, 0, 0};

  // ---- Shapes ---------------------------------------------------------------------
  std::vector<double> xs, ys;  // the shape being built, user units
  int shapeKind = 1;
  std::string shapeText;
  // Polygon mode: 0 off, 1 a (sub-)polygon starts with the next point, -1
  // collecting.
  int polygonMode = 0;
  std::vector<double> polyX, polyY;  // the polygon buffer
  double polyFirstX = 0, polyFirstY = 0, subFirstX = 0, subFirstY = 0;
  std::vector<std::size_t> subEnds;  // the polygon count at each closed sub-polygon's end
  // Labels.
  double directionAngle = 0, directionSin = 0, directionCos = 1;
  double charWidth = 0, charHeight = 0;
  double upAngle = 1.5707963267949;
  double labelLength = 0;
  // Encoded polylines.
  int encodedBase = 64;
  int encodedThreshold = 191;
  int fractionBits = 0;
};
