// The pictures of large drawings: drawn once and reduced for the smaller
// streams, they must still show the drawing where a drawing of a few
// entities shows it.

#include <gtest/gtest.h>

#include "platform/draw/image.h"
#include <algorithm>
#include <string>

#include "docfixture.h"
#include "document/compounddoc.h"
#include "files/recognise.h"
#include "platform/draw/bitmap.h"
#include "platform/memory/memory.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/preparedlines.h"

namespace {

constexpr std::int32_t kRed = 0x020000FF;

// A red cross over the square 0..200, as two lines or as `pieces` short
// lines along each diagonal.
void AddCross(CHALVDoc& doc, int pieces) {
  const double step = 200.0 / pieces;
  for (int i = 0; i < pieces; ++i) {
    const double a = i * step, b = (i + 1) * step;
    doctest::AddLine(doc, a, a, b, b);
    doctest::AddLine(doc, a, 200.0 - a, b, 200.0 - b);
  }
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) doc.SetEntityColor(i, kRed);
}

struct RedBox {
  int count = 0;
  int left = 0, top = 0, right = -1, bottom = -1;
  int width = 0, height = 0;  // of the picture
};

RedBox RedPixels(const std::string& path, std::string_view stream) {
  RedBox box;
  platform::MemHandle dib = nullptr;
  if (!ReadPictureStream(path, stream, dib) || !dib) return box;
  platform::Image image;
  {
    platform::MemLockGuard<std::uint8_t> lock(dib);
    platform::PackedDibToImage(lock.get(), platform::MemSize(dib), &image);
  }
  platform::MemFree(dib);
  box.width = image.Width();
  box.height = image.Height();
  box.left = image.Width();
  box.top = image.Height();
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if ((image.Pixel(x, y) & 0xFFFFFF) != 0xFF0000) continue;
      ++box.count;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class ContainerLargeDrawing : public ::testing::Test {
 protected:
  ContainerLargeDrawing() {
    app.app.m_crPaperColor = 0x02FFFFFF;
    app.app.m_nSavePreviewBitmap = 1;
    *GetEntityDrawState() = EntityDrawState{};
  }
  std::string Save(int pieces, const std::string& name) {
    CHALVDoc doc;
    AddCross(doc, pieces);
    CompoundDocument container(doc);
    const std::string path = dir.File(name);
    EXPECT_EQ(container.SaveDocument(path, ContainerSaveOptions{}), 1);
    return path;
  }
  void CheckPictureBesideTheStream(bool hiddenLayer);
  testsupport::ScopedApp app;
  testsupport::TempDir dir;
};

TEST_F(ContainerLargeDrawing, PicturesShowTheDrawingWhereASmallDrawingShowsIt) {
  // 20,000 entities take the shared drawing pass; the same cross of two
  // lines is drawn once per picture.
  const std::string large = Save(10000, "large.hv");
  const std::string small = Save(1, "small.hv");
  const struct {
    std::string_view stream;
    PictureSize size;
  } pictures[] = {{"PREVIEW", kPreviewSize}, {"SYMBOLBMP", kSymbolBitmapSize}, {"LARGEICON", kLargeIconSize},
                  {"SMALLICON", kSmallIconSize}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(std::string(p.stream));
    const RedBox a = RedPixels(large, p.stream), b = RedPixels(small, p.stream);
    EXPECT_EQ(a.width, p.size.width);
    EXPECT_EQ(a.height, p.size.height);
    // Both diagonals survive the reduction: about one pixel per row each.
    EXPECT_GE(a.count, p.size.height);
    ASSERT_GT(b.count, 0);
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
  }
}

// The shared picture is drawn while the entity records go into the stream
// on a worker, from the bounds the writer measured where they are the
// picture's: the file holds the very picture drawn alone, also when a
// hidden layer holds a line far away that only the writer's bounds count.
TEST_F(ContainerLargeDrawing, ThePictureDrawnBesideTheStreamIsThePictureDrawnAlone) {
  for (const bool hiddenLayer : {false, true}) {
    SCOPED_TRACE(hiddenLayer ? "a hidden layer" : "every layer shown");
    CheckPictureBesideTheStream(hiddenLayer);
  }
}

void ContainerLargeDrawing::CheckPictureBesideTheStream(bool hiddenLayer) {
  constexpr int kHiddenLayer = 5;
  CHALVDoc doc;
  AddCross(doc, 10000);
  // A few lines in other colours, so that the pen changes along the pass.
  for (std::int32_t i = 0; i < doc.GetEntityCount(); i += 997) doc.SetEntityColor(i, 0x02000000 + i);
  if (hiddenLayer) {
    doctest::AddLine(doc, 5000.0, 5000.0, 5100.0, 5100.0);
    doc.SetEntityLayer(doc.GetEntityCount() - 1, kHiddenLayer);
    doc.SetLayerStatus(kHiddenLayer, doc.GetLayerStatus(kHiddenLayer) & ~kLayerVisible);
  }
  const std::string path = dir.File(hiddenLayer ? "beside-hidden.hv" : "beside.hv");
  CompoundDocument container(doc);
  ASSERT_EQ(container.SaveDocument(path, ContainerSaveOptions{}), 1);
  platform::MemHandle dib = nullptr;
  ASSERT_TRUE(ReadPictureStream(path, "PREVIEW", dib));
  ASSERT_NE(dib, nullptr);
  platform::Image saved;
  {
    platform::MemLockGuard<std::uint8_t> lock(dib);
    platform::PackedDibToImage(lock.get(), platform::MemSize(dib), &saved);
  }
  platform::MemFree(dib);
  const platform::Image alone = RenderDrawingPicture(doc, nullptr, kPreviewSize, false).Image();
  ASSERT_EQ(saved.Width(), alone.Width());
  ASSERT_EQ(saved.Height(), alone.Height());
  int differing = 0;
  for (int y = 0; y < alone.Height(); ++y)
    for (int x = 0; x < alone.Width(); ++x) differing += (saved.Pixel(x, y) & 0xFFFFFF) != (alone.Pixel(x, y) & 0xFFFFFF);
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(doc.Entities().OutstandingLocks(), 0u);
  EXPECT_EQ(doc.Points().OutstandingLocks(), 0u);
}

// A drawing large enough for the workers to make its thin lines and circles
// ready, among kinds they leave to the pass (dashed and wide lines, circles
// of two points, texts, hatches), in several colours and with a selection.
void AddMixedDrawing(CHALVDoc& doc, int count) {
  using doctest::Pt;
  for (int i = 0; i < count; ++i) {
    const double x = (i % 150) * 4.0, y = (i / 150) * 4.0;
    int added = -1;
    switch (i % 12) {
      case 5:
        added = doctest::Add(doc, kEntVector, {Pt(x, y), Pt(x + 1, y + 2), Pt(x + 2, y), Pt(x + 3, y + 2)});
        break;
      case 6:
        added = doctest::Add(doc, kEntCircleArc, {Pt(x + 1, y + 1), Pt(x + 2, y + 1), Pt(x + 1, y + 2)});
        break;
      case 7:  // a full circle: its plane comes from the active view
        added = doctest::Add(doc, kEntCircleArc, {Pt(x + 1, y + 1), Pt(x + 2.5, y + 1)});
        break;
      case 10:
        added = doctest::Add(doc, kEntText3D, {Pt(x, y), Pt(x + 3, y), Pt(x + 3, y + 1), Pt(x, y + 1)},
                             "T" + std::to_string(i));
        break;
      case 11:
        added = doctest::Add(doc, kEntHatch, {Pt(x, y), Pt(x + 3, y), Pt(x + 3, y + 3), Pt(x, y + 3), Pt(x, y)},
                             "ANSI31");
        break;
      default:
        added = doctest::AddLine(doc, x, y, x + 3.5, y + (i % 7) * 0.5);
        break;
    }
    if (added < 0) continue;
    const auto entity = static_cast<std::int32_t>(doc.GetEntityCount() - 1);
    EntityRecord r;
    doc.GetEntityRecord(entity, r);
    if (i % 12 == 8) r.lineType = 2;            // dashed
    if (i % 120 == 9) r.lineThickness = 6.0f;  // wide at the picture's scale
    if (i % 101 == 0) r.mark |= kMarkSelected;
    if (i % 13 == 0) r.color = 0x02000000 + i * 977;
    doc.PutEntityRecord(entity, r);
  }
}

TEST_F(ContainerLargeDrawing, ThePictureWithItsLinesMadeOnWorkersIsThePictureOfThePlainPass) {
  constexpr int kEntities = 30000;
  // Large enough that the entities do not all draw over one another.
  constexpr PictureSize kSize{640, 640};
  for (const bool plan : {false, true}) {
    SCOPED_TRACE(plan ? "a plan drawing (parallel view)" : "a 3-D drawing (perspective view)");
    CHALVDoc doc;
    doc.m_n2DDrawing = plan ? 1 : 0;
    AddMixedDrawing(doc, kEntities);
    ASSERT_GE(doc.GetEntityCount(), kPreparedLineEntities);
    const std::uint64_t before = PreparedThinLines::SplitPasses();
    const platform::Image split = RenderDrawingPicture(doc, nullptr, kSize, false).Image();
    EXPECT_EQ(PreparedThinLines::SplitPasses(), before + 1);
    platform::Image plain;
    {
      const PreparedThinLines::Off off;
      plain = RenderDrawingPicture(doc, nullptr, kSize, false).Image();
    }
    EXPECT_EQ(PreparedThinLines::SplitPasses(), before + 1);
    ASSERT_EQ(split.Width(), plain.Width());
    ASSERT_EQ(split.Height(), plain.Height());
    int differing = 0, drawn = 0;
    for (int y = 0; y < plain.Height(); ++y) {
      for (int x = 0; x < plain.Width(); ++x) {
        differing += (split.Pixel(x, y) & 0xFFFFFF) != (plain.Pixel(x, y) & 0xFFFFFF);
        drawn += (plain.Pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
      }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, plain.Width() * plain.Height() / 20);
    EXPECT_EQ(doc.Entities().OutstandingLocks(), 0u);
    EXPECT_EQ(doc.Points().OutstandingLocks(), 0u);
  }
}

TEST_F(ContainerLargeDrawing, SwitchedOffPicturesStayOutOfTheSharedPass) {
  app.app.m_nSavePreviewBitmap = 0;
  const std::string path = Save(10000, "nopreview.hv");
  platform::CompoundFile file = platform::CompoundFile::Open(path);
  EXPECT_FALSE(file.Root().Exists("PREVIEW"));
  for (std::string_view stream : {"SYMBOLBMP", "LARGEICON", "SMALLICON"}) {
    SCOPED_TRACE(std::string(stream));
    EXPECT_TRUE(file.Root().Exists(stream));
    EXPECT_GT(RedPixels(path, stream).count, 0);
  }
}

}  // namespace
