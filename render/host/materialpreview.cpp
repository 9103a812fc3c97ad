/*
 * Shades a material sample into a picture of the asked size, from a snapshot scene of the drawing.
 * The material, colour and centre travel in the preview record, and the quiet host gathers
 * messages until the run is over.
 */
#include "render/host/materialpreview.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "render/host/scenefromdrawing.h"
#include "render/host/viewrender.h"
#include "render/preview.h"
#include "view/halvview.h"

namespace renderhost {

bool RenderDrawingPreview(CHALVDoc& doc, CHALVView& view, const MaterialRecord& material, std::int32_t colour,
                          const PointRecord& centre, int width, int height, platform::ColorRef face,
                          platform::Bitmap& picture) {
  render::MaterialPreview preview;
  preview.width = width;
  preview.height = height;
  preview.face = face;
  preview.material = FromRecord(material);
  preview.colour = colour;
  preview.centre = centre;
  // A width or height of zero or less gives a side of one pixel, so the picture is valid and
  // filled with the face colour before anything can fail.
  picture = platform::Bitmap(width > 0 ? width : 1, height > 0 ? height : 1, face);
  CHALVApp* app = HalvApp();
  render::QuietRenderHost host;
  render::RenderScene scene;
  // The sphere is plain planes: nothing to take apart for the run.
  bool ok = TakeSceneFromDrawing(doc, &view, scene, SceneExplode::kNothing);
  if (!ok) {
    host.Message(render::kMsgNoMemory);
  } else {
    const render::RenderSettings settings =
        app ? SettingsFromApplication(*app, doc) : render::RenderSettings{};
    const ViewTransformMapping mapping(view);
    ok = render::RenderMaterialPreview(scene, mapping, host, settings, preview, picture);
  }
  // Only the first gathered message is shown, so one failed run brings up one box.
  if (app && !host.messages.empty()) {
    const ModalScope modal(app->m_pMainWnd);
    app->ShowMessageBox(host.messages.front());
  }
  return ok;
}

}  // namespace renderhost
