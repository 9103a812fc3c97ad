// A drawing's settings group in the program: each property's home (the
// drawing's member, the application's setting, the current drawing's copy)
// and what a put does there.

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "app/halvapp.h"
#include "automation/host/appdocumentgroups.h"
#include "core/settingranges.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/linestylebox.h"
#include "ui/dialogs/tools/toolcommands.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace automation {

namespace {

// The first names in each comparison are this namespace's own and the others the document's, so a
// layer count or name length that drifts apart stops the build.
static_assert(kLayerCount == ::kLayerCount && kLayerNameChars == kLayerNameMax);
static_assert(kFontNameChars == FontDescription::kFaceNameMax);

constexpr double kPi = 3.1415926535898;
// Bounds for a ViewDistance put, in drawing units. A distance outside them is still kept as the
// property's value but leaves the view alone.
constexpr double kMinViewDistance = 1.0;
constexpr double kMaxViewDistance = 1e10;
// An extent no wider than this is not divided by when a projection change works out its zoom
// factor.
constexpr double kMinExtent = 0.00001;
// DrawSelectionHandles' modes.
constexpr int kDrawMarkers = 1;
// The erase pass has to run while the points still hold their old places, the draw pass after they
// have changed.
constexpr int kEraseMarkers = 2;

// A value of the property's type from a member of any number type.
template <typename T>
Value Typed(T value, std::string_view type) {
  // The letter fixes which alternative the Value holds, and readers pick by that alternative, so
  // it must match the property's type. A member of 0.5 reads as true under "b" and as 0 under "n";
  // a letter other than b, n or i gives a double.
  if (type == "b") return value != T{};
  if (type == "n") return static_cast<std::int16_t>(value);
  if (type == "i") return static_cast<std::int32_t>(value);
  return static_cast<double>(value);
}
// A put value into a member of any number type.
template <typename T>
T Untyped(const Value& value) {
  // The cast follows the member, not the property letter: 2.7 into an integer member becomes 2,
  // and true into one becomes 1. A value that is not a number, such as a string, gives the
  // member's zero.
  return std::visit(
      [](const auto& v) -> T {
        using V = std::decay_t<decltype(v)>;
        // The test has to be made at compile time, because the cast would not compile for the
        // string alternative.
        if constexpr (std::is_arithmetic_v<V>) return static_cast<T>(v);
        else return T{};
      },
      value);
}

// A length kept per unit by the settings: finite after scaling, and within
// a float where the setting is one.
bool Scalable(double product, bool intoFloat) {
  // NaN and infinity fail the first test. With intoFloat, 1e39 is refused as well, since a float
  // ends near 3.4e38 and a cast beyond that is undefined.
  return std::isfinite(product) && (!intoFloat || std::fabs(product) <= FLT_MAX);
}

// Answers properties and options by name through two tables of get and put closures, filled once
// at construction. Most of the behaviour therefore lies in the table entries and not in the
// overrides. The closures capture this object and addresses inside the application and the
// drawing, so a copied or moved object would still act on the first one.
class AppDocumentSettings : public DocumentSettings {
 public:
  // The tables and stores are declared after the two references but are initialised before the
  // body runs, so MakeFields may fill them and take their addresses.
  AppDocumentSettings(CHALVApp& app, CHALVDoc& doc) : app_(app), doc_(doc) { MakeFields(); }

  // An unknown name reads as a 16-bit zero and raises no error here.
  Value Property(std::string_view name) override {
    const auto found = fields_.find(name);
    if (found == fields_.end()) return std::int16_t{0};
    return found->second.get();
  }
  // False means either an unknown name or a value the property's put refused; the caller can't
  // tell the two apart from the result.
  bool PutProperty(std::string_view name, const Value& value) override {
    const auto found = fields_.find(name);
    return found != fields_.end() && found->second.put(value);
  }
  // The code is kept by the application, so it is shared by the settings objects of its drawings.
  void SetStatus(std::int16_t status) override { app_.m_automation.errorCode = status; }
  void ClearResult() override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
  }

  // A mode other than kDrafting2D is answered with the animation flag, so a further mode would
  // need its own case here.
  bool ModeOn(SettingMode mode) override {
    return mode == SettingMode::kDrafting2D ? doc_.m_n2DDrawing != 0 : doc_.m_bAnimationMode;
  }

  std::int16_t MaterialCount() override { return static_cast<std::int16_t>(doc_.Materials().GetCount()); }
  std::string LayerName(int layer) override { return doc_.GetLayerName(layer); }
  void SetLayerName(int layer, const std::string& name) override { doc_.SetLayerName(layer, name); }
  int LayerStatus(int layer) override { return doc_.GetLayerStatus(layer); }
  void SetLayerStatus(int layer, int status) override { doc_.SetLayerStatus(layer, status); }

  std::optional<PrintSize> PrintSizes() override {
    // The empty change still sends the settings through the dialog's load and store, and the sizes
    // below are read from what that leaves in the application. Without a printer there is no such
    // pass and no size.
    if (!WithPrintCalculator([](CPrintCommandDialog&) {})) return std::nullopt;
    return PrintSize{app_.m_print.printHeight, app_.m_print.printWidth, app_.m_print.panelColumns,
                     app_.m_print.panelRows};
  }
  bool PrintFitsToPaper() override { return app_.m_nPrintFitToPaper != 0; }
  bool SetPrintSide(PrintSide side, double value) override {
    // In the print options' measurement unit.
    const double scaled = value * app_.m_dPrintUnit;
    // Tested before the calculator is loaded, so a refused size leaves the print settings as they
    // were.
    if (!Scalable(scaled, true)) return false;
    WithPrintCalculator([&](CPrintCommandDialog& calculator) {
      // Before the first scale the load fits to the paper whatever the
      // setting says; with the setting off the size set is the one asked for.
      if (calculator.Layout().fitToPaper) calculator.SetFitToPaper(false);
      // Fit to paper is already off at this point, so the size given here stands as asked.
      if (side == PrintSide::kHeight) calculator.SetPrintHeight(static_cast<float>(scaled));
      else calculator.SetPrintWidth(static_cast<float>(scaled));
    });
    // The calculator's own result is not passed on: without a printer the size is not set, yet the
    // put counts as done. Only a size that does not fit a float gives false.
    return true;
  }

  // An unknown option reads as false, where an unknown property reads as a 16-bit zero.
  Value Option(std::string_view name) override {
    const auto found = options_.find(name);
    return found == options_.end() ? Value{false} : found->second.get();
  }
  // An unknown option is passed over silently, and the put's own result is dropped.
  void SetOption(std::string_view name, const Value& value) override {
    const auto found = options_.find(name);
    if (found != options_.end()) found->second.put(value);
  }

 private:
  // One named entry. The get returns a Value of the property's type; the put returns false when it
  // refuses, and a refusing put must leave the old state in place.
  struct Field {
    std::function<Value()> get;
    std::function<bool(const Value&)> put;
  };

  // May be null, and may be a drawing other than doc_. That is why puts which mirror a value write
  // both doc_ and this one.
  CHALVDoc* Current() const { return app_.GetCurrentDocument(); }
  double Unit() const { return doc_.m_dDrawingUnit; }
  // Asked for at each use and tested for null, so a put still works while there is no main window.
  CMainFrame* Frame() const { return app_.m_pMainWnd; }

  // The print settings through the print dialog's computation, never shown:
  // false without a printer or a printer context.
  template <typename Change>
  bool WithPrintCalculator(Change change) {
    // The order is load, change, store: the change acts on a calculator that holds the present
    // settings, and the store writes the whole result back. When either early test fails the
    // change never runs, so callers can't rely on its side effects.
    if (!app_.GetPrinterSetup()) return false;
    CPrintCommandDialog calculator;
    if (!app_.LoadPrintSettings(&calculator)) return false;
    change(calculator);
    app_.StorePrintSettings(&calculator);
    return true;
  }

  // A property stored in the drawing's member only.
  template <typename T>
  void Plain(std::string_view name, std::string_view type, T CHALVDoc::*member) {
    // The closures keep a pointer to member and reach it through doc_ at each call, so a get shows
    // changes made elsewhere in the program too.
    fields_[name] = Field{[this, type, member] { return Typed(doc_.*member, type); },
                          [this, member](const Value& v) {
                            doc_.*member = Untyped<T>(v);
                            return true;
                          }};
  }
  // A member whose put then runs `effect` with the value.
  template <typename T>
  void WithEffect(std::string_view name, std::string_view type, T CHALVDoc::*member,
                  std::function<bool(const Value&)> effect) {
    // The member is written before the effect runs, so an effect may read the new value from doc_,
    // as the Layer effect does. If the effect returns false the old value comes back. Only this
    // one member is restored, so an effect must do its refusing before it changes anything else.
    fields_[name] = Field{[this, type, member] { return Typed(doc_.*member, type); },
                          [this, member, effect](const Value& v) {
                            // Kept in the member's own type, so a refused put restores it exactly,
                            // with no trip through a Value.
                            const T kept = doc_.*member;
                            doc_.*member = Untyped<T>(v);
                            if (effect(v)) return true;
                            doc_.*member = kept;
                            return false;
                          }};
  }
  // A member with an application setting, the current drawing's copy taking
  // the value too.
  template <typename T, typename A>
  void Mirrored(std::string_view name, std::string_view type, T CHALVDoc::*member, A* setting) {
    WithEffect(name, type, member, [this, member, setting](const Value& v) {
      // The setting may be of another type than the drawing's member, so it is converted from the
      // put value and not from the member: a bool property can feed an integer switch as 0 or 1.
      if (setting) *setting = Untyped<A>(v);
      // When the current drawing is this one, the write simply repeats the one WithEffect has
      // made.
      if (CHALVDoc* current = Current()) current->*member = Untyped<T>(v);
      return true;
    });
  }
  template <typename T>
  void MirroredOnly(std::string_view name, std::string_view type, T CHALVDoc::*member) {
    // The typed null pointer lets the setting's type be deduced; a bare nullptr would leave it
    // undeduced and fail to compile.
    Mirrored(name, type, member, static_cast<T*>(nullptr));
  }
  // A length the application keeps per unit: the setting and the current
  // drawing's copy take value times the unit.
  template <typename A>
  void Scaled(std::string_view name, double CHALVDoc::*member, A* setting, void (*shown)() = nullptr) {
    WithEffect(name, "d", member, [this, member, setting, shown](const Value& v) {
      // With a drawing unit of 25.4, a put of 2 gives the setting 50.8. The unit is read at each
      // put, so a later change of unit does not rescale what is already stored.
      const double product = std::get<double>(v) * Unit();
      // The float limit is asked for only where the setting is a float. Refusing here, before the
      // setting is written, leaves WithEffect nothing but the member to put back.
      if (!Scalable(product, std::is_same_v<A, float>)) return false;
      *setting = static_cast<A>(product);
      if (CHALVDoc* current = Current()) current->*member = product;
      // Runs last, so that what it shows is taken from the setting already changed.
      if (shown) shown();
      return true;
    });
  }
  // A property without a home in the drawing: its own store here.
  template <typename T>
  void Own(std::string_view name, T& store) {
    fields_[name] = Field{[&store] { return Value{store}; },
                          [&store](const Value& v) {
                            // std::get takes the exact alternative and throws on another one, so a
                            // value must arrive in the property's declared type. The other puts
                            // that use std::get need the same.
                            store = std::get<T>(v);
                            return true;
                          }};
  }

  void MakeFields();
  void MakeViewFields();
  void MakeOptions();
  std::string PathNameNow() const;
  std::string FileNameNow() const;

  // References, not owned: the closures use both for as long as this object is asked for
  // properties.
  CHALVApp& app_;
  CHALVDoc& doc_;
  // The keys are views and own no text. They point at string literals, or for the made option
  // names at names_.
  std::map<std::string_view, Field, std::less<>> fields_;
  std::map<std::string_view, Field, std::less<>> options_;
  // A deque's push_back leaves earlier elements where they are, so views of them stay valid. A
  // vector could move its strings when it grows and leave the keys in options_ dangling.
  std::deque<std::string> names_;  // the option names made here
  // The properties the drawing keeps no member for.
  double viewAngles_[3] = {0.0, 0.0, 0.0};
  // Like the angles, holds the last value put and starts at zero; it is not read from the view, so
  // it does not follow a view turned or moved by other means.
  double viewDistance_ = 0.0;
  std::int16_t projectionMode_ = 0;
  std::int16_t dragAsBox_ = 0;
  std::int16_t dummy_ = 0;
  bool selectOnly_ = false;
  // Reached as an option, unlike the selection, drag and dummy values above, which are registered
  // as properties.
  bool oldStyleCmdLine_ = false;
};

// Fills the property table and ends by filling the option table. The helper chosen for an entry
// decides how far a put reaches: Plain stays in the drawing, Mirrored adds a setting and the
// current drawing, Scaled adds the unit, and WithEffect alone does what its lambda says.
void AppDocumentSettings::MakeFields() {
  CHALVApp& a = app_;
  DimensionStyle& dim = a.m_dimStyle;
  WithEffect("Color", "i", &CHALVDoc::m_crColor, [this](const Value& v) {
    // The application's colour is set before the drawing is synchronised. The toolbox button comes
    // last and only where both frame and toolbox exist.
    app_.m_crCurrentColor = std::get<std::int32_t>(v);
    doc_.SyncCurrentColor();
    if (CMainFrame* frame = Frame(); frame && frame->m_pColorToolbox) frame->m_pColorToolbox->ReleasePressedButton();
    return true;
  });
  WithEffect("Material", "n", &CHALVDoc::m_wMaterial, [this](const Value& v) {
    if (CMainFrame* frame = Frame()) RefreshMaterialBar(*frame, doc_);
    // A material brings its colour along, so a Material put after a Color put replaces the
    // application's current colour.
    app_.m_crCurrentColor = doc_.GetMaterialColor(static_cast<std::uint16_t>(std::get<std::int16_t>(v)));
    doc_.SyncCurrentColor();
    return true;
  });
  // The effect can use doc_.m_nLayer because WithEffect has already stored the new layer. The
  // combo is selected by layer number, which makes its list order part of the contract.
  WithEffect("Layer", "n", &CHALVDoc::m_nLayer, [this](const Value&) {
    doc_.UpdateLayerUsage();
    if (CMainFrame* frame = Frame(); frame && frame->m_pCoordBar)
      if (CLayerComboBox* combo = frame->m_pCoordBar->LayerList()) combo->SetCurSel(doc_.m_nLayer);
    return true;
  });
  // The line style box, where it is up, shows the new style.
  WithEffect("LineType", "n", &CHALVDoc::m_nLineType, [this](const Value& v) {
    // The application keeps the style in one byte, while the two drawings keep the whole 16-bit
    // number. The byte is set before ShowTakenLineStyle runs.
    app_.m_byLineType = static_cast<std::uint8_t>(std::get<std::int16_t>(v));
    if (CHALVDoc* current = Current()) current->m_nLineType = std::get<std::int16_t>(v);
    ShowTakenLineStyle();
    return true;
  });
  Scaled("LineThickness", &CHALVDoc::m_dLineThickness, &a.m_fLineBold, ShowTakenLineStyle);
  Scaled("LineScale", &CHALVDoc::m_dLineScale, &a.m_fLineScale, ShowTakenLineStyle);
  // No application setting is involved: apart from the member, only an open line style box is
  // changed. The tools and the box may each be absent, and the put succeeds all the same.
  WithEffect("FilledWideLine", "b", &CHALVDoc::m_bFilledWideLine, [](const Value& v) {
    if (ToolCommands* tools = FindToolCommands())
      if (CLineStyleBoxDialog* box = tools->LineStyleBox()) box->CheckDlgButton(CLineStyleBoxDialog::kFillCheck, std::get<bool>(v));
    return true;
  });
  // Entry 0 of the dimension style's texts takes the plain precision and the dimension type, entry
  // 1 the angular precision.
  Mirrored("nDimPrecision", "n", &CHALVDoc::m_nDimPrecision, &dim.m_text[0].m_nPrecision);
  Mirrored("AngDimPrecision", "n", &CHALVDoc::m_nAngDimPrecision, &dim.m_text[1].m_nPrecision);
  Mirrored("DimensionType", "n", &CHALVDoc::m_nDimensionType, &dim.m_text[0].m_nFormat);
  Mirrored("DimensionTextSize", "d", &CHALVDoc::m_dDimensionTextSize, &dim.m_dDimTextSize);
  Mirrored("DimensionOvershoot", "d", &CHALVDoc::m_dDimensionOvershoot, &dim.m_dDimExtOverShoot);
  Mirrored("DimensionGap", "d", &CHALVDoc::m_dDimensionGap, &dim.m_dDimExtGap);
  Mirrored("DimArrowheadType", "n", &CHALVDoc::m_nDimArrowheadType, &dim.m_nDimArrowType);
  Mirrored("DimArrowheadScale", "d", &CHALVDoc::m_dDimArrowheadScale, &dim.m_dDimArrowSize);
  Mirrored("ArrowSize", "d", &CHALVDoc::m_dArrowSize, &a.m_cmdOptions.arrowSize);
  Mirrored("StaticDimension", "b", &CHALVDoc::m_bStaticDimension, &a.m_staged.staticDimension);
  WithEffect("MeasureUnit", "d", &CHALVDoc::m_dMeasureUnit, [this](const Value& v) {
    // This is the unit SetPrintSide multiplies by, so a put here changes what later print heights
    // and widths mean. The rulers are refreshed after it is in place.
    app_.m_dPrintUnit = std::get<double>(v);
    CHALVZoom zoom(&doc_);
    zoom.RefreshAllRulers();
    return true;
  });
  Scaled("TextSize", &CHALVDoc::m_dTextSize, &a.m_dDefTextSize);
  Mirrored("TextAngle", "d", &CHALVDoc::m_dTextAngle, &a.m_dDefTextAngle);
  // Written out by hand because Typed and Untyped handle numbers only; a string would come out of
  // Untyped as an empty value.
  fields_["FontName"] = Field{[this] { return Value{doc_.m_strFontName}; },
                              [this](const Value& v) {
                                doc_.m_strFontName = std::get<std::string>(v);
                                app_.SetTextFontName(doc_.m_strFontName);
                                return true;
                              }};
  // The text-outline switch (m_bFillText and its copy) turned by its own
  // toggle, which redraws the texts, only when it differs.
  fields_["FillText"] = Field{[this] { return Value{doc_.m_bFillText}; },
                              [this](const Value& v) {
                                const bool wanted = std::get<bool>(v);
                                const bool now = doc_.m_nFillOutlineText != 0;
                                // The property's member is first brought in line with the real
                                // switch, so the toggle starts from an agreed state. With the
                                // switch off and true wanted, the member is set to false and the
                                // toggle then turns it. Where wanted and now agree, this line
                                // alone completes the put.
                                doc_.m_bFillText = now;
                                if (wanted != now) {
                                  CHALVZoom zoom(&doc_);
                                  zoom.ToggleTextOutline();
                                }
                                return true;
                              }};
  // Two homes with two scales: with a unit of 10, a put of 5 leaves 5 in the property's member and
  // 50 in the display grid. A product that is not finite changes neither.
  WithEffect("GridSize", "d", &CHALVDoc::m_dGridSize, [this](const Value& v) {
    const double product = std::get<double>(v) * Unit();
    if (!Scalable(product, false)) return false;
    doc_.m_dDisplayGridSize = product;
    return true;
  });
  WithEffect("SnapGridSize", "d", &CHALVDoc::m_dSnapGridSize, [this](const Value& v) {
    const double product = std::get<double>(v) * Unit();
    // The range is tested on the scaled spacing, so whether a given number is accepted depends on
    // the drawing unit at that moment.
    if (!settingranges::IsSnapGridSpacing(product)) return false;
    doc_.m_dSnapGridSpacing = product;
    return true;
  });
  Scaled("LCursorStepSize", &CHALVDoc::m_dLCursorStepSize, &a.m_dCursorStepLarge);
  Scaled("SCursorStepSize", &CHALVDoc::m_dSCursorStepSize, &a.m_dCursorStepSmall);
  // Only this drawing and the application take the mode; the current drawing, if another one,
  // keeps its own.
  WithEffect("CursorMoveMode", "n", &CHALVDoc::m_nCursorMoveMode, [this](const Value& v) {
    app_.m_nCursorStepMode = std::get<std::int16_t>(v);
    return true;
  });
  Mirrored("EnableCrosshair", "b", &CHALVDoc::m_bEnableCrosshair, &a.m_nCrosshair);
  Mirrored("CoordinateSystem", "n", &CHALVDoc::m_nCoordinateSystem, &a.m_nCoordSystem);
  Mirrored("SaveParameter", "b", &CHALVDoc::m_bSaveParameter, &a.m_nSaveParam);
  WithEffect("MathematicalAngle", "b", &CHALVDoc::m_bMathematicalAngle, [this](const Value& v) {
    app_.SetAngleConvention(std::get<bool>(v));
    return true;
  });
  WithEffect("MultipleLayer", "b", &CHALVDoc::m_bMultipleLayer, [this](const Value& v) {
    // The drawing's own setter takes 1 or 0 and runs after m_bMultipleLayer has the new value.
    doc_.SetMultipleLayer(std::get<bool>(v) ? 1 : 0);
    return true;
  });
  Mirrored("Sound", "n", &CHALVDoc::m_nSound, &a.m_cmdOptions.soundSwitch);
  Mirrored("nPolygonSide", "n", &CHALVDoc::m_nPolygonSide, &a.m_cmdOptions.polygonSides);
  WithEffect("bMirrorText", "b", &CHALVDoc::m_bMirrorText, [this](const Value& v) {
    app_.m_nMirrorText = std::get<bool>(v) ? 1 : 0;
    return true;
  });
  WithEffect("PointType", "n", &CHALVDoc::m_nPointType, [this](const Value& v) {
    app_.m_cmdOptions.pointMarkType = std::get<std::int16_t>(v);
    return true;
  });
  // Has no setting in the application, so only this drawing and the current one take it.
  MirroredOnly("ScaleMode", "n", &CHALVDoc::m_nScaleMode);
  Mirrored("SmoothSurface", "b", &CHALVDoc::m_bSmoothSurface, &a.m_bSurfaceSmoothing);
  Mirrored("RubberbandColor", "i", &CHALVDoc::m_crRubberbandColor, &a.m_crRubberColor);
  Mirrored("GridColor", "i", &CHALVDoc::m_crGridColor, &a.m_crGridColor);
  Mirrored("PointColor", "i", &CHALVDoc::m_crPointColor, &a.m_crPointColor);
  Mirrored("BackgroundColor", "i", &CHALVDoc::m_crBackgroundColor, &a.m_crPaperColor);
  Mirrored("HiliteColor", "i", &CHALVDoc::m_crHiliteColor, &a.m_crSelectionColor);
  Mirrored("HandleColor", "i", &CHALVDoc::m_crHandleColor, &a.m_crSelectPointColor);
  Mirrored("CursorColor", "i", &CHALVDoc::m_crCursorColor, &a.m_cr2dCursorColor);
  Mirrored("Cursor3DXColor", "i", &CHALVDoc::m_crCursor3DXColor, &a.m_cr3dCursorXColor);
  Mirrored("Cursor3DYColor", "i", &CHALVDoc::m_crCursor3DYColor, &a.m_cr3dCursorYColor);
  Mirrored("Cursor3DZColor", "i", &CHALVDoc::m_crCursor3DZColor, &a.m_cr3dCursorZColor);
  WithEffect("BrushColor", "i", &CHALVDoc::m_crBrushColor, [this](const Value& v) {
    app_.m_crBrushColor = std::get<std::int32_t>(v);
    return true;
  });
  Mirrored("PrintCentered", "b", &CHALVDoc::m_bPrintCentered, &a.m_nPrintCentered);
  Mirrored("PrintPanelMark", "n", &CHALVDoc::m_nPrintPanelMark, &a.m_nPrintPanelMark);
  Mirrored("PrintPanelNumber", "b", &CHALVDoc::m_bPrintPanelNumber, &a.m_nPrintPanelNumber);
  MirroredOnly("PrintOutputFormat", "n", &CHALVDoc::m_nPrintOutputFormat);
  // Pairs each margin's drawing member with its float setting, so the four share one put.
  const std::pair<const char*, std::pair<double CHALVDoc::*, float*>> margins[] = {
      {"PrinterTopMargin", {&CHALVDoc::m_dPrinterTopMargin, &a.m_fTopMargin}},
      {"PrinterBottomMargin", {&CHALVDoc::m_dPrinterBottomMargin, &a.m_fBottomMargin}},
      {"PrinterLeftMargin", {&CHALVDoc::m_dPrinterLeftMargin, &a.m_fLeftMargin}},
      {"PrinterRightMargin", {&CHALVDoc::m_dPrinterRightMargin, &a.m_fRightMargin}},
  };
  for (const auto& [name, homes] : margins) {
    // Both are copied into locals for the lambda to capture by value, since the loop's bindings
    // are gone by the time a put runs.
    const auto member = homes.first;
    float* setting = homes.second;
    WithEffect(name, "d", member, [this, member, setting](const Value& v) {
      const double value = std::get<double>(v);
      // Margins are not multiplied by the drawing unit; the only limit is that the value fits a
      // float.
      if (!Scalable(value, true)) return false;
      *setting = static_cast<float>(value);
      // Rounded to float on purpose of agreement with the setting: 0.1 is stored as about
      // 0.1000000015 in both places.
      if (CHALVDoc* current = Current()) current->*member = static_cast<float>(value);
      return true;
    });
  }
  WithEffect("PrintFitToPaper", "b", &CHALVDoc::m_bPrintFitToPaper, [this](const Value& v) {
    // Without a printer the calculator never runs. The drawing's member still keeps the wish and
    // the put reports success.
    WithPrintCalculator([&](CPrintCommandDialog& calculator) { calculator.SetFitToPaper(std::get<bool>(v)); });
    return true;
  });
  WithEffect("PrintConsiderAll", "b", &CHALVDoc::m_bPrintConsiderAll, [this](const Value& v) {
    WithPrintCalculator([&](CPrintCommandDialog& calculator) {
      // The calculator is handed this drawing's active view, not the current drawing's.
      calculator.SetConsiderAll(std::get<bool>(v), doc_.ActiveDrawingView());
    });
    return true;
  });
  // One index covers all nine numbers: index / 3 is the point and index % 3 the coordinate.
  // Handle2Y is index 4, so point 1 and its y.
  for (int handle = 0; handle < 9; ++handle) {
    static constexpr const char* kNames[9] = {"Handle1X", "Handle1Y", "Handle1Z", "Handle2X", "Handle2Y",
                                              "Handle2Z", "Handle3X", "Handle3Y", "Handle3Z"};
    fields_[kNames[handle]] = Field{[this, handle] { return Value{doc_.m_dHandle[static_cast<std::size_t>(handle)]}; },
                                    [this, handle](const Value& v) {
                                      const double value = std::get<double>(v);
                                      const double product = value * Unit();
                                      // Refused before anything is erased, so the markers on
                                      // screen and the stored points stay in step.
                                      if (!Scalable(product, false)) return false;
                                      // The property keeps the number as put, while the point
                                      // record below takes it times the unit.
                                      doc_.m_dHandle[static_cast<std::size_t>(handle)] = value;
                                      const int point = handle / 3;
                                      // Erased while the point still has its old place; after the
                                      // change the old marker could no longer be found.
                                      doc_.DrawSelectionHandles(kEraseMarkers);
                                      PointRecord& p = doc_.Handles().points[point];
                                      (handle % 3 == 0 ? p.x : handle % 3 == 1 ? p.y : p.z) = product;
                                      // The first handle leaves the count as it is.
                                      if (point > 0) doc_.Handles().count = std::max(doc_.Handles().count, point + 1);
                                      // Drawn once the point and the count both stand. A put to
                                      // Handle3X with a count of 0 raises it to 3, so points 1 and
                                      // 2 count as well with whatever they hold. Puts here never
                                      // lower the count.
                                      doc_.DrawSelectionHandles(kDrawMarkers);
                                      return true;
                                    }};
  }
  MakeViewFields();
  WithEffect("AnimationFrameCur", "i", &CHALVDoc::m_nAnimationFrameCur, [this](const Value& v) {
    const std::int32_t frame = std::get<std::int32_t>(v);
    // The put succeeds in all three cases and the member keeps the number, but the animation does
    // not move: outside animation mode, for a negative frame, and for the frame already shown.
    if (!doc_.m_bAnimationMode || frame < 0 || frame == doc_.m_animation.frame) return true;
    doc_.m_animation.frame = frame;
    // The frame number is already changed, so the repainted time line can show it.
    if (CMainFrame* main = Frame(); main && main->TimeLineShown()) main->RepaintTimeLine();
    // With fewer than two keyframes the frame number moves on, but the drawing is not regenerated.
    if (doc_.m_animation.keyframeCount >= 2) {
      doc_.ShowAnimationFrame();
      CHALVZoom zoom(&doc_);
      zoom.RegenerateAll();
    }
    return true;
  });
  Plain("DraftingMode", "b", &CHALVDoc::m_bDraftingMode);
  // This flag is what ModeOn reports for animation, and an AnimationFrameCur put moves nothing
  // until it is set.
  Plain("AnimationMode", "b", &CHALVDoc::m_bAnimationMode);
  Plain("SaveEmptyFile", "b", &CHALVDoc::m_bSaveEmptyFile);
  // Worked out afresh at each get, so it follows a save under another name. The put refuses, which
  // makes the property read-only; FileName works the same way.
  fields_["PathName"] = Field{[this] { return Value{PathNameNow()}; }, [](const Value&) { return false; }};
  fields_["FileName"] = Field{[this] { return Value{FileNameNow()}; }, [](const Value&) { return false; }};
  // The effect serves purely as a check, and WithEffect restores the old unit when it fails. Other
  // puts multiply by this unit and ViewDistance divides by it. Lengths scaled earlier are not
  // recomputed.
  WithEffect("DrawingUnit", "d", &CHALVDoc::m_dDrawingUnit,
             [](const Value& v) { return settingranges::IsDrawingUnit(std::get<double>(v)); });
  Plain("SilentMode", "b", &CHALVDoc::m_bSilentMode);
  // ClearResult sets the same member back to zero.
  Plain("ReturnValue", "n", &CHALVDoc::m_nReturnValue);
  Plain("ShowErrorMessage", "b", &CHALVDoc::m_bShowErrorMessage);
  Plain("GridType", "n", &CHALVDoc::m_nGridType);
  Plain("ShowGrid", "b", &CHALVDoc::m_bShowGrid);
  Plain("ShowSnapGrid", "b", &CHALVDoc::m_bShowSnapGrid);
  Plain("ShowAttribute", "b", &CHALVDoc::m_bShowAttribute);
  Plain("RubberType", "i", &CHALVDoc::m_nRubberType);
  // Both are text members, which the number helpers can't carry, so they get their own plain get
  // and put.
  for (const auto& text : {std::pair{"Prompt", &CHALVDoc::m_strPrompt}, std::pair{"PrintName", &CHALVDoc::m_strPrintName}}) {
    const auto member = text.second;
    fields_[text.first] = Field{[this, member] { return Value{doc_.*member}; },
                          [this, member](const Value& v) {
                            doc_.*member = std::get<std::string>(v);
                            return true;
                          }};
  }
  Own("SelectOnly", selectOnly_);
  Own("DragAsBox", dragAsBox_);
  Own("Dummy", dummy_);
  // Options live in a table of their own: a name registered there is not found by Property or
  // PutProperty.
  MakeOptions();
}

// These properties are applied to the drawing's active view at the moment of the put. Without a
// view the value is only remembered, and a view that becomes active later does not receive it.
void AppDocumentSettings::MakeViewFields() {
  for (int axis = 0; axis < 3; ++axis) {
    static constexpr const char* kNames[3] = {"XAngle", "YAngle", "ZAngle"};
    fields_[kNames[axis]] = Field{[this, axis] { return Value{viewAngles_[axis]}; },
                                  [this, axis](const Value& v) {
                                    // Kept in degrees as put, while the view takes radians: 90
                                    // becomes about 1.5708.
                                    viewAngles_[axis] = std::get<double>(v);
                                    CHALVView* view = doc_.ActiveDrawingView();
                                    if (!view) return true;
                                    // The order must match kNames, since the same axis index picks
                                    // both the name and the angle.
                                    double* angles[3] = {&view->currentView.viewXAngle, &view->currentView.viewYAngle,
                                                         &view->currentView.viewZAngle};
                                    *angles[axis] = viewAngles_[axis] * kPi / 180.0;
                                    view->SyncProjectionCombo();
                                    // Needed after the angle has changed, as the transform is
                                    // built from the view's values.
                                    view->BuildViewTransform();
                                    return true;
                                  }};
  }
  fields_["ViewDistance"] = Field{[this] { return Value{viewDistance_}; },
                                  [this](const Value& v) {
                                    const double distance = std::get<double>(v);
                                    viewDistance_ = distance;
                                    CHALVView* view = doc_.ActiveDrawingView();
                                    // NaN gets past this test, because both comparisons are false
                                    // for it. It is caught further down, where the scaled
                                    // coordinates are not finite.
                                    if (!view || distance < kMinViewDistance || distance > kMaxViewDistance) return true;
                                    // The viewer's distance now (the view's own copy
                                    // is refreshed only while its bar shows it).
                                    const double* prp = view->currentView.viewPRP;
                                    // The length of the viewer's vector, brought to drawing units
                                    // so it can be compared with the value put. A viewer at (0, 0,
                                    // 50) with a unit of 10 is at distance 5.
                                    const double now = std::sqrt(prp[0] * prp[0] + prp[1] * prp[1] + prp[2] * prp[2]) / Unit();
                                    // A viewer at the origin has no direction to scale along.
                                    // Written as a negation so that NaN is turned away too.
                                    if (!(now > 0.0)) return true;
                                    // Scaling by a ratio keeps the direction of view. From
                                    // distance 5, a put of 20 gives 4, and (0, 0, 50) becomes (0,
                                    // 0, 200).
                                    const double f = distance / now;
                                    double eye[3];
                                    // Worked out aside first, so that an overflow in one
                                    // coordinate can't leave the view half changed.
                                    for (int i = 0; i < 3; ++i) eye[i] = view->currentView.viewPRP[i] * f;
                                    // A viewer beyond the numbers stays where it is.
                                    if (!std::all_of(eye, eye + 3, [](double c) { return std::isfinite(c); })) return true;
                                    for (int i = 0; i < 3; ++i) view->currentView.viewPRP[i] = eye[i];
                                    // In the same scale as the viewer's vector: 20 times a unit of
                                    // 10 is 200, the length just set.
                                    view->viewerDistance = distance * Unit();
                                    view->UpdateViewBarValues();
                                    view->SyncProjectionCombo();
                                    view->BuildViewTransform();
                                    return true;
                                  }};
  fields_["ProjectionMode"] = Field{
      [this] { return Value{projectionMode_}; },
      [this](const Value& v) {
        // The number is remembered as put, though the view knows only 0 and 1 here: a put of 5
        // reads back as 5 and sets 1.
        projectionMode_ = std::get<std::int16_t>(v);
        CHALVView* view = doc_.ActiveDrawingView();
        if (!view) return true;
        // An empty drawing has nothing to measure, so its projection changes and its zoom does
        // not.
        const bool measured = doc_.GetEntityCount() > 0;
        double oldMin[3] = {}, oldMax[3] = {};
        // Has to come before the projection is changed, as these are the extents to be matched
        // afterwards.
        if (measured) doc_.ComputeDrawingExtents(*view, oldMin, oldMax, 0, 1);
        view->currentView.viewProj = projectionMode_ == 0 ? 0 : 1;
        view->SyncProjectionCombo();
        // Built before the second measurement, which would otherwise still see the old projection.
        view->BuildViewTransform();
        if (!measured) return true;
        double newMin[3] = {}, newMax[3] = {};
        doc_.ComputeDrawingExtents(*view, newMin, newMax, 0, 1);
        // The drawing keeps its size on screen.
        const double newWidth = newMax[0] - newMin[0], newHeight = newMax[1] - newMin[1];
        // The larger of the two ratios wins. Extents of 100 by 50 that become 80 by 50 give 1.25
        // and 1, so the zoom grows by 1.25.
        double factor = 0.0;
        if (newWidth > kMinExtent) factor = (oldMax[0] - oldMin[0]) / newWidth;
        if (newHeight > kMinExtent) factor = std::max(factor, (oldMax[1] - oldMin[1]) / newHeight);
        // Covers a drawing with no usable width or height, such as a single point, and ratios that
        // are not finite; the zoom then stays as it is.
        if (!(factor > 0.0) || !std::isfinite(factor)) factor = 1.0;
        view->currentView.viewZoom *= factor;
        // A second build, because the first one was made with the old zoom.
        view->BuildViewTransform();
        return true;
      }};
}

void AppDocumentSettings::MakeOptions() {
  CHALVApp& a = app_;
  // Registers an option that is nothing but a variable. The closures hold its address, so it must
  // outlive this object, and the name must be text that lasts as long as the table.
  auto stored = [this](std::string_view name, std::string_view type, auto* setting) {
    options_[name] = Field{[type, setting] { return Typed(*setting, type); },
                           [setting](const Value& v) {
                             *setting = Untyped<std::decay_t<decltype(*setting)>>(v);
                             return true;
                           }};
  };
  // The print options are written straight into the application's settings, without the calculator
  // pass that PrintFitToPaper and the print sizes take.
  stored("PrintDimension", "b", &a.m_print.printDimensions);
  stored("PrintText", "b", &a.m_print.printText);
  stored("PrintLine", "b", &a.m_print.printLines);
  stored("PrintArrow", "b", &a.m_print.printArrows);
  stored("PrintCopies", "n", &a.m_print.copies);
  stored("PrintSelectOnly", "b", &a.m_print.selectionOnly);
  stored("PrintToFile", "b", &a.m_print.printToFile);
  stored("SelectOnCreate", "b", &a.m_nSelectAsCreated);
  stored("GroupOnCreate", "b", &a.m_nGroupAsCreated);
  stored("ShadeOnCreate", "b", &a.m_nShadingMode);
  stored("SavePreview", "b", &a.m_nSavePreviewBitmap);
  stored("WorkingPlane2D", "b", &a.m_n2dWorkingPlane);
  // The main frame's: read when asked (none without a frame).
  auto onFrame = [this](std::string_view name, std::string_view type, auto CMainFrame::*member) {
    // The frame is looked up at each call, since it need not exist when the table is filled.
    // Without one the option reads as zero of its type.
    options_[name] = Field{[this, type, member] {
                             CMainFrame* frame = Frame();
                             return frame ? Typed(frame->*member, type) : Typed(0, type);
                           },
                           [this, member](const Value& v) {
                             // Without a frame the value is dropped, though the put still counts
                             // as done.
                             if (CMainFrame* frame = Frame())
                               frame->*member = Untyped<std::decay_t<decltype(frame->*member)>>(v);
                             return true;
                           }};
  };
  onFrame("ShowToolTips", "b", &CMainFrame::m_bShowToolTips);
  onFrame("OffscreenBitmap", "b", &CMainFrame::m_bOffScreenBitmap);
  // Every nonzero mode reads as true, while a put writes just 1 or 0, so putting true over another
  // nonzero mode replaces it with 1.
  options_["AutoSave"] = Field{[this] { return Value{Frame() && Frame()->m_autoSave.mode != 0}; },
                              [this](const Value& v) {
                                if (Frame()) Frame()->m_autoSave.mode = std::get<bool>(v) ? 1 : 0;
                                return true;
                              }};
  options_["AutoSaveTime"] = Field{[this] { return Value{Frame() ? Frame()->m_autoSave.minutes : 0}; },
                                   [this](const Value& v) {
                                     if (Frame()) Frame()->m_autoSave.minutes = std::get<std::int32_t>(v);
                                     return true;
                                   }};
  // Backed by this object's own store, so a put has no effect beyond what the option reads back.
  stored("OldStyleCmdLine", "b", &oldStyleCmdLine_);
  options_["TextAsOutline"] = Field{[this] { return Value{doc_.m_nFillOutlineText != 0}; },
                                    [this](const Value& v) {
                                      // Sets the member and the switch directly and redraws
                                      // nothing, unlike FillText. A FillText put of the same value
                                      // afterwards finds no difference and does not toggle.
                                      doc_.m_bFillText = std::get<bool>(v);
                                      doc_.m_nFillOutlineText = doc_.m_bFillText ? 1 : 0;
                                      return true;
                                    }};
  struct Kind {
    const char* prefix;
    int index;
  };
  // Three kinds with four options each make twelve names, from TextUsingCurrentColor to
  // DimensionDefaultColor.
  for (const Kind kind : {Kind{"Text", kDefaultsText}, Kind{"Attribute", kDefaultsAttr}, Kind{"Dimension", kDefaultsDim}}) {
    // A reference into the drawing's own array, so the addresses passed on below stay good after
    // this loop ends.
    KindDefaults& defaults = doc_.m_kindDefaults[static_cast<std::size_t>(kind.index)];
    // The name goes into names_ before it is registered, because the table keeps only a view of
    // it. Registering a temporary string would leave a dangling key.
    names_.push_back(std::string(kind.prefix) + "UsingCurrentColor");
    stored(names_.back(), "b", &defaults.useCurrentColor);
    names_.push_back(std::string(kind.prefix) + "UsingCurrentLayer");
    stored(names_.back(), "b", &defaults.useCurrentLayer);
    names_.push_back(std::string(kind.prefix) + "DefaultLayer");
    stored(names_.back(), "n", &defaults.layer);
    names_.push_back(std::string(kind.prefix) + "DefaultColor");
    stored(names_.back(), "i", &defaults.color);
  }
  // The dimension colour's second copy takes a set too.
  options_["DimensionDefaultColor"].put = [this](const Value& v) {
    // Replaces only the put of the entry made in the loop, which therefore has to run first. The
    // get stays and reads the m_kindDefaults copy.
    doc_.m_kindDefaults[kDefaultsDim].color = doc_.m_autoKindDefaults[kDefaultsDim].color = std::get<std::int32_t>(v);
    return true;
  };
}

std::string AppDocumentSettings::PathNameNow() const {
  std::string path = doc_.GetPathName();
  // The added slash makes the cut below take off nothing but itself: a folder of "/work" becomes
  // "/work/" and comes out as "/work" again.
  if (path.empty()) path = app_.m_strPathDir[kDrawingDir] + "/";
  const std::size_t slash = path.rfind('/');
  // A bare file name has no folder part and gives an empty string.
  if (slash == std::string::npos) return std::string();
  // A drawing in the root folder: the root itself.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string AppDocumentSettings::FileNameNow() const {
  std::string path = doc_.GetPathName();
  if (path.empty()) {
    // The window's title, without the number of a second window.
    path = doc_.GetTitle();
    // Cut at the last colon: "Plan : 2" becomes "Plan " and, after trimming, "Plan".
    const std::size_t colon = path.rfind(':');
    if (colon != std::string::npos) path.resize(colon);
    // Takes an unsigned char because isspace is undefined for negative values, which a plain char
    // above 127 may have.
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!path.empty() && blank(static_cast<unsigned char>(path.back()))) path.pop_back();
    path.erase(0, static_cast<std::size_t>(std::find_if_not(path.begin(), path.end(), blank) - path.begin()));
  }
  // A path and a title both pass through here: "/work/plan" gives "plan", and text without a slash
  // is returned whole.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The caller owns the result. It refers to the application and the drawing without keeping them
// alive, so it must not be used after either is gone.
std::unique_ptr<DocumentSettings> MakeAppDocumentSettings(CHALVApp& app, CHALVDoc& doc, ObjectRegistry*) {
  return std::make_unique<AppDocumentSettings>(app, doc);
}

}  // namespace automation
