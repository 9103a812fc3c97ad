#pragma once
// A shown main frame (offscreen) with one drawing, the Info box's panels
// opened for what the test selects, and helpers that type into a panel's
// fields as the window's notifications do.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "support/recordingmessagebox.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/infobox/infopanel.h"

namespace infoboxtest {

inline PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

class InfoBoxTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    app().m_startup.complete = true;
    app().m_defaultFont.faceName = "Liberation Sans";
    app().m_defaultFont.weight = 400;
    app().m_defaultFont.pitchAndFamily = 34;
    app().m_nCoordSystem = -1;
    app().m_nGeographicAngle = 0;
    doc.SetCommandFeedback(false);
  }
  void TearDown() override {
    frame().DestroyInfoPanel();
    OptionBoxTest::TearDown();
  }

  std::int32_t Add(unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    const auto defining = static_cast<std::int32_t>(points.size());
    // AddEntity works in the buffer it is given (curves are expanded there).
    points.resize(PointWorkBuffer::kCapacity);
    EXPECT_EQ(doc.AddEntity(type, points.data(), defining, text, 1), 1);
    ClearUndoHistory(doc);
    return doc.GetEntityCount() - 1;
  }
  void Select(std::vector<std::int32_t> entities) {
    doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMarkSelected);
    for (std::int32_t e : entities) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  // Expand: the panel for the selection, made and shown.
  CInfoPanel* Expand() {
    std::int32_t first = -1;
    if (!doc.FindFirstSelected(first)) return nullptr;
    EntityRecord record{};
    doc.GetEntityRecord(first, record);
    frame().CreateInfoBoxPanel(record, ExpandPanelMode(doc));
    return frame().CurrentInfoPanel();
  }
  template <typename Panel>
  Panel* ExpandAs() {
    return dynamic_cast<Panel*>(Expand());
  }
  platform::Dialog& Window() { return *frame().CurrentInfoPanel()->Window(); }
  void Notify(int controlId, std::uint16_t code) {
    platform::Dialog& w = Window();
    w.Loop()->SendMessage(w.Handle(), platform::kWmCommand,
                          platform::MakeCommandWParam(static_cast<std::uint16_t>(controlId), code), 0);
  }
  // The user enters the field, types the text and leaves it.
  void Type(int controlId, const std::string& text) {
    Notify(controlId, platform::kEnSetFocus);
    Window().SetDlgItemText(controlId, text);
    Notify(controlId, platform::kEnChange);
    Notify(controlId, platform::kEnKillFocus);
  }
  // The user picks a list entry.
  void Choose(int controlId, int entry) {
    Window().SetCurSel(controlId, entry);
    Notify(controlId, platform::kCbnSelChange);
  }
  std::string Shown(int controlId) { return Window().GetDlgItemText(controlId); }
  double ShownNumber(int controlId) { return std::stod(Shown(controlId)); }

  std::vector<PointRecord> Points(std::int32_t e) const {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    std::vector<PointRecord> p(static_cast<std::size_t>(r.pointCount));
    if (!p.empty()) doc.GetPoints(p.data(), r.pointCount, r.firstPoint);
    return p;
  }
  EntityRecord Record(std::int32_t e) const {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    return r;
  }
  std::string Text(std::int32_t e) const {
    std::string s;
    doc.GetEntityTextCString(e, s);
    return s;
  }
  // Whether an undo step was opened since the last call (the store keeps
  // one step: it is emptied again for the next edit).
  bool StepTaken() {
    const bool taken = doc.m_nUndoSteps > 0;
    ClearUndoHistory(doc);
    return taken;
  }
  // Whether a refresh of the Info box waits in the frame's queue (taken out).
  bool TakeRefreshRequest() {
    platform::Message m;
    bool found = false;
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == frame().Handle() && m.message == kMsgInfoBoxRefresh) found = true;
    return found;
  }

  testsupport::RecordingMessageBox messages;
};

}  // namespace infoboxtest
