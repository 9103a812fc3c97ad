#pragma once
// The Font dialog "HALVFONTDLG" of the Info box's text panels and of the
// text attribute dialogs: a face from the installed scalable families, a
// style and a size, with a sample. It gives back what a stored text's font
// part holds (weight, italic, character set, pitch and family, face); the
// size only draws the sample.

#include <optional>
#include <string>

#include "app/halvapp.h"

class CMainFrame;

// Asks the user for a font, starting from `initial` (a font part's fields)
// at the logical height `logHeight` (negative: the em height in pixels).
class FontChooser {
 public:
  virtual ~FontChooser() = default;
  virtual std::optional<FontSuffixFields> ChooseFont(const FontSuffixFields& initial, int logHeight) = 0;
};

// The program's dialog, modal over the main frame with its modal switch
// raised; nullopt on Cancel or without a window system.
FontChooser& ProgramFontChooser();
// The chooser the panels use: the program's, or a test's while a scope
// sets one.
FontChooser& CurrentFontChooser();
class ScopedFontChooser {
 public:
  explicit ScopedFontChooser(FontChooser& chooser);
  ~ScopedFontChooser();
  ScopedFontChooser(const ScopedFontChooser&) = delete;
  ScopedFontChooser& operator=(const ScopedFontChooser&) = delete;

 private:
  FontChooser* saved_;
};

// The dialog's choices as the dialog reads them: the style entry (0
// Regular, 1 Italic, 2 Bold, 3 Bold Italic) of a weight and italic flag,
// and back.
int FontStyleEntry(int weight, int italic);
void FontStyleOfEntry(int entry, int& weight, int& italic);
// The chosen face made into a font part's fields: its character set and
// pitch and family from the installed family, the weight and italic of
// the style entry; nullopt for a face that is not installed.
std::optional<FontSuffixFields> FontChoiceOf(const std::string& face, int styleEntry);
