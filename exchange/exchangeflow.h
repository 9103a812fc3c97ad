#pragma once
// The flow every import and export of a foreign format follows, driven by
// the format's strings: where the file name comes from (the running
// command's text, else a file dialog, under automation also when its
// caller lets dialogs show), the remembered folder, the name stored back as
// the command's text, the progress window with its Cancel, the message
// loop polled by time while the work runs, and the end: an import that
// fails or is cancelled takes back what it added (quietly on Cancel), an
// export writes through an OutputFile, so that a cancel or a failed write
// leaves the old file under the name.
//
// A format's method:
//   ImportFlow flow(*this, kFormat);
//   if (!flow.ChooseFile()) return 0;
//   ... options ...
//   flow.ShowProgress();
//   return flow.Finish(Read(flow.Path(), flow.Progress()));

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CHALVDoc;
class CHVImport;
class CHVExport;
class CProgressDialog;

// A string of the table with the text used where the table lacks it.
struct ExchangeText {
  unsigned id = 0;
  const char* fallback = "";
  std::string Get() const;
};

// What a format's file choice and progress window show.
struct ExchangeFormat {
  ExchangeText filter;        // "Windows Metafile (*.wmf)|*.wmf|All Files (*.*)|*.*||"
  ExchangeText extension;     // the dialog's default extension, "WMF"
  ExchangeText dotExtension;  // added to a name without one, and to the export's first name: ".WMF"
  ExchangeText title;         // the file dialog's title
  ExchangeText caption;       // the progress window's caption
  ExchangeText activity;      // an import's third line ("Processing Metafile Records"); id 0 for none
  // The remembered folder of the format (a setting of the application),
  // or none.
  std::string* (*folder)() = nullptr;
};

// The progress of a running import or export: the bar and the messages of
// the program are looked at by time (every kPollInterval), however often
// Poll is called; Cancel in the window, or the owner's break check, stops
// the work. Headless (no window system, tests) only the break check runs.
class ExchangeProgress {
 public:
  static constexpr std::chrono::milliseconds kPollInterval{25};
  // The clock is read once in this many calls.
  static constexpr unsigned kCallsPerClock = 256;

  ExchangeProgress() = default;
  ~ExchangeProgress();
  ExchangeProgress(const ExchangeProgress&) = delete;
  ExchangeProgress& operator=(const ExchangeProgress&) = delete;

  // Shows the window: the caption and the five lines (3942 to 3946).
  void Show(const std::string& caption, const std::string (&lines)[5]);
  // A test's (or an automation caller's) stop: asked at every poll by time,
  // and once in every kCallsPerClock calls.
  std::function<bool()> breakCheck;

  // False once the work is to stop. done / total moves the bar.
  bool Poll(std::uint64_t done, std::uint64_t total) {
    if (m_cancelled) return false;
    if (++m_calls < kCallsPerClock) return true;
    m_calls = 0;
    return PollNow(done, total);
  }
  // Polls at once (before a long single step, at the end of a phase).
  bool PollNow(std::uint64_t done, std::uint64_t total);
  bool Cancelled() const { return m_cancelled; }
  void Cancel() { m_cancelled = true; }
  CProgressDialog* Window() const { return m_window.get(); }
  // Takes the window down (before a message that follows the work).
  void Close();

 private:
  std::unique_ptr<CProgressDialog> m_window;
  std::chrono::steady_clock::time_point m_lastPoll{};
  int m_lastPercent = -1;
  unsigned m_calls = 0;
  bool m_cancelled = false;
};

// What an import adds, taken back unless it is kept: the entities from
// the first new one on, their points, texts and pictures, and the
// drawing's modified mark.
class ImportTakeBack {
 public:
  explicit ImportTakeBack(CHALVDoc* document);
  ~ImportTakeBack();
  ImportTakeBack(const ImportTakeBack&) = delete;
  ImportTakeBack& operator=(const ImportTakeBack&) = delete;
  void Keep() { m_kept = true; }
  std::int32_t FirstNew() const { return m_entitiesBefore; }

 private:
  CHALVDoc* m_document;
  std::int32_t m_entitiesBefore = 0;
  std::int32_t m_pointsBefore = 0;
  std::int32_t m_stringsBefore = 0;
  bool m_modifiedBefore = false;
  bool m_kept = false;
};

// The file an import reads and its end.
class ImportFlow {
 public:
  ImportFlow(CHVImport& import, const ExchangeFormat& format);
  ~ImportFlow();
  ImportFlow(const ImportFlow&) = delete;
  ImportFlow& operator=(const ImportFlow&) = delete;

  // The file name from the command's text (a missing file says so) or the
  // open dialog (Cancel ends quietly), stored back as the command's text.
  // False when there is nothing to read.
  bool ChooseFile();
  const std::string& Path() const { return m_path; }
  // The progress window: "Importing...", the file name, the activity.
  void ShowProgress();
  ExchangeProgress& Progress();
  // The import's result: on 0 what the import added goes again; a cancel
  // ends quietly, a failure with the reader's message (LastError).
  int Finish(int result);

 private:
  CHVImport& m_import;
  const ExchangeFormat& m_format;
  std::string m_path;
  ImportTakeBack m_takeBack;
};

// The file an export writes.
class ExportFlow {
 public:
  ExportFlow(CHVExport& exporter, const ExchangeFormat& format);
  ~ExportFlow();
  ExportFlow(const ExportFlow&) = delete;
  ExportFlow& operator=(const ExportFlow&) = delete;

  // The name from the command's text (with the default extension when it
  // has none) or the save dialog (Cancel: false, nothing written), stored
  // back as the command's text.
  bool ChooseFile();
  const std::string& Path() const { return m_path; }
  // "Exporting...", "current drawing as", the file name.
  void ShowProgress();
  ExchangeProgress& Progress();
  // The export's result: a failure (not a cancel) says so with the
  // writer's message (LastError), or that the file could not be written.
  int Finish(int result);

 private:
  CHVExport& m_exporter;
  const ExchangeFormat& m_format;
  std::string m_path;
};

// The name of a message with one "%s" filled in.
std::string FormatExchangeMessage(unsigned id, const char* fallback, const std::string& value);
// What an import says when the drawing holds no more entities.
std::string DrawingFullMessage();
// What an import says when the drawing refused an entity it added: out of
// memory, or full, by the store's status.
std::string EntityRefusedMessage(const CHALVDoc& doc);
