/*
 * Connects code that takes its surroundings as arguments with the running application object. The
 * short overloads collect number settings, message boxes, the active drawing or the settings
 * target at call time and pass them to the fuller overload of the same name. Without an
 * application object they fall back to defaults or null pointers. Settings reads and writes share
 * the batch pointer in the application object: while an IniBatch has it set, they go to that batch
 * instead of the settings file's path.
 */
#include "app/coresettings.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/profile.h"

namespace {

// Shows core's messages through the application object's message boxes
// (with the application title as caption).
class ApplicationMessages : public platform::MessageBoxPresenter {
 public:
  // The caption argument is dropped. With no application object, nothing is shown and the style's
  // default answer is returned.
  int Show(std::string_view text, std::string_view, unsigned style) override {
    CHALVApp* app = HalvApp();
    return app ? app->ShowMessageBox(text, style) : platform::DefaultAnswer(style);
  }
};

// Holds no state, so one object can serve all callers, who get a plain pointer they must not
// delete.
ApplicationMessages gApplicationMessages;


// Null without an application or main window; callers also test for null when no drawing is
// active.
CHALVDoc* ActiveChildDocument() {
  CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveChildDocument() : nullptr;
}

}  // namespace

bool DocumentPieces::IsFlatDrawing() const { return doc_.m_n2DDrawing != 0; }

// The piece is added with an empty text; a nonzero result from the document counts as success.
bool DocumentPieces::AddPiece(const EntityRecord& record, PointRecord* points, int count) {
  char text[kIniBufferSize] = {};
  return doc_.AppendEntityWithPoints(record, text, points, count, 0, 1) != 0;
}

platform::MessageBoxPresenter* ApplicationMessageBoxes() { return HalvApp() ? &gApplicationMessages : nullptr; }

// Returns a copy, so a later change of the application's settings does not reach a caller that
// keeps it.
NumberSettings CurrentNumberSettings() {
  NumberSettings s;
  if (const CHALVApp* app = HalvApp()) {
    s.coordPrec = app->m_nCoordPrec;
    s.anglePrec = app->m_nAnglePrec;
    s.geographicAngle = app->m_nGeographicAngle;
    s.dashBeforeFraction = app->m_nDashBeforeFraction;
    s.dashAfterFeet = app->m_nDashAfterFeet;
  }
  return s;
}

NumericEntryContext CurrentNumericEntryContext() {
  NumericEntryContext context;
  context.settings = CurrentNumberSettings();
  context.messages = ApplicationMessageBoxes();
  context.document = ActiveChildDocument();
  return context;
}

// The extra settings argument selects the other overload; without it the function would call
// itself endlessly.
void FormatTrimmed(std::string& out, double value, int precision) {
  FormatTrimmed(out, value, precision, CurrentNumberSettings());
}

void FormatLength(double value, int format, int precision, std::string& out) {
  FormatLength(value, format, precision, CurrentNumberSettings(), out);
}

void FormatAngle(std::string& out, double degrees, int mode, int precision) {
  FormatAngle(out, degrees, mode, precision, CurrentNumberSettings());
}

int ParseAngleOrLength(std::string_view text, double* value, unsigned flags) {
  return ParseAngleOrLength(text, value, flags, CurrentNumberSettings());
}

int ParseNumericEntry(platform::TextWindow* window, double minimum, double maximum, double* value,
                      double defaultValue, int wrap, double scale, int precision, unsigned flags,
                      std::string* text) {
  return ParseNumericEntry(CurrentNumericEntryContext(), window, minimum, maximum, value, defaultValue, wrap, scale,
                           precision, flags, text);
}

// Without an application the radius and length come from zero-argument option defaults. The count
// is passed by reference, so the called overload can change it.
int DefineTangentArc(PointRecord* p, int& count) {
  const CHALVApp* app = HalvApp();
  const CommandOptionValues defaults{};
  const CommandOptionValues& options = app ? app->m_cmdOptions : defaults;
  return DefineTangentArc(p, count, options.circle[kArcRadiusSlot], options.circle[kTangentArcLengthSlot]);
}

void BuildWidePolyline(WidePolylineCanvas* canvas, EntityRecord record, PointRecord* points, int count, int draw,
                       int closed, double distance, const PlaneRotation& rotation) {
  CHALVDoc* doc = ActiveChildDocument();
  if (!doc) {
    BuildWidePolyline(canvas, nullptr, record, points, count, draw, closed, distance, rotation);
    return;
  }
  // Lives on the stack for this one call, so the pointer to it must not be kept.
  DocumentPieces pieces(*doc);
  BuildWidePolyline(canvas, &pieces, record, points, count, draw, closed, distance, rotation);
}

CommandPointState CurrentCommandPointState() {
  CommandPointState state;
  const CHALVApp* app = HalvApp();
  if (!app) return state;
  const CHALVDoc* doc = ActiveChildDocument();
  state.pointsEntered = doc && doc->m_nEnteredPoints > 0;
  // A paused recording counts as none: recording 1 with recordPaused 1 gives false.
  state.macroRecording = app->m_macro.recording && !app->m_macro.recordPaused;
  return state;
}

int CommandTakesPoints(std::uint16_t commandId) { return CommandTakesPoints(commandId, CurrentCommandPointState()); }

IniTarget CurrentIniTarget() {
  IniTarget target;
  if (const CHALVApp* app = HalvApp()) {
    target.batch = app->m_settingsFiles.batch;
    // The path is filled in only without a batch, so a target names one destination, not both.
    if (!target.batch) target.file = app->GetSettingsFilePath(kMainSettingsFile);
  }
  return target;
}

bool WriteIniInt(std::string_view section, std::string_view key, int value) {
  return WriteIniInt(CurrentIniTarget(), section, key, value);
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view text) {
  return WriteIniString(CurrentIniTarget(), section, key, text);
}

int ReadIniInt(std::string_view section, std::string_view key, int def) {
  return ReadIniInt(CurrentIniTarget(), section, key, def);
}

bool ReadIniFlag(std::string_view section, std::string_view key, bool def) {
  return ReadIniInt(section, key, def ? 1 : 0) != 0;
}

std::string ReadIniString(std::string_view section, std::string_view key, std::string_view def) {
  return ReadIniString(CurrentIniTarget(), section, key, def);
}

bool RemoveIniKey(std::string_view section, std::string_view key) {
  return RemoveIniKey(CurrentIniTarget(), section, key);
}

// A batch opened inside another finds the pointer set and keeps file_ null; its writes then join
// the outer batch, which saves them.
IniBatch::IniBatch() {
  CHALVApp* app = HalvApp();
  if (!app || app->m_settingsFiles.batch) return;
  const std::string file = app->GetSettingsFilePath(kMainSettingsFile);
  if (file.empty()) return;
  file_ = std::make_unique<platform::ProfileFile>(file);
  app->m_settingsFiles.batch = file_.get();
}

// The result of this last save is lost, so a caller that must know about a failure calls Commit
// first. The shared pointer is cleared before file_ is destroyed, and only by the batch that set
// it; an inner batch leaves the outer one in place.
IniBatch::~IniBatch() {
  Commit();
  CHALVApp* app = HalvApp();
  if (file_ && app && app->m_settingsFiles.batch == file_.get()) app->m_settingsFiles.batch = nullptr;
}

// Also true when this batch holds no file, in which case nothing is written.
bool IniBatch::Commit() { return !file_ || file_->Save(); }

bool CheckFileExists(std::string_view path, bool report) {
  return CheckFileExists(path, report ? ApplicationMessageBoxes() : nullptr);
}
