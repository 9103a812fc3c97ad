#pragma once
// The option boxes of the shape commands: Zoom, the circle family,
// Polygon, the arc family, Tangent Arc and the curves. Each keeps its value
// members in the box's slots (the readout's order, given per class) and a
// modified flag per field that is read only after it changed.

#include <cstdint>

#include "frame/commandoptiondialog.h"

// Zoom 10229 and 10329. number[0] factor, check[0] Reset Drawing Size.
class CZoomDialog : public CCommandOptionDialog {
 public:
  explicit CZoomDialog(CMainFrame* parent = nullptr);
  bool factorModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Load Image File 10209. check[0] Keep Original Scale Ratio.
class CLoadImageOptionDialog : public CCommandOptionDialog {
 public:
  explicit CLoadImageOptionDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};

// Circles 10030, 10074, 10075, 10468, 10474 (center-radius: the radius
// field and Same As), 10487 (tangent to 3 lines: Selected Entities Only).
// choice[0] Draw As (0 circle, 1 plane, 2 line), number[0] radius,
// check[0] Selected Entities Only.
class CCircleDialog : public CCommandOptionDialog {
 public:
  explicit CCircleDialog(CMainFrame* parent = nullptr);
  bool radiusModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Polygon 10077 (edge) and 10078 (center-vertex: the Type list).
// choice[0] sides, check[0] Save as a Line, choice[1] type (0 Vertex,
// 1 Midpoint).
class CPolygonDialog : public CCommandOptionDialog {
 public:
  explicit CPolygonDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Arcs 10068 (the angle field), 10219 (the radius field), 10076, 10220,
// 10469, 10476, 10600, 10602. number[0] radius, number[1] angle, check[0]
// Draw as a Line.
class CArcDialog : public CCommandOptionDialog {
 public:
  explicit CArcDialog(CMainFrame* parent = nullptr);
  bool radiusModified = false;
  bool angleModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Tangent Arc 10603: the length is never more than the whole circle.
// number[0] radius, number[1] length, check[0] Draw as a Line.
class CArc6Dialog : public CCommandOptionDialog {
 public:
  explicit CArc6Dialog(CMainFrame* parent = nullptr);
  bool radiusModified = false;
  bool lengthModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Curve 10026 and Bezier Curve 10028. check[0] Save as a Line.
class CCurveDialog : public CCommandOptionDialog {
 public:
  explicit CCurveDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
};

// Hammer 10178. choice[0] the profile (0 Rounded, 1 Sharp), check[0] Free
// Edges, number[0] the radius of influence.
class CHammerDialog : public CCommandOptionDialog {
 public:
  explicit CHammerDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};
