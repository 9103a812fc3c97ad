#pragma once
// The Edit Color dialog (template 8075): the user mixes a colour from its
// red, green and blue parts, each an edit field and a scroll bar, beside
// swatches of the new colour and of the colour it started from. After OK
// the result is the mixed colour, palette-relative; until then it holds
// the starting colour.
#include <cstdint>
#include <optional>

#include "platform/draw/dc.h"
#include "platform/dialogs/dialog.h"

// The position a scroll code moves a part of 0 to 255 to; nullopt for the
// codes that change nothing (end of scrolling and unknown ones).
std::optional<int> ScrolledColorPart(int part, int scrollCode, int thumbPosition);

class CEditColorDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8075;
  static constexpr int kRedEdit = 2939;
  static constexpr int kGreenEdit = 2940;
  static constexpr int kBlueEdit = 2941;
  static constexpr int kRedBar = 2942;
  static constexpr int kGreenBar = 2943;
  static constexpr int kBlueBar = 2944;
  static constexpr int kCurrentSwatch = 2945;
  static constexpr int kNewSwatch = 2946;

  // `start` is the colour edited (the application's current colour).
  CEditColorDialog(platform::MessageLoop& loop, platform::ColorRef start, const platform::FrameWindow* owner = nullptr);

  // The palette-relative result (the starting colour until OK).
  platform::ColorRef Color() const { return m_crResult; }
  // The colour being mixed, palette-relative.
  platform::ColorRef MixedColor() const { return platform::PaletteRgb(m_nRed, m_nGreen, m_nBlue); }

  int m_nRed = 0;
  int m_nGreen = 0;
  int m_nBlue = 0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // Reads (save) or writes the three edits; false when one was refused.
  bool UpdateData(bool save);
  void OnScroll(int barId, int code, int thumb);
  void ShowParts();
  void PaintSwatch(platform::DrawItem& item);
  platform::ColorRef m_crStart;
  platform::ColorRef m_crResult;
  // Set while the fields are read: a refused field takes the focus, and the
  // focus loss that causes must not read (and report) the fields again.
  bool readingFields_ = false;
};

// Runs the dialog modally on `start` with the main frame's modal flag set;
// the mixed colour after OK, nullopt after Cancel.
std::optional<platform::ColorRef> RunEditColorDialog(platform::MessageLoop& loop, platform::ColorRef start);
