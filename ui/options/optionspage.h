#pragma once
// What every page of the options sheet shares: its slot and the frame, the
// exchange of its members with its controls (the application's exchange
// flag held meanwhile), its numeric fields with their check when the user
// leaves one, the page recorded as the one to open next, the drawing's
// views redrawn once after an apply, the colour swatches and the Colour
// Palette dialog, and the Save As Default button.
//
// A numeric field counts as changed only once the user typed into it: a
// field the page wrote itself is never read back (so a shown 0.31 does not
// replace a stored 7.874's 8.0). A value that comes in not finite or
// outside the field's range is shown limited to it (not a number as the
// field's fallback) and stored back only after the user edits it.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "app/halvapp.h"
#include "platform/dialogs/propertysheet.h"

class CHALVDoc;
class CMainFrame;
class COptionsSheet;

// The id of the Save As Default button of the pages that have one.
inline constexpr int kSaveAsDefaultButton = 3721;

// One numeric field of a page.
struct PageNumber {
  int id = 0;
  double minimum = 0.0;
  double maximum = 0.0;
  int precision = 0;   // decimals, or kEntryCoordPrecision
  unsigned flags = 0;  // kPagePlainNumber or kPageLength
  double fallback = 0.0;
  double value = 0.0;
  bool edited = false;      // typed into since it was last read or shown
  bool keepStored = false;  // came in unfit: stored back only once edited
  bool typed = false;       // a typed value was taken since the last Load
  bool wrap = false;        // a typed value outside the range is wrapped into it
  // Takes a value from the settings or the drawing (see above).
  void Load(double loaded);
};

class COptionsPage : public platform::PropertyPage {
 public:
  COptionsPage(platform::MessageLoop& loop, CMainFrame& frame, OptionsPage slot);

  OptionsPage Slot() const { return slot_; }
  // The options sheet the page belongs to (null in another sheet).
  COptionsSheet* OptionsSheet() const { return optionsSheet_; }
  void SetOptionsSheet(COptionsSheet* sheet) { optionsSheet_ = sheet; }

  // Leaving the page reads it; a refused field keeps the sheet on it.
  bool OnKillActive() override;
  // Showing it again writes its members into its controls.
  bool OnSetActive() override;
  // The pages apply through OnOK; a refused field keeps the sheet open.
  bool OnApply() override;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

  // Reads (save) or shows the page's members; false when a field was refused.
  bool UpdateData(bool save);
  bool HasError() const { return error_; }

 protected:
  virtual void DoDataExchange(bool save) = 0;
  // A colour swatch or a list entry the page paints; false when it paints none.
  virtual bool OnDrawItem(const platform::DrawItem& /*item*/) { return false; }
  // The page's numeric fields, for their change and leave notifications.
  void SetNumbers(std::initializer_list<PageNumber*> numbers) { numbers_ = numbers; }
  void ExchangeNumber(bool save, PageNumber& number);
  // The check when a field loses the focus to `focusTo` (-1: to no control
  // of the page: the sheet's buttons or another window, which checks nothing).
  void ValidateField(int id, int focusTo);
  // A field of the page's own kind was refused: the page is not applied.
  void MarkError() { error_ = true; }

  CHALVDoc* Document() const;
  // The frame's LastOptionsPage becomes this page's position.
  void RecordLastPage();
  // Every view of the drawing drawn again, once.
  void RedrawViews(CHALVDoc* doc);
  // Fills the item with the palette-relative colour and frames it as a button.
  void DrawColorSwatch(const platform::DrawItem& item, std::int32_t color) const;
  // The Colour Palette dialog in that mode over the colour; the colour
  // chosen, nullopt after Cancel.
  std::optional<std::int32_t> PickColor(int mode, std::int32_t color);
  // Enables, shows and unchecks the Save As Default button.
  void ShowSaveAsDefault();

  CMainFrame& frame_;
  // Set while the page writes its controls: their change notifications are
  // the page's own, no typing.
  bool writing_ = false;

 private:
  OptionsPage slot_;
  COptionsSheet* optionsSheet_ = nullptr;
  std::vector<PageNumber*> numbers_;
  int fieldUnderValidation_ = 0;
  bool error_ = false;
  bool shownBefore_ = false;
};

// A numeric field's exchange, for pages and the dialogs they open: reading
// (save) takes a typed value only while no other field is being checked;
// false when the typed text was refused (its previous value kept).
bool ExchangePageNumber(platform::TextWindow* field, bool save, PageNumber& number, int fieldUnderValidation);

// A colour swatch: the item filled with the palette-relative colour and
// framed as a button (pages and the dialogs they open).
void DrawColorSwatchItem(const platform::DrawItem& item, std::int32_t color);

// Flags of the pages' numeric fields: a plain number, or a length that may
// hold feet and inches; both write the value back and show the range of a
// refused entry.
extern const unsigned kPagePlainNumber;
extern const unsigned kPageLength;

// The drawing's unit length, 1 when the drawing holds none that is usable.
double PageDrawingUnit(const CHALVDoc* doc);

// The text of a string of the string table, else `fallback`.
std::string PageString(unsigned id, const char* fallback);
