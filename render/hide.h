#pragma once
// Exact hidden-line removal in vector form, for files and pen plotters:
// every straight piece of every line-like entity, arrow shaft, plane
// outline and grid row and column is clipped, in view coordinates, against
// every plane and every grid cell of the run's scene, and the parts no face
// covers go to the output one piece at a time.
//
// The scene is the run's own projected copy (RenderScene::Project): the
// drawing is never converted in place. The faces are prepared once (their
// boxes, planes and rings) and kept in a uniform grid of their screen
// boxes, so a segment meets only the faces whose boxes its own box reaches,
// still in the drawing's order.

#include <cstdint>

#include "core/records.h"
#include "render/renderhost.h"
#include "render/scene.h"
#include "render/workarray.h"

namespace render {

// Where the visible pieces go, and which entities take part.
class HideOutput {
 public:
  virtual ~HideOutput() = default;
  // One visible piece of entity `entity`, from a to b in view coordinates
  // (x, y and the depth). False when it could not be put out: the run
  // stops.
  virtual bool Piece(std::int32_t entity, const PointRecord& a, const PointRecord& b) = 0;
  // Called before the pieces of an entity go out (its pen, say).
  virtual void BeginEntity(std::int32_t entity) { (void)entity; }
  virtual void EndEntity(std::int32_t entity) { (void)entity; }
  // Whether the entity takes part, as a segment source and as a face: on a
  // visible layer and, with the selection-only switch, selected.
  virtual bool TakesPart(std::int32_t entity, const SceneEntity& e) const;

  bool selectionOnly = false;
};

struct HideOptions {
  // A device takes the pieces: the run lets messages through between
  // entities, grid rows and grid columns and stops on a break.
  bool device = false;
  // Progress goes to the print window instead of the status bar.
  bool printing = false;
};

// The clip of one segment by one face.
enum ClipResult : int {
  kClipWhole = -1,  // the whole segment is hidden
  kClipNone = 0,    // the face hides nothing of it
  kClipOdd = 1,     // the odd intervals of the crossing list are hidden
  kClipEven = 2,    // the even ones
};

class CHALVHide {
 public:
  CHALVHide(RenderScene& scene, const ViewMapping& mapping, RenderHost& host, HideOutput& output,
            const HideOptions& options = {});
  CHALVHide(const CHALVHide&) = delete;
  CHALVHide& operator=(const CHALVHide&) = delete;

  // Runs over the whole scene. 1 when the run took place (also after a
  // break, or when the output refused a piece: see OutputFailed), 0 when
  // its work memory could not be had (nothing was put out then).
  int RemoveHiddenLines();
  bool OutputFailed() const { return outputFailed_; }

  // ---- Steps, public for the tests --------------------------------------------
  // One straight piece of entity e from a to b: what no face hides goes out.
  // False when the output refused a piece.
  bool ProcessSegment(PointRecord a, PointRecord b, std::int32_t e);
  // The clip of segment a-b by the closed ring (count points, the last the
  // first again); the crossing list into `crossings` (its count in *w).
  int ClipSegmentByFace(const PointRecord* ring, int count, const PointRecord& a, const PointRecord& b,
                        WorkArray<PointRecord>& crossings, int* w);
  // The visible pieces of the current segment (pairs of points).
  const WorkArray<PointRecord>& VisiblePieces() const { return visible_; }
  void SetVisiblePieces(const PointRecord& a, const PointRecord& b);
  // Takes the hidden intervals (first, first + 2, ...) of the crossing list
  // out of the visible pieces along the 3-D axis; 0 when nothing stays.
  int SubtractHiddenIntervals(const PointRecord* crossings, int w, int first, int axis);
  // The 3-D axis of a segment: 0 x, 1 y, 2 z.
  static int DominantAxis(const PointRecord& a, const PointRecord& b);

 private:
  struct Face {
    std::int32_t owner;  // the plane, or the grid header of the cell
    std::int32_t ring;   // into rings_: the shifted ring of count + 2 points
    std::int32_t count;  // the closed ring's points
    double xmin, xmax, ymin, ymax, zmin;
    double nx, ny, nz, d;
    bool usable;  // a plane was found and it is not seen edge-on
  };
  bool PrepareFaces();
  bool AddFace(std::int32_t owner, const PointRecord* ring, int count);
  bool BuildIndex();
  // The faces whose boxes the segment's box may reach, in table order.
  bool CandidateFaces(const PointRecord& a, const PointRecord& b);
  int ClipByFace(const Face& f, const PointRecord& a, const PointRecord& b, int* w);
  void SubtractHiddenInterval(PointRecord lo, PointRecord hi, int axis);
  bool ProcessPolyline(const PointRecord* points, int count, std::int32_t e);
  bool ProcessEntity(std::int32_t i, int count, bool* broken);

  RenderScene& scene_;
  const ViewMapping& mapping_;
  RenderHost& host_;
  HideOutput& output_;
  HideOptions options_;
  bool outputFailed_ = false;

  WorkArray<Face> faces_;
  WorkArray<PointRecord> rings_;
  WorkArray<PointRecord> visible_;
  WorkArray<PointRecord> crossings_;
  WorkArray<PointRecord> work_;
  WorkArray<PointRecord> cell_;
  // The index: cells of gridW_ x gridH_ over the faces' boxes, each with
  // the faces whose box meets it (cellStart_ into cellFaces_).
  int gridW_ = 0, gridH_ = 0;
  double gridX0_ = 0, gridY0_ = 0, cellW_ = 1, cellH_ = 1;
  WorkArray<std::int32_t> cellStart_;
  WorkArray<std::int32_t> cellFaces_;
  WorkArray<std::uint32_t> faceStamp_;
  std::uint32_t stamp_ = 0;
  WorkArray<std::int32_t> candidates_;
};

}  // namespace render
