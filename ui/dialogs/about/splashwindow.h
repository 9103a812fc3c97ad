#pragma once
// The start-up picture (template 8079): a window without caption in the
// picture's size, centred on the screen above all others, shown without
// taking the keyboard; it holds the mouse and swallows clicks, Enter and
// Esc. The application closes it.
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmap.h"

class CSplashWindow : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8079;
  static constexpr int kPicture = 5056;
  static constexpr int kPicture16Colours = 5057;

  // `colourPicture`: picture kPicture decoded ahead (DecodePictureAhead),
  // or a null image to have it decoded when the window is made.
  CSplashWindow(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr,
                platform::Image colourPicture = {});

  // Picture kPicture decoded without the window system, on any thread; null
  // when that cannot be done.
  static platform::Image DecodePictureAhead();

  // Shows the window; true.
  bool Create();
  // The picture for a display of that many colours and bits per pixel (0
  // colours: more than 256).
  static int PictureFor(int colours, int bitsPerPixel);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // The picture, decoded once when the window is made and gone with it.
  platform::Bitmap picture_;
  platform::Image aheadPicture_;
};
