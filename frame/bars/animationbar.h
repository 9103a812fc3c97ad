#pragma once
// The animation bar (dialog template 8173): five step buttons and three
// owner-drawn items (a dark box, the frame number in green on black, the
// run indicator); and the bitmap bar, a toolbar object built for a moment
// to load a toolbar picture with the button face behind it and copy it out.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/window/window.h"

class CHALVDoc;

class CAnimationBar {
 public:
  static constexpr int kTemplateId = 8173;
  static constexpr int kDarkBoxId = 2935;
  static constexpr int kFrameNumberId = 4181;
  static constexpr int kRunIndicatorId = 4315;
  static constexpr std::array<int, 5> kButtonIds = {4184, 4185, 4187, 4189, 4191};
  static constexpr int kRunningBitmap = 5412;
  static constexpr int kStoppedBitmap = 5409;

  static constexpr int kBarId = 8173;

  // The frame-number text the animation code writes (SetFrameText also
  // repaints the number).
  std::string m_strFrame = "0";
  void SetFrameText(std::string text);

  // What the bar's window asks of its owner: the active drawing (none: the
  // items stay unpainted) and the post of a button's command.
  struct Links {
    std::function<const CHALVDoc*()> activeDocument;
    std::function<void(std::uint16_t)> postCommand;
  };
  // The bar's window from its template: the buttons' faces with their texts
  // and the owner-drawn items. False when the template is missing or the
  // window is already made.
  bool Create(Links links);
  platform::ControlBarWindow* Window() const { return window_.get(); }
  // An item's rectangle in the window (empty for an id it does not have).
  platform::Rect ItemRect(int controlId) const;
  // Paints the buttons' texts and the owner-drawn items over the faces.
  void PaintItems(platform::DeviceContext& dc) const;

  // WM_DRAWITEM of an owner-drawn item; nothing without a drawing. False
  // for an id that is not one of the three.
  bool DrawItem(platform::DeviceContext& dc, int controlId, const platform::Rect& item, unsigned itemState,
                const CHALVDoc* doc) const;
  // Buttons of commands not yet built stay disabled.
  static bool ButtonEnabled(int controlId);

 private:
  struct Item {
    int id = 0;
    platform::Rect rect;
    std::string text;
    bool ownerDrawn = false;
  };
  std::unique_ptr<platform::ControlBarWindow> window_;
  std::vector<Item> items_;
  Links links_;
};

class CHVBitmapBar {
 public:
  // Loads the picture of the id with the button face behind it; false when
  // there is none.
  bool LoadBitmap(int id);
  // Fills the target's well-sized area with the button face and copies the
  // well onto it; nothing without a loaded picture.
  void CopyBitmap(platform::Bitmap& target) const;
  const platform::Bitmap& Well() const { return well_; }

 private:
  platform::Bitmap well_;
};
