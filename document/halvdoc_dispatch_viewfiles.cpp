// The dispatch cases of window tiling, the stored window layout, the user
// tile files and the view files: each runs the CHALVZoom method on the
// drawing's windows.

#include "document/compounddoc.h"
#include "document/dispatchcall.h"
#include "view/zoom.h"

namespace dispatchcases {

namespace {

// The drawing's layout is not kept while tiling or placing its windows,
// and is kept again after.
template <int (*Place)(CHALVZoom&), int (*Otherwise)(CHALVZoom&)>
int PlaceWindows(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  SetLayoutSwitches(doc, false, HasStoredLayout(doc));
  {
    CHALVZoom zoom(&doc);
    if (!Place(zoom)) Otherwise(zoom);
  }
  SetLayoutSwitches(doc, true, HasStoredLayout(doc));
  return 1;
}

int UserTile(CHALVZoom& zoom) { return zoom.ApplyUserTile(); }
int ProgramTile(CHALVZoom& zoom) {
  zoom.TileViews();
  return 1;
}
int StoredLayout(CHALVZoom& zoom) { return zoom.ApplyStoredWindowLayout(); }
int DefaultLayout(CHALVZoom& zoom) {
  zoom.ApplyDefaultWindowLayout();
  return 1;
}

}  // namespace

int BringViewsToFront(DispatchCall& call) {
  CHALVZoom(&call.doc).BringViewsToFront();
  return 1;
}

int ViewOpen(DispatchCall& call) { return CHALVZoom(&call.doc).LoadViewFile(); }

int ViewSave(DispatchCall& call) { return CHALVZoom(&call.doc).SaveViewFile(); }

int TileViews(DispatchCall& call) { return PlaceWindows<UserTile, ProgramTile>(call); }

int StoredWindowLayout(DispatchCall& call) { return PlaceWindows<StoredLayout, DefaultLayout>(call); }

int SetAsTile(DispatchCall& call) { return CHALVZoom(&call.doc).SetAsUserTile(); }

int RestoreTile(DispatchCall& call) {
  CHALVZoom(&call.doc).RestoreDefaultTile();
  return 1;
}

}  // namespace dispatchcases
