// A drawing's entities, selection by entity and view windows for an
// automation client, with the program running: the client's entity objects
// write through into the drawing, points go through the drawing's origin
// and unit, and what the drawing's reader would refuse is refused.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/records.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "peerprogram.h"
#include "programonbus.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

// The tests drive the running program through a bus client and then look at the drawing in the
// same process, so each put or call is checked against the stored records and not only against its
// reply. The fixture finds the active drawing, factory members make entity and point objects, and
// these are addressed by path afterwards. A refused call comes back as a Reply holding an error
// name, which is why failure is checked before values are read. The last test instead starts the
// program as a separate process and compares the keys a script reported.
constexpr char kApp[] = "Halvorine.Application";
constexpr char kDocument[] = "Halvorine.Document";
constexpr char kEntity[] = "Halvorine.AutoEntity";
constexpr char kPoint[] = "Halvorine.AutoPoint";
constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr std::int32_t kWorkPoints = 5000;  // the buffer AddEntity fills

class AutomationEntitiesTest : public startuptest::ProgramOnBus {
 protected:
  // The base class must run first, since app and client are used from here on. When it stopped,
  // doc stays null.
  void SetUp() override {
    ProgramOnBus::SetUp();
    if (SetUpStopped()) return;
    doc = app->m_pMainWnd->GetActiveChildDocument();
    ASSERT_NE(doc, nullptr);
  }

  // The count is taken before the copy is padded: two points give count 2 in a buffer of 5000
  // records. The returned index is that of the newest entity, which relies on entities being
  // appended at the end.
  std::int32_t AddEntity(unsigned type, std::vector<PointRecord> points, const std::string& text = "") {
    const auto count = static_cast<std::int32_t>(points.size());
    points.resize(kWorkPoints);
    EXPECT_EQ(doc->AddEntity(type, points.data(), count, text, 1), 1);
    return doc->GetEntityCount() - 1;
  }
  Reply Call(const std::string& path, const std::string& interface, const std::string& member,
             const std::vector<Value>& arguments = {}) {
    return client->Call(kApp, path, interface, member, arguments);
  }
  Reply Put(const std::string& path, const std::string& name, const Value& value,
            const std::string& interface = kEntity) {
    return client->SetProperty(kApp, path, interface, name, value);
  }
  // Asks a factory member of the drawing for an object and returns its path. A failure is recorded
  // with EXPECT because ASSERT can't be used in a function that returns a value; the caller then
  // gets an empty path.
  std::string Make(const std::string& factory, const std::vector<Value>& arguments = {}) {
    const Reply made = Call(document, kDocument, factory, arguments);
    EXPECT_FALSE(made.Failed()) << factory << ": " << made.errorMessage;
    return made.Failed() ? std::string() : std::get<ObjectPath>(made.values.at(0)).path;
  }
  // T must be exactly the type the property answers with: std::get throws on any other
  // alternative, so a read checks the type as well.
  template <typename T>
  T Read(const std::string& path, const std::string& interface, const std::string& name) {
    const Reply reply = client->GetProperty(kApp, path, interface, name);
    EXPECT_FALSE(reply.Failed()) << name << ": " << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }
  // Reads the record directly from the drawing, so the values are in the drawing's own
  // coordinates, without the origin and unit that the client's points go through.
  PointRecord StoredPoint(std::int32_t entity, int n) const {
    PointRecord p{};
    doc->GetEntityPoint(entity, n, p);
    return p;
  }

  // Borrowed from the program, never deleted here. It must not be used once the drawing has
  // closed.
  CHALVDoc* doc = nullptr;
};

TEST_F(AutomationEntitiesTest, HeaderPutsWriteThroughAsTheDrawingsReaderWouldStoreThem) {
  const std::int32_t line = AddEntity(kEntVector, {{0, 0, 0, 1, 0}, {10, 5, 0, 1, 0}});
  // Adding the line may itself mark the drawing as modified, so the flag is cleared to make the
  // later check prove that the put sets it.
  doc->SetModifiedFlag(false);
  const std::string entity = Make("AutoEntity", {line});
  EXPECT_EQ(Read<std::int32_t>(entity, kEntity, "Color"), doc->GetEntityColor(line));

  constexpr std::int32_t kGreen = 0x0200FF00;
  ASSERT_FALSE(Put(entity, "Color", kGreen).Failed());
  EXPECT_EQ(doc->GetEntityColor(line), kGreen);
  EXPECT_TRUE(doc->IsModified());

  // A layer that held nothing holds the entity now.
  constexpr int kEmptyLayer = 77;
  // Without this precondition the check after the put would prove nothing, as the bit could have
  // been set before.
  ASSERT_EQ(doc->GetLayerStatus(kEmptyLayer) & kLayerHasEntities, 0);
  ASSERT_FALSE(Put(entity, "Layer", std::int16_t{kEmptyLayer}).Failed());
  EXPECT_EQ(doc->GetEntityLayer(line), kEmptyLayer);
  EXPECT_NE(doc->GetLayerStatus(kEmptyLayer) & kLayerHasEntities, 0);

  // The record keeps floats: a double beyond them is stored as the largest.
  ASSERT_FALSE(Put(entity, "LineThickness", 1e300).Failed());
  EXPECT_EQ(doc->GetEntityThickness(line), FLT_MAX);
  ASSERT_FALSE(Put(entity, "LineScale", 0.25).Failed());
  // 0.25 has an exact float form, so plain equality holds even though the record is narrower than
  // the double sent.
  EXPECT_EQ(doc->GetEntityLineScale(line), 0.25);
  ASSERT_FALSE(Put(entity, "LineType", std::int16_t{4}).Failed());
  EXPECT_EQ(doc->GetEntityLineType(line), 4);

  // Valid indexes run from 0 to the count less one: the count itself is the first refused value,
  // and one below it the last accepted.
  const std::int16_t materials = static_cast<std::int16_t>(doc->Materials().GetCount());
  EXPECT_EQ(Put(entity, "MaterialIndex", materials).errorName, kInvalidArgs);
  ASSERT_FALSE(Put(entity, "MaterialIndex", std::int16_t(materials - 1)).Failed());
  EXPECT_EQ(doc->GetEntityMaterial(line), materials - 1);

  // The mark byte selects, and the selection's list follows it.
  ASSERT_FALSE(Put(entity, "mark", std::int16_t{kMarkSelected}).Failed());
  EXPECT_EQ(doc->CountSelected(), 1);
  EXPECT_EQ(doc->GetSelectionListCount(), 1);
  ASSERT_FALSE(Put(entity, "mark", std::int16_t{0}).Failed());
  EXPECT_EQ(doc->GetSelectionListCount(), 0);

  // A refill from another entity still writes to this one.
  const std::int32_t other = AddEntity(kEntVector, {{0, 0, 0, 1, 0}, {1, 1, 0, 1, 0}});
  const std::int32_t otherColor = doc->GetEntityColor(other);
  // The existing object is passed in to be filled with the other line's data. The colour put after
  // it must still land on the first line, so the object's target is separate from the data it
  // shows.
  EXPECT_EQ(std::get<std::int16_t>(Call(document, kDocument, "GetEntity", {other, ObjectPath{entity}}).values.at(0)), 0);
  ASSERT_FALSE(Put(entity, "Color", std::int32_t{0x020000FF}).Failed());
  EXPECT_EQ(doc->GetEntityColor(line), 0x020000FF);
  EXPECT_EQ(doc->GetEntityColor(other), otherColor);
}

TEST_F(AutomationEntitiesTest, PointsGoThroughTheOriginAndUnitAndOnlyToTheEntitysOwnPoints) {
  const std::int32_t first = AddEntity(kEntVector, {{0, 0, 0, 1, 0}, {10, 5, 0, 1, 0}});
  const std::int32_t second = AddEntity(kEntVector, {{20, 20, 0, 1, 0}, {30, 20, 0, 1, 0}});
  doc->SetOrigin(100, 200, 300);
  const double unit = doc->m_dDrawingUnit;
  const std::string entity = Make("AutoEntity", {first});
  const std::string point = Make("AutoPoint");

  ASSERT_FALSE(Call(entity, kEntity, "GetPoint", {std::int16_t{1}, ObjectPath{point}}).Failed());
  // The client sees (stored - origin) / unit, so stored x 10 with origin 100 reads as -90 / unit.
  EXPECT_DOUBLE_EQ(Read<double>(point, kPoint, "x"), (10 - 100) / unit);
  EXPECT_DOUBLE_EQ(Read<double>(point, kPoint, "y"), (5 - 200) / unit);
  // Read and written back: the point stays, w becomes 0.
  ASSERT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{1}, ObjectPath{point}}).Failed());
  // Writing back reverses the conversion: -90 / unit * unit + 100 gives 10 again, up to the
  // rounding that DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(StoredPoint(first, 1).x, 10);
  EXPECT_DOUBLE_EQ(StoredPoint(first, 1).y, 5);
  EXPECT_EQ(StoredPoint(first, 1).w, 0.0);

  // pointPtr aimed at the other line's points: the entity's own point moves.
  const PointRecord untouched = StoredPoint(second, 0);
  // The put of pointPtr is accepted, but SetPoint must find its target by the object's entity and
  // the given index, not by this value.
  ASSERT_FALSE(Put(entity, "pointPtr", doc->GetEntityFirstPoint(second)).Failed());
  ASSERT_FALSE(Put(point, "x", 1.0, kPoint).Failed());
  ASSERT_FALSE(Put(point, "y", 2.0, kPoint).Failed());
  ASSERT_FALSE(Put(point, "z", 0.0, kPoint).Failed());
  ASSERT_FALSE(Call(entity, kEntity, "SetPoint", {std::int16_t{0}, ObjectPath{point}}).Failed());
  // Client x 1 becomes 100 + 1 * unit and y 2 becomes 200 + 2 * unit.
  EXPECT_DOUBLE_EQ(StoredPoint(first, 0).x, 100 + unit);
  EXPECT_DOUBLE_EQ(StoredPoint(first, 0).y, 200 + 2 * unit);
  EXPECT_DOUBLE_EQ(StoredPoint(second, 0).x, untouched.x);
  // The extents follow the moved point.
  PointRecord low{}, high{};
  doc->GetEntityExtents(first, low, high);
  // The line's other end is still at x 10, so the moved point now sets the upper bound.
  EXPECT_DOUBLE_EQ(high.x, 100 + unit);

  // Past its points, or beyond the coordinates a drawing holds: refused.
  EXPECT_EQ(Call(entity, kEntity, "SetPoint", {std::int16_t{2}, ObjectPath{point}}).errorName, kInvalidArgs);
  // The point object itself takes the large value; the refusal comes only when SetPoint would
  // store it in the drawing.
  ASSERT_FALSE(Put(point, "x", 1e20, kPoint).Failed());
  EXPECT_EQ(Call(entity, kEntity, "SetPoint", {std::int16_t{0}, ObjectPath{point}}).errorName, kInvalidArgs);
  EXPECT_DOUBLE_EQ(StoredPoint(first, 0).x, 100 + unit);
  EXPECT_DOUBLE_EQ(StoredPoint(second, 0).x, untouched.x);
}

TEST_F(AutomationEntitiesTest, ATextPutKeepsTheFontPartAndFitsTheBaseLine) {
  std::string stored = "A long piece of text";
  app->AppendTextFontSuffix(stored);
  // The suffix starts at this marker character. Everything from it onward is kept aside, to be
  // compared after the put.
  const std::size_t marker = stored.find('\x14');
  ASSERT_NE(marker, std::string::npos);
  const std::string fontPart = stored.substr(marker);
  const std::int32_t text =
      AddEntity(kEntText2D, {{0, 0, 0, 1, 0}, {200, 0, 0, 1, 0}, {0, 10, 0, 1, 0}, {200, 10, 0, 1, 0}}, stored);
  const std::string entity = Make("AutoEntity", {text});
  // The client reads only the part in front of the marker.
  EXPECT_EQ(Read<std::string>(entity, kEntity, "Text"), "A long piece of text");

  ASSERT_FALSE(Put(entity, "Text", std::string("Hi")).Failed());
  std::string now;
  doc->GetEntityTextCString(text, now);
  EXPECT_EQ(now, "Hi" + fontPart);
  EXPECT_EQ(Read<std::int32_t>(entity, kEntity, "stringPtr"), doc->GetEntityStringId(text));
  // With a view to measure in, the base line shortens and the height stays.
  if (doc->ActiveDrawingView()) {
    // The base line runs from point 0 to point 1 and was 200 long; two letters need less. Point 2
    // lies 10 above point 0, which gives the height.
    EXPECT_LT(StoredPoint(text, 1).x, 200);
    EXPECT_DOUBLE_EQ(StoredPoint(text, 2).y - StoredPoint(text, 0).y, 10);
  }

  // A line has no text to take.
  const std::int32_t line = AddEntity(kEntVector, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
  // The put reports no error on a line; it just leaves the entity without a string.
  ASSERT_FALSE(Put(Make("AutoEntity", {line}), "Text", std::string("x")).Failed());
  EXPECT_EQ(doc->GetEntityStringId(line), 0);
}

TEST_F(AutomationEntitiesTest, SelectingByEntityTakesAGridWholeAndGivesOneHandle) {
  const std::int32_t line = AddEntity(kEntVector, {{3, 4, 0, 1, 0}, {10, 5, 0, 1, 0}});
  std::vector<PointRecord> none(kWorkPoints);
  // The header has no points of its own: the count argument carries the number of rows, which must
  // be added directly after it.
  ASSERT_EQ(doc->AddEntity(kEntGridHeader, none.data(), 2, "", 0), 1);  // two rows
  const std::int32_t header = doc->GetEntityCount() - 1;
  for (int row = 0; row < 2; ++row) AddEntity(kEntGridRow, {{0, double(row), 0, 1, 0}, {1, double(row), 0, 1, 0}});
  const std::int32_t lastRow = doc->GetEntityCount() - 1;
  // An add of 0 replaces the selection, 1 extends it.
  auto select = [&](std::int32_t index, std::int16_t add) {
    EXPECT_FALSE(Call(document, kDocument, "SelectEntity", {index, add}).Failed());
  };
  // Gives the entity index at position n of the selection, or -1 past its end.
  auto selectedAt = [&](std::int32_t n) {
    return std::get<std::int32_t>(Call(document, kDocument, "GetSelect", {n}).values.at(0));
  };
  EXPECT_EQ(selectedAt(0), -1);

  select(line, 0);
  EXPECT_EQ(selectedAt(0), line);
  ASSERT_EQ(doc->Handles().count, 1);
  EXPECT_EQ(doc->Handles().points[0].x, 3);

  // A row stands for its grid; added to the selection.
  select(lastRow, 1);
  // The grid takes one position, under its header's index, although the header and both rows all
  // carry the selected mark.
  EXPECT_EQ(selectedAt(1), header);
  EXPECT_EQ(selectedAt(2), -1);
  for (std::int32_t i = header; i <= lastRow; ++i) EXPECT_NE(doc->GetEntityFlags(i) & kMarkSelected, 0) << i;

  select(-1, 0);
  EXPECT_EQ(doc->CountSelected(), 0);
  EXPECT_EQ(selectedAt(0), -1);
  // Past the entities: nothing.
  select(lastRow + 1, 0);
  EXPECT_EQ(doc->CountSelected(), 0);

  // The last entity is the grid's second row, so this too ends in the whole grid, counted as one.
  EXPECT_EQ(std::get<std::int16_t>(Call(document, kDocument, "SelectLastEntity").values.at(0)), 0);
  EXPECT_EQ(selectedAt(0), header);
  EXPECT_EQ(doc->CountSelected(), 1);

  // An entity on a locked layer is not taken, and the selection stays.
  constexpr int kLockedLayer = 9;
  doc->SetEntityLayer(line, kLockedLayer);
  // With only the visible bit set the layer can be seen but not edited, which is what locks it.
  doc->SetLayerStatus(kLockedLayer, kLayerVisible);
  select(line, 0);
  EXPECT_EQ(selectedAt(0), header);
  EXPECT_EQ(doc->GetEntityFlags(line) & kMarkSelected, 0);
}

TEST_F(AutomationEntitiesTest, ViewWindowsByNumberAndTheActiveOneIsPassedOver) {
  auto shortOf = [&](const std::string& member) {
    return std::get<std::int16_t>(Call(document, kDocument, member).values.at(0));
  };
  EXPECT_EQ(shortOf("GetTotalViews"), 1);
  EXPECT_EQ(shortOf("GetActiveView"), 1);
  // The client's own Window New returns once the window is there.
  ASSERT_EQ(shortOf("NewWindow"), 0);
  ASSERT_EQ(shortOf("GetTotalViews"), 2);
  const std::vector<CHALVView*> views = DocumentViews(doc);
  const std::int16_t active = shortOf("GetActiveView");
  // The views are told apart by window number, so the test doesn't depend on their order in the
  // list or on which window the program made active.
  CHALVView* other = views[0]->windowNumber == active ? views[1] : views[0];
  CHALVView* activeView = other == views[0] ? views[1] : views[0];
  auto windowOf = [&](CHALVView* view) { return app->m_pDocTemplate->FrameOfView(view)->Window(); };

  ASSERT_NE(other->windowNumber, activeView->windowNumber);
  ASSERT_FALSE(windowOf(activeView)->IsMinimized());
  ASSERT_FALSE(windowOf(other)->IsMinimized());
  // Minimizing the active window is no error to the client, yet leaves the window as it was.
  EXPECT_FALSE(Call(document, kDocument, "MinimizeView", {active}).Failed());
  EXPECT_FALSE(windowOf(activeView)->IsMinimized());
  EXPECT_FALSE(Call(document, kDocument, "MinimizeView", {std::int16_t(other->windowNumber)}).Failed());
  EXPECT_TRUE(windowOf(other)->IsMinimized());
  EXPECT_EQ(shortOf("GetActiveView"), active);
  EXPECT_FALSE(Call(document, kDocument, "RestoreView", {std::int16_t(other->windowNumber)}).Failed());
  EXPECT_FALSE(windowOf(other)->IsMinimized());

  EXPECT_FALSE(Call(document, kDocument, "SetActiveView", {std::int16_t(other->windowNumber)}).Failed());
  EXPECT_EQ(shortOf("GetActiveView"), other->windowNumber);
  // A number no window has: nothing; the other window's number closes it.
  EXPECT_FALSE(Call(document, kDocument, "CloseView", {std::int16_t{99}}).Failed());
  EXPECT_EQ(shortOf("GetTotalViews"), 2);
  // activeView keeps its name from before the switch; it is the inactive window by now. The
  // pointer must not be used after this call.
  EXPECT_FALSE(Call(document, kDocument, "CloseView", {std::int16_t(activeView->windowNumber)}).Failed());
  EXPECT_EQ(shortOf("GetTotalViews"), 1);
  EXPECT_EQ(DocumentViews(doc), std::vector<CHALVView*>{other});
  // The window left over answers to number 1, whichever number it had before.
  EXPECT_EQ(shortOf("GetActiveView"), 1);
}

TEST_F(AutomationEntitiesTest, ClosingTheLastWindowClosesTheDrawingAndItsEntityObjectsSaySo) {
  const std::int32_t line = AddEntity(kEntVector, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
  doc->SetModifiedFlag(false);  // nothing to ask about
  const std::string entity = Make("AutoEntity", {line});
  const std::string point = Make("AutoPoint");
  EXPECT_FALSE(Call(document, kDocument, "CloseView", {std::int16_t{2}}).Failed());
  EXPECT_FALSE(Call(document, kDocument, "CloseView", {std::int16_t{1}}).Failed());
  // The close is posted: it runs from the loop, while the next call waits.
  for (int turn = 0; turn < 100 && app->m_pDocTemplate->DocumentCount() > 0; ++turn) {
    // Each turn first takes in platform events and then drains the posted messages. The limit of
    // 100 turns makes a close that never comes fail the test instead of hanging it.
    platform::ProcessPendingEvents();
    platform::Message m;
    while (app->m_messageLoop.PeekMessage(m, platform::kPmRemove)) app->m_messageLoop.DispatchMessage(m);
  }
  ASSERT_EQ(app->m_pDocTemplate->DocumentCount(), 0u);
  doc = nullptr;
  // The entity object outlives its drawing and still answers on its path, with an error that names
  // the cause. The drawing's own path is gone from the bus altogether, hence UnknownObject below.
  const Reply refused = Put(entity, "Color", std::int32_t{1});
  EXPECT_TRUE(refused.Failed());
  EXPECT_NE(refused.errorMessage.find("is closed"), std::string::npos) << refused.errorMessage;
  EXPECT_TRUE(Call(entity, kEntity, "GetPoint", {std::int16_t{0}, ObjectPath{point}}).Failed());
  EXPECT_EQ(Call(document, kDocument, "GetEntityCount").errorName, "org.freedesktop.DBus.Error.UnknownObject");
}

// The program in a process of its own, an entity's colour written by a
// client of another bus library (python3-dbus) and seen after Regenerate.
TEST(AutomationEntityPeer, AClientOfAnotherLibraryWritesAnEntitysColourThrough) {
  peertest::PeerProgram peer;
  // Missing names what the peer run lacks on this machine; the test is then skipped, not failed.
  if (const std::string missing = peer.Missing(); !missing.empty()) GTEST_SKIP() << missing;
  const peertest::ClientRun run = peer.Run("automation_entity_client.py");
  ASSERT_EQ(run.status, 0) << run.output;
  const std::map<std::string, std::string>& seen = run.seen;
  EXPECT_EQ(seen.at("lines"), "0");
  EXPECT_EQ(seen.at("id"), "0");
  EXPECT_EQ(seen.at("allHasColor"), "1");
  EXPECT_EQ(seen.at("regenerate"), "0");
  // The script reports numbers as decimal text, so the colour is compared as "33619712".
  EXPECT_EQ(seen.at("colorAfter"), std::to_string(0x0200FF00));
  EXPECT_EQ(seen.at("released"), "gone");
  EXPECT_EQ(seen.at("past"), "-1");
  EXPECT_EQ(seen.at("badLayer"), "org.freedesktop.DBus.Error.InvalidArgs");
}

}  // namespace
