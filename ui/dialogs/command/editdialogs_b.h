#pragma once
// The option boxes of the construction and edit commands Circle Tangent to
// 2 Lines, Perpendicular from a Line, Surface Patch, Perpendicular Plane,
// Fillet Corner, Fillet Edge, Parallel by Distance and Segment, and the
// merge strip of Merge, Load Symbol and Paste. Each keeps its value members
// in the box's slots (the readout's order, given per class); lengths are in
// drawing units.

#include <cstdint>

#include "frame/commandoptiondialog.h"

// Circle Tangent to 2 Lines 10202. choice[0] Draw As (0 Circle, 1 Plane,
// 2 Line), number[0] the radius, check[0] Selected Entities Only.
class CCircleTangentDialog : public CCommandOptionDialog {
 public:
  explicit CCircleTangentDialog(CMainFrame* parent = nullptr);
  bool radiusModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Perpendicular from a Line 10204. number[0] the line's length, check[0]
// Selected Entities Only.
class CDrawPerpendicularDialog : public CCommandOptionDialog {
 public:
  explicit CDrawPerpendicularDialog(CMainFrame* parent = nullptr);
  bool lengthModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Surface Patch 10205. choice[0] planes across, choice[1] planes down.
class CSurfacePatchDialog : public CCommandOptionDialog {
 public:
  explicit CSurfacePatchDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Perpendicular Plane 10323. number[0] the plane's width.
class CPerpendicularPlaneDialog : public CCommandOptionDialog {
 public:
  explicit CPerpendicularPlaneDialog(CMainFrame* parent = nullptr);
  bool widthModified = false;

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Fillet Corner 10326. number[0] the radius, choice[0] the facets.
class CFilletCornerDialog : public CCommandOptionDialog {
 public:
  explicit CFilletCornerDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Fillet Edge 10327. number[0] and number[1] the two radii, choice[0] the
// facets.
class CFilletEdgeDialog : public CCommandOptionDialog {
 public:
  explicit CFilletEdgeDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// The merge strip of Merge 10043 and 10185, the handle-point Duplicate
// 10168 and Move 10170, 10412, Load Symbol 10471 and Paste 57637; it has no
// floating form. check[0] Use original scale, check[1] Select object when
// created (every exchange hands it to the application at once).
class CMergeOptionDialog : public CCommandOptionDialog {
 public:
  explicit CMergeOptionDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
};

// Parallel by Distance 10460. number[0] the distance, check[0] Selected
// Entities Only.
class CDistanceDialog : public CCommandOptionDialog {
 public:
  explicit CDistanceDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
  int OnInitDialog() override;
};

// Segment 10462. choice[0] the number of sections.
class CSegmentDialog : public CCommandOptionDialog {
 public:
  explicit CSegmentDialog(CMainFrame* parent = nullptr);

 protected:
  bool DoDataExchange(bool saveAndValidate) override;
};
