// A client puts and reads a drawing's settings in the running program on a
// private bus: the values reach the application's settings and the current
// drawing's copy, lengths per unit, refused values change nothing, and the
// layer, view, handle and mode members act on the drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "automation/documentsettings.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "peerprogram.h"
#include "programonbus.h"
#include "view/halvview.h"

namespace {

using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

constexpr char kApp[] = "Halvorine.Application";
constexpr char kDoc[] = "Halvorine.Document";
constexpr double kUnit = 10.0;
constexpr double kPi = 3.1415926535898;

class AutomationSettingsTest : public startuptest::ProgramOnBus {
 protected:
  void SetUp() override {
    ProgramOnBus::SetUp();
    if (SetUpStopped()) return;
    first = app->m_pMainWnd->GetActiveChildDocument();
    ASSERT_NE(first, nullptr);
    first->m_dDrawingUnit = kUnit;
    firstPath = DocumentPath(1);
  }

  std::string DocumentPath(std::int16_t n) {
    const Reply reply = client->Call(kApp, "/Halvorine/Application", kApp, "GetDocument", {n});
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? std::string("/") : std::get<ObjectPath>(reply.values.at(0)).path;
  }
  // A second drawing, made the active one (the current drawing of mirrors).
  CHALVDoc* MakeSecondDrawing() {
    app->OnFileNew();
    CHALVDoc* second = app->m_pMainWnd->GetActiveChildDocument();
    EXPECT_NE(second, first);
    return second;
  }
  Reply Put(const std::string& name, const Value& value, const std::string& path = {}) {
    return client->SetProperty(kApp, path.empty() ? firstPath : path, kDoc, name, value);
  }
  Value Get(const std::string& name) {
    const Reply reply = client->GetProperty(kApp, firstPath, kDoc, name);
    EXPECT_FALSE(reply.Failed()) << name << ": " << reply.errorMessage;
    return reply.Failed() ? Value{} : reply.values.at(0);
  }
  Reply Call(const std::string& member, const std::vector<Value>& arguments = {}) {
    return client->Call(kApp, firstPath, kDoc, member, arguments);
  }

  CHALVDoc* first = nullptr;
  std::string firstPath;
};

TEST_F(AutomationSettingsTest, EveryPropertyAndOptionAnswersWithItsType) {
  for (const automation::SettingProperty& p : automation::SettingProperties()) {
    const Reply reply = client->GetProperty(kApp, firstPath, kDoc, std::string(p.name));
    ASSERT_FALSE(reply.Failed()) << p.name << ": " << reply.errorMessage;
    EXPECT_EQ(platform::bus::SignatureOf(reply.values.at(0)), p.type) << p.name;
  }
  for (const automation::SettingOption& o : automation::SettingOptions()) {
    const std::string getter = o.getter.empty() ? "Get" + std::string(o.name) : std::string(o.getter);
    const Reply reply = Call(getter);
    ASSERT_FALSE(reply.Failed()) << getter << ": " << reply.errorMessage;
    EXPECT_EQ(platform::bus::SignatureOf(reply.values.at(0)), o.type) << getter;
  }
}

TEST_F(AutomationSettingsTest, MirrorsReachTheCurrentDrawingAndTheSettings) {
  CHALVDoc* second = MakeSecondDrawing();
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(app->GetCurrentDocument(), second);
  // A plain mirror: the setting and the current drawing take the value.
  ASSERT_FALSE(Put("nDimPrecision", std::int16_t{4}).Failed());
  EXPECT_EQ(app->m_dimStyle.m_text[0].m_nPrecision, 4);
  EXPECT_EQ(second->m_nDimPrecision, 4);
  EXPECT_EQ(first->m_nDimPrecision, 4);
  ASSERT_FALSE(Put("GridColor", std::int32_t{0x02123456}).Failed());
  EXPECT_EQ(app->m_crGridColor, 0x02123456);
  EXPECT_EQ(second->m_crGridColor, 0x02123456);
  // A length per unit: the setting and the current drawing get value x
  // unit; the addressed drawing keeps what the client put.
  ASSERT_FALSE(Put("TextSize", 2.0).Failed());
  EXPECT_DOUBLE_EQ(app->m_dDefTextSize, 2.0 * kUnit);
  EXPECT_DOUBLE_EQ(second->m_dTextSize, 2.0 * kUnit);
  EXPECT_DOUBLE_EQ(first->m_dTextSize, 2.0);
  ASSERT_FALSE(Put("LineThickness", 0.5).Failed());
  EXPECT_FLOAT_EQ(app->m_fLineBold, static_cast<float>(0.5 * kUnit));
  // The conventions of the whole program.
  ASSERT_FALSE(Put("MathematicalAngle", true).Failed());
  EXPECT_EQ(app->m_nGeographicAngle, 0);
  EXPECT_TRUE(second->m_bMathematicalAngle);
  ASSERT_FALSE(Put("MathematicalAngle", false).Failed());
  EXPECT_EQ(app->m_nGeographicAngle, 1);
  ASSERT_FALSE(Put("FontName", std::string(40, 'F')).Failed());
  EXPECT_EQ(app->m_defaultFont.faceName, std::string(FontDescription::kFaceNameMax, 'F'));
  EXPECT_EQ(second->m_strFontName, std::string(FontDescription::kFaceNameMax, 'F'));
}

TEST_F(AutomationSettingsTest, WriteThroughKeepsTheSettingsUsable) {
  // What the native reader refuses, and products past a setting's range:
  // an error, nothing changed.
  const double textSize = app->m_dDefTextSize;
  const float lineScale = app->m_fLineScale;
  const double drawingLineScale = first->m_dLineScale;
  EXPECT_EQ(Put("DrawingUnit", 0.0).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(Put("TextSize", 1e308).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(Put("LineScale", 1e38).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(Put("SnapGridSize", -2.0).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(first->m_dDrawingUnit, kUnit);
  EXPECT_EQ(app->m_dDefTextSize, textSize);
  EXPECT_EQ(app->m_fLineScale, lineScale);
  EXPECT_EQ(first->m_dLineScale, drawingLineScale);
  // Taken: grid spacing per unit, the drawing unit itself.
  ASSERT_FALSE(Put("SnapGridSize", 0.5).Failed());
  EXPECT_DOUBLE_EQ(first->m_dSnapGridSpacing, 0.5 * kUnit);
  EXPECT_DOUBLE_EQ(std::get<double>(Get("SnapGridSize")), 0.5);
  ASSERT_FALSE(Put("DrawingUnit", 25.4).Failed());
  EXPECT_EQ(first->m_dDrawingUnit, 25.4);
  // A material past the table: the first, status 61.
  const auto count = std::get<std::int16_t>(Call("GetMaterialCount").values.at(0));
  EXPECT_EQ(count, static_cast<std::int16_t>(first->Materials().GetCount()));
  ASSERT_FALSE(Put("Material", count).Failed());
  EXPECT_EQ(app->m_automation.errorCode, 61);
  EXPECT_EQ(first->m_wMaterial, 0);
}

TEST_F(AutomationSettingsTest, PutsWaitWhileABoxIsUp) {
  app->m_pMainWnd->m_nModal = 1;
  EXPECT_EQ(Put("TextAngle", 30.0).errorName, "Halvorine.Error.Busy");
  EXPECT_EQ(app->m_dDefTextAngle, 0.0);
  EXPECT_DOUBLE_EQ(std::get<double>(Get("TextAngle")), first->m_dTextAngle);
  app->m_pMainWnd->m_nModal = 0;
}

TEST_F(AutomationSettingsTest, LayersOfTheDrawing) {
  const auto call = [&](const std::string& member, const std::vector<Value>& arguments) {
    const Reply reply = Call(member, arguments);
    EXPECT_FALSE(reply.Failed()) << member << ": " << reply.errorMessage;
    return reply.Failed() ? Value{} : reply.values.at(0);
  };
  EXPECT_EQ(std::get<std::int16_t>(call("SetLayerName", {std::int16_t{3}, std::string("Walls of the first floor")})),
            0);
  EXPECT_EQ(first->GetLayerName(3), "Walls of the first f");
  EXPECT_EQ(std::get<std::int16_t>(call("SetLayerName", {std::int16_t{9}, std::string("WALLS OF THE FIRST F")})), 0);
  EXPECT_EQ(std::get<std::int16_t>(call("GetLayerNumber", {std::string("walls of the first f")})), 9);
  EXPECT_EQ(std::get<std::string>(call("GetLayerName", {std::int16_t{3}})), "Walls of the first f");
  // The current layer stays visible; another loses its bits.
  const int current = first->m_nLayer;
  const int before = first->GetLayerStatus(current);
  EXPECT_EQ(std::get<std::int16_t>(call("SetLayerStatus", {static_cast<std::int16_t>(current), false, false})), -1);
  EXPECT_EQ(app->m_automation.errorCode, 60);
  EXPECT_EQ(first->GetLayerStatus(current), before);
  EXPECT_EQ(std::get<std::int16_t>(call("SetLayerStatus", {std::int16_t{3}, true, false})), 0);
  EXPECT_EQ(first->GetLayerStatus(3) & 0x06, 0x02);
  // Layer: another current layer; past the table, refused.
  ASSERT_FALSE(Put("Layer", std::int16_t{3}).Failed());
  EXPECT_EQ(first->m_nLayer, 3);
  EXPECT_EQ(Put("Layer", std::int16_t{256}).errorName, platform::bus::kErrorInvalidArgs);
  EXPECT_EQ(first->m_nLayer, 3);
}

TEST_F(AutomationSettingsTest, ViewAnglesHandlesAndNames) {
  CHALVView* view = first->ActiveDrawingView();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(Put("XAngle", 725.0).Failed());
  EXPECT_DOUBLE_EQ(std::get<double>(Get("XAngle")), 5.0);
  EXPECT_NEAR(view->currentView.viewXAngle, 5.0 * kPi / 180.0, 1e-12);
  ASSERT_FALSE(Put("ProjectionMode", std::int16_t{0}).Failed());
  EXPECT_EQ(view->currentView.viewProj, 0);
  ASSERT_FALSE(Put("ProjectionMode", std::int16_t{7}).Failed());
  EXPECT_EQ(view->currentView.viewProj, 1);

  // The viewer moves along its line to the distance in drawing units;
  // outside 1 to 10^10 nothing moves.
  ASSERT_FALSE(Put("ViewDistance", 50.0).Failed());
  const double* eye = view->currentView.viewPRP;
  EXPECT_NEAR(std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]) / kUnit, 50.0, 1e-9);
  const double eyeZ = view->currentView.viewPRP[2];
  for (const double outside : {0.5, 1e11}) {
    ASSERT_FALSE(Put("ViewDistance", outside).Failed());
    EXPECT_EQ(view->currentView.viewPRP[2], eyeZ) << outside;
  }

  ASSERT_FALSE(Put("Handle2Y", 3.0).Failed());
  EXPECT_DOUBLE_EQ(first->Handles().points[1].y, 3.0 * kUnit);
  EXPECT_GE(first->Handles().count, 2);
  EXPECT_DOUBLE_EQ(std::get<double>(Get("Handle2Y")), 3.0);

  // An unsaved drawing: its folder is the drawing folder, its name its title.
  app->m_strPathDir[kDrawingDir] = "/srv/drawings";
  EXPECT_EQ(std::get<std::string>(Get("PathName")), "/srv/drawings");
  EXPECT_EQ(std::get<std::string>(Get("FileName")), first->GetTitle());
  // File names are the system's: no conversion either way.
  first->SetPathName("/srv/Pl\xC3\xA4ne/plan.hv");
  EXPECT_EQ(std::get<std::string>(Get("PathName")), "/srv/Pl\xC3\xA4ne");
  ASSERT_FALSE(Put("PrintName", std::string("/tmp/Pl\xC3\xA4ne.prn")).Failed());
  EXPECT_EQ(first->m_strPrintName, "/tmp/Pl\xC3\xA4ne.prn");
  first->SetPathName("/plan.hv");
  EXPECT_EQ(std::get<std::string>(Get("PathName")), "/");
  EXPECT_EQ(std::get<std::string>(Get("FileName")), "plan.hv");
  EXPECT_EQ(Put("FileName", std::string("other.hv")).errorName, platform::bus::kErrorPropertyReadOnly);
}

TEST_F(AutomationSettingsTest, TheTwoDThreeDSwitchRunsOnceAndOnlyOnAChange) {
  const bool twoD = first->m_n2DDrawing != 0;
  ASSERT_FALSE(Put("DraftingMode", twoD).Failed());
  EXPECT_EQ(first->m_n2DDrawing != 0, twoD);
  ASSERT_FALSE(Put("DraftingMode", !twoD).Failed());
  EXPECT_EQ(first->m_n2DDrawing != 0, !twoD);
  ASSERT_FALSE(Put("DraftingMode", !twoD).Failed());
  EXPECT_EQ(first->m_n2DDrawing != 0, !twoD);
}

TEST_F(AutomationSettingsTest, FillTextEndsEqualToThePutValue) {
  // The toggle turns the switch over: a put sets it to the value, once.
  for (const bool fill : {true, true, false, false, true}) {
    ASSERT_FALSE(Put("FillText", fill).Failed());
    EXPECT_EQ(first->m_bFillText, fill);
    EXPECT_EQ(first->m_nFillOutlineText != 0, fill);
    EXPECT_EQ(std::get<bool>(Get("FillText")), fill);
  }
  // The option pair stores the switch as it is, nothing redrawn.
  ASSERT_FALSE(Call("SetTextAsOutline", {false}).Failed());
  EXPECT_FALSE(first->m_bFillText);
  EXPECT_FALSE(std::get<bool>(Call("GetTextAsOutLine").values.at(0)));
}

TEST_F(AutomationSettingsTest, OptionPairsReachTheirHomes) {
  ASSERT_FALSE(Call("SetSelectOnCreate", {true}).Failed());
  EXPECT_EQ(app->m_nSelectAsCreated, 1);
  ASSERT_FALSE(Call("SetPrintCopies", {std::int16_t{3}}).Failed());
  EXPECT_EQ(app->m_print.copies, 3);
  ASSERT_FALSE(Call("SetAutoSaveTime", {std::int16_t{25}}).Failed());
  EXPECT_EQ(app->m_pMainWnd->m_autoSave.minutes, 25);
  ASSERT_FALSE(Call("SetDimensionDefaultColor", {std::int32_t{0x020000FF}}).Failed());
  EXPECT_EQ(first->m_kindDefaults[kDefaultsDim].color, 0x020000FF);
  EXPECT_EQ(first->m_autoKindDefaults[kDefaultsDim].color, 0x020000FF);
  ASSERT_FALSE(Call("SetTextDefaultLayer", {std::int16_t{0x105}}).Failed());
  EXPECT_EQ(first->m_kindDefaults[kDefaultsText].layer, 5);
  // The print size through the print options' own computation, on a
  // drawing of 40 by 10: a height set keeps the proportion; fitted to the
  // paper a set changes nothing.
  PointRecord line[2] = {{0, 0, 0, 1, 0}, {40, 10, 0, 1, 0}};
  ASSERT_EQ(first->AddEntity(kEntVector, line, 2, "", 1), 1);
  app->m_nPrintFitToPaper = 0;
  ASSERT_FALSE(Call("SetPrintHeight", {2.0}).Failed());
  const double width = std::get<double>(Call("GetPrintWidth").values.at(0));
  const double height = std::get<double>(Call("GetPrintHeight").values.at(0));
  EXPECT_NEAR(height, 2.0 * app->m_dPrintUnit, 1e-4);
  EXPECT_NEAR(width, 4 * height, 1e-3);
  app->m_nPrintFitToPaper = 1;
  const double fitted = std::get<double>(Call("GetPrintWidth").values.at(0));
  ASSERT_FALSE(Call("SetPrintWidth", {fitted + 5.0}).Failed());
  EXPECT_EQ(std::get<double>(Call("GetPrintWidth").values.at(0)), fitted);
}

// The program in a process of its own, its settings put and read by a
// client of another bus library (python3-dbus).
TEST(AutomationSettingsPeer, AClientOfAnotherLibraryPutsAndReadsTheSettings) {
  peertest::PeerProgram peer;
  if (const std::string missing = peer.Missing(); !missing.empty()) GTEST_SKIP() << missing;
  const peertest::ClientRun run = peer.Run("settings_client.py");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, std::string>& seen = run.seen;
  EXPECT_EQ(seen.at("xangle"), "5");
  EXPECT_EQ(seen.at("polygon"), "7");
  EXPECT_EQ(seen.at("showgrid"), "1");
  EXPECT_EQ(seen.at("prompt"), "Pick the caf\xC3\xA9 corner");
  EXPECT_EQ(seen.at("getall_color"), "1");
  EXPECT_EQ(seen.at("pathname"), "org.freedesktop.DBus.Error.PropertyReadOnly");
  EXPECT_EQ(seen.at("unit"), "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(seen.at("setname"), "0");
  // Twenty characters kept, the umlaut one of them.
  EXPECT_EQ(seen.at("getname"), "M\xC3\xBCller's layer with ");
  EXPECT_EQ(seen.at("number"), "4");
  EXPECT_EQ(seen.at("badlayer"), "-1");
  EXPECT_EQ(seen.at("gridtype"), "3");
  EXPECT_EQ(seen.at("iconstyle"), "0");
}

}  // namespace
