/*
 * Cuts the drawing's lines down to the parts no face covers and sends them to a drawing writer or
 * to a printer context. Both save passes go through RunOnSnapshot and differ only in the output
 * object that turns a piece into a record; printing builds its own scene because its output also
 * reads colours and widths from it. The entity number ties these parts together: the one the
 * removal hands to an output also indexes the document, the scene or the width table, so the
 * drawing's entities must keep their numbers during a run.
 */
#include "render/host/hidepass.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "render/hide.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/shade.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace renderhost {

namespace {

// A host for the file passes: progress goes to the frame when there is
// one; nothing is pumped (file output has no break).
class SaveHost final : public render::RenderHost {
 public:
  // Without an application program_ stays empty, and the progress and message calls below do
  // nothing.
  explicit SaveHost(CHALVDoc& doc, CHALVView& view) {
    if (CHALVApp* app = HalvApp()) program_.emplace(*app, doc, &view);
  }
  bool PumpMessages() override { return true; }
  bool TakeEscape() override { return false; }
  bool HasOptionBox() const override { return false; }
  bool PumpOptionBox() override { return true; }
  void BeginProgress() override {
    if (program_) program_->BeginProgress();
  }
  void ShowProgress(int done, int total, int start, int span) override {
    if (program_) program_->ShowProgress(done, total, start, span);
  }
  void EndProgress() override {
    if (program_) program_->EndProgress();
  }
  void Message(std::string_view text) override {
    if (program_) program_->Message(text);
  }
  void PostRegenerate() override {}
  void RedrawView() override {}

 private:
  std::optional<ProgramRenderHost> program_;
};

// The entities of a save: the drawing's own by the writer's filter, the
// projection's pieces as they were made, never a source they replace.
template <typename Writer>
class SaveOutput : public render::HideOutput {
 public:
  SaveOutput(CHALVDoc& doc, const Writer& writer, std::int32_t piecesStart)
      : doc_(doc), writer_(writer), piecesStart_(piecesStart) {}
  bool TakesPart(std::int32_t entity, const render::SceneEntity& e) const override {
    // The number is tested against the drawing's count before the record is read, since a scene
    // entity past the end has no record there.
    if (!e.layerVisible || !e.drawable || entity >= doc_.GetEntityCount()) return false;
    EntityRecord r{};
    doc_.GetEntityRecord(entity, r);
    if (r.mark & kMarkWork) return false;
    // With piecesStart_ 100, entity 99 must pass the writer's filter while entity 100 goes in
    // without it. An entity refused here also hides nothing, because the same answer decides
    // whether it counts as a face.
    return entity >= piecesStart_ || writer_.SaveEntityFilter(r);
  }

 protected:
  CHALVDoc& doc_;
  const Writer& writer_;
  std::int32_t piecesStart_;
};

class NativeOutput final : public SaveOutput<CSaveBinary> {
 public:
  NativeOutput(CHALVDoc& doc, CSaveBinary& writer, TagSink& out, std::int32_t piecesStart)
      : SaveOutput(doc, writer, piecesStart), native_(writer), out_(out) {}
  bool Piece(std::int32_t entity, const PointRecord& a, const PointRecord& b) override {
    EntityRecord r{};
    doc_.GetEntityRecord(entity, r);
    // Only the local copy of the record is retyped, so the drawing stays as it is and the piece
    // keeps the other fields of its source entity.
    r.entityType = kEntVector;
    r.pointCount = 2;
    const std::array<PointRecord, 2> points{a, b};
    return native_.WritePlainEntity(out_, r, points);
  }

 private:
  // The same writer as the base's writer_, held a second time without const because writing a
  // piece needs it so.
  CSaveBinary& native_;
  TagSink& out_;
};

class AsciiOutput final : public SaveOutput<CHALVSaveAscii> {
 public:
  AsciiOutput(CHALVDoc& doc, CHALVSaveAscii& writer, ascii::AsciiLineSink& out, std::int32_t piecesStart)
      : SaveOutput(doc, writer, piecesStart), ascii_(writer), out_(out) {}
  bool Piece(std::int32_t entity, const PointRecord& a, const PointRecord& b) override {
    EntityRecord r{};
    doc_.GetEntityRecord(entity, r);
    return ascii_.WriteHiddenPiece(out_, r, a, b);
  }

 private:
  CHALVSaveAscii& ascii_;
  ascii::AsciiLineSink& out_;
};

// Runs the removal over a snapshot (the writer took the symbols apart).
bool RunOnSnapshot(CHALVDoc& doc, CHALVView& view, render::HideOutput& output, render::RenderHost& host,
                   const render::HideOptions& options, SceneExplode explode) {
  // The removal keeps references to the scene and the mapping, so both are declared before it and
  // outlive it.
  render::RenderScene scene;
  if (!TakeSceneFromDrawing(doc, &view, scene, explode)) return false;
  const ViewTransformMapping mapping(view);
  render::CHALVHide hide(scene, mapping, host, output, options);
  // RemoveHiddenLines returns 1 even after the output refused a piece, so OutputFailed is needed
  // for a failed write to reach the caller as false.
  return hide.RemoveHiddenLines() != 0 && !hide.OutputFailed();
}

// BeginEntity selects the pen and EndEntity puts the old one back, so pieces must be drawn between
// the two. width_ needs an entry for each scene entity before the run starts, as it is indexed
// without a check.
class PrintOutput final : public render::HideOutput {
 public:
  PrintOutput(platform::DeviceContext& dc, const render::RenderScene& scene, platform::ColorRef paper,
              const platform::IntRect& box)
      : dc_(dc), scene_(scene), paper_(paper), box_(box) {}
  void BeginEntity(std::int32_t entity) override {
    const render::SceneEntity& e = scene_.Entity(entity);
    const auto colour = static_cast<platform::ColorRef>(e.colour);
    // The test below compares the colours the device can really show, so a pale colour it rounds
    // to white counts as white paper. Paper 0xFFFFFF then gives pen 0x000000.
    platform::ColorRef pen = colour;
    // A line that would print as the paper takes the paper's inverse.
    if (dc_.GetNearestColor(colour & 0xFFFFFFu) == dc_.GetNearestColor(paper_ & 0xFFFFFFu))
      pen = platform::kPaletteRelative | ((paper_ & 0xFFFFFFu) ^ 0xFFFFFFu);
    old_ = dc_.SelectPen(platform::SolidPen(pen, std::max(1, width_[static_cast<std::size_t>(entity)])));
  }
  void EndEntity(std::int32_t) override { dc_.SelectPen(old_); }
  bool Piece(std::int32_t, const PointRecord& a, const PointRecord& b) override {
    double p[2] = {a.x, a.y}, q[2] = {b.x, b.y};
    // A piece outside the box is skipped but still answered with true, since false would stop the
    // whole run.
    if (ClipSegment(p, q, box_.left, box_.top, box_.right, box_.bottom) != 0) return true;
    // The casts cut towards zero: 10.9 becomes 10 and -10.9 becomes -10.
    dc_.MoveTo(static_cast<int>(p[0]), static_cast<int>(p[1]));
    dc_.LineTo(static_cast<int>(q[0]), static_cast<int>(q[1]));
    return true;
  }
  std::vector<int> width_;

 private:
  platform::DeviceContext& dc_;
  const render::RenderScene& scene_;
  platform::ColorRef paper_;
  platform::IntRect box_;
  platform::Pen old_{};
};

}  // namespace

bool NativeHidePass::Run(CSaveBinary& writer, TagSink& out, std::int32_t piecesStart) {
  SaveHost host(doc_, view_);
  NativeOutput output(doc_, writer, out, piecesStart);
  // The default options leave device off, so the run neither lets messages through between
  // entities nor stops on a break.
  return RunOnSnapshot(doc_, view_, output, host, {}, SceneExplode::kNothing);
}

bool AsciiHidePass::Run(CHALVSaveAscii& writer, ascii::AsciiLineSink& out, std::int32_t piecesStart) {
  SaveHost host(doc_, view_);
  AsciiOutput output(doc_, writer, out, piecesStart);
  return RunOnSnapshot(doc_, view_, output, host, {}, SceneExplode::kNothing);
}

bool PrintHiddenLines(CHALVDoc& doc, CHALVView& view, platform::DeviceContext& dc, const double* clipBox) {
  CHALVApp* app = HalvApp();
  if (!app) return true;
  ProgramRenderHost host(*app, doc, &view);
  host.HoldRegenerate();
  render::RenderScene scene;
  if (!TakeSceneFromDrawing(doc, &view, scene, SceneExplode::kSymbols)) {
    host.Message(render::kMsgNoMemory);
    return false;
  }
  // This box holds only when the caller gives none and the context reports an empty clip region.
  platform::IntRect box{-3000, -3000, 3000, 3000};
  if (clipBox) {
    box = platform::IntRect{static_cast<int>(clipBox[0]), static_cast<int>(clipBox[1]), static_cast<int>(clipBox[2]),
                            static_cast<int>(clipBox[3])};
  } else {
    platform::IntRect clip{};
    if (dc.GetClipBox(&clip) != platform::kNullRegion) box = clip;
  }
  PrintOutput output(dc, scene, static_cast<platform::ColorRef>(app->m_crPaperColor), box);
  // PrintOutput keeps the base's TakesPart, which reads this switch.
  output.selectionOnly = app->m_print.selectionOnly != 0;
  output.width_.resize(static_cast<std::size_t>(scene.Count()), 1);
  // The scene, with its symbols taken apart, can differ in count from the drawing, so both ends
  // are tested. With 120 scene entities and 100 in the drawing, numbers 100 to 119 keep width 1.
  for (std::int32_t i = 0; i < scene.Count() && i < doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    output.width_[static_cast<std::size_t>(i)] = CHALVDoc::GetPenWidth(r.entityType, r.lineThickness);
  }
  render::HideOptions options;
  options.device = true;
  options.printing = true;
  const ViewTransformMapping mapping(view);
  render::CHALVHide hide(scene, mapping, host, output, options);
  // Zero means only that memory was lacking; a break still counts as a run. OutputFailed is not
  // asked because Piece here returns true on both of its paths.
  if (hide.RemoveHiddenLines() == 0) {
    host.Message(render::kMsgNoMemory);
    return false;
  }
  return true;
}

}  // namespace renderhost
