#pragma once
// The application object's state as core's routines take it (the number
// settings, the main settings file, its message boxes), and the program's
// entry points that fill it from the running application and call core.
// Without an application object the defaults hold: NumberSettings' values,
// no settings file, no message boxes.

#include <memory>
#include <string>
#include <string_view>

#include "core/arcdefs.h"
#include "core/entitytypes.h"
#include "core/format.h"
#include "core/inifile.h"
#include "core/numentry.h"
#include "core/offset.h"

namespace platform {
class MessageBoxPresenter;
}

// The application's message boxes (its title as caption, the main frame
// modal meanwhile); null without an application object.
platform::MessageBoxPresenter* ApplicationMessageBoxes();

// ---- Numbers ------------------------------------------------------------------

NumberSettings CurrentNumberSettings();
// The settings, the active drawing and the application's message boxes.
NumericEntryContext CurrentNumericEntryContext();

// The routines of core/format.h and core/numentry.h on the current settings.
void FormatTrimmed(std::string& out, double value, int precision);
void FormatLength(double value, int format, int precision, std::string& out);
void FormatAngle(std::string& out, double degrees, int mode, int precision);
int ParseAngleOrLength(std::string_view text, double* value, unsigned flags);
int ParseNumericEntry(platform::TextWindow* window, double minimum, double maximum, double* value,
                      double defaultValue, int wrap, double scale, int precision, unsigned flags,
                      std::string* text = nullptr);

// ---- Arcs ---------------------------------------------------------------------

// Tangent Arc with the arc radius and arc length settings of the
// application object (their start values without one).
int DefineTangentArc(PointRecord* points, int& count);

// ---- Parallels ----------------------------------------------------------------

class CHALVDoc;

// A drawing as the parallels' drawing: pieces are appended as entities
// (no text, point flags cleared) and its 2-D switch keeps their depth.
class DocumentPieces : public WidePolylineDrawing {
 public:
  explicit DocumentPieces(CHALVDoc& doc) : doc_(doc) {}
  bool IsFlatDrawing() const override;
  bool AddPiece(const EntityRecord& record, PointRecord* points, int count) override;

 private:
  CHALVDoc& doc_;
};

// BuildWidePolyline of core/offset.h on the active child document (pieces are
// added to it, and its 2-D switch keeps their depth); nothing is added
// without one.
void BuildWidePolyline(WidePolylineCanvas* canvas, EntityRecord record, PointRecord* points, int count, int draw,
                       int closed, double distance, const PlaneRotation& rotation);

// ---- Commands -----------------------------------------------------------------

// The active drawing's entered points and the macro recorder's state.
CommandPointState CurrentCommandPointState();
// CommandTakesPoints of core/entitytypes.h on the current state.
int CommandTakesPoints(std::uint16_t commandId);

// ---- Main settings file (HALV97.INI, the application's slot 6) -----------------
// Before the application's path table is built there is no settings file:
// reads give the default and writes fail.

// The running batch, or else the file.
IniTarget CurrentIniTarget();

bool WriteIniInt(std::string_view section, std::string_view key, int value);
bool WriteIniString(std::string_view section, std::string_view key, std::string_view text);
int ReadIniInt(std::string_view section, std::string_view key, int def);
// A yes/no key: any value but 0 is yes.
bool ReadIniFlag(std::string_view section, std::string_view key, bool def);
std::string ReadIniString(std::string_view section, std::string_view key, std::string_view def = {});
bool RemoveIniKey(std::string_view section, std::string_view key);

// Holds the main settings file in memory for a run of many reads and writes
// (the whole settings load or save), so the file is read once and written
// once instead of once per key. While a batch lives, the functions above work
// on it; Commit (or the destructor) writes the changes. Batches do not nest:
// an inner one leaves the outer one in charge.
class IniBatch {
 public:
  IniBatch();
  ~IniBatch();
  IniBatch(const IniBatch&) = delete;
  IniBatch& operator=(const IniBatch&) = delete;
  // Writes what changed; false when the file could not be written.
  bool Commit();

 private:
  std::unique_ptr<platform::ProfileFile> file_;
};

// CheckFileExists of core/inifile.h; with `report`, the complaint goes to the
// application's message boxes.
bool CheckFileExists(std::string_view path, bool report);
