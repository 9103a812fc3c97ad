#pragma once
// The option boxes of the solid and shape commands (2-D Box, the sphere and
// cylinder families, Rounded Box, Wall, Arrow) and of Extrude, Point-mark,
// Tickmark and Slant. Each keeps its value members in the box's slots (the
// readout's order, given per class).

#include <cstdint>

#include "frame/commandoptiondialog.h"

namespace platform {
struct DrawItem;
}

// Paints an owner-drawn picture button: the picture centred on the button
// face (none for an id without one), the whole inverted while the button is held down, and a
// raised border two pixels deep.
void DrawPictureButton(const platform::DrawItem& item, int bitmapId);

// 2-D Box 10161. check[0] Align to Any Angle, check[1] Save As Line. A click
// on Align to Any Angle takes effect at once; turned off with both corners
// entered it finishes the box.
class C2DBoxDialog : public CCommandOptionDialog {
 public:
  explicit C2DBoxDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Sphere 10062, Hemisphere 10064, Torus 10652. choice[0] longitudinal
// facets, choice[1] latitudinal facets, choice[2] Command Type (0 Vertex,
// 1 Midpoint, 2 Pole).
class CSphereDialog : public CCommandOptionDialog {
 public:
  explicit CSphereDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Cylinder 10065, Cone 10067, Tube 10653, Truncated Cone 10654, Pyramid
// 10655. choice[0] facets, choice[1] Place By (0 Vertex, 1 Midpoint).
class CCylinderConeDialog : public CCommandOptionDialog {
 public:
  explicit CCylinderConeDialog(CMainFrame* parent = nullptr);
  bool facetsModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Rounded Box 10658. choice[0] facets, number[0] the corner radius (world
// units: the drawing unit does not apply).
class CRoundedBoxDialog : public CCommandOptionDialog {
 public:
  explicit CRoundedBoxDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Wall 10079. number[0] the thickness (drawing units).
class CWallDialog : public CCommandOptionDialog {
 public:
  explicit CWallDialog(CMainFrame* parent = nullptr);
  bool thicknessModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// The twelve arrowheads of the Arrow box in the order its list shows them:
// the list index, the picture drawn for it and the box's type code. The
// stored arrow type is the code, except that code 0 is stored as 6 and
// codes from 6 up as the code plus 1.
inline constexpr int kArrowheadCount = 12;
int ArrowheadBitmapOfIndex(int listIndex);
// -1 for an index outside the list / a code outside 0 to 11.
int ArrowCodeOfListIndex(int listIndex);
int ListIndexOfArrowCode(int code);
int StoredArrowTypeOfCode(int code);
int ArrowCodeOfStoredType(int storedType);
// Paints one entry of the arrowhead list: white, its 60 x 17 picture at the
// top left, inverted while selected.
void DrawArrowheadItem(const platform::DrawItem& item);

// Arrow 10018. number[0] the arrow size (not scaled by the drawing unit),
// choice[0] the type code (0 to 11; -1 none), choice[1] the list index.
class CArrowDialog : public CCommandOptionDialog {
 public:
  explicit CArrowDialog(CMainFrame* parent = nullptr);
  bool sizeModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// Extrude 10151. number[0] the extrusion scale, check[0] Varying Scale,
// check[1] Along a Curve, check[2] Perpendicular Extrude, choice[0] the
// point index (0 to 198) into the application's varying scale table:
// entry 0 is the uniform scale, entry index + 1 the scale at point index + 2.
class CExtrudeDialog : public CCommandOptionDialog {
 public:
  explicit CExtrudeDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;

 private:
  // The table entry the field stands for now.
  std::size_t ScaleEntry() const;
  void ShowPointLabel();
  void ShowScale();
  void ShowStepButtons();
  void StoreScale();
};

// Point-mark 10457. choice[0] the style (1 cross, 2 box, 3 circle, 4 circle
// and box; -1 none), number[0] the size (drawing units).
class CPointMarkDialog : public CCommandOptionDialog {
 public:
  explicit CPointMarkDialog(CMainFrame* parent = nullptr);
  bool sizeModified = false;

  // The picture a button shows: the pressed one for the current style.
  static int PictureOfButton(int controlId, int style);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
};

// Tickmark 10606. choice[0] the number of sections, number[0] the mark
// distance, choice[1] the divisions, number[1] the small and number[2] the
// large tickmark length (lengths in drawing units). The first field shows
// the distance while the application's "tick by distance" switch is set,
// else the sections; ">!<" flips that switch at once.
class CTickMarksDialog : public CCommandOptionDialog {
 public:
  explicit CTickMarksDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;

 private:
  void ShowFirstFieldLabel();
};

// Slant 10607. number[0] the angle, choice[0] the axis (0 X, 1 Y, 2 Z,
// 3 free; -1 none). The axis is set by its buttons, not by the exchange;
// the angle counts only for the free axis.
class CSlantDialog : public CCommandOptionDialog {
 public:
  explicit CSlantDialog(CMainFrame* parent = nullptr);
  bool angleModified = false;
  bool angleValid = true;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};
