// XYZ point files: lines of up to three numbers, runs of points split by
// lines without any, joined by Vectors or a Curve or marked point by point.
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/coordrange.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "frame/mainframe.h"
#include "platform/storage/filebytes.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/exchange/xyzoptionsdialog.h"

namespace {

constexpr char kSeparators[] = " ,;:\t\n\r\f";
constexpr double kDefaultSize = 0.5;
constexpr unsigned kMsgBadNumber = 64931;
constexpr char kBadNumberText[] = "%s: line %d holds a number out of range.";
constexpr unsigned kMsgNotReadable = 64932;
constexpr char kNotReadableText[] = "%s could not be read.";

const ExchangeFormat kXyzFormat = {
    {64218, "Coordinate File (*.xyz)|*.xyz|All Files (*.*)|*.*||"},
    {552, "XYZ"},
    {0, ""},
    {64219, "Import XYZ File"},
    {64220, "Halvorine XYZ Import"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.xyzFolder : nullptr; },
};

bool IsSeparator(char c) {
  for (const char* s = kSeparators; *s; ++s)
    if (c == *s) return true;
  return false;
}

// A field read as "%lf" reads it: a number at its start, 0 when there is
// none; false for a value that is not finite.
bool ReadField(std::string_view field, double& value) {
  value = 0.0;
  const char* p = field.data();
  const char* end = p + field.size();
  // "%lf" takes a sign of its own, which from_chars does not.
  const bool plus = p < end && *p == '+';
  if (plus) ++p;
  if (plus && p < end && *p == '-') return true;
  const auto [stop, error] = std::from_chars(p, end, value);
  if (error == std::errc::result_out_of_range) {
    // Too large reads as infinite, too small as 0 or nearly: as strtod says.
    value = std::strtod(std::string(p, end).c_str(), nullptr);
  } else if (error != std::errc()) {
    value = 0.0;
    return true;
  }
  (void)stop;
  return std::isfinite(value);
}

}  // namespace

bool CHVImport::ParseXyzLine(std::string_view line, PointRecord& point, int& count) {
  point = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  count = 0;
  double* coordinates[3] = {&point.x, &point.y, &point.z};
  std::size_t at = 0;
  bool finite = true;
  while (at < line.size()) {
    while (at < line.size() && IsSeparator(line[at])) ++at;
    if (at >= line.size()) break;
    std::size_t end = at;
    while (end < line.size() && !IsSeparator(line[end])) ++end;
    if (count < 3) finite = ReadField(line.substr(at, end - at), *coordinates[count]) && finite;
    ++count;
    at = end;
  }
  return finite;
}

bool CHVImport::AddXyzRun(std::vector<PointRecord>& run, int mode, double half) {
  if (run.empty()) return true;
  PointRecord* p = pointBuffer.data();
  const auto add = [&](unsigned type, int count) {
    if (document->AddEntity(type, p, count, std::string(), 1) == 1) return true;
    m_lastError = DrawingFullMessage();
    return false;
  };
  if (mode == kXyzVectors || mode == kXyzCurve) {
    // A run of one point makes no line.
    if (run.size() < 2) return true;
    std::copy(run.begin(), run.end(), p);
    return add(mode == kXyzVectors ? kEntVector : kEntCurve, static_cast<int>(run.size()));
  }
  for (const PointRecord& q : run) {
    if (mode == kXyzMarks) {
      p[0] = PointRecord{q.x, q.y - half, q.z, 0.0, 0};
      p[1] = PointRecord{q.x, q.y + half, q.z, 0.0, 0};
      if (!add(kEntVector, 2)) return false;
      p[0] = PointRecord{q.x - half, q.y, q.z, 0.0, 0};
      p[1] = PointRecord{q.x + half, q.y, q.z, 0.0, 0};
      if (!add(kEntVector, 2)) return false;
    } else {
      // The circle's definition: its centre, the point half the size above
      // it, and a point a quarter turn on (counter-clockwise), which lays it
      // in the plane of x and y facing up.
      p[0] = q;
      p[1] = PointRecord{q.x, q.y + half, q.z, 0.0, 0};
      p[2] = PointRecord{q.x - half, q.y, q.z, 0.0, 0};
      int count = 3;
      if (!DefineCircleCenterOutside(p, count)) continue;
      if (!add(kEntCircleArc, count)) return false;
    }
  }
  return true;
}

int CHVImport::ImportXyzFile(const std::string& path, int mode, double size) {
  m_lastError.clear();
  if (!IsValid() || !document) return 0;
  platform::FileBytes bytes;
  if (!bytes.Read(path)) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  const std::string_view text = bytes.View();
  ImportTakeBack takeBack(document);
  const double half = size * unitScale / 2.0;
  std::vector<PointRecord> run;
  run.reserve(kMaxEntityPoints);
  std::size_t at = 0;
  int lineNumber = 0;
  while (at < text.size()) {
    if (!progress.Poll(at, text.size())) return 0;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.front() == ';') continue;
    PointRecord point{};
    int fields = 0;
    const bool finite = ParseXyzLine(line, point, fields);
    point.x *= unitScale;
    point.y *= unitScale;
    point.z *= unitScale;
    // A point beyond the coordinates the drawing holds is as bad as no number.
    if (!finite || !InCoordinateRange(point)) {
      std::string message = FormatExchangeMessage(kMsgBadNumber, kBadNumberText, path);
      if (const std::size_t d = message.find("%d"); d != std::string::npos) message.replace(d, 2, std::to_string(lineNumber));
      m_lastError = message;
      return 0;
    }
    if (fields == 0) {
      // A line without numbers ends the run.
      if (!AddXyzRun(run, mode, half)) return 0;
      run.clear();
      continue;
    }
    run.push_back(point);
    if (static_cast<int>(run.size()) == kMaxEntityPoints) {
      if (!AddXyzRun(run, mode, half)) return 0;
      // A joined run goes on from its last point.
      const PointRecord last = run.back();
      run.clear();
      if (mode == kXyzVectors || mode == kXyzCurve) run.push_back(last);
    }
  }
  if (!AddXyzRun(run, mode, half)) return 0;
  if (!progress.PollNow(text.size(), text.size())) return 0;
  // The points hold only if the file was not cut or written while read.
  if (!bytes.Intact()) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportXyz() {
  ImportFlow flow(*this, kXyzFormat);
  if (!flow.ChooseFile()) return 0;
  CHALVApp* app = HalvApp();
  int mode = app ? app->m_exchange.xyzConnectMode : kXyzVectors;
  double size = app ? app->m_exchange.xyzMarkSize : 0.0;
  const bool unattended = document->GetStartFlag4000() != 0 || document->GetStartFlag0800() != 0;
  if (!unattended || size == 0.0 || mode < kXyzVectors || mode > kXyzCircles) {
    CMainFrame* frame = AppMainFrame();
    if (!app || !frame || !frame->Loop()) return 0;
    CXyzImportOptionsDialog dialog(*frame->Loop(), frame->Window());
    dialog.size = size / unitScale > 0.0 ? size / unitScale : kDefaultSize;
    dialog.choice = XyzChoiceOfMode(mode);
    int answer = 0;
    {
      ModalScope modal(frame);
      answer = dialog.DoModal();
    }
    if (answer != platform::kIdOkButton) {
      // Cancel in the options ends the import without a word.
      document->m_engine.quietFailure = true;
      return 0;
    }
    app->m_exchange.xyzMarkSize = size = dialog.size * unitScale;
    app->m_exchange.xyzConnectMode = mode = XyzModeOfChoice(dialog.choice);
  }
  flow.ShowProgress();
  return flow.Finish(ImportXyzFile(flow.Path(), mode, size / unitScale));
}
