#pragma once
// The options pages on their real windows: an application, a drawing made
// the frame's active one, recorded message boxes, and the user's gestures
// on a page (typing into a field, leaving it, clicking, picking an entry).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/propertysheet.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace optionstest {

class OptionsPageTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  platform::MessageLoop& Loop() { return scoped.app.m_messageLoop; }
  CHALVApp& App() { return scoped.app; }
  CMainFrame& Frame() { return scoped.frame; }
  CHALVDoc& Doc() { return drawing.doc; }

  // A page of the sheet on its own, its window made and initialised.
  template <class Page>
  std::unique_ptr<Page> Open() {
    auto page = std::make_unique<Page>(Loop(), Frame());
    page->ShowModeless(false);
    return page;
  }
  // The user types the text into the field (its whole text replaced).
  static void Type(platform::Dialog& page, int id, const std::string& text) { page.SetDlgItemText(id, text); }
  // The field loses the focus to the control `to`.
  void Leave(platform::Dialog& page, int id, int to) {
    Loop().SendMessage(page.Handle(), platform::kWmCommand,
                       platform::MakeCommandWParam(static_cast<std::uint16_t>(id), platform::kEnKillFocus),
                       static_cast<platform::LParam>(to));
  }
  // The user picks an entry of a list or combo box.
  void Pick(platform::Dialog& page, int id, int index, std::uint16_t code = platform::kCbnSelChange) {
    page.SetCurSel(id, index);
    Loop().SendMessage(page.Handle(), platform::kWmCommand,
                       platform::MakeCommandWParam(static_cast<std::uint16_t>(id), code), 0);
  }
  // The user selects exactly these rows of a list box.
  void SelectRows(platform::Dialog& page, int id, std::initializer_list<int> rows) {
    for (int selected : page.GetSelectedItems(id)) page.SetItemSelected(id, selected, false);
    for (int row : rows) page.SetItemSelected(id, row, true);
    Loop().SendMessage(page.Handle(), platform::kWmCommand,
                       platform::MakeCommandWParam(static_cast<std::uint16_t>(id), platform::kLbnSelChange), 0);
  }
  // A line on a layer of the drawing.
  std::int32_t AddLine(double x0, double y0, double x1, double y1, int layer = 0) {
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    points[0] = PointRecord{x0, y0, 0.0, 0.0, 0};
    points[1] = PointRecord{x1, y1, 0.0, 0.0, 0};
    Doc().AddEntity(kEntVector, points.data(), 2, std::string(), 0);
    const std::int32_t entity = Doc().GetEntityCount() - 1;
    Doc().SetEntityLayer(entity, layer);
    Doc().SetLayerStatus(layer, Doc().GetLayerStatus(layer) | kLayerHasEntities);
    // As a line read with the drawing: no undo step holds it.
    SetUndoMark(Doc(), entity, -1);
    return entity;
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const testsupport::ShownBox& box : boxes.boxes) texts.push_back(box.text);
    return texts;
  }

  // A key of the settings file as another reader (crudini) reads it;
  // nullopt when it lacks the key or crudini is not installed.
  std::optional<std::string> IniValue(const std::string& section, const std::string& key) const {
    const std::string command = "crudini --get '" + scoped.SettingsFile() + "' '" + section + "' '" + key + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    if (pclose(pipe) != 0) return std::nullopt;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }
  static bool HaveCrudini() { return std::system("command -v crudini >/dev/null 2>&1") == 0; }

  testsupport::ScopedApp scoped;
  testsupport::ActiveDrawingScope drawing{scoped.frame};
  testsupport::RecordingMessageBox boxes;
};

}  // namespace optionstest
