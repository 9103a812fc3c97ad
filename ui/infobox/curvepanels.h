#pragma once
// The Info box panels of measured entities: Point Mark (style, size,
// place), Ellipse/Arc (centre, radii, start and span) and Circle/Arc
// (centre, radius, start and span).

#include <cstdint>
#include <vector>

#include "ui/infobox/infopanel.h"

class CPointMarkInfoPanel : public CInfoPanel {
 public:
  explicit CPointMarkInfoPanel(CMainFrame& frame);
  double Size() const { return size_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  bool OnDrawItem(const platform::DrawItem& item) override;
  void OnOK() override;

 private:
  void OnStyleChosen();
  void OnPlaceTyped(int axis, double oldShown);
  void OnSizeTyped(double oldSize);

  double x_ = 0.0, y_ = 0.0, z_ = 0.0, size_ = 0.0;
  bool enteredX_ = false, enteredY_ = false, enteredZ_ = false, enteredSize_ = false;
};

// The centre fields and the whole-entity move the two round panels share.
class CRoundPanel : public CInfoPanel {
 protected:
  CRoundPanel(int kind, std::uint16_t templateId, CMainFrame& frame) : CInfoPanel(kind, templateId, frame) {}
  void ExchangeCentre(bool save);
  // The centre taken from point 0, as shown.
  void TakeCentre(const CHALVDoc& doc, const EntityRecord& record);
  // A typed centre coordinate: every point moves with the centre.
  void OnCentreTyped(int axis, double oldShown);
  // Enter along the panel's order of fields; nothing on the last.
  void AdvanceAlong(const std::vector<int>& order);
  // EN_SETFOCUS / EN_KILLFOCUS of the centre fields; true when taken.
  bool CentreCommand(int controlId, std::uint16_t code);

  double cx_ = 0.0, cy_ = 0.0, cz_ = 0.0;
  bool enteredCx_ = false, enteredCy_ = false, enteredCz_ = false;
};

class CEllipseArcInfoPanel : public CRoundPanel {
 public:
  explicit CEllipseArcInfoPanel(CMainFrame& frame);
  double FirstRadius() const { return first_; }
  double SecondRadius() const { return second_; }
  double Start() const { return start_; }
  double Span() const { return span_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnShapeTyped(int controlId, double oldValue);
  void ShowLength(const CHALVDoc& doc, std::int32_t entity);

  double first_ = 0.0, second_ = 0.0, start_ = 0.0, span_ = 0.0;
  bool enteredFirst_ = false, enteredSecond_ = false, enteredStart_ = false, enteredSpan_ = false;
};

class CCircleArcInfoPanel : public CRoundPanel {
 public:
  explicit CCircleArcInfoPanel(CMainFrame& frame);
  double Radius() const { return radius_; }
  double Start() const { return start_; }
  double Span() const { return span_; }

 protected:
  void OnFill(CHALVDoc& doc, const EntityRecord& record) override;
  void DoDataExchange(bool save) override;
  bool OnControlCommand(int controlId, std::uint16_t code) override;
  void OnOK() override;

 private:
  void OnShapeTyped(int controlId, double oldValue);
  void ShowLength(const CHALVDoc& doc, std::int32_t entity);

  double radius_ = 0.0, start_ = 0.0, span_ = 0.0;
  bool enteredRadius_ = false, enteredStart_ = false, enteredSpan_ = false;
};
