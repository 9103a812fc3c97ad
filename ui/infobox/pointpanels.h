#pragma once
// The Info box panels of point-list entities: Vector (lines, curves and
// Beziers), Arrow, Plane and Hatch. Each shows the point chosen in its
// "Point:" list and moves it when a coordinate is typed.

#include <cstdint>
#include <string>

#include "ui/infobox/infopanel.h"

// The point list and the X, Y (and Z) fields of the chosen point.
class CPointListPanel : public CInfoPanel {
 public:
  // The chosen point (0-based) and its coordinates as shown.
  int ChosenPoint() const { return chosen_; }
  double PointX() const { return x_; }
  double PointY() const { return y_; }
  double PointZ() const { return z_; }

 protected:
  CPointListPanel(int kind, std::uint16_t templateId, CMainFrame& frame, bool hasZ);
  // The points the list numbers (the arrow's head, the hatch's angle point
  // are not listed).
  virtual int ListedPoints(const EntityRecord& record) const = 0;
  // A typed coordinate (axis 0 x, 1 y, 2 z; the value as shown) for the
  // chosen point; the panel writes it back when it changes the entity.
  virtual void OnCoordinateTyped(int axis, double oldShown, double newShown) = 0;

  // The list refilled for the record (only when its length changed), the
  // choice kept inside it, and the chosen point's coordinates taken.
  void FillPointList(CHALVDoc& doc, const EntityRecord& record);
  // The chosen point's coordinates from the drawing, as shown.
  void TakeChosenPoint(const CHALVDoc& doc, const EntityRecord& record);
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  // Enter: the point list to X, X to Y, Y to Z (the text selected).
  void OnOK() override;
  // The read-out of a length in its static.
  void ShowLength(int controlId, double length);

  double x_ = 0.0;
  double y_ = 0.0;
  double z_ = 0.0;
  bool enteredX_ = false;
  bool enteredY_ = false;
  bool enteredZ_ = false;
  int chosen_ = 0;
  bool hasZ_;
};

class CVectorInfoPanel : public CPointListPanel {
 public:
  explicit CVectorInfoPanel(CMainFrame& frame);

 protected:
  int ListedPoints(const EntityRecord& record) const override { return record.pointCount; }
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  int SubKindOf(const CHALVDoc& doc, const EntityRecord& record) const override;
  std::string TitleOfSubKind(int subKind) const override;
  void OnCoordinateTyped(int axis, double oldShown, double newShown) override;

 private:
  // The entity whose area the read-out shows.
  const CHALVDoc* areaDoc_ = nullptr;
  std::int32_t areaEntity_ = -1;
};

class CArrowInfoPanel : public CPointListPanel {
 public:
  explicit CArrowInfoPanel(CMainFrame& frame);
  // The head's size: the distance of the last two points, as shown.
  double HeadSize() const { return headSize_; }

 protected:
  int ListedPoints(const EntityRecord& record) const override { return std::max(record.pointCount - 2, 0); }
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void OnCoordinateTyped(int axis, double oldShown, double newShown) override;

 private:
  double headSize_ = 0.0;
};

class CPlaneInfoPanel : public CPointListPanel {
 public:
  explicit CPlaneInfoPanel(CMainFrame& frame);

 protected:
  int ListedPoints(const EntityRecord& record) const override { return record.pointCount; }
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void OnCoordinateTyped(int axis, double oldShown, double newShown) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;

 private:
  void ShowMeasures(const CHALVDoc& doc, const EntityRecord& record);
  void OnSmooth();
};

class CHatchInfoPanel : public CPointListPanel {
 public:
  explicit CHatchInfoPanel(CMainFrame& frame);
  double Scale() const { return scale_; }
  double Angle() const { return angle_; }

 protected:
  // The boundary ring; its direction point is not listed.
  int ListedPoints(const EntityRecord& record) const override { return std::max(record.pointCount - 1, 0); }
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
  void OnCoordinateTyped(int axis, double oldShown, double newShown) override;
  void OnOK() override;

 private:
  void OnScaleTyped(double oldScale);
  void OnAngleTyped(double oldAngle);
  void OnPatternButton();
  // The direction of the hatch's pattern in degrees as shown (90 minus it
  // with geographic angles).
  double ShownAngle(const std::vector<PointRecord>& points) const;

  double scale_ = 0.0;
  double angle_ = 0.0;
  bool enteredScale_ = false;
  bool enteredAngle_ = false;
  std::string patternName_;
};

// Moves the plane's corner k (a corner of the closed ring: the first and
// the last point are one corner) to `moved` and, with more than three
// corners, carries it along the plane's normal onto the plane of the
// others. False (points unchanged) for a corner outside the ring.
bool MovePlaneCorner(std::vector<PointRecord>& ring, int k, const PointRecord& moved);
